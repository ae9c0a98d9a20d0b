/*
 * Exercises a plug-in model's presets manager against real files in the fixture's factory and user
 * folders. The folders are read while the model is built, so tests write their files first and
 * call Make() afterwards; files damaged later stay listed but no longer load. The value of
 * parameter 1 tells which preset was loaded. Positions are flat indices that count the factory
 * presets first and the user presets after them, and banks are ranges of that same index.
 */
#include "tests/common/WaitFor.h"
#include "tests/plugin/PluginStateFixture.h"

#include "datamodel/processing/MIDIEvent.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Orvel::Audio::Plugin;
using namespace std::chrono_literals;
using Orvel::Tests::WaitFor;

namespace
{

namespace fs = std::filesystem;

class PresetsTest : public Orvel::Tests::PluginStateFixture
{
protected:
    // A preset file whose "Gain" is `gain`: which preset is loaded shows in the parameter.
    void Preset(const std::string& path, double gain)
    {
        // std::to_string writes six decimals, so whole gains such as 5.0 come back exactly and can
        // be compared with EXPECT_EQ.
        WriteText(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Preset version=\"4\"><inputParams "
                        "count=\"3\" p1=\"" +
                            std::to_string(gain) + "\"/></Preset>\n");
    }

    // 10 factory presets (gain 0.0 .. 0.9, "F0" .. "F9"); user presets in
    // "A" (2: gain 1, 2), "B" (none) and 3 loose files (gain 3, 4, 5).
    void MakeBanks()
    {
        // One digit each, so order by name is also numeric order.
        for (int i = 0; i < 10; ++i)
            Preset(FactoryFolder() + "F" + std::to_string(i) + ".preset", i / 10.0);
        Preset(UserFolder() + "A/a1.preset", 1.0);
        Preset(UserFolder() + "A/a2.preset", 2.0);
        // An empty folder is still a bank of its own; several expectations on bank numbers depend
        // on it.
        fs::create_directories(UserFolder() + "B");
        Preset(UserFolder() + "l1.preset", 3.0);
        Preset(UserFolder() + "l2.preset", 4.0);
        Preset(UserFolder() + "l3.preset", 5.0);
        WriteText(UserFolder() + "upper.PRESET", "<Preset version=\"4\"/>");
        // Comes last because the new model scans the folders as they are at this moment.
        Make();
    }

