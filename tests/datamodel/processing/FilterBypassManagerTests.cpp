/*
 * Runs CFilterBypassManager around a CTestFilter and compares its output, sample by sample, with
 * formulas for the fade between processed and dry signal. The fixture's Build sets up filter and
 * manager, and Run then feeds blocks whose time goes on from call to call, collecting output
 * channel 0 in rendered, so that a whole fade can be checked across block borders. A switch made
 * before the first processed block is instant; tests of a fade therefore run one block first.
 * Separate tests cover MIDI, allocation, copying, the transition state and the mixing function
 * beneath.
 */
#include "datamodel/processing/FilterBypassManager.h"

#include "datamodel/processing/Filter.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/datamodel/TestFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::CMIDIEventCollection;
using Orvel::Audio::MIDI::IConstMIDIEvent;
using Orvel::Audio::MIDI::IMIDITarget;

// Fade lengths follow from this rate: 20 ms are 960 samples, 5 ms are 240 and 2 ms are 96.
constexpr double kBypassRate = 48000.0;
constexpr int kMaxBlock = 512;

// Counts events without keeping them, which is enough to tell whether MIDI was passed on or
// dropped.
class CCountingTarget : public IMIDITarget
{
public:
    bool AddEvent(const IConstMIDIEvent&) override
    {
        ++events;
        return true;
    }
    bool AddEvents(const Orvel::Core::IConstVector<IConstMIDIEvent>& list) override
    {
        events += list.GetCount();
        return true;
    }
    int events = 0;
};

// A manager around one test filter, fed block by block from a signal function.
class BypassManager : public ::testing::Test
{
protected:
    // Latency and parameter are set before the filter's Init, and the manager is bound only to the
    // initialised filter. A second call replaces the filter and binds the manager anew, but leaves
    // time and rendered as they are; tests that build in a loop reset what they depend on.
    void Build(int inputs, int outputs, float gain, int latency = 0)
    {
        filter = std::make_unique<CTestFilter>(inputs, outputs);
        filter->SetLatency(latency);
        filter->AddInputParam("Gain", 0.0, 1.0, gain);
        CFilterInitConfig config;
        config.maxBlockSize = kMaxBlock;
        config.pushDefaultInputs = true;
        filter->Init(kBypassRate, config);
        manager.Init(filter.get(), kBypassRate, kMaxBlock);
        in = MakeStreams(inputs, kMaxBlock);
        out = MakeStreams(outputs, kMaxBlock);
    }

    // Processes n samples of input x(t) and appends output channel 0 to `rendered`.
    template <class Signal>
    void Run(int n, Signal signal, bool silent = false)
    {
        // The input is written even for a silent block, but is then not attached to it, so the
        // signal has no effect while time still advances.
        for (int c = 0; c < in.GetCount(); ++c)
        {
            // Build sized the streams for 512 samples, so n should not exceed that; smaller counts
            // reuse the same storage.
            in.GetVector()[c].SetSamplesCount(n, false);
            float* samples = in.GetVector()[c].GetBuffer();
            for (int k = 0; k < n; ++k)
                samples[k] = signal(time + k);
        }
        for (int c = 0; c < out.GetCount(); ++c)
            out.GetVector()[c].SetSamplesCount(n, false);
        CAudioBlock block;
        if (!silent)
            block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = n;
        if (silent)
            lastSilentResult = manager.ProcessSilentInput(block);
        else
            manager.Process(block);
        for (int k = 0; k < n; ++k)
            rendered.push_back(out.GetAt(0).GetConstBuffer()[k]);
        time += n;
    }

    // Declared before the manager, which is given only a plain pointer to it: members are
    // destroyed in reverse order, so the filter outlives the manager.
    std::unique_ptr<CTestFilter> filter;
    CFilterBypassManager manager;
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    std::vector<float> rendered;
    // Position of the next sample since the start, not within the block, so a signal function
    // continues smoothly from one Run to the next.
    int time = 0;
    bool lastSilentResult = false;
};

// With a constant input of 1 the output shows the gains directly.
float One(int)
{
    return 1.0f;
}

