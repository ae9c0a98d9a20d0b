#include "tests/app/AppFixture.h"

#include "gui/core/application/Menu.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/interfaces/PresetsManager.h"
#include "serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel::WinUi;

std::string MenuText(HMENU menu, int position)
{
    char16_t buffer[128] = {};
    MENUITEMINFOW info{};
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.dwTypeData = buffer;
    info.cch = 127;
    if (!GetMenuItemInfoW(menu, UINT(position), TRUE, &info))
        return "?";
    std::string text;
    for (char16_t* c = buffer; *c != 0; ++c)
        text += char(*c);
    return text;
}

bool MenuItemGreyed(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    return (info.fState & MFS_GRAYED) != 0;
}

HMENU SubMenu(HMENU menu, int position)
{
    MENUITEMINFOW info{};
    info.fMask = MIIM_SUBMENU;
    GetMenuItemInfoW(menu, UINT(position), TRUE, &info);
    return info.hSubMenu;
}

void PressCtrl(int key, bool shift = false)
{
    Testing::KeyDown(0x11);
    if (shift)
        Testing::KeyDown(0x10);
    Testing::KeyDown(key);
    Testing::KeyUp(key);
    if (shift)
        Testing::KeyUp(0x10);
    Testing::KeyUp(0x11);
}

using ApplicationTest = AppFixture;

// The editor's area is the editor's size whatever the menu bar does: the bar set on
// the window after it was fitted (as the message loop sets the main menu on a window
// made after SetMainMenu), the bar taken away, and the editor resized under the bar;
// the window's outer height is the editor's plus the bar's.
TEST_F(ApplicationTest, TheEditorWindowKeepsTheEditorsSizeAsItsClientAreaWithOrWithoutTheMenuBar)
{
    Start();
    ASSERT_NE(s_gui, nullptr);
    ASSERT_NE(app->GetMenuBar(), nullptr);
    HWND window = app->GetEditorWindow().GetHandle();
    HMENU bar = app->GetMenuBar()->GetHandle();
    const auto expectFitted = [&](const char* step, bool withBar) {
        SCOPED_TRACE(step);
        const Core::C2DSize editor = s_gui->GetWindowSize();
        EXPECT_EQ(GetMenu(window) != nullptr, withBar);
        EXPECT_EQ(GUI::GetLogicalClientSize(window), editor);
        RECT outer{};
        GetWindowRect(window, &outer);
        RECT bare{0, 0, editor.width, editor.height};
        AdjustWindowRectEx(&bare, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
        EXPECT_EQ(outer.bottom - outer.top, bare.bottom - bare.top + (withBar ? 20 : 0));
    };
    expectFitted("at the start", true);

    SetMenu(window, nullptr);
    Pump();
    expectFitted("bar taken away", false);
    // Fitted without a bar, as a window made after SetMainMenu is at its first show.
    app->GetEditorWindow().FitToEditor();
    expectFitted("fitted without the bar", false);
    // The application's message loop puts its main menu back on the window.
    RunLoop();
    EXPECT_EQ(GetMenu(window), bar);
    expectFitted("bar set by the message loop", true);

    s_gui->Resize({400, 260});
    Pump();
    expectFitted("editor grown under the bar", true);
    s_gui->Resize({200, 120});
    Pump();
    expectFitted("editor shrunk under the bar", true);
}

// The editor grown by a zoom stays on the screen's work area: moved in as far as it
// must, and not at all while it fits.
TEST_F(ApplicationTest, TheEditorWindowGrownByItsEditorStaysOnTheWorkArea)
{
    WinUi::Testing::UseMemoryBackend(1600, 900);
    WinUi::Testing::SetWorkArea(RECT{0, 0, 1600, 870});
    Start();
    ASSERT_NE(s_gui, nullptr);
    HWND window = app->GetEditorWindow().GetHandle();
    SetWindowPos(window, nullptr, 320, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    s_gui->Resize({1440, 700});
    Pump();
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right, 1600) << "moved in from the right, just enough";
    EXPECT_LE(outer.bottom, 870);
    EXPECT_EQ(outer.top, 60) << "it fits vertically: kept";
    EXPECT_EQ(GUI::GetLogicalClientSize(window), (Core::C2DSize{1440, 700}));

    SetWindowPos(window, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
    s_gui->Resize({400, 260});
    Pump();
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 100) << "a window that fits is not moved";
    EXPECT_EQ(outer.top, 50);
}

TEST_F(ApplicationTest, EditMenuHoldsUndoRedoAndPreferencesWithTheirShortcuts)
{
    Start();
    HMENU bar = app->GetMenuBar()->GetHandle();
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_EQ(MenuText(bar, 0), "Edit");
    HMENU edit = SubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(edit), 3);
    EXPECT_EQ(MenuText(edit, 0), "Undo\tCtrl+Z");
    EXPECT_EQ(MenuText(edit, 1), "Redo\tCtrl+Shift+Z");
    EXPECT_EQ(MenuText(edit, 2), "Audio/MIDI Preferences\tCtrl+P");
    // Nothing to undo or redo at the start.
    EXPECT_TRUE(MenuItemGreyed(edit, 0));
    EXPECT_TRUE(MenuItemGreyed(edit, 1));
    EXPECT_FALSE(MenuItemGreyed(edit, 2));
    EXPECT_EQ(GetMenu(app->GetEditorWindow().GetHandle()), bar);
}

