/*
 * Wraps a fake host transport in two adapters and checks which figures they move and which they
 * pass on. One shifts the host's position by a signed number of samples and derives seconds,
 * quarter notes, frames and the bar line from that shift. The other scales the sample position and
 * takes a delay off it and off the times. A null host has to read as position zero in both.
 */
#include "dsp/composition/TransportInfoAdapter.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP;

// The defaults agree: 48000 samples at 48 kHz are 1 second, which at 120 is 2 quarter notes.
// Changing one field doesn't move the others.
struct CFixedTransport : public ITransportInfo
{
    double tempo = 120.0;
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    std::int64_t samples = 48000;
    double seconds = 1.0;
    double ppq = 2.0;
    double barStart = 0.0;
    std::int32_t frameRate = 0;
    double smpte = 0.0;

    double GetTempo() const override { return tempo; }
    std::int32_t GetTimeSigNumerator() const override { return numerator; }
    std::int32_t GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return true; }
    bool IsCycleActive() const override { return true; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return samples; }
    double GetTimePosition() const override { return seconds; }
    double GetPPQPosition() const override { return ppq; }
    double GetBarStartPPQPosition() const override { return barStart; }
    double GetCycleStartPPQPosition() const override { return 8.0; }
    double GetCycleEndPPQPosition() const override { return 16.0; }
    std::int32_t GetSMPTEFrameRate() const override { return frameRate; }
    double GetSMPTEOffset() const override { return smpte; }
};

TEST(TransportInfoAdapter, MovesPositionsBackByTheOffset)
{
    CFixedTransport host;
    host.frameRate = kSMPTE30fps;
    host.smpte = 10.0;
    CTransportInfoAdapter adapter(&host);
    // 480 samples at 48 kHz are 0.01 s: 0.02 quarter notes at 120, or 0.3 frames at 30 frames a
    // second.
    adapter.SetOffset(-480, 48000.0);
    EXPECT_EQ(adapter.GetSamplePosition(), 47520);
    EXPECT_DOUBLE_EQ(adapter.GetTimePosition(), 0.99);
    EXPECT_DOUBLE_EQ(adapter.GetPPQPosition(), 2.0 - 0.02);
    EXPECT_DOUBLE_EQ(adapter.GetSMPTEOffset(), 10.0 - 30 * 0.01);
    // Everything else is the host's.
    EXPECT_EQ(adapter.GetTempo(), 120.0);
    EXPECT_EQ(adapter.GetTimeSigNumerator(), 4);
    EXPECT_TRUE(adapter.IsPlaying());
    EXPECT_TRUE(adapter.IsCycleActive());
    EXPECT_EQ(adapter.GetCycleEndPPQPosition(), 16.0);
    EXPECT_EQ(adapter.GetSMPTEFrameRate(), kSMPTE30fps);

    // A rate of 0 moves samples only.
    adapter.SetOffset(-480, 0.0);
    // Still 47520, not 47040: a new offset replaces the earlier one.
    EXPECT_EQ(adapter.GetSamplePosition(), 47520);
    EXPECT_EQ(adapter.GetTimePosition(), 1.0);
    EXPECT_EQ(adapter.GetPPQPosition(), 2.0);

    CTransportInfoAdapter empty(nullptr);
    empty.SetOffset(-480, 48000.0);
    // Without a host the offset isn't applied either: 0, not -480.
    EXPECT_EQ(empty.GetSamplePosition(), 0);
    EXPECT_EQ(empty.GetPPQPosition(), 0.0);
    EXPECT_EQ(empty.GetBarStartPPQPosition(), 0.0);
    EXPECT_FALSE(empty.IsPlaying());
}

TEST(TransportInfoAdapter, BarStartIsTheBarLineAtOrBeforeTheMovedPosition)
{
    struct Case
    {
        const char* name;
        double tempo;
        int numerator;
        int denominator;
        double ppq;
        double barStart;
        std::int64_t offset;
        double expected;
    };
    // In the first case 4.01 moves to 3.99, below the line at 4.0, so the bar starts at 0.0. 96000
    // samples are 2 s or 4 quarters, so 8.5 becomes 4.5, with its line at 4.0. Without a tempo or
    // numerator the host's own bar line comes back. With no offset it does too, although 9.0 lies
    // more than a bar past it and a computed line would be 8.0.
    const Case cases[] = {
        {"moved across the bar line", 120, 4, 4, 4.01, 4.0, -480, 0.0},
        {"moved within the bar", 120, 4, 4, 5.0, 4.0, -480, 4.0},
        {"three-four", 120, 3, 4, 3.01, 3.0, -480, 0.0},
        {"six-eight: bars of three quarters, eighths at 120", 120, 6, 8, 6.005, 6.0, -480, 3.0},
        {"moved forward into the next bar", 120, 4, 4, 7.99, 4.0, 480, 8.0},
        {"a bar back", 120, 4, 4, 8.5, 8.0, -96000, 4.0},
        {"no tempo", 0, 4, 4, 4.01, 4.0, -480, 4.0},
        {"no numerator", 120, 0, 4, 4.01, 4.0, -480, 4.0},
        {"no offset", 120, 4, 4, 9.0, 4.0, 0, 4.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFixedTransport host;
        host.tempo = c.tempo;
        host.numerator = c.numerator;
        host.denominator = c.denominator;
        host.ppq = c.ppq;
        host.barStart = c.barStart;
        CTransportInfoAdapter adapter(&host);
        adapter.SetOffset(c.offset, 48000.0);
        EXPECT_NEAR(adapter.GetBarStartPPQPosition(), c.expected, 1e-9);
    }
}

TEST(OversampledTransportInfo, ScalesSamplesAndMovesTimesBackByTheOffset)
{
    CFixedTransport host;
    host.samples = 1003;
    // (1003 - 3) * 2 = 2000: the delay counts in the host's samples, so it is scaled too.
    EXPECT_EQ(COversampledTransportInfo(&host, 2.0, 3.0, 44100.0).GetSamplePosition(), 2000);
    // Halves round away from zero.
    host.samples = 5;
    EXPECT_EQ(COversampledTransportInfo(&host, 0.5, 0.0, 44100.0).GetSamplePosition(), 3);
    host.samples = -5;
    EXPECT_EQ(COversampledTransportInfo(&host, 0.5, 0.0, 44100.0).GetSamplePosition(), -3);

    host.ppq = 10.0;
    host.seconds = 2.0;
    // 4410 samples at 44.1 kHz are 0.1 s, or 0.2 quarters at 120. The factor of 4 plays no part in
    // the times.
    const COversampledTransportInfo transport(&host, 4.0, 4410.0, 44100.0);
    EXPECT_NEAR(transport.GetLatencyInQuarterNotes(), 0.2, 1e-12);
    EXPECT_NEAR(transport.GetPPQPosition(), 9.8, 1e-12);
    EXPECT_NEAR(transport.GetTimePosition(), 1.9, 1e-12);
    EXPECT_EQ(transport.GetBarStartPPQPosition(), host.barStart);
    EXPECT_EQ(transport.GetTempo(), 120.0);

    // The adapter built above reads the tempo at each call, so it sees this change; a tempo of 0
    // gives no delay in quarters.
    host.tempo = 0.0;
    EXPECT_EQ(transport.GetLatencyInQuarterNotes(), 0.0);
    EXPECT_EQ(COversampledTransportInfo(nullptr, 2.0, 3.0, 44100.0).GetSamplePosition(), 0);
}

} // namespace
