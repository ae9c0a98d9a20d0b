// "SysTabControl32": a row of tabs (text and an optional image) over a framed
// display area. The selected tab is drawn raised and joined to the display area.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/windows/internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace Orvel::WinUi::Controls
{

namespace
{

constexpr const char* kTabClass = "SysTabControl32";
// The tab rectangles, the frame's top edge and TCM_ADJUSTRECT all use this height, so drawing,
// clicks and page placement stay in step.
constexpr int kRowHeight = 22;
constexpr int kInset = 4;
constexpr int kTextPadding = 8;
constexpr int kImageGap = 4;

struct TabItem
{
    std::string text;
    // A negative index means no image: the tab is then neither widened for one nor drawn with one.
    int image = -1;
    LPARAM data = 0;
};

// One control's state, kept from WM_NCCREATE to WM_NCDESTROY. The image list and font are handles
// the control stores and hands back but does not destroy.
struct TabState
{
    std::vector<TabItem> items;
    // -1 while there are no tabs; the first insertion selects tab 0.
    int selected = -1;
    HIMAGELIST images = nullptr;
    HFONT font = nullptr;
};

std::map<HWND, TabState>& States()
{
    // Allocated once and not deleted, so the map is still there for windows that go away while
    // static objects are being destroyed.
    static auto* states = new std::map<HWND, TabState>();
    return *states;
}

// Null before WM_NCCREATE and after WM_NCDESTROY. The pointer survives other tab controls coming
// and going, since std::map does not move its entries, but not the erasure of its own.
TabState* StateOf(HWND window)
{
    auto it = States().find(window);
    return it != States().end() ? &it->second : nullptr;
}

// The tabs' rectangles in client coordinates, measured with the control's font.
std::vector<RECT> TabRects(HWND window, const TabState& state)
{
    // Measuring needs only a cairo context, so a 1x1 image serves and mouse handling can call this
    // outside painting.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectControlFont(cr, state.font);
    std::vector<RECT> rects;
    int x = 2;
    for (const TabItem& item : state.items)
    {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, item.text.c_str(), &extents);
        // A text advance of 30.4 gives 31 + 16 = 47 px, so a first tab spans x 2 to 49; a 16 px
        // wide image makes it 67.
        int width = int(std::ceil(extents.x_advance)) + 2 * kTextPadding;
        if (item.image >= 0 && ImageListWidth(state.images) > 0)
            width += ImageListWidth(state.images) + kImageGap;
        rects.push_back({x, 2, x + width, kRowHeight});
        x += width;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    (void)window;
    return rects;
}

// Sends synchronously, so the parent's handler has finished when this returns. Without a parent
// the answer is 0, which SelectByUser takes as consent.
void Notify(HWND window, UINT code, LRESULT* answer)
{
    NMHDR header;
    header.hwndFrom = window;
    header.idFrom = UINT_PTR(GetWindowLongPtrA(window, GWLP_ID));
    header.code = code;
    LRESULT result = 0;
    if (HWND parent = GetParent(window))
        result = SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    if (answer != nullptr)
        *answer = result;
}

// A change of tab by the user: the parent may refuse it.
void SelectByUser(HWND window, int index)
{
    // The range test also stops the arrow keys at the ends: Right on the last of three tabs asks
    // for index 3 and nothing happens, with no wrapping and no notification.
    TabState* state = StateOf(window);
    if (state == nullptr || index < 0 || index >= int(state->items.size()) || index == state->selected)
        return;
    LRESULT refused = 0;
    Notify(window, TCN_SELCHANGING, &refused);
    // The parent's handler may have destroyed this control, so the state is looked up again before
    // it is written.
    if (refused != 0 || (state = StateOf(window)) == nullptr)
        return;
    // Set between the two notifications: a parent asking TCM_GETCURSEL gets the old tab during
    // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
    state->selected = index;
    InvalidateRect(window, nullptr, FALSE);
    Notify(window, TCN_SELCHANGE, nullptr);
}

// The control's look into `dc`: its own paint, and the background that the pages
// inside it ask for when they draw what lies behind them (WM_PRINTCLIENT).
void PaintInto(HWND window, const TabState& state, HDC dc)
{
    // Drawn first because the tabs do not fill the whole row; the parent shows through beside
    // them.
    PaintParentBackground(window, dc);
    cairo_t* cr = BeginCairo(window, dc);
    if (cr != nullptr)
    {
        RECT client{};
        GetClientRect(window, &client);
        cairo_set_line_width(cr, 1.0);
        // The display area.
        cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
        cairo_rectangle(cr, 0, kRowHeight, client.right, client.bottom - kRowHeight);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        // The half-pixel offsets centre the 1 px line on whole pixels, which keeps it sharp.
        cairo_rectangle(cr, 0.5, kRowHeight + 0.5, client.right - 1, client.bottom - kRowHeight - 1);
        cairo_stroke(cr);
        SelectControlFont(cr, state.font);
        std::vector<RECT> rects = TabRects(window, state);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        for (std::size_t i = 0; i < rects.size(); ++i)
        {
            bool selected = int(i) == state.selected;
            RECT r = rects[i];
            // The selected tab grows over its surroundings: {2, 2, 49, 22} becomes {0, 0, 51, 23}.
            // The extra pixel at the bottom covers the frame line at y 22, and its shade equals
            // the display area's, so the two look joined.
            if (selected)
                r = {r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
            double shade = selected ? 0.98 : 0.9;
            cairo_set_source_rgb(cr, shade, shade, shade);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
            // The outline runs up, across and down, leaving the bottom edge open.
            cairo_move_to(cr, r.left + 0.5, r.bottom);
            cairo_line_to(cr, r.left + 0.5, r.top + 0.5);
            cairo_line_to(cr, r.right - 0.5, r.top + 0.5);
            cairo_line_to(cr, r.right - 0.5, r.bottom);
            cairo_stroke(cr);
            // The 2 px make up for the selected tab's wider left edge, so its content does not
            // shift sideways: 0 + 8 + 2 equals 2 + 8.
            double x = r.left + kTextPadding + (selected ? 2 : 0);
            const TabItem& item = state.items[i];
            if (item.image >= 0 && ImageListWidth(state.images) > 0)
            {
                DrawImageListImage(cr, state.images, item.image, x, r.top + (r.bottom - r.top - 16) / 2.0);
                x += ImageListWidth(state.images) + kImageGap;
            }
            cairo_set_source_rgb(cr, 0, 0, 0);
            // Centres the font's line height and rounds the baseline down to a whole pixel: ascent
            // 11 and descent 3 in a tab from 2 to 22 give 2 + 3 + 11 = 16.
            cairo_move_to(
                cr, x,
                std::floor(r.top + (r.bottom - r.top - (font.ascent + font.descent)) / 2 + font.ascent));
            cairo_show_text(cr, item.text.c_str());
        }
        EndCairo(cr);
    }
}

void Paint(HWND window, const TabState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    PaintInto(window, state, dc);
    EndPaint(window, &paint);
}

LRESULT TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state has to exist before the lookup below; messages arriving earlier, or after
    // WM_NCDESTROY, get default handling.
    if (message == WM_NCCREATE)
        States()[window] = TabState{};
    TabState* state = StateOf(window);
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    int count = int(state->items.size());
    switch (message)
    {
    case TCM_INSERTITEMW:
    {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (item == nullptr)
            return -1;
        // A position past the end appends and a negative one inserts at the front; the position
        // really used is returned.
        int at = std::clamp(int(std::intptr_t(wParam)), 0, count);
        TabItem tab;
        if ((item->mask & TCIF_TEXT) != 0 && item->pszText != nullptr)
            tab.text = Detail::Utf16ToUtf8(item->pszText);
        if ((item->mask & TCIF_IMAGE) != 0)
            tab.image = item->iImage;
        state->items.insert(state->items.begin() + at, tab);
        // Keeps the same tab selected when one goes in at or before it: with tab 1 selected,
        // inserting at 0 makes it 2. No notification is sent.
        if (state->selected < 0)
            state->selected = 0;
        else if (state->selected >= at)
            ++state->selected;
        InvalidateRect(window, nullptr, FALSE);
        return at;
    }
    case TCM_DELETEALLITEMS:
        state->items.clear();
        state->selected = -1;
        InvalidateRect(window, nullptr, FALSE);
        return TRUE;
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return state->selected;
    case TCM_SETCURSEL:
    {
        int index = int(std::intptr_t(wParam));
        // An index out of range leaves the selection alone. Unlike SelectByUser, this path does
        // not notify the parent.
        if (index < 0 || index >= count)
            return -1;
        int previous = state->selected;
        state->selected = index;
        InvalidateRect(window, nullptr, FALSE);
        return previous;
    }
    case TCM_SETIMAGELIST:
    {
        HIMAGELIST previous = state->images;
        state->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(window, nullptr, FALSE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(state->images);
    case TCM_ADJUSTRECT:
    {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr)
            return 0;
        // TRUE: display rectangle to window rectangle; FALSE: the other way.
        int sign = wParam != 0 ? -1 : 1;
        // With FALSE, {0, 0, 200, 100} becomes {4, 26, 196, 96}; TRUE turns that back into the
        // first rectangle.
        rect->left += sign * kInset;
        rect->top += sign * (kRowHeight + kInset);
        rect->right -= sign * kInset;
        rect->bottom -= sign * kInset;
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        SetFocus(window);
        std::vector<RECT> rects = TabRects(window, *state);
        int x = GET_X_LPARAM(lParam);
        int y = GET_Y_LPARAM(lParam);
        // The test starts at y 0, not at the rectangle's top of 2, so the raised edge of the
        // selected tab can be clicked too. Neighbours share an edge that belongs to the right-hand
        // one.
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (x >= rects[i].left && x < rects[i].right && y >= 0 && y < rects[i].bottom)
            {
                // The parent's handlers run in here and may end the control, so the state is not
                // used afterwards.
                SelectByUser(window, int(i));
                break;
            }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_LEFT) || wParam == WPARAM(VK_RIGHT))
            SelectByUser(window, state->selected + (wParam == WPARAM(VK_LEFT) ? -1 : 1));
        return 0;
    case WM_GETDLGCODE:
        // Keeps a dialog from taking the arrow keys to move between its controls; WM_KEYDOWN needs
        // them to change tabs.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(std::uintptr_t(lParam)) != 0)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_PRINTCLIENT:
        // Draws into the caller's DC, so there is no BeginPaint or EndPaint here.
        if (wParam != 0)
            PaintInto(window, *state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_NCDESTROY:
        // This leaves `state` dangling, so nothing below may read it.
        States().erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefSelfPaintedProc(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterTabControlClass()
{
    RegisterControlClass(kTabClass, &TabProc, IDC_ARROW, CS_GLOBALCLASS);
}

} // namespace Orvel::WinUi::Controls