TEST_F(BypassManager, FadeOutLasts960SamplesAt48kHzWithTheSquareLaw)
{
    // Wet is half the dry signal, so every gain leaves its trace: out = 1 - g^2 / 2.
    Build(1, 1, 0.5f);
    manager.SetFadeTime(20.0);
    // Without a processed block the switch below would take effect at once and there would be no
    // fade to measure.
    Run(512, One);
    rendered.clear();
    manager.SetBypass(true);
    EXPECT_FALSE(manager.IsSteady());

    Run(512, One);
    // 512 of 960 steps have been made, which leaves a gain of about 0.467; the second block covers
    // the remaining 448.
    EXPECT_NEAR(manager.GetGain(), 1.0f - 512.0f / 960.0f, 1e-4);
    EXPECT_FALSE(manager.IsSteady());
    Run(512, One);
    EXPECT_TRUE(manager.IsSteady());
    EXPECT_EQ(manager.GetGain(), 0.0f);

    float g = 1.0f;
    // The expected gain is built up by repeated addition of the manager's own step, which is
    // negative here, and held at 0, so it follows the fade sample by sample.
    const float step = manager.GetStep();
    int firstDry = -1;
    for (std::size_t k = 0; k < rendered.size(); ++k)
    {
        EXPECT_NEAR(rendered[k], 1.0f - 0.5f * g * g, 1e-5) << k;
        if (firstDry < 0 && rendered[k] == 1.0f)
            firstDry = static_cast<int>(k);
        g = std::max(g + step, 0.0f);
    }
    // Rounding in the repeated addition can move the end of the fade by one sample.
    EXPECT_NEAR(firstDry, 960, 1);
    // If no dry sample was found, the -1 becomes the largest index and the loop does not run; the
    // check above has failed by then. ASSERT stops at the first wrong sample.
    for (std::size_t k = static_cast<std::size_t>(firstDry); k < rendered.size(); ++k)
        ASSERT_EQ(rendered[k], 1.0f) << k;
}

TEST_F(BypassManager, ReversalMidFadeTurnsRoundWithoutAJump)
{
    Build(1, 1, 0.0f);
    manager.SetFadeTime(20.0);
    Run(256, One);
    manager.SetBypass(true);
    // 480 samples are half of the 960 of the fade, so it turns round at a gain of about 0.5 and
    // needs another 480 to get back.
    Run(480, One);
    const float turningGain = manager.GetGain();
    EXPECT_NEAR(turningGain, 0.5f, 1e-3);
    manager.SetBypass(false);
    EXPECT_FALSE(manager.IsSteady());
    Run(512, One);
    Run(512, One);
    EXPECT_TRUE(manager.IsSteady());
    EXPECT_EQ(manager.GetGain(), 1.0f);

    // Wet is silence here, so the output is 1 - g^2: continuous through the turn.
    float largestJump = 0.0f;
    for (std::size_t k = 1; k < rendered.size(); ++k)
        largestJump = std::max(largestJump, std::fabs(rendered[k] - rendered[k - 1]));
    // The slope of 1 - g^2 is at most 2 / 960, about 0.0021 per sample, so the bound of 0.003
    // admits the fade itself but no restart from 0 or 1.
    EXPECT_LT(largestJump, 0.003f);
    // Index 736 is the first sample after the turn and must still belong to the gain reached
    // before it.
    EXPECT_NEAR(rendered[256 + 480], 1.0f - turningGain * turningGain, 0.003f);
    EXPECT_EQ(rendered.back(), 0.0f);
}

