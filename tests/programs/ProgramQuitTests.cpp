// Quitting and posted work do not depend on which loop pumps: Gritbox as a user runs
// it, driven through its windows with XTest (and, where automation tools do so, with
// events sent straight to a window). SIGTERM while a modal window, a file dialog, a
// message box (also one opened from inside a file dialog) or a menu is open ends the
// program with 0 after writing the settings, and work posted to the window thread (the
// right click's main menu) runs after the first-run question closed by any route.

#include "tests/programs/ProgramProcessFixture.h"
#include "tests/common/WaitFor.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace Orvel::Tests
{
namespace
{

// The face's background, away from every control, in the editor window's pixels.
constexpr int kBackgroundX = 40;
constexpr int kBackgroundY = 300;
// The question's "Cancel" button, in its window's pixels (below its heading).
constexpr int kCancelX = 248;
constexpr int kCancelY = kBoxHeadingHeight + 71;
// The face's height: it fills the bottom of the editor window, below any menu bar.
constexpr int kFaceHeight = 340;
// The preset bar's presets menu and save ("Save As...") buttons, in the face's pixels.
constexpr int kPresetMenuX = 898;
constexpr int kPresetSaveX = 930;
constexpr int kPresetBarY = 40;
// A popup menu's separator's height (its edge and entries are the fixture's).
constexpr int kMenuSeparatorHeight = 7;
// The file dialog: the entry list's first row and a row's height, its OK button.
constexpr int kFileListFirstRowY = 33;
constexpr int kFileListRowHeight = 18;
constexpr int kFileOkX = 465;
constexpr int kFileOkY = 324;
// A file in the user presets folder that no preset reader takes.
constexpr const char* kBadPreset = "bad.preset";

class X11ProgramQuit : public CProgramProcessTest
{
protected:
    // The user folders (presets) go below the test's folder, not the user's.
    void SetUp() override
    {
        CProgramProcessTest::SetUp();
        if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"))
            m_previousDocuments = documents;
        setenv("XDG_DOCUMENTS_DIR", (m_configHome / "Documents").c_str(), 1);
    }
    void TearDown() override
    {
        if (m_previousDocuments)
            setenv("XDG_DOCUMENTS_DIR", m_previousDocuments->c_str(), 1);
        else
            unsetenv("XDG_DOCUMENTS_DIR");
        CProgramProcessTest::TearDown();
    }
    void PointIn(Window window, int x, int y) { Tests::PointIn(m_display, window, x, y); }
    void ClickIn(Window window, int x, int y, unsigned button) { Tests::ClickIn(m_display, window, x, y, button); }
    // Escape as automation tools send it: a press and a release sent to the window,
    // past the server's keyboard.
    void SendEscapeTo(Window window)
    {
        XKeyEvent key{};
        key.display = m_display;
        key.window = window;
        key.root = DefaultRootWindow(m_display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(m_display, XK_Escape);
        for (int type : {KeyPress, KeyRelease})
        {
            key.type = type;
            XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent*>(&key));
        }
        XSync(m_display, False);
    }
    bool Gone(const char* title)
    {
        return WaitFor([&] { return FindWindowByTitle(m_display, title) == 0 || !Running(); }, kWindowWait);
    }
    // A start as the first one: without settings, so that the question is asked.
    void StartAfresh()
    {
        std::error_code error;
        std::filesystem::remove_all(m_configHome / "Zentrik", error);
        Start("Gritbox");
    }
    // The editor with the first-run question closed by its close box.
    Window StartWithoutQuestion()
    {
        StartAfresh();
        const Window editor = WaitForWindow("Gritbox");
        const Window question = WaitForWindow(kQuestion);
        if (editor == 0 || question == 0)
            return 0;
        RequestClose(question);
        return Gone(kQuestion) ? editor : 0;
    }
    // The main menu, by a right click on the face's background; 0 when it does not open.
    Window OpenMainMenu(Window editor)
    {
        ClickIn(editor, kBackgroundX, kBackgroundY, 3);
        return WaitForWindow(kMainMenu);
    }
    // A left click on the face's point, below whatever menu bar the window shows.
    void ClickOnFace(Window editor, int x, int y)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, editor, &attributes);
        ClickIn(editor, x, std::max(0, attributes.height - kFaceHeight) + y, 1);
    }
    // Gritbox's user presets folder (made at its start) holding a file that no preset
    // reader takes, listed by the file dialogs below ".."; false without one.
    bool PlaceBadPreset()
    {
        const std::filesystem::path presets = m_configHome / "Documents/Zentrik/Gritbox/Presets";
        std::error_code error;
        if (!std::filesystem::is_directory(presets, error))
            return false;
        std::ofstream(presets / kBadPreset) << "not a preset\n";
        return std::filesystem::is_regular_file(presets / kBadPreset, error);
    }
    // The preset bar's presets menu > "Load...", the 10th entry from the menu's end.
    Window OpenLoadDialog(Window editor)
    {
        ClickOnFace(editor, kPresetMenuX, kPresetBarY);
        const Window menu = WaitForWindow(kMainMenu);
        XWindowAttributes attributes{};
        if (menu == 0 || XGetWindowAttributes(m_display, menu, &attributes) == 0)
            return 0;
        const int load =
            attributes.height - kMenuEdge - 8 * kMenuItemHeight - 2 * kMenuSeparatorHeight + kMenuItemHeight / 2;
        PointIn(menu, 24, load);
        ClickIn(menu, 24, load, 1);
        return WaitForWindow("Load Preset");
    }
    // The bad preset picked in a file dialog (the row below "..") and OK clicked.
    void ChooseBadPresetIn(Window dialog)
    {
        ClickIn(dialog, 100, kFileListFirstRowY + kFileListRowHeight + kFileListRowHeight / 2, 1);
        ClickIn(dialog, kFileOkX, kFileOkY, 1);
    }
    // SIGTERM: the program ends with 0 and has written its settings.
    void ExpectSigtermQuits(const std::string& what)
    {
        const std::filesystem::path settings = m_configHome / "Zentrik/Gritbox/audio-midi-setup.xml";
        std::error_code error;
        std::filesystem::remove(settings, error);
        ASSERT_TRUE(Running()) << what << "\n" << Log();
        kill(m_child, SIGTERM);
        const int code = WaitForExit();
        EXPECT_EQ(code, 0) << "SIGTERM with " << what << " open\n" << Log();
        EXPECT_TRUE(std::filesystem::exists(settings)) << "no settings written with " << what << " open";
        // One that runs on must not stay beside the next start.
        if (code == -1 && m_child > 0)
        {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
            m_child = 0;
        }
    }

    std::optional<std::string> m_previousDocuments;
};