// The editor's GUI saves a history step after each edit; here the test saves them
// itself, and the keys reach the history through the menu's accelerators.
TEST_F(ApplicationTest, CtrlZAndCtrlShiftZUndoAndRedoTheHistoryAndTheItemsFollowIt)
{
    Start();
    Serialization::IHistoryManager& history = app->GetPlugin().GetModel().GetHistory();
    auto& bypass = app->GetPlugin().GetInputParams().GetAt(0);
    HMENU edit = SubMenu(app->GetMenuBar()->GetHandle(), 0);
    history.SaveState();
    bypass.SetValue(1.0);
    history.SaveState();
    Pump();
    ASSERT_TRUE(history.CanUndo());
    EXPECT_FALSE(MenuItemGreyed(edit, 0));
    EXPECT_TRUE(MenuItemGreyed(edit, 1));

    struct SStep
    {
        bool shift;
        double bypass;
        bool undoGreyed;
        bool redoGreyed;
    };
    // Undo, undo with nothing left (no change), redo, redo with nothing left.
    const SStep steps[] = {
        {false, 0.0, true, false},
        {false, 0.0, true, false},
        {true, 1.0, false, true},
        {true, 1.0, false, true},
    };
    for (const SStep& step : steps)
    {
        SetFocus(app->GetEditorWindow().GetHandle());
        PressCtrl('Z', step.shift);
        RunLoop();
        EXPECT_EQ(bypass.GetValue(), step.bypass) << (step.shift ? "Ctrl+Shift+Z" : "Ctrl+Z");
        EXPECT_EQ(MenuItemGreyed(edit, 0), step.undoGreyed);
        EXPECT_EQ(MenuItemGreyed(edit, 1), step.redoGreyed);
    }
}

TEST_F(ApplicationTest, AFreshStartAsksAndItsOkOpensThePreferencesOnGeneral)
{
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app->WereSettingsRead());
    EXPECT_TRUE(app->WasFirstRunQuestionAsked());
    EXPECT_NE(said.find("Configure Audio Interface?: The audio/MIDI interfaces have not been configured yet.\n"
                        "Do you want to open the audio preferences to set them up now?"),
              std::string::npos)
        << said;
    // The headless box answers its first button, "Ok".
    EXPECT_TRUE(Prefs().IsCreated());
    EXPECT_EQ(Prefs().GetTabs().GetSelectedTab(), 0);
    EXPECT_STREQ(Prefs().GetTitle(), "Audio/MIDI Preferences");
    EXPECT_TRUE(app->GetEditorWindow().IsCreated());
    EXPECT_STREQ(app->GetEditorWindow().GetTitle(), "Gritbox");
    EXPECT_EQ(Prefs().GetSettingsPath(), SettingsFile().string());
}

