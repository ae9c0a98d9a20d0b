// Quitting and posted work do not depend on which loop pumps: Gritbox as a user runs
// it, driven through its windows with XTest (and, where automation tools do so, with
// events sent straight to a window). SIGTERM while a modal window, a file dialog, a
// message box (also one opened from inside a file dialog) or a menu is open ends the
// program with 0 after writing the settings, and work posted to the window thread (the
// right click's main menu) runs after the first-run question closed by any route.

#include "tests/common/WaitFor.h"
#include "tests/programs/GritboxPresetBarFixture.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace Orvel::Tests
{
namespace
{

// The question's "Cancel" button, in its window's pixels (below its heading).
constexpr int kCancelX = 248;
constexpr int kCancelY = kBoxHeadingHeight + 71;

class X11ProgramQuit : public CGritboxPresetBarTest
{
protected:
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
    // The main menu, by a right click on the face's background; 0 when it does not open.
    Window OpenMainMenu(Window editor)
    {
        ClickIn(editor, kBackground.x, kBackground.y, 3);
        return WaitForWindow(kMainMenu);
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