    int Index() { return presets->GetCurrentPresetIndex(); }
};

TEST_F(PresetsTest, TheBankLayout)
{
    MakeBanks();
    ASSERT_EQ(presets->GetFactoryPresets().GetCount(), 10);
    ASSERT_NE(plugin->GetFactoryPresets(), nullptr) << "the plug-in offers the product's presets to its host";
    EXPECT_EQ(plugin->GetFactoryPresets()->GetCount(), 10);
    ASSERT_EQ(presets->GetUserPresets().GetCount(), 5) << "an upper-case extension is no preset";
    // One start for each user bank: A follows the 10 factory presets, B follows A's two (10 + 2 =
    // 12), and since B is empty the loose files start at 12 as well.
    EXPECT_EQ(presets->GetBankStarts(), (std::vector<int>{10, 12, 12}));
    const char* names[] = {"a1", "a2", "l1", "l2", "l3"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(presets->GetUserPresets().GetAt(i).GetName(), names[i]);

    const auto& tree = presets->GetUserPresetsFolder();
    EXPECT_STREQ(tree.GetName(), "User Presets");
    ASSERT_EQ(tree.GetFolders().GetCount(), 2);
    EXPECT_STREQ(tree.GetFolders().GetAt(0).GetName(), "A");
    EXPECT_EQ(tree.GetFolders().GetAt(0).GetItems().GetCount(), 2);
    EXPECT_EQ(tree.GetFolders().GetAt(1).GetItems().GetCount(), 0);
    ASSERT_EQ(tree.GetItems().GetCount(), 3);
    // The folder tree refers to presets by position in the user list, not by flat index: l1 is 2
    // here but 12 in the flat list.
    EXPECT_EQ(tree.GetItems().GetAt(0), 2) << "positions in the user list";

    struct Case
    {
        // Index 14 is the third loose file: 14 - 12 = 2 in bank 3. Index 12 belongs to bank 3 and
        // not to the empty bank 2 that starts at the same place. -1 and 15 lie outside the 15
        // presets and have no bank.
        int index, bank, indexInBank;
    } cases[] = {{-1, -1, -1}, {3, 0, 3}, {10, 1, 0}, {11, 1, 1}, {12, 3, 0}, {14, 3, 2}, {15, -1, -1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(presets->GetBankOfIndex(c.index), c.bank) << c.index;
        // Only real positions are loaded, so that the selection the load leaves behind can be
        // compared with the same bank and offset.
        if (c.index >= 0 && c.index < 15)
        {
            ASSERT_TRUE(presets->GetUserPresets().GetCount() > 0);
            presets->LoadByIndex(c.index);
            EXPECT_EQ(Model().GetPresetSelection().bank, c.bank) << c.index;
            EXPECT_EQ(Model().GetPresetSelection().indexInBank, c.indexInBank) << c.index;
        }
    }
}

// A model answers for its presets from its construction on: no step after it
// installs anything, and the lists are already scanned.
TEST_F(PresetsTest, AModelAnswersForItsPresetsFromItsConstructionOn)
{
    Preset(FactoryFolder() + "F0.preset", 0.0);
    Preset(FactoryFolder() + "Bank/F1.preset", 0.1);
    Preset(UserFolder() + "u0.preset", 3.0);
    Orvel::Audio::Plugin::PluginFromCoreSettings record;
    record.core = new Orvel::Tests::CTestFilter(2, 2);
    CAudioPluginInternalsBase model(record, *settings, "App");

    IPresetsManager* manager = model.GetPresetsManager();
    ASSERT_NE(manager, nullptr);
    // The manager is the model seen through another interface, so it has no lifetime of its own
    // and must not be used after the model is gone.
    EXPECT_EQ(manager, static_cast<IPresetsManager*>(&model)) << "one of the model's own faces";
    ASSERT_EQ(manager->GetFactoryPresets().GetCount(), 2);
    EXPECT_STREQ(manager->GetFactoryPresets().GetAt(0).GetName(), "F1") << "sub-folders first";
    EXPECT_EQ(manager->GetFactoryPresetsFolder().GetFolders().GetCount(), 1);
    ASSERT_EQ(manager->GetUserPresets().GetCount(), 1);
    EXPECT_STREQ(manager->GetUserPresets().GetAt(0).GetName(), "u0");
    // Having presets in the lists selects none of them: the index stays -1 until one is loaded.
    EXPECT_EQ(manager->GetCurrentPresetIndex(), -1);

    CGUIConnections connections;
    model.FillGUIConnections(connections);
    EXPECT_EQ(connections.GetPresetsManager(), manager);
}

// The automatic default-preset mode (option 4 = 2) becomes 1 when the last
// factory preset named "Default" lies under a folder whose name begins with
// "Factory", else 0; a mode of 0 or 1 stays as it is.
TEST_F(PresetsTest, TheAutomaticDefaultPresetModeFollowsTheFactoryDefault)
{
    // "Last" means last in the scanned list. Zeta comes after Factory Presets, so its Default
    // decides and gives 0; Alpha comes before Factory, so there the Factory one decides and gives
    // 1.
    struct Case
    {
        const char* what;
        unsigned option;
        std::vector<std::string> files; // under the factory presets folder
        int mode;
    } cases[] = {
        {"no factory presets", 2, {}, 0},
        {"no Default among them", 2, {"Factory Presets/Clean.preset"}, 0},
        {"a Default at the top", 2, {"Default.preset"}, 0},
        {"a Default in Factory Presets", 2, {"Factory Presets/Default.preset"}, 1},
        {"a Default in another Factory folder", 2, {"FactoryBank/Default.preset"}, 1},
        {"a Default in a folder named otherwise", 2, {"Bank/Default.preset"}, 0},
        {"the last Default decides", 2, {"Factory Presets/Default.preset", "Zeta/Default.preset"}, 0},
        {"the last Default decides, in Factory", 2, {"Alpha/Default.preset", "Factory/Default.preset"}, 1},
        {"a mode of 1 stays", 1, {}, 1},
        {"a mode of 0 stays", 0, {"Factory Presets/Default.preset"}, 0},
    };
    for (const Case& c : cases)
    {
        // The previous case's model goes before its factory folder is wiped, and each case then
        // sees only its own files.
        plugin.reset();
        fs::remove_all(FactoryFolder());
        fs::create_directories(FactoryFolder());
        for (const std::string& file : c.files)
            Preset(FactoryFolder() + file, 2.0);
        PluginModelOptions options;
        options.defaultPresetMode = c.option;
        Make(true, options);
        EXPECT_EQ(presets->GetDefaultPresetMode(), c.mode) << c.what;
        EXPECT_EQ(presets->GetFactoryPresets().GetCount(), static_cast<int>(c.files.size())) << c.what;
    }
}

TEST_F(PresetsTest, StepsWrapAroundTheListOrCycleInTheBank)
{
    MakeBanks();
    // 14 is the last of the 15 presets, so one step forward wraps to 0 and one step back from
    // there returns to 14.
    presets->LoadByIndex(14);
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Param(1), 0.0);
    presets->LoadPreviousPreset();
    EXPECT_EQ(Index(), 14);
    EXPECT_EQ(Param(1), 5.0);
    // The name is handed over as an array the caller must free with delete[], which the unique_ptr
    // does.
    std::unique_ptr<char[]> name(presets->GetCurrentPresetName());
    EXPECT_STREQ(name.get(), "l3");

    // From here on a step stays inside the bank of the current preset: A covers 10 and 11, the
    // factory bank 0 to 9.
    Model().GetCyclePresetsInBank().SetValue(true);
    presets->LoadByIndex(11);
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 10) << "the last of bank A goes back to its first";
    presets->LoadPreviousPreset();
    EXPECT_EQ(Index(), 11);
    presets->LoadByIndex(9);
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 0) << "the factory bank cycles in itself";

