// The standard scroll bars of a window: their ranges, pages and positions with
// Win32's clamping, and their showing and hiding, which moves the client area.

#include "platform/winui/internal.h"

#include <algorithm>
#include <map>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

struct BarState
{
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

struct WindowBars
{
    BarState bars[2];
};

// Keyed by handle; handles carry a generation, so an entry of a destroyed window
// never matches a later one. Entries of dead windows go on the next write.
std::map<HWND, WindowBars>& BarTable()
{
    static auto* table = new std::map<HWND, WindowBars>();
    return *table;
}

void PruneDeadWindows()
{
    auto& table = BarTable();
    for (auto it = table.begin(); it != table.end();)
        it = FindWindow(it->first) == nullptr ? table.erase(it) : std::next(it);
}

DWORD StyleBit(int bar)
{
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

int MaxPosition(const BarState& state)
{
    int page = int(std::min<UINT>(state.page, 0x7FFFFFFF));
    return std::max(state.min, state.max - std::max(page - 1, 0));
}

// The bar is needed while the page does not cover the range.
bool Needed(const BarState& state)
{
    return state.max > state.min && std::int64_t(state.page) < std::int64_t(state.max) - state.min;
}

} // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return 0;
    bool styleChanged = false;
    int position = 0;
    LPARAM sizeParam = 0;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return 0;
        PruneDeadWindows();
        BarState& state = BarTable()[window].bars[bar];
        if ((info->fMask & SIF_RANGE) != 0)
        {
            state.min = info->nMin;
            state.max = std::max(info->nMin, info->nMax);
        }
        if ((info->fMask & SIF_PAGE) != 0)
            state.page = info->nPage;
        std::int64_t range = std::int64_t(state.max) - state.min + 1;
        state.page = UINT(std::min<std::int64_t>(state.page, range));
        if ((info->fMask & SIF_POS) != 0)
            state.pos = info->nPos;
        state.pos = std::clamp(state.pos, state.min, MaxPosition(state));
        state.trackPos = state.pos;
        position = state.pos;
        DWORD bit = StyleBit(bar);
        bool shown = (w->style & bit) != 0;
        if (shown != Needed(state))
        {
            w->style ^= bit;
            styleChanged = true;
            sizeParam = ClientSizeParam(*w);
        }
    }
    if (styleChanged)
    {
        SendMessageA(window, WM_SIZE, 0, sizeParam);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    else if (redraw)
    {
        RECT strip;
        if (GetScrollBarRect(window, bar, &strip))
            InvalidateRect(window, nullptr, FALSE);
    }
    return position;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    LayerGuard layer(LayerLock());
    if (FindOwnWindow(window) == nullptr)
        return FALSE;
    auto& table = BarTable();
    auto it = table.find(window);
    BarState state = it != table.end() ? it->second.bars[bar] : BarState{};
    if ((info->fMask & SIF_RANGE) != 0)
    {
        info->nMin = state.min;
        info->nMax = state.max;
    }
    if ((info->fMask & SIF_PAGE) != 0)
        info->nPage = state.page;
    if ((info->fMask & SIF_POS) != 0)
        info->nPos = state.pos;
    if ((info->fMask & SIF_TRACKPOS) != 0)
        info->nTrackPos = state.trackPos;
    return TRUE;
}

BOOL GetScrollBarRect(HWND window, int bar, RECT* rect)
{
    if (rect == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(window);
    if (w == nullptr)
        return FALSE;
    *rect = {};
    if ((w->style & StyleBit(bar)) == 0)
        return FALSE;
    RECT client = ClientRectOf(*w);
    if (bar == SB_VERT)
        *rect = {client.right, 0, client.right + kScrollBarSize, client.bottom};
    else
        *rect = {0, client.bottom, client.right, client.bottom + kScrollBarSize};
    return TRUE;
}

} // namespace Orvel::WinUi
