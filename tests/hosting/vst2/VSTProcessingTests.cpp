/*
 * Runs a small gain effect through the VST 2 host and checks both directions of traffic: what the
 * effect is told and what the host callback answers. The fixture loads the test module, wraps its
 * effect in an adapter and drives it with Init and Run. The module's journal is shared by the two
 * sides: tests set in it how the effect behaves and read from it what the effect received.
 * Behaviour that the host asks about while loading has to be set before Load. Init comes before
 * the blocks, since it fixes the rate, block size and channels.
 */
#include "dsp/midi/BufferMIDITarget.h"
#include "hosting/vst2/VSTLoader.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "platform/vst2/VST2SpeakerArrangement.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::MIDI::CBufferMIDITarget;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::CMIDIEventCollection;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;

// Counts how often an event fires. It refers to the caller's counter, which therefore has to
// outlive it.
class CCountingCommand : public Orvel::Core::ICommand
{
public:
    explicit CCountingCommand(int& count) : m_count(count) {}
    void Execute() override { ++m_count; }

private:
    int& m_count;
};

// A loaded gain effect, initialised at 48 kHz.
class VSTProcessing : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so no test runs without the module.
        ASSERT_TRUE(m_module.IsLoaded());
        Journal().askTimeInProcess = 1;
    }

    CVSTPluginAdapter& Load()
    {
        // The new adapter is created before reset deletes the old one, so on a second Load both
        // exist for a moment.
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        EXPECT_NE(m_adapter, nullptr);
        return *m_adapter;
    }
    CVSTAudioProcessor& Processor() { return m_adapter->GetVSTProcessor(); }
    CTestVstJournal& Journal() { return m_module.Journal(); }
    // A maximum block of -1 means that none is given, and -1 channels leaves the count open.
    void Init(int maxBlock, int inputs = -1, int outputs = -1, double rate = 48000.0)
    {
        CAudioInitSettings settings;
        settings.maxBlockSize = maxBlock;
        settings.inputChannels = inputs;
        settings.outputChannels = outputs;
        Processor().Init(rate, settings);
    }
    // Processes one block. The pointers left out stay null, so a test names only the parts it is
    // about.
    void Run(CDynamicAudioStreams& in, CDynamicAudioStreams& out, int frames,
             const CMIDIEventCollection* midi = nullptr, CBufferMIDITarget* midiOut = nullptr,
             const Orvel::Audio::ITransportInfo* transport = nullptr, bool offline = false)
    {
        CAudioProcessData block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = frames;
        block.midiInput = midi;
        block.midiOutput = midiOut;
        block.transport = transport;
        block.offline = offline;
        Processor().Process(block);
    }
    intptr_t Call(int opcode, int index = 0, intptr_t value = 0, void* pointer = nullptr, float option = 0.0f)
    {
        // Without an adapter the callback gets a null effect, as it does before loading has
        // finished.
        AEffect* effect = m_adapter != nullptr ? m_adapter->GetEffect() : nullptr;
        return VSTHostCallback(effect, opcode, index, value, pointer, option);
    }

    // The module is declared before the adapter, so the adapter is destroyed first, while the
    // effect's code is still loaded.
    CTestVstModule m_module{"TestVstGain"};
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
};

