/*
 * Drives hosted VST 3 test plug-ins through the adapter's audio processor and checks what reached
 * them in a journal that the plug-in fills. A test calls Start once to load a bundle and
 * initialise its processor, queues messages in midiIn, and calls Run for each block. The journal
 * works both ways: tests read calls, events and parameter points from it, and set fields that make
 * the plug-in send events or edits. Its counts run on from block to block, so many checks compare
 * with a count taken earlier. Some reports arrive on other threads, and those tests use atomics
 * and waits with a deadline.
 */
#include "core/threads/SyncEvents.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "plugin/midi/MIDIMessage.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <thread>

using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using Orvel::Tests::CTestVst3Module;
using Orvel::Tests::LoadTestVst3;

namespace
{

constexpr unsigned kInstrumentTag = 0x0B; // mapping of controller 7, bypass and program parameters
constexpr unsigned kStereoTag = 0x01;

// The time is in samples from the start of the block, not of a sub-block. The size is set before
// the bytes are written through GetData.
MIDI::CMIDIEvent VST3ProcessingMessage(std::initializer_list<int> bytes, double time)
{
    MIDI::CMIDIEvent event;
    event.SetSize(static_cast<int>(bytes.size()));
    int i = 0;
    for (int byte : bytes)
        event.GetData()[i++] = static_cast<unsigned char>(byte);
    event.SetTime(time);
    return event;
}

class VST3Processing : public Orvel::Tests::CTestVst3AdapterTest
{
protected:
    // Loads the bundle and initialises its processor at 48 kHz without a maximum block size.
    void Start(const char* bundle, unsigned tag, int latency = 0)
    {
        test = std::make_unique<CTestVst3Module>(bundle);
        // A fatal check leaves only Start, not the test that called it.
        ASSERT_TRUE(test->IsLoaded());
        journal = test->Journal();
        // Set before the adapter is loaded, so the plug-in has its latency from the beginning.
        journal->latency = latency;
        adapter = LoadTestVst3(*test, tag);
        ASSERT_NE(adapter, nullptr);
        // The adapter owns the processor; this pointer is good only as long as the adapter is.
        processor = adapter->GetAudioProcessor();
        Plugin::CAudioInitSettings settings;
        processor->Init(48000.0, settings);
    }
    // One block of `frames` over two channels in and out, with MIDI in and out.
    void Run(int frames, bool offline = false)
    {
        // The streams are members and not locals, so a test can compare input and output after the
        // block.
        inputs = Orvel::Tests::MakeTestVstStreams(2, frames);
        outputs = Orvel::Tests::MakeTestVstStreams(2, frames, true);
        Plugin::CAudioProcessData block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.sampleCount = frames;
        // The collection and the block are locals that the processor is given by pointer, so they
        // serve for this one Process call.
        MIDI::CMIDIEventCollection events(static_cast<int>(midiIn.size()), midiIn.data());
        block.midiInput = &events;
        block.midiOutput = &midiOut;
        block.offline = offline;
        processor->Process(block);
        // The queued messages go into one block only. midiOut is left alone: a test that wants to
        // count from zero clears it itself.
        midiIn.clear();
    }

    // Declared before the adapter and so destroyed after it: the module has to stay loaded while
    // objects made from it exist. The journal also comes from here.
    std::unique_ptr<CTestVst3Module> test;
    CTestVst3Journal* journal = nullptr;
    std::unique_ptr<CVST3PluginAdapter> adapter;
    Plugin::IAudioProcessor* processor = nullptr;
    DSP::CDynamicAudioStreams inputs;
    DSP::CDynamicAudioStreams outputs;
    std::vector<MIDI::CMIDIEvent> midiIn;
    MIDI::CBufferMIDITarget midiOut{64};
};

// The count is a plain int, so this serves only events that fire on the test's own thread.
struct CVST3EventCounter : public Orvel::Core::ICommand
{
    int count = 0;
    void Execute() override { ++count; }
};

// Counts events that come on the report loop's thread, and the last one's thread.
struct CVST3AtomicCounter : public Orvel::Core::ICommand
{
    void Execute() override
    {
        // Stored before the count goes up, so a test that sees the new count also sees the thread
        // that belongs to it.
        thread.store(std::this_thread::get_id());
        count.fetch_add(1);
    }
    std::atomic<int> count{0};
    std::atomic<std::thread::id> thread{};
};

} // namespace

