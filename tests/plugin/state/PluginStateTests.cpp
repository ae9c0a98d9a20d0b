#include "tests/plugin/PluginStateFixture.h"

#include "plugin/midi/MIDICCSetting.h"

#include <filesystem>
#include <string>

using namespace Orvel::Audio::Plugin;

namespace
{

namespace fs = std::filesystem;

class PluginStateTest : public Orvel::Tests::PluginStateFixture
{
protected:
    // A state away from every default.
    void Change()
    {
        Params().GetAt(1).SetValue(2.5);
        Params().GetAt(2).SetValue(4.0);
        Model().GetBridge().GetPrivateInputParams().GetAt(0).SetValue(7.0);
        Model().GetBridge().GetInputStrings().GetElement(0).SetValue("warm");
        Model().GetProgramChangeChannel().SetValue(3);
        Model().GetCyclePresetsInBank().SetValue(true);
        Model().GetMIDIController().SetMIDIOutForBankSelectEnabled(true);
        CPresetSelection selection = Model().GetPresetSelection();
        selection.name = "Crunch";
        selection.path = UserFolder() + "Bank/Crunch.preset";
        Model().SetPresetSelection(selection);
    }

    static std::string Golden(const char* name)
    {
        return ReadText((fs::path(__FILE__).parent_path() / "golden" / name).string());
    }
};

TEST_F(PluginStateTest, GoldenStatePerContext)
{
    Make();
    Change();
    struct Case
    {
        const char* context;
        bool incremental;
        const char* golden;
    } cases[] = {
        {"Preset", false, "state-preset.xml"},
        {"Init", false, "state-init.xml"},
        {"Undo", true, "state-undo.xml"},
        {nullptr, false, "state-none.xml"},
    };
    for (const Case& c : cases)
    {
        const std::string golden = Golden(c.golden);
        ASSERT_FALSE(golden.empty()) << c.golden;
        EXPECT_EQ(StateText(c.context, c.incremental), golden) << c.golden;
    }
}

TEST_F(PluginStateTest, AStateReadBackRestoresEveryValue)
{
    Make();
    Change();
    const std::string saved = StateText(nullptr);
    Make();
    ASSERT_EQ(Param(1), 1.0);
    Load(saved, nullptr);
    EXPECT_EQ(Param(1), 2.5);
    EXPECT_EQ(Param(2), 4.0);
    EXPECT_EQ(Model().GetBridge().GetPrivateInputParams().GetAt(0).GetValue(), 7.0);
    EXPECT_EQ(Label(), "warm");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 3);
    EXPECT_TRUE(Model().GetCyclePresetsInBank().GetValue());
    EXPECT_TRUE(Model().GetMIDIController().IsMIDIOutForBankSelectEnabled());
    EXPECT_EQ(Model().GetPresetSelection().name, "Crunch");
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Bank/Crunch.preset");
    EXPECT_FALSE(Model().IsStateLoading());
    EXPECT_EQ(Model().GetGesturesInProgress(), 0) << "the load captured and released every object";
}

TEST_F(PluginStateTest, MissingKeysResetOnACompleteStreamAndKeepOnAPartialOne)
{
    Make();
    Change();
    Model().GetMIDIInputDefault().SetValue(false);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(21);
    Model().GetMIDIController().SetMIDIOutForInputParamsEnabled(true);
    const std::string onlyVersion = "<Preset version=\"4\"/>";

    Load(onlyVersion, nullptr, true);
    EXPECT_EQ(Param(1), 2.5);
    EXPECT_EQ(Label(), "warm");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 3);
    EXPECT_TRUE(Model().GetCyclePresetsInBank().GetValue());
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Bank/Crunch.preset");
    EXPECT_TRUE(Model().GetMIDIController().IsMIDIOutForInputParamsEnabled());

    Load(onlyVersion, nullptr, false);
    EXPECT_EQ(Param(1), 1.0);
    EXPECT_EQ(Param(2), 0.0);
    EXPECT_EQ(Model().GetBridge().GetPrivateInputParams().GetAt(0).GetValue(), 0.5);
    EXPECT_EQ(Label(), "none");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(),
              settings->GetDefaultSettings().GetProgramChangeChannel());
    EXPECT_FALSE(Model().GetCyclePresetsInBank().GetValue());
    EXPECT_FALSE(Model().GetMIDIController().IsMIDIOutForBankSelectEnabled());
    EXPECT_FALSE(Model().GetMIDIController().IsMIDIOutForInputParamsEnabled());
    EXPECT_EQ(Model().GetPresetSelection().path, "");
    EXPECT_FALSE(Model().GetMIDIInputDefault().GetValue()) << "the default flags keep their values";
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 21)
        << "a clear default flag leaves the mappings as they are";
}

