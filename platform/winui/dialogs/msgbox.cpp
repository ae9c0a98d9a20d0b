// Message boxes: the standard box and the box with up to four buttons of its own and
// a time-out, drawn with cairo and run in a modal loop that disables the owner. Ctrl+C
// copies the box as text (caption, message, buttons, between dashed lines), as on
// Windows, so that a message can be pasted whole into a report.
// Headless runs (no one drives the input) answer the default button at once and
// write the box to stderr, so that nothing waits for a person.
// Without a window manager no title bar says what a box is or whose: the box then draws
// a heading of its own, "<Program> - <caption>", above its text. A box opens centred on
// its owner while the owner shows (so that each program's box lies over its own
// window), else on the screen, and is kept on the screen.

#include "platform/winui/exchange/clipboard_internal.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "platform/winui/windows/internal.h"

#include "platform/wingdi/CairoDC.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr double kFontSize = 12.0;
constexpr int kHeadingHeight = 22;
// Lines longer than this are wrapped between words, so a long message makes a
// taller box rather than one as wide as the screen.
constexpr double kMaxTextWidth = 480.0;
constexpr UINT_PTR kCountdownTimer = 1;
constexpr const char* kBoxClass = "Orvel#MessageBox";

struct BoxButton
{
    int id = 0;
    std::string caption;
    RECT rect;
};

struct BoxState
{
    std::string caption;
    std::string heading; // drawn above the text when no window manager shows the caption
    std::string text;
    std::string shown; // the text as laid out, long lines wrapped
    std::vector<BoxButton> buttons;
    int focused = 0;
    int pressed = -1;
    int closeAnswer = 0; // 0: closing is not offered
    int escapeAnswer = 0;
    std::uint64_t deadline = 0; // 0: no time-out
    int timeoutAnswer = -1;
    UINT style = 0; // MB_ICON* and MB_TOPMOST, for inspection
    bool done = false;
    int answer = 0;
};

