// The menu bar of a top-level window. The window's back buffer is its client area, so
// the bar is drawn by a window of its own: an owned, borderless popup laid over the
// 20 px strip above the client area, following the window's place, width and
// visibility (the X backend shows it inside its owner's X window). A press on an item
// opens its menu (menutrack.cpp runs the bar).

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/windows/menus_internal.h"
#include "platform/winui/windows/window_internal.h"

#include <algorithm>

namespace Orvel::WinUi
{

namespace
{

constexpr const char* kBarClass = "#OrvelMenuBar";
constexpr const char* kBarProperty = "#OrvelMenuBarWindow";
constexpr int kItemPadding = 8;

// The property that names a top-level's bar window, by atom: the X backend asks for it
// at every message fetched, and a lookup by name would search the atom table each time.
// The atom is added once and never deleted, so it stays valid for the process.
const char* BarProperty()
{
    static const ATOM atom = GlobalAddAtomA(kBarProperty);
    return atom != 0 ? MAKEINTATOM(atom) : kBarProperty;
}

HWND BarOwner(HWND bar)
{
    return GetWindow(bar, GW_OWNER);
}

void PaintBar(HWND bar)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    cairo_t* cr = Controls::BeginCairo(bar, dc);
    const HWND owner = BarOwner(bar);
    const HMENU menu = GetMenu(owner);
    if (cr != nullptr)
    {
        RECT client{};
        GetClientRect(bar, &client);
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        Detail::MenuRecord record;
        if (menu != nullptr && Detail::SnapshotMenu(menu, record))
        {
            Controls::SelectControlFont(cr, nullptr);
            const std::vector<Detail::MenuBarSpan> spans = Detail::MenuBarSpans(menu);
            const int hot = Detail::MenuBarHotItem(bar);
            for (std::size_t i = 0; i < spans.size() && i < record.items.size(); ++i)
            {
                const Detail::MenuItem& item = record.items[i];
                const bool grayed = (item.state & MFS_GRAYED) != 0;
                if (int(i) == hot && !grayed)
                {
                    cairo_set_source_rgb(cr, 0.26, 0.47, 0.80);
                    cairo_rectangle(cr, spans[i].left, 0, spans[i].width, client.bottom);
                    cairo_fill(cr);
                }
                if (grayed)
                    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
                else if (int(i) == hot)
                    cairo_set_source_rgb(cr, 1, 1, 1);
                else
                    cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_move_to(cr, spans[i].left + kItemPadding, client.bottom / 2 + 4);
                Detail::MenuLabel text = Detail::SplitMenuText(item.text);
                Controls::ShowUnderlinedText(cr, text.label, text.mnemonicStart, text.mnemonicLength);
            }
        }
    }
    Controls::EndCairo(cr);
    EndPaint(bar, &paint);
}

LRESULT BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        PaintBar(bar);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    {
        const int item = Detail::MenuBarItemAt(bar, GET_X_LPARAM(lParam));
        if (item >= 0)
            Detail::TrackMenuBar(BarOwner(bar), item, false);
        return 0;
    }
    case WM_CAPTURECHANGED:
        Detail::MenuLoopCaptureChanged(bar, reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

const char* BarClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &BarProc;
        description.lpszClassName = kBarClass;
        description.style = CS_GLOBALCLASS;
        description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassExA(&description);
        return kBarClass;
    }();
    return name;
}

} // namespace

std::vector<Detail::MenuBarSpan> Detail::MenuBarSpans(HMENU menu)
{
    std::vector<MenuBarSpan> spans;
    MenuRecord record;
    if (!SnapshotMenu(menu, record))
        return spans;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    Controls::SelectControlFont(cr, nullptr);
    int left = 0;
    for (const MenuItem& item : record.items)
    {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, SplitMenuText(item.text).label.c_str(), &extents);
        const int width = int(extents.x_advance + 0.5) + 2 * kItemPadding;
        spans.push_back({left, width});
        left += width;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return spans;
}

int Detail::MenuBarItemAt(HWND bar, int x)
{
    const std::vector<MenuBarSpan> spans = MenuBarSpans(GetMenu(BarOwner(bar)));
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (x >= spans[i].left && x < spans[i].left + spans[i].width)
            return int(i);
    return -1;
}

HWND Detail::MenuBarOf(HWND topLevel)
{
    HWND bar = static_cast<HWND>(GetPropA(topLevel, BarProperty()));
    return IsWindow(bar) ? bar : nullptr;
}

void Detail::SyncMenuBar(HWND topLevel)
{
    if (GetMenu(topLevel) == nullptr)
    {
        if (HWND bar = static_cast<HWND>(RemovePropA(topLevel, BarProperty())); IsWindow(bar))
            DestroyWindow(bar);
        return;
    }
    HWND bar = MenuBarOf(topLevel);
    if (bar == nullptr)
    {
        bar = CreateWindowExA(WS_EX_TOOLWINDOW, BarClass(), kBarClass, WS_POPUP, 0, 0, 1, kMenuBarHeight,
                              topLevel, nullptr, nullptr, nullptr);
        if (bar == nullptr)
            return;
        SetPropA(topLevel, BarProperty(), bar);
    }
    RECT rect{};
    GetWindowRect(topLevel, &rect);
    SetWindowPos(bar, HWND_TOP, rect.left, rect.top, std::max<LONG>(1, rect.right - rect.left),
                 kMenuBarHeight, SWP_NOACTIVATE);
    ShowWindow(bar, IsWindowVisible(topLevel) ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(bar, nullptr, FALSE);
}

BOOL DrawMenuBar(HWND window)
{
    if (GetMenu(window) == nullptr)
        return FALSE;
    Detail::SyncMenuBar(window);
    return TRUE;
}

} // namespace Orvel::WinUi