TEST_F(BypassManager, BypassedOutputIsTheInputDelayedByTheLatency)
{
    Build(1, 1, 0.5f, 64);
    manager.SetFadeTime(20.0);
    // Before the first block the switch takes effect at once.
    manager.SetBypass(true);
    EXPECT_TRUE(manager.IsSteady());
    // All values differ and none is 0, so a wrong delay shows at once and a zero can only come
    // from the empty history.
    auto ramp = [](int t) { return static_cast<float>(t + 1); };
    // Blocks of 37 and 5 are shorter than the latency of 64, so the delayed samples have to be
    // gathered over several blocks.
    for (int n : {100, 37, 200, 5, 512})
        Run(n, ramp);
    for (int k = 0; k < time; ++k)
        ASSERT_EQ(rendered[static_cast<std::size_t>(k)], k < 64 ? 0.0f : static_cast<float>(k - 63)) << k;

    // Silent blocks first give the last 64 input samples, then silence.
    rendered.clear();
    // After 854 samples the last input value is 854. The first silent sample gives the input from
    // 64 earlier, 854 - 63 = 791, and sample 63 gives 854 itself.
    const int end = time;
    Run(100, One, true);
    for (int k = 0; k < 100; ++k)
        ASSERT_EQ(rendered[static_cast<std::size_t>(k)], k < 64 ? static_cast<float>(end - 63 + k) : 0.0f) << k;
}

TEST_F(BypassManager, DryPathIsDelayedLikeTheProcessedOneDuringAFade)
{
    // A unity-gain processor with latency 64 sees g(t) x(t) and gives it 64
    // samples later; the dry path is x(t - 64), so the output is
    // g(t) g(t - 64) x(t - 64) + (1 - g(t)^2) x(t - 64).
    Build(1, 1, 1.0f, 64);
    manager.SetFadeTime(5.0);
    // The period of 97 is longer than the latency, so a missing delay of 64 would give a different
    // value at every sample.
    auto signal = [](int t) { return static_cast<float>(t % 97); };
    Run(128, signal);
    manager.SetBypass(true);
    const float step = manager.GetStep();
    // The 5 ms fade takes 240 samples, so these 512 include its end and a stretch of steady
    // bypass.
    for (int i = 0; i < 4; ++i)
        Run(128, signal);
    EXPECT_TRUE(manager.IsSteady());
    // The gain is 1 up to the switch at t = 128 and then falls along the manager's step. Each
    // expected sample needs it at t and at t - 64, since the processor's input was faded 64
    // samples before its output.
    auto gain = [step](int t) { return t < 128 ? 1.0f : std::max(0.0f, 1.0f + static_cast<float>(t - 128) * step); };
    for (int t = 64; t < time; ++t)
    {
        const float x = signal(t - 64);
        const float expected = gain(t) * gain(t - 64) * x + (1.0f - gain(t) * gain(t)) * x;
        ASSERT_NEAR(rendered[static_cast<std::size_t>(t)], expected, 1e-3f * x + 1e-4f) << t;
    }
}

TEST_F(BypassManager, LatencyLongerThanTheFadeStretchesIt)
{
    Build(1, 1, 1.0f, 1000);
    manager.SetFadeTime(10.0);
    // 10 ms would be 480 samples, less than the latency of 1000, so the latency sets the length of
    // the fade.
    EXPECT_EQ(manager.GetStep(), 1.0f / 1000.0f);
    EXPECT_EQ(manager.GetLatency(), 1000);
}

TEST_F(BypassManager, ALatencyThatAppearsWhileRunningDelaysTheDryPathOfTheNextFade)
{
    // Running steadily without latency, the processor reports 64 samples:
    // the next block reads it, re-derives the step and starts the dry history.
    Build(1, 1, 1.0f, 0);
    // 0.5 ms are only 24 samples, so once the latency is known it is the 64 that decides the step.
    manager.SetFadeTime(0.5);
    auto signal = [](int t) { return static_cast<float>(t % 97 + 1); };
    Run(128, signal);
    filter->SetLatency(64);
    // This block lets the manager notice the change and fills the dry history before the switch;
    // without it the fade would have no past input to draw on.
    Run(128, signal);
    EXPECT_EQ(manager.GetLatency(), 64);
    EXPECT_EQ(manager.GetStep(), 1.0f / 64.0f);
    manager.SetBypass(true);
    // The switch comes at t = 256 and the fade takes 64 samples, so it ends at 320, inside the
    // first of these blocks.
    for (int i = 0; i < 2; ++i)
        Run(128, signal);
    ASSERT_TRUE(manager.IsSteady());
    // Steady bypassed: the input 64 samples late.
    for (int t = 384; t < time; ++t)
        ASSERT_EQ(rendered[static_cast<std::size_t>(t)], signal(t - 64)) << t;
}

