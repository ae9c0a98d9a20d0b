// The host's values of a hosted VST 3 plug-in against what reaches its sound:
// a value set back after a restored state or preset, a program the controller
// loads itself, read-only and hidden parameters, and a value set and set back
// off the update thread. The test bundle's output is its input times twice the
// gain its processor holds, so the audio shows what the processor took.

#include "core/base/Command.h"
#include "datamodel/persistence/MetadataItems.h"
#include "hosting/common/PluginParamDescription.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using Orvel::Serialization::CMemDataObject;
using Orvel::Tests::CTestVst3Module;
using Orvel::Tests::LoadTestVst3;

namespace
{

constexpr unsigned kValuesStereoTag = 0x01;
constexpr unsigned kValuesProgramsTag = 0x08;
constexpr unsigned kValuesAccessTag = 0x22;
// The sound is in floats: the gain read back from it is this close.
constexpr double kValuesGainTolerance = 1e-6;

class VST3HostValues : public Orvel::Tests::CTestVst3AdapterTest
{
protected:
    void Start(const char* bundle, unsigned tag)
    {
        test = std::make_unique<CTestVst3Module>(bundle);
        ASSERT_TRUE(test->IsLoaded());
        journal = test->Journal();
        adapter = LoadTestVst3(*test, tag);
        ASSERT_NE(adapter, nullptr);
        processor = adapter->GetAudioProcessor();
        Plugin::CAudioInitSettings settings;
        settings.maxBlockSize = 64;
        processor->Init(48000.0, settings);
    }
    // One block of 64 frames; the gain the processor applied, read from the sound.
    double RunGain()
    {
        DSP::CDynamicAudioStreams inputs = Orvel::Tests::MakeTestVstStreams(2, 64);
        DSP::CDynamicAudioStreams outputs = Orvel::Tests::MakeTestVstStreams(2, 64, true);
        Plugin::CAudioProcessData block;
        block.inputs = &inputs;
        block.outputs = &outputs;
        block.sampleCount = 64;
        processor->Process(block);
        return outputs.GetVector()[0].GetConstBuffer()[1] / inputs.GetVector()[0].GetConstBuffer()[1] / 2.0;
    }
    CVST3HostParamsAdapter& Params() { return adapter->GetVST3Processor().GetParamsAdapter(); }
    // Points the processor received for that parameter.
    int PointsFor(uint32_t id) const
    {
        int count = 0;
        for (int i = 0; i < journal->pointCount; ++i)
            count += journal->points[i].id == id ? 1 : 0;
        return count;
    }

