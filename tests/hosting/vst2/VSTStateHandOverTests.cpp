// Changes of a VST 2 effect's state through the framework's own load paths
// (a program as a preset, the state record, ".fxp" and ".fxb" files, a bank
// saved) while another thread processes blocks. The test effect counts every
// call that changes its state and meets its processReplacing on another
// thread; beside VSTParamHandOver, which does the same for single values.

#include "core/base/Command.h"
#include "datamodel/processing/MIDIEvent.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/syscall.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Audio::DSP::CDynamicAudioStreams;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;
using Orvel::Serialization::CMemDataObject;

constexpr int kStateBlock = 64;
constexpr int kLoadsPerKind = 60;

int JournalCount(const int& field)
{
    return __atomic_load_n(&field, __ATOMIC_SEQ_CST);
}

// Whether the thread of this process with that kernel ID sleeps (waits for a lock, say).
bool ThreadSleeps(long tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return false;
    const char state = text[close + 2];
    return state == 'S' || state == 'D';
}

// One of the test effects, started, with an audio thread that processes blocks
// back to back when asked, or single blocks on the caller's thread.
class CStateHandOverFixture
{
public:
    explicit CStateHandOverFixture(const char* module) : m_module(module) {}
    ~CStateHandOverFixture() { StopAudio(); }

    bool Open()
    {
        if (!m_module.IsLoaded())
            return false;
        m_adapter.reset(LoadVSTPlugin(m_module.Path(), 0));
        if (m_adapter == nullptr)
            return false;
        CAudioInitSettings settings;
        settings.maxBlockSize = kStateBlock;
        Processor().Init(48000.0, settings);
        return true;
    }
    // True once the first block ran: the audio thread only has to run at all.
    bool StartAudio()
    {
        m_running = true;
        m_audio = std::thread([this] {
            CDynamicAudioStreams in = MakeTestVstStreams(2, kStateBlock);
            CDynamicAudioStreams out = MakeTestVstStreams(2, kStateBlock, true);
            while (m_running.load())
            {
                CAudioProcessData block;
                block.inputs = &in;
                block.outputs = &out;
                block.sampleCount = kStateBlock;
                Processor().Process(block);
                blocks.fetch_add(1);
            }
        });
        return Orvel::Tests::WaitFor([this] { return blocks.load() > 0; });
    }
    // One block on this thread (no audio thread may run); the first output sample.
    float RunBlock(const Orvel::Audio::MIDI::CMIDIEventCollection* midi, bool offline = false)
    {
        CAudioProcessData block;
        block.inputs = &m_in;
        block.outputs = &m_out;
        block.sampleCount = kStateBlock;
        block.midiInput = midi;
        block.offline = offline;
        Processor().Process(block);
        return m_out.GetVector()[0].GetConstBuffer()[0];
    }
    void StopAudio()
    {
        m_running = false;
        if (m_audio.joinable())
            m_audio.join();
    }

    CVSTPluginAdapter& Adapter() { return *m_adapter; }
    CVSTAudioProcessor& Processor() { return m_adapter->GetVSTProcessor(); }
    CTestVstJournal& Journal() { return m_module.Journal(); }
    AEffect* Effect() { return m_adapter->GetEffect(); }
    int Program() { return static_cast<int>(Effect()->dispatcher(Effect(), effGetProgram, 0, 0, nullptr, 0.0f)); }
    float Gain() { return Effect()->getParameter(Effect(), 0); }
    bool LoadProgram(int index)
    {
        return const_cast<Orvel::Audio::Plugin::IPreset&>(m_adapter->GetFactoryPresets()->GetAt(index)).Load();
    }

    std::atomic<int> blocks{0};

private:
    CTestVstModule m_module;
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    CDynamicAudioStreams m_in = MakeTestVstStreams(2, kStateBlock);
    CDynamicAudioStreams m_out = MakeTestVstStreams(2, kStateBlock, true);
    std::atomic<bool> m_running{false};
    std::thread m_audio;
};

enum class EStateLoad
{
    Program,
    StateRecord,
    ProgramFile,
    BankFile,
    BankSave
};

struct SStateLoadCase
{
    const char* module;
    EStateLoad kind;
    const char* name;
};