    presets->StepBanks(1);
    EXPECT_EQ(Index(), 10) << "bank 1 starts at A";
    presets->StepBanks(1);
    EXPECT_EQ(Index(), 12) << "bank 2 (the empty B) starts where the loose files do";
    // The current preset, 12, counts as part of bank 3, so a single step is enough to go past the
    // last user bank and wrap to 0.
    presets->StepBanks(1);
    EXPECT_EQ(Index(), 0) << "past the last user bank: the factory bank";
}

// Files damaged after the folders were read, or another program's: stepping passes over
// them to the next preset that loads, in either direction and inside a cycling bank, and stops after
// one round when none loads.
TEST_F(PresetsTest, SteppingPassesOverPresetsThatDoNotLoad)
{
    MakeBanks();
    // Overwritten after the scan: a2 (index 11) and l1 (index 12) keep their places in the list,
    // and the failure shows only when a step tries to load them.
    WriteText(UserFolder() + "A/a2.preset", "\x89PNG not a preset");
    WriteText(UserFolder() + "l1.preset", "<Preset version=\"4\"><inputParams");
    presets->LoadByIndex(10);
    ASSERT_EQ(Param(1), 1.0);
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 13) << "a2 and l1 passed over";
    EXPECT_EQ(Param(1), 4.0);
    // The way back meets the same two files in reverse, 12 and then 11, before a1 loads.
    presets->LoadPreviousPreset();
    EXPECT_EQ(Index(), 10);
    EXPECT_EQ(Param(1), 1.0);
    // Another program's preset, well-formed, is passed over as well.
    WriteText(UserFolder() + "l2.preset",
              "<?xml version=\"1.0\"?>\n<Preset program=\"Tidewell\" version=\"4\">"
              "<inputParams count=\"3\" p1=\"7\"/></Preset>\n");
    // The skipped l2 is readable and carries a gain of 7, so a parameter of 7.0 would show that it
    // had been applied after all.
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 14) << "a2, l1 and the other program's l2 passed over";
    EXPECT_EQ(Param(1), 5.0);
    presets->LoadByIndex(10);

    Model().GetCyclePresetsInBank().SetValue(true);
    // Bank A has only 10 and 11. The step tries 11, fails, wraps to 10 and loads a1 again.
    presets->LoadNextPreset();
    EXPECT_EQ(Index(), 10) << "bank A's other preset is the damaged one: back to a1";
    EXPECT_EQ(Param(1), 1.0);

    Model().GetCyclePresetsInBank().SetValue(false);
    // Damages the .preset files under root, factory and user ones alike, so that a whole round
    // finds nothing to load. The step must still come to an end.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".preset")
            WriteText(entry.path().string(), "not a preset");
    // No preset file in this test held a gain of 6.0, so finding it afterwards proves that nothing
    // was loaded.
    Params().GetAt(1).SetValue(6.0);
    presets->LoadNextPreset();
    EXPECT_EQ(Param(1), 6.0) << "nothing loads: the state stays";
}