TEST_F(VSTProcessing, HostCallbackAnswersBeforeAndAfterReady)
{
    // No adapter attached (a shell walk, or the entry still running).
    EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f), 44100);
    // With no effect to ask about, the rate and block size have fixed answers and the other
    // queries here give 0.
    EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f), 512);
    EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(VSTHostCallback(nullptr, audioMasterProcessEvents, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(VSTHostCallback(nullptr, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f), 0);
    Load();
    // A loaded adapter answers 1024 until Init gives a maximum block size. Init(-1) below gives
    // none, so the 1024 stays.
    EXPECT_EQ(Call(audioMasterGetBlockSize), 1024);
    Init(-1, -1, -1, 48000.5);
    // The callback returns an integer, so the rate of 48000.5 is reported as 48000.
    EXPECT_EQ(Call(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(Call(audioMasterGetBlockSize), 1024);
    Init(256);
    EXPECT_EQ(Call(audioMasterGetBlockSize), 256);
    EXPECT_FLOAT_EQ(Journal().sampleRate, 48000.0f);
    EXPECT_EQ(Journal().blockSize, 256);
}

TEST_F(VSTProcessing, HostCallbackFixedAnswersAndTexts)
{
    Load();
    struct SCase
    {
        int opcode;
        intptr_t expected;
    };
    // Opcode 99 has no answer of its own and gives 0.
    for (SCase c : {SCase{audioMasterVersion, 2400}, SCase{audioMasterGetVendorVersion, 1000},
                    SCase{audioMasterGetLanguage, 1}, SCase{audioMasterCurrentId, 0}, SCase{99, 0},
                    SCase{audioMasterGetVendorString, 0}, SCase{audioMasterGetProductString, 0}})
        EXPECT_EQ(Call(c.opcode), c.expected) << "opcode " << c.opcode; // a null text pointer is ignored
    // A text written answers 1, as effects check before they read it.
    char vendor[64];
    // Filled with a character other than zero, so that the comparison only succeeds if the
    // callback ends the text itself.
    std::memset(vendor, 'x', sizeof(vendor));
    EXPECT_EQ(Call(audioMasterGetVendorString, 0, 0, vendor), 1);
    EXPECT_STREQ(vendor, "Zentrik");
    char product[64];
    EXPECT_EQ(Call(audioMasterGetProductString, 0, 0, product), 1);
    EXPECT_STREQ(product, "Zentrik's VST Host");

    struct SCanDo
    {
        const char* text;
        intptr_t expected;
    };
    // Names are compared with case: "sendVstMidiEvent" is known and "SendVstMidiEvent" is not. A
    // null name is answered with 0.
    const SCanDo canDos[] = {{"sendVstMidiEvent", 1}, {"SendVstMidiEvent", 0},  {"sendVstEvents", 1},
                             {"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"shellCategory", 1},
                             {"sendVstTimeInfo", 1},  {"sizeWindow", 1},        {"sendvsttimeinfo", 0},
                             {"offline", 0},          {nullptr, 0}};
    for (const SCanDo& c : canDos)
        EXPECT_EQ(Call(audioMasterCanDo, 0, 0, const_cast<char*>(c.text)), c.expected)
            << (c.text != nullptr ? c.text : "null");
}

// Init sets the level the effect sees until the first block; from then on each block sets it.
TEST_F(VSTProcessing, TheProcessLevelFollowsInitAndThenEachBlock)
{
    struct SCase
    {
        bool initOffline;
        bool blockOffline;
        intptr_t levelAfterInit;
        intptr_t levelAfterBlock;
    };
    // Level 4 stands for offline and 0 for not. The last row starts from the 0 left by the row
    // before, so its 4 after Init can only come from Init.
    const SCase cases[] = {{false, false, 0, 0}, {false, true, 0, 4}, {true, false, 4, 0}, {true, true, 4, 4}};
    Load();
    CDynamicAudioStreams in = MakeTestVstStreams(2, 32);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 32, true);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.initOffline << " " << c.blockOffline);
        CAudioInitSettings settings;
        settings.maxBlockSize = 256;
        settings.offline = c.initOffline;
        Processor().Init(48000.0, settings);
        EXPECT_EQ(Call(audioMasterGetCurrentProcessLevel), c.levelAfterInit);
        Run(in, out, 32, nullptr, nullptr, nullptr, c.blockOffline);
        EXPECT_EQ(Call(audioMasterGetCurrentProcessLevel), c.levelAfterBlock);
    }
}

// Follows one parameter through changes made by the effect and by the host. Each real change or
// gesture has to notify once, whichever side began it.
TEST_F(VSTProcessing, AutomationAndGesturesReachOnlyExistingParameters)
{
    Load();
    auto& params = Processor().GetParams();
    ASSERT_EQ(params.GetCount(), 4);
    int changes = 0;
    int captures = 0;
    int releases = 0;
    CCountingCommand onChange(changes);
    CCountingCommand onCapture(captures);
    CCountingCommand onRelease(releases);
    params.GetAt(0).GetValueChangedEvent().AddListener(&onChange);
    params.GetAt(3).GetCaptureEvent().AddListener(&onCapture);
    params.GetAt(3).GetReleaseEvent().AddListener(&onRelease);
    // The effect has parameters 0 to 3, so -1 and 4 lie just outside on either side. They are
    // answered with 0 and notify nobody.
    EXPECT_EQ(Call(audioMasterAutomate, -1), 0);
    EXPECT_EQ(Call(audioMasterAutomate, 4), 0);
    EXPECT_EQ(Call(audioMasterBeginEdit, 4), 0);
    EXPECT_EQ(changes, 0);
    Call(audioMasterAutomate, 0);
    EXPECT_EQ(changes, 1);
    Call(audioMasterBeginEdit, 3);
    EXPECT_TRUE(params.GetAt(3).IsCaptured());
    Call(audioMasterEndEdit, 3);
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(releases, 1);
    // Our own gestures go through the host callback, once each.
    params.GetAt(3).Capture();
    // Captures do not nest: the second one is silent, and a single release ends the gesture. Each
    // counter therefore rises by one, from 1 to 2.
    params.GetAt(3).Capture();
    params.GetAt(3).Release();
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(releases, 2);
    // A value already held notifies nobody; a new one once.
    params.GetAt(0).SetValue(params.GetAt(0).GetValue());
    EXPECT_EQ(changes, 1);
    params.GetAt(0).SetValue(0.5);
    EXPECT_EQ(changes, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(params.GetAt(0).GetValue()), 0.5f);
    // An effect that reports our own change back from setParameter: still one event.
    Journal().echoAutomate = 1;
    params.GetAt(0).SetValue(0.75);
    EXPECT_EQ(changes, 3);
    // Its own changes still count.
    Call(audioMasterAutomate, 0);
    EXPECT_EQ(changes, 4);
    // The commands live on this test's stack while the adapter belongs to the fixture and lives
    // longer, so they must leave the events before the test returns.
    Orvel::Core::ICommand* listeners[] = {&onChange, &onCapture, &onRelease};
    params.GetAt(0).GetValueChangedEvent().RemoveListener(listeners[0], false);
    params.GetAt(3).GetCaptureEvent().RemoveListener(listeners[1], false);
    params.GetAt(3).GetReleaseEvent().RemoveListener(listeners[2], false);
}

// The effect edits from a thread of its own (as editors and automation threads
// do) while the host reads, sets and gestures the same parameters: every
// gesture of the effect is seen once, and nothing races (run under TSan).
TEST_F(VSTProcessing, EditsFromTheEffectsThreadWhileTheHostEdits)
{
    Load();
    CVSTHostParamsAdapter& params = Processor().GetParamsAdapter();
    std::atomic<int> changes{0};
    std::atomic<int> captures{0};
    // The events fire on the effect's thread, hence the atomic counters.
    struct CAtomicCounter : Orvel::Core::ICommand
    {
        explicit CAtomicCounter(std::atomic<int>& count) : counted(count) {}
        void Execute() override { counted.fetch_add(1); }
        std::atomic<int>& counted;
    } onChange(changes), onCapture(captures);
    params.GetAt(1).GetValueChangedEvent().AddListener(&onChange);
    params.GetAt(1).GetCaptureEvent().AddListener(&onCapture);
    AEffect* effect = m_adapter->GetEffect();
    // The callback is the one the effect itself was given, so the edits take the same way as those
    // of a real effect.
    VSTHostCallbackProc host = Journal().host;
    ASSERT_NE(host, nullptr);
    constexpr int kRounds = 300;
    // The effect edits parameter 1 only. The loop below edits parameter 2 and just reads 1 and 3,
    // so the counters on parameter 1 see the effect's edits alone.
    std::thread effectThread(
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                host(effect, audioMasterBeginEdit, 1, 0, nullptr, 0.0f);
                host(effect, audioMasterAutomate, 1, 0, nullptr, float(i % 10) / 10.0f);
                host(effect, audioMasterEndEdit, 1, 0, nullptr, 0.0f);
            }
        });
    for (int i = 0; i < kRounds; ++i)
    {
        params.GetAt(2).Capture();
        params.GetAt(2).SetValue(float(i % 7) / 7.0f);
        params.GetAt(2).Release();
        EXPECT_LE(params.GetAt(3).GetValue(), 1.0);
        (void)params.GetAt(1).IsCaptured();
    }
    // Joined before the counts are read and the listeners removed, as no event may fire into a
    // command that is going away.
    effectThread.join();
    // Each of the 300 rounds automates once and begins one gesture. The last call of a round ends
    // the gesture, so the parameter is free afterwards.
    EXPECT_EQ(changes.load(), kRounds);
    EXPECT_EQ(captures.load(), kRounds);
    EXPECT_FALSE(params.GetAt(1).IsCaptured());
    Orvel::Core::ICommand* listeners[] = {&onChange, &onCapture};
    params.GetAt(1).GetValueChangedEvent().RemoveListener(listeners[0], false);
    params.GetAt(1).GetCaptureEvent().RemoveListener(listeners[1], false);
}

