/*
 * Wraps window messages in a native event and checks what the typed events built on it read from
 * the two parameters. Most messages are made by hand with a null window, so those tests need
 * neither a window nor a queue. The modifier and touch tests do need them: they select the memory
 * backend, create a window, inject input and drain the queue before asking. A typed event refers
 * back to its native event, so the native one is declared first and stays in scope.
 */
#include "gui/win32/messages/NativeEvents.h"

#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;

// One row per message: what each typed event answers for it.
TEST(NativeEventTest, TypedEventsReadTheirMessage)
{
    // An empty optional means that the row does not check that event. The fields key, character
    // and utf8 go together: a row that sets key must fill the other two, since they are
    // dereferenced without a test of their own.
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::optional<int> key;
        std::optional<int> character;
        std::optional<std::string> utf8; // "-" for null
        std::optional<C2DPoint> position;
        std::optional<int> wheel;
        std::optional<bool> enabled;
    };
    // Wheel steps are whole notches of 120, cut toward zero: 360 gives 3, 60 gives 0 and -240
    // gives -2. The point (-5, 10) checks that the low word is read as signed, since -5 travels as
    // 0xFFFB. A character above 0xFFFF has no single-value answer and is reported only as UTF-8.
    const Case cases[] = {
        {"insert", WM_KEYDOWN, WPARAM(VK_INSERT), 1, kKeyInsert, 0xFF, "-", {}, {}, {}},
        {"delete", WM_KEYDOWN, WPARAM(VK_DELETE), 1, kKeyDelete, 0xFF, "-", {}, {}, {}},
        {"F20", WM_KEYUP, WPARAM(VK_F20), 1, kKeyF20, 0xFF, "-", {}, {}, {}},
        {"numpad is unknown", WM_KEYDOWN, WPARAM(VK_NUMPAD0), 1, kKeyUnknown, 0xFF, "-", {}, {}, {}},
        {"e acute", WM_CHAR, 0xE9, 1, kKeyCharacter, 0xE9, "\xC3\xA9", {}, {}, {}},
        {"outside the BMP", WM_CHAR, 0x1F600, 1, kKeyCharacter, 0x00, "\xF0\x9F\x98\x80", {}, {}, {}},
        {"lone surrogate", WM_CHAR, 0xD800, 1, kKeyCharacter, 0x00, "", {}, {}, {}},
        {"negative x", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 10), {}, {}, {}, C2DPoint{-5, 10}, {}, {}},
        {"wheel +360", WM_MOUSEWHEEL, MAKEWPARAM(0, 360), 0, {}, {}, {}, {}, 3, {}},
        {"wheel +60", WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0, {}, {}, {}, {}, 0, {}},
        {"wheel -240", WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0, {}, {}, {}, {}, -2, {}},
        {"enable 1", WM_ENABLE, 1, 0, {}, {}, {}, {}, {}, true},
        {"enable 2 reads as disabled", WM_ENABLE, 2, 0, {}, {}, {}, {}, {}, false},
    };
    for (const Case& c : cases)
    {
        CWin32NativeEvent native(nullptr, c.message, c.wParam, c.lParam, 0);
        if (c.key)
        {
            CWin32KeyEvent event(native);
            EXPECT_EQ(event.GetKey(), *c.key) << c.name;
            EXPECT_EQ(event.GetCharacter(), *c.character) << c.name;
            // Null and empty are different answers: key messages give null, a lone surrogate gives
            // "". Mapping null to "-" keeps them apart and avoids building a string from a null
            // pointer.
            const char* utf8 = event.GetUtf8Character();
            EXPECT_EQ(utf8 == nullptr ? std::string("-") : std::string(utf8), *c.utf8) << c.name;
            // The count sits in the low word of lParam, which is 1 in every row that sets key.
            EXPECT_EQ(event.GetRepeatCount(), 1) << c.name;
            EXPECT_EQ(event.GetNativeEvent(), &native) << c.name;
        }
        if (c.position)
        {
            CWin32MouseEvent event(native);
            EXPECT_EQ(event.GetPosition(), *c.position) << c.name;
        }
        if (c.wheel)
        {
            EXPECT_EQ(CWin32MouseWheelEvent(native).GetWheelDelta(), *c.wheel) << c.name;
        }
        if (c.enabled)
        {
            EXPECT_EQ(CWin32EnableEvent(native).IsEnabled(), *c.enabled) << c.name;
        }
    }
}

TEST(NativeEventTest, KeyCodesConvertBothWays)
{
    // Going to the virtual key and back must return the same code, so no two codes in this range
    // may share a virtual key. The loop relies on kKeyUnknown coming right after the last
    // convertible code.
    for (int code = kKeyEnter; code < kKeyUnknown; ++code)
        EXPECT_EQ(VirtualKeyToKeyCode(KeyCodeToVirtualKey(code)), code) << code;
    // The other direction is not one to one: both Windows keys read as kKeyCmd, which converts
    // back to the left one.
    EXPECT_EQ(VirtualKeyToKeyCode(VK_RWIN), kKeyCmd);
    EXPECT_EQ(KeyCodeToVirtualKey(kKeyCmd), unsigned(VK_LWIN));
    // 0 is the answer for codes that have no virtual key.
    EXPECT_EQ(KeyCodeToVirtualKey(kKeyUnknown), 0u);
    EXPECT_EQ(KeyCodeToVirtualKey(kKeyCharacter), 0u);
}