TEST_F(ApplicationTest, ExitWritesTheSettingsTwiceWithThePreferencesOpenAndTheNextStartAsksNothing)
{
    Start();
    ASSERT_TRUE(Prefs().IsCreated());
    app->GetEngine().SetBufferSize(512);
    app->GetEngine().SetTempo(133.0);
    App::CPrefsWindow* prefs = app->GetPrefsWindow();
    app->Exit();
    EXPECT_EQ(prefs->GetSaveCount(), 2);
    EXPECT_FALSE(prefs->IsCreated());
    application.reset();
    app.reset();
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));

    // A value edited into the file in between is kept.
    Serialization::CXmlDataObject document("Config");
    ASSERT_TRUE(document.LoadFile(SettingsFile().c_str()));
    ASSERT_TRUE(document.WriteInt("timeSigTop", 7));
    ASSERT_TRUE(document.SaveFile(SettingsFile().c_str()));

    Start();
    EXPECT_TRUE(app->WereSettingsRead());
    EXPECT_FALSE(app->WasFirstRunQuestionAsked());
    EXPECT_FALSE(Prefs().IsCreated());
    EXPECT_EQ(app->GetEngine().GetBufferSize(), 512);
    EXPECT_EQ(app->GetEngine().GetTempo(), 133.0);
    EXPECT_EQ(app->GetEngine().GetTimeSigTop(), 7);
    EXPECT_EQ(Stop(), 0);
}

TEST_F(ApplicationTest, OkEscapeAndTheCloseBoxEachWriteTheFileAndCtrlPBringsTheWindowBack)
{
    Start();
    App::CPrefsWindow& prefs = Prefs();
    ASSERT_TRUE(prefs.IsCreated());
    int saves = prefs.GetSaveCount();

    auto reopen = [&] {
        SetFocus(app->GetEditorWindow().GetHandle());
        PressCtrl('P');
        RunLoop();
        ASSERT_TRUE(prefs.IsCreated());
        EXPECT_EQ(prefs.GetTabs().GetSelectedTab(), 0);
    };

    prefs.GetOkButton().Click();
    Pump();
    EXPECT_FALSE(prefs.IsCreated());
    EXPECT_EQ(prefs.GetSaveCount(), ++saves);

    reopen();
    // A second Ctrl+P only brings the same window forward.
    const HWND first = prefs.GetHandle();
    SetFocus(app->GetEditorWindow().GetHandle());
    PressCtrl('P');
    RunLoop();
    EXPECT_EQ(prefs.GetHandle(), first);
    EXPECT_EQ(prefs.GetSaveCount(), saves);

    SetFocus(prefs.GetHandle());
    Testing::KeyDown(0x1B);
    Testing::KeyUp(0x1B);
    Pump();
    EXPECT_FALSE(prefs.IsCreated());
    EXPECT_EQ(prefs.GetSaveCount(), ++saves);

    reopen();
    Testing::RequestClose(prefs.GetHandle());
    Pump();
    EXPECT_FALSE(prefs.IsCreated());
    EXPECT_EQ(prefs.GetSaveCount(), ++saves);
}

TEST_F(ApplicationTest, EscapeLeavesTheEditorOpenAndItsEditorShows)
{
    Start();
    App::CPluginEditorWindow& editor = app->GetEditorWindow();
    ASSERT_NE(s_gui, nullptr);
    EXPECT_EQ(s_gui->opens, 1);
    EXPECT_TRUE(s_gui->connected);
    EXPECT_EQ(GUI::GetLogicalClientSize(editor.GetHandle()).width, CTestPluginGUI::kWidth);
    SetFocus(editor.GetHandle());
    Testing::KeyDown(0x1B);
    Testing::KeyUp(0x1B);
    Pump();
    EXPECT_TRUE(editor.IsCreated());
    EXPECT_EQ(s_gui->closes, 0);
    // The editor's bands reach the window's back buffer.
    std::uint32_t left = 0, right = 0;
    ASSERT_TRUE(Testing::ReadPixel(editor.GetHandle(), 10, 10, &left));
    ASSERT_TRUE(Testing::ReadPixel(editor.GetHandle(), CTestPluginGUI::kWidth - 10, 10, &right));
    EXPECT_NE(left & 0xFFFFFF, right & 0xFFFFFF);
}

