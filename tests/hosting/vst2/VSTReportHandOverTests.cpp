// An effect that reports its parameters from processReplacing (as effects do
// that tell the host their values after a program load): the audio thread
// never waits for the host's listeners nor runs them; each change fires one
// event on the host's side, and a load's own event and the effect's report of
// the same change are one event, on the loading thread. The listeners wait on
// a latch the test opens only once the audio thread's block returned: a block
// that ran them would wait until the latch's deadline and the test fails.

#include "core/base/Command.h"
#include "core/threads/SyncEvents.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;

// Far longer than any listener runs here: reached only when the audio thread waited.
constexpr int kLatchDeadlineMs = 10000;

class CReportListener : public Orvel::Core::ICommand
{
public:
    explicit CReportListener(Orvel::System::CEvent* latch = nullptr) : m_latch(latch) {}
    void Execute() override
    {
        count.fetch_add(1);
        if (std::this_thread::get_id() == audioThread.load())
            onAudioThread.fetch_add(1);
        if (std::this_thread::get_id() != testThread)
            offTestThread.fetch_add(1);
        if (m_latch != nullptr && !m_latch->Wait(kLatchDeadlineMs))
            latchMissed.fetch_add(1);
    }
    std::atomic<int> count{0};
    std::atomic<int> onAudioThread{0};
    std::atomic<int> offTestThread{0};
    std::atomic<int> latchMissed{0};
    std::atomic<std::thread::id> audioThread{};
    const std::thread::id testThread = std::this_thread::get_id();

private:
    Orvel::System::CEvent* m_latch;
};

class VSTReportHandOver : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.IsLoaded());
        Journal().reportInProcess = 1;
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        ASSERT_NE(m_adapter, nullptr);
        CAudioInitSettings settings;
        settings.maxBlockSize = 64;
        Processor().Init(48000.0, settings);
        for (int i = 0; i < 2; ++i)
            Param(i).GetValueChangedEvent().AddListener(m_listeners[i].get());
    }
    void TearDown() override
    {
        m_latch.Set();
        for (int i = 0; i < 2 && m_adapter != nullptr; ++i)
        {
            Orvel::Core::ICommand* listener = m_listeners[i].get();
            Param(i).GetValueChangedEvent().RemoveListener(listener, false);
        }
    }

    CVSTAudioProcessor& Processor() { return m_adapter->GetVSTProcessor(); }
    CVSTHostParamAdapter& Param(int index) { return Processor().GetParamsAdapter().GetAdapter(index); }
    CTestVstJournal& Journal() { return m_module.Journal(); }
    void SetProcessValue(float value)
    {
        __atomic_store(&Journal().processValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&Journal().processSets, 1, __ATOMIC_SEQ_CST);
    }
    // Blocks on a thread of their own, the audio thread, which the listeners learn.
    void RunBlocksOnAudioThread(int blocks)
    {
        std::thread audio([&] {
            for (auto& listener : m_listeners)
                listener->audioThread.store(std::this_thread::get_id());
            for (int k = 0; k < blocks; ++k)
            {
                CAudioProcessData block;
                block.inputs = &m_in;
                block.outputs = &m_out;
                block.sampleCount = 64;
                Processor().Process(block);
            }
        });
        audio.join();
    }
    // Every report handed over has been served (or the deadline passed).
    bool WaitForHostSide() { return Orvel::Tests::WaitFor([&] { return Processor().GetParamsAdapter().GetReports().IsIdle(); }); }
    bool LoadProgram(int index)
    {
        return const_cast<Orvel::Audio::Plugin::IPreset&>(m_adapter->GetFactoryPresets()->GetAt(index)).Load();
    }

    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    CDynamicAudioStreams m_in = MakeTestVstStreams(2, 64);
    CDynamicAudioStreams m_out = MakeTestVstStreams(2, 64, true);
    Orvel::System::CEvent m_latch;
    std::unique_ptr<CReportListener> m_listeners[2] = {std::make_unique<CReportListener>(&m_latch),
                                                      std::make_unique<CReportListener>(&m_latch)};
};

