// The FDN reverb: tap, capacity, delay and gain numbers at 48 kHz, the
// endless decay, clearing on density changes, stereo wet output from a mono
// input, and a usable network straight after Init.

#include "FilterTestRig.h"

#include "datamodel/ParamInfo.h"
#include "dsp/FDNReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace OrvelTests;
using Orvel::Audio::DSP::Filters::CSimpleFDNReverb;

// ValueToText hands back an array that the caller owns. The text is copied before the array is
// freed, and a null result becomes an empty string.
std::string Text(const IFilter& filter, int param, double value)
{
    char* text = nullptr;
    filter.GetInputParams().GetAt(param).GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// Every parameter: the cut filters off, no pre-delay, Spillover off.
void SetReverb(IFilter& reverb, double density, double length, double reflectivity, double dry, double wet)
{
    // Sets all nine values on each call, so a test does not depend on what an earlier call left,
    // and two calls that differ in one argument change just that parameter.
    SetParams(reverb, {{0, density}, {1, 0}, {2, length}, {3, reflectivity}, {4, 10}, {5, 22000}, {6, dry},
                       {7, wet}, {8, 0}});
}

TEST(FDNReverb, TapsCapacitiesDelaysAndGainsAt48kHz)
{
    CSimpleFDNReverb reverb(2);
    InitFilter(reverb, 48000.0, 2, 2);
    SetParams(reverb, {{0, 2}, {1, 0}, {2, 1}, {3, 0}, {4, 10}, {5, 22000}, {6, 100}, {7, 100}, {8, 0}});
    // A reference to the live state: the later SetParams and InitFilter calls show through it
    // without fetching it again.
    const auto& state = reverb.GetState();
    const int taps[] = {6468, 3527, 1610, 681};
    for (int j = 0; j < 4; ++j)
    {
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].delay, taps[j]);
        // The four rings share one size, the first power of two above the longest tap, 6468,
        // although the shortest tap needs only 681.
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].ring.GetCount(), 8192);
    }
    EXPECT_EQ(state.inputLines[0].ring.GetCount(), 16384);
    // 32 lines are allocated while density 2 runs 16 of them.
    EXPECT_EQ(state.GetAllocatedLineCount(), 32);
    EXPECT_EQ(state.GetLineCapacity(), 16384);
    ASSERT_EQ(state.GetLineCount(), 16);
    const double delays[] = {720.0, 752.5, 786.4, 821.9};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(state.lineParams[static_cast<std::size_t>(i)].delay, delays[i], 0.05) << i;
    EXPECT_NEAR(state.lineParams[15].delay, 4800.0, 1e-9);
    // With reflectivity 0 the lines share the gain of the longest one. 4800 samples are 0.1 s, and
    // a fall of 60 dB in one second gives 10^(-3 * 0.1) = 0.501; the division by 4, the square
    // root of 16 lines, leaves 0.125.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(state.lineParams[static_cast<std::size_t>(i)].gain, std::pow(10.0, -0.3) / 4.0, 1e-12) << i;
    EXPECT_FALSE(state.lowCutEnabled);
    EXPECT_FALSE(state.highCutEnabled);
    EXPECT_EQ(reverb.GetTailSize(), 144000);

    SetParams(reverb, {{0, 2}, {1, 0}, {2, 1}, {3, 100}, {4, 10}, {5, 22000}, {6, 100}, {7, 100}, {8, 0}});
    // With reflectivity 100 a line decays by its own delay: 720 samples are 0.015 s, so
    // 10^(-0.045) = 0.902, and a quarter of that is 0.2254.
    EXPECT_NEAR(state.lineParams[0].gain, std::pow(10.0, -3.0 * 720.0 / 48000.0) / 4.0, 1e-12);
    EXPECT_NEAR(state.lineParams[0].gain, 0.2254, 1e-4);

    InitFilter(reverb, 44100.0, 2, 2);
    // The taps keep their time, not their sample count: 1610 * 44100 / 48000 = 1479.2 gives 1479,
    // and 681 becomes 625.7, so 626.
    const int taps441[] = {5942, 3240, 1479, 626};
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(state.taps[static_cast<std::size_t>(j)].delay, taps441[j]);
}

