// "ComboBox" as a drop-down list: the closed face shows the selected item with an
// arrow; the open list is an owned popup that holds the mouse capture while it is
// open, so a press outside it closes it without a choice. The keyboard stays with the
// combo box, which steers the open list.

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

constexpr const char* kComboClass = "ComboBox";
constexpr const char* kListClass = "#OrvelComboList";
constexpr int kItemHeight = 18;
constexpr int kMaxVisibleItems = 12;
constexpr int kArrowWidth = 17;

struct ComboState
{
    std::vector<std::string> items;
    int selected = -1;
    HFONT font = nullptr;
    bool redraw = true;
    HWND list = nullptr; // the open list
    int hot = -1;        // the highlighted item of the open list
    int top = 0;         // the first item the open list shows
};

std::map<HWND, ComboState>& States()
{
    static auto* states = new std::map<HWND, ComboState>();
    return *states;
}

ComboState* StateOf(HWND combo)
{
    auto it = States().find(combo);
    return it != States().end() ? &it->second : nullptr;
}

void Redraw(HWND combo, const ComboState& state)
{
    if (state.redraw)
        InvalidateRect(combo, nullptr, FALSE);
    if (state.list != nullptr)
        InvalidateRect(state.list, nullptr, FALSE);
}

void DrawItemText(cairo_t* cr, const std::string& text, double x, double top, double height)
{
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_move_to(cr, x, std::floor(top + (height - (font.ascent + font.descent)) / 2 + font.ascent));
    cairo_show_text(cr, text.c_str());
}

void PaintCombo(HWND combo, const ComboState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(combo, &paint);
    if (dc == nullptr)
        return;
    cairo_t* cr = BeginCairo(combo, dc);
    if (cr != nullptr)
    {
        RECT client{};
        GetClientRect(combo, &client);
        bool enabled = IsWindowEnabled(combo) != FALSE;
        bool focused = GetFocus() == combo;
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, focused ? 0.0 : 0.55, focused ? 0.47 : 0.55, focused ? 0.84 : 0.55);
        cairo_rectangle(cr, 0.5, 0.5, client.right - 1, client.bottom - 1);
        cairo_stroke(cr);
        // The arrow.
        double cx = client.right - kArrowWidth / 2.0;
        double cy = client.bottom / 2.0;
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
        cairo_move_to(cr, cx - 4, cy - 2);
        cairo_line_to(cr, cx + 4, cy - 2);
        cairo_line_to(cr, cx, cy + 3);
        cairo_close_path(cr);
        cairo_fill(cr);
        if (state.selected >= 0 && state.selected < int(state.items.size()))
        {
            SelectControlFont(cr, state.font);
            cairo_rectangle(cr, 2, 0, std::max(0, int(client.right) - kArrowWidth - 2), client.bottom);
            cairo_clip(cr);
            double grey = enabled ? 0.0 : 0.55;
            cairo_set_source_rgb(cr, grey, grey, grey);
            DrawItemText(cr, state.items[std::size_t(state.selected)], 4, 0, client.bottom);
        }
        EndCairo(cr);
    }
    EndPaint(combo, &paint);
}

void PaintList(HWND list, HWND combo)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(list, &paint);
    ComboState* state = StateOf(combo);
    if (dc == nullptr)
        return;
    cairo_t* cr = state != nullptr ? BeginCairo(list, dc) : nullptr;
    if (cr != nullptr)
    {
        RECT client{};
        GetClientRect(list, &client);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        SelectControlFont(cr, state->font);
        int visible = std::min(int(state->items.size()) - state->top, kMaxVisibleItems);
        for (int row = 0; row < visible; ++row)
        {
            int index = state->top + row;
            double y = 1 + row * kItemHeight;
            if (index == state->hot)
            {
                cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
                cairo_rectangle(cr, 1, y, client.right - 2, kItemHeight);
                cairo_fill(cr);
                cairo_set_source_rgb(cr, 1, 1, 1);
            }
            else
                cairo_set_source_rgb(cr, 0, 0, 0);
            DrawItemText(cr, state->items[std::size_t(index)], 4, y, kItemHeight);
        }
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
        cairo_rectangle(cr, 0.5, 0.5, client.right - 1, client.bottom - 1);
        cairo_stroke(cr);
        EndCairo(cr);
    }
    EndPaint(list, &paint);
}

void KeepHotVisible(ComboState& state)
{
    if (state.hot < state.top)
        state.top = std::max(state.hot, 0);
    else if (state.hot >= state.top + kMaxVisibleItems)
        state.top = state.hot - kMaxVisibleItems + 1;
}

const char* ListClass();