TEST_F(VST3Processing, LongBlockRunsInSubBlocksWithEventsAtTheirOffsets)
{
    Start("TestVst3Instrument", kInstrumentTag);
    // Start gives no maximum block size, and the set-up then uses 1024. Longer blocks are split at
    // that size.
    EXPECT_EQ(journal->setupMaxSamples, 1024);
    EXPECT_EQ(journal->active, 1);
    EXPECT_EQ(journal->processing, 1);
    midiIn.push_back(VST3ProcessingMessage({0x90, 60, 100}, 1500));
    midiIn.push_back(VST3ProcessingMessage({0x91, 61, 0}, 2999));
    Run(3000);
    // 3000 frames are 1024 + 1024 + 952. Calls are numbered from 0 in the journal.
    ASSERT_EQ(journal->processCalls, 3);
    EXPECT_EQ(journal->blockSizes[0], 1024);
    EXPECT_EQ(journal->blockSizes[1], 1024);
    EXPECT_EQ(journal->blockSizes[2], 952);
    ASSERT_EQ(journal->eventCount, 2);
    EXPECT_EQ(journal->events[0].call, 1);
    // 1500 - 1024 = 476: offsets count from the start of the sub-block.
    EXPECT_EQ(journal->events[0].sampleOffset, 476);
    // A note on with velocity 0 arrives as a note off without identity.
    EXPECT_EQ(journal->events[1].type, 1);
    EXPECT_EQ(journal->events[1].call, 2);
    // This is 951, the last sample of the 952-sample sub-block.
    EXPECT_EQ(journal->events[1].sampleOffset, 2999 - 2048);
    EXPECT_EQ(journal->events[1].channel, 1);
    EXPECT_EQ(journal->events[1].value, 0.0f);
    EXPECT_EQ(journal->events[1].noteId, -1);
    // Unity gain: every sub-block wrote its own part of the host's buffers.
    for (int c = 0; c < 2; ++c)
        for (int k : {0, 1023, 1024, 2047, 2048, 2999})
            EXPECT_EQ(outputs.GetAt(c).GetConstBuffer()[k], inputs.GetAt(c).GetConstBuffer()[k]) << c << " " << k;
}

// The set-up takes the mode of Init; every block runs in the mode of its own flag.
TEST_F(VST3Processing, EachBlockRunsInTheModeOfItsOfflineFlag)
{
    // The process modes as VST 3 numbers them; 1 between them is prefetch, which these cases do
    // not use.
    constexpr int kRealtime = 0;
    constexpr int kOffline = 2;
    struct SCase
    {
        bool initOffline;
        bool blockOffline;
        int setupMode;
        int processMode;
    };
    const SCase cases[] = {{false, false, kRealtime, kRealtime},
                           {false, true, kRealtime, kOffline},
                           {true, false, kOffline, kRealtime},
                           {true, true, kOffline, kOffline}};
    // Started once: the cases below call Init again on the same processor, so a repeated set-up
    // has to take the new mode.
    Start("TestVst3Instrument", kInstrumentTag);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initOffline << " " << c.blockOffline);
        Plugin::CAudioInitSettings settings;
        settings.offline = c.initOffline;
        processor->Init(48000.0, settings);
        EXPECT_EQ(journal->setupProcessMode, c.setupMode);
        const int calls = journal->processCalls;
        Run(64, c.blockOffline);
        // Without a new call, lastProcessMode would still hold the mode of the case before, and
        // the next check could pass on it.
        ASSERT_GT(journal->processCalls, calls);
        EXPECT_EQ(journal->lastProcessMode, c.processMode);
    }
}

TEST_F(VST3Processing, OnlyChangedParametersGetQueues)
{
    Start("TestVst3Instrument", kInstrumentTag);
    Run(64);
    EXPECT_EQ(journal->pointCount, 0); // nothing changed since the processor was made
    Plugin::CParamObjects& params = processor->GetParams();
    // The host's value runs up to GetMax, while the plug-in gets it normalised. A quarter of the
    // maximum has to arrive as 0.25.
    params.GetAt(1).SetValue(params.GetAt(1).GetInfo().GetMax() * 0.25);
    Run(64);
    ASSERT_EQ(journal->pointCount, 1);
    EXPECT_EQ(journal->points[0].id, 1001u);
    EXPECT_EQ(journal->points[0].sampleOffset, 0);
    EXPECT_DOUBLE_EQ(journal->points[0].value, 0.25);
    Run(64);
    // The count adds up over blocks, so still 1 means the third block sent nothing.
    EXPECT_EQ(journal->pointCount, 1);
}

