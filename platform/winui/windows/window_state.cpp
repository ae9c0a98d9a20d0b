// Windows' long values (styles, procedure, instance, id, user data and class extra
// bytes), visibility, enabling and the menu bar handle.

#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/windows/window_internal.h"

#include <cstdint>
#include <cstring>

namespace Orvel::WinUi
{

using namespace Detail;

// Long values ----------------------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return 0;
    // The named indices are negative and the extra bytes start at 0, so the two ranges cannot
    // collide.
    switch (index)
    {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) != 0 ? w->parent : w->owner);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // Goes through a signed 32-bit value, so a style with the top bit set, such as WS_POPUP,
        // comes back negative when LONG_PTR is wider.
        return LONG_PTR(std::int32_t(w->style));
    case GWL_EXSTYLE:
        return LONG_PTR(std::int32_t(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        break;
    }
    // The whole value must fit: with 16 extra bytes and an 8-byte LONG_PTR, index 8 is the last
    // valid one. Negative indices are refused first, since the cast would turn them into huge
    // offsets.
    if (index < 0 || std::size_t(index) + sizeof(LONG_PTR) > w->extra.size())
        return 0;
    LONG_PTR value;
    // Copied bytewise because the index need not be aligned for a LONG_PTR.
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return 0;
    // Read before the overwrite. The getter takes the layer lock again while it is held here, so
    // the lock must allow nested use by one thread.
    LONG_PTR previous = GetWindowLongPtrA(window, index);
    switch (index)
    {
    case GWLP_WNDPROC:
        // A null procedure is refused and the old one stays in place.
        if (value == 0)
            return 0;
        w->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
    case GWLP_HINSTANCE:
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
    case GWLP_HWNDPARENT:
        // Sets the owner of a top-level; a child keeps its parent (use SetParent).
        if ((w->style & WS_CHILD) == 0)
        {
            HWND owner = reinterpret_cast<HWND>(value);
            // A child handle given as owner is replaced by its top-level, and an unknown handle
            // clears the owner. The test after it keeps a window from owning itself.
            w->owner = owner != nullptr && FindWindow(owner) != nullptr ? TopLevelOf(owner) : nullptr;
            if (w->owner == window)
                w->owner = nullptr;
        }
        return previous;
    case GWLP_ID:
        w->id = value;
        return previous;
    case GWL_STYLE:
        // Only the bits change: no message, repaint or activation follows, even for WS_VISIBLE.
        // SetWindowPos with SWP_FRAMECHANGED brings the window's display up to date.
        w->style = DWORD(value);
        ChildGeometryChanged();
        return previous;
    case GWL_EXSTYLE:
        w->exStyle = DWORD(value);
        return previous;
    case GWLP_USERDATA:
        w->userData = value;
        return previous;
    default:
        break;
    }
    if (index < 0 || std::size_t(index) + sizeof(LONG_PTR) > w->extra.size())
        return 0;
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    // As with the getter, 0 can be a real old value as well as a failure.
    return previous;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return GetWindowLongPtrA(window, index);
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return SetWindowLongPtrA(window, index, value);
}

// Visibility and state -------------------------------------------------------------------

BOOL ShowWindow(HWND window, int command)
{
    // Every command except SW_HIDE just shows; none of them alters the size or position.
    bool show = command != SW_HIDE;
    bool wasVisible = false;
    bool topLevel = false;
    HWND parent = nullptr;
    RECT covered{};
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        wasVisible = (w->style & WS_VISIBLE) != 0;
        // Nothing to change means no message and no activation, so SW_SHOW on a visible window
        // does not bring it to the active state.
        if (wasVisible == show || w->messageOnly)
            return wasVisible ? TRUE : FALSE;
        topLevel = IsTopLevel(*w);
        parent = w->parent;
        covered = w->rect;
    }
    // Sent before the style bit changes, so the handler still sees the old visibility.
    SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    {
        LayerGuard layer(LayerLock());
        // Looked up afresh, because the handler may have destroyed the window and left the earlier
        // pointer dangling.
        Window* w = FindWindow(window);
        if (w == nullptr)
            return wasVisible ? TRUE : FALSE;
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        ChildGeometryChanged();
    }
    if (show)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // Runs for both directions: a hidden window uncovers part of its parent, a shown one covers
    // it.
    InvalidateCovered(parent, covered);
    if (topLevel)
    {
        if (show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && IsWindowEnabled(window))
            SetActiveWindow(window);
        else if (!show && GetActiveWindow() == window)
            SetActiveWindow(GetWindow(window, GW_OWNER));
        SyncMenuBar(window);
        SyncScrollStrips(window);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    // Asks for the whole parent chain, whereas ShowWindow compares only the window's own bit.
    return w != nullptr && IsVisibleChain(*w) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    bool wasDisabled = false;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Disabling a disabled window, or enabling an enabled one, sends nothing. The result tells
        // whether the window was disabled before, not whether the call succeeded.
        if (wasDisabled == (enable == FALSE))
            return wasDisabled ? TRUE : FALSE;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    if (!enable)
    {
        // A disabled window must not keep the keyboard, nor may a descendant of it. The focus goes
        // before WM_ENABLE, so that handler finds it already gone.
        HWND focus = GetFocus();
        if (focus == window || IsChild(window, focus))
            SetFocus(nullptr);
    }
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    // Looks at the window's own bit only; a disabled parent does not count.
    return w != nullptr && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL SetMenu(HWND window, HMENU menu)
{
    LPARAM sizeParam = 0;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || (w->style & WS_CHILD) != 0)
            return FALSE;
        // Null is allowed and removes the bar; other values must be live menu handles.
        if (menu != nullptr &&
            LookupHandle(reinterpret_cast<std::uintptr_t>(menu), EHandleKind::Menu) == nullptr)
            return FALSE;
        if (w->menu == menu)
            return TRUE;
        // The old handle is only replaced, not destroyed, so whoever created that menu still has
        // to dispose of it.
        w->menu = menu;
        // Computed after the new handle is stored, so the size and the back buffer match the
        // client area with that menu.
        sizeParam = ClientSizeParam(*w);
        ResizeBackBuffer(*w);
    }
    SendMessageA(window, WM_SIZE, SIZE_RESTORED, sizeParam);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    SyncMenuBar(window);
    SyncScrollStrips(window);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    return w != nullptr && (w->style & WS_CHILD) == 0 ? w->menu : nullptr;
}

} // namespace Orvel::WinUi