void PrintTo(const SStateLoadCase& c, std::ostream* out)
{
    *out << c.name;
}

const SStateLoadCase kStateLoadCases[] = {
    {"TestVstGain", EStateLoad::Program, "ProgramChange"},
    {"TestVstGain", EStateLoad::StateRecord, "StateRecord"},
    {"TestVstChunk", EStateLoad::StateRecord, "StateRecordWithChunk"},
    {"TestVstGain", EStateLoad::ProgramFile, "ProgramFile"},
    {"TestVstChunk", EStateLoad::ProgramFile, "ProgramFileWithChunk"},
    {"TestVstGain", EStateLoad::BankFile, "BankFile"},
    {"TestVstChunk", EStateLoad::BankFile, "BankFileWithChunk"},
    {"TestVstGain", EStateLoad::BankSave, "BankSave"},
    {"TestVstChunk", EStateLoad::BankSave, "BankSaveWithChunk"},
};

// A linked control: whenever parameter 0 changes, parameter 3 follows, from
// inside whatever reported the change (the effect's own host callback too).
class CLinkedControl : public Orvel::Core::ICommand
{
public:
    explicit CLinkedControl(CVSTHostParamsAdapter& params) : m_params(params) {}
    void Execute() override
    {
        m_params.GetAdapter(3).SetValue(0.125 + 0.25 * m_params.GetAdapter(0).GetValue());
        calls.fetch_add(1);
    }
    std::atomic<int> calls{0};

private:
    CVSTHostParamsAdapter& m_params;
};

class VSTStateHandOver : public testing::TestWithParam<SStateLoadCase>
{
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvel-vst-state-" + std::to_string(::getpid()) + "-" + GetParam().name);
        std::filesystem::create_directories(m_folder);
        ASSERT_TRUE(m_effect.Open());
    }
    void TearDown() override
    {
        m_effect.StopAudio();
        std::filesystem::remove_all(m_folder);
    }

    std::string File(const char* name) const { return (m_folder / name).string(); }
    // Two versions of what the case loads, made before any block runs; the
    // effect ends on program 0 with its values as they were.
    void Prepare()
    {
        CVSTHostParamAdapter& gain = m_effect.Processor().GetParamsAdapter().GetAdapter(0);
        CVSTPresetFile& files = m_effect.Adapter().GetBankFile();
        for (int version = 0; version < 2; ++version)
        {
            const double value = version == 0 ? 0.3 : 0.6;
            switch (GetParam().kind)
            {
            case EStateLoad::StateRecord:
                ASSERT_TRUE(m_effect.LoadProgram(version + 1));
                gain.SetValue(value);
                ASSERT_TRUE(m_effect.Adapter().Serialize(m_records[version]));
                break;
            case EStateLoad::ProgramFile:
                gain.SetValue(value);
                ASSERT_TRUE(files.SaveFile(File(version == 0 ? "a.fxp" : "b.fxp").c_str()));
                break;
            case EStateLoad::BankFile:
                gain.SetValue(value);
                ASSERT_TRUE(files.SaveFile(File(version == 0 ? "a.fxb" : "b.fxb").c_str()));
                break;
            default:
                break;
            }
        }
        ASSERT_TRUE(m_effect.LoadProgram(0));
        gain.SetValue(1.0);
    }
    // Load k of the case, and whether the effect holds what it loaded.
    void LoadOnce(int k)
    {
        const int version = k % 2;
        const float value = version == 0 ? 0.3f : 0.6f;
        CVSTPresetFile& files = m_effect.Adapter().GetBankFile();
        switch (GetParam().kind)
        {
        case EStateLoad::Program:
            ASSERT_TRUE(m_effect.LoadProgram(version + 1));
            EXPECT_EQ(m_effect.Program(), version + 1) << k;
            break;
        case EStateLoad::StateRecord:
            ASSERT_TRUE(m_effect.Adapter().DeSerialize(m_records[version]));
            EXPECT_EQ(m_effect.Program(), version + 1) << k;
            break;
        case EStateLoad::ProgramFile:
            ASSERT_TRUE(files.LoadFile(File(version == 0 ? "a.fxp" : "b.fxp").c_str()));
            EXPECT_FLOAT_EQ(m_effect.Gain(), value) << k;
            break;
        case EStateLoad::BankFile:
            ASSERT_TRUE(files.LoadFile(File(version == 0 ? "a.fxb" : "b.fxb").c_str()));
            EXPECT_EQ(m_effect.Program(), 0) << k;
            EXPECT_FLOAT_EQ(m_effect.Gain(), value) << k;
            break;
        case EStateLoad::BankSave:
            ASSERT_TRUE(files.SaveFile(File("saved.fxb").c_str()));
            EXPECT_EQ(m_effect.Program(), 0) << k;
            break;
        }
    }

    CStateHandOverFixture m_effect{GetParam().module};
    std::filesystem::path m_folder;
    CMemDataObject m_records[2];
};