TEST_F(VST3Processing, ControllersPitchBendAndProgramsBecomeParameterPoints)
{
    Start("TestVst3Instrument", kInstrumentTag);
    const struct
    {
        std::initializer_list<int> bytes;
        unsigned id;
        // Normalised to 0..1. Seven-bit data is divided by 127. Pitch bend is low byte + 128 *
        // high byte, divided by 16383: {0x00, 0x40} gives 64 * 128 = 8192. A program is divided by
        // the number of steps, so program 2 gives 2 / 4 = 0.5.
        double value;
    } rows[] = {{{0xB0, 7, 100}, 1000, 100 / 127.0},
                {{0xE0, 0x00, 0x40}, 1000, 8192 / 16383.0}, // the centre: 0.5000305...
                {{0xE0, 0x00, 0x00}, 1000, 0.0},
                {{0xE0, 0x7F, 0x7F}, 1000, 1.0},
                {{0xD0, 127}, 1000, 1.0},
                {{0xC0, 2}, 3000, 0.5}}; // program 2 of 5 (4 steps)
    for (const auto& row : rows)
    {
        const int before = journal->pointCount;
        midiIn.push_back(VST3ProcessingMessage(row.bytes, 10));
        Run(64);
        // One point for each message, even when the value stays the same: the pressure row sends
        // 1.0 right after pitch bend left the parameter at 1.0.
        ASSERT_EQ(journal->pointCount, before + 1) << row.id;
        EXPECT_EQ(journal->points[before].id, row.id);
        EXPECT_EQ(journal->points[before].sampleOffset, 10);
        EXPECT_DOUBLE_EQ(journal->points[before].value, row.value);
    }
    EXPECT_NEAR(8192 / 16383.0, 0.5000305, 1e-7);
    // An unmapped controller is consumed without a point or an event.
    midiIn.push_back(VST3ProcessingMessage({0xB0, 8, 1}, 3));
    const int points = journal->pointCount;
    Run(64);
    EXPECT_EQ(journal->pointCount, points);
    // Covers the whole test: none of the mapped messages above arrived as an event either.
    EXPECT_EQ(journal->eventCount, 0);
}

TEST_F(VST3Processing, SysExInPiecesArrivesOnceAtTheLastPiece)
{
    Start("TestVst3Instrument", kInstrumentTag);
    midiIn.push_back(VST3ProcessingMessage({0xF0, 0x41, 0x10, 0x42}, 5));
    // A piece that goes on with an open SysEx starts with a data byte, not with a status byte.
    midiIn.push_back(VST3ProcessingMessage({0x12, 0x40, 0x00, 0x7F}, 6));
    Run(64);
    EXPECT_EQ(journal->eventCount, 0); // still open at the end of the block
    // The 0xF7 closes the message, in a later block than the one that opened it.
    midiIn.push_back(VST3ProcessingMessage({0x00, 0x41, 0xF7}, 20));
    Run(64);
    ASSERT_EQ(journal->eventCount, 1);
    EXPECT_EQ(journal->events[0].type, 2);
    // The time of the closing piece counts, not the 5 or 6 of the earlier ones.
    EXPECT_EQ(journal->events[0].sampleOffset, 20);
    // The pieces joined: 4 + 4 + 3 bytes, with 0xF0 and 0xF7 included.
    ASSERT_EQ(journal->events[0].dataSize, 11);
    EXPECT_EQ(journal->events[0].data[0], 0xF0);
    EXPECT_EQ(journal->events[0].data[10], 0xF7);
}