// Without a maximum, the effect has been told 1024 frames, so longer blocks have to be cut to
// that. With a maximum, the block goes through in one call.
TEST_F(VSTProcessing, LongBlocksAreSlicedOnlyWithoutAMaximumBlockSize)
{
    Load();
    Init(-1);
    CDynamicAudioStreams in = MakeTestVstStreams(2, 3000);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 3000, true);
    Run(in, out, 3000);
    ASSERT_EQ(Journal().processCalls, 3);
    // 3000 frames become 1024 + 1024 + 952.
    EXPECT_EQ(std::vector<int>(Journal().processFrames, Journal().processFrames + 3),
              (std::vector<int>{1024, 1024, 952}));
    // Gain 1 (program 0): every sample of every slice came through in place.
    for (int c = 0; c < 2; ++c)
        for (int k : {0, 1023, 1024, 2999})
            EXPECT_EQ(out.GetVector()[c].GetConstBuffer()[k], float((c + 1) * 1000 + k));
    Init(4096);
    // Cleared so that the next run records its frames from index 0 again.
    Journal().processCalls = 0;
    Run(in, out, 3000);
    EXPECT_EQ(Journal().processCalls, 1);
    EXPECT_EQ(Journal().processFrames[0], 3000);
}

TEST_F(VSTProcessing, AMonoInputFeedsBothEffectInputs)
{
    Load();
    Init(512);
    CDynamicAudioStreams in = MakeTestVstStreams(1, 256);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 256, true);
    Run(in, out, 256);
    for (int k : {0, 100, 255})
    {
        // Both outputs show channel 0's values, such as 1100 at frame 100. An input that was not
        // fed could not give that on the second output.
        EXPECT_EQ(out.GetVector()[0].GetConstBuffer()[k], float(1000 + k));
        EXPECT_EQ(out.GetVector()[1].GetConstBuffer()[k], float(1000 + k));
    }
}