TEST_P(VSTStateHandOver, LoadsWhileAudioRunsNeverMeetTheEffectsProcessing)
{
    CTestVstJournal& journal = m_effect.Journal();
    // The effect reports from inside its program and chunk changes; a control follows one parameter.
    journal.reportChanges = 1;
    journal.echoAutomate = 1;
    // Blocks of 200 us at least: the audio thread spends most of the time in the effect.
    journal.processMicros = 200;
    CLinkedControl linked(m_effect.Processor().GetParamsAdapter());
    m_effect.Processor().GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().AddListener(&linked);
    Prepare();
    linked.calls = 0;
    // Blocks processed on programs 1 and 2 (program 0 is current while banks are saved).
    const auto processedOffCurrent = [&] {
        return JournalCount(journal.processedPrograms[1]) + JournalCount(journal.processedPrograms[2]);
    };
    const int processedBefore = processedOffCurrent();
    ASSERT_TRUE(m_effect.StartAudio());
    for (int k = 0; k < kLoadsPerKind; ++k)
        LoadOnce(k);
    m_effect.StopAudio();
    Orvel::Core::ICommand* listener = &linked;
    m_effect.Processor().GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().RemoveListener(listener, false);

    const int met = JournalCount(journal.changesDuringProcess);
    RecordProperty("loads", kLoadsPerKind);
    RecordProperty("changes_that_met_a_block", met);
    // Queries (names, values, chunks to save) may still meet blocks: they change nothing.
    RecordProperty("queries_that_met_a_block", JournalCount(journal.queriesDuringProcess));
    EXPECT_EQ(met, 0) << GetParam().name << ": " << kLoadsPerKind << " loads, the last change that met a block: "
                      << JournalCount(journal.lastChangeDuringProcess);
    if (GetParam().kind == EStateLoad::BankSave)
    {
        // Every block processed the program the audio was on: the walk over the others is never heard.
        const int offCurrent = processedOffCurrent() - processedBefore;
        RecordProperty("blocks_on_other_programs", offCurrent);
        EXPECT_EQ(offCurrent, 0);
    }
    // A bank saved ends on the values it began with: the host hears no change
    // (what the effect reported on the other programs of the walk waits, and is past).
    if (GetParam().kind != EStateLoad::BankSave)
    {
        EXPECT_GT(linked.calls.load(), 0) << "the effect's reports reached the linked control";
    }
}

// Blocks ran a moment ago and stopped without the processor stopping (a
// stalled or closed audio device): a load is made at once, on this thread,
// not handed to a block that never comes.
TEST_P(VSTStateHandOver, ALoadAfterTheBlocksStoppedIsMadeAtOnce)
{
    Prepare();
    ASSERT_TRUE(m_effect.StartAudio());
    m_effect.StopAudio();
    std::atomic<bool> done{false};
    std::thread loader([&] {
        LoadOnce(1);
        done = true;
    });
    const bool atOnce = Orvel::Tests::WaitFor([&] { return done.load(); });
    if (!atOnce)
        m_effect.RunBlock(nullptr); // lets a load go that waits for a block
    loader.join();
    EXPECT_TRUE(atOnce) << GetParam().name << " waited for a block";
}

INSTANTIATE_TEST_SUITE_P(Loads, VSTStateHandOver, testing::ValuesIn(kStateLoadCases),
                         [](const testing::TestParamInfo<SStateLoadCase>& info) { return info.param.name; });

