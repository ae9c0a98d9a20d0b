// The presets menu, the program-change sub-menu and the skin listing, as the native
// menus read back as lines (tests/common/MenuText.h).

#include "tests/common/MenuText.h"
#include "tests/plugingui/PluginGUIFixture.h"

#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/windows/Menus.h"
#include "datamodel/description/ProductInfo.h"
#include "plugin/midi/MIDIController.h"

#include <filesystem>

namespace Orvel::Tests
{
namespace
{

using Audio::Plugin::CAudioPluginSkinGUI;

// Each test writes files, builds a native menu and reads it back with MenuLines as plain strings.
// In those strings two leading spaces mean one sub-menu level, "(off)" a disabled entry, "[x]" a
// checked one and "---" a separator.
class PresetMenusTest : public PluginGUIFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. Both preset folders are then created, so a test that writes
        // no preset still has directories to scan.
        PluginGUIFixture::SetUp();
        std::filesystem::create_directories(FactoryFolder());
        std::filesystem::create_directories(UserFolder());
    }

    // The content is only a root element, because these tests look at names and folders.
    // "P.preset" shows up as "P".
    void Preset(const std::string& path) { WriteText(path, "<Preset/>"); }

    // The closing block of the presets menu when no preset is loaded and the clipboard is empty,
    // hence Revert, Save and Paste disabled.
    const std::vector<std::string> kCommands = {"Load...", "Revert (off)", "Save (off)", "Save As...", "---", "Copy",
                                                "Paste (off)", "---", "Save As User Default", "Clear User Default"};
};

TEST_F(PresetMenusTest, WithoutPresetsTheMenuOpensWithADisabledNone)
{
    MakeGUI();
    // The clipboard is shared with the rest of the desktop session, so leftover content could
    // enable Paste and change the expected tail.
    ASSERT_TRUE(GUI::GetSystemClipboard().Clear());
    GUI::CPopupMenu menu;
    gui->BuildPresetsMenu(menu);
    std::vector<std::string> lines = MenuLines(menu.GetHandle());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "(None) (off)");
    EXPECT_EQ(lines[1], "---");
    // The ten commands are counted back from the end, so entries between the "(None)" head and the
    // commands don't affect this comparison.
    const std::vector<std::string> tail(lines.end() - static_cast<long>(kCommands.size()), lines.end());
    EXPECT_EQ(tail, kCommands);

    // An empty folder shows a sub-menu with a disabled "(None)".
    Core::Folder<int> empty("Factory");
    GUI::CPopupMenu folderMenu;
    const auto& list = presets->GetFactoryPresets();
    // The return value counts presets, not menu lines: it is 0 here although a folder line and a
    // "(None)" line were added.
    EXPECT_EQ(gui->AppendPresetFolder(folderMenu, empty, list, -1, 0, 0, -1), 0);
    EXPECT_EQ(MenuLines(folderMenu.GetHandle()), (std::vector<std::string>{"Factory", "  (None) (off)"}));
}

TEST_F(PresetMenusTest, ProgramChangeNumbersBanksAndProgramsAndChecksTheCurrentPreset)
{
    // Three folders with one preset each, plus two loose presets below, show that a folder gets
    // its own bank while loose presets share one.
    for (const char* folder : {"A", "B", "C"})
        Preset(UserFolder() + folder + "/" + folder + "1.preset");
    Preset(UserFolder() + "P.preset");
    Preset(UserFolder() + "Q.preset");
    MakeGUI();
    presets->RefreshPresets();
    // Loading B1 makes it the current preset, so both its own line and the line of its folder B
    // must carry the check mark.
    ASSERT_TRUE(presets->LoadPreset((UserFolder() + "B/B1.preset").c_str(), nullptr));
    Core::TIValue<int>* channel = gui->GetConnections().GetProgramChangeChannel();
    ASSERT_NE(channel, nullptr);

    // A channel of 0 switches numbering on. Banks count from 1 and programs from 0: B is the
    // second folder, so B1 is 002/000, and the loose P and Q follow the folders as 004/000 and
    // 004/001.
    channel->SetValue(0);
    GUI::CPopupMenu numbered;
    gui->BuildPresetsMenu(numbered);
    std::vector<std::string> lines = MenuLines(numbered.GetHandle());
    const std::vector<std::string> head(lines.begin(), lines.begin() + 8);
    EXPECT_EQ(head,
              (std::vector<std::string>{"001 - A", "  001/000 - A1", "002 - B [x]", "  002/000 - B1 [x]",
                                        "003 - C", "  003/000 - C1", "004/000 - P", "004/001 - Q"}));

    // With -1 the number prefixes disappear, but the check marks on B and B1 stay.
    channel->SetValue(-1);
    GUI::CPopupMenu plain;
    gui->BuildPresetsMenu(plain);
    lines = MenuLines(plain.GetHandle());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"A", "  A1", "B [x]", "  B1 [x]"}));
}