// Checks the record that describes a channel layout to the effect, then what Init does when the
// effect accepts or refuses it.
TEST_F(VSTProcessing, SpeakerArrangementsAndRefusal)
{
    struct SRecord
    {
        int channels;
        int type;
        std::size_t bytes;
    };
    // The record has room for 8 speakers of 112 bytes after 8 bytes of type and count: 8 + 896 =
    // 904. Fewer channels do not shrink it, while 10 channels add two speakers.
    for (SRecord r : {SRecord{2, kSpeakerArrStereo, 904}, SRecord{1, kSpeakerArrMono, 904},
                      SRecord{0, kSpeakerArrEmpty, 904}, SRecord{6, kSpeakerArrUserDefined, 904},
                      SRecord{10, kSpeakerArrUserDefined, 904 + 2 * 112}})
    {
        CSpeakerArrangementRecord record(r.channels);
        EXPECT_EQ(record.Get()->type, r.type) << r.channels;
        EXPECT_EQ(record.Get()->numChannels, r.channels);
        EXPECT_EQ(record.GetByteSize(), r.bytes);
        // With no channels there is no speaker entry in use to look at.
        if (r.channels > 0)
        {
            EXPECT_EQ(record.Get()->speakers[0].type, ORVEL_VST2_SPEAKER_UNDEFINED);
        }
    }
    Load();
    Init(256, 1, 2);
    EXPECT_EQ(Journal().inputArrangementType, kSpeakerArrMono);
    EXPECT_EQ(Journal().outputArrangementType, kSpeakerArrStereo);
    EXPECT_EQ(Processor().GetCurrentIOConfiguration().GetInputs().GetCount(), 1);
    EXPECT_EQ(Processor().GetCurrentIOConfiguration().GetOutputs().GetCount(), 2);
    EXPECT_STREQ(Processor().GetCurrentIOConfiguration().GetInputs().GetAt(0).GetName(), "In L");
    Init(256, 0, 2);
    EXPECT_EQ(Journal().inputArrangementType, kSpeakerArrEmpty);
    Journal().refuseArrangement = 1;
    // The effect is offered one channel and refuses. The configuration then has two inputs and two
    // outputs, neither the refused layout nor the one from the Init before, which had no input.
    Init(256, 1, 1);
    EXPECT_EQ(Journal().inputArrangementChannels, 1);
    EXPECT_EQ(Processor().GetCurrentIOConfiguration().GetInputs().GetCount(), 2);
    EXPECT_EQ(Processor().GetCurrentIOConfiguration().GetOutputs().GetCount(), 2);
}

