// The input router (hit testing, capture, double clicks, hover and leave, keys to the
// focus, the cursor), mouse tracking and SendInput; the key state threads read, the
// characters of keys and accelerators are keyboard.cpp's.
//
// A held key's auto-repeat belongs to the top-level window its press went to. Once
// another top-level has the keyboard (the window that took the press closed, another
// was activated), the key repeats there no more until it is released and pressed again:
// its repeats would act where the user pressed nothing (an Escape that answered a
// message box closing every menu the owner opens next, the next dialog cancelled by
// it). Win32 hands them to the new focus. The key still counts as down (GetKeyState,
// GetAsyncKeyState), and its release is delivered. A key the backend finds held as a
// window of ours gets the keyboard, pressed where no window of ours saw it, counts as
// down from then on and does not repeat into our windows either.

#include "platform/winui/windows/internal.h"
#include "platform/winui/queue/backend.h"

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

constexpr std::uint64_t kHoverMs = 400;
constexpr int kHoverSize = 4;

struct RouterState
{
    std::array<BYTE, 256> keys{}; // the backend's key state
    // The top-level that took each held key's press (null: none did); its repeats go
    // to that top-level only.
    std::array<HWND, 256> pressedIn{};
    int buttonsDown = 0; // MK_ bits of the mouse buttons
    // Double clicks.
    HWND lastClickWindow = nullptr;
    int lastClickButton = -1;
    std::uint64_t lastClickTime = 0;
    POINT lastClickPoint;
    // TrackMouseEvent.
    HWND tracked = nullptr;
    DWORD trackFlags = 0;
    POINT hoverAnchor;
    std::uint64_t hoverSince = 0;
};

RouterState& Router()
{
    static auto* state = new RouterState;
    return *state;
}

std::array<BYTE, 256> KeysWithButtons()
{
    RouterState& router = Router();
    return router.keys;
}

bool Down(const std::array<BYTE, 256>& keys, int vk)
{
    return (keys[std::size_t(vk)] & 0x80) != 0;
}

WPARAM MouseKeyState()
{
    LayerGuard layer(LayerLock());
    RouterState& router = Router();
    WPARAM state = WPARAM(router.buttonsDown);
    if (Down(router.keys, VK_SHIFT))
        state |= MK_SHIFT;
    if (Down(router.keys, VK_CONTROL))
        state |= MK_CONTROL;
    return state;
}

bool TopLevelDisabled(HWND window)
{
    Window* top = FindWindow(TopLevelOf(window));
    return top == nullptr || (top->style & WS_DISABLED) != 0;
}

LPARAM ClientPoint(HWND window, POINT screen)
{
    Window* w = FindWindow(window);
    if (w == nullptr)
        return 0;
    POINT origin = ClientOriginOnScreen(*w);
    return MAKELPARAM(screen.x - origin.x, screen.y - origin.y);
}

// The window that gets pointer input at the current pointer position: the capture
// window, or the one under the pointer. Sends WM_NCHITTEST and WM_SETCURSOR as Win32
// does when there is no capture.
HWND PointerTarget(UINT mouseMessage, POINT* screen)
{
    HWND capture = nullptr;
    {
        LayerGuard layer(LayerLock());
        capture = Focus().capture;
        *screen = Focus().pointer;
    }
    if (capture != nullptr && IsWindow(capture))
        return capture;
    HWND target = WindowFromPoint(*screen);
    if (target == nullptr)
        return nullptr;
    {
        LayerGuard layer(LayerLock());
        if (TopLevelDisabled(target))
            return nullptr;
    }
    LRESULT hit = SendMessageA(target, WM_NCHITTEST, 0, MAKELPARAM(screen->x, screen->y));
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(int(hit), int(mouseMessage)));
    return target;
}

void PostMouse(HWND target, UINT message, WPARAM wParam, POINT screen)
{
    LPARAM point = 0;
    std::array<BYTE, 256> keys;
    {
        LayerGuard layer(LayerLock());
        point = ClientPoint(target, screen);
        keys = KeysWithButtons();
    }
    PostInput(target, message, wParam, point, screen, keys);
}

// The focus, else the active window; with neither, a popup that holds the capture (a
// menu or a drop-down list open over a program without the keyboard, whose grab brought
// the keys here: Escape has to reach it).
HWND KeyTarget()
{
    LayerGuard layer(LayerLock());
    InputFocus& focus = Focus();
    HWND target = FindWindow(focus.focus) != nullptr ? focus.focus : focus.active;
    if (FindWindow(target) == nullptr)
    {
        const Window* capture = FindWindow(focus.capture);
        if (capture != nullptr && (capture->style & (WS_POPUP | WS_CHILD)) == WS_POPUP)
            target = focus.capture;
    }
    if (FindWindow(target) == nullptr || TopLevelDisabled(target))
        return nullptr;
    return target;
}

