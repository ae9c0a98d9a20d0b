// "tooltips_class32": one tool (a window) whose text pops up below-right of the pointer
// once the pointer has rested over the tool for a moment. The tool's owner relays its
// mouse moves (TTM_RELAYEVENT); the tip never takes the mouse or the activation. The
// tip is an owned popup, so on X it is an override-redirect window of its own.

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

constexpr const char* kTooltipClass = "tooltips_class32";
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
constexpr UINT kShowDelayMs = 500;
constexpr UINT kShowTimeMs = 5000;
constexpr int kPadding = 4;
// Below-right of the pointer: clear of the arrow's image.
constexpr int kOffsetX = 12;
constexpr int kOffsetY = 20;

struct TipState
{
    HWND tool = nullptr;
    bool active = true;
    bool shown = false;
    // The tip timed out over this tool: it shows again only after a deactivation
    // (the pointer left, a button went down).
    bool expired = false;
    int maxWidth = -1;
    HFONT font = nullptr;
    std::vector<std::string> lines; // as laid out for the last show
};

std::map<HWND, TipState>& States()
{
    static auto* states = new std::map<HWND, TipState>();
    return *states;
}

TipState* StateOf(HWND tip)
{
    auto it = States().find(tip);
    return it != States().end() ? &it->second : nullptr;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true)
    {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

double TextWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// Lines of the text, long ones broken at spaces to fit the maximum width.
std::vector<std::string> LayOut(cairo_t* cr, const std::string& text, int maxWidth)
{
    std::vector<std::string> out;
    for (const std::string& line : SplitLines(text))
    {
        if (maxWidth <= 0 || TextWidth(cr, line) <= maxWidth)
        {
            out.push_back(line);
            continue;
        }
        std::string current;
        std::size_t start = 0;
        while (start <= line.size())
        {
            std::size_t space = line.find(' ', start);
            std::string word = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
            std::string candidate = current.empty() ? word : current + " " + word;
            if (!current.empty() && TextWidth(cr, candidate) > maxWidth)
            {
                out.push_back(current);
                current = word;
            }
            else
                current = candidate;
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        out.push_back(current);
    }
    return out;
}

// Measures the text into the state's lines; the tip's client size.
struct STipSize
{
    int cx = 0;
    int cy = 0;
};

STipSize Measure(HWND tip, TipState& state)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectControlFont(cr, state.font);
    state.lines = LayOut(cr, WindowText(tip), state.maxWidth);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double width = 0;
    for (const std::string& line : state.lines)
        width = std::max(width, TextWidth(cr, line));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    STipSize size;
    size.cx = int(std::ceil(width)) + 2 * kPadding + 2;
    size.cy = int(std::ceil(font.height * double(state.lines.size()))) + 2 * kPadding;
    return size;
}

void Hide(HWND tip, TipState& state)
{
    KillTimer(tip, kShowTimer);
    KillTimer(tip, kHideTimer);
    if (state.shown)
    {
        state.shown = false;
        ShowWindow(tip, SW_HIDE);
    }
}

void Place(HWND tip, TipState& state, bool atPointer)
{
    STipSize size = Measure(tip, state);
    RECT now{};
    GetWindowRect(tip, &now);
    int x = now.left, y = now.top;
    if (atPointer)
    {
        POINT pointer{};
        GetCursorPos(&pointer);
        x = pointer.x + kOffsetX;
        y = pointer.y + kOffsetY;
        int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        int screenHeight = GetSystemMetrics(SM_CYSCREEN);
        if (x + size.cx > screenWidth)
            x = std::max(0, screenWidth - size.cx);
        if (y + size.cy > screenHeight)
            y = std::max(0, int(pointer.y) - size.cy - 4);
    }
    SetWindowPos(tip, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_NOACTIVATE);
    InvalidateRect(tip, nullptr, FALSE);
}

void Show(HWND tip, TipState& state)
{
    KillTimer(tip, kShowTimer);
    if (!state.active || state.expired || state.tool == nullptr || !IsWindow(state.tool))
        return;
    Place(tip, state, true);
    state.shown = true;
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    SetTimer(tip, kHideTimer, kShowTimeMs, nullptr);
}

bool PointerOverTool(const TipState& state)
{
    POINT pointer{};
    GetCursorPos(&pointer);
    HWND under = WindowFromPoint(pointer);
    return under != nullptr && (under == state.tool || IsChild(state.tool, under));
}

void Relay(HWND tip, TipState& state, const MSG* message)
{
    if (message == nullptr || message->message != WM_MOUSEMOVE || !state.active || state.tool == nullptr)
        return;
    if (!PointerOverTool(state))
    {
        Hide(tip, state);
        return;
    }
    if (state.shown || state.expired)
        return;
    // Every move restarts the wait: the tip shows once the pointer rests.
    SetTimer(tip, kShowTimer, kShowDelayMs, nullptr);
}

void Paint(HWND tip, const TipState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(tip, &paint);
    if (dc == nullptr)
        return;
    if (cairo_t* cr = BeginCairo(tip, dc))
    {
        RECT client{};
        GetClientRect(tip, &client);
        bool balloon = (GetWindowLongPtrA(tip, GWL_STYLE) & LONG_PTR(TTS_BALLOON)) != 0;
        double w = client.right, h = client.bottom, r = balloon ? 5.0 : 0.0;
        cairo_set_source_rgb(cr, balloon ? 1.0 : 0.85, balloon ? 1.0 : 0.85, balloon ? 1.0 : 0.85);
        cairo_paint(cr);
        cairo_new_path(cr);
        if (r > 0)
        {
            cairo_arc(cr, w - r - 0.5, r + 0.5, r, -M_PI / 2, 0);
            cairo_arc(cr, w - r - 0.5, h - r - 0.5, r, 0, M_PI / 2);
            cairo_arc(cr, r + 0.5, h - r - 0.5, r, M_PI / 2, M_PI);
            cairo_arc(cr, r + 0.5, r + 0.5, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        }
        else
            cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
        cairo_set_source_rgb(cr, 1.0, 1.0, 0.88);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgb(cr, 0.35, 0.35, 0.35);
        cairo_stroke(cr);
        SelectControlFont(cr, state.font);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (std::size_t i = 0; i < state.lines.size(); ++i)
        {
            cairo_move_to(cr, kPadding + 1, kPadding + font.ascent + font.height * double(i));
            cairo_show_text(cr, state.lines[i].c_str());
        }
        EndCairo(cr);
    }
    EndPaint(tip, &paint);
}

LRESULT TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam)
{
    TipState* state = StateOf(tip);
    switch (message)
    {
    case WM_CREATE:
        // Always an owned popup above the other windows, whatever style it was given.
        SetWindowLongPtrA(tip, GWL_STYLE, (GetWindowLongPtrA(tip, GWL_STYLE) & ~LONG_PTR(WS_CHILD)) | WS_POPUP);
        SetWindowLongPtrA(tip, GWL_EXSTYLE, GetWindowLongPtrA(tip, GWL_EXSTYLE) | WS_EX_TOPMOST);
        States()[tip] = TipState{};
        return 0;
    case WM_DESTROY:
        KillTimer(tip, kShowTimer);
        KillTimer(tip, kHideTimer);
        States().erase(tip);
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_SETFONT:
        if (state != nullptr)
        {
            state->font = reinterpret_cast<HFONT>(wParam);
            if (state->shown)
                Place(tip, *state, false);
        }
        return 0;
    case WM_GETFONT:
        return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_TIMER:
        if (state != nullptr && wParam == kShowTimer)
            Show(tip, *state);
        else if (state != nullptr && wParam == kHideTimer)
        {
            Hide(tip, *state);
            state->expired = true;
        }
        return 0;
    case WM_PAINT:
        if (state != nullptr)
            Paint(tip, *state);
        else
            ValidateRect(tip, nullptr);
        return 0;
    case TTM_ADDTOOLW:
    case TTM_UPDATETIPTEXTW:
    {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (state == nullptr || info == nullptr)
            return FALSE;
        if (message == TTM_ADDTOOLW)
            state->tool = (info->uFlags & TTF_IDISHWND) != 0 ? reinterpret_cast<HWND>(info->uId) : info->hwnd;
        if (info->lpszText != nullptr)
            SetWindowTextA(tip, Detail::Utf16ToUtf8(info->lpszText).c_str());
        if (state->shown)
            Place(tip, *state, false); // the shown tip follows its text at once
        return TRUE;
    }
    case TTM_RELAYEVENT:
        if (state != nullptr)
            Relay(tip, *state, reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_ACTIVATE:
        if (state != nullptr)
        {
            state->active = wParam != 0;
            if (!state->active)
            {
                Hide(tip, *state);
                state->expired = false;
            }
        }
        return 0;
    case TTM_SETMAXTIPWIDTH:
    {
        if (state == nullptr)
            return -1;
        int previous = state->maxWidth;
        state->maxWidth = int(lParam);
        return previous;
    }
    default:
        return DefSelfPaintedProc(tip, message, wParam, lParam);
    }
}

} // namespace

void RegisterTooltipClass()
{
    RegisterControlClass(kTooltipClass, &TooltipProc, IDC_ARROW, CS_GLOBALCLASS);
}

} // namespace Orvel::WinUi::Controls
