// "Edit": a single-line text box. The text is the window text; caret and selection
// are byte offsets that always sit on code point boundaries. Each paint asks the
// parent for the colours (WM_CTLCOLOREDIT).

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/windows/internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace Orvel::WinUi::Controls
{

namespace
{

constexpr const char* kEditClass = "Edit";
constexpr int kPadding = 3;

struct EditState
{
    std::size_t caret = 0;
    std::size_t anchor = 0; // the selection runs from anchor to caret
    HFONT font = nullptr;
};

std::map<HWND, EditState>& States()
{
    static auto* states = new std::map<HWND, EditState>();
    return *states;
}

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t PreviousBoundary(const std::string& text, std::size_t at)
{
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && IsContinuation(text[at]))
        --at;
    return at;
}

std::size_t NextBoundary(const std::string& text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && IsContinuation(text[at]))
        ++at;
    return at;
}

std::size_t Boundary(const std::string& text, std::size_t at)
{
    at = std::min(at, text.size());
    while (at > 0 && at < text.size() && IsContinuation(text[at]))
        --at;
    return at;
}

void StoreText(HWND window, const std::string& text)
{
    DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void ReplaceSelection(HWND window, EditState& state, const std::string& insert)
{
    std::string text = WindowText(window);
    std::size_t from = std::min(state.anchor, state.caret);
    std::size_t to = std::max(state.anchor, state.caret);
    if (from == to && insert.empty())
        return;
    text.replace(from, to - from, insert);
    state.caret = state.anchor = from + insert.size();
    StoreText(window, text);
    InvalidateRect(window, nullptr, FALSE);
    NotifyParent(window, EN_UPDATE);
    NotifyParent(window, EN_CHANGE);
}

double TextWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

void SetSourceColour(cairo_t* cr, COLORREF colour)
{
    cairo_set_source_rgb(cr, WinGdi::GetRValue(colour) / 255.0, WinGdi::GetGValue(colour) / 255.0,
                         WinGdi::GetBValue(colour) / 255.0);
}

// The colours the parent chose (WM_CTLCOLOREDIT): its brush fills the box, the DC's
// text and background colours draw the characters. Black on white when the parent
// answers no brush.
struct SEditColours
{
    COLORREF fill = 0xFFFFFF;
    COLORREF text = 0;
    COLORREF behindText = 0xFFFFFF;
};

SEditColours AskParentForColours(HWND window, HDC dc)
{
    SEditColours colours;
    HWND parent = GetParent(window);
    if (parent == nullptr)
        return colours;
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window)));
    WinGdi::LOGBRUSH described{};
    if (brush == nullptr || WinGdi::GetObject(brush, sizeof described, &described) == 0)
        return colours;
    colours.fill = described.lbColor;
    colours.text = WinGdi::GetTextColor(dc);
    colours.behindText = WinGdi::GetBkColor(dc);
    return colours;
}

void Paint(HWND window, const EditState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    const SEditColours colours = AskParentForColours(window, dc);
    cairo_t* cr = BeginCairo(window, dc);
    if (cr != nullptr)
    {
        RECT client{};
        GetClientRect(window, &client);
        bool focused = GetFocus() == window;
        SetSourceColour(cr, colours.fill);
        cairo_paint(cr);
        SelectControlFont(cr, state.font);
        std::string text = WindowText(window);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        double baseline = std::floor((client.bottom - (font.ascent + font.descent)) / 2 + font.ascent);
        double caretX = kPadding + TextWidth(cr, text.substr(0, std::min(state.caret, text.size())));
        // Keep the caret in view.
        double shift = std::max(0.0, caretX - (client.right - kPadding - 1));
        std::size_t from = std::min({state.anchor, state.caret, text.size()});
        std::size_t to = std::min(std::max(state.anchor, state.caret), text.size());
        if (colours.behindText != colours.fill && !text.empty())
        {
            SetSourceColour(cr, colours.behindText);
            cairo_rectangle(cr, kPadding - shift, baseline - font.ascent, TextWidth(cr, text),
                            font.ascent + font.descent);
            cairo_fill(cr);
        }
        if (from != to && focused)
        {
            double x1 = kPadding + TextWidth(cr, text.substr(0, from)) - shift;
            double x2 = kPadding + TextWidth(cr, text.substr(0, to)) - shift;
            cairo_set_source_rgb(cr, 0.0, 0.47, 0.84);
            cairo_rectangle(cr, x1, baseline - font.ascent, x2 - x1, font.ascent + font.descent);
            cairo_fill(cr);
        }
        SetSourceColour(cr, colours.text);
        cairo_move_to(cr, kPadding - shift, baseline);
        cairo_show_text(cr, text.c_str());
        if (focused)
        {
            cairo_set_line_width(cr, 1.0);
            cairo_move_to(cr, std::floor(caretX - shift) + 0.5, baseline - font.ascent);
            cairo_line_to(cr, std::floor(caretX - shift) + 0.5, baseline + font.descent);
            cairo_stroke(cr);
        }
        Controls::EndCairo(cr);
    }
    EndPaint(window, &paint);
}

