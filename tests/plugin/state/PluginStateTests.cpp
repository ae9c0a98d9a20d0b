/*
 * Tests how a plug-in's state is written as XML and read back. Make builds a fresh model, Change
 * moves it away from its defaults, StateText saves it and Load applies a text; the tests then
 * compare the text with golden files or check single values. What a load touches depends on the
 * context name, on the stored version and on whether the stream is partial, so most tests load
 * nearly the same text under different conditions. A null context stands for a save or load
 * without a named context.
 */
#include "tests/plugin/PluginStateFixture.h"

#include "math/functions/ConstantFunction.h"
#include "math/functions/ScalarFunctions.h"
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
        // Parameter 0 is left out, as it is the bypass that preset loads skip; it has a test of
        // its own.
        Params().GetAt(1).SetValue(2.5);
        Params().GetAt(2).SetValue(4.0);
        Model().GetBridge().GetPrivateInputParams().GetAt(0).SetValue(7.0);
        Model().GetBridge().GetInputStrings().GetElement(0).SetValue("warm");
        Model().GetProgramChangeChannel().SetValue(3);
        Model().GetCyclePresetsInBank().SetValue(true);
        Model().GetMIDIController().SetMIDIOutForBankSelectEnabled(true);
        // The selection is copied, edited and set as a whole, so its other fields keep their
        // values.
        CPresetSelection selection = Model().GetPresetSelection();
        selection.name = "Crunch";
        selection.path = UserFolder() + "Bank/Crunch.preset";
        Model().SetPresetSelection(selection);
    }

    // The folder is found through __FILE__, so the golden files are read from the source tree at
    // run time.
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
        // An unreadable golden file would otherwise show up as a confusing difference in the state
        // text.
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
    // Confirms that the second Make really gave a model at its defaults, so the 2.5 below can only
    // come from the saved text.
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
    // With this flag clear the mapping number 21 set next is the plug-in's own, and even a
    // complete load without mappings must not replace it.
    Model().GetMIDIInputDefault().SetValue(false);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(21);
    Model().GetMIDIController().SetMIDIOutForInputParamsEnabled(true);
    const std::string onlyVersion = "<Preset version=\"4\"/>";

    // The partial load runs first because it must leave the changed values alone; the complete
    // load after it then has something to reset.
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
    // The fallback is the channel in the user's default settings, not a fixed number.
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
    // Each value here differs from what Change sets: channel 9 against 3, cycling off against on,
    // "Other" against "Crunch". A value that is read by mistake therefore shows.
    const std::string other = "<Preset version=\"4\" progName=\"Other\" currentPresetFilePath=\"x.preset\" "
                              "currentPresetFileRoot=\"1\" MIDIProgramChangeChannel=\"9\" "
                              "cycleNextPrevPresetInBank=\"0\"><inputParams count=\"3\" p1=\"6\"/></Preset>";
    Load(other, "Preset");
    EXPECT_EQ(Param(1), 6.0);
    EXPECT_EQ(Model().GetPresetSelection().name, "Crunch");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 3);
    EXPECT_TRUE(Model().GetCyclePresetsInBank().GetValue());

    // The Preset load left channel 3 and cycling on, so the 9 and the false below come from this
    // load.
    Load(other, "Init");
    EXPECT_EQ(Model().GetPresetSelection().name, "Crunch") << "Init reads no name or path";
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Bank/Crunch.preset");
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 9) << "Init reads the program-change settings";
    EXPECT_FALSE(Model().GetCyclePresetsInBank().GetValue());

    Load(other, nullptr);
    // The name follows the file name in the path, x.preset, and not the stored progName "Other".
    EXPECT_EQ(Model().GetPresetSelection().name, "x");
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "x.preset") << "relative to the user root";
}

