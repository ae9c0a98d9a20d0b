// The standard scroll bars of a window: their ranges, pages and positions with
// Win32's clamping, and their showing and hiding, which moves the client area; their
// drawing (a child's into its top-level's back buffer, a top-level's through its strip
// windows, scrollstrips.cpp) and their clicks (arrows, trough, thumb).

#include "platform/winui/windows/internal.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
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

BarState StateOf(HWND window, int bar)
{
    auto& table = BarTable();
    auto it = table.find(window);
    return it != table.end() ? it->second.bars[bar] : BarState{};
}

// The bar's strip in the window's client coordinates (outside the client rectangle).
RECT StripOf(const Window& w, int bar)
{
    RECT client = ClientRectOf(w);
    if (bar == SB_VERT)
        return {client.right, 0, client.right + kScrollBarSize, client.bottom};
    return {0, client.bottom, client.right, client.bottom + kScrollBarSize};
}

bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

constexpr int kMinThumb = 8;
constexpr int kThumbPart = -1;
constexpr int kNoPart = -2;

// Where the parts lie along the bar, from its start: two arrows at the ends, the
// thumb in the trough between them sized by the page (a square one without a page),
// and no thumb where the trough cannot hold it.
struct BarLayout
{
    int length = 0;
    int arrow = 0;
    int trough = 0;
    int thumbStart = 0;
    int thumbLength = 0; // 0: no thumb
};

BarLayout LayoutOf(const BarState& state, int length, int position)
{
    BarLayout layout;
    layout.length = std::max(0, length);
    layout.arrow = std::min(kScrollBarSize, layout.length / 2);
    layout.trough = layout.length - 2 * layout.arrow;
    std::int64_t range = std::int64_t(state.max) - state.min + 1;
    int thumb = kScrollBarSize;
    if (state.page != 0)
        thumb = int(std::max<std::int64_t>(kMinThumb, std::int64_t(layout.trough) * state.page / range));
    if (thumb > layout.trough)
        return layout;
    std::int64_t span = std::int64_t(MaxPosition(state)) - state.min;
    std::int64_t offset = std::int64_t(std::clamp(position, state.min, MaxPosition(state))) - state.min;
    layout.thumbLength = thumb;
    layout.thumbStart =
        layout.arrow + (span > 0 ? int(std::int64_t(layout.trough - thumb) * offset / span) : 0);
    return layout;
}

// The SB_ code of a click `along` pixels from the bar's start, kThumbPart or kNoPart.
int PartAt(const BarLayout& layout, int along)
{
    if (along < layout.arrow)
        return SB_LINEUP;
    if (along >= layout.length - layout.arrow)
        return SB_LINEDOWN;
    if (layout.thumbLength == 0)
        return kNoPart;
    if (along < layout.thumbStart)
        return SB_PAGEUP;
    if (along < layout.thumbStart + layout.thumbLength)
        return kThumbPart;
    return SB_PAGEDOWN;
}

int Along(int bar, POINT p, const RECT& strip)
{
    return bar == SB_VERT ? p.y - strip.top : p.x - strip.left;
}

int LengthOf(int bar, const RECT& strip)
{
    return bar == SB_VERT ? strip.bottom - strip.top : strip.right - strip.left;
}

// The one bar being clicked: a button held on an arrow or the trough, or a thumb drag.
struct Tracking
{
    HWND window = nullptr;
    int bar = SB_VERT;
    int part = kNoPart;
    int grab = 0; // thumb drags: the pointer's offset into the thumb
};

Tracking& CurrentTracking()
{
    static auto* tracking = new Tracking();
    return *tracking;
}

// The repeat timer's id: a procedure timer of the layer's, never seen by the window.
constexpr UINT_PTR kRepeatTimer = UINT_PTR(0x5C401EA7);

void RepeatHeldPart(HWND window, UINT, UINT_PTR id, DWORD);

UINT ScrollMessage(int bar)
{
    return bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
}

WPARAM ScrollParam(int code, int position)
{
    return MAKEWPARAM(code, std::clamp(position, 0, 0xFFFF));
}

void SetSource(cairo_t* cr, COLORREF colour)
{
    cairo_set_source_rgb(cr, WinGdi::GetRValue(colour) / 255.0, WinGdi::GetGValue(colour) / 255.0,
                         WinGdi::GetBValue(colour) / 255.0);
}