std::size_t OffsetAt(HWND window, const EditState& state, int x)
{
    std::string text = WindowText(window);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectControlFont(cr, state.font);
    std::size_t best = 0;
    double bestDistance = 1e9;
    for (std::size_t at = 0;; at = NextBoundary(text, at))
    {
        double distance = std::fabs(kPadding + TextWidth(cr, text.substr(0, at)) - x);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = at;
        }
        if (at >= text.size())
            break;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return best;
}

void MoveCaret(HWND window, EditState& state, std::size_t to)
{
    state.caret = to;
    if (GetKeyState(VK_SHIFT) >= 0)
        state.anchor = to;
    InvalidateRect(window, nullptr, FALSE);
}

// Ctrl+C copies the selection, Ctrl+X cuts it, Ctrl+V puts the clipboard's first line
// in its place (the box holds one line).
void ClipboardKey(HWND window, EditState& state, const std::string& text, char key)
{
    std::size_t from = std::min(state.anchor, state.caret);
    std::size_t to = std::max(state.anchor, state.caret);
    if (key == 'V')
    {
        std::string pasted;
        if (!Detail::ReadClipboardText(window, &pasted))
            return;
        pasted = pasted.substr(0, pasted.find_first_of("\r\n"));
        if (!pasted.empty() || from != to)
            ReplaceSelection(window, state, pasted);
        return;
    }
    if (from == to || !Detail::PutClipboardText(window, text.substr(from, to - from)))
        return;
    if (key == 'X')
        ReplaceSelection(window, state, "");
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        States()[window] = EditState{};
    auto it = States().find(window);
    if (it == States().end())
        return DefWindowProcA(window, message, wParam, lParam);
    EditState& state = it->second;
    switch (message)
    {
    case WM_SETTEXT:
    {
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        std::string text = WindowText(window);
        state.caret = state.anchor = text.size();
        InvalidateRect(window, nullptr, FALSE);
        return result;
    }
    case WM_CHAR:
    {
        auto code = char32_t(wParam);
        if (code < 0x20 || code == 0x7F)
            return 0; // control characters (Enter, Tab, Backspace...) are keys here
        std::string insert;
        Detail::AppendUtf8(insert, code);
        ReplaceSelection(window, state, insert);
        return 0;
    }
    case WM_KEYDOWN:
    {
        std::string text = WindowText(window);
        state.caret = Boundary(text, state.caret);
        state.anchor = Boundary(text, state.anchor);
        switch (int(wParam))
        {
        case VK_LEFT:
            MoveCaret(window, state, PreviousBoundary(text, state.caret));
            return 0;
        case VK_RIGHT:
            MoveCaret(window, state, NextBoundary(text, state.caret));
            return 0;
        case VK_HOME:
            MoveCaret(window, state, 0);
            return 0;
        case VK_END:
            MoveCaret(window, state, text.size());
            return 0;
        case VK_BACK:
            if (state.anchor == state.caret)
                state.anchor = PreviousBoundary(text, state.caret);
            ReplaceSelection(window, state, "");
            return 0;
        case VK_DELETE:
            if (state.anchor == state.caret)
                state.anchor = NextBoundary(text, state.caret);
            ReplaceSelection(window, state, "");
            return 0;
        case 'A':
            if (GetKeyState(VK_CONTROL) < 0)
            {
                state.anchor = 0;
                state.caret = text.size();
                InvalidateRect(window, nullptr, FALSE);
            }
            return 0;
        case 'C':
        case 'X':
        case 'V':
            if (GetKeyState(VK_CONTROL) < 0)
                ClipboardKey(window, state, text, char(wParam));
            return 0;
        default:
            return 0;
        }
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        MoveCaret(window, state, OffsetAt(window, state, GET_X_LPARAM(lParam)));
        return 0;
    case EM_SETSEL:
    {
        std::string text = WindowText(window);
        auto from = std::intptr_t(wParam);
        auto to = std::intptr_t(lParam);
        if (from < 0)
            from = to = std::intptr_t(text.size()); // -1 takes the selection away
        if (to < 0)
            to = std::intptr_t(text.size());
        state.anchor = Boundary(text, std::size_t(from));
        state.caret = Boundary(text, std::size_t(to));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case EM_GETSEL:
        return MAKELPARAM(int(std::min(state.anchor, state.caret)), int(std::max(state.anchor, state.caret)));
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_GETDLGCODE:
        return DLGC_HASSETSEL | DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_PAINT:
        Paint(window, state);
        return 0;
    case WM_NCDESTROY:
        States().erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    default:
        return DefSelfPaintedProc(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass()
{
    RegisterControlClass(kEditClass, &EditProc, IDC_IBEAM, CS_GLOBALCLASS | CS_DBLCLKS);
}

} // namespace Orvel::WinUi::Controls