TEST_F(PresetsTest, WithNoPresetsSteppingLoadsNothing)
{
    Make();
    Params().GetAt(1).SetValue(6.0);
    presets->LoadNextPreset();
    // Stepping through an empty list leaves the index at 0, not -1. An index of 0 is therefore no
    // proof that a preset exists; here indexInBank is what tells.
    EXPECT_EQ(Index(), 0);
    EXPECT_EQ(Model().GetPresetSelection().bank, 0);
    EXPECT_EQ(Model().GetPresetSelection().indexInBank, -1);
    EXPECT_EQ(Param(1), 6.0);
}

TEST_F(PresetsTest, TheUserDefaultAtTheTopIsPreferredToTheFactoryDefault)
{
    Preset(FactoryFolder() + "Default.preset", 2.0);
    // A Default counts as the user default only directly in the user folder; this one must lose to
    // the factory's 2.0.
    Preset(UserFolder() + "Sub/Default.preset", 3.0);
    Make();
    EXPECT_EQ(Param(1), 2.0) << "a user default in a sub-folder does not count";
    Preset(UserFolder() + "Default.preset", 4.0);
    // A second model is needed because the default is chosen and loaded while the model is built,
    // and the new file did not exist then.
    Make();
    EXPECT_EQ(Param(1), 4.0) << "the plug-in starts from the user default";
    EXPECT_EQ(Model().GetPresetSelection().initPath, UserFolder() + "Default.preset");
    std::unique_ptr<char[]> name(presets->GetCurrentPresetName());
    EXPECT_STREQ(name.get(), "Default");
}

TEST_F(PresetsTest, TheUserDefaultIsSavedInTheInitContext)
{
    Make();
    Params().GetAt(1).SetValue(7.0);
    // Saved as part of the init context besides the parameters, so the value must be found both in
    // the file and in the next model built from it.
    Model().GetProgramChangeChannel().SetValue(4);
    ASSERT_TRUE(presets->SaveAsUserDefault());
    const std::string text = ReadText(UserFolder() + "Default.preset");
    EXPECT_NE(text.find("progName=\"Default\""), std::string::npos) << text;
    EXPECT_NE(text.find("MIDIProgramChangeChannel=\"4\""), std::string::npos);
    EXPECT_EQ(text.find("selectedIOConfig"), std::string::npos);
    ASSERT_NE(presets->GetDefaultPreset(), nullptr);

    // Saving without a context to the user default's path writes "Init" too; a plain preset does not.
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "Default.preset").c_str(), nullptr));
    EXPECT_NE(ReadText(UserFolder() + "Default.preset").find("progName"), std::string::npos);
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "Plain.preset").c_str(), nullptr));
    EXPECT_EQ(ReadText(UserFolder() + "Plain.preset").find("progName"), std::string::npos);
    EXPECT_EQ(Model().GetPresetSelection().name, "Plain");
    // A saved preset joins the list at once, without a new scan by Make(). There are no factory
    // presets here, so Default is 0 and Plain is 1.
    EXPECT_EQ(Index(), 1) << "Default, Plain";

    // The rebuilt model starts from the saved default: the gain of 7.0 and the channel 4 can only
    // come from the file.
    Make();
    EXPECT_EQ(Param(1), 7.0);
    EXPECT_EQ(Model().GetProgramChangeChannel().GetValue(), 4);
    presets->ClearUserDefault();
    EXPECT_FALSE(fs::exists(UserFolder() + "Default.preset"));
    EXPECT_EQ(presets->GetDefaultPreset(), nullptr);
    presets->ClearUserDefault(); // a missing file is no error
}

