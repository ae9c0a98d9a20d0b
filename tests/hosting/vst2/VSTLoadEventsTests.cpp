// What a load into a hosted VST 2 effect tells the host: every parameter whose
// value a program, the state record, a ".fxp" or a ".fxb" changed fires its
// value-changed event once, on the loading thread, once the effect is free
// again; a parameter the load left as it was fires none. For the test effects
// (with and without chunks, reporting their changes or not) and for Debian's
// zam and LSP modules, which skip when their package is not installed.

#include "core/base/Command.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Tests;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;
using Orvel::Audio::Plugin::CAudioInitSettings;
using Orvel::Audio::Plugin::CAudioProcessData;
using Orvel::Serialization::CMemDataObject;

enum class ELoad
{
    Program,
    StateRecord,
    ProgramFile,
    BankFile
};

const char* LoadName(ELoad kind)
{
    switch (kind)
    {
    case ELoad::Program:
        return "Program";
    case ELoad::StateRecord:
        return "StateRecord";
    case ELoad::ProgramFile:
        return "ProgramFile";
    case ELoad::BankFile:
        return "BankFile";
    }
    return "";
}

struct SLoadEventsCase
{
    const char* module; // a test effect's name, else a path
    const char* package;
    bool reports;       // the test effect reports what its programs and chunks change, and echoes values
    ELoad kind;
};

void PrintTo(const SLoadEventsCase& c, std::ostream* out)
{
    *out << c.module << (c.reports ? " reporting " : " ") << LoadName(c.kind);
}

std::string CaseName(const SLoadEventsCase& c)
{
    std::string name = std::filesystem::path(c.module).stem().string();
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name + (c.reports ? "Reporting" : "") + LoadName(c.kind);
}

std::vector<SLoadEventsCase> MakeLoadEventsCases()
{
    std::vector<SLoadEventsCase> cases;
    for (ELoad kind : {ELoad::Program, ELoad::StateRecord, ELoad::ProgramFile, ELoad::BankFile})
    {
        for (const char* module : {"TestVstGain", "TestVstChunk"})
            for (bool reports : {false, true})
                cases.push_back({module, nullptr, reports, kind});
        cases.push_back({"/usr/lib/vst/ZamComp-vst.so", "zam-plugins", false, kind});
        cases.push_back({"/usr/lib/vst/ZamEQ2-vst.so", "zam-plugins", false, kind});
        cases.push_back({"/usr/lib/vst/lsp-plugins/compressor-stereo.so", "lsp-plugins-vst", false, kind});
    }
    return cases;
}

// Counts one parameter's value-changed events and the threads they came on; the
// first one of a load also runs a block on another thread, to tell whether the
// effect was still held by the load.
class CValueEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        ++count;
        if (std::this_thread::get_id() != loader)
            ++offThread;
        if (onFirst && count == 1)
            onFirst();
    }
    int count = 0;
    int offThread = 0;
    std::thread::id loader = std::this_thread::get_id();
    std::function<void()> onFirst;
};

class VSTLoadEvents : public testing::TestWithParam<SLoadEventsCase>
{
protected:
    void SetUp() override
    {
        const SLoadEventsCase& c = GetParam();
        m_folder = std::filesystem::temp_directory_path() /
                   ("orvel-vst-load-events-" + std::to_string(::getpid()) + "-" + CaseName(c));
        std::filesystem::create_directories(m_folder);
        std::string path = c.module;
        if (c.package == nullptr)
        {
            m_test = std::make_unique<CTestVstModule>(c.module);
            ASSERT_TRUE(m_test->IsLoaded());
            m_test->Journal().reportChanges = c.reports ? 1 : 0;
            m_test->Journal().echoAutomate = c.reports ? 1 : 0;
            path = m_test->Path();
        }
        else if (!std::filesystem::exists(path))
            GTEST_SKIP() << c.package << " is not installed (" << path << ")";
        m_adapter.reset(LoadVSTPlugin(path.c_str(), 0));
        ASSERT_NE(m_adapter, nullptr) << path;
        CAudioInitSettings settings;
        settings.maxBlockSize = 64;
        Processor().Init(48000.0, settings);
    }
    void TearDown() override
    {
        m_adapter.reset();
        std::filesystem::remove_all(m_folder);
    }