// When the effect cannot bypass itself, the host passes the input on, delayed by the effect's
// latency so that it stays in time with the processed sound. MIDI goes straight to the output.
TEST_F(VSTProcessing, BypassDelaysTheInputByTheLatencyAndPassesMIDI)
{
    // Latency 0 is the edge case where the input has to come out undelayed.
    for (int latency : {64, 0})
    {
        SCOPED_TRACE(latency);
        // Set before Load, so that the effect made in this round starts with it.
        Journal().latency = latency;
        Load();
        Init(256);
        ASSERT_EQ(Processor().GetLatency(), latency);
        // An event exists here because the host does the bypassing; the next test shows null for
        // an effect that does it itself.
        ASSERT_NE(Processor().GetBypassChangedEvent(), nullptr);
        // A block before the bypass: its last samples come out first.
        CDynamicAudioStreams before = MakeTestVstStreams(2, 200, true);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 200; ++k)
                before.GetVector()[c].GetBuffer()[k] = -float(k);
        CDynamicAudioStreams ignored = MakeTestVstStreams(2, 200, true);
        Run(before, ignored, 200);
        Processor().SetBypass(true);
        EXPECT_TRUE(Processor().IsBypassed());
        EXPECT_EQ(Journal().setBypassCalls, 0); // it cannot bypass itself
        // The block before the bypass did reach the effect, and the journal is kept from round to
        // round, so the counts start again here.
        Journal().processCalls = 0;
        Journal().processEventsCalls = 0;
        CDynamicAudioStreams in = MakeTestVstStreams(2, 200);
        CDynamicAudioStreams out = MakeTestVstStreams(2, 200, true);
        CMIDIEvent noteOn;
        noteOn.GetData()[0] = 0x90;
        noteOn.GetData()[1] = 60;
        CMIDIEventCollection midi(1, &noteOn);
        CBufferMIDITarget midiOut(4);
        Run(in, out, 200, &midi, &midiOut);
        EXPECT_EQ(Journal().processCalls, 0);
        EXPECT_EQ(Journal().processEventsCalls, 0);
        ASSERT_EQ(midiOut.GetCount(), 1);
        EXPECT_EQ(midiOut.GetEvents().GetAt(0).GetData()[0], 0x90);
        for (int c = 0; c < 2; ++c)
        {
            // Index latency - 1 exists only with a delay. For 64 it is frame 63, which holds the
            // last sample of the earlier block: the delay has to be filled while the effect still
            // runs.
            if (latency > 0)
            {
                EXPECT_EQ(out.GetVector()[c].GetConstBuffer()[latency - 1], -199.0f);
            }
            // With latency 64, frame 64 of channel 0 is the first new sample, 1000, and frame 199
            // is 1135.
            for (int k : {latency, 100, 199})
                EXPECT_EQ(out.GetVector()[c].GetConstBuffer()[k], float((c + 1) * 1000 + k - latency));
        }
    }
}