    std::unique_ptr<CTestVst3Module> test;
    CTestVst3Journal* journal = nullptr;
    std::unique_ptr<CVST3PluginAdapter> adapter;
    Plugin::IAudioProcessor* processor = nullptr;
};

TEST_F(VST3HostValues, ASettingBackAfterARestoreReachesTheSound)
{
    // Restored through the state record and through a preset file: each leaves the
    // host's values on the restored ones, so the old value is a change again.
    for (bool preset : {false, true})
    {
        SCOPED_TRACE(preset ? "preset file" : "state record");
        Start("TestVst3Stereo", kValuesStereoTag);
        Plugin::CParamObject& gain = processor->GetParams().GetAt(0);
        gain.SetValue(3.0);
        EXPECT_NEAR(RunGain(), 0.3, kValuesGainTolerance);
        CMemDataObject record;
        std::vector<unsigned char> file;
        ASSERT_TRUE(preset ? adapter->GetPresetFile().BuildData(file) : adapter->Serialize(record));
        gain.SetValue(8.0);
        EXPECT_NEAR(RunGain(), 0.8, kValuesGainTolerance);
        ASSERT_TRUE(preset ? adapter->GetPresetFile().LoadData(file.data(), file.size())
                           : adapter->DeSerialize(record));
        EXPECT_NEAR(RunGain(), 0.3, kValuesGainTolerance);
        EXPECT_DOUBLE_EQ(gain.GetValue(), 3.0);
        EXPECT_DOUBLE_EQ(Params().GetCurrentValue(0), 0.3);
        gain.SetValue(8.0); // back to the value before the restore
        EXPECT_NEAR(RunGain(), 0.8, kValuesGainTolerance);
        EXPECT_DOUBLE_EQ(test->Journal()->points[journal->pointCount - 1].value, 0.8);
        adapter.reset();
    }
}

TEST_F(VST3HostValues, AProgramTheControllerLoadsItselfReachesTheSound)
{
    Start("TestVst3Programs", kValuesProgramsTag);
    journal->programsRestart = 1;
    EXPECT_NEAR(RunGain(), 0.5, kValuesGainTolerance);
    auto& presets = const_cast<Orvel::Core::IConstVector<Plugin::IPreset>&>(*adapter->GetFactoryPresets());
    ASSERT_EQ(presets.GetCount(), 5);
    for (int program : {3, 1})
    {
        ASSERT_TRUE(const_cast<Plugin::IPreset&>(presets.GetAt(program)).Load());
        EXPECT_EQ(journal->restartsSent, program == 3 ? 1 : 2);
        const double expected = 0.1 + 0.2 * program;
        EXPECT_DOUBLE_EQ(processor->GetParams().GetAt(0).GetValue(), expected * 10.0);
        EXPECT_NEAR(RunGain(), expected, kValuesGainTolerance);
    }
}

// Counts one parameter's value-changed events.
class CVST3ValueEvents : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A program the controller loads without a word, the state record and a
// preset file: each value the load changed fires once, the others none.
TEST_F(VST3HostValues, EachValueALoadChangesFiresOnce)
{
    enum class ELoad
    {
        QuietProgram,
        StateRecord,
        PresetFile
    };
    for (ELoad kind : {ELoad::QuietProgram, ELoad::StateRecord, ELoad::PresetFile})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        Start("TestVst3Programs", kValuesProgramsTag);
        Plugin::CParamObjects& params = processor->GetParams();
        CMemDataObject record;
        std::vector<unsigned char> file;
        if (kind == ELoad::QuietProgram)
            journal->programsQuiet = 1;
        else
        {
            params.GetAt(0).SetValue(3.0);
            ASSERT_TRUE(kind == ELoad::PresetFile ? adapter->GetPresetFile().BuildData(file)
                                                  : adapter->Serialize(record));
            params.GetAt(0).SetValue(8.0);
        }
        std::vector<std::unique_ptr<CVST3ValueEvents>> events;
        std::vector<double> before;
        for (int i = 0; i < params.GetCount(); ++i)
        {
            events.push_back(std::make_unique<CVST3ValueEvents>());
            params.GetAt(i).GetValueChangedEvent().AddListener(events.back().get());
            before.push_back(params.GetAt(i).GetValue());
        }
        switch (kind)
        {
        case ELoad::QuietProgram:
            ASSERT_TRUE(const_cast<Plugin::IPreset&>(adapter->GetFactoryPresets()->GetAt(3)).Load());
            break;
        case ELoad::StateRecord:
            ASSERT_TRUE(adapter->DeSerialize(record));
            break;
        case ELoad::PresetFile:
            ASSERT_TRUE(adapter->GetPresetFile().LoadData(file.data(), file.size()));
            break;
        }
        int changed = 0;
        for (int i = 0; i < params.GetCount(); ++i)
        {
            const bool moved = params.GetAt(i).GetValue() != before[static_cast<std::size_t>(i)];
            changed += moved ? 1 : 0;
            EXPECT_EQ(events[static_cast<std::size_t>(i)]->count, moved ? 1 : 0) << "parameter " << i;
            Orvel::Core::ICommand* listener = events[static_cast<std::size_t>(i)].get();
            params.GetAt(i).GetValueChangedEvent().RemoveListener(listener, false);
        }
        EXPECT_GE(changed, 1);
        if (kind != ELoad::QuietProgram)
        {
            // The same load again changes nothing, and nothing fires.
            CVST3ValueEvents again;
            params.GetAt(0).GetValueChangedEvent().AddListener(&again);
            ASSERT_TRUE(kind == ELoad::PresetFile ? adapter->GetPresetFile().LoadData(file.data(), file.size())
                                                  : adapter->DeSerialize(record));
            Orvel::Core::ICommand* listener = &again;
            params.GetAt(0).GetValueChangedEvent().RemoveListener(listener, false);
            EXPECT_EQ(again.count, 0);
        }
        adapter.reset();
    }
}