// One bar drawn in its own coordinates: x along the bar, y across it.
void DrawBar(cairo_t* cr, const BarLayout& layout, bool pressedThumb)
{
    const double size = kScrollBarSize;
    SetSource(cr, GetSysColor(COLOR_BTNFACE));
    cairo_rectangle(cr, 0, 0, layout.length, size);
    cairo_fill(cr);
    // Arrow glyphs pointing to the bar's ends.
    cairo_set_source_rgb(cr, 0.38, 0.38, 0.38);
    double half = std::min(4.0, layout.arrow / 3.0);
    for (int end = 0; end < 2 && layout.arrow > 0; ++end)
    {
        double centre = end == 0 ? layout.arrow / 2.0 : layout.length - layout.arrow / 2.0;
        double tip = end == 0 ? centre - half / 2 : centre + half / 2;
        double base = end == 0 ? centre + half / 2 : centre - half / 2;
        cairo_move_to(cr, tip, size / 2);
        cairo_line_to(cr, base, size / 2 - half);
        cairo_line_to(cr, base, size / 2 + half);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    if (layout.thumbLength > 0)
    {
        double shade = pressedThumb ? 0.47 : 0.80;
        cairo_set_source_rgb(cr, shade, shade, shade);
        cairo_rectangle(cr, layout.thumbStart, 2, layout.thumbLength, size - 4);
        cairo_fill(cr);
    }
}

// The window's bar drawn at its strip (the context in the window's client coordinates).
void DrawBarOf(cairo_t* cr, const Window& w, int bar)
{
    if ((w.style & StyleBit(bar)) == 0)
        return;
    const Tracking& tracking = CurrentTracking();
    RECT strip = StripOf(w, bar);
    BarState state = StateOf(w.handle, bar);
    BarLayout layout = LayoutOf(state, LengthOf(bar, strip), state.trackPos);
    bool pressed = tracking.window == w.handle && tracking.bar == bar && tracking.part == kThumbPart;
    cairo_save(cr);
    cairo_translate(cr, strip.left, strip.top);
    if (bar == SB_VERT) // x along the bar becomes y
    {
        cairo_matrix_t swap{0, 1, 1, 0, 0, 0};
        cairo_transform(cr, &swap);
    }
    DrawBar(cr, layout, pressed);
    cairo_restore(cr);
}

// A bar's state changed or its thumb was pressed or let go: a child's bars are drawn
// when it paints, a top-level's by its strip windows.
void RedrawBars(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INTERNALPAINT);
    RefreshScrollStrips(window);
}

} // namespace

void Detail::DrawScrollBar(cairo_t* cr, HWND window, int bar)
{
    LayerGuard layer(LayerLock());
    const Window* w = FindWindow(window);
    if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT) || (w->style & StyleBit(bar)) == 0)
        return;
    RECT strip = StripOf(*w, bar);
    cairo_save(cr);
    cairo_translate(cr, -strip.left, -strip.top);
    DrawBarOf(cr, *w, bar);
    cairo_restore(cr);
}

// Frame of the bars: drawing and clicks ---------------------------------------------------

bool Detail::ScrollBarsTouched(const Window& w, HRGN region)
{
    bool touched = false;
    for (int bar : {SB_HORZ, SB_VERT})
    {
        if ((w.style & StyleBit(bar)) == 0)
            continue;
        if (region == nullptr)
            return true;
        RECT strip = StripOf(w, bar);
        HRGN part = WinGdi::CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
        touched = touched || WinGdi::CombineRgn(part, part, region, WinGdi::RGN_AND) > WinGdi::NULLREGION;
        WinGdi::DeleteObject(part);
    }
    return touched;
}