// Such an effect gets the bypass call and must go on receiving blocks, since it produces the
// bypassed sound itself. The host offers no bypass event of its own for it.
TEST_F(VSTProcessing, AnEffectThatBypassesItselfIsToldAndStillRuns)
{
    Journal().canBypass = 1;
    Load();
    Init(256);
    EXPECT_EQ(Processor().GetBypassChangedEvent(), nullptr);
    Processor().SetBypass(true);
    EXPECT_EQ(Journal().setBypassCalls, 1);
    EXPECT_EQ(Journal().lastSetBypass, 1);
    CDynamicAudioStreams in = MakeTestVstStreams(2, 32);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 32, true);
    Run(in, out, 32);
    EXPECT_EQ(Journal().processCalls, 1);
}

// MIDI events carry at most four bytes, so a SysEx message comes in pieces and is put together
// again, even across two blocks.
TEST_F(VSTProcessing, ASplitSysExArrivesOnceAndTheListIsBounded)
{
    Load();
    Init(256);
    CDynamicAudioStreams in = MakeTestVstStreams(2, 16);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 16, true);
    const unsigned char first[4] = {0xF0, 0x7E, 0x01, 0x02};
    const unsigned char second[4] = {0x03, 0xF7, 0, 0};
    CMIDIEvent piece1;
    std::memcpy(piece1.GetData(), first, 4);
    piece1.SetSize(4);
    CMIDIEvent piece2;
    std::memcpy(piece2.GetData(), second, 4);
    // Only the first two bytes belong to the message, which makes it 4 + 2 = 6 bytes and not 8.
    piece2.SetSize(2);
    piece2.SetTime(5.0);
    CMIDIEventCollection part1(1, &piece1);
    CMIDIEventCollection part2(1, &piece2);
    Run(in, out, 16, &part1);
    // The unfinished message is held back; the effect sees nothing until the piece with the
    // closing 0xF7.
    EXPECT_EQ(Journal().eventCount, 0);
    Run(in, out, 16, &part2);
    ASSERT_EQ(Journal().eventCount, 1);
    EXPECT_EQ(Journal().events[0].type, kVstSysExType);
    EXPECT_EQ(Journal().events[0].size, 6);
    // The whole message carries the time of the piece that completed it.
    EXPECT_EQ(Journal().events[0].deltaFrames, 5);
    const unsigned char whole[6] = {0xF0, 0x7E, 0x01, 0x02, 0x03, 0xF7};
    EXPECT_EQ(std::memcmp(Journal().events[0].bytes, whole, 6), 0);

    // 32000 events fit in one block; the next is refused.
    CVSTEventList list;
    CVSTMIDITarget target(list);
    CMIDIEvent note;
    note.GetData()[0] = 0x90;
    for (int i = 0; i < CVSTEventList::kCapacity; ++i)
        ASSERT_TRUE(target.AddEvent(note)) << i;
    EXPECT_FALSE(target.AddEvent(note));
    EXPECT_EQ(list.GetCount(), CVSTEventList::kCapacity);
    // Longer than 3 bytes and no SysEx: refused.
    CVSTEventList other;
    CVSTMIDITarget fresh(other);
    CMIDIEvent wide;
    wide.GetData()[0] = 0x90;
    wide.GetData()[1] = 0x91;
    wide.SetSize(4);
    EXPECT_FALSE(fresh.AddEvent(wide));
}

