// Windows under the pointer, keyboard focus, activation, mouse capture, layered
// attributes and menu handles of windows.

#include "platform/winui/windows/internal.h"

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Tracks which window receives mouse, keyboard and activation, in one focus record behind the
// layer lock. Functions that change it follow one pattern: check and store under the lock, release
// it, then send messages from local copies of the handles, so window procedures run with the new
// state already in place. Setting the focus can activate the window's top-level, which in turn
// updates the last active popup of the root owner. Hit testing works likewise, collecting
// candidates under the lock and questioning them after it.
bool Contains(const RECT& r, POINT p)
{
    // Left and top edges belong to the rectangle, right and bottom do not: one from 10 to 30 holds
    // x 10 to 29. Neighbours therefore never share a pixel, and an empty rectangle holds no point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Candidates under a point, the deepest first along each branch and front siblings
// before back ones; hidden and disabled windows and their children are skipped, and so
// are layered top-levels with WS_EX_TRANSPARENT, which let clicks through.
void CollectCandidates(HWND handle, POINT screen, std::vector<HWND>& out)
{
    Window* w = FindWindow(handle);
    if (w == nullptr || (w->style & WS_VISIBLE) == 0)
        return;
    constexpr DWORD kClickThrough = WS_EX_LAYERED | WS_EX_TRANSPARENT;
    // Both bits must be set; a top-level with only one of them still takes clicks.
    if ((w->style & WS_CHILD) == 0 && (w->exStyle & kClickThrough) == kClickThrough)
        return;
    RECT rect;
    GetWindowRect(handle, &rect);
    // A point outside the parent ends the branch, so a child that reaches past its parent's edge
    // is not hit there.
    if (!Contains(rect, screen))
        return;
    // Only a disabled child drops out, with its branch. A disabled top-level still becomes a
    // candidate, and so do its enabled children.
    if ((w->style & WS_DISABLED) != 0 && (w->style & WS_CHILD) != 0)
        return;
    for (HWND child : w->children)
        CollectCandidates(child, screen, out);
    // Added after its children, so a parent is asked only once those under the point have answered
    // HTTRANSPARENT.
    out.push_back(handle);
}

} // namespace

HWND WindowFromPoint(POINT screenPoint)
{
    std::vector<HWND> candidates;
    {
        LayerGuard layer(LayerLock());
        for (HWND top : TopLevelOrder())
            CollectCandidates(top, screenPoint, candidates);
    }
    // Each coordinate keeps only its low 16 bits: x = -5 travels as 0xFFFB, so a receiver has to
    // read the halves as signed.
    LPARAM point = MAKELPARAM(screenPoint.x, screenPoint.y);
    for (HWND candidate : candidates)
        if (SendMessageA(candidate, WM_NCHITTEST, 0, point) != HTTRANSPARENT)
            return candidate;
    return nullptr;
}

// Focus, activation, capture ---------------------------------------------------------------