TEST_F(VSTReportHandOver, AReportFromProcessingNeverWaitsForASlowListenerAndEachChangeFiresOnce)
{
    CReportListener& mix = *m_listeners[1];
    // Three blocks report both parameters; only the first moves the second one.
    SetProcessValue(0.8f);
    RunBlocksOnAudioThread(3);
    // The blocks returned: now the listener may go on.
    m_latch.Set();
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return mix.count.load() >= 1; }));
    ASSERT_TRUE(WaitForHostSide());
    EXPECT_EQ(mix.latchMissed.load(), 0) << "a block waited for the listener";
    EXPECT_EQ(mix.onAudioThread.load(), 0);
    EXPECT_EQ(mix.count.load(), 1);
    EXPECT_EQ(mix.offTestThread.load(), 1);
    EXPECT_EQ(m_listeners[0]->count.load(), 0) << "the gain was reported, never changed";

    // A second change, one more event.
    SetProcessValue(0.4f);
    RunBlocksOnAudioThread(2);
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return mix.count.load() >= 2; }));
    ASSERT_TRUE(WaitForHostSide());
    EXPECT_EQ(mix.count.load(), 2);
    EXPECT_EQ(mix.onAudioThread.load(), 0);
    EXPECT_FLOAT_EQ(static_cast<float>(Param(1).GetValue()), 0.4f);
}

TEST_F(VSTReportHandOver, ALoadAndTheEffectsReportOfItAreOneEventOnTheLoadingThread)
{
    m_latch.Set();
    // Program 2 moves both parameters; the blocks after it report them.
    ASSERT_TRUE(LoadProgram(2));
    RunBlocksOnAudioThread(2);
    ASSERT_TRUE(WaitForHostSide());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(m_listeners[i]->count.load(), 1) << i;
        EXPECT_EQ(m_listeners[i]->offTestThread.load(), 0) << i;
    }
    // The same program again changes nothing: no event, reported or not.
    ASSERT_TRUE(LoadProgram(2));
    RunBlocksOnAudioThread(2);
    ASSERT_TRUE(WaitForHostSide());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(m_listeners[i]->count.load(), 1) << i;
}

// Between two blocks the audio thread is still the audio thread: a value it
// sets (the host's automation, say) is told on the host's side as well.
TEST_F(VSTReportHandOver, AValueTheAudioThreadSetsBetweenBlocksRunsNoListenerThere)
{
    CReportListener& mix = *m_listeners[1];
    Journal().reportInProcess = 0;
    std::thread audio([&] {
        mix.audioThread.store(std::this_thread::get_id());
        CAudioProcessData block;
        block.inputs = &m_in;
        block.outputs = &m_out;
        block.sampleCount = 64;
        Processor().Process(block);
        Param(1).SetValue(0.6);
    });
    audio.join();
    m_latch.Set();
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return mix.count.load() >= 1; }));
    ASSERT_TRUE(WaitForHostSide());
    EXPECT_EQ(mix.latchMissed.load(), 0) << "the audio thread waited for the listener";
    EXPECT_EQ(mix.onAudioThread.load(), 0);
    EXPECT_EQ(mix.count.load(), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(Param(1).GetValue()), 0.6f);
}

// The report loop reads the effect's value while it serves a report: the effect
// closes only once that serve is over. (The close runs on a thread of its own
// while the served listener waits; a close that did not wait would be seen.)
TEST_F(VSTReportHandOver, TheEffectClosesOnlyAfterTheReportBeingServed)
{
    CReportListener& mix = *m_listeners[1];
    SetProcessValue(0.8f);
    RunBlocksOnAudioThread(1);
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return mix.count.load() >= 1; })) << "no report was served";
    const int closesBefore = __atomic_load_n(&Journal().closes, __ATOMIC_SEQ_CST);
    std::thread closer([&] { m_adapter.reset(); });
    const bool closedDuringTheServe = Orvel::Tests::WaitFor(
        [&] { return __atomic_load_n(&Journal().closes, __ATOMIC_SEQ_CST) > closesBefore; },
        std::chrono::milliseconds(500));
    m_latch.Set();
    closer.join();
    EXPECT_FALSE(closedDuringTheServe) << "the effect closed while the loop was reading it";
    EXPECT_EQ(__atomic_load_n(&Journal().closes, __ATOMIC_SEQ_CST), closesBefore + 1);
}

} // namespace