// An effect may send events from any thread and between blocks. They are kept until the next block
// hands them out, and handed out only once.
TEST_F(VSTProcessing, MIDIFromTheEffectOutsideABlockArrivesInTheNext)
{
    Load();
    Init(256);
    // The frame offset 3 comes back as the event's time of 3.0.
    CVSTMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof(CVSTMidiEvent);
    note.deltaFrames = 3;
    note.midiData[0] = 0x90;
    note.midiData[1] = 64;
    note.midiData[2] = 100;
    CVSTEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<CVSTEvent*>(&note);
    // Starts at -1, which the callback does not answer here, so a missing answer cannot pass for
    // one.
    std::atomic<intptr_t> answer{-1};
    std::thread sender([&] { answer = Call(audioMasterProcessEvents, 0, 0, &events); });
    sender.join();
    EXPECT_EQ(answer.load(), 1);
    CDynamicAudioStreams in = MakeTestVstStreams(2, 16);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 16, true);
    CBufferMIDITarget midiOut(8);
    Run(in, out, 16, nullptr, &midiOut);
    ASSERT_EQ(midiOut.GetCount(), 1);
    EXPECT_EQ(midiOut.GetEvents().GetAt(0).GetData()[1], 64);
    EXPECT_EQ(midiOut.GetEvents().GetAt(0).GetTime(), 3.0);
    // A SysEx dump is cut into pieces of four bytes.
    char dump[6] = {char(0xF0), 1, 2, 3, 4, char(0xF7)};
    CVSTSysExEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof(CVSTSysExEvent);
    sysex.dumpBytes = 6;
    sysex.sysexDump = dump;
    events.events[0] = reinterpret_cast<CVSTEvent*>(&sysex);
    EXPECT_EQ(Call(audioMasterProcessEvents, 0, 0, &events), 1);
    CBufferMIDITarget pieces(8);
    Run(in, out, 16, nullptr, &pieces);
    // Six bytes make two pieces: F0 01 02 03 and 04 F7. The second also reports a size of 4,
    // although only two of its bytes come from the dump.
    ASSERT_EQ(pieces.GetCount(), 2);
    EXPECT_EQ(pieces.GetEvents().GetAt(1).GetData()[1], 0xF7);
    EXPECT_EQ(pieces.GetEvents().GetAt(1).GetSize(), 4);
    // Nothing pending is left for a later block.
    CBufferMIDITarget later(8);
    Run(in, out, 16, nullptr, &later);
    EXPECT_EQ(later.GetCount(), 0);
    // An empty list is answered with 0, as nothing was taken over.
    events.numEvents = 0;
    EXPECT_EQ(Call(audioMasterProcessEvents, 0, 0, &events), 0);
}

