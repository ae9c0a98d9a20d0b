// Debian's zam-plugins (/usr/lib/vst3) through our host: VST 3 effects of
// another maker whose controllers keep no state of their own, load programs
// themselves and announce them with restartComponent, and carry read-only and
// hidden parameters. Each case listens to the sound: noise in, the output level
// out. The suite skips when the package is not installed.

#include "datamodel/processing/AudioStream.h"
#include "hosting/common/PluginParamDescription.h"
#include "hosting/vst3/VST3ShellIterator.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
using namespace Orvel::Audio;
using namespace Orvel::Audio::VST3Host;
using Orvel::Platform::VST3::IEditController;

const char* const kZamFolder = "/usr/lib/vst3";
constexpr int kZamBlock = 512;

// Joins the folder and the bundle name, so "ZamComp" gives "/usr/lib/vst3/ZamComp.vst3". SetUp
// tests the same path for existence that LoadZam opens.
std::string ZamBundle(const char* name)
{
    return std::string(kZamFolder) + "/" + name + ".vst3";
}

// Loads the first class the bundle lists and hands its ownership to the caller; null when the
// bundle lists none. Only that first class is ever tried.
std::unique_ptr<CVST3PluginAdapter> LoadZam(const char* name)
{
    const std::string path = ZamBundle(name);
    CVST3ShellIterator classes(path.c_str());
    classes.First();
    if (classes.IsDone())
        return nullptr;
    // The class id is taken from the iterator's current class, so this has to come before Close.
    const Orvel::Platform::VST3::CVST3ClassID classId(classes.GetClassInfo().cid);
    classes.Close();
    return std::unique_ptr<CVST3PluginAdapter>(CVST3PluginAdapter::Load(path.c_str(), classId));
}

// The index of the parameter with that title, -1 when there is none.
int ZamParamIndex(CVST3HostParamsAdapter& params, const char* title)
{
    // The lowest index wins when two parameters share a title.
    for (int i = 0; i < params.GetParameterCount(); ++i)
        if (params.GetAdapter(i).GetTitle() == title)
            return i;
    return -1;
}

// One zam effect initialised at 48 kHz, fed with noise of 0.1 peak.
class CZamEffect
{
public:
    // After a failed load the processor stays null and both channel counts stay 0. Level and Param
    // use the pointers unchecked, so a test has to assert `adapter` before it calls either.
    explicit CZamEffect(const char* name) : adapter(LoadZam(name))
    {
        if (!adapter)
            return;
        processor = adapter->GetAudioProcessor();
        Plugin::CAudioInitSettings settings;
        // The same constant is the sample count in Level, so no block is longer than the size
        // announced to Init.
        settings.maxBlockSize = kZamBlock;
        processor->Init(48000.0, settings);
        // The channel counts are read after Init and size the buffers that Level builds.
        inputs = processor->GetProcessInfo().GetInputs().GetCount();
        outputs = processor->GetProcessInfo().GetOutputs().GetCount();
    }
    ~CZamEffect()
    {
        // The processor is null when the load failed. This body runs before the members are
        // destroyed, so Stop is called while the adapter still exists.
        if (processor != nullptr)
            processor->Stop();
    }