HWND SetFocus(HWND window)
{
    HWND previous = nullptr;
    HWND top = nullptr;
    {
        LayerGuard layer(LayerLock());
        InputFocus& focus = Focus();
        if (window != nullptr)
        {
            Window* w = FindOwnWindow(window);
            if (w == nullptr || w->messageOnly)
                return nullptr;
            // Found while the lock is held, because the activation further down happens after it
            // is released.
            top = TopLevelOf(window);
        }
        previous = focus.focus;
        if (previous != nullptr && FindOwnWindow(previous) == nullptr && window == nullptr)
            return nullptr;
        // Setting the focus to its present holder ends here, without messages and without
        // activating its top-level.
        if (previous == window)
            return previous;
        focus.focus = window;
    }
    // Activation comes before the focus messages, so a WM_SETFOCUS handler already finds its
    // top-level active.
    if (top != nullptr && GetActiveWindow() != top)
    {
        SetActiveWindow(top);
        // Activation may have moved the focus; this call still decides it.
        LayerGuard layer(LayerLock());
        Focus().focus = window;
    }
    // The handlers that ran since the handles were read may have destroyed either window, hence
    // the IsWindow test before each message.
    if (previous != nullptr && IsWindow(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr && IsWindow(window))
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    LayerGuard layer(LayerLock());
    HWND focus = Focus().focus;
    return FindOwnWindow(focus) != nullptr ? focus : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    HWND previous = nullptr;
    {
        LayerGuard layer(LayerLock());
        InputFocus& focus = Focus();
        if (window != nullptr)
        {
            Window* w = FindOwnWindow(window);
            if (w == nullptr || !IsTopLevel(*w))
                return nullptr;
            // The root owner remembers its last active popup.
            HWND root = window;
            // Climbs the owner chain to its end: if A is owned by B and B by C, activating A is
            // recorded in C and B stays unchanged. This happens even if A is already active.
            while (Window* r = FindWindow(root))
            {
                if (r->owner == nullptr)
                    break;
                root = r->owner;
            }
            if (Window* r = FindWindow(root))
                r->lastActivePopup = window;
        }
        previous = focus.active;
        if (previous == window)
            return previous;
        focus.active = window;
    }
    if (previous != nullptr && IsWindow(previous))
        SendMessageA(previous, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(window));
    if (window != nullptr && IsWindow(window))
        SendMessageA(window, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND GetActiveWindow()
{
    LayerGuard layer(LayerLock());
    HWND active = Focus().active;
    return FindOwnWindow(active) != nullptr ? active : nullptr;
}

HWND GetForegroundWindow()
{
    LayerGuard layer(LayerLock());
    // Skips the FindOwnWindow test that GetActiveWindow makes, so it also reports an active window
    // which that test refuses.
    return Focus().active;
}

HWND GetLastActivePopup(HWND window)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return nullptr;
    Window* popup = FindWindow(w->lastActivePopup);
    // The popup must be visible and enabled; otherwise, as when none is recorded, the window
    // itself is the answer.
    if (popup != nullptr && (popup->style & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE)
        return w->lastActivePopup;
    return window;
}

HWND SetCapture(HWND window)
{
    HWND previous = nullptr;
    {
        LayerGuard layer(LayerLock());
        if (FindOwnWindow(window) == nullptr)
            return nullptr;
        previous = Focus().capture;
        Focus().capture = window;
    }
    // Capturing again with the same window is silent. The message goes to the loser only and
    // carries the new holder.
    if (previous != nullptr && previous != window)
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = nullptr;
    {
        LayerGuard layer(LayerLock());
        previous = Focus().capture;
        if (previous == nullptr || FindOwnWindow(previous) == nullptr)
            return TRUE;
        // Cleared before the message, so a WM_CAPTURECHANGED handler that asks for the capture
        // gets null.
        Focus().capture = nullptr;
    }
    SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    LayerGuard layer(LayerLock());
    HWND capture = Focus().capture;
    return FindOwnWindow(capture) != nullptr ? capture : nullptr;
}

void Detail::SetGrabsWhileCapturing(HWND window, bool grabs)
{
    LayerGuard layer(LayerLock());
    if (Window* w = FindWindow(window))
        w->grabsDesktop = grabs;
}

void Detail::SetPopupKind(HWND window, EPopupKind kind)
{
    LayerGuard layer(LayerLock());
    if (Window* w = FindWindow(window))
        w->popupKind = kind;
}

// Takes no lock itself, so hold the layer lock around the call. A window that is being destroyed
// no longer counts as holder, even while the capture still names it.
HWND Detail::DesktopGrabHolder()
{
    const Window* holder = FindWindow(Focus().capture);
    return holder != nullptr && holder->grabsDesktop && !holder->destroying ? holder->handle : nullptr;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    // The attributes exist only for windows with WS_EX_LAYERED; the style has to be set first.
    if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0)
        return FALSE;
    w->colourKey = key;
    w->alpha = alpha;
    w->layeredFlags = flags;
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr || (w->exStyle & WS_EX_LAYERED) == 0)
        return FALSE;
    // Each output is optional; a null pointer skips that value.
    if (key != nullptr)
        *key = w->colourKey;
    if (alpha != nullptr)
        *alpha = w->alpha;
    if (flags != nullptr)
        *flags = w->layeredFlags;
    return TRUE;
}

// Menu handles --------------------------------------------------------------------------

} // namespace Orvel::WinUi
