// The distortion filter as a built-in plug-in: the run-time factory answers
// only its own identifier in the built-in plug-in category, instances share
// one settings object whose "global.pref" lies in the component's folder, and
// the tone-stack controls follow the equaliser gains "EQ Control" picks, the
// newest change winning when the link and another thread cross.

#include "core/objects/ObjectsFactory.h"
#include "datamodel/processing/AudioStream.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/builtin/SharedAudioPluginInternals.h"
#include "products/gritbox/FraymaxPlugin.h"
#include "tests/plugin/TempUserFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace
{

using namespace Orvel::Audio::Plugin;
using Orvel::PluginsFilters::kFraymaxPluginId;
using Orvel::PluginsFilters::RegisterFraymaxPlugin;

// The sharing test passes this string to the holder's use count, so it has to match the key the
// plug-in registers under, character for character.
constexpr char kKey[] = "Zentrik's Pentrel/Zentrik's Fraymax";

// Plug-in parameter numbers ("Bypass" is 0).
enum
{
    // These are positions in the processor's parameter list, so a parameter inserted ahead of one
    // of them shifts it and those after it. The last, kFraymaxTreble at 109, agrees with the count
    // of 110 that the factory test expects.
    kPreLSGain = 16,
    kPreP2Gain = 22,
    kPreHSGain = 27,
    kPostLSGain = 69,
    kPostP2Gain = 75,
    kPostHSGain = 80,
    // The tests use three choices: 0 leaves the controls unlinked, 1 ties them to the Pre gains
    // and 2 to the Post gains.
    kFraymaxEQControl = 106,
    kFraymaxBass = 107,
    kFraymaxMid = 108,
    kFraymaxTreble = 109
};

class FraymaxPluginTest : public Orvel::Tests::TempUserFolders
{
protected:
    void SetUp() override
    {
        TempUserFolders::SetUp();
        // Runs before each test, so registration has to bear repeating within one process. A fatal
        // failure here keeps the test body from running.
        ASSERT_STREQ(kFraymaxPluginId, RegisterFraymaxPlugin());
    }

    // The caller owns the result, and a null object gives an empty pointer. The static_cast checks
    // nothing at run time, so pass only a category whose objects are IAudioPlugin.
    static std::unique_ptr<IAudioPlugin>
    Make(const char* classId = kFraymaxPluginId,
         const char* categoryId = Orvel::Runtime::kBuiltInPluginFactoryCategoryId)
    {
        return std::unique_ptr<IAudioPlugin>(
            static_cast<IAudioPlugin*>(Orvel::Runtime::CreateRuntimeObject(classId, categoryId)));
    }

    // Casting a reference throws std::bad_cast on a mismatch instead of yielding null, so a
    // plug-in of another kind fails the test at once.
    static CAudioPluginInternalsBase& Model(IAudioPlugin& plugin)
    {
        return dynamic_cast<CAudioPluginFromCore&>(plugin).GetModel();
    }
};

TEST_F(FraymaxPluginTest, TheFactoryAnswersOnlyItsIdentifierInTheBuiltInCategory)
{
    struct Case
    {
        const char* what;
        const char* classId;
        const char* categoryId;
        bool made;
    } cases[] = {
        {"its own pair", kFraymaxPluginId, Orvel::Runtime::kBuiltInPluginFactoryCategoryId, true},
        {"another class", "{8300D5A8-377C-4401-B116-976C041C3836}",
         Orvel::Runtime::kBuiltInPluginFactoryCategoryId, false},
        {"another category", kFraymaxPluginId, Orvel::Runtime::kDynamicPropertyValueCategoryId, false},
        {"no class", nullptr, Orvel::Runtime::kBuiltInPluginFactoryCategoryId, false},
    };
    // Asking the factory directly lets the wrong identifiers reach its own check, instead of being
    // settled by the run-time's lookup as they could be through Make().
    Orvel::Runtime::IObjectFactory* factory =
        Orvel::Runtime::GetObjectFactory(kFraymaxPluginId, Orvel::Runtime::kBuiltInPluginFactoryCategoryId);
    ASSERT_NE(nullptr, factory);
    for (const Case& c : cases)
    {
        // The pointer takes ownership straight away, so an object made against expectation is
        // still released.
        std::unique_ptr<IAudioPlugin> plugin(
            static_cast<IAudioPlugin*>(factory->CreateObject(c.classId, c.categoryId)));
        EXPECT_EQ(c.made, plugin != nullptr) << c.what;
    }
    EXPECT_STREQ(kFraymaxPluginId, RegisterFraymaxPlugin()) << "registered once, asked again";

    auto plugin = Make();
    ASSERT_NE(nullptr, plugin);
    EXPECT_STREQ("Built-In", plugin->GetFormatName());
    EXPECT_STREQ("Fraymax", plugin->GetProductInfo().GetName());
    EXPECT_EQ(nullptr, plugin->GetEditor());
    EXPECT_EQ(110, plugin->GetAudioProcessor()->GetParams().GetCount());
    EXPECT_STREQ("Bypass", plugin->GetAudioProcessor()->GetParams().GetAt(0).GetInfo().GetName());
    EXPECT_STREQ("TREBLE", plugin->GetAudioProcessor()->GetParams().GetAt(kFraymaxTreble).GetInfo().GetName());
}

TEST_F(FraymaxPluginTest, InstancesShareOneConfigurationWithItsGlobalSettingsInTheComponentFolder)
{
    auto first = Make();
    auto second = Make();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The count is absolute, not a difference: a plug-in left alive elsewhere in the process would
    // break it.
    EXPECT_EQ(2, CSharedAudioPluginConfigHolder::GetUseCount(kKey));
    CAudioPluginInternalsBase& model = Model(*first);
    // Compares addresses, since two separate settings objects with equal contents would not be
    // sharing.
    EXPECT_EQ(&model.GetStaticSettings(), &Model(*second).GetStaticSettings());
    EXPECT_STREQ("Builtin", model.GetHostKind());

    const std::string expected = A + "/Zentrik/" + T + "/Components/Zentrik's Fraymax/global.pref";
    EXPECT_EQ(expected, model.GetStaticSettings().GetDataPath().GetGlobalSettingsFile());
    // Creating two instances must not write the file; it appears only with the explicit Save()
    // below.
    EXPECT_FALSE(std::filesystem::exists(expected));
    ASSERT_TRUE(model.GetStaticSettings().GetDefaultSettings().Save());
    EXPECT_TRUE(std::filesystem::is_regular_file(expected));

    // The model reference was obtained from this instance, so it is not used beyond this point.
    // The second instance alone must keep the configuration alive.
    first.reset();
    EXPECT_EQ(1, CSharedAudioPluginConfigHolder::GetUseCount(kKey));
    second.reset();
    EXPECT_EQ(0, CSharedAudioPluginConfigHolder::GetUseCount(kKey));
}

// Drives a stereo plug-in block by block so the core sees its parameter changes.
class ToneStackTest : public FraymaxPluginTest
{
protected:
    void SetUp() override
    {
        FraymaxPluginTest::SetUp();
        plugin = Make();
        // Returns early on failure with processor still null, the case TearDown() checks for.
        ASSERT_NE(nullptr, plugin);
        processor = plugin->GetAudioProcessor();
        CAudioInitSettings init;
        // Has to be set before Init() and to cover the sampleCount that Run() passes, hence the
        // one constant.
        init.maxBlockSize = kBlock;
        processor->Init(48000.0, init);
        processor->Start();
        for (auto* streams : {&in, &out})
        {
            streams->GetVector().SetCount(4, false);
            for (int i = 0; i < 4; ++i)
                streams->GetVector()[i].SetSamplesCount(kBlock, true);
        }
        // Lets the plug-in settle before a test reads or changes a parameter.
        Run();
    }

    void TearDown() override
    {
        // Stop comes first because processor points into the plug-in, which the next line
        // destroys.
        if (processor != nullptr)
            processor->Stop();
        plugin.reset();
        FraymaxPluginTest::TearDown();
    }

    // Enough blocks for a change to reach the core and its answer to come back.
    void Run()
    {
        for (int block = 0; block < 4; ++block)
        {
            CAudioProcessData data;
            data.inputs = &in;
            data.outputs = &out;
            data.sampleCount = kBlock;
            processor->Process(data);
        }
    }

    // Each call is followed by whole blocks, so two Set() calls never land in the same block.
    // Tests that need this call SetParamValue() directly.
    void Set(int index, double value)
    {
        processor->SetParamValue(index, value);
        Run();
    }

    double Get(int index) const { return processor->GetConstParams().GetAt(index).GetValue(); }

    static constexpr int kBlock = 64;
    std::unique_ptr<IAudioPlugin> plugin;
    IAudioProcessor* processor = nullptr;
    Orvel::Audio::DSP::CDynamicAudioStreams in, out;
};

TEST_F(ToneStackTest, ControlsAndTheGainsTheyArePairedWithFollowEachOther)
{
    // The rows share one plug-in, so state carries over from row to row. Every value is different,
    // so a follower left at an earlier row's value cannot pass.
    struct Case
    {
        const char* what;
        int choice;
        int set;
        double value;
        int follower;
    } cases[] = {
        {"Pre: BASS moves the low shelf", 1, kFraymaxBass, 5.0, kPreLSGain},
        {"Pre: MID moves peak 2", 1, kFraymaxMid, -7.5, kPreP2Gain},
        {"Pre: TREBLE moves the high shelf", 1, kFraymaxTreble, 12.0, kPreHSGain},
        {"Pre: the low shelf moves BASS", 1, kPreLSGain, -3.0, kFraymaxBass},
        {"Post: BASS moves the low shelf", 2, kFraymaxBass, 6.0, kPostLSGain},
        {"Post: peak 2 moves MID", 2, kPostP2Gain, 9.0, kFraymaxMid},
        {"Post: the high shelf moves TREBLE", 2, kPostHSGain, -11.0, kFraymaxTreble},
    };
    for (const Case& c : cases)
    {
        // The choice goes first because switching reloads the controls. In the first Post row BASS
        // drops from -3 to the Post gain's 0, and only then is set to 6.
        Set(kFraymaxEQControl, c.choice);
        Set(c.set, c.value);
        EXPECT_DOUBLE_EQ(c.value, Get(c.follower)) << c.what;
    }
}

TEST_F(ToneStackTest, SwitchingTheEqualiserCopiesItsGainsIntoTheControls)
{
    Set(kFraymaxEQControl, 1);
    Set(kPreLSGain, 1.0);
    Set(kPreP2Gain, 2.0);
    Set(kPreHSGain, 3.0);
    EXPECT_EQ(1.0, Get(kFraymaxBass));
    EXPECT_EQ(2.0, Get(kFraymaxMid));
    EXPECT_EQ(3.0, Get(kFraymaxTreble));

    // The "Post" gains are at 0: the link copies them, not the other way round.
    Set(kFraymaxEQControl, 2);
    // Had the controls 1, 2 and 3 been pushed into the Post gains instead, they would still read
    // 1, 2 and 3 here.
    for (int control : {kFraymaxBass, kFraymaxMid, kFraymaxTreble})
        EXPECT_EQ(0.0, Get(control)) << control;
    EXPECT_EQ(1.0, Get(kPreLSGain)) << "the Pre gains keep their values";
    EXPECT_EQ(3.0, Get(kPreHSGain));
}

TEST_F(ToneStackTest, TheGainWinsWhenItAndItsControlChangeInTheSameBlock)
{
    Set(kFraymaxEQControl, 1);
    // Both changes wait for the next Run(). The control is set first and the gain second, and both
    // must end at -4 with the 10 discarded.
    processor->SetParamValue(kFraymaxBass, 10.0);
    processor->SetParamValue(kPreLSGain, -4.0);
    Run();
    EXPECT_EQ(-4.0, Get(kPreLSGain));
    EXPECT_EQ(-4.0, Get(kFraymaxBass));
}

// A control turned on another thread after the block copied its inputs, while
// the link still writes the old value into the gain: the newer control value
// stays and the gain follows it, whichever side the link reads first. The
// gain's change event, raised by the link's own write, stands in for the
// other thread's moment.
TEST_F(ToneStackTest, AControlTurnedWhileTheLinkWritesTheOldValueKeepsTheNewOne)
{
    struct CTurnOnce : Orvel::Core::ICommand
    {
        void Execute() override
        {
            // The flag is cleared before the write, so a further gain change caused by this very
            // write cannot trigger another turn.
            if (std::exchange(pending, false))
                processor->SetParamValue(control, value);
        }
        IAudioProcessor* processor;
        int control;
        double value;
        bool pending = true;
    };
    struct Case
    {
        int choice;
        int control;
        int gain;
    } const cases[] = {{1, kFraymaxBass, kPreLSGain}, {2, kFraymaxTreble, kPostHSGain}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.control);
        Set(kFraymaxEQControl, c.choice);
        CTurnOnce turn;
        turn.processor = processor;
        turn.control = c.control;
        // Gives 8 for the Pre case and 9 for the Post case, both distinct from the old value 3 set
        // below.
        turn.value = 7.0 + c.choice;
        Orvel::Core::IEventProvider& gainChanged = processor->GetConstParams().GetAt(c.gain).GetValueChangedEvent();
        gainChanged.AddListener(&turn);
        // For the Pre case: BASS becomes 3, the link writes 3 into the low shelf, that event turns
        // BASS to 8, and the remaining blocks of the same Run() must bring the gain to 8.
        Set(c.control, 3.0);
        // The listener is a local of this iteration, so it must be detached before it goes out of
        // scope.
        gainChanged.Disconnect(&turn);
        EXPECT_FALSE(turn.pending) << "the link wrote the gain";
        EXPECT_EQ(turn.value, Get(c.control));
        EXPECT_EQ(turn.value, Get(c.gain));
    }
}

TEST_F(ToneStackTest, NoneUnlinksTheControls)
{
    Set(kFraymaxEQControl, 0);
    Set(kFraymaxBass, 8.0);
    Set(kFraymaxTreble, -8.0);
    // Tries the other direction too: with the link off, peak 2 at 4 must leave MID at 0. This gain
    // is therefore absent from the list of zeros below.
    Set(kPostP2Gain, 4.0);
    for (int gain : {kPreLSGain, kPreHSGain, kPostLSGain, kPostHSGain})
        EXPECT_EQ(0.0, Get(gain)) << gain;
    EXPECT_EQ(0.0, Get(kFraymaxMid));
    EXPECT_EQ(8.0, Get(kFraymaxBass));
}

} // namespace