    // Processes `blocks` blocks; the RMS level of the first output over the last one.
    double Level(int blocks = 40)
    {
        // The generator is a member and runs on from call to call, so two calls never start from
        // the same noise. Levels are therefore compared by ratio and not for equality.
        std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
        double level = 0.0;
        // Each pass overwrites `level`, so only the last block counts and the earlier ones give a
        // changed knob time to take effect. The default of 40 blocks is 40 * 512 / 48000, about
        // 0.43 seconds of sound. With `blocks` at 0 the result is 0.0.
        for (int b = 0; b < blocks; ++b)
        {
            DSP::CDynamicAudioStreams in = Orvel::Tests::MakeTestVstStreams(inputs, kZamBlock, true);
            // Each input channel gets noise of its own, not a copy of the first channel's.
            for (int c = 0; c < inputs; ++c)
                for (int k = 0; k < kZamBlock; ++k)
                    in.GetVector()[c].GetBuffer()[k] = noise(random);
            DSP::CDynamicAudioStreams out = Orvel::Tests::MakeTestVstStreams(outputs, kZamBlock, true);
            Plugin::CAudioProcessData block;
            block.inputs = &in;
            block.outputs = &out;
            block.sampleCount = kZamBlock;
            processor->Process(block);
            double sum = 0.0;
            for (int k = 0; k < kZamBlock; ++k)
            {
                // Channel 0 is read without a check, so this works only for an effect with at
                // least one output.
                const double sample = out.GetVector()[0].GetConstBuffer()[k];
                sum += sample * sample;
            }
            // Root of the mean square over the block. Uniform noise of peak 0.1 that passes
            // unchanged gives about 0.1 / sqrt(3) = 0.058.
            level = std::sqrt(sum / kZamBlock);
        }
        return level;
    }
    CVST3HostParamsAdapter& Params() { return adapter->GetVST3Processor().GetParamsAdapter(); }
    CVST3HostParamAdapter& Param(const char* title)
    {
        // ASSERT_GE cannot be used in a function that returns a value, so a missing title is
        // recorded as a failure and the test goes on with parameter 0. The reference needs a
        // plug-in with at least one parameter.
        const int index = ZamParamIndex(Params(), title);
        EXPECT_GE(index, 0) << title;
        return Params().GetAdapter(std::max(index, 0));
    }

    // The adapter owns the plug-in. `processor` is obtained from it and is never deleted here.
    std::unique_ptr<CVST3PluginAdapter> adapter;
    Plugin::IAudioProcessor* processor = nullptr;
    int inputs = 0;
    int outputs = 0;
    // The fixed seed starts every effect on the same noise sequence, which keeps the levels
    // repeatable from run to run.
    std::mt19937 random{11};
};

// Louder or quieter by more than 3 dB.
bool ZamLevelsDiffer(double a, double b)
{
    // A factor of 1.41 in amplitude is about 3 dB: 0.058 against 0.082 differs, 0.058 against
    // 0.080 does not. The order of the arguments does not matter, and two silent levels of 0 count
    // as equal.
    return a > b * 1.41 || b > a * 1.41;
}

