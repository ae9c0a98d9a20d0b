// "Button": push button (with a default state), auto check box and push-like check
// box. A click (press and release inside, Space, BM_CLICK) toggles an auto check box
// first and then sends WM_COMMAND (id, BN_CLICKED) to the parent, so the parent sees
// the new state. BM_SETCHECK changes the state without notifying.

#include "platform/winui/controls/controls_internal.h"

#include <cmath>
#include <map>

namespace Orvel::WinUi::Controls
{

namespace
{

constexpr const char* kButtonClass = "Button";
constexpr int kBoxSize = 13;

struct ButtonState
{
    LRESULT check = BST_UNCHECKED;
    bool pushed = false; // pressed with the pointer inside
    bool tracking = false;
    HFONT font = nullptr;
};

// GUI thread only, as the windows themselves.
std::map<HWND, ButtonState>& States()
{
    static auto* states = new std::map<HWND, ButtonState>();
    return *states;
}

ButtonState& StateOf(HWND window)
{
    return States()[window];
}

DWORD TypeOf(HWND window)
{
    return DWORD(GetWindowLongPtrA(window, GWL_STYLE)) & BS_TYPEMASK;
}
bool IsCheckBox(HWND window)
{
    DWORD type = TypeOf(window);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

void Click(HWND window)
{
    if (TypeOf(window) == BS_AUTOCHECKBOX)
    {
        ButtonState& state = StateOf(window);
        state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(window, nullptr, FALSE);
    }
    NotifyParent(window, BN_CLICKED);
}

bool Inside(HWND window, LPARAM point)
{
    RECT client{};
    GetClientRect(window, &client);
    int x = GET_X_LPARAM(point);
    int y = GET_Y_LPARAM(point);
    return x >= 0 && y >= 0 && x < client.right && y < client.bottom;
}

void DrawFace(cairo_t* cr, const RECT& r, bool sunken, bool emphasised, bool focused)
{
    double shade = sunken ? 0.80 : 0.92;
    cairo_set_source_rgb(cr, shade, shade, shade);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
    cairo_set_line_width(cr, emphasised ? 2.0 : 1.0);
    if (focused || emphasised)
        cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
    else
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    double inset = emphasised ? 1.0 : 0.5;
    cairo_rectangle(cr, r.left + inset, r.top + inset, r.right - r.left - 2 * inset,
                    r.bottom - r.top - 2 * inset);
    cairo_stroke(cr);
}

void DrawText(cairo_t* cr, const std::string& text, double left, double right, double top, double bottom,
              bool centred, bool enabled)
{
    if (text.empty())
        return;
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double x = centred ? (left + right - extents.x_advance) / 2 : left;
    double y = (top + bottom - (font.ascent + font.descent)) / 2 + font.ascent;
    double grey = enabled ? 0.0 : 0.55;
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_move_to(cr, std::floor(x), std::floor(y));
    cairo_show_text(cr, text.c_str());
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    PaintParentBackground(window, dc);
    cairo_t* cr = BeginCairo(window, dc);
    if (cr != nullptr)
    {
        const ButtonState& state = StateOf(window);
        auto style = DWORD(GetWindowLongPtrA(window, GWL_STYLE));
        bool enabled = IsWindowEnabled(window) != FALSE;
        bool focused = GetFocus() == window;
        bool checked = state.check == BST_CHECKED;
        RECT client{};
        GetClientRect(window, &client);
        SelectControlFont(cr, state.font);
        std::string text = WindowText(window);
        if (!IsCheckBox(window) || (style & BS_PUSHLIKE) != 0)
        {
            bool sunken = state.pushed || (IsCheckBox(window) && checked);
            DrawFace(cr, client, sunken, TypeOf(window) == BS_DEFPUSHBUTTON, focused);
            DrawText(cr, text, 4, client.right - 4, 0, client.bottom, true, enabled);
        }
        else
        {
            double top = std::floor((client.bottom - kBoxSize) / 2.0);
            cairo_set_source_rgb(cr, state.pushed ? 0.85 : 1.0, state.pushed ? 0.85 : 1.0,
                                 state.pushed ? 0.85 : 1.0);
            cairo_rectangle(cr, 0, top, kBoxSize, kBoxSize);
            cairo_fill(cr);
            cairo_set_line_width(cr, 1.0);
            cairo_set_source_rgb(cr, focused ? 0.0 : 0.35, focused ? 0.47 : 0.35, focused ? 0.84 : 0.35);
            cairo_rectangle(cr, 0.5, top + 0.5, kBoxSize - 1, kBoxSize - 1);
            cairo_stroke(cr);
            if (checked)
            {
                cairo_set_line_width(cr, 2.0);
                cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
                cairo_move_to(cr, 3, top + 6.5);
                cairo_line_to(cr, 5.5, top + 9.5);
                cairo_line_to(cr, 10, top + 3.5);
                cairo_stroke(cr);
            }
            DrawText(cr, text, kBoxSize + 4, client.right, 0, client.bottom, false, enabled);
        }
        EndCairo(cr);
    }
    EndPaint(window, &paint);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        ButtonState& state = StateOf(window);
        state.pushed = true;
        state.tracking = true;
        SetCapture(window);
        SetFocus(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
    {
        ButtonState& state = StateOf(window);
        if (state.tracking && state.pushed != Inside(window, lParam))
        {
            state.pushed = !state.pushed;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    {
        ButtonState& state = StateOf(window);
        bool clicked = state.tracking && Inside(window, lParam);
        state.tracking = false;
        state.pushed = false;
        if (GetCapture() == window)
            ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        if (clicked)
            Click(window);
        return 0;
    }
    case WM_CAPTURECHANGED:
    {
        ButtonState& state = StateOf(window);
        if (state.tracking)
        {
            state.tracking = false;
            state.pushed = false;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE)
        {
            StateOf(window).pushed = true;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && StateOf(window).pushed)
        {
            StateOf(window).pushed = false;
            InvalidateRect(window, nullptr, FALSE);
            Click(window);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETTEXT:
    {
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    case WM_SETFONT:
        StateOf(window).font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(std::uintptr_t(lParam)) != 0)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(StateOf(window).font);
    case WM_GETDLGCODE:
        if (IsCheckBox(window))
            return DLGC_BUTTON;
        return TypeOf(window) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
    case BM_GETCHECK:
        return IsCheckBox(window) ? StateOf(window).check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckBox(window))
        {
            LRESULT check = wParam == WPARAM(BST_CHECKED) ? BST_CHECKED : BST_UNCHECKED;
            if (check != StateOf(window).check)
            {
                StateOf(window).check = check;
                InvalidateRect(window, nullptr, FALSE);
            }
        }
        return 0;
    case BM_GETSTATE:
    {
        const ButtonState& state = StateOf(window);
        return state.check | (state.pushed ? BST_PUSHED : 0) | (GetFocus() == window ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        StateOf(window).pushed = wParam != 0;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case BM_SETSTYLE:
    {
        auto style = DWORD(GetWindowLongPtrA(window, GWL_STYLE));
        style = (style & ~DWORD(0xFFFF)) | (DWORD(wParam) & 0xFFFF);
        SetWindowLongPtrA(window, GWL_STYLE, LONG_PTR(style));
        if (lParam != 0)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        Click(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_NCDESTROY:
        States().erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        // WM_PRINTCLIENT draws nothing: the control is drawn through a paint of its own area.
        return DefSelfPaintedProc(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass()
{
    RegisterControlClass(kButtonClass, &ButtonProc, IDC_ARROW, CS_GLOBALCLASS | CS_DBLCLKS);
}

} // namespace Orvel::WinUi::Controls