void Detail::PaintScrollBars(Window& w)
{
    if ((w.style & (WS_VSCROLL | WS_HSCROLL)) == 0 || !IsVisibleChain(w))
        return;
    Window* top = FindWindow(TopLevelOf(w.handle));
    if (top == nullptr || top->messageOnly)
        return;
    ResizeBackBuffer(*top);
    if (top->backBuffer.empty())
        return;
    POINT topOrigin = ClientOriginOnScreen(*top);
    auto toBuffer = [&](const Window& of, RECT r)
    {
        POINT origin = ClientOriginOnScreen(of);
        return RECT{r.left + origin.x - topOrigin.x, r.top + origin.y - topOrigin.y,
                    r.right + origin.x - topOrigin.x, r.bottom + origin.y - topOrigin.y};
    };
    auto intersect = [](RECT& a, const RECT& b)
    {
        a = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    };
    // The bars of a top-level lie outside its buffer (its client area): they clip away.
    RECT client = ClientRectOf(w);
    RECT clip = toBuffer(w, RECT{0, 0, client.right + ((w.style & WS_VSCROLL) != 0 ? kScrollBarSize : 0),
                                 client.bottom + ((w.style & WS_HSCROLL) != 0 ? kScrollBarSize : 0)});
    for (const Window* current = &w; (current->style & WS_CHILD) != 0 && current->parent != nullptr;)
    {
        const Window* parent = FindWindow(current->parent);
        if (parent == nullptr)
            break;
        intersect(clip, toBuffer(*parent, ClientRectOf(*parent)));
        current = parent;
    }
    intersect(clip, RECT{0, 0, top->bufferWidth, top->bufferHeight});
    if (clip.right <= clip.left || clip.bottom <= clip.top)
        return;

    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(top->backBuffer.data()), CAIRO_FORMAT_ARGB32, top->bufferWidth,
        top->bufferHeight, top->bufferWidth * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    POINT origin = ClientOriginOnScreen(w);
    cairo_translate(cr, origin.x - topOrigin.x, origin.y - topOrigin.y);
    for (int bar : {SB_HORZ, SB_VERT})
        DrawBarOf(cr, w, bar);
    if ((w.style & WS_VSCROLL) != 0 && (w.style & WS_HSCROLL) != 0)
    {
        SetSource(cr, GetSysColor(COLOR_BTNFACE));
        cairo_rectangle(cr, client.right, client.bottom, kScrollBarSize, kScrollBarSize);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Shown when the paint batch ends.
    RECT& dirty = top->dirty;
    if (dirty.right <= dirty.left || dirty.bottom <= dirty.top)
        dirty = clip;
    else
        dirty = {std::min(dirty.left, clip.left), std::min(dirty.top, clip.top),
                 std::max(dirty.right, clip.right), std::max(dirty.bottom, clip.bottom)};
}

bool Detail::ScrollBarButton(HWND target, POINT screen, bool down)
{
    HWND window = nullptr;
    UINT message = 0;
    std::vector<WPARAM> posts;
    bool repeat = false;
    {
        LayerGuard layer(LayerLock());
        Tracking& tracking = CurrentTracking();
        if (!down)
        {
            if (tracking.window == nullptr)
                return false;
            window = tracking.window;
            message = ScrollMessage(tracking.bar);
            // A drag ends where the thumb was let go; every click ends with SB_ENDSCROLL.
            if (tracking.part == kThumbPart)
                posts.push_back(ScrollParam(SB_THUMBPOSITION, StateOf(window, tracking.bar).trackPos));
            if (tracking.part != kNoPart)
                posts.push_back(ScrollParam(SB_ENDSCROLL, 0));
            tracking = Tracking{};
        }
        else
        {
            // A top-level's bars are shown by strip windows over their place: a press
            // there is the top-level's.
            if (HWND owner = ScrollStripOwner(target))
                target = owner;
            Window* w = FindWindow(target);
            if (w == nullptr || (w->style & WS_DISABLED) != 0 || tracking.window != nullptr)
                return false;
            POINT origin = ClientOriginOnScreen(*w);
            POINT point{screen.x - origin.x, screen.y - origin.y};
            for (int bar : {SB_VERT, SB_HORZ})
            {
                RECT strip = StripOf(*w, bar);
                if ((w->style & StyleBit(bar)) == 0 || !Inside(strip, point))
                    continue;
                BarState& state = BarTable()[target].bars[bar];
                BarLayout layout = LayoutOf(state, LengthOf(bar, strip), state.pos);
                int along = Along(bar, point, strip);
                int part = PartAt(layout, along);
                tracking = Tracking{target, bar, part, along - layout.thumbStart};
                window = target;
                message = ScrollMessage(bar);
                if (part == kThumbPart)
                    state.trackPos = state.pos;
                else if (part != kNoPart)
                {
                    posts.push_back(ScrollParam(part, 0));
                    repeat = true;
                }
                break;
            }
            if (window == nullptr)
                return false;
        }
    }
    for (WPARAM param : posts)
        PostMessageA(window, message, param, 0);
    if (repeat)
        SetWindowQueueTimer(window, kRepeatTimer, kScrollRepeatDelayMs, RepeatHeldPart);
    // The thumb is drawn pressed while it is held.
    RedrawBars(window);
    return true;
}

namespace
{

// Runs on the window's thread. The timer stops itself once the press has ended; while
// the pointer is off the part pressed (or the thumb has come under it) it only waits.
void RepeatHeldPart(HWND window, UINT, UINT_PTR id, DWORD)
{
    int code = kNoPart;
    UINT message = 0;
    {
        LayerGuard layer(LayerLock());
        Tracking& tracking = CurrentTracking();
        Window* w = FindWindow(window);
        if (w == nullptr || tracking.window != window || tracking.part == kThumbPart || tracking.part == kNoPart)
        {
            code = kNoPart - 1; // ended
        }
        else
        {
            POINT origin = ClientOriginOnScreen(*w);
            POINT pointer = Focus().pointer;
            POINT point{pointer.x - origin.x, pointer.y - origin.y};
            RECT strip = StripOf(*w, tracking.bar);
            BarState state = StateOf(window, tracking.bar);
            BarLayout layout = LayoutOf(state, LengthOf(tracking.bar, strip), state.pos);
            if (Inside(strip, point) && PartAt(layout, Along(tracking.bar, point, strip)) == tracking.part)
                code = tracking.part;
            message = ScrollMessage(tracking.bar);
        }
    }
    if (code == kNoPart - 1)
    {
        KillTimer(window, id);
        return;
    }
    if (code != kNoPart)
        PostMessageA(window, message, ScrollParam(code, 0), 0);
    SetTimer(window, id, kScrollRepeatPeriodMs, RepeatHeldPart);
}

} // namespace

bool Detail::ScrollBarPointerMove(POINT screen)
{
    HWND window = nullptr;
    UINT message = 0;
    int position = 0;
    {
        LayerGuard layer(LayerLock());
        Tracking& tracking = CurrentTracking();
        if (tracking.window == nullptr)
            return false;
        Window* w = FindWindow(tracking.window);
        if (w == nullptr)
        {
            tracking = Tracking{};
            return false;
        }
        if (tracking.part != kThumbPart)
            return true;
        POINT origin = ClientOriginOnScreen(*w);
        RECT strip = StripOf(*w, tracking.bar);
        BarState& state = BarTable()[tracking.window].bars[tracking.bar];
        BarLayout layout = LayoutOf(state, LengthOf(tracking.bar, strip), state.pos);
        int room = layout.trough - layout.thumbLength;
        int start =
            Along(tracking.bar, POINT{screen.x - origin.x, screen.y - origin.y}, strip) - tracking.grab;
        start = std::clamp(start - layout.arrow, 0, std::max(room, 0));
        std::int64_t span = std::int64_t(MaxPosition(state)) - state.min;
        position = room > 0 ? int(state.min + (std::int64_t(start) * span + room / 2) / room) : state.min;
        if (position == state.trackPos)
            return true;
        state.trackPos = position;
        window = tracking.window;
        message = ScrollMessage(tracking.bar);
    }
    PostMessageA(window, message, ScrollParam(SB_THUMBTRACK, position), 0);
    RedrawBars(window);
    return true;
}

namespace
{

// The client area moved its edge: the window hears of its new size, and everything
// (client, bars, strip windows of a top-level) is drawn again.
void BarsShownOrHidden(HWND window, LPARAM sizeParam)
{
    SendMessageA(window, WM_SIZE, 0, sizeParam);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    SyncScrollStrips(window);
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
        BarsShownOrHidden(window, sizeParam);
    else if (redraw)
    {
        RECT strip;
        if (GetScrollBarRect(window, bar, &strip))
        {
            InvalidateRect(window, nullptr, FALSE);
            RefreshScrollStrips(window);
        }
    }
    return position;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show)
{
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : bar == SB_HORZ || bar == SB_VERT ? StyleBit(bar) : 0;
    if (bits == 0)
        return FALSE;
    LPARAM sizeParam = 0;
    {
        LayerGuard layer(LayerLock());
        Window* w = FindOwnWindow(window);
        if (w == nullptr)
            return FALSE;
        DWORD style = show ? (w->style | bits) : (w->style & ~bits);
        if (style == w->style)
            return TRUE;
        w->style = style;
        sizeParam = ClientSizeParam(*w);
    }
    BarsShownOrHidden(window, sizeParam);
    return TRUE;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return FALSE;
    LayerGuard layer(LayerLock());
    if (FindOwnWindow(window) == nullptr)
        return FALSE;
    BarState state = StateOf(window, bar);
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
    *rect = StripOf(*w, bar);
    return TRUE;
}

} // namespace Orvel::WinUi