class ZamVST3 : public Orvel::Tests::CTestVst3AdapterTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::CTestVst3AdapterTest::SetUp();
        // These are the two bundles of the knob table. GTEST_SKIP returns from SetUp at once,
        // which leaves `folder` empty.
        if (!std::filesystem::exists(ZamBundle("ZamComp")) || !std::filesystem::exists(ZamBundle("ZamEQ2")))
            GTEST_SKIP() << "zam-plugins is not installed";
        // The process id keeps test processes that run at the same time out of each other's preset
        // files.
        folder = std::filesystem::temp_directory_path() / ("zam-vst3-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip, when no folder was made.
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

// The cases' knob, and the value that makes it louder, for each bundle.
struct SZamKnob
{
    const char* bundle;
    const char* title;
    // Normalized, from 0 to 1, as SetNormalizedValue takes it. The quiet counterpart is not
    // listed, because the tests read it from the parameter's own default.
    double loud;
};
const SZamKnob kZamKnobs[] = {{"ZamComp", "Makeup", 0.5}, {"ZamEQ2", "Master Gain", 0.9}};

// The knob goes quiet, loud, saved, quiet, loaded. After the load both the controller's value and
// the sound have to be the loud ones again, since in VST 3 the controller and the processor are
// separate parts that each need the state.
TEST_F(ZamVST3, PresetFilesSaveAndLoadBackWhatIsHeard)
{
    for (const SZamKnob& knob : kZamKnobs)
    {
        SCOPED_TRACE(knob.bundle);
        CZamEffect effect(knob.bundle);
        ASSERT_TRUE(effect.adapter);
        CVST3HostParamAdapter& param = effect.Param(knob.title);
        const double quiet = param.GetRecord().defaultNormalizedValue;
        const double quietLevel = effect.Level();
        ASSERT_TRUE(param.SetNormalizedValue(knob.loud, true));
        const double loudLevel = effect.Level();
        // The later checks that levels do not differ prove something only if quiet and loud are
        // clearly apart, so the test stops here when they are not.
        ASSERT_TRUE(ZamLevelsDiffer(quietLevel, loudLevel)) << quietLevel << " " << loudLevel;
        const std::string path = (folder / (std::string(knob.bundle) + ".vstpreset")).string();
        ASSERT_TRUE(effect.adapter->GetPresetFileSaver()->SaveFile(path.c_str()));
        // Moves the knob off the saved value; otherwise the load below would pass without
        // restoring anything.
        ASSERT_TRUE(param.SetNormalizedValue(quiet, true));
        EXPECT_FALSE(ZamLevelsDiffer(effect.Level(), quietLevel));
        ASSERT_TRUE(effect.adapter->GetPresetFileLoader()->LoadFile(path.c_str()));
        EXPECT_NEAR(effect.adapter->GetController()->getParamNormalized(param.GetId()), knob.loud, 1e-6);
        EXPECT_FALSE(ZamLevelsDiffer(effect.Level(), loudLevel));
        // The state record saves as well: its controller keeps no state of its own.
        Orvel::Serialization::CMemDataObject record;
        EXPECT_TRUE(effect.adapter->Serialize(record));
    }
}

// The bundles come from the installed folder and not from a list, so any other zam effect that is
// present is covered too.
TEST_F(ZamVST3, EveryBundleSavesAndLoadsItsPresetFileAndStateRecord)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kZamFolder))
    {
        const std::string name = entry.path().stem().string();
        // A result of 0 from rfind with start 0 means the name begins with the prefix. Both
        // spellings occur, as in ZamComp and ZaMultiComp.
        if (entry.path().extension() == ".vst3" && (name.rfind("Zam", 0) == 0 || name.rfind("ZaM", 0) == 0))
            names.push_back(name);
    }
    // A directory iterator gives no fixed order; sorting keeps the traces in the same order on
    // each run.
    std::sort(names.begin(), names.end());
    // SetUp has already found ZamComp and ZamEQ2, so fewer than two names means that the search
    // itself failed.
    EXPECT_GE(names.size(), 2u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        CZamEffect effect(name.c_str());
        ASSERT_TRUE(effect.adapter);
        // Runs two blocks so that the state is saved from an effect that has processed sound; the
        // level itself is not used.
        effect.Level(2);
        const std::string path = (folder / (name + ".vstpreset")).string();
        EXPECT_TRUE(effect.adapter->GetPresetFileSaver()->SaveFile(path.c_str()));
        // ZamAutoSat, without parameters, writes a one-byte state that its own setState
        // refuses (kInternalError, after printing a failed "read > 0" assertion): the
        // load reports the plug-in's refusal.
        EXPECT_EQ(effect.adapter->GetPresetFileLoader()->LoadFile(path.c_str()), name != "ZamAutoSat");
        Orvel::Serialization::CMemDataObject record;
        EXPECT_TRUE(effect.adapter->Serialize(record));
        EXPECT_TRUE(effect.adapter->DeSerialize(record));
    }
}