TEST_F(ApplicationTest, WithoutAnEditorWindowInitFailsInOneLineAndExitIsNotZero)
{
    s_withGUI = false;
    testing::internal::CaptureStderr();
    Start(false);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(initResult);
    EXPECT_NE(said.find("Gritbox: the editor window could not be opened\n"), std::string::npos) << said;
    EXPECT_EQ(Stop(), App::CPluginApplication::kNoEditorExitCode);
}

TEST_F(ApplicationTest, PresetArgumentsLoadInOrderOnlyWithTheExactExtension)
{
    Start();
    auto& plugin = app->GetPlugin();
    auto* presets = plugin.GetPresetsManager();
    ASSERT_NE(presets, nullptr);
    auto& bypass = plugin.GetInputParams().GetAt(0);
    const std::filesystem::path folder = std::filesystem::path(Doc) / "presets";
    std::filesystem::create_directories(folder);
    const std::string on = (folder / "a.b.preset").string();
    const std::string off = (folder / "off.preset").string();
    const std::string upper = (folder / "upper.PRESET").string();
    bypass.SetValue(1.0);
    ASSERT_TRUE(presets->SavePreset(on.c_str(), "Init"));
    ASSERT_TRUE(presets->SavePreset(upper.c_str(), "Init"));
    bypass.SetValue(0.0);
    ASSERT_TRUE(presets->SavePreset(off.c_str(), "Init"));

    struct SCase
    {
        std::vector<std::string> documents;
        bool loaded;
        double bypass;
    };
    const SCase cases[] = {
        {{on}, true, 1.0},
        {{on, off}, true, 0.0},
        {{off, on}, true, 1.0},
        {{upper}, false, 0.0},
        {{"--Quillet", "Missing"}, false, 0.0},
    };
    ASSERT_NE(s_gui, nullptr);
    for (const SCase& c : cases)
    {
        bypass.SetValue(0.0);
        bool loaded = true;
        const int editorLoads = s_gui->presetLoads;
        int presetArguments = 0;
        for (const std::string& document : c.documents)
        {
            loaded = app->LoadDocument(document.c_str()) && loaded;
            presetArguments += document.ends_with(".preset") ? 1 : 0;
        }
        EXPECT_EQ(loaded, c.loaded) << c.documents.front();
        EXPECT_EQ(bypass.GetValue(), c.bypass) << c.documents.front();
        // Through the editor's own load, as its menus load presets: the load is no edit.
        EXPECT_EQ(s_gui->presetLoads - editorLoads, presetArguments) << c.documents.front();
        if (presetArguments > 0)
        {
            EXPECT_EQ(s_gui->lastPresetContext, "Init");
        }
    }
}