struct SModalCase
{
    const char* name;
    // Opens the window from a running editor whose question is closed (the question
    // itself: nothing to open) and answers its title.
    std::function<const char*(Window editor)> open;
};

TEST_F(X11ProgramQuit, SigtermWithAModalWindowOrAMenuOpenEndsTheProgramWithZeroAndSavesTheSettings)
{
    // The first-run question: a message box of the start-up.
    StartAfresh();
    ASSERT_NE(WaitForWindow(kQuestion), 0u) << Log();
    ExpectSigtermQuits("the first-run question");

    const SModalCase cases[] = {
        {"the preferences",
         [this](Window editor)
         {
             PressCtrlKeyIn(editor, XK_p);
             return "Audio/MIDI Preferences";
         }},
        {"the main menu",
         [this](Window editor)
         {
             OpenMainMenu(editor);
             return kMainMenu;
         }},
        {"the About window",
         [this](Window editor) -> const char*
         {
             // "About" is the main menu's last entry.
             const Window menu = OpenMainMenu(editor);
             XWindowAttributes attributes{};
             if (menu == 0 || XGetWindowAttributes(m_display, menu, &attributes) == 0)
                 return "no main menu";
             PointIn(menu, 24, attributes.height - 14);
             ClickIn(menu, 24, attributes.height - 14, 1);
             return "About Gritbox";
         }},
        {"the preset bar's Save As file dialog",
         [this](Window editor)
         {
             ClickOnFace(editor, kPresetSaveX, kPresetBarY);
             return "Save Preset As";
         }},
        {"the Load... file dialog",
         [this](Window editor)
         {
             OpenLoadDialog(editor);
             return "Load Preset";
         }},
        {"the message box of a bad preset file",
         [this](Window editor) -> const char*
         {
             if (!PlaceBadPreset())
                 return "no user presets folder";
             if (const Window dialog = OpenLoadDialog(editor))
                 ChooseBadPresetIn(dialog);
             return "Load Preset Error";
         }},
        {"the file dialog's replace question",
         [this](Window editor) -> const char*
         {
             // Save As over an existing file: the question's loop runs inside the dialog's.
             if (!PlaceBadPreset())
                 return "no user presets folder";
             ClickOnFace(editor, kPresetSaveX, kPresetBarY);
             if (const Window dialog = WaitForWindow("Save Preset As"))
                 ChooseBadPresetIn(dialog);
             return "Confirm Save As";
         }},
    };
    for (const SModalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Window editor = StartWithoutQuestion();
        ASSERT_NE(editor, 0u) << Log();
        const char* title = c.open(editor);
        const Window window = WaitForWindow(title);
        ASSERT_NE(window, 0u) << title << " did not open\n" << Log();
        if (std::string(title) != kMainMenu)
        {
            // A dialog of its owner, for window managers to decorate as one: no minimise
            // or maximise asked for.
            Window owner = 0;
            EXPECT_NE(XGetTransientForHint(m_display, window, &owner), 0) << "no owner named";
            EXPECT_NE(owner, 0u);
            EXPECT_TRUE(HasItem(m_display, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
            const std::vector<long> motif = ItemsOf(m_display, window, "_MOTIF_WM_HINTS");
            ASSERT_EQ(motif.size(), 5u) << "no Motif hints";
            EXPECT_EQ(motif[1] & (8 | 16), 0) << "minimise or maximise offered";
            EXPECT_EQ(motif[2] & (32 | 64), 0) << "minimise or maximise buttons asked for";
        }
        ExpectSigtermQuits(c.name);
    }
}

struct SCloseRoute
{
    const char* name;
    std::function<void(Window question)> close;
};

TEST_F(X11ProgramQuit, PostedWorkRunsAfterTheFirstRunQuestionClosesByAnyRoute)
{
    const SCloseRoute routes[] = {
        {"Return on its default button", [this](Window question) { PressReturnIn(question); }},
        {"a click on Cancel",
         [this](Window question) { ClickIn(question, kCancelX, kCancelY, 1); }},
        {"an Escape sent to it", [this](Window question) { SendEscapeTo(question); }},
        {"its close box", [this](Window question) { RequestClose(question); }},
    };
    for (const SCloseRoute& route : routes)
    {
        SCOPED_TRACE(route.name);
        StartAfresh();
        const Window editor = WaitForWindow("Gritbox");
        const Window question = WaitForWindow(kQuestion);
        ASSERT_NE(editor, 0u) << Log();
        ASSERT_NE(question, 0u) << Log();
        route.close(question);
        ASSERT_TRUE(Gone(kQuestion)) << Log();
        // The right click's menu is work the editor posts to its own thread.
        EXPECT_NE(OpenMainMenu(editor), 0u) << "the main menu did not open after " << route.name << "\n"
                                           << Log();
        ExpectSigtermQuits("the main menu");
    }
}

} // namespace
} // namespace Orvel::Tests