void OpenList(HWND combo, ComboState& state)
{
    if (state.list != nullptr)
        return;
    NotifyParent(combo, CBN_DROPDOWN);
    RECT rect{};
    GetWindowRect(combo, &rect);
    int rows = std::clamp(int(state.items.size()), 1, kMaxVisibleItems);
    HWND owner = combo;
    while (GetWindowLongPtrA(owner, GWL_STYLE) & LONG_PTR(WS_CHILD))
        owner = GetParent(owner);
    state.hot = state.selected;
    state.top = 0;
    KeepHotVisible(state);
    state.list =
        CreateWindowExA(WS_EX_TOPMOST, ListClass(), "", WS_POPUP, rect.left, rect.bottom,
                        rect.right - rect.left, rows * kItemHeight + 2, owner, nullptr, nullptr, nullptr);
    if (state.list == nullptr)
        return;
    SetPropA(state.list, "#OrvelCombo", combo);
    Detail::SetPopupKind(state.list, Detail::EPopupKind::DropDown);
    ShowWindow(state.list, SW_SHOWNA);
    // A press anywhere on the desktop closes the list, on another program's window too.
    Detail::SetGrabsWhileCapturing(state.list, true);
    SetCapture(state.list);
}

// Closes the open list; a choice selects the hot item.
void CloseList(HWND combo, bool choose)
{
    ComboState* state = StateOf(combo);
    if (state == nullptr || state->list == nullptr)
        return;
    HWND list = state->list;
    state->list = nullptr;
    int hot = state->hot;
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    if (choose && hot >= 0)
    {
        NotifyParent(combo, CBN_SELENDOK);
        if ((state = StateOf(combo)) == nullptr)
            return;
        state->selected = hot;
        Redraw(combo, *state);
        NotifyParent(combo, CBN_SELCHANGE);
    }
    else
        NotifyParent(combo, CBN_SELENDCANCEL);
    if (IsWindow(combo))
        NotifyParent(combo, CBN_CLOSEUP);
}

int ItemAt(const ComboState& state, HWND list, LPARAM point)
{
    RECT client{};
    GetClientRect(list, &client);
    int x = GET_X_LPARAM(point);
    int y = GET_Y_LPARAM(point);
    if (x < 0 || x >= client.right || y < 1 || y >= client.bottom - 1)
        return -1;
    int index = state.top + (y - 1) / kItemHeight;
    return index < int(state.items.size()) ? index : -1;
}