// A change that takes long (a large effect's chunk) keeps the audio thread
// waiting for nothing: a block meanwhile passes its input through, as the
// bypass does, and its MIDI reaches the effect at the start of the next block
// it processes, once the change is done.
TEST(VSTStateChange, ABlockDuringALongChangePassesTheInputThroughAndKeepsItsMIDI)
{
    CStateHandOverFixture effect("TestVstGain");
    ASSERT_TRUE(effect.Open());
    ASSERT_TRUE(effect.LoadProgram(1)); // gain 0.5: processed blocks are told from passed ones
    CTestVstJournal& journal = effect.Journal();
    // A block as usual first: the bypass lines hold the input, one block (the latency) late.
    EXPECT_FLOAT_EQ(effect.RunBlock(nullptr), 500.0f);
    const int processed = journal.processCalls;

    __atomic_store_n(&journal.holdChanges, 1, __ATOMIC_SEQ_CST);
    std::thread loader([&] { effect.LoadProgram(2); });
    const bool held = Orvel::Tests::WaitFor([&] { return JournalCount(journal.changeHeld) != 0; });
    Orvel::Audio::MIDI::CMIDIEvent noteOn;
    noteOn.GetData()[0] = 0x90;
    noteOn.GetData()[1] = 60;
    noteOn.SetTime(10.0);
    const Orvel::Audio::MIDI::CMIDIEventCollection midi(1, &noteOn);
    std::atomic<bool> done{false};
    float passed = 0.0f;
    std::thread audio([&] {
        passed = effect.RunBlock(&midi);
        done = true;
    });
    const bool returned = Orvel::Tests::WaitFor([&] { return done.load(); });
    __atomic_store_n(&journal.holdChanges, 0, __ATOMIC_SEQ_CST);
    audio.join();
    loader.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(returned) << "the block waited for the change";
    // The input's first sample (1000), as it came in the block before; the effect was not called.
    EXPECT_FLOAT_EQ(passed, 1000.0f);
    EXPECT_EQ(journal.processCalls, processed);
    EXPECT_EQ(journal.processEventsCalls, 0);

    // The change done, program 2 (gain 0.75) is heard, and the note arrives at the block's start.
    EXPECT_FLOAT_EQ(effect.RunBlock(nullptr), 750.0f);
    EXPECT_EQ(effect.Program(), 2);
    ASSERT_EQ(journal.eventCount, 1);
    EXPECT_EQ(journal.events[0].bytes[0], 0x90);
    EXPECT_EQ(journal.events[0].bytes[1], 60);
    EXPECT_EQ(journal.events[0].deltaFrames, 0);
    EXPECT_EQ(JournalCount(journal.changesDuringProcess), 0);
}

// The audio thread sets the effect's own bypass between two blocks while a
// long change holds the effect: it does not wait for the change; the effect
// hears the bypass once the change is done.
TEST(VSTStateChange, ABypassSetOnTheAudioThreadDuringAChangeDoesNotWaitForIt)
{
    CStateHandOverFixture effect("TestVstGain");
    CTestVstJournal& journal = effect.Journal();
    journal.canBypass = 1;
    ASSERT_TRUE(effect.Open());
    ASSERT_TRUE(effect.Processor().GetBypassChangedEvent() == nullptr) << "the effect bypasses itself";

    __atomic_store_n(&journal.holdChanges, 1, __ATOMIC_SEQ_CST);
    std::thread loader([&] { effect.LoadProgram(2); });
    const bool held = Orvel::Tests::WaitFor([&] { return JournalCount(journal.changeHeld) != 0; });
    std::atomic<bool> returned{false};
    std::thread audio([&] {
        effect.RunBlock(nullptr); // passes through: this is the audio thread now
        effect.Processor().SetBypass(true);
        returned = true;
    });
    const bool didNotWait = Orvel::Tests::WaitFor([&] { return returned.load(); });
    const int callsDuringChange = JournalCount(journal.setBypassCalls);
    __atomic_store_n(&journal.holdChanges, 0, __ATOMIC_SEQ_CST);
    audio.join();
    loader.join();
    ASSERT_TRUE(held);
    EXPECT_TRUE(didNotWait) << "SetBypass on the audio thread waited for the change";
    EXPECT_EQ(callsDuringChange, 0) << "the bypass met the change";
    EXPECT_TRUE(effect.Processor().IsBypassed());
    EXPECT_EQ(JournalCount(journal.setBypassCalls), 1);
    EXPECT_EQ(journal.lastSetBypass, 1);
    EXPECT_EQ(effect.Program(), 2);
    EXPECT_EQ(JournalCount(journal.changesDuringProcess), 0);
}