    CVSTAudioProcessor& Processor() { return m_adapter->GetVSTProcessor(); }
    AEffect* Effect() { return m_adapter->GetEffect(); }
    CVSTHostParamsAdapter& Params() { return Processor().GetParamsAdapter(); }
    std::vector<float> EffectValues()
    {
        std::vector<float> values;
        for (int i = 0; i < Params().GetCount(); ++i)
            values.push_back(Effect()->getParameter(Effect(), i));
        return values;
    }
    bool LoadProgram(int index)
    {
        return const_cast<Orvel::Audio::Plugin::IPreset&>(m_adapter->GetFactoryPresets()->GetAt(index)).Load();
    }
    // Moves two parameters (0 and 2 of the test effects, else the first and the last) to `away`.
    void MoveValues(float first, float second)
    {
        const int count = Params().GetCount();
        Params().GetAdapter(0).SetValue(first);
        Params().GetAdapter(m_test != nullptr ? 2 : count - 1).SetValue(second);
    }

    std::unique_ptr<CTestVstModule> m_test;
    std::unique_ptr<CVSTPluginAdapter> m_adapter;
    std::filesystem::path m_folder;
};

TEST_P(VSTLoadEvents, EachValueALoadChangesFiresOnceOnTheLoadingThreadAfterTheChange)
{
    const SLoadEventsCase& c = GetParam();
    const int count = Params().GetCount();
    ASSERT_GE(count, 3);
    const int programs = std::max(Effect()->numPrograms, 0);
    if (c.kind == ELoad::Program && programs < 2)
        GTEST_SKIP() << c.module << " has " << programs << " programs";

    // What is loaded, made with two values moved; then they move elsewhere.
    CVSTPresetFile& files = m_adapter->GetBankFile();
    const std::string file = (m_folder / (c.kind == ELoad::BankFile ? "state.fxb" : "state.fxp")).string();
    CMemDataObject record;
    if (c.kind == ELoad::Program)
    {
        // From program 1 to 2, one value of program 1 already as program 2 has it.
        ASSERT_TRUE(LoadProgram(2));
        const float kept = Effect()->getParameter(Effect(), count - 1);
        ASSERT_TRUE(LoadProgram(1));
        Params().GetAdapter(count - 1).SetValue(kept);
    }
    else
    {
        if (programs >= 2)
        {
            ASSERT_TRUE(LoadProgram(1));
        }
        MoveValues(0.3f, 0.7f);
        if (c.kind == ELoad::StateRecord)
            ASSERT_TRUE(m_adapter->Serialize(record));
        else
            ASSERT_TRUE(files.SaveFile(file.c_str()));
        MoveValues(0.9f, 0.1f);
    }

    std::vector<std::unique_ptr<CValueEvents>> events;
    int processedDuringFirstEvent = -1;
    for (int i = 0; i < count; ++i)
    {
        events.push_back(std::make_unique<CValueEvents>());
        Params().GetAdapter(i).GetValueChangedEvent().AddListener(events.back().get());
    }
    if (m_test != nullptr)
        for (auto& e : events)
            e->onFirst = [&] {
                if (processedDuringFirstEvent >= 0)
                    return;
                // A block on another thread processes only when the load let the effect go.
                const int before = m_test->Journal().processCalls;
                std::thread audio([&] {
                    Orvel::Audio::DSP::CDynamicAudioStreams in = MakeTestVstStreams(2, 64);
                    Orvel::Audio::DSP::CDynamicAudioStreams out = MakeTestVstStreams(2, 64, true);
                    CAudioProcessData block;
                    block.inputs = &in;
                    block.outputs = &out;
                    block.sampleCount = 64;
                    Processor().Process(block);
                });
                audio.join();
                processedDuringFirstEvent = m_test->Journal().processCalls - before;
            };

    const std::vector<float> before = EffectValues();
    switch (c.kind)
    {
    case ELoad::Program:
        ASSERT_TRUE(LoadProgram(2));
        break;
    case ELoad::StateRecord:
        ASSERT_TRUE(m_adapter->DeSerialize(record));
        break;
    case ELoad::ProgramFile:
    case ELoad::BankFile:
        ASSERT_TRUE(files.LoadFile(file.c_str()));
        break;
    }
    const std::vector<float> after = EffectValues();

    int changed = 0;
    int fired = 0;
    for (int i = 0; i < count; ++i)
    {
        const bool moved = before[i] != after[i];
        changed += moved ? 1 : 0;
        fired += events[i]->count;
        EXPECT_EQ(events[i]->count, moved ? 1 : 0)
            << "parameter " << i << ": " << before[i] << " -> " << after[i];
        EXPECT_EQ(events[i]->offThread, 0) << "parameter " << i;
        Orvel::Core::ICommand* listener = events[i].get();
        Params().GetAdapter(i).GetValueChangedEvent().RemoveListener(listener, false);
    }
    RecordProperty("values_changed", changed);
    RecordProperty("events_fired", fired);
    EXPECT_GE(changed, 1) << "the load moved values";
    EXPECT_LT(changed, count) << "the load left some values as they were";
    if (m_test != nullptr)
    {
        EXPECT_EQ(processedDuringFirstEvent, 1) << "the first event came while the load still held the effect";
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, VSTLoadEvents, testing::ValuesIn(MakeLoadEventsCases()),
                         [](const testing::TestParamInfo<SLoadEventsCase>& info) { return CaseName(info.param); });

// Two effects' state changes nested on one thread (as a listener of one change
// that changes another effect): the inner one's end leaves the outer one
// running, so the outer effect's reports still wait for its own comparison.
TEST(VSTNestedLoadEvents, EachOfTwoNestedChangesReportsItsOwnValuesOnce)
{
    CTestVstModule module("TestVstGain");
    ASSERT_TRUE(module.IsLoaded());
    module.Journal().reportChanges = 1; // effSetProgram reports parameter 0
    std::unique_ptr<CVSTPluginAdapter> outer(LoadVSTPlugin(module.Path(), 0));
    std::unique_ptr<CVSTPluginAdapter> inner(LoadVSTPlugin(module.Path(), 0));
    ASSERT_TRUE(outer != nullptr && inner != nullptr);
    CValueEvents outerEvents;
    CValueEvents innerEvents;
    CVSTAudioProcessor& outerProcessor = outer->GetVSTProcessor();
    CVSTAudioProcessor& innerProcessor = inner->GetVSTProcessor();
    outerProcessor.GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().AddListener(&outerEvents);
    innerProcessor.GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().AddListener(&innerEvents);

    outerProcessor.BeginChanges();
    innerProcessor.BeginChanges();
    innerProcessor.SetProgram(2);
    innerProcessor.EndChanges();
    EXPECT_EQ(innerEvents.count, 1) << "the inner change told its own value at its end";
    outerProcessor.SetProgram(2); // reported by the effect while the outer change runs
    EXPECT_EQ(outerEvents.count, 0) << "the outer change's report escaped its change";
    outerProcessor.EndChanges();
    EXPECT_EQ(outerEvents.count, 1);
    EXPECT_EQ(innerEvents.count, 1);
    Orvel::Core::ICommand* listener = &outerEvents;
    outerProcessor.GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().RemoveListener(listener, false);
    listener = &innerEvents;
    innerProcessor.GetParamsAdapter().GetAdapter(0).GetValueChangedEvent().RemoveListener(listener, false);
}

} // namespace