TEST_F(VST3Processing, EventsFromThePlugInBecomeMIDIAtTheirBlockTimes)
{
    Start("TestVst3Instrument", kInstrumentTag);
    journal->emitCount = 3;
    // Type 0 is a note on, 1 a note off and 2 SysEx. The sample offset, channel, pitch and
    // velocity follow, and for SysEx the size and bytes stand at the end.
    journal->emit[0] = {0, 5, 2, 60, 1.2f, 0, 0, 0, 0, {}};
    journal->emit[1] = {1, 6, 2, 60, 0.004f, 0, 0, 0, 0, {}};
    journal->emit[2] = {2, 7, 0, 0, 0, 0, 0, 0, 10, {0xF0, 1, 2, 3, 4, 5, 6, 7, 8, 0xF7}};
    Run(2048);
    const auto& events = midiOut.GetEvents();
    // Two notes and three pieces of SysEx. The block takes two calls of 1024, and the plug-in
    // sends its events in just one of them.
    ASSERT_EQ(events.GetCount(), 5);
    EXPECT_EQ(events.GetAt(0).GetData()[0], 0x92);
    // A velocity of 1.2 is above the range and is held at 127.
    EXPECT_EQ(events.GetAt(0).GetData()[2], 127);
    EXPECT_EQ(events.GetAt(1).GetData()[0], 0x82);
    // 0.004 * 127 = 0.508, which rounds to 1.
    EXPECT_EQ(events.GetAt(1).GetData()[2], 1);
    // Ten bytes of SysEx: three messages of 4 bytes, the last padded with zeros.
    const unsigned char expected[3][4] = {{0xF0, 1, 2, 3}, {4, 5, 6, 7}, {8, 0xF7, 0, 0}};
    for (int m = 0; m < 3; ++m)
    {
        EXPECT_EQ(events.GetAt(2 + m).GetSize(), 4);
        // All the pieces carry the one offset of the SysEx event.
        EXPECT_EQ(events.GetAt(2 + m).GetTime(), 7.0);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(events.GetAt(2 + m).GetData()[b], expected[m][b]) << m << " " << b;
    }
    // Sent during the second sub-block: the time counts from the block's start.
    midiOut.Clear();
    // The next call has the index processCalls, so adding 1 picks the second sub-block of the
    // coming Run.
    journal->emitAtCall = journal->processCalls + 1;
    journal->emitCount = 1;
    journal->emit[0] = {0, 5, 0, 64, 0.5f, 0, 0, 0, 0, {}};
    Run(2048);
    ASSERT_EQ(midiOut.GetEvents().GetCount(), 1);
    EXPECT_EQ(midiOut.GetEvents().GetAt(0).GetTime(), 1024.0 + 5.0);
}

TEST_F(VST3Processing, BypassThroughTheParameterFiresOneEvent)
{
    Start("TestVst3Instrument", kInstrumentTag);
    CVST3EventCounter changes;
    processor->GetBypassChangedEvent()->Connect(&changes);
    processor->SetBypass(true);
    EXPECT_TRUE(processor->IsBypassed());
    // Checked with no wait in between, so the event has to fire within SetBypass itself.
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(journal->lastSetId, 2000u);
    EXPECT_EQ(journal->lastSetValue, 1.0);
    Run(64);
    // The plug-in processed the block itself, with its bypass parameter set.
    EXPECT_EQ(journal->processCalls, 1);
    ASSERT_EQ(journal->pointCount, 1);
    EXPECT_EQ(journal->points[0].id, 2000u);
    // Setting the state it already has fires nothing.
    processor->SetBypass(true);
    EXPECT_EQ(changes.count, 1);
    // The counter is a local and goes before the fixture's processor does, so it must not stay
    // connected.
    processor->GetBypassChangedEvent()->Disconnect(&changes);
}

TEST_F(VST3Processing, BypassWithoutParameterDelaysTheInputByTheLatency)
{
    Start("TestVst3Stereo", kStereoTag, 16);
    // Runs before the bypass and fills the delay: without this block's input, the first 16
    // bypassed samples would have nothing to show.
    Run(64);
    const int calls = journal->processCalls;
    processor->SetBypass(true);
    Run(64);
    EXPECT_EQ(journal->processCalls, calls); // the plug-in is not run
    // Channel 0 of the input counts up from 1000. With a latency of 16, output k below 16 is
    // sample 64 - 16 + k = 48 + k of the block before.
    for (int k : {0, 15})
        EXPECT_EQ(outputs.GetAt(0).GetConstBuffer()[k], 1000.0f + 48 + k) << k;
    // From sample 16 on the current block's input follows, here the first sample of channel 1,
    // which starts at 2000.
    EXPECT_EQ(outputs.GetAt(1).GetConstBuffer()[16], 2000.0f);
    // A parameter edit still reaches the plug-in, in a zero-sample call.
    processor->GetParams().GetAt(0).SetValue(processor->GetParams().GetAt(0).GetInfo().GetMax());
    Run(64);
    ASSERT_EQ(journal->processCalls, calls + 1);
    // Calls are numbered from 0, so the old count is the index of the new call.
    EXPECT_EQ(journal->blockSizes[calls], 0);
}