// A preset argument that cannot be loaded (garbage, cut short, missing) leaves the state
// as it was and says so once: one error box over the editor, which tells a file that is
// no preset from a path that names no file, and one line of the log.
TEST_F(ApplicationTest, APresetArgumentThatDoesNotLoadSaysSoOnceInTheWindowAndTheLog)
{
    Start();
    auto& plugin = app->GetPlugin();
    auto& bypass = plugin.GetInputParams().GetAt(0);
    const std::filesystem::path folder = std::filesystem::path(Doc) / "presets";
    std::filesystem::create_directories(folder);
    bypass.SetValue(1.0);
    const std::string whole = (folder / "whole.preset").string();
    ASSERT_TRUE(plugin.GetPresetsManager()->SavePreset(whole.c_str(), "Init"));
    std::string text;
    {
        std::ifstream in(whole);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(text.size(), 40u);
    const std::filesystem::path garbage = folder / "garbage.preset";
    std::ofstream(garbage) << "\x01\x02 not a preset at all \xff";
    const std::filesystem::path truncated = folder / "truncated.preset";
    std::ofstream(truncated) << text.substr(0, text.size() / 2);
    const std::filesystem::path missing = folder / "missing.preset";

    // Each named by its full path, with what happened and the preset that stays (the one
    // saved last), in the box and the log alike.
    const auto said = [](const std::filesystem::path& path, const char* happened)
    {
        return "Could not load the preset file \"" + path.string() + "\": " + happened +
               ". The current preset \"whole\" stays.";
    };
    struct SCase
    {
        std::filesystem::path path;
        std::string message;
    };
    const SCase cases[] = {
        {garbage, said(garbage, "it is not a preset file, or it is damaged")},
        {truncated, said(truncated, "it is not a preset file, or it is damaged")},
        {missing, said(missing, "the file was not found")},
    };
    for (const auto& [path, message] : cases)
    {
        SCOPED_TRACE(path.filename().string());
        bypass.SetValue(0.0);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(app->LoadDocument(path.c_str()));
        Pump();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(bypass.GetValue(), 0.0) << "the state stays";
        const std::string box = "Load Preset Error: " + message;
        const std::size_t first = said.find(box);
        EXPECT_NE(first, std::string::npos) << said;
        EXPECT_EQ(said.find(box, first + 1), std::string::npos) << "said once\n" << said;
        const std::size_t line = said.find(": " + message);
        EXPECT_NE(said.find(": " + message, line + 1), std::string::npos) << "the log line says the same\n"
                                                                          << said;
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(app->LoadDocument(whole.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Load Preset Error"), std::string::npos);
    EXPECT_EQ(bypass.GetValue(), 1.0);
}

// A settings file that is no setup (cut short, here) is kept aside before the exit's save
// can overwrite it, and the first-run question says where it went.
TEST_F(ApplicationTest, ADamagedSettingsFileIsKeptBesideTheNewOneAndTheQuestionSaysSo)
{
    std::filesystem::create_directories(SettingsFile().parent_path());
    const std::string damaged = "<?xml version=\"1.0\"?>\n<Config configIndex=\"-1\" subSystemName=\"JA";
    std::ofstream(SettingsFile()) << damaged;
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app->WereSettingsRead());
    EXPECT_TRUE(app->WasFirstRunQuestionAsked());
    const std::filesystem::path kept = SettingsFile().string() + ".damaged";
    // The question and the log say the same, by full paths: the file was kept, and replaced.
    const std::string told = "Could not read the audio/MIDI setup file \"" + SettingsFile().string() +
                             "\": it is no audio/MIDI setup, or it is damaged. It was kept as \"" +
                             kept.string() + "\", and the default setup replaces it.";
    EXPECT_NE(said.find("Configure Audio Interface?: " + told), std::string::npos) << said;
    EXPECT_NE(said.find("audio: " + told), std::string::npos) << "the log names the copy\n" << said;
    EXPECT_EQ(Stop(), 0);
    std::ifstream in(kept);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copy, damaged);
    Serialization::CXmlDataObject document("Config");
    EXPECT_TRUE(document.LoadFile(SettingsFile().c_str())) << "a whole new file beside it";

    // The next start reads the new file and asks nothing.
    testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
    EXPECT_TRUE(app->WereSettingsRead());
}

// A settings folder that cannot be made (a file stands in its way, which holds for root
// too) is said once in the window and once in the log; the program runs on.
TEST_F(ApplicationTest, ASettingsFolderThatCannotBeWrittenIsSaidOnceInTheWindow)
{
    const std::filesystem::path maker = SettingsFile().parent_path().parent_path();
    std::filesystem::remove_all(maker);
    std::filesystem::create_directories(maker.parent_path());
    std::ofstream(maker) << "in the way";
    testing::internal::CaptureStderr();
    Start();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string box =
        "Settings Folder: Could not write to the settings folder \"" + SettingsFile().parent_path().string() +
        "\": the folder does not exist and cannot be made. The audio/MIDI setup of this run "
        "will not be kept.";
    const std::size_t first = said.find(box);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(box, first + 1), std::string::npos) << "said once\n" << said;
    EXPECT_TRUE(app->GetEditorWindow().IsCreated());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Stop(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("Settings Folder:"), std::string::npos)
        << "not said again at exit";
    std::filesystem::remove(maker);
}

} // namespace
} // namespace Orvel::Tests