TEST_F(BypassManager, SilentBlocksWhileRunningFillTheDryHistoryWithSilence)
{
    // Running steadily, silent blocks go straight to the processor only while
    // there is no dry history to keep: with a latency (from the start, or one
    // that appears during the silence) they still feed silence into the delay
    // lines, so that a bypass right after them starts its dry path with that
    // silence, not with the signal from before it.
    for (const bool fromTheStart : {true, false})
    {
        Build(1, 1, 1.0f, fromTheStart ? 64 : 0);
        rendered.clear();
        time = 0;
        // Without a fade the output after the switch is the dry path alone, so its history can be
        // read off directly.
        manager.SetFadeTime(0.0);
        auto signal = [](int t) { return static_cast<float>(t % 97 + 1); };
        Run(128, signal);
        if (!fromTheStart)
            filter->SetLatency(64);
        // The silence covers t = 128 to 191. Delayed by 64 it must come out at 192 to 255, right
        // after the switch, and the signal returns from 256 on.
        Run(64, One, true);
        EXPECT_EQ(manager.GetLatency(), 64) << fromTheStart;
        manager.SetBypass(true);
        Run(128, signal);
        ASSERT_TRUE(manager.IsSteady());
        for (int t = 192; t < time; ++t)
            ASSERT_EQ(rendered[static_cast<std::size_t>(t)], t < 256 ? 0.0f : signal(t - 64)) << t << fromTheStart;
    }
}

TEST_F(BypassManager, FadeTimeZeroEndsARunningFadeAndMakesSwitchesInstant)
{
    Build(1, 1, 0.5f);
    manager.SetFadeTime(20.0);
    Run(64, One);
    manager.SetBypass(true);
    Run(64, One);
    // Only 64 of 960 samples have passed, yet the fade has to end at its target at once rather
    // than stay halfway.
    manager.SetFadeTime(0.0);
    EXPECT_TRUE(manager.IsSteady());
    rendered.clear();
    Run(64, One);
    // The very first sample is fully dry; a rest of the fade would pull it below 1.
    EXPECT_EQ(rendered.front(), 1.0f);
    manager.SetBypass(false);
    EXPECT_TRUE(manager.IsSteady());
    Run(64, One);
    EXPECT_EQ(rendered.back(), 0.5f);
}

TEST_F(BypassManager, MonoInputReachesBothOutputsAndNoInputGivesSilence)
{
    Build(1, 2, 0.5f);
    manager.SetBypass(true);
    auto ramp = [](int t) { return static_cast<float>(t) * 0.01f; };
    Run(64, ramp);
    for (int k = 0; k < 64; ++k)
    {
        EXPECT_EQ(out.GetAt(0).GetConstBuffer()[k], ramp(k));
        EXPECT_EQ(out.GetAt(1).GetConstBuffer()[k], ramp(k));
    }

    // An input vector without any stream: the dry path is silence on both outputs.
    CDynamicAudioStreams none;
    // Filling the outputs with 7 tells written silence from outputs that were left untouched.
    for (int c = 0; c < 2; ++c)
        std::fill(out.GetVector()[c].GetBuffer(), out.GetVector()[c].GetBuffer() + 64, 7.0f);
    CAudioBlock block;
    // The block does have an input collection, only one without channels, which is a different
    // case from the unset inputs of a silent block.
    block.inputs = &none;
    block.outputs = &out;
    block.sampleCount = 64;
    manager.Process(block);
    EXPECT_TRUE(AreAudioStreamsBelowThreshold(out, 1e-9f));
}