// Restores a loud record and then resets the knob. The reset has to reach the processor although
// the last value came from the record and not from the knob.
TEST_F(ZamVST3, AResetAfterARestoreIsHeard)
{
    for (const SZamKnob& knob : kZamKnobs)
    {
        SCOPED_TRACE(knob.bundle);
        CZamEffect effect(knob.bundle);
        ASSERT_TRUE(effect.adapter);
        CVST3HostParamAdapter& param = effect.Param(knob.title);
        const double quietLevel = effect.Level();
        ASSERT_TRUE(param.SetNormalizedValue(knob.loud, true));
        const double loudLevel = effect.Level();
        Orvel::Serialization::CMemDataObject record;
        ASSERT_TRUE(effect.adapter->Serialize(record));
        ASSERT_TRUE(param.SetNormalizedValue(param.GetRecord().defaultNormalizedValue, true));
        EXPECT_FALSE(ZamLevelsDiffer(effect.Level(), quietLevel));
        ASSERT_TRUE(effect.adapter->DeSerialize(record));
        EXPECT_FALSE(ZamLevelsDiffer(effect.Level(), loudLevel));
        // Back to the default, as a reset to the default does it.
        param.SetValue(param.GetInfo().GetDefault());
        // SetValue was given the default in the parameter's own range; the controller has to
        // report the matching normalized default.
        EXPECT_NEAR(effect.adapter->GetController()->getParamNormalized(param.GetId()),
                    param.GetRecord().defaultNormalizedValue, 1e-6);
        const double reset = effect.Level();
        EXPECT_FALSE(ZamLevelsDiffer(reset, quietLevel)) << reset << " " << quietLevel;
        EXPECT_TRUE(ZamLevelsDiffer(reset, loudLevel)) << reset << " " << loudLevel;
    }
}

TEST_F(ZamVST3, AProgramPickedIsHeard)
{
    // The programs are the values of the hidden "Current Program" parameter (the
    // controller lists none); ZamEQ2's second one lowers the master gain from 0.5
    // to 0.25 in the controller, which announces it with restartComponent only.
    CZamEffect effect("ZamEQ2");
    ASSERT_TRUE(effect.adapter);
    CVST3HostParamAdapter& program = effect.Param("Current Program");
    // A step count of 3 means four programs, at 0, 1/3, 2/3 and 1.
    ASSERT_EQ(program.GetRecord().stepCount, 3);
    const int masterGain = ZamParamIndex(effect.Params(), "Master Gain");
    ASSERT_GE(masterGain, 0);
    const double first = effect.Level();
    // One step of three, which is the second program.
    ASSERT_TRUE(program.SetNormalizedValue(1.0 / 3.0, true));
    // The test never sets the master gain itself, so the host's value can only have followed the
    // program.
    EXPECT_NEAR(effect.Params().GetCurrentValue(masterGain), 0.25, 1e-6);
    const double second = effect.Level();
    EXPECT_TRUE(ZamLevelsDiffer(first, second)) << first << " " << second;
    ASSERT_TRUE(program.SetNormalizedValue(0.0, true));
    EXPECT_NEAR(effect.Params().GetCurrentValue(masterGain), 0.5, 1e-6);
    EXPECT_FALSE(ZamLevelsDiffer(effect.Level(), first));
}

TEST_F(ZamVST3, EveryProgramLeavesTheHostWithTheControllersValues)
{
    for (const char* name : {"ZamComp", "ZamCompX2", "ZaMultiComp", "ZaMultiCompX2", "ZamDynamicEQ", "ZamEQ2"})
    {
        SCOPED_TRACE(name);
        CZamEffect effect(name);
        ASSERT_TRUE(effect.adapter);
        CVST3HostParamAdapter& program = effect.Param("Current Program");
        const int steps = program.GetRecord().stepCount;
        // Stops before `steps` is used as a divisor below.
        ASSERT_GE(steps, 1);
        IEditController* controller = effect.adapter->GetController();
        // Both ends are included: with 3 steps the values are 1, 2/3, 1/3 and 0. The cast to
        // double keeps the division from being an integer one, which would give 0 for each program
        // but the last.
        for (int p = steps; p >= 0; --p)
        {
            ASSERT_TRUE(program.SetNormalizedValue(double(p) / steps, true));
            effect.Level(1);
            for (int i = 0; i < effect.Params().GetParameterCount(); ++i)
            {
                CVST3HostParamAdapter& param = effect.Params().GetAdapter(i);
                // Read-only values are the plug-in's own to change, as with "Buffer Size", so they
                // are left out of the comparison.
                if (!param.IsReadOnly())
                {
                    // Compared exactly, without a tolerance: the host has to hold the very value
                    // that the controller reports.
                    EXPECT_EQ(effect.Params().GetCurrentValue(i), controller->getParamNormalized(param.GetId()))
                        << "program " << p << ", " << param.GetTitle();
                }
            }
        }
    }
}

