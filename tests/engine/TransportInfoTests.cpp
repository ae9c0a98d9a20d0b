#include "engine/TransportInfo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using Orvel::Audio::Engine::CTransportInfo;

struct SBarCase
{
    int numerator;
    int denominator;
    double tempo;
    double beats;
    double ppq;
    double barStart;
};

TEST(TransportInfo, QuarterNotesAndBarStartFollowTheTimeSignature)
{
    const SBarCase cases[] = {
        {6, 8, 120.0, 3.0, 1.5, 0.0},   // 6/8: beats are eighths
        {6, 8, 120.0, 7.5, 3.75, 3.0},  // second bar starts at 6 eighths = 3 quarter notes
        {4, 4, 120.0, -0.5, -0.5, 0.0}, // truncation toward zero
        {4, 4, 120.0, -4.5, -4.5, -4.0}, {4, 4, 0.0, 9.0, 0.0, 0.0}, // no tempo: both 0
        {4, 0, 120.0, 5.0, 5.0, 0.0}, // no denominator: the beats themselves, no bar
        {0, 4, 120.0, 5.0, 5.0, 0.0}, // no numerator: no bar
        {4, 4, -10.0, 5.0, 0.0, 4.0}, // a negative tempo hides the position but not the bar
    };
    for (const SBarCase& c : cases)
    {
        CTransportInfo transport;
        transport.SetTimeSigNumerator(c.numerator);
        transport.SetTimeSigDenominator(c.denominator);
        transport.SetTempo(c.tempo);
        transport.SetBeatPosition(c.beats);
        EXPECT_DOUBLE_EQ(transport.GetPPQPosition(), c.ppq)
            << c.numerator << "/" << c.denominator << " " << c.beats;
        EXPECT_DOUBLE_EQ(transport.GetBarStartPPQPosition(), c.barStart)
            << c.numerator << "/" << c.denominator << " " << c.beats;
    }
}

TEST(TransportInfo, AFreshTransportPlaysAt120In44WithoutARate)
{
    CTransportInfo transport;
    EXPECT_TRUE(transport.IsPlaying());
    EXPECT_FALSE(transport.IsRecording());
    EXPECT_FALSE(transport.IsCycleActive());
    EXPECT_DOUBLE_EQ(transport.GetTempo(), 120.0);
    EXPECT_EQ(transport.GetTimeSigNumerator(), 4);
    EXPECT_EQ(transport.GetTimeSigDenominator(), 4);
    // Without a rate a block moves the samples but not the beats, and no time passes.
    transport.Advance(256);
    EXPECT_EQ(transport.GetSamplePosition(), 256);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 0.0);
    EXPECT_DOUBLE_EQ(transport.GetTimePosition(), 0.0);
}

TEST(TransportInfo, AdvancesOnlyWhilePlayingAtTheCurrentTempo)
{
    CTransportInfo transport;
    transport.ChangeSampleRate(48000.0);
    transport.Advance(24000); // half a second at 120 bpm: one beat
    EXPECT_EQ(transport.GetSamplePosition(), 24000);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 1.0);
    EXPECT_DOUBLE_EQ(transport.GetTimePosition(), 0.5);
    transport.SetTempo(60.0);
    transport.Advance(48000);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 2.0);

    transport.SetPlaying(false);
    transport.Advance(48000);
    EXPECT_EQ(transport.GetSamplePosition(), 72000);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 2.0);
    // Stopped, a move still sets both positions; the next play starts there.
    transport.MoveTo(96000); // two seconds at 60 bpm
    EXPECT_EQ(transport.GetSamplePosition(), 96000);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 2.0);
}

TEST(TransportInfo, ARateChangeKeepsTheTimeNotTheBeats)
{
    CTransportInfo transport;
    transport.ChangeSampleRate(44100.0);
    transport.SetSamplePosition(441000);
    transport.SetBeatPosition(20.0);
    transport.ChangeSampleRate(48000.0);
    EXPECT_EQ(transport.GetSamplePosition(), 480000);
    EXPECT_DOUBLE_EQ(transport.GetSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 20.0);
    // A rate of 0 changes nothing; truncation goes toward zero.
    transport.ChangeSampleRate(0.0);
    EXPECT_DOUBLE_EQ(transport.GetSampleRate(), 48000.0);
    transport.SetSamplePosition(-7);
    transport.ChangeSampleRate(44100.0);
    EXPECT_EQ(transport.GetSamplePosition(), -6);
}

TEST(TransportInfo, MovingToZeroZeroesTheBeatsEvenWithoutARate)
{
    CTransportInfo transport;
    transport.SetBeatPosition(3.0);
    transport.MoveTo(1000); // no rate: the beats cannot follow
    EXPECT_EQ(transport.GetSamplePosition(), 1000);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 3.0);
    transport.MoveTo(0);
    EXPECT_DOUBLE_EQ(transport.GetBeatPosition(), 0.0);
}

TEST(TransportInfo, ACopyHoldsEveryField)
{
    CTransportInfo transport;
    transport.SetTempo(99.0);
    transport.SetTimeSigNumerator(7);
    transport.SetTimeSigDenominator(8);
    transport.SetPlaying(false);
    transport.SetRecording(true);
    transport.ChangeSampleRate(48000.0);
    transport.SetSamplePosition(123);
    transport.SetBeatPosition(4.5);
    const CTransportInfo copy(transport);
    transport.SetTempo(1.0);
    EXPECT_DOUBLE_EQ(copy.GetTempo(), 99.0);
    EXPECT_EQ(copy.GetTimeSigNumerator(), 7);
    EXPECT_EQ(copy.GetTimeSigDenominator(), 8);
    EXPECT_FALSE(copy.IsPlaying());
    EXPECT_TRUE(copy.IsRecording());
    EXPECT_DOUBLE_EQ(copy.GetSampleRate(), 48000.0);
    EXPECT_EQ(copy.GetSamplePosition(), 123);
    EXPECT_DOUBLE_EQ(copy.GetBeatPosition(), 4.5);
}

} // namespace