void SetKey(std::array<BYTE, 256>& keys, int vk, bool down)
{
    BYTE& state = keys[std::size_t(vk & 0xFF)];
    if (down)
        state = BYTE((state & 0x01) ^ 0x01) | 0x80; // toggles on each press
    else
        state = BYTE(state & 0x01);
}

// Keeps the generic and the left/right forms of Shift, Ctrl and Alt together.
void SetKeyWithVariants(std::array<BYTE, 256>& keys, int vk, bool down)
{
    SetKey(keys, vk, down);
    auto generic = [&](int g, int left, int right) {
        if (vk == left || vk == right)
        {
            bool any = Down(keys, left) || Down(keys, right);
            keys[std::size_t(g)] = BYTE((keys[std::size_t(g)] & 0x01) | (any ? 0x80 : 0));
        }
        else if (vk == g)
            SetKey(keys, left, down);
    };
    generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    generic(VK_MENU, VK_LMENU, VK_RMENU);
}

} // namespace

// Router entry points (used by the backends) ---------------------------------------------

namespace Detail
{

std::array<BYTE, 256> AsyncKeyState()
{
    LayerGuard layer(LayerLock());
    return Router().keys;
}

void ResetInputStateFor(HWND window)
{
    RouterState& router = Router();
    if (router.tracked == window)
    {
        router.tracked = nullptr;
        router.trackFlags = 0;
    }
    if (router.lastClickWindow == window)
        router.lastClickWindow = nullptr;
}

std::uint64_t NextHoverDeadline()
{
    LayerGuard layer(LayerLock());
    RouterState& router = Router();
    if ((router.trackFlags & TME_HOVER) == 0 || FindOwnWindow(router.tracked) == nullptr)
        return UINT64_MAX;
    return router.hoverSince + kHoverMs;
}

void CheckHover()
{
    HWND target = nullptr;
    POINT screen;
    {
        LayerGuard layer(LayerLock());
        RouterState& router = Router();
        if ((router.trackFlags & TME_HOVER) == 0 || FindOwnWindow(router.tracked) == nullptr)
            return;
        if (LayerNowMs() < router.hoverSince + kHoverMs)
            return;
        target = router.tracked;
        screen = Focus().pointer;
        router.trackFlags &= ~TME_HOVER;
        if (router.trackFlags == 0)
            router.tracked = nullptr;
    }
    PostMouse(target, WM_MOUSEHOVER, MouseKeyState(), screen);
}

} // namespace Detail

void RouteMouseMove(POINT screen)
{
    HWND leaving = nullptr;
    {
        LayerGuard layer(LayerLock());
        Focus().pointer = screen;
    }
    if (ScrollBarPointerMove(screen))
        return;
    POINT at;
    HWND target = PointerTarget(WM_MOUSEMOVE, &at);
    {
        LayerGuard layer(LayerLock());
        RouterState& router = Router();
        if (router.tracked != nullptr && router.tracked != target)
        {
            if ((router.trackFlags & TME_LEAVE) != 0)
                leaving = router.tracked;
            router.tracked = nullptr;
            router.trackFlags = 0;
        }
        if ((router.trackFlags & TME_HOVER) != 0 && (std::abs(screen.x - router.hoverAnchor.x) > kHoverSize / 2 ||
                                                     std::abs(screen.y - router.hoverAnchor.y) > kHoverSize / 2))
        {
            router.hoverAnchor = screen;
            router.hoverSince = LayerNowMs();
        }
    }
    if (leaving != nullptr)
        PostInput(leaving, WM_MOUSELEAVE, 0, 0, screen, AsyncKeyState());
    if (target != nullptr)
        PostMouse(target, WM_MOUSEMOVE, MouseKeyState(), at);
}