TEST_F(PresetsTest, WhetherPresetsHoldTheStateIsTheProductsChoice)
{
    const struct
    {
        bool stateInPresets;
        bool holdsGain;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases)
    {
        PluginModelOptions options;
        // flag1 decides whether a saved preset carries the parameter values.
        options.flag1 = c.stateInPresets;
        Make(true, options);
        Params().GetAt(1).SetValue(6.0);
        const std::string path = UserFolder() + "Mine.preset";
        ASSERT_TRUE(presets->SavePreset(path.c_str(), nullptr)) << c.stateInPresets;
        const std::string text = ReadText(path);
        EXPECT_NE(text.find("<Preset"), std::string::npos) << text;
        // Without the state the save still succeeds and writes a Preset element, only with no
        // inputParams in it. The second round overwrites the first round's file, so the values
        // must also be gone from there.
        EXPECT_EQ(text.find("inputParams") != std::string::npos, c.holdsGain) << text;
        EXPECT_EQ(Model().GetPresetSelection().name, "Mine");
    }
}

TEST_F(PresetsTest, FilesThatAreNoPresetsLoadNothing)
{
    Make();
    Params().GetAt(1).SetValue(6.0);
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "Mine.preset").c_str(), nullptr));
    WriteText(UserFolder() + "other.xml", "<?xml version=\"1.0\"?><Settings version=\"4\"/>");
    WriteText(UserFolder() + "broken.preset", "<Preset version=\"4\"><inputParams");
    // Moves the gain away from the 6.0 saved in Mine, so a load that wrongly applied something, or
    // fell back to the last preset, would show.
    Params().GetAt(1).SetValue(8.0);
    // Four ways to be no preset: another root element, XML that breaks off, a file that does not
    // exist and a folder.
    const std::string paths[] = {UserFolder() + "other.xml", UserFolder() + "broken.preset",
                                 UserFolder() + "missing.preset", UserFolder()};
    for (const std::string& path : paths)
    {
        EXPECT_FALSE(presets->LoadPreset(path.c_str(), nullptr)) << path;
        EXPECT_EQ(Param(1), 8.0) << path;
        EXPECT_EQ(Model().GetPresetSelection().name, "Mine") << path;
        EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Mine.preset") << path;
    }
    // The same call accepts a good file, so the refusals above come from the files and not from
    // the state of the manager.
    EXPECT_TRUE(presets->LoadPreset((UserFolder() + "Mine.preset").c_str(), nullptr));
    EXPECT_EQ(Param(1), 6.0);
}

TEST_F(PresetsTest, AFailedSaveKeepsTheOldFileAndTheOldName)
{
    Make();
    Params().GetAt(1).SetValue(6.0);
    const std::string path = UserFolder() + "Keep.preset";
    ASSERT_TRUE(presets->SavePreset(path.c_str(), nullptr));
    const std::string before = ReadText(path);
    // Makes "Other" the current preset. If the failed save below renamed the selection to "Keep",
    // the name would give it away.
    ASSERT_TRUE(presets->SavePreset((UserFolder() + "Other.preset").c_str(), nullptr));

    // Files may not grow past a few bytes: the new text cannot be written.
    Params().GetAt(1).SetValue(9.0);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored, the write fails with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    tight.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const bool saved = presets->SavePreset(path.c_str(), nullptr);
    // The limit holds for the whole process, so it is lifted before the checks, which read files
    // and may report failures.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    // The old text must survive in full, so a save may not truncate the target before the new text
    // is known to be written.
    EXPECT_EQ(ReadText(path), before);
    EXPECT_EQ(Model().GetPresetSelection().name, "Other");
    EXPECT_EQ(Model().GetPresetSelection().path, UserFolder() + "Other.preset");
    EXPECT_FALSE(presets->SavePreset((UserFolder() + "no/such/folder/x.preset").c_str(), nullptr) &&
                 fs::exists(UserFolder() + "no"));
}