TEST_F(VST3Processing, EditsReachAnIdlePlugInThroughZeroSampleCalls)
{
    Start("TestVst3Instrument", kInstrumentTag);
    Run(64);
    // Ten ticks without a block mark the audio idle; then an edit goes out on the next tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    // The zero-sample call runs on the message-loop thread: the plug-in publishes its count
    // after the call's records, so an acquiring read makes those records visible here.
    const std::atomic_ref<int> processCalls(journal->processCalls);
    const int calls = processCalls.load(std::memory_order_acquire);
    Plugin::CParamObjects& params = processor->GetParams();
    params.GetAt(2).SetValue(params.GetAt(2).GetInfo().GetMax() * 0.5);
    // The deadline is made once, when the loop starts. If the call never comes, the loop still
    // ends and the next check reports it.
    for (const Orvel::Tests::CDeadline limit; (processCalls.load(std::memory_order_acquire) == calls) && !limit.Passed();)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Exactly one more: the same edit must not go out again on a later tick. This read also has to
    // come before the journal records below are touched.
    ASSERT_EQ(processCalls.load(std::memory_order_acquire), calls + 1);
    EXPECT_EQ(journal->blockSizes[calls], 0);
    ASSERT_GE(journal->pointCount, 1);
    EXPECT_EQ(journal->points[journal->pointCount - 1].id, 1002u);
    EXPECT_DOUBLE_EQ(journal->points[journal->pointCount - 1].value, 0.5);
}

TEST_F(VST3Processing, AnEventStampedBeforeItsSubBlockStillArrivesAndTheRestFollow)
{
    Start("TestVst3Instrument", kInstrumentTag);
    midiIn.push_back(VST3ProcessingMessage({0x90, 60, 100}, 1500));
    midiIn.push_back(VST3ProcessingMessage({0x90, 61, 100}, 1000)); // late: goes at the sub-block's start
    midiIn.push_back(VST3ProcessingMessage({0x90, 62, 100}, 2500));
    Run(3000);
    ASSERT_EQ(journal->eventCount, 3);
    EXPECT_EQ(journal->events[1].pitch, 61);
    // Events are taken in list order, so this one waits behind the event at 1500 and is reached
    // only in the second sub-block.
    EXPECT_EQ(journal->events[1].call, 1);
    // 1000 - 1024 would be -24; a negative offset is raised to 0.
    EXPECT_EQ(journal->events[1].sampleOffset, 0);
    EXPECT_EQ(journal->events[2].call, 2);
    EXPECT_EQ(journal->events[2].sampleOffset, 2500 - 2048);
}

TEST_F(VST3Processing, AnUpdateRequestAnswersWhetherOneWasAlreadyWanted)
{
    Start("TestVst3Instrument", kInstrumentTag);
    IThreadUpdateNotifier& notifier = adapter->GetVST3Processor();
    EXPECT_EQ(notifier.RequestUpdate(), 0);
    // The first request is still open, as nothing between the two calls has taken it up.
    EXPECT_EQ(notifier.RequestUpdate(), 1);
}

// The block's thread runs no listener: the event comes on the host's report loop.
TEST_F(VST3Processing, ParameterChangesFromThePlugInReachTheHostAndAreNotSentBack)
{
    Start("TestVst3Instrument", kInstrumentTag);
    CVST3AtomicCounter changes;
    Plugin::CParamObjects& params = processor->GetParams();
    params.GetAt(0).GetValueChangedEvent().Connect(&changes);
    // Makes the plug-in report 0.8 for its parameter 1000 from within its processing.
    journal->emitParamValue = 0.8;
    Run(64);
    CVST3HostParamsAdapter& adapterParams = adapter->GetVST3Processor().GetParamsAdapter();
    // Waiting for the reports to be idle as well gives a wrong second event time to show up before
    // the count is checked.
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return changes.count.load() >= 1 && adapterParams.GetOutputReports().IsIdle(); }));
    EXPECT_EQ(changes.count.load(), 1);
    EXPECT_NE(changes.thread.load(), std::this_thread::get_id());
    EXPECT_DOUBLE_EQ(adapterParams.GetCurrentValue(adapterParams.IndexOfId(1000)), 0.8);
    // Lets pending message-loop work run before the next block, so a value on its way back to the
    // plug-in would appear in that block.
    Orvel::Tests::PumpTestVst3Messages();
    Run(64);
    EXPECT_EQ(journal->pointCount, 0);
    params.GetAt(0).GetValueChangedEvent().Disconnect(&changes);
}