TEST_F(ZamVST3, ReadOnlyAndHiddenParametersAreKeptFromTheUser)
{
    for (const SZamKnob& knob : kZamKnobs)
    {
        SCOPED_TRACE(knob.bundle);
        CZamEffect effect(knob.bundle);
        ASSERT_TRUE(effect.adapter);
        CVST3HostParamAdapter& bufferSize = effect.Param("Buffer Size");
        EXPECT_TRUE(bufferSize.IsReadOnly());
        EXPECT_TRUE(Hosting::IsPluginParamHidden(bufferSize.GetInfo()));
        EXPECT_TRUE(Hosting::IsPluginParamHidden(effect.Param("Current Program").GetInfo()));
        EXPECT_FALSE(Hosting::IsPluginParamHidden(effect.Param(knob.title).GetInfo()));
        // The plug-in sets it itself once it runs: the value then stays the plug-in's.
        effect.Level(2);
        // Read after the two blocks, because the plug-in writes its own value once it runs. Read
        // earlier, it could differ later without any write from the host.
        const double before = effect.adapter->GetController()->getParamNormalized(bufferSize.GetId());
        // The normalized setter reports its refusal. The result of the plain setter is not looked
        // at, so the controller's unchanged value after two more blocks is the evidence for both.
        EXPECT_FALSE(bufferSize.SetNormalizedValue(1.0, true));
        bufferSize.SetValue(bufferSize.GetInfo().GetMax());
        effect.Level(2);
        EXPECT_EQ(effect.adapter->GetController()->getParamNormalized(bufferSize.GetId()), before);
    }
}

// The audio thread measures one block at a time while this thread turns the knob and pumps
// messages, until the louder sound shows up or the deadline passes.
TEST_F(ZamVST3, AKnobTurnedOnTheWindowsThreadIsHeardWhileAudioRuns)
{
    CZamEffect effect("ZamComp");
    ASSERT_TRUE(effect.adapter);
    CVST3HostParamAdapter& makeup = effect.Param("Makeup");
    const double quiet = effect.Level();
    // Starts at the quiet level, so the loop below cannot take an unset value for the louder
    // sound.
    std::atomic<double> level{quiet};
    std::atomic<bool> stop{false};
    // From here to the join only this thread may call Level, which uses the effect's generator
    // without a lock. Single blocks let it notice `stop` quickly.
    std::thread audio([&] {
        while (!stop.load())
            level.store(effect.Level(1));
    });
    // This thread runs the windowing layer's messages: the knob's value goes to the controller here.
    makeup.SetValue(makeup.GetInfo().GetMin() + (makeup.GetInfo().GetMax() - makeup.GetInfo().GetMin()) * 0.5);
    bool heard = false;
    // The deadline is created once, before the first pass, and covers the whole loop.
    for (const Orvel::Tests::CDeadline limit; !heard && !limit.Passed();)
    {
        Orvel::Tests::PumpTestVst3Messages();
        heard = level.load() > quiet * 1.41;
    }
    // Comes before the checks: the thread uses locals of this test by reference, and destroying a
    // std::thread that was not joined ends the program.
    stop.store(true);
    audio.join();
    EXPECT_TRUE(heard) << quiet << " " << level.load();
    // The knob was set to the middle of its plain range, which has to arrive as 0.5 normalized.
    EXPECT_NEAR(effect.adapter->GetController()->getParamNormalized(makeup.GetId()), 0.5, 1e-6);
}

} // namespace