TEST_F(PresetsTest, AProgramChangeSelectsAPresetThroughTheTimer)
{
    MakeBanks();
    Model().GetProgramChangeChannel().SetValue(0);
    Model().GetMIDIProcessor().SetProgramChangeChannel(0);
    Orvel::Audio::MIDI::CMIDIEvent event, last;
    // Hands raw MIDI bytes to the processor as one input event. `event` is reused, so its size is
    // set anew for each message.
    auto feed = [&](std::initializer_list<int> bytes)
    {
        event.SetSize(static_cast<int>(bytes.size()));
        int i = 0;
        for (int b : bytes)
            event.GetData()[i++] = static_cast<unsigned char>(b);
        Model().GetMIDIProcessor().ProcessMIDIInputEvent(event, last);
    };
    // The timer carries the program changes out whenever its thread is scheduled.
    feed({0xC1, 3}); // no bank select yet: the factory bank
    // 0xC1 is a program change on channel 2, as the low four bits count channels from 0. Program 3
    // of the factory bank is index 3.
    ASSERT_TRUE(WaitFor([&] { return Index() == 3; }, 10000ms));
    // Controller 32 is the low part of a bank select. It moves nothing by itself; the program
    // change that follows uses it: bank 1 starts at 10, and program 1 gives 10 + 1 = 11.
    feed({0xB1, 32, 1}); // bank 1 (A) on channel 2
    feed({0xC1, 1});     // its second preset
    ASSERT_TRUE(WaitFor([&] { return Index() == 11; }, 10000ms));
    // Waited for separately: the load happens on another thread, so seeing the index change is not
    // taken as proof that the parameter has followed.
    EXPECT_TRUE(WaitFor([&] { return LockedParam(1) == 2.0; }, 10000ms));
    // These queries count channels from 1, so status byte 0xC1 is found under 2.
    EXPECT_EQ(presets->GetChannelProgram(2), 1);
    EXPECT_EQ(presets->GetChannelBank(2), 1);

    // The arguments are bank, program and channel, with programs counted from 0: bank A accepts 0
    // and 1. With A, B and the loose files, 3 is the highest bank.
    EXPECT_FALSE(presets->SelectProgram(1, 2, 2)) << "bank A holds two presets";
    EXPECT_FALSE(presets->SelectProgram(4, 0, 2)) << "no fourth user bank";
    EXPECT_FALSE(presets->SelectProgram(-1, 0, 2));
    EXPECT_TRUE(presets->SelectProgram(0, 3, 0));
    EXPECT_EQ(Index(), 3);
}

TEST_F(PresetsTest, WithoutADocumentsFolderThereAreNoUserPresetsAndNoRelativePaths)
{
    Preset(FactoryFolder() + "F.preset", 0.5);
    Make(false);
    EXPECT_EQ(UserFolder(), "");
    EXPECT_EQ(presets->GetUserPresets().GetCount(), 0);
    EXPECT_FALSE(presets->SaveAsUserDefault());
    // With no user folder, the save must not fall back to the working directory, which is where
    // this relative name points.
    EXPECT_FALSE(fs::exists("Default.preset"));
    EXPECT_EQ(CPluginState::ResolvePresetPath(Model(), "Bank/x.preset", 1), FactoryFolder() + "Bank/x.preset")
        << "only the factory root is left";
}

} // namespace