TEST_F(PluginStateTest, PresetAndInitContextsLeaveTheSelectionAndProgramChangeSettingsAsTheyAre)
{
    Make();
    Change();
    const std::string other = "<Preset version=\"4\" progName=\"Other\" currentPresetFilePath=\"x.preset\" "
                              "currentPresetFileRoot=\"1\" MIDIProgramChangeChannel=\"9\" "
                              "cycleNextPrevPresetInBank=\"0\"><inputParams count=\"3\" p1=\"6\"/></Preset>";
    Load(other, "Preset");
    EXPECT_EQ(Param(1), 6.0);
    EXPECT_EQ(Model().GetPresetSelection().name, "Crunch");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 3);
    EXPECT_TRUE(Model().GetCyclePresetsInBank().GetValue());

    Load(other, "Init");
    EXPECT_EQ(Model().GetPresetSelection().name, "Crunch") << "Init reads no name or path";
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Bank/Crunch.preset");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 9) << "Init reads the program-change settings";
    EXPECT_FALSE(Model().GetCyclePresetsInBank().GetValue());

    Load(other, nullptr);
    EXPECT_EQ(Model().GetPresetSelection().name, "x");
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "x.preset") << "relative to the user root";
}

TEST_F(PluginStateTest, PresetLoadsLeaveTheLockedBypassAlone)
{
    Make();
    Params().GetAt(0).SetValue(1.0);
    Load("<Preset version=\"4\"><inputParams count=\"3\" p0=\"0\" p1=\"3\"/></Preset>", "Preset");
    EXPECT_EQ(Param(0), 1.0);
    EXPECT_EQ(Param(1), 3.0);
    Load("<Preset version=\"4\"><inputParams count=\"3\" p0=\"0\" p1=\"3\"/></Preset>", nullptr);
    EXPECT_EQ(Param(0), 0.0) << "a host's own state restores it";
}

TEST_F(PluginStateTest, AVersion2StateLeavesNewerObjectsAtTheirDefaults)
{
    Make();
    Change();
    Load("<Preset version=\"2\"><inputParams count=\"3\" p1=\"3\"/><privInputParams count=\"1\" p0=\"9\"/>"
         "<inputStrings count=\"1\" s0=\"old\"/></Preset>",
         nullptr);
    EXPECT_EQ(Param(1), 3.0);
    EXPECT_EQ(Model().GetBridge().GetPrivateInputParams().GetAt(0).GetValue(), 0.5);
    EXPECT_EQ(Label(), "none");
}

TEST_F(PluginStateTest, HostControllerLockedKeepsMappingsAndProgramChangeSettings)
{
    Make();
    Model().GetMIDIInputDefault().SetValue(false);
    Model().GetProgramChangeChannel().SetValue(2);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(40);
    Params().GetAt(1).SetValue(8.0);
    const std::string state = StateText(nullptr);
    Model().GetProgramChangeChannel().SetValue(5);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(30);
    Params().GetAt(1).SetValue(1.0);

    Load(state, nullptr, false, "host_controller_locked", "true");
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 30);
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 5);
    EXPECT_EQ(Param(1), 8.0) << "the sound still loads";
    Load(state, nullptr);
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 40);
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 2);
}

TEST_F(PluginStateTest, ValuesAtTheirDefaultAreLeftOutOfPresetsButNotOfIncrementalSaves)
{
    Make();
    ASSERT_EQ(Param(2), 0.0);
    EXPECT_EQ(StateText("Preset").find(" p2="), std::string::npos);
    EXPECT_NE(StateText("Undo", true).find(" p2=\"0\""), std::string::npos);
    Params().GetAt(2).SetValue(1.0);
    EXPECT_NE(StateText("Preset").find(" p2=\"1\""), std::string::npos);
}

TEST_F(PluginStateTest, ChoiceOfIOConfigurationsIsSavedOutsidePresetsAndOutOfRangeIsIgnored)
{
    CAudioPluginOptions options;
    options.ioConfigurationChoice = true;
    Make(true, options);
    EXPECT_NE(StateText(nullptr).find("selectedIOConfig=\"-1\""), std::string::npos);
    EXPECT_EQ(StateText("Preset").find("selectedIOConfig"), std::string::npos);
    EXPECT_EQ(StateText("Init").find("selectedIOConfig"), std::string::npos);
    Load("<Preset version=\"4\" selectedIOConfig=\"7\"/>", nullptr);
    EXPECT_EQ(Model().GetSelectedIOConfig().GetValue(), -1) << "the test core offers no alternative";
}

} // namespace
