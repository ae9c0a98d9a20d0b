// A key that the X server holds after the window that took its press is gone, as
// automation tools leave one: `xdotool key --window` types into a focused window with
// the server's keyboard and sends the release to that window, which the press may have
// closed. The server then repeats the key into the window that has the focus now; the
// program's menus open there and wait for a choice meanwhile.

#include "tests/programs/ProgramProcessFixture.h"

#include <algorithm>
#include <csignal>

namespace Orvel::Tests
{
namespace
{

// The face's background, away from every control, in the editor window's pixels.
constexpr int kBackgroundX = 40;
constexpr int kBackgroundY = 300;
// The repeats the server sends while a menu is open: each would have closed it.
constexpr int kRepeats = 3;

// A key held on the server's keyboard (XTest) until it is released or the object goes,
// so that a failed assertion never leaves the test server with a key down.
class CHeldKey
{
public:
    CHeldKey(Display* display, KeySym key) : m_display(display), m_code(XKeysymToKeycode(display, key))
    {
        XTestFakeKeyEvent(m_display, m_code, True, CurrentTime);
        XSync(m_display, False);
    }
    ~CHeldKey() { Release(); }
    CHeldKey(const CHeldKey&) = delete;
    CHeldKey& operator=(const CHeldKey&) = delete;

    KeyCode GetCode() const { return m_code; }
    void Release()
    {
        if (m_held)
            XTestFakeKeyEvent(m_display, m_code, False, CurrentTime);
        m_held = false;
        XSync(m_display, False);
    }

private:
    Display* m_display;
    KeyCode m_code;
    bool m_held = true;
};

class X11GritboxHeldKey : public CProgramProcessTest
{
protected:
    void PointIn(Window window, int x, int y) { Tests::PointIn(m_display, window, x, y); }
    void ClickIn(Window window, int x, int y, unsigned button) { Tests::ClickIn(m_display, window, x, y, button); }
    // The key's release sent to `window`, as xdotool sends it: a window that is gone
    // gets nothing (the error is the test connection's, and ignored).
    void SendReleaseTo(Window window, KeyCode code)
    {
        XKeyEvent key{};
        key.type = KeyRelease;
        key.display = m_display;
        key.window = window;
        key.root = DefaultRootWindow(m_display);
        key.time = CurrentTime;
        key.same_screen = True;
        key.keycode = code;
        XSendEvent(m_display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        XSync(m_display, False);
    }
    // Waits until the server has repeated the held key into the editor `count` times, as
    // the test's own connection sees the presses arrive there too. The pointer goes to
    // the face first: over the menu bar the keys would go to the bar's own window.
    bool SeeRepeats(Window editor, KeyCode code, int count)
    {
        PointIn(editor, kBackgroundX, kBackgroundY);
        XSelectInput(m_display, editor, KeyPressMask);
        int seen = 0;
        WaitFor(
            [&]
            {
                for (XEvent event; XPending(m_display) > 0;)
                    if (XNextEvent(m_display, &event) == 0 && event.type == KeyPress &&
                        event.xkey.keycode == code)
                        ++seen;
                return seen >= count || !Running();
            },
            kWindowWait);
        XSelectInput(m_display, editor, NoEventMask);
        return seen >= count;
    }
    // Chooses the open menu's entry `index` (from the top; negative from the bottom).
    void ChooseMenuEntry(Window menu, int index)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, menu, &attributes);
        const int y = index >= 0
                          ? kMenuEdge + index * kMenuItemHeight + kMenuItemHeight / 2
                          : attributes.height - kMenuEdge + index * kMenuItemHeight + kMenuItemHeight / 2;
        PointIn(menu, 24, y);
        ClickIn(menu, 24, y, 1);
    }
    bool Gone(const char* title)
    {
        return WaitFor([&] { return FindWindowByTitle(m_display, title) == 0 || !Running(); }, kWindowWait);
    }
};

// Escape typed into the first-run question by xdotool: the press closes the question and
// the release is sent to it after it has gone. While the server repeats Escape into the
// editor, the right click's main menu and the menu bar's "Edit" menu open and stay open
// until an entry is chosen: "About" and "Audio/MIDI Preferences" open their windows.
TEST_F(X11GritboxHeldKey, MenusOpenAndWaitForAChoiceWhileAnEscapeThatClosedTheQuestionRepeats)
{
    Start("Gritbox");
    const Window editor = WaitForWindow("Gritbox");
    const Window question = WaitForWindow(kQuestion);
    ASSERT_NE(editor, 0u) << Log();
    ASSERT_NE(question, 0u) << Log();
    PointIn(editor, kBackgroundX, kBackgroundY);
    XSetInputFocus(m_display, question, RevertToParent, CurrentTime);
    CHeldKey escape(m_display, XK_Escape);
    ASSERT_TRUE(Gone(kQuestion)) << Log();
    SendReleaseTo(question, escape.GetCode());
    ASSERT_TRUE(SeeRepeats(editor, escape.GetCode(), kRepeats)) << "the server does not repeat the held key\n"
                                                                << Log();

    ClickIn(editor, kBackgroundX, kBackgroundY, 3);
    Window menu = WaitForWindow(kMainMenu);
    ASSERT_NE(menu, 0u) << "no main menu\n" << Log();
    ASSERT_TRUE(SeeRepeats(editor, escape.GetCode(), kRepeats)) << Log();
    ChooseMenuEntry(menu, -1);
    const Window about = WaitForWindow("About Gritbox");
    ASSERT_NE(about, 0u) << "the main menu did not wait for its choice\n" << Log();
    RequestClose(about);
    ASSERT_TRUE(Gone("About Gritbox")) << Log();

    ClickIn(editor, kEditX, kEditY, 1);
    menu = WaitForWindow(kMainMenu);
    ASSERT_NE(menu, 0u) << "no Edit menu\n" << Log();
    ASSERT_TRUE(SeeRepeats(editor, escape.GetCode(), kRepeats)) << Log();
    ChooseMenuEntry(menu, 2);
    EXPECT_NE(WaitForWindow("Audio/MIDI Preferences"), 0u) << "the Edit menu did not wait for its choice\n"
                                                           << Log();

    escape.Release();
    ASSERT_TRUE(Running()) << Log();
    kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 0) << Log();
}

} // namespace
} // namespace Orvel::Tests