TEST_F(PluginStateTest, PresetLoadsLeaveTheLockedBypassAlone)
{
    Make();
    Params().GetAt(0).SetValue(1.0);
    // The same text is loaded twice with only the context changed. Parameter 1 reaching 3 shows
    // that the load took effect and that parameter 0 alone was skipped.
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
    // Private parameters and strings are present in the text but do not belong to version 2. They
    // must end at 0.5 and "none", neither at the stored 9 and "old" nor at the 7 and "warm" from
    // Change.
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
    // Cleared so that the mappings travel with the state; the last load depends on this to bring
    // number 40 back.
    Model().GetMIDIInputDefault().SetValue(false);
    Model().GetProgramChangeChannel().SetValue(2);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(40);
    Params().GetAt(1).SetValue(8.0);
    const std::string state = StateText(nullptr);
    // Each value now differs from the saved one (5 against 2, 30 against 40, 1 against 8), so
    // every check can tell "kept" from "loaded".
    Model().GetProgramChangeChannel().SetValue(5);
    Model().GetMIDIController().GetInputCCSettings().GetAt(1).SetNumber(30);
    Params().GetAt(1).SetValue(1.0);

    Load(state, nullptr, false, "host_controller_locked", "true");
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 30);
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 5);
    EXPECT_EQ(Param(1), 8.0) << "the sound still loads";
    // Without the extra pair the same text restores everything, so the lock holds for one load and
    // is not remembered.
    Load(state, nullptr);
    EXPECT_EQ(Model().GetMIDIController().GetInputCCSettings().GetAt(1).GetNumber(), 40);
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 2);
}

TEST_F(PluginStateTest, ValuesAtTheirDefaultAreLeftOutOfPresetsButNotOfIncrementalSaves)
{
    Make();
    ASSERT_EQ(Param(2), 0.0);
    // The leading space ties the search to the start of an attribute name, so a longer name that
    // ends in p2 does not match.
    EXPECT_EQ(StateText("Preset").find(" p2="), std::string::npos);
    EXPECT_NE(StateText("Undo", true).find(" p2=\"0\""), std::string::npos);
    Params().GetAt(2).SetValue(1.0);
    EXPECT_NE(StateText("Preset").find(" p2=\"1\""), std::string::npos);
}

TEST_F(PluginStateTest, ChoiceOfIOConfigurationsIsSavedOutsidePresetsAndOutOfRangeIsIgnored)
{
    PluginModelOptions options;
    options.ioConfigurationChoice = true;
    Make(true, options);
    // The value -1 means that no alternative is chosen, and it is written even so.
    EXPECT_NE(StateText(nullptr).find("selectedIOConfig=\"-1\""), std::string::npos);
    EXPECT_EQ(StateText("Preset").find("selectedIOConfig"), std::string::npos);
    EXPECT_EQ(StateText("Init").find("selectedIOConfig"), std::string::npos);
    // Index 7 has no configuration behind it, so the load must keep -1 instead of storing it.
    Load("<Preset version=\"4\" selectedIOConfig=\"7\"/>", nullptr);
    EXPECT_EQ(Model().GetSelectedIOConfig().GetValue(), -1) << "the test core offers no alternative";
}

TEST_F(PluginStateTest, TheCoresInternalStateIsSavedInEveryContextAndReadBackIntoTheCore)
{
    // Has to be set before Make, which builds the core according to it.
    coreWithState = true;
    Make();
    StatefulCore().state.level = 7;
    // The cast is needed because a bare nullptr has a type of its own, and the braced list could
    // not settle on one element type.
    for (const char* context : {"Preset", "Init", "Undo", static_cast<const char*>(nullptr)})
        EXPECT_NE(StateText(context).find("<internalDSPState level=\"7\"/>"), std::string::npos)
            << (context != nullptr ? context : "none");
    const std::string saved = StateText(nullptr);
    EXPECT_LT(saved.find("internalDSPState"), saved.find("outputParams")) << "after the inputs, before the outputs";

    // What a load does to a core state at level 7.
    struct Case
    {
        const char* name;
        std::string xml;
        bool partial;
        int level;
        bool handedOver; // the core hears that its state was replaced
    } cases[] = {
        {"stored level", "<Preset version=\"4\"><internalDSPState level=\"3\"/></Preset>", false, 3, true},
        {"missing, complete stream: reset", "<Preset version=\"4\"/>", false, 0, true},
        {"missing, partial stream: kept", "<Preset version=\"4\"/>", true, 7, true},
        {"version 3: left untouched", "<Preset version=\"3\"><internalDSPState level=\"3\"/></Preset>", false, 7,
         false},
        {"version 3, partial stream: read", "<Preset version=\"3\"><internalDSPState level=\"3\"/></Preset>", true,
         3, true},
    };
    // Version 3 is the special case: a complete stream neither reads the stored level 3 nor resets
    // to 0, so 7 stays and the core hears nothing, while a partial stream reads the entry despite
    // its version. A partial stream without the entry keeps 7 too, yet still counts as handed
    // over.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Level and counter are set anew for each row, so no row depends on the one before it.
        StatefulCore().state.level = 7;
        StatefulCore().editorChanges = 0;
        Load(c.xml, nullptr, c.partial);
        EXPECT_EQ(StatefulCore().state.level, c.level);
        // The counter is read only after the hand-over, so the expected 1 covers the load and this
        // call together.
        Model().HandOverLoadedCoreState();
        EXPECT_EQ(StatefulCore().editorChanges, c.handedOver ? 1 : 0);
    }

    // Round trip into a fresh plug-in.
    Make();
    // The flag for the stateful core is still set, so the new plug-in has such a core again, and
    // the level of 7 has to come from the text.
    Load(saved, nullptr);
    EXPECT_EQ(StatefulCore().state.level, 7);
}