TEST_F(VST3HostValues, ReadOnlyParametersRefuseTheHostAndHiddenOnesSaySo)
{
    Start("TestVst3Access", kValuesAccessTag);
    CVST3HostParamsAdapter& params = Params();
    ASSERT_EQ(params.GetCount(), 5); // every index stays
    struct SAccess
    {
        int index;
        bool readOnly;
        bool hidden;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, true, false}, {4, false, false}};
    RunGain();
    for (const SAccess& c : cases)
    {
        SCOPED_TRACE(c.index);
        CVST3HostParamAdapter& param = params.GetAdapter(c.index);
        EXPECT_EQ(param.IsReadOnly(), c.readOnly);
        EXPECT_EQ(Hosting::IsPluginParamHidden(param.GetInfo()), c.hidden);
        EXPECT_EQ(Orvel::DataModel::IsReadOnlyObject(&param.GetInfo()), c.readOnly);
        const int sets = journal->paramSets;
        const uint32_t id = param.GetId();
        const int points = PointsFor(id);
        // Every way the host sets a value: the control's, the host call's, the text's, the processor's.
        EXPECT_EQ(param.SetNormalizedValue(0.75, true), !c.readOnly);
        param.SetValue(param.GetInfo().GetMax() * 0.25);
        param.SetValueFromText("1");
        processor->SetParamValue(c.index, param.GetInfo().GetMax() * 0.3); // none starts there
        Orvel::Tests::PumpTestVst3Messages();
        RunGain();
        EXPECT_EQ(journal->paramSets > sets, !c.readOnly);
        EXPECT_EQ(PointsFor(id) > points, !c.readOnly);
    }
    EXPECT_EQ(journal->refusedSets, 0); // no set of a read-only one reached the plug-in
    // The plug-in's own report of a read-only value reaches the host, and is not sent back.
    const int points = PointsFor(1003);
    params.OnPerformEdit(1003, 0.6);
    EXPECT_DOUBLE_EQ(params.GetCurrentValue(3), 0.6);
    RunGain();
    EXPECT_EQ(PointsFor(1003), points);
}

TEST_F(VST3HostValues, AValueSetAndSetBackOffTheUpdateThreadEndsAtTheLastOne)
{
    Start("TestVst3Stereo", kValuesStereoTag);
    CVST3HostParamAdapter& gain = Params().GetAdapter(0);
    const int sets = journal->paramSets;
    // Set and set back before the update thread runs: the last value wins, and
    // neither call reached the controller on the setting thread.
    std::thread([&gain] {
        gain.SetValue(8.0);
        gain.SetValue(5.0);
    }).join();
    EXPECT_EQ(journal->paramSets, sets);
    EXPECT_DOUBLE_EQ(gain.GetValue(), 5.0);
    // The pending value goes to the controller as the refresh comes: the same value, one set.
    for (const Orvel::Tests::CDeadline limit; journal->paramSets == sets && !limit.Passed();)
        Orvel::Tests::PumpTestVst3Messages();
    ASSERT_EQ(journal->paramSets, sets + 1);
    EXPECT_EQ(journal->lastSetValue, 0.5);
    EXPECT_DOUBLE_EQ(adapter->GetController()->getParamNormalized(1000), 0.5);
    EXPECT_NEAR(RunGain(), 0.5, kValuesGainTolerance);
    // Two values in a row: the controller and the sound end at the second.
    const int setsBefore = journal->paramSets;
    std::thread([&gain] {
        gain.SetValue(2.0);
        gain.SetValue(7.0);
    }).join();
    EXPECT_DOUBLE_EQ(gain.GetValue(), 7.0);
    EXPECT_NEAR(RunGain(), 0.7, kValuesGainTolerance);
    // The update thread (this one) gives the controller the pending value when it runs its messages.
    for (const Orvel::Tests::CDeadline limit; journal->paramSets == setsBefore && !limit.Passed();)
        Orvel::Tests::PumpTestVst3Messages();
    EXPECT_EQ(journal->paramSets, setsBefore + 1);
    EXPECT_DOUBLE_EQ(adapter->GetController()->getParamNormalized(1000), 0.7);
    EXPECT_EQ(journal->lastSetValue, 0.7);
}

} // namespace
