// Parameter values reaching a VST 2 effect from other threads than the audio
// thread, and texts the effect parses itself. The test effect counts every
// setParameter call that meets its processReplacing.

#include "core/base/Command.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;

// Counts value-changed events. The count is atomic because an event might come on the audio thread
// while the test thread reads it.
class CHandOverCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override { count.fetch_add(1); }
    std::atomic<int> count{0};
};

// The journal's fields are plain ints that the effect may write on the audio thread, so the test
// reads them with atomic builtins to avoid a data race.
int LoadJournalInt(int& field)
{
    return __atomic_load_n(&field, __ATOMIC_SEQ_CST);
}

float LoadJournalFloat(float& field)
{
    // The `_n` form of the builtin takes integers and pointers only, so a float goes through the
    // form that writes into a variable.
    float value = 0.0f;
    __atomic_load(&field, &value, __ATOMIC_SEQ_CST);
    return value;
}

class VSTParamHandOver : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.IsLoaded());
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        ASSERT_NE(m_adapter, nullptr);
        CAudioInitSettings settings;
        settings.maxBlockSize = 64;
        Processor().Init(48000.0, settings);
    }
    void TearDown() override
    {
        // A test that stops early may leave a block held inside the effect. It is released before
        // the join, which would otherwise wait forever, and the join must come before m_audio is
        // destroyed, since destroying a joinable thread ends the program.
        __atomic_store_n(&Journal().holdProcess, 0, __ATOMIC_SEQ_CST);
        if (m_audio.joinable())
            m_audio.join();
    }

    CVSTAudioProcessor& Processor() { return m_adapter->GetVSTProcessor(); }
    CVSTHostParamAdapter& Gain() { return Processor().GetParamsAdapter().GetAdapter(0); }
    CTestVstJournal& Journal() { return m_module.Journal(); }
    // Asks the effect itself, whereas Gain().GetValue() gives the host's own value. The two differ
    // while a value waits for the next block.
    float EffectGain() { return m_adapter->GetEffect()->getParameter(m_adapter->GetEffect(), 0); }
    // Uses the fixture's shared streams, so only one thread at a time may run it. The 64 samples
    // match the streams and the maxBlockSize given to Init.
    void RunBlock()
    {
        CAudioProcessData block;
        block.inputs = &m_in;
        block.outputs = &m_out;
        block.sampleCount = 64;
        Processor().Process(block);
    }

    // Members are destroyed in reverse order, so the module outlives the adapter whose effect
    // lives in it.
    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    CDynamicAudioStreams m_in = MakeTestVstStreams(2, 64);
    CDynamicAudioStreams m_out = MakeTestVstStreams(2, 64, true);
    std::thread m_audio;
};

TEST_F(VSTParamHandOver, WithoutBlocksOrOnceStoppedAValueReachesTheEffectAtOnce)
{
    // Started, but no block has run yet.
    Gain().SetValue(0.3);
    EXPECT_FLOAT_EQ(EffectGain(), 0.3f);
    // Blocks ran on another thread, then the processor stopped.
    m_audio = std::thread([this] { RunBlock(); });
    // The block has ended before Stop is called, so no processing is under way when the next value
    // is set.
    m_audio.join();
    Processor().Stop();
    Gain().SetValue(0.4);
    EXPECT_FLOAT_EQ(EffectGain(), 0.4f);
    EXPECT_FLOAT_EQ(LoadJournalFloat(Journal().lastSetValue), 0.4f);
}

TEST_F(VSTParamHandOver, AValueSetDuringABlockReachesTheEffectAtTheTopOfTheNext)
{
    CHandOverCounter changed;
    Gain().GetValueChangedEvent().AddListener(&changed);
    const float before = EffectGain();
    __atomic_store_n(&Journal().holdProcess, 1, __ATOMIC_SEQ_CST);
    m_audio = std::thread([this] { RunBlock(); });
    // Waits until the block is really inside the effect. Without this the values below could be
    // set before the block began and go straight to the effect.
    ASSERT_TRUE(Orvel::Tests::WaitFor([this] { return LoadJournalInt(Journal().processHeld) != 0; }));
    // Taken while the block is held, as the base for the counts below.
    const int calls = LoadJournalInt(Journal().setParameterCalls);

    Gain().SetValue(0.3);
    Gain().SetValue(0.35); // the later value wins
    // Ours at once, the effect's only later.
    EXPECT_FLOAT_EQ(static_cast<float>(Gain().GetValue()), 0.35f);
    // Each SetValue tells its listeners at once, including the first value, which the effect never
    // gets.
    EXPECT_EQ(changed.count.load(), 2);
    EXPECT_EQ(LoadJournalInt(Journal().setParameterCalls), calls);
    EXPECT_FLOAT_EQ(EffectGain(), before);

    __atomic_store_n(&Journal().holdProcess, 0, __ATOMIC_SEQ_CST);
    m_audio.join();
    // The held block finished with the old gain, so the waiting value did not slip into it.
    EXPECT_FLOAT_EQ(LoadJournalFloat(Journal().gainAtProcess), before);
    // The next block gives it to the effect before the effect processes.
    m_audio = std::thread([this] { RunBlock(); });
    m_audio.join();
    EXPECT_FLOAT_EQ(LoadJournalFloat(Journal().gainAtProcess), 0.35f);
    // Two values were set but the effect got one call: 0.35 replaced 0.3 while both waited.
    EXPECT_EQ(LoadJournalInt(Journal().setParameterCalls), calls + 1);
    EXPECT_EQ(LoadJournalInt(Journal().setParameterDuringProcess), 0);
    // Applied on the audio thread, the value is not reported a second time.
    EXPECT_EQ(changed.count.load(), 2);
    Orvel::Core::ICommand* listener = &changed;
    // The listener is a local of this test and the adapter outlives it, so it has to be removed
    // before the test returns.
    Gain().GetValueChangedEvent().RemoveListener(listener, false);
}