namespace
{

// Waits on a latch the test opens once the audio thread's blocks returned: a
// block that ran it would wait until the latch's deadline.
struct CVST3SlowListener : public Orvel::Core::ICommand
{
    void Execute() override
    {
        // Counted on entry, so a test can see the call while the listener is still waiting.
        count.fetch_add(1);
        if (std::this_thread::get_id() == audioThread.load())
            onAudioThread.fetch_add(1);
        // False means the deadline passed without the latch being opened.
        if (!latch.Wait(10000))
            latchMissed.fetch_add(1);
    }
    Orvel::System::CEvent latch;
    std::atomic<int> count{0};
    std::atomic<int> onAudioThread{0};
    std::atomic<int> latchMissed{0};
    // The test's audio thread writes its ID here before its first block, so Execute has something
    // to compare with.
    std::atomic<std::thread::id> audioThread{};
};

} // namespace

TEST_F(VST3Processing, AnEditFromProcessingNeverWaitsForASlowListenerAndEachChangeFiresOnce)
{
    Start("TestVst3Instrument", kInstrumentTag);
    CVST3SlowListener slow;
    CVST3AtomicCounter stateChanges;
    Plugin::CParamObjects& params = processor->GetParams();
    params.GetAt(0).GetValueChangedEvent().Connect(&slow);
    adapter->GetParamsChangedEvent()->Connect(&stateChanges);
    CVST3HostParamsAdapter& reports = adapter->GetVST3Processor().GetParamsAdapter();
    // Runs blocks on a thread of their own and returns when they are done. The value is stored
    // before the switch, so a plug-in that sees the switch on finds the new value. The atomic
    // builtins are used because the journal's fields are plain types.
    const auto runOnAudioThread = [&](double value, int blocks) {
        __atomic_store(&journal->performValue, &value, __ATOMIC_SEQ_CST);
        __atomic_store_n(&journal->performInProcess, 1, __ATOMIC_SEQ_CST);
        std::thread audio([&] {
            slow.audioThread.store(std::this_thread::get_id());
            for (int k = 0; k < blocks; ++k)
                Run(64);
        });
        // Run works on the fixture's members without a lock. The join hands them back, so only one
        // thread uses them at a time.
        audio.join();
        __atomic_store_n(&journal->performInProcess, 0, __ATOMIC_SEQ_CST);
    };
    // Three blocks report the same new value: one change.
    runOnAudioThread(0.3, 3);
    // Opened only after the join. A block that ran the listener itself would have waited out the
    // deadline by now and be counted in latchMissed.
    slow.latch.Set();
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return slow.count.load() >= 1 && reports.GetReports().IsIdle(); }));
    EXPECT_EQ(slow.latchMissed.load(), 0) << "a block waited for the listener";
    EXPECT_EQ(slow.onAudioThread.load(), 0);
    EXPECT_EQ(slow.count.load(), 1);
    // The adapter's own event follows the same rule as the parameter's: one for the change, not
    // one for each block.
    EXPECT_EQ(stateChanges.count.load(), 1);
    EXPECT_DOUBLE_EQ(reports.GetCurrentValue(reports.IndexOfId(1000)), 0.3);
    runOnAudioThread(0.6, 2);
    ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return slow.count.load() >= 2 && reports.GetReports().IsIdle(); }));
    EXPECT_EQ(slow.count.load(), 2);
    EXPECT_EQ(slow.onAudioThread.load(), 0);
    // Both listeners are locals. The reports were idle above, so neither should be running when it
    // is taken off.
    adapter->GetParamsChangedEvent()->Disconnect(&stateChanges);
    params.GetAt(0).GetValueChangedEvent().Disconnect(&slow);
}