TEST_F(PresetMenusTest, ABankNumbersOnly128Programs)
{
    // Starting at 1000 gives every name four digits, so sorting by text equals sorting by number,
    // from p1000 to p1129.
    for (int i = 0; i < 130; ++i)
        Preset(UserFolder() + "p" + std::to_string(1000 + i) + ".preset");
    MakeGUI();
    presets->RefreshPresets();
    GUI::CPopupMenu menu;
    const int count = gui->AppendPresetFolderContent(menu, presets->GetUserPresetsFolder(), presets->GetUserPresets(),
                                                     1, 0, 0, -1, true);
    // All 130 presets are counted and listed, including the two that get no number.
    EXPECT_EQ(count, 130);
    const std::vector<std::string> lines = MenuLines(menu.GetHandle());
    ASSERT_EQ(lines.size(), 130u);
    // Programs run from 0 to 127. The 128th preset, p1127, takes the last number; p1128 appears
    // without one instead of opening bank 002.
    EXPECT_EQ(lines[127], "001/127 - p1127");
    EXPECT_EQ(lines[128], "p1128");
    EXPECT_EQ(lines[129], "p1129");
}

TEST_F(PresetMenusTest, ProgramChangeSubMenuAndWhoKeepsTheChannel)
{
    for (const char* host : {"App", "SelfBuiltin"})
    {
        Make(true, {}, host);
        gui = dynamic_cast<CAudioPluginSkinGUI*>(Model().GetGUI());
        ASSERT_NE(gui, nullptr);
        Core::TIValue<int>* channel = gui->GetConnections().GetProgramChangeChannel();
        ASSERT_NE(channel, nullptr);
        channel->SetValue(-1);
        // The global value is reset on each pass. Otherwise the 16 stored by the "App" pass would
        // still be there when "SelfBuiltin" expects -1.
        Globals().SetProgramChangeChannel(-1);

        GUI::CPopupMenu menu;
        gui->BuildPresetsMenu(menu);
        std::vector<std::string> lines = MenuLines(menu.GetHandle());
        auto start = std::find(lines.begin(), lines.end(), "MIDI Program Change");
        ASSERT_NE(start, lines.end());
        EXPECT_EQ(start[1], "  Disabled [x]");
        EXPECT_EQ(start[2], "  All Channels");
        // Channel n stands n + 2 lines below the heading, after "Disabled" and "All Channels", so
        // channel 16 is at 2 + 16 = 18.
        EXPECT_EQ(start[18], "  Channel 16");
        EXPECT_EQ(start[20], "  Send Bank Select Events (off)");
        EXPECT_EQ(start[21], "  Send Program Change Events (off)");

        // The sub-menu is the first one after the presets; choose "Channel 16".
        WinUi::HMENU sub = nullptr;
        for (int i = 0; i < menu.GetItemCount() && sub == nullptr; ++i)
        {
            WinUi::MENUITEMINFOW info;
            // Windows requires cbSize to be filled in before the call. The mask asks only for the
            // sub-menu handle, which is null for an ordinary entry, and the third argument 1
            // selects by position.
            info.cbSize = sizeof info;
            info.fMask = WinUi::MIIM_SUBMENU;
            WinUi::GetMenuItemInfoW(menu.GetHandle(), WinUi::UINT(i), 1, &info);
            sub = info.hSubMenu;
        }
        ASSERT_NE(sub, nullptr);
        WinUi::MSG message{};
        message.message = WinUi::WM_MENUCOMMAND;
        // WM_MENUCOMMAND carries the zero-based position in wParam and the menu handle in lParam.
        // The stored value is the position minus one: "Disabled" at 0 matches -1, and "Channel 16"
        // at 17 gives 16.
        message.wParam = 17;
        message.lParam = reinterpret_cast<WinUi::LPARAM>(sub);
        EXPECT_EQ(GUI::CMenuBase::HandleMenuCommand(message), 17);
        EXPECT_EQ(channel->GetValue(), 16) << host;
        // Both hosts change the channel of their own GUI, but only "App" also writes the choice to
        // the global settings.
        EXPECT_EQ(Globals().GetProgramChangeChannel(), std::string(host) == "App" ? 16 : -1) << host;

        GUI::CPopupMenu again;
        gui->BuildPresetsMenu(again);
        lines = MenuLines(again.GetHandle());
        start = std::find(lines.begin(), lines.end(), "MIDI Program Change");
        ASSERT_NE(start, lines.end());
        EXPECT_EQ(start[18], "  Channel 16 [x]");
        // The two event entries were disabled while the channel was -1 and become available once a
        // channel is chosen.
        EXPECT_EQ(start[20], "  Send Bank Select Events");
    }
}

