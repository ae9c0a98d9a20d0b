// Quitting and posted work do not depend on which loop pumps: Gritbox as a user runs
// it, driven through its windows with XTest (and, where automation tools do so, with
// events sent straight to a window). SIGTERM while a modal window or a menu is open
// ends the program with 0 after writing the settings, and work posted to the window
// thread (the right click's main menu) runs after the first-run question closed by
// any route.

#include "tests/programs/ProgramProcessFixture.h"
#include "tests/common/WaitFor.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

namespace Orvel::Tests
{
namespace
{

constexpr const char* kQuestion = "Configure Audio Interface?";
constexpr const char* kMainMenu = "#OrvelMenu:0";
// The face's background, away from every control, in the editor window's pixels.
constexpr int kBackgroundX = 40;
constexpr int kBackgroundY = 300;
// The question's "Cancel" button, in its window's pixels.
constexpr int kCancelX = 248;
constexpr int kCancelY = 71;

class X11ProgramQuit : public CProgramProcessTest
{
protected:
    void PointIn(Window window, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
        XSync(m_display, False);
    }
    void ClickIn(Window window, int x, int y, unsigned button)
    {
        PointIn(window, x, y);
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XSync(m_display, False);
    }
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
    };
    for (const SModalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Window editor = StartWithoutQuestion();
        ASSERT_NE(editor, 0u) << Log();
        const char* title = c.open(editor);
        ASSERT_NE(WaitForWindow(title), 0u) << title << " did not open\n" << Log();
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