LRESULT ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto combo = static_cast<HWND>(GetPropA(list, "#OrvelCombo"));
    ComboState* state = combo != nullptr ? StateOf(combo) : nullptr;
    if (state == nullptr || state->list != list)
    {
        if (message == WM_PAINT)
        {
            PAINTSTRUCT paint;
            BeginPaint(list, &paint);
            EndPaint(list, &paint);
            return 0;
        }
        return DefWindowProcA(list, message, wParam, lParam);
    }
    switch (message)
    {
    case WM_MOUSEMOVE:
    {
        int index = ItemAt(*state, list, lParam);
        if (index >= 0 && index != state->hot)
        {
            state->hot = index;
            InvalidateRect(list, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (ItemAt(*state, list, lParam) < 0)
        {
            // A press outside the list (over the combo box too) closes it.
            CloseList(combo, false);
            return 0;
        }
        state->hot = ItemAt(*state, list, lParam);
        InvalidateRect(list, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
        if (ItemAt(*state, list, lParam) >= 0)
        {
            state->hot = ItemAt(*state, list, lParam);
            CloseList(combo, true);
        }
        return 0;
    case WM_MOUSEWHEEL:
    {
        int steps = -GET_WHEEL_DELTA_WPARAM(wParam) / 120 * 3;
        int maxTop = std::max(0, int(state->items.size()) - kMaxVisibleItems);
        state->top = std::clamp(state->top + steps, 0, maxTop);
        InvalidateRect(list, nullptr, FALSE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != list)
            CloseList(combo, false);
        return 0;
    case WM_PAINT:
        PaintList(list, combo);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(list, message, wParam, lParam);
    }
}

const char* ListClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &ListProc;
        description.lpszClassName = kListClass;
        description.style = CS_GLOBALCLASS;
        RegisterClassExA(&description);
        return kListClass;
    }();
    return name;
}

void MoveSelection(HWND combo, ComboState& state, int step)
{
    int count = int(state.items.size());
    if (count == 0)
        return;
    if (state.list != nullptr)
    {
        state.hot = std::clamp(state.hot < 0 ? 0 : state.hot + step, 0, count - 1);
        KeepHotVisible(state);
        InvalidateRect(state.list, nullptr, FALSE);
        return;
    }
    int next = std::clamp(state.selected < 0 ? 0 : state.selected + step, 0, count - 1);
    if (next == state.selected)
        return;
    state.selected = next;
    Redraw(combo, state);
    NotifyParent(combo, CBN_SELCHANGE);
}

LRESULT TextReply(const std::string& text, char* out)
{
    if (out != nullptr)
        std::copy(text.c_str(), text.c_str() + text.size() + 1, out);
    return LRESULT(text.size());
}

LRESULT ComboProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        States()[combo] = ComboState{};
    ComboState* state = StateOf(combo);
    if (state == nullptr)
        return DefWindowProcA(combo, message, wParam, lParam);
    int count = int(state->items.size());
    switch (message)
    {
    case CB_ADDSTRING:
        state->items.emplace_back(lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        return LRESULT(state->items.size() - 1);
    case CB_INSERTSTRING:
    {
        int at = int(std::intptr_t(wParam)) < 0 || int(wParam) > count ? count : int(wParam);
        state->items.insert(state->items.begin() + at,
                            lParam != 0 ? reinterpret_cast<const char*>(lParam) : "");
        if (state->selected >= at)
            ++state->selected;
        return at;
    }
    case CB_DELETESTRING:
        if (int(wParam) < 0 || int(wParam) >= count)
            return CB_ERR;
        state->items.erase(state->items.begin() + int(wParam));
        if (state->selected == int(wParam))
            state->selected = -1;
        else if (state->selected > int(wParam))
            --state->selected;
        Redraw(combo, *state);
        return LRESULT(state->items.size());
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return state->selected;
    case CB_SETCURSEL:
        state->selected = int(std::intptr_t(wParam)) >= 0 && int(wParam) < count ? int(wParam) : -1;
        Redraw(combo, *state);
        return state->selected >= 0 || int(std::intptr_t(wParam)) == -1 ? state->selected : CB_ERR;
    case CB_GETLBTEXT:
        if (int(wParam) < 0 || int(wParam) >= count)
            return CB_ERR;
        return TextReply(state->items[wParam], reinterpret_cast<char*>(lParam));
    case CB_GETLBTEXTLEN:
        return int(wParam) >= 0 && int(wParam) < count ? LRESULT(state->items[wParam].size()) : CB_ERR;
    case CB_RESETCONTENT:
        state->items.clear();
        state->selected = -1;
        Redraw(combo, *state);
        return 0;
    case CB_INITSTORAGE:
        state->items.reserve(std::size_t(std::max(0, int(wParam))) + state->items.size());
        return LRESULT(state->items.capacity());
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
            OpenList(combo, *state);
        else
            CloseList(combo, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return state->list != nullptr;
    case WM_SETREDRAW:
        state->redraw = wParam != 0;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(combo);
        if (StateOf(combo) != nullptr)
            OpenList(combo, *StateOf(combo));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        switch (int(wParam))
        {
        case VK_UP:
        case VK_DOWN:
            if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_DOWN) && state->list == nullptr)
                OpenList(combo, *state);
            else
                MoveSelection(combo, *state, wParam == WPARAM(VK_UP) ? -1 : 1);
            return 0;
        case VK_F4:
            if (state->list == nullptr)
                OpenList(combo, *state);
            else
                CloseList(combo, true);
            return 0;
        case VK_RETURN:
            CloseList(combo, true);
            return 0;
        case VK_ESCAPE:
            CloseList(combo, false);
            return 0;
        default:
            return message == WM_SYSKEYDOWN ? DefWindowProcA(combo, message, wParam, lParam) : 0;
        }
    case WM_KILLFOCUS:
        CloseList(combo, false);
        if (StateOf(combo) != nullptr)
            Redraw(combo, *StateOf(combo));
        return 0;
    case WM_SETFOCUS:
    case WM_ENABLE:
        Redraw(combo, *state);
        return 0;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(std::uintptr_t(lParam)) != 0)
            Redraw(combo, *state);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_GETDLGCODE:
        // The open list takes Enter and Escape.
        return DLGC_WANTARROWS | (state->list != nullptr ? DLGC_WANTALLKEYS : 0);
    case WM_PAINT:
        if (!state->redraw)
        {
            PAINTSTRUCT paint;
            BeginPaint(combo, &paint);
            EndPaint(combo, &paint);
            return 0;
        }
        PaintCombo(combo, *state);
        return 0;
    case WM_NCDESTROY:
        if (state->list != nullptr)
        {
            HWND list = state->list;
            state->list = nullptr;
            DestroyWindow(list);
        }
        States().erase(combo);
        return DefWindowProcA(combo, message, wParam, lParam);
    default:
        return DefSelfPaintedProc(combo, message, wParam, lParam);
    }
}

} // namespace

void RegisterComboBoxClass()
{
    RegisterControlClass(kComboClass, &ComboProc, IDC_ARROW, CS_GLOBALCLASS | CS_DBLCLKS);
}

} // namespace Orvel::WinUi::Controls