TEST_F(PresetMenusTest, SkinFoldersListXmlFilesByTitleWithSingleSkinFoldersFlattened)
{
    const std::string folder = (root / "skins").string();
    for (const char* file : {"a.xml", "dark/dark.xml", "pack/one.xml", "pack/two.xml", "pack/deep/three.xml",
                             "SKIN.XML", "notes.txt", "my.skin.xml"})
        WriteText(folder + "/" + file, "<SKIN/>");
    Audio::Plugin::CSkinFolder tree;
    // The five are a, dark, one, two and my.skin. The text file, SKIN.XML and the file two levels
    // down in pack/deep are left out.
    EXPECT_EQ(Audio::Plugin::ListSkinFolder(folder, tree, true), 5);

    MakeGUI();
    GUI::CPopupMenu menu;
    EXPECT_EQ(gui->AppendSkinFolderTree(menu, tree), 5);
    EXPECT_EQ(MenuLines(menu.GetHandle()),
              (std::vector<std::string>{"Pack", "  One", "  Two", "A", "Dark", "My.skin"}));
    // Dark counts among the root's own items because its folder holds a single skin, yet its path
    // still points into that folder. Titles drop only the last extension, so my.skin.xml becomes
    // "My.skin".
    ASSERT_EQ(tree.GetItems().GetCount(), 3);
    EXPECT_EQ(tree.GetItems().GetAt(1).path, folder + "/dark/dark.xml");

    // Without exploring, only the files of the folder itself.
    Audio::Plugin::CSkinFolder flat;
    EXPECT_EQ(Audio::Plugin::ListSkinFolder(folder, flat, false), 2);
}