TEST_F(VSTParamHandOver, KnobsTurnedWhileAudioRunsNeverMeetTheEffectsProcessing)
{
    // The effect echoes the values it is given, so the hand-over is also tried with the effect
    // calling back into the host.
    Journal().echoAutomate = 1;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    m_audio = std::thread([&] {
        while (running.load())
        {
            RunBlock();
            blocks.fetch_add(1);
        }
    });
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return blocks.load() > 0; }));
    CVSTHostParamsAdapter& params = Processor().GetParamsAdapter();
    // Sets 800 values in all. The last round leaves parameter i at (200 + i) / 256, so parameter 3
    // ends at 203 / 256.
    for (int k = 1; k <= 200; ++k)
        for (int i = 0; i < 4; ++i)
            params.GetAdapter(i).SetValue(static_cast<double>(k + i) / 256.0);
    // Whenever the blocks come, the last values arrive.
    AEffect* effect = m_adapter->GetEffect();
    EXPECT_TRUE(Orvel::Tests::WaitFor([&] {
        // An exact comparison works here because a small whole number divided by 256 has no
        // rounding error in float or double.
        for (int i = 0; i < 4; ++i)
            if (effect->getParameter(effect, i) != static_cast<float>(200 + i) / 256.0f)
                return false;
        return true;
    }));
    const int seen = blocks.load();
    // `blocks` grows only after a block has ended, so one more means that a block finished after
    // the values arrived, and gainAtProcess now shows the last gain, 200 / 256.
    EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return blocks.load() > seen; }));
    running.store(false);
    m_audio.join();
    EXPECT_FLOAT_EQ(LoadJournalFloat(Journal().gainAtProcess), 200.0f / 256.0f);
    EXPECT_EQ(LoadJournalInt(Journal().setParameterDuringProcess), 0);
}

TEST_F(VSTParamHandOver, TextsTheEffectParsesAreReportedAsOneChange)
{
    Journal().parseTexts = 1;
    // The rounds use different texts, 7.5 for 0.75 and then 2.5 for 0.25, so the second one is a
    // real change too.
    for (int echo : {0, 1})
    {
        Journal().echoAutomate = echo;
        CHandOverCounter changed;
        Gain().GetValueChangedEvent().AddListener(&changed);
        // The effect reads its display units (x 10), not our percent.
        const char* text = echo == 0 ? "7.5" : "2.5";
        Gain().SetValueFromText(text);
        EXPECT_FLOAT_EQ(static_cast<float>(Gain().GetValue()), echo == 0 ? 0.75f : 0.25f) << echo;
        // With echo on, the effect reports the value itself while the host also learns it from the
        // parsed text. Listeners must still hear of it once.
        EXPECT_EQ(changed.count.load(), 1) << echo;
        // The same value again changes nothing and tells nobody.
        Gain().SetValueFromText(text);
        EXPECT_EQ(changed.count.load(), 1) << echo;
        Orvel::Core::ICommand* listener = &changed;
        Gain().GetValueChangedEvent().RemoveListener(listener, false);
    }
    // While audio runs the effect still parses, between two blocks.
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    m_audio = std::thread([&] {
        while (running.load())
        {
            RunBlock();
            blocks.fetch_add(1);
        }
    });
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return blocks.load() > 0; }));
    Gain().SetValueFromText("5");
    // Read without waiting: unlike a value set during a block, a parsed text has reached the
    // effect by the time SetValueFromText returns. "5" in units of ten gives 0.5.
    EXPECT_FLOAT_EQ(EffectGain(), 0.5f);
    running.store(false);
    m_audio.join();
    // Read after the join, so it covers every block that ran around the parsing.
    EXPECT_EQ(LoadJournalInt(Journal().setParameterDuringProcess), 0);
}

} // namespace