TEST(FDNReverb, EndlessLengthShowsInfinityAndKeepsEnergy)
{
    CSimpleFDNReverb reverb(2);
    EXPECT_EQ(Text(reverb, 2, 61.0), "oo");
    EXPECT_EQ(Text(reverb, 4, 10.0), "--");
    EXPECT_EQ(Text(reverb, 5, 22000.0), "--");
    EXPECT_EQ(Text(reverb, 0, 3.0), "Very High");
    InitFilter(reverb, 48000.0, 2, 2);
    SetReverb(reverb, 0, 61, 0, 0, 100);
    // An endless tail is reported as -1, not as a very large count.
    EXPECT_EQ(reverb.GetTailSize(), -1);
    // Density 0 divides by 2, the square root of 4 lines, and the endless length adds no decay
    // factor, so 0.5 is expected exactly.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(reverb.GetState().lineParams[static_cast<std::size_t>(i)].gain, 0.5);

    std::vector<float> impulse(48000, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Render(reverb, {impulse, impulse}, 2);
    // Compares 0.25 to 0.5 s with 0.75 to 1 s. The early window starts after the longest tap, 6468
    // samples, has passed; the factor 0.5 allows for uneven energy between the windows.
    const double early = Rms(std::vector<float>(out[0].begin() + 12000, out[0].begin() + 24000), 0);
    const double late = Rms(std::vector<float>(out[0].begin() + 36000, out[0].end()), 0);
    EXPECT_GT(late, 0.5 * early) << "a lossless network does not die away";
}

TEST(FDNReverb, DensityChangeClearsOtherChangesDoNot)
{
    CSimpleFDNReverb reverb(1);
    InitFilter(reverb, 48000.0, 1, 1);
    SetReverb(reverb, 2, 5, 0, 0, 100);
    std::vector<float> burst(4800, 0.0f);
    for (std::size_t k = 0; k < 480; ++k)
        burst[k] = 0.5f;
    Render(reverb, {burst}, 1);
    const std::vector<float> silence(4800, 0.0f);

    SetReverb(reverb, 2, 5, 50, 0, 100);
    EXPECT_GT(Rms(Render(reverb, {silence}, 1)[0], 0), 1e-3) << "a reflectivity change keeps the tail";
    SetReverb(reverb, 1, 5, 50, 0, 100);
    EXPECT_EQ(reverb.GetState().GetLineCount(), 8);
    // Exactly zero, not merely quiet: any sample left in a line would show up here.
    EXPECT_EQ(Rms(Render(reverb, {silence}, 1)[0], 0), 0.0) << "a density change empties the network";
}

TEST(FDNReverb, MonoInputGivesStereoWetOutput)
{
    CSimpleFDNReverb reverb(2);
    InitFilter(reverb, 48000.0, 2, 2);
    SetReverb(reverb, 2, 2, 0, 100, 100);
    const std::vector<float> in = Sine(500.0, 48000.0, 24000);
    const auto out = Render(reverb, {in, std::vector<float>(in.size(), 0.0f)}, 2);
    // Input channel 1 is silent, so even with Dry at 100 whatever sounds in output channel 1 is
    // wet signal that came from channel 0.
    EXPECT_GT(Rms(out[1], 12000), 0.01) << "odd lines feed channel 1";
    EXPECT_GT(Rms(out[0], 12000), 0.01);

    SetReverb(reverb, 2, 2, 0, 50, 0);
    reverb.Reset();
    const auto dry = Render(reverb, {in, in}, 2);
    for (std::size_t k = 0; k < in.size(); k += 97)
        ASSERT_FLOAT_EQ(dry[0][k], 0.5f * in[k]) << "Wet 0 %: the input scaled by Dry, " << k;
}

TEST(FDNReverb, NetworkIsSetUpAtInitWithoutAParameterUpdate)
{
    CSimpleFDNReverb reverb(2);
    CFilterInitConfig config;
    config.maxBlockSize = 4096;
    config.inputChannels = 2;
    config.outputChannels = 2;
    // Init is called directly and no parameters are set afterwards, so the 16 lines and their
    // gains can only come from Init itself.
    reverb.Init(48000.0, config);
    EXPECT_EQ(reverb.GetState().GetLineCount(), 16);
    EXPECT_NEAR(reverb.GetState().lineParams[0].gain, std::pow(10.0, -0.3) / 4.0, 1e-12);
    std::vector<float> impulse(96000, 0.0f);
    impulse[0] = 1.0f;
    const auto out = Render(reverb, {impulse, impulse}, 2);
    // Looks at the last 0.1 s of a two-second render, long after the impulse.
    EXPECT_LT(Rms(std::vector<float>(out[0].end() - 4800, out[0].end()), 0), 1e-3) << "the default tail decays";
}

} // namespace

namespace
{

// Hands the reverb `blocks` silent blocks of 512 samples, as a host does while its input is quiet.
void FeedSilence(IFilter& reverb, int blocks)
{
    for (int i = 0; i < blocks; ++i)
    {
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 1, 512, [](int, int) { return 0.0f; });
        FillStreams(out, 1, 512, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 512;
        // The result is ignored; what matters is the silence counter that these calls advance
        // inside the reverb.
        reverb.ProcessSilentInput(block);
    }
}

// A tail that becomes shorter runs again from the change, so the decay is not
// cut off by the silence counted under the longer one; a longer tail keeps the count.
TEST(FDNReverb, AShorterTailRestartsTheSilenceCount)
{
    CSimpleFDNReverb reverb(1);
    InitFilter(reverb, 48000.0, 1, 1);
    SetReverb(reverb, 2, 5, 0, 0, 100);
    // Puts sound into the network first, so the silence that follows is counted while a tail is
    // running.
    Render(reverb, {Sine(500.0, 48000.0, 4800)}, 1);
    FeedSilence(reverb, 4);
    const auto counted = reverb.GetSilentSampleCount();
    ASSERT_GT(counted, 0);

    SetReverb(reverb, 2, 8, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), counted) << "a longer tail keeps the count";
    SetReverb(reverb, 2, 1, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), 0) << "a shorter tail restarts it";

    // From 1 to endless the tail grows; the two silent blocks then show that silence is counted
    // under an endless tail as well.
    SetReverb(reverb, 2, 61, 0, 0, 100);
    FeedSilence(reverb, 2);
    ASSERT_GT(reverb.GetSilentSampleCount(), 0);
    // The endless tail's size is -1, which as a plain number is below the 144000 samples of length
    // 1. Compared that way, this change would look like a longer tail and keep the count.
    SetReverb(reverb, 2, 1, 0, 0, 100);
    EXPECT_EQ(reverb.GetSilentSampleCount(), 0) << "an endless tail counts as the longest";
}

} // namespace