TEST_F(BypassManager, TailRingsIntoTheDryOutputOnlyWhenTheProcessorKeepsIt)
{
    for (bool keepsTail : {true, false})
    {
        SCOPED_TRACE(keepsTail);
        rendered.clear();
        Build(1, 1, 0.5f);
        filter->SetKeepsTail(keepsTail);
        filter->SetTailLength(100);
        // An instant switch leaves only dry signal and tail in the output: 1.25 is the dry 1.0
        // plus 0.25 of tail.
        manager.SetFadeTime(0.0);
        Run(64, One);
        manager.SetBypass(true);
        rendered.clear();
        Run(64, One);
        Run(64, One);
        for (int k = 0; k < 128; ++k)
            ASSERT_EQ(rendered[static_cast<std::size_t>(k)], keepsTail && k < 100 ? 1.25f : 1.0f) << k;
        // The 100 samples of tail end within the second block, but with a kept tail the manager
        // reports a full bypass only after one more block. Without it the report is immediate.
        EXPECT_EQ(manager.IsFullyBypassed(), !keepsTail);
        Run(64, One);
        EXPECT_TRUE(manager.IsFullyBypassed());
    }
}

TEST_F(BypassManager, MIDIPassesStraightThroughWhileBypassed)
{
    for (bool passes : {true, false})
    {
        SCOPED_TRACE(passes);
        Build(1, 1, 1.0f);
        filter->SetPassesMIDI(passes);
        manager.SetBypass(true);
        CMIDIEventCollection events(3);
        CCountingTarget target;
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 32;
        block.midiInput = &events;
        block.midiOutput = &target;
        manager.Process(block);
        // While bypassed, the manager hands the events on itself if the filter passes MIDI and
        // drops them otherwise; in neither case does the filter receive them.
        EXPECT_EQ(target.events, passes ? 3 : 0);
        EXPECT_EQ(filter->midiReceived, 0);

        manager.SetBypass(false);
        manager.Process(block);
        EXPECT_EQ(filter->midiReceived, 3);
    }
}

TEST_F(BypassManager, SetBypassIsForwardedToTheProcessorEveryTime)
{
    Build(1, 1, 1.0f);
    const int before = filter->bypassNotices;
    manager.SetBypass(true);
    manager.SetBypass(true);
    // The second call changes nothing in the manager, but the processor is notified all the same,
    // hence two more notices.
    EXPECT_EQ(filter->bypassNotices, before + 2);
    EXPECT_TRUE(filter->lastBypassed);
}

// The manager's transition is its own fade or the processor's own change; a
// processor's change counts whether the manager passes it or bypasses it.
TEST(BypassManagerTransition, IsTheFadeOrTheProcessorsOwnChange)
{
    const struct
    {
        bool bypassed;
        bool fading;
        bool processorChanging;
        bool expected;
    } cases[] = {
        {false, false, false, false}, {false, false, true, true}, {true, false, true, true},
        {false, true, false, true},   {true, true, false, true},  {true, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "bypassed " << c.bypassed << " fading " << c.fading << " changing "
                                        << c.processorChanging);
        CTestFilter processor(1, 1);
        CFilterInitConfig config;
        config.maxBlockSize = kMaxBlock;
        processor.Init(kBypassRate, config);
        CFilterBypassManager local;
        // For a fading case the manager starts in the opposite state, so that the later switch to
        // c.bypassed is a real change.
        local.SetBypass(c.fading ? !c.bypassed : c.bypassed);
        local.Init(&processor, kBypassRate, kMaxBlock);
        local.SetFadeTime(20.0);
        CDynamicAudioStreams input = MakeStreams(1, 64);
        CDynamicAudioStreams output = MakeStreams(1, 64);
        CAudioBlock block;
        block.inputs = &input;
        block.outputs = &output;
        block.sampleCount = 64;
        // One processed block is needed for the switch below to start a fade. No block follows it,
        // so the 20 ms fade is still under way when the state is checked.
        local.Process(block);
        if (c.fading)
            local.SetBypass(c.bypassed);
        processor.SetInTransition(c.processorChanging);
        EXPECT_EQ(local.IsSteady(), !c.fading);
        EXPECT_EQ(local.IsTransitionActive(), c.expected);
    }

    CFilterBypassManager unbound;
    // With no processor to ask, the answer must be false rather than a call through a null
    // pointer.
    EXPECT_FALSE(unbound.IsTransitionActive()) << "no processor bound";
}