TEST(NativeEventTest, MouseButtonsModifiersAndTheRestOfTheEvents)
{
    // The wParam of a mouse message holds the buttons as flags; the second extra button is index
    // 3. An index without a button, such as 4, answers false.
    CWin32NativeEvent extra(nullptr, WM_MOUSEMOVE, MK_XBUTTON2, 0, 0);
    CWin32MouseEvent mouse(extra);
    EXPECT_TRUE(mouse.IsButtonDown(3));
    EXPECT_FALSE(mouse.IsButtonDown(0));
    EXPECT_FALSE(mouse.IsButtonDown(4));
    EXPECT_TRUE(mouse.IsAnyButtonDown());
    EXPECT_FALSE(mouse.IsModifierDown(kModifierNone));

    CREATESTRUCT create;
    create.x = 3;
    create.y = 4;
    create.cx = 50;
    create.cy = 60;
    // WM_CREATE carries a pointer in lParam, so the structure must outlive the reading of the
    // event.
    CWin32NativeEvent open(nullptr, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create), 0);
    EXPECT_EQ(CWin32OpenEvent(open).GetCreateRectangle(), (Orvel::Core::C2DRectangle{3, 4, 50, 60}));

    CWin32NativeEvent size(nullptr, WM_SIZE, 0, MAKELPARAM(640, 480), 0);
    EXPECT_EQ(CWin32SizeEvent(size).GetSize(), (Orvel::Core::C2DSize{640, 480}));

    // WM_HOTKEY keeps the modifiers in the low word and the virtual key in the high word; 3 is Alt
    // (1) plus Control (2).
    CWin32NativeEvent hotKey(nullptr, WM_HOTKEY, 0, MAKELPARAM(0x0003, 'K'), 0);
    EXPECT_EQ(CWin32HotKeyEvent(hotKey).GetVirtualKey(), 'K');
    EXPECT_EQ(CWin32HotKeyEvent(hotKey).GetModifiers(), 3);

    // A copy carries the message but not the answer.
    open.SetResult(-1);
    CWin32NativeEvent copy(open);
    EXPECT_EQ(copy.GetMessageCode(), WM_CREATE);
    EXPECT_EQ(copy.GetResult(), 0);
}

TEST(NativeEventTest, ModifiersReadTheKeyStateOfTheLastInputMessage)
{
    Testing::UseMemoryBackend();
    WNDCLASSEXA description;
    description.lpfnWndProc = &DefWindowProcA;
    description.lpszClassName = "NativeEventModifiers";
    RegisterClassExA(&description);
    HWND window = CreateWindowExA(0, "NativeEventModifiers", "", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    // Injected keys go to the window with the focus; without it the messages would not reach this
    // window.
    SetFocus(window);
    Testing::KeyDown(VK_CONTROL);
    Testing::KeyDown('Z');
    MSG message;
    // The key state advances as input messages are taken from the queue, not when the keys are
    // injected, so the queue has to be drained before the modifiers are asked for.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    CWin32NativeEvent native(window, WM_KEYDOWN, 'Z', 1, 0);
    CWin32KeyEvent key(native);
    EXPECT_TRUE(key.IsModifierDown(kModifierControl));
    EXPECT_FALSE(key.IsModifierDown(kModifierShift));
    Testing::KeyUp('Z');
    Testing::KeyUp(VK_CONTROL);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    // The same event object now answers differently: modifiers are looked up at each call, not
    // stored when the event is made.
    EXPECT_FALSE(key.IsModifierDown(kModifierControl));
    DestroyWindow(window);
}

} // namespace

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

// Touches through the memory backend's pointer API reach the window under the finger;
// the touch event keeps the position it computed first.
TEST(NativeEventTest, TouchEventsComputeTheirPositionsOnce)
{
    Testing::UseMemoryBackend();
    WNDCLASSEXA description;
    description.lpfnWndProc = &DefWindowProcA;
    description.lpszClassName = "NativeEventTouch";
    RegisterClassExA(&description);
    // The window covers x 100 to 300 and y 50 to 150 on the screen, so the touch at (150, 80) lies
    // inside and the later one at (400, 400) outside.
    HWND window = CreateWindowExA(0, "NativeEventTouch", "", WS_VISIBLE, 100, 50, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_FALSE(Testing::TouchDown(7, 150, 80)); // the API is off
    Testing::EnablePointerApi(true);
    ASSERT_TRUE(Testing::TouchDown(7, 150, 80));
    ASSERT_TRUE(Testing::TouchMove(7, 400, 400)); // stays with its window
    ASSERT_TRUE(Testing::TouchUp(7, 400, 400));
    std::vector<MSG> touches;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // The update, down and up messages have consecutive numbers, so this range picks exactly
        // those three and passes over whatever else is queued.
        if (message.message >= WM_POINTERUPDATE && message.message <= WM_POINTERUP)
            touches.push_back(message);
        DispatchMessageA(&message);
    }
    // Switched off before the assertion below, which would leave the test early if it failed and
    // keep the API on for later tests.
    Testing::EnablePointerApi(false);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].message, WM_POINTERDOWN);
    EXPECT_EQ(touches[1].hwnd, window);
    CWin32NativeEvent native(touches[0].hwnd, touches[0].message, touches[0].wParam, touches[0].lParam, 0);
    CWin32TouchEvent touch(native);
    EXPECT_EQ(touch.GetTouchId(), 7);
    // Client position: 150 - 100 and 80 - 50. This first call is the one that fixes the answer, so
    // it must come before the window moves.
    EXPECT_EQ(touch.GetPosition(), (Orvel::Core::C2DPoint{50, 30}));
    EXPECT_EQ(touch.GetScreenPosition(), (Orvel::Core::C2DPoint{150, 80}));
    // With the window at the origin a fresh computation would give (150, 80), which makes a kept
    // position distinguishable.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(touch.GetPosition(), (Orvel::Core::C2DPoint{50, 30})); // kept, not recomputed
    DestroyWindow(window);
}

} // namespace
