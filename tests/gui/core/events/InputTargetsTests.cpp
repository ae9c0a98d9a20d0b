#include "gui/core/events/InputTargets.h"
#include "gui/core/events/WidgetEventsTarget.h"

#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

// A control window whose procedure answers WM_GETDLGCODE with the code kept in its
// user data and records every other message it receives. The IWindowProc face runs
// that procedure for one message, as a widget runs the procedure it subclassed.
class CControlWindow : public IWindowProc
{
public:
    explicit CControlWindow(LRESULT dialogCode)
    {
        static const char* cls = []
        {
            WNDCLASSEXA description;
            description.lpfnWndProc = &Procedure;
            description.lpszClassName = "InputTargetsTestControl";
            RegisterClassExA(&description);
            return "InputTargetsTestControl";
        }();
        handle = CreateWindowExA(0, cls, "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 20, nullptr, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrA(handle, GWLP_USERDATA, static_cast<LONG_PTR>(dialogCode));
        Records()[handle].clear();
    }
    ~CControlWindow() override
    {
        Records().erase(handle);
        DestroyWindow(handle);
    }
    CControlWindow(const CControlWindow&) = delete;
    CControlWindow& operator=(const CControlWindow&) = delete;

    void WindowProc(INativeEvent& event) override
    {
        event.SetResult(CallWindowProcW(&Procedure, event.GetWindowHandle(), event.GetMessageCode(),
                                        event.GetWParam(), event.GetLParam()));
    }

    struct SSeen
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const std::vector<SSeen>& Seen() { return Records()[handle]; }

    HWND handle = nullptr;

private:
    static std::map<HWND, std::vector<SSeen>>& Records()
    {
        static std::map<HWND, std::vector<SSeen>> records;
        return records;
    }
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_GETDLGCODE)
            return static_cast<LRESULT>(GetWindowLongPtrA(window, GWLP_USERDATA));
        auto found = Records().find(window);
        if (found != Records().end())
            found->second.push_back({message, wParam, lParam});
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

class InputTargetsTest : public ::testing::Test
{
protected:
    void SetUp() override { Testing::UseMemoryBackend(); }
};

TEST_F(InputTargetsTest, NativeKeyboardTargetAsksTheWindowForItsDialogCode)
{
    struct SCase
    {
        LRESULT code;
        unsigned virtualKey;
        bool handled;
    };
    const SCase cases[] = {
        // An edit control: Tab goes to the dialog, arrows stay, Esc goes.
        {DLGC_HASSETSEL | DLGC_WANTCHARS, VK_TAB, false},
        {DLGC_HASSETSEL | DLGC_WANTCHARS, VK_LEFT, true},
        {DLGC_HASSETSEL | DLGC_WANTCHARS, VK_ESCAPE, false},
        {DLGC_HASSETSEL | DLGC_WANTTAB, VK_TAB, true},
        // The default button takes Enter; a static control nothing.
        {DLGC_DEFPUSHBUTTON, VK_RETURN, true},
        {DLGC_UNDEFPUSHBUTTON, VK_RETURN, false},
        {0, VK_RETURN, false},
        {0, VK_LEFT, false},
        // Buttons of every kind take Space.
        {DLGC_RADIOBUTTON, VK_SPACE, true},
        {DLGC_BUTTON, VK_SPACE, true},
        {DLGC_WANTARROWS, VK_DOWN, true},
        {DLGC_WANTARROWS, VK_TAB, false},
        {DLGC_WANTTAB, VK_TAB, true},
        // A window that wants every key takes Esc too; other codes never take it or Shift.
        {DLGC_WANTALLKEYS, VK_ESCAPE, true},
        {DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB, VK_ESCAPE, false},
        {DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB, VK_SHIFT, false},
    };
    for (const SCase& c : cases)
    {
        CControlWindow control(c.code);
        CNativeKeyboardTarget target(&control);
        CWin32NativeEvent native(control.handle, WM_KEYDOWN, c.virtualKey, 1, 0);
        CWin32KeyEvent key(native);
        EXPECT_EQ(target.IsKeyHandled(key), c.handled) << "code " << c.code << " key " << c.virtualKey;
        // Only the question reached the window, not the key itself.
        EXPECT_TRUE(control.Seen().empty());
    }
}

TEST_F(InputTargetsTest, NativeKeyboardTargetTakesCharactersOnlyWhenAsked)
{
    for (LRESULT code : {LRESULT{DLGC_WANTCHARS}, LRESULT{0}})
    {
        CControlWindow control(code);
        CNativeKeyboardTarget target(&control);
        CWin32NativeEvent native(control.handle, WM_CHAR, 'a', 1, 0);
        CWin32KeyEvent key(native);
        EXPECT_EQ(target.IsKeyHandled(key), code != 0);
    }
}

// A window procedure that forwards WM_GETDLGCODE back into key handling, as some
// controls do: the second question must be answered without asking again.
class CReentrantProc : public IWindowProc
{
public:
    void WindowProc(INativeEvent& event) override
    {
        ++questions;
        if (event.GetMessageCode() != WM_GETDLGCODE)
            return;
        auto* original = reinterpret_cast<MSG*>(event.GetLParam());
        CWin32NativeEvent again(original->hwnd, original->message, original->wParam, original->lParam,
                                static_cast<std::int32_t>(original->time));
        CWin32KeyEvent key(again);
        nestedAnswer = target->IsKeyHandled(key);
        event.SetResult(DLGC_WANTALLKEYS);
    }
    CNativeKeyboardTarget* target = nullptr;
    int questions = 0;
    bool nestedAnswer = true;
};

TEST_F(InputTargetsTest, NativeKeyboardTargetDoesNotAskAgainWhileAsking)
{
    CReentrantProc proc;
    CNativeKeyboardTarget target(&proc);
    proc.target = &target;
    CWin32NativeEvent native(nullptr, WM_KEYDOWN, VK_TAB, 1, 7);
    CWin32KeyEvent key(native);
    EXPECT_TRUE(target.IsKeyHandled(key));
    EXPECT_EQ(proc.questions, 1);
    EXPECT_FALSE(proc.nestedAnswer);
}

TEST_F(InputTargetsTest, NativeTargetsHandMessagesToTheWindowExceptSynthesisedOnes)
{
    CControlWindow control(0);
    CNativeMouseTarget mouse(&control);
    CNativeKeyboardTarget keyboard(&control);
    CWin32NativeEvent up(control.handle, WM_LBUTTONUP, 0, 0x00050004, 0);
    CWin32MouseEvent upEvent(up);
    mouse.OnLeftClick(upEvent);
    mouse.OnMouseEnter(upEvent);
    EXPECT_TRUE(control.Seen().empty());
    EXPECT_FALSE(mouse.OnMouseDrag(upEvent));
    EXPECT_EQ(mouse.GetMultiTouchTarget(), nullptr);
    mouse.OnLeftButtonUp(upEvent);
    CWin32NativeEvent wheel(control.handle, WM_MOUSEWHEEL, 120u << 16, 0, 0);
    CWin32MouseWheelEvent wheelEvent(wheel);
    mouse.OnMouseWheel(wheelEvent);
    CWin32NativeEvent keyDown(control.handle, WM_KEYDOWN, VK_SPACE, 1, 0);
    CWin32KeyEvent keyEvent(keyDown);
    keyboard.OnKeyDown(keyEvent);
    CWin32NativeEvent focus(control.handle, WM_SETFOCUS, 0, 0, 0);
    keyboard.OnFocusGained(focus);

    ASSERT_EQ(control.Seen().size(), 4u);
    EXPECT_EQ(control.Seen()[0].message, WM_LBUTTONUP);
    EXPECT_EQ(control.Seen()[0].lParam, 0x00050004);
    EXPECT_EQ(control.Seen()[1].message, WM_MOUSEWHEEL);
    EXPECT_EQ(control.Seen()[2].message, WM_KEYDOWN);
    EXPECT_EQ(control.Seen()[2].wParam, VK_SPACE);
    EXPECT_EQ(control.Seen()[3].message, WM_SETFOCUS);
}

// A control's target that takes left presses and drags and forwards the rest.
class CPressTarget : public CMouseTarget, public CKeyboardTarget
{
public:
    CPressTarget(IMouseTarget* mouse, IKeyboardTarget* keyboard)
        : CMouseTarget(mouse), CKeyboardTarget(keyboard)
    {
    }
    void OnLeftButtonDown(const IMouseEvent&) override { ++presses; }
    bool OnMouseDrag(const IMouseEvent&) override { return true; }
    int presses = 0;
};

TEST_F(InputTargetsTest, ForwardingBasesPassOnWhatTheControlLeaves)
{
    CControlWindow control(DLGC_WANTARROWS);
    CNativeMouseTarget nativeMouse(&control);
    CNativeKeyboardTarget nativeKeyboard(&control);
    CPressTarget target(&nativeMouse, &nativeKeyboard);
    CWin32NativeEvent down(control.handle, WM_LBUTTONDOWN, 0, 0, 0);
    CWin32MouseEvent downEvent(down);
    CWin32NativeEvent right(control.handle, WM_RBUTTONDOWN, 0, 0, 0);
    CWin32MouseEvent rightEvent(right);
    target.OnLeftButtonDown(downEvent);
    target.OnRightButtonDown(rightEvent);
    EXPECT_TRUE(target.OnMouseDrag(downEvent));
    EXPECT_EQ(target.presses, 1);
    ASSERT_EQ(control.Seen().size(), 1u);
    EXPECT_EQ(control.Seen()[0].message, WM_RBUTTONDOWN);

    CWin32NativeEvent arrow(control.handle, WM_KEYDOWN, VK_UP, 1, 0);
    CWin32KeyEvent arrowEvent(arrow);
    EXPECT_TRUE(static_cast<CKeyboardTarget&>(target).IsKeyHandled(arrowEvent));

    // Without a next target everything is swallowed with neutral answers.
    CMouseTarget lonelyMouse(nullptr);
    CKeyboardTarget lonelyKeyboard(nullptr);
    lonelyMouse.OnLeftButtonUp(downEvent);
    lonelyMouse.OnMouseLeave(downEvent);
    lonelyKeyboard.OnKeyDown(arrowEvent);
    EXPECT_FALSE(lonelyMouse.OnMouseDrag(downEvent));
    EXPECT_EQ(lonelyMouse.GetMultiTouchTarget(), nullptr);
    EXPECT_FALSE(lonelyKeyboard.IsKeyHandled(arrowEvent));
    EXPECT_EQ(control.Seen().size(), 1u);
}

// Overrides only the size; everything else must still reach the window procedure.
class CSizeOnlyTarget : public CWidgetEventsTarget
{
public:
    using CWidgetEventsTarget::CWidgetEventsTarget;
    void OnSize(const ISizeEvent&) override { ++sizes; }
    int sizes = 0;
};

TEST_F(InputTargetsTest, EventsTargetForwardsWhatItDoesNotOverrideToTheWindow)
{
    CControlWindow control(0);
    CNativeWidgetEventsHandler native(&control);
    CSizeOnlyTarget target(&native);

    CWin32NativeEvent create(control.handle, WM_CREATE, 0, 0, 0);
    CWin32OpenEvent createEvent(create);
    EXPECT_TRUE(target.OnCreate(createEvent));
    CWin32NativeEvent size(control.handle, WM_SIZE, 0, 0x00140032, 0);
    CWin32SizeEvent sizeEvent(size);
    target.OnSize(sizeEvent);
    CWin32NativeEvent move(control.handle, WM_MOVE, 0, 0x00030002, 0);
    CWin32PositionEvent moveEvent(move);
    target.OnMove(moveEvent);
    CWin32NativeEvent enable(control.handle, WM_ENABLE, 1, 0, 0);
    CWin32EnableEvent enableEvent(enable);
    target.OnEnable(enableEvent);
    CWin32NativeEvent destroy(control.handle, WM_DESTROY, 0, 0, 0);
    Private::CEvent destroyEvent(destroy);
    target.OnDestroy(destroyEvent);
    target.OnTopLevelChanged(destroyEvent);

    EXPECT_EQ(target.sizes, 1);
    ASSERT_EQ(control.Seen().size(), 3u);
    EXPECT_EQ(control.Seen()[0].message, WM_MOVE);
    EXPECT_EQ(control.Seen()[0].lParam, 0x00030002);
    EXPECT_EQ(control.Seen()[1].message, WM_ENABLE);
    EXPECT_EQ(control.Seen()[1].wParam, 1u);
    EXPECT_EQ(control.Seen()[2].message, WM_DESTROY);

    // The native handler alone gives the size to the window too.
    native.OnSize(sizeEvent);
    ASSERT_EQ(control.Seen().size(), 4u);
    EXPECT_EQ(control.Seen()[3].message, WM_SIZE);
    EXPECT_EQ(control.Seen()[3].lParam, 0x00140032);
}

} // namespace