TEST_F(BypassManager, ACopyProcessesIndependently)
{
    Build(1, 1, 1.0f, 16);
    manager.SetBypass(true);
    auto ramp = [](int t) { return static_cast<float>(t + 1); };
    Run(32, ramp);
    // Taken between two blocks, with the first 32 samples already in the delay line, so the copy
    // has to bring that history along.
    CFilterBypassManager copy(manager);
    Run(32, ramp);
    CDynamicAudioStreams copyOut = MakeStreams(1, 32);
    CAudioBlock block;
    // The fixture's input still holds the second block, so the copy gets the same samples the
    // original has just processed.
    block.inputs = &in;
    block.outputs = &copyOut;
    block.sampleCount = 32;
    copy.Process(block);
    // Both delay lines held the same history, so both give the same block.
    EXPECT_TRUE(AudioStreamsEqual(copyOut, out, 32));
}

TEST_F(BypassManager, BlocksAllocateNothingAfterInit)
{
    Build(2, 2, 0.5f, 64);
    manager.SetFadeTime(2.0);
    Run(kMaxBlock, One);
    // Run appends to rendered inside the counted scope. The 512 samples so far plus 1653 more fit
    // in the reserve, so the vector itself allocates nothing there.
    rendered.reserve(10000);
    long allocations = 0;
    {
        CAllocationCounter counter;
        manager.SetBypass(true);
        // The fade of 96 samples ends within this block; the later blocks are bypassed, once with
        // silence.
        Run(100, One);
        Run(kMaxBlock, One);
        Run(kMaxBlock, One, true);
        manager.SetBypass(false);
        // 17 samples stop the fade back in partway, so the silent block after it has to finish a
        // running fade.
        Run(17, One);
        Run(kMaxBlock, One, true);
        // The count is read while the counter still exists, and checked only after its scope, so
        // the check itself is not counted.
        allocations = counter.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

TEST(MixWetDryAudioStreams, MixesWithTheSquareLawAndReadsMissingChannelsAsSilence)
{
    CDynamicAudioStreams dry = MakeStreams(1, 4);
    CDynamicAudioStreams wet = MakeStreams(2, 4);
    CDynamicAudioStreams out = MakeStreams(2, 4);
    std::fill(dry.GetVector()[0].GetBuffer(), dry.GetVector()[0].GetBuffer() + 4, 1.0f);
    for (int c = 0; c < 2; ++c)
        std::fill(wet.GetVector()[c].GetBuffer(), wet.GetVector()[c].GetBuffer() + 4, 2.0f);
    float gain = 1.0f;
    // The wet signal is weighted with g and the dry one with 1 - g^2; the missing g of the square
    // law belongs on the processor's input. For sample 1, g = 0.75 gives 2 * 0.75 + 1 * (1 -
    // 0.5625) = 1.9375. Channel 1 has no dry counterpart and keeps just the 1.5. Four steps bring
    // the gain to 0, so the result is false.
    EXPECT_FALSE(MixWetDryAudioStreams(dry, wet, out, 4, gain, -0.25f, -1));
    EXPECT_EQ(gain, 0.0f);
    const float mixed[] = {2.0f, 1.9375f, 1.75f, 1.4375f};
    const float wetOnly[] = {2.0f, 1.5f, 1.0f, 0.5f};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(out.GetAt(0).GetConstBuffer()[k], mixed[k]) << k;
        EXPECT_FLOAT_EQ(out.GetAt(1).GetConstBuffer()[k], wetOnly[k]) << k;
    }

    // Stopping short of an end keeps the transition running; one channel at most.
    gain = 1.0f;
    // Three steps of -0.25 leave 0.25, which is not yet an end, so the transition is reported as
    // running.
    EXPECT_TRUE(MixWetDryAudioStreams(dry, wet, out, 3, gain, -0.25f, 1));
    EXPECT_EQ(gain, 0.25f);
}

} // namespace