TEST_F(PresetMenusTest, MainMenuSkinEntriesFollowTheGlobalSkinAndTheMaker)
{
    WriteText(UserSkinsFolder() + "mine.xml", kDefaultSkin);
    MakeGUI();
    struct Case
    {
        const char* name;
        bool useGlobal;
        const char* maker;
    };
    const Case cases[] = {{"global skin, another maker", true, "Somebody"}, {"own skin, the maker", false, "Zentrik"}};
    const Audio::Plugin::CGUIConnections original = gui->GetConnections();
    for (const Case& c : cases)
    {
        Audio::Plugin::CGUIConnections record = original;
        DataModel::Objects::CProductInfo product(c.maker, "Plug", "1.0");
        // The record points at a product that lives for one pass of the loop, so the original
        // connections are put back after the last pass.
        record.productInfo = &product;
        gui->SetConnections(&record);
        gui->SetUseDefaultSkin(c.useGlobal);
        std::vector<std::string> lines;
        {
            // The actions are declared before the menu and therefore outlive it. The lines are
            // copied out as strings and stay usable after both are gone.
            Audio::Plugin::CAudioPluginSkinGUI::CMainMenuActions actions(*gui);
            GUI::CPopupMenu menu;
            gui->BuildMainMenu(menu, actions);
            lines = MenuLines(menu.GetHandle());
        }
        auto skins = std::find(lines.begin(), lines.end(), "Preset Skin");
        ASSERT_NE(skins, lines.end()) << c.name;
        // The factory skins, a separator, the user skins, a separator, then the fixed entries.
        EXPECT_EQ(std::vector<std::string>(skins + 1, skins + 9),
                  (std::vector<std::string>{
                      "  Default", "  ---", "  Mine", "  ---",
                      c.useGlobal ? "  Use Global Skin [x] (off)" : "  Use Global Skin", "  Load...", "  ---",
                      c.useGlobal ? "  Save As Global Skin (off)" : "  Save As Global Skin"}))
            << c.name;
        const bool updates = std::find(lines.begin(), lines.end(), "Check for Updates") != lines.end();
        EXPECT_EQ(updates, std::string(c.maker) == "Zentrik") << c.name;
        EXPECT_EQ(lines.back(), "About");
    }
    gui->SetConnections(&original);
}

// The global skin's file dialog cancelled: false at once, the skin unchanged.
TEST_F(PresetMenusTest, ChoosingASkinCancelledLeavesTheSkinAsItWas)
{
    MakeGUI();
    ASSERT_TRUE(gui->Open(NewHostWindow(), nullptr));
    const std::string before = gui->GetSkinFile();
    // The build count would reveal a rebuild that ended with the same skin file, which comparing
    // paths alone would miss.
    const int builds = gui->GetSkinBuildCount();
    gui->ChooseSkinForPreset(); // headless: the dialog cancels
    EXPECT_EQ(gui->GetSkinFile(), before);
    EXPECT_TRUE(gui->GetUseDefaultSkin());
    EXPECT_EQ(gui->GetSkinBuildCount(), builds);
    EXPECT_FALSE(gui->GetChangedSincePresetLoaded());

    // A skin picked from the menu marks the preset, even the same skin.
    EXPECT_TRUE(gui->LoadSkinForPreset(before.c_str()));
    EXPECT_FALSE(gui->GetUseDefaultSkin());
    EXPECT_TRUE(gui->GetChangedSincePresetLoaded());
    gui->Close();
}

TEST_F(PresetMenusTest, WithoutAStateSerialiserTheMenuEndsAfterNavigation)
{
    Preset(UserFolder() + "Solo.preset");
    MakeGUI();
    ASSERT_TRUE(presets->LoadPreset((UserFolder() + "Solo.preset").c_str(), nullptr));
    const Audio::Plugin::CGUIConnections original = gui->GetConnections();
    Audio::Plugin::CGUIConnections record = original;
    // Without a serialiser the menu stops at a separator, with neither the reveal entry nor any of
    // the commands after it.
    record.serializable = nullptr;
    gui->SetConnections(&record);
    std::vector<std::string> lines;
    {
        GUI::CPopupMenu menu;
        gui->BuildPresetsMenu(menu);
        lines = MenuLines(menu.GetHandle());
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "---");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Load..."), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "Show in File Manager"), lines.end());

    // With it, the reveal entry and the commands follow.
    gui->SetConnections(&original);
    GUI::CPopupMenu full;
    gui->BuildPresetsMenu(full);
    lines = MenuLines(full.GetHandle());
    auto reveal = std::find(lines.begin(), lines.end(), "Show in File Manager");
    ASSERT_NE(reveal, lines.end());
    EXPECT_EQ(reveal[1], "Load...");
}

} // namespace
} // namespace Orvel::Tests
