// The default window procedure and CallWindowProc.

#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"

#include <algorithm>
#include <cstring>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// An Alt press that no other key followed yet: its release opens the menu bar.
thread_local bool t_loneAlt = false;

// The keyboard's way into the menu bar of the window's top-level: F10, or Alt pressed
// and released alone. True when the key opened the bar.
bool MenuBarKey(HWND window, UINT message, WPARAM key)
{
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    bool open = false;
    if (down)
    {
        open = int(key) == VK_F10;
        t_loneAlt = int(key) == VK_MENU;
    }
    else if (int(key) == VK_MENU)
    {
        open = t_loneAlt;
        t_loneAlt = false;
    }
    if (!open)
        return false;
    HWND top = window;
    while (top != nullptr && (GetWindowLongPtrA(top, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0)
        top = GetParent(top);
    if (top == nullptr || GetMenu(top) == nullptr)
        return false;
    Detail::TrackMenuBar(top, 0, true);
    return true;
}

// Alt+letter: the menu bar item whose mnemonic the letter is opens its menu (or is
// chosen when it has none). True when an item had it.
bool MenuBarMnemonic(HWND window, WPARAM character)
{
    HWND top = window;
    while (top != nullptr && (GetWindowLongPtrA(top, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0)
        top = GetParent(top);
    HMENU menu = top != nullptr ? GetMenu(top) : nullptr;
    MenuRecord record;
    if (menu == nullptr || !SnapshotMenu(menu, record))
        return false;
    bool several = false;
    int index = FindMnemonicItem(record, char32_t(character), -1, &several);
    if (index < 0)
        return false;
    Detail::TrackMenuBar(top, index, true, !several);
    return true;
}

LRESULT SetCursorDefault(HWND window, WPARAM wParam, LPARAM lParam)
{
    HWND parent = nullptr;
    HCURSOR classCursor = nullptr;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        if ((w->style & WS_CHILD) != 0)
            parent = w->parent;
        classCursor = w->cls != nullptr ? w->cls->cursor : nullptr;
    }
    // The parent decides first, so a container can set the cursor for its children.
    if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0)
        return TRUE;
    if (LOWORD(WPARAM(lParam)) == HTCLIENT && classCursor != nullptr)
    {
        SetCursor(classCursor);
        return TRUE;
    }
    return FALSE;
}

LRESULT EraseBackground(HWND window, HDC dc)
{
    HBRUSH brush = nullptr;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->cls == nullptr)
            return 0;
        brush = ResolveClassBrush(w->cls->background);
    }
    if (brush == nullptr || dc == nullptr)
        return 0;
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, brush);
    return 1;
}

void PrintWindow(HWND window, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(window))
        return;
    if ((flags & PRF_ERASEBKGND) != 0)
        SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if ((flags & PRF_CLIENT) != 0)
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if ((flags & PRF_CHILDREN) == 0)
        return;
    std::vector<HWND> children;
    {
        LayerGuard layer(LayerLock());
        if (Window* w = FindWindow(window))
            children = w->children;
    }
    // Back to front, so that front children end on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        HWND child = *it;
        RECT rect;
        POINT origin{};
        {
            LayerGuard layer(LayerLock());
            Window* c = FindWindow(child);
            if (c == nullptr || (c->style & WS_VISIBLE) == 0)
                continue;
            rect = c->rect;
        }
        ClientToScreen(child, &origin);
        ScreenToClient(window, &origin);
        RECT client;
        GetClientRect(child, &client);
        int saved = WinGdi::SaveDC(dc);
        WinGdi::OffsetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        WinGdi::IntersectClipRect(dc, 0, 0, client.right, client.bottom);
        (void)rect;
        SendMessageA(child, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags | PRF_CHILDREN);
        WinGdi::RestoreDC(dc, saved);
    }
}

} // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NCCREATE:
    {
        auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName))
        {
            LayerGuard layer(LayerLock());
            if (Window* w = FindWindow(window))
                w->text = create->lpszName;
        }
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_CANCELMODE:
        // Whatever the window was doing with the mouse ends: a menu or a drop-down list
        // that holds the capture closes as it loses it.
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SETCURSOR:
        return SetCursorDefault(window, wParam, lParam);
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        if (BeginPaint(window, &paint) != nullptr)
            EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINT:
        PrintWindow(window, reinterpret_cast<HDC>(wParam), lParam);
        return 0;
    case WM_GETDLGCODE:
        return 0;
    case WM_SETTEXT:
    {
        auto* text = reinterpret_cast<const char*>(lParam);
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return FALSE;
        w->text = text != nullptr ? text : "";
        return TRUE;
    }
    case WM_GETTEXT:
    {
        auto* out = reinterpret_cast<char*>(lParam);
        if (out == nullptr || wParam == 0)
            return 0;
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        if (w == nullptr)
            return 0;
        std::size_t count = std::min(w->text.size(), std::size_t(wParam - 1));
        while (count > 0 && count < w->text.size() &&
               (static_cast<unsigned char>(w->text[count]) & 0xC0) == 0x80)
            --count;
        std::memcpy(out, w->text.data(), count);
        out[count] = '\0';
        return LRESULT(count);
    }
    case WM_GETTEXTLENGTH:
    {
        LayerGuard layer(LayerLock());
        Window* w = FindWindow(window);
        return w != nullptr ? LRESULT(w->text.size()) : 0;
    }
    case WM_MOUSEWHEEL:
    {
        // The wheel climbs to the parent until some window takes it.
        HWND parent = nullptr;
        {
            LayerGuard layer(LayerLock());
            Window* w = FindWindow(window);
            if (w != nullptr && (w->style & WS_CHILD) != 0)
                parent = w->parent;
        }
        return parent != nullptr ? SendMessageA(parent, message, wParam, lParam) : 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        MenuBarKey(window, message, wParam);
        return 0;
    case WM_SYSCHAR:
        MenuBarMnemonic(window, wParam);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != 0)
        {
            HWND focus = GetFocus();
            if (focus != window && !IsChild(window, focus))
                SetFocus(window);
        }
        return 0;
    default:
        return 0;
    }
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(procedure, window, message, wParam, lParam);
}

} // namespace Orvel::WinUi
