// A top-level window's own scroll bars. Its back buffer (and X window) is its client
// area, so its bars, which lie beside that area, are shown by windows of their own:
// an owned, borderless strip per shown bar, laid over the 17 px beside the client
// area (the vertical one also over the corner when both bars show), following the
// window's place, size, visibility and menu as the menu bar's window does. A strip
// draws its owner's bar; presses on it are its owner's (scrollbars.cpp tracks them),
// and the wheel over it goes to its owner.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/windows/internal.h"

#include <algorithm>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

constexpr const char* kStripClass = "#OrvelScrollStrip";
constexpr const char* kStripProperty[2] = {"#OrvelScrollStripH", "#OrvelScrollStripV"};

void PaintStrip(HWND strip)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(strip, &paint);
    if (cairo_t* cr = Controls::BeginCairo(strip, dc))
    {
        COLORREF face = GetSysColor(COLOR_BTNFACE);
        cairo_set_source_rgb(cr, WinGdi::GetRValue(face) / 255.0, WinGdi::GetGValue(face) / 255.0,
                             WinGdi::GetBValue(face) / 255.0);
        cairo_paint(cr); // the corner beside a vertical bar
        DrawScrollBar(cr, GetWindow(strip, GW_OWNER), int(GetWindowLongPtrA(strip, GWLP_USERDATA)));
        Controls::EndCairo(cr);
    }
    EndPaint(strip, &paint);
}

LRESULT StripProc(HWND strip, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        PaintStrip(strip);
        return 0;
    case WM_MOUSEWHEEL:
        return SendMessageA(GetWindow(strip, GW_OWNER), message, wParam, lParam);
    default:
        return Controls::DefSelfPaintedProc(strip, message, wParam, lParam);
    }
}

const char* StripClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &StripProc;
        description.lpszClassName = kStripClass;
        description.style = CS_GLOBALCLASS;
        description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassExA(&description);
        return kStripClass;
    }();
    return name;
}

HWND StripOf(HWND topLevel, int bar)
{
    HWND strip = static_cast<HWND>(GetPropA(topLevel, kStripProperty[bar]));
    return IsWindow(strip) ? strip : nullptr;
}

} // namespace

HWND Detail::ScrollStripOwner(HWND window)
{
    LayerGuard layer(LayerLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || w->cls == nullptr || w->cls->name != kStripClass)
        return nullptr;
    return w->owner;
}

void Detail::SyncScrollStrips(HWND topLevel)
{
    bool shown[2] = {false, false};
    RECT place[2] = {};
    {
        LayerGuard layer(LayerLock());
        const Window* w = FindWindow(topLevel);
        if (w == nullptr || !IsTopLevel(*w) || (w->cls != nullptr && w->cls->name == kStripClass))
            return;
        RECT client = ClientRectOf(*w);
        POINT origin = ClientOriginOnScreen(*w);
        bool visible = (w->style & WS_VISIBLE) != 0;
        bool horizontal = (w->style & WS_HSCROLL) != 0;
        bool vertical = (w->style & WS_VSCROLL) != 0;
        shown[SB_HORZ] = visible && horizontal;
        shown[SB_VERT] = visible && vertical;
        place[SB_HORZ] = {origin.x, origin.y + client.bottom, origin.x + client.right,
                          origin.y + client.bottom + kScrollBarSize};
        place[SB_VERT] = {origin.x + client.right, origin.y, origin.x + client.right + kScrollBarSize,
                          origin.y + client.bottom + (horizontal ? kScrollBarSize : 0)};
    }
    for (int bar : {SB_HORZ, SB_VERT})
    {
        HWND strip = StripOf(topLevel, bar);
        if (!shown[bar])
        {
            if (strip != nullptr)
                ShowWindow(strip, SW_HIDE);
            continue;
        }
        if (strip == nullptr)
        {
            strip = CreateWindowExA(WS_EX_TOOLWINDOW, StripClass(), kStripClass, WS_POPUP, 0, 0, 1, 1, topLevel,
                                    nullptr, nullptr, nullptr);
            if (strip == nullptr)
                continue;
            SetWindowLongPtrA(strip, GWLP_USERDATA, bar);
            SetPropA(topLevel, kStripProperty[bar], strip);
        }
        const RECT& r = place[bar];
        SetWindowPos(strip, HWND_TOP, r.left, r.top, std::max<LONG>(1, r.right - r.left),
                     std::max<LONG>(1, r.bottom - r.top), SWP_NOACTIVATE);
        ShowWindow(strip, SW_SHOWNA);
        InvalidateRect(strip, nullptr, FALSE);
    }
}

void Detail::RefreshScrollStrips(HWND topLevel)
{
    for (int bar : {SB_HORZ, SB_VERT})
        if (HWND strip = StripOf(topLevel, bar))
            InvalidateRect(strip, nullptr, FALSE);
}

} // namespace Orvel::WinUi