TEST_F(PluginStateTest, ACoreWithoutInternalStateWritesNoEntryAndIgnoresOne)
{
    Make();
    EXPECT_EQ(StateText(nullptr).find("internalDSPState"), std::string::npos);
    // The parameters follow the unknown entry, so p1 arriving as 2 shows that reading goes on past
    // it.
    Load("<Preset version=\"4\"><internalDSPState level=\"3\"/><inputParams count=\"3\" p1=\"2\"/></Preset>",
         nullptr);
    EXPECT_EQ(Param(1), 2.0);
}

TEST_F(PluginStateTest, EachStoredCurveIsProbedForItsTypeBeforeItIsRead)
{
    using Orvel::Math::CConstantFunction;
    using Orvel::Math::IFunction;
    Make();
    // A reference into the current model: it would dangle after another Make, so the rows below
    // reuse this one model.
    auto& curve = Model().GetBridge().GetInputCurves().GetElement(0);
    auto stateWith = [&](const IFunction& function)
    {
        curve.SetValue(function);
        return StateText(nullptr);
    };
    // Each call leaves its function in the curve as a side effect; the loop sets the curve again
    // before every load.
    const std::string constant4 = stateWith(CConstantFunction(4.0));
    const std::string identity = stateWith(*Orvel::Math::GetIdentityFunction());
    const std::string without = "<Preset version=\"4\"/>";

    struct Case
    {
        const char* name;
        // Some rows bind this to a temporary written inside the braces, which then lives as long
        // as the array. A constructor for Case would end that and leave the reference dangling.
        const IFunction& before;
        const std::string& xml;
        bool partial;
        const IFunction& type; // a curve of the type the curve has after the load
        double at03;      // its value at 0.3
    };
    const CConstantFunction constant;
    const IFunction& id = *Orvel::Math::GetIdentityFunction();
    const Case cases[] = {
        {"same type: read into the current curve", CConstantFunction(1.0), constant4, false, constant, 4.0},
        {"other type: a curve of the stored type", CConstantFunction(1.0), identity, false, id, 0.3},
        {"back to a constant", id, constant4, false, constant, 4.0},
        {"missing, complete stream: the default curve", CConstantFunction(2.0), without, false, constant, 0.0},
        {"missing, partial stream: kept", CConstantFunction(2.0), without, true, constant, 2.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The starting curve decides what a load has to do. In the second row a constant 1.0 meets
        // a stored identity: only a replaced curve returns 0.3 at 0.3, as a constant would return
        // the same value everywhere. In the first row the type already fits and only the value
        // moves from 1.0 to 4.0.
        curve.SetValue(c.before);
        Load(c.xml, nullptr, c.partial);
        // CreateValue returns a new object that the caller has to delete, hence the unique_ptr.
        const std::unique_ptr<IFunction> after(curve.CreateValue());
        ASSERT_NE(after, nullptr);
        // The type ids are compared by their text, as equal ids need not share one address.
        EXPECT_STREQ(after->GetTypeId(), c.type.GetTypeId());
        EXPECT_DOUBLE_EQ(after->Evaluate(0.3), c.at03);
    }
}

} // namespace