void RouteButton(int button, bool down)
{
    // Buttons 3 and 4 are the extra buttons: one message family for both, told apart
    // by the high word of wParam.
    static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
    static const WPARAM kBits[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2};
    static const int kVirtualKeys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    static const WORD kWhich[] = {0, 0, 0, XBUTTON1, XBUTTON2};
    if (button < 0 || button > 4)
        return;
    UINT message = kDown[button] + (down ? 0 : 1);
    POINT screen;
    HWND target = PointerTarget(message, &screen);
    {
        LayerGuard layer(LayerLock());
        RouterState& router = Router();
        if (down)
            router.buttonsDown |= int(kBits[button]);
        else
            router.buttonsDown &= ~int(kBits[button]);
        SetKey(router.keys, kVirtualKeys[button], down);
        if (target != nullptr && down)
        {
            Window* w = FindWindow(target);
            bool doubleClicks = w != nullptr && w->cls != nullptr && (w->cls->style & CS_DBLCLKS) != 0;
            std::uint64_t now = LayerNowMs();
            if (doubleClicks && router.lastClickWindow == target && router.lastClickButton == button &&
                now - router.lastClickTime <= GetDoubleClickTime() &&
                std::abs(screen.x - router.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                std::abs(screen.y - router.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2)
            {
                message = kDown[button] + 2;
                router.lastClickWindow = nullptr;
            }
            else
            {
                router.lastClickWindow = target;
                router.lastClickButton = button;
                router.lastClickTime = now;
                router.lastClickPoint = screen;
            }
        }
    }
    if (button == 0 && ScrollBarButton(target, screen, down))
        return;
    if (target != nullptr)
        PostMouse(target, message, MAKEWPARAM(int(MouseKeyState()), kWhich[button]), screen);
}

void RouteWheel(int delta)
{
    POINT screen;
    {
        LayerGuard layer(LayerLock());
        screen = Focus().pointer;
    }
    HWND target = WindowFromPoint(screen);
    if (target == nullptr)
        return;
    {
        LayerGuard layer(LayerLock());
        if (TopLevelDisabled(target))
            return;
    }
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(int(MouseKeyState()), delta), MAKELPARAM(screen.x, screen.y),
              screen, AsyncKeyState());
}

namespace
{

// Posts a key's press (or repeat) or release to `target` with the key state `keys`.
void PostKey(HWND target, int vk, bool down, bool wasDown, const std::array<BYTE, 256>& keys)
{
    bool alt = Down(keys, VK_MENU) || (!down && vk == VK_MENU);
    bool ctrl = Down(keys, VK_CONTROL);
    bool system = (alt && !ctrl) || vk == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    std::uint32_t lParam = 1;
    if (alt)
        lParam |= 1u << 29;
    if (wasDown)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    POINT screen;
    {
        LayerGuard layer(LayerLock());
        screen = Focus().pointer;
    }
    PostInput(target, message, WPARAM(vk), LPARAM(std::int32_t(lParam)), screen, keys);
}

} // namespace

void RouteKey(int vk, bool down)
{
    std::array<BYTE, 256> keys;
    bool wasDown = false;
    HWND target = nullptr;
    {
        LayerGuard layer(LayerLock());
        RouterState& router = Router();
        target = KeyTarget();
        wasDown = Down(router.keys, vk);
        SetKeyWithVariants(router.keys, vk, down);
        keys = router.keys;
        router.pressedIn[std::size_t(vk & 0xFF)] = down && target != nullptr ? TopLevelOf(target) : nullptr;
    }
    if (target != nullptr)
        PostKey(target, vk, down, wasDown, keys);
}

void RouteKeyRepeat(int vk)
{
    std::array<BYTE, 256> keys;
    HWND target = nullptr;
    {
        LayerGuard layer(LayerLock());
        RouterState& router = Router();
        target = KeyTarget();
        // A repeat of a press another top-level took, or no window of ours saw.
        if (target == nullptr || router.pressedIn[std::size_t(vk & 0xFF)] != TopLevelOf(target))
            return;
        keys = router.keys;
    }
    PostKey(target, vk, true, true, keys);
}

void RouteHeldKeys(const std::array<bool, 256>& heldByBackend)
{
    std::array<bool, 256> held = heldByBackend;
    // The backend names Shift and Ctrl by side and Alt as one key; the router keeps both
    // forms (a press of the generic key holds the left one).
    for (auto [generic, left, right] : {std::array<int, 3>{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                        std::array<int, 3>{VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                        std::array<int, 3>{VK_MENU, VK_LMENU, VK_RMENU}})
    {
        if (held[std::size_t(left)] || held[std::size_t(right)])
            held[std::size_t(generic)] = true;
        else if (held[std::size_t(generic)])
            held[std::size_t(left)] = true;
    }
    LayerGuard layer(LayerLock());
    RouterState& router = Router();
    for (int vk = 0; vk < 256; ++vk)
    {
        // The mouse buttons are the pointer's, not the keyboard's.
        const bool button = vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON || vk == VK_XBUTTON1 ||
                            vk == VK_XBUTTON2;
        const bool down = held[std::size_t(vk)];
        if (button || Down(router.keys, vk) == down)
            continue;
        // Held or released elsewhere: no press of ours, and the toggle stays as it was.
        BYTE& state = router.keys[std::size_t(vk)];
        state = BYTE((state & 0x01) | (down ? 0x80 : 0));
        router.pressedIn[std::size_t(vk)] = nullptr;
    }
}

void RouteCharacter(char32_t character)
{
    HWND target = KeyTarget();
    if (target == nullptr)
        return;
    POINT screen;
    {
        LayerGuard layer(LayerLock());
        screen = Focus().pointer;
    }
    PostInput(target, WM_CHAR, WPARAM(character), 1, screen, AsyncKeyState());
}

void RouteKeyboardToOtherProgram()
{
    HWND capture = nullptr;
    {
        LayerGuard layer(LayerLock());
        capture = Focus().capture;
        if (FindWindow(capture) == nullptr)
            return;
    }
    // Sent, so that the capture's own thread ends what it holds (ReleaseCapture acts
    // only there), also when a test drives the loop from another thread.
    SendMessageA(capture, WM_CANCELMODE, 0, 0);
}

// Mouse tracking and cursor ------------------------------------------------------------------

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (track == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    RouterState& router = Router();
    if ((track->dwFlags & TME_CANCEL) != 0)
    {
        if (router.tracked == track->hwndTrack)
        {
            router.trackFlags &= ~(track->dwFlags & (TME_HOVER | TME_LEAVE));
            if (router.trackFlags == 0)
                router.tracked = nullptr;
        }
        return TRUE;
    }
    if (FindWindow(track->hwndTrack) == nullptr)
        return FALSE;
    if (router.tracked != track->hwndTrack)
        router.trackFlags = 0;
    router.tracked = track->hwndTrack;
    router.trackFlags |= track->dwFlags & (TME_HOVER | TME_LEAVE);
    if ((track->dwFlags & TME_HOVER) != 0)
    {
        router.hoverAnchor = Focus().pointer;
        router.hoverSince = LayerNowMs();
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = nullptr;
    {
        LayerGuard layer(LayerLock());
        previous = Focus().cursor;
        Focus().cursor = cursor;
    }
    // Every pointer move asks for the cursor again: only a change reaches the backend.
    if (cursor != previous)
        GetDisplayBackend().SetPointerImage(cursor);
    return previous;
}

HCURSOR GetCursor()
{
    LayerGuard layer(LayerLock());
    return Focus().cursor;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    LayerGuard layer(LayerLock());
    *point = Focus().pointer;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    RouteMouseMove(POINT{x, y});
    return TRUE;
}

UINT SendInput(UINT count, INPUT* inputs, int size)
{
    if (inputs == nullptr || size != int(sizeof(INPUT)))
        return 0;
    UINT inserted = 0;
    for (; inserted < count && inputs[inserted].type == INPUT_MOUSE; ++inserted)
    {
        const MOUSEINPUT& mouse = inputs[inserted].mi;
        if ((mouse.dwFlags & MOUSEEVENTF_MOVE) != 0)
        {
            POINT screen;
            if ((mouse.dwFlags & MOUSEEVENTF_ABSOLUTE) != 0)
            {
                const bool virtualDesk = (mouse.dwFlags & MOUSEEVENTF_VIRTUALDESK) != 0;
                const int left = virtualDesk ? GetSystemMetrics(SM_XVIRTUALSCREEN) : 0;
                const int top = virtualDesk ? GetSystemMetrics(SM_YVIRTUALSCREEN) : 0;
                const std::int64_t width = GetSystemMetrics(virtualDesk ? SM_CXVIRTUALSCREEN : SM_CXSCREEN);
                const std::int64_t height = GetSystemMetrics(virtualDesk ? SM_CYVIRTUALSCREEN : SM_CYSCREEN);
                screen.x = left + LONG((std::int64_t(mouse.dx) * width + 32768) >> 16);
                screen.y = top + LONG((std::int64_t(mouse.dy) * height + 32768) >> 16);
            }
            else
            {
                LayerGuard layer(LayerLock());
                screen = Focus().pointer;
                screen.x += mouse.dx;
                screen.y += mouse.dy;
            }
            RouteMouseMove(screen);
        }
        static const DWORD kButtonFlags[][2] = {{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                                                {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
                                                {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};
        for (int button = 0; button < 3; ++button)
        {
            if ((mouse.dwFlags & kButtonFlags[button][0]) != 0)
                RouteButton(button, true);
            if ((mouse.dwFlags & kButtonFlags[button][1]) != 0)
                RouteButton(button, false);
        }
    }
    return inserted;
}

BOOL GetPointerType(UINT pointerId, DWORD* type)
{
    if (type == nullptr)
        return FALSE;
    // A touch id that matches the mouse's is still a touch: touch ids are the only
    // ones a caller can get from a pointer message.
    if (IsTouchPointer(int(pointerId)))
        *type = PT_TOUCH;
    else if (pointerId == kMousePointerId)
        *type = PT_MOUSE;
    else
        return FALSE;
    return TRUE;
}

} // namespace Orvel::WinUi