BoxState* StateOf(HWND window)
{
    return reinterpret_cast<BoxState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void Finish(BoxState& state, int answer)
{
    if (state.done)
        return;
    state.done = true;
    state.answer = answer;
}

int ButtonAt(const BoxState& state, LPARAM point)
{
    POINT p{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    for (std::size_t i = 0; i < state.buttons.size(); ++i)
    {
        const RECT& r = state.buttons[i].rect;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return int(i);
    }
    return -1;
}

// The box's text face: fontconfig's sans-serif through cairo.
void SelectBoxFont(cairo_t* cr)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

cairo_t* MeasuringContext(cairo_surface_t** surface)
{
    *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(*surface);
    SelectBoxFont(cr);
    return cr;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;)
    {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

double TextAdvance(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// One line broken between words into lines of at most kMaxTextWidth; a word
// longer than that stays whole on a line of its own.
void AppendWrapped(cairo_t* cr, const std::string& line, std::string& out)
{
    std::string current;
    std::size_t start = 0;
    while (start <= line.size())
    {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        const std::string word = line.substr(start, end - start);
        const std::string joined = current.empty() ? word : current + " " + word;
        if (!current.empty() && TextAdvance(cr, joined) > kMaxTextWidth)
        {
            out += current + "\n";
            current = word;
        }
        else
            current = joined;
        start = end + 1;
    }
    out += current;
}

std::string WrapText(cairo_t* cr, const std::string& text)
{
    std::string wrapped;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (i > 0)
            wrapped += "\n";
        AppendWrapped(cr, lines[i], wrapped);
    }
    return wrapped;
}

int HeadingHeight(const BoxState& state)
{
    return state.heading.empty() ? 0 : kHeadingHeight;
}

// Lays the text out above a centred row of buttons, wrapping long lines;
// answers the client size.
POINT Layout(BoxState& state)
{
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = MeasuringContext(&surface);
    state.shown = WrapText(cr, state.text);
    double textWidth = 0;
    std::vector<std::string> lines = Lines(state.shown);
    for (const std::string& line : lines)
    {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, line.c_str(), &extents);
        textWidth = std::max(textWidth, extents.x_advance);
    }
    std::vector<int> widths;
    for (const BoxButton& button : state.buttons)
    {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, button.caption.c_str(), &extents);
        widths.push_back(std::max(kButtonWidth, int(extents.x_advance) + 16));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    int rowWidth = 0;
    for (int w : widths)
        rowWidth += w + kGap;
    rowWidth -= kGap;
    int headingWidth = 0;
    if (!state.heading.empty())
    {
        cairo_surface_t* measuring = nullptr;
        cairo_t* headingCr = MeasuringContext(&measuring);
        cairo_select_font_face(headingCr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        headingWidth = int(TextAdvance(headingCr, state.heading)) + 2 * kMargin;
        cairo_destroy(headingCr);
        cairo_surface_destroy(measuring);
    }
    int width = std::max({200, int(textWidth) + 2 * kMargin, rowWidth + 2 * kMargin, headingWidth});
    int textHeight = int(lines.size()) * int(kFontSize * 1.5);
    int top = HeadingHeight(state) + kMargin + textHeight + kMargin;
    int x = (width - rowWidth) / 2;
    for (std::size_t i = 0; i < state.buttons.size(); ++i)
    {
        state.buttons[i].rect = {x, top, x + widths[i], top + kButtonHeight};
        x += widths[i] + kGap;
    }
    return {width, top + kButtonHeight + kMargin};
}

void Paint(HWND window, BoxState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    cairo_surface_t* surface = WinGdi::CreateCairoSurfaceForDC(dc, CAIRO_FORMAT_ARGB32);
    if (surface != nullptr)
    {
        cairo_t* cr = cairo_create(surface);
        RECT client;
        GetClientRect(window, &client);
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        if (!state.heading.empty())
        {
            // A title bar's look: light bold text on a dark strip across the top.
            cairo_set_source_rgb(cr, 0.24, 0.28, 0.34);
            cairo_rectangle(cr, 0, 0, client.right, kHeadingHeight);
            cairo_fill(cr);
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
            cairo_set_font_size(cr, kFontSize);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, kMargin, (kHeadingHeight + kFontSize) / 2 - 1);
            cairo_show_text(cr, state.heading.c_str());
        }
        SelectBoxFont(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        double y = HeadingHeight(state) + kMargin + kFontSize;
        std::string text = state.shown;
        if (state.deadline != 0)
        {
            std::uint64_t now = LayerNowMs();
            std::uint64_t left = state.deadline > now ? (state.deadline - now + 999) / 1000 : 0;
            text += " (" + std::to_string(left) + ")";
        }
        for (const std::string& line : Lines(text))
        {
            cairo_move_to(cr, kMargin, y);
            cairo_show_text(cr, line.c_str());
            y += kFontSize * 1.5;
        }
        for (std::size_t i = 0; i < state.buttons.size(); ++i)
        {
            const BoxButton& button = state.buttons[i];
            const RECT& r = button.rect;
            cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr);
            bool focused = int(i) == state.focused;
            cairo_set_source_rgb(cr, focused ? 0.0 : 0.5, focused ? 0.47 : 0.5, focused ? 0.84 : 0.5);
            cairo_set_line_width(cr, focused ? 2.0 : 1.0);
            cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
            cairo_stroke(cr);
            cairo_text_extents_t extents;
            cairo_text_extents(cr, button.caption.c_str(), &extents);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, (r.left + r.right - extents.x_advance) / 2, r.top + 16);
            cairo_show_text(cr, button.caption.c_str());
        }
        cairo_destroy(cr);
        WinGdi::SyncCairoSurfaceToDC(surface);
        cairo_surface_destroy(surface);
    }
    EndPaint(window, &paint);
}

// The box as text, in the form Windows copies it: dashed lines around the caption, the
// message and the buttons' captions.
std::string BoxAsText(const BoxState& state)
{
    const std::string rule = "---------------------------\n";
    std::string buttons;
    for (const BoxButton& button : state.buttons)
        buttons += button.caption + "   ";
    const std::string& title = state.heading.empty() ? state.caption : state.heading;
    return rule + title + "\n" + rule + state.text + "\n" + rule + buttons + "\n" + rule;
}

LRESULT BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return DefWindowProcA(window, message, wParam, lParam);
    }
    BoxState* state = StateOf(window);
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    int count = int(state->buttons.size());
    switch (message)
    {
    case WM_KEYDOWN:
        switch (int(wParam))
        {
        case VK_RETURN:
        case VK_SPACE:
            if (count > 0)
                Finish(*state, state->buttons[std::size_t(state->focused)].id);
            return 0;
        case VK_ESCAPE:
            if (state->escapeAnswer != 0)
                Finish(*state, state->escapeAnswer);
            return 0;
        case 'C':
            if (GetKeyState(VK_CONTROL) < 0)
                PutClipboardText(window, BoxAsText(*state));
            return 0;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP:
        {
            bool back =
                wParam == VK_LEFT || wParam == VK_UP || (wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
            if (count > 0)
                state->focused = (state->focused + (back ? count - 1 : 1)) % count;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        default:
            return 0;
        }
    case WM_LBUTTONDOWN:
        state->pressed = ButtonAt(*state, lParam);
        if (state->pressed >= 0)
        {
            state->focused = state->pressed;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
    {
        int released = ButtonAt(*state, lParam);
        if (released >= 0 && released == state->pressed)
            Finish(*state, state->buttons[std::size_t(released)].id);
        state->pressed = -1;
        return 0;
    }
    case WM_CLOSE:
        if (state->closeAnswer != 0)
            Finish(*state, state->closeAnswer);
        return 0;
    case WM_TIMER:
        if (wParam == kCountdownTimer && state->deadline != 0)
        {
            if (LayerNowMs() >= state->deadline)
                Finish(*state, state->timeoutAnswer);
            else
                InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const char* BoxClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &BoxProc;
        description.lpszClassName = kBoxClass;
        description.style = CS_GLOBALCLASS;
        RegisterClassExA(&description);
        return kBoxClass;
    }();
    return name;
}

int RunBox(HWND owner, const std::string& caption, BoxState& state, int defaultIndex, int timeoutMs)
{
    if (!state.buttons.empty())
        state.focused = std::clamp(defaultIndex, 0, int(state.buttons.size()) - 1);
    if (!GetDisplayBackend().HasTestDriver())
    {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), state.text.c_str());
        return state.buttons.empty() ? IDOK : state.buttons[std::size_t(state.focused)].id;
    }
    state.caption = caption;
    if (!GetDisplayBackend().FramesTopLevels())
        state.heading = Detail::ProgramTitle() + " - " + caption;
    POINT size = Layout(state);
    // Centred on its owner when the owner is shown, else on the screen; on the screen
    // either way.
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT area = screen;
    if (owner != nullptr && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
    int x = std::clamp(int(area.left + area.right - size.x) / 2, 0, std::max(0, int(screen.right) - size.x));
    int y = std::clamp(int(area.top + area.bottom - size.y) / 2, 0, std::max(0, int(screen.bottom) - size.y));
    // A captioned dialog: the window manager decorates it and lets it move, and keeps
    // it above its owner. Only a box without an owner, or one asked for so, stays
    // above every window.
    const DWORD exStyle = owner == nullptr || (state.style & MB_TOPMOST) != 0 ? WS_EX_TOPMOST : 0;
    // A menu open beside the box could not answer until the box has (its loop lies
    // below this one): it closes.
    EndMenu();
    HWND box = CreateWindowExA(exStyle, BoxClass(), caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                               x, y, size.x, size.y, owner, nullptr, nullptr, &state);
    if (box == nullptr)
        return 0;
    bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    SetFocus(box);
    if (timeoutMs > 0)
    {
        state.deadline = LayerNowMs() + std::uint64_t(timeoutMs);
        SetTimer(box, kCountdownTimer, 1000, nullptr);
    }
    MSG message;
    bool quit = false;
    int quitCode = 0;
    while (!state.done && IsWindow(box))
    {
        if (!GetMessageA(&message, nullptr, 0, 0))
        {
            // The application is ending: close the box and leave the quit for the main loop.
            quit = true;
            quitCode = int(message.wParam);
            Finish(state, state.closeAnswer != 0 ? state.closeAnswer : state.timeoutAnswer);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (!state.done)
        Finish(state, state.closeAnswer);
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    DestroyWindow(box);
    if (owner != nullptr && IsWindow(owner))
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(quitCode);
    return state.answer;
}

} // namespace

namespace Testing
{

bool InspectMessageBox(HWND box, MessageBoxView& view)
{
    char className[32] = {};
    if (!IsWindow(box) || GetClassNameA(box, className, int(sizeof className)) == 0 ||
        std::string(className) != kBoxClass)
        return false;
    const BoxState* state = StateOf(box);
    if (state == nullptr)
        return false;
    view.text = state->text;
    view.buttons.clear();
    for (const BoxButton& button : state->buttons)
        view.buttons.push_back(button.caption);
    view.style = state->style;
    view.heading = state->heading;
    return true;
}

} // namespace Testing

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type)
{
    struct Kind
    {
        std::vector<std::pair<int, const char*>> buttons;
        int cancel;
    };
    static const Kind kinds[] = {
        {{{IDOK, "OK"}}, IDOK},
        {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
        {{{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}, 0},
        {{{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
        {{{IDYES, "Yes"}, {IDNO, "No"}}, 0},
        {{{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}, IDCANCEL},
    };
    const Kind& kind = kinds[std::min<UINT>(type & 0xF, 5)];
    BoxState state;
    state.text = text != nullptr ? text : "";
    for (const auto& [id, label] : kind.buttons)
        state.buttons.push_back({id, label, RECT{}});
    state.closeAnswer = kind.cancel;
    state.escapeAnswer = kind.cancel;
    state.style = type & (0xF0 | MB_TOPMOST);
    int defaultIndex = int((type >> 8) & 0xF);
    return RunBox(owner, caption != nullptr ? caption : "", state, defaultIndex, 0);
}

int MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    std::string narrowText = Utf16ToUtf8(text);
    std::string narrowCaption = Utf16ToUtf8(caption);
    return MessageBoxA(owner, narrowText.c_str(), narrowCaption.c_str(), type);
}

int ShowCustomMessageBoxWindow(const CustomMessageBox& box)
{
    BoxState state;
    state.text = box.text != nullptr ? box.text : "";
    int count = std::clamp(box.buttonCount, 0, 4);
    for (int i = 0; i < count; ++i)
        state.buttons.push_back({IDCUSTOM1 + i, box.buttons[i] != nullptr ? box.buttons[i] : "", RECT{}});
    if (state.buttons.empty())
        state.buttons.push_back({IDOK, "OK", RECT{}});
    // Closing, Escape and the time-out all answer -1.
    state.closeAnswer = -1;
    state.escapeAnswer = -1;
    state.timeoutAnswer = -1;
    state.style = box.style;
    int timeoutMs = box.timeoutSeconds > 0 ? box.timeoutSeconds * 1000 : 0;
    return RunBox(box.owner, box.caption != nullptr ? box.caption : "", state, 0, timeoutMs);
}

} // namespace Orvel::WinUi