// The effect asks for the time once in each block, and the journal keeps the answer it was given.
TEST_F(VSTProcessing, TimeInformationDefaultsAndTransport)
{
    Journal().wantsTimeInfo = 1;
    Load();
    Init(256);
    CDynamicAudioStreams in = MakeTestVstStreams(2, 16);
    CDynamicAudioStreams out = MakeTestVstStreams(2, 16, true);
    CTestVstTransport transport;
    Run(in, out, 16, nullptr, nullptr, &transport);
    ASSERT_EQ(Journal().timeAsked, 1);
    // A copy, so it has to be read again after each run.
    CVSTTimeInfo time = Journal().lastTime;
    EXPECT_EQ(time.tempo, 120.0);
    EXPECT_EQ(time.timeSigNumerator, 3);
    EXPECT_EQ(time.timeSigDenominator, 8);
    EXPECT_EQ(time.samplePos, 4800.0);
    EXPECT_EQ(time.sampleRate, 48000.0);
    EXPECT_EQ(time.smpteFrameRate, 1);
    EXPECT_EQ(time.smpteOffset, 160);
    // The first block counts as changed, since the transport was not yet known to be playing. The
    // whole value is compared, so a flag too many fails as well.
    const int expected = kVstTempoValid | kVstTimeSigValid | kVstPpqPosValid | kVstBarsValid | kVstNanosValid |
                         kVstTransportPlaying | kVstTransportChanged | kVstSmpteValid;
    EXPECT_EQ(time.flags, expected);
    EXPECT_GT(time.nanoSeconds, 0.0);

    // "Changed" marks only the blocks where playing, recording or cycling changed.
    struct SStep
    {
        bool playing;
        bool changed;
    };
    // The first step repeats the playing state of the block above and so changes nothing. Stopping
    // and starting again are each marked in one block only.
    for (SStep step : {SStep{true, false}, SStep{true, false}, SStep{false, true}, SStep{false, false},
                       SStep{true, true}})
    {
        transport.playing = step.playing;
        Run(in, out, 16, nullptr, nullptr, &transport);
        time = Journal().lastTime;
        EXPECT_EQ((time.flags & kVstTransportChanged) != 0, step.changed) << Journal().timeAsked;
        EXPECT_EQ((time.flags & kVstTransportPlaying) != 0, step.playing) << Journal().timeAsked;
    }

    // A tempo or numerator of 0 cannot be used. The effect then reads 100 and 4/4 with the
    // matching flags cleared, while the position in quarter notes remains valid.
    transport.tempo = 0.0;
    transport.numerator = 0;
    Run(in, out, 16, nullptr, nullptr, &transport);
    time = Journal().lastTime;
    EXPECT_EQ(time.tempo, 100.0);
    EXPECT_EQ(time.flags & kVstTempoValid, 0);
    EXPECT_EQ(time.timeSigNumerator, 4);
    // The signature is replaced as a whole: the earlier denominator of 8 does not survive next to
    // the default numerator.
    EXPECT_EQ(time.timeSigDenominator, 4);
    EXPECT_EQ(time.flags & kVstTimeSigValid, 0);
    EXPECT_NE(time.flags & kVstPpqPosValid, 0);

    // Every transport rate has its own effect code; 24 fps's code is 0, so it
    // is not marked valid, as an unknown rate is not.
    using enum Orvel::Audio::ESMPTEFrameRate;
    // Each pair is the transport's rate and the code the effect expects. The last two rates, 11
    // and -1, lie outside the known ones and give 0.
    const std::pair<int, int> rates[] = {{kSMPTENoFrameRate, 0}, {kSMPTE24fps, 0},     {kSMPTE25fps, 1},
                                         {kSMPTE2997fps, 2},     {kSMPTE2997DropFps, 4}, {kSMPTE30fps, 3},
                                         {kSMPTE30DropFps, 5},   {kSMPTE23976fps, 10}, {kSMPTE24976fps, 11},
                                         {kSMPTE5994fps, 12},    {kSMPTE60fps, 13},    {11, 0},
                                         {-1, 0}};
    for (const auto& [rate, code] : rates)
    {
        transport.smpteRate = rate;
        Run(in, out, 16, nullptr, nullptr, &transport);
        time = Journal().lastTime;
        EXPECT_EQ(time.smpteFrameRate, code) << rate;
        EXPECT_EQ((time.flags & kVstSmpteValid) != 0, code != 0) << rate;
    }
}

TEST_F(VSTProcessing, TailLatencyAndStartStop)
{
    Load();
    struct STail
    {
        int answer;
        int expected;
    };
    // An effect answers 1 for no tail, which becomes 0, and its 0 becomes -1. Larger answers are
    // passed on as they are.
    for (STail t : {STail{0, -1}, STail{1, 0}, STail{44100, 44100}})
    {
        Journal().tailAnswer = t.answer;
        EXPECT_EQ(Processor().GetTailSize(), t.expected) << t.answer;
    }
    Journal().latency = 10;
    m_adapter->GetEffect()->initialDelay = 10;
    // The latency is right without another Init, so it follows the effect's current initialDelay.
    EXPECT_EQ(Processor().GetLatency(), 10);
    Init(128);
    EXPECT_EQ(Journal().mainsOn, 1);
    // Init has already switched the effect on. Start then changes nothing, and of two Stops only
    // the first reaches the effect, so the count rises by exactly one.
    const int changes = Journal().mainsChanges;
    Processor().Start();
    EXPECT_EQ(Journal().mainsChanges, changes);
    Processor().Stop();
    Processor().Stop();
    EXPECT_EQ(Journal().mainsOn, 0);
    EXPECT_EQ(Journal().mainsChanges, changes + 1);
}

} // namespace