// Offline rendering may wait, and so never skips a block: a block that comes
// while a load holds the effect waits for it and processes the loaded state,
// exactly as if the load had been made before it.
TEST(VSTStateChange, OfflineBlocksDuringLoadsWaitAndRenderAsLoadsBetweenBlocks)
{
    constexpr int kLoads = 52;
    std::vector<float> reference;
    {
        CStateHandOverFixture effect("TestVstGain");
        ASSERT_TRUE(effect.Open());
        for (int k = 0; k < kLoads; ++k)
        {
            ASSERT_TRUE(effect.LoadProgram(1 + k % 2));
            reference.push_back(effect.RunBlock(nullptr, true));
        }
    }
    CStateHandOverFixture effect("TestVstGain");
    ASSERT_TRUE(effect.Open());
    CTestVstJournal& journal = effect.Journal();
    const int processed = journal.processCalls;
    std::vector<float> rendered(kLoads, 0.0f);
    int blockedBlocks = 0;
    for (int k = 0; k < kLoads; ++k)
    {
        __atomic_store_n(&journal.holdChanges, 1, __ATOMIC_SEQ_CST);
        std::thread loader([&] { effect.LoadProgram(1 + k % 2); });
        ASSERT_TRUE(Orvel::Tests::WaitFor([&] { return JournalCount(journal.changeHeld) != 0; }));
        std::atomic<long> renderer{0};
        std::atomic<bool> done{false};
        std::thread render([&] {
            renderer = static_cast<long>(::syscall(SYS_gettid));
            rendered[static_cast<std::size_t>(k)] = effect.RunBlock(nullptr, true);
            done = true;
        });
        // The block returned (it passed through), or its thread sleeps, waiting for the load.
        EXPECT_TRUE(Orvel::Tests::WaitFor([&] { return done.load() || (renderer != 0 && ThreadSleeps(renderer)); }));
        blockedBlocks += done.load() ? 0 : 1;
        __atomic_store_n(&journal.holdChanges, 0, __ATOMIC_SEQ_CST);
        render.join();
        loader.join();
    }
    RecordProperty("loads", kLoads);
    RecordProperty("blocks_that_waited", blockedBlocks);
    RecordProperty("blocks_passed", kLoads - (journal.processCalls - processed));
    EXPECT_EQ(journal.processCalls - processed, kLoads) << "every block reached the effect";
    EXPECT_EQ(rendered, reference);
    EXPECT_EQ(JournalCount(journal.changesDuringProcess), 0);
}

// A value set while a change holds the effect waits; the change's end gives it
// to the effect, with no block after it.
TEST(VSTStateChange, AValueHeldBackDuringAChangeReachesTheEffectAsTheChangeEnds)
{
    CStateHandOverFixture effect("TestVstGain");
    ASSERT_TRUE(effect.Open());
    CTestVstJournal& journal = effect.Journal();
    __atomic_store_n(&journal.holdChanges, 1, __ATOMIC_SEQ_CST);
    std::thread loader([&] { effect.LoadProgram(2); });
    const bool held = Orvel::Tests::WaitFor([&] { return JournalCount(journal.changeHeld) != 0; });
    CVSTHostParamAdapter& mix = effect.Processor().GetParamsAdapter().GetAdapter(1);
    mix.SetValue(0.125);
    const int setDuringChange = __atomic_load_n(&journal.setParameterCalls, __ATOMIC_SEQ_CST);
    __atomic_store_n(&journal.holdChanges, 0, __ATOMIC_SEQ_CST);
    loader.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(setDuringChange, 0) << "the value met the change";
    EXPECT_EQ(effect.Program(), 2);
    EXPECT_FLOAT_EQ(effect.Effect()->getParameter(effect.Effect(), 1), 0.125f);
    EXPECT_EQ(journal.processCalls, 0);
}

} // namespace
