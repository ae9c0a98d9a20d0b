// The colour picker: basic and custom swatches, a preview with red, green and blue
// entry boxes (0-255, typing changes the colour), "Add to Custom Colors", OK and
// Cancel (the layer's buttons and edit boxes). The hook
// sees WM_INITDIALOG and every WM_COMMAND first, including the colour-changed
// notification that the dialog sends itself on each change of the colour shown.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/dialogs/dialogs_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

namespace Orvel::WinUi
{

namespace
{

constexpr const char* kColorClass = "#OrvelColorDialog";
constexpr int kMargin = 10;
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 20;
constexpr int kColumns = 8;
constexpr int kBasicRows = 6;
constexpr int kCustomRows = 2;
constexpr int kCustomTop = kMargin + kBasicRows * kCellHeight + 22;
constexpr int kPreviewLeft = kMargin + kColumns * kCellWidth + 16;
constexpr int kPreviewWidth = 110;
constexpr int kWidth = kPreviewLeft + kPreviewWidth + kMargin;
constexpr int kButtonTop = kCustomTop + kCustomRows * kCellHeight + 12;
constexpr int kButtonHeight = 24;
constexpr int kHeight = kButtonTop + kButtonHeight + kMargin;
constexpr WORD kAddCustomId = 0x2C9;
// The red, green and blue boxes, in that order.
constexpr WORD kChannelBoxIds[3] = {0x2C2, 0x2C3, 0x2C4};
constexpr int kBoxLeft = kPreviewLeft + 50;
constexpr int kBoxTop = kMargin + 70;
constexpr int kBoxWidth = kPreviewWidth - 50;
constexpr int kBoxHeight = 20;
constexpr int kBoxStep = 24;

// The dialog's state; `shown` must stay at byte 40 (see kColorDialogStateAtom).
struct ColorDialogState
{
    CHOOSECOLORW* record = nullptr;     // 0
    COLORREF* custom = nullptr;         // 8
    std::uint64_t reserved[2] = {};     // 16
    std::uint32_t selectedSwatch = ~0u; // 32
    std::uint32_t nextCustom = 0;       // 36
    COLORREF shown = 0;                 // 40
    bool done = false;
    bool confirmed = false;
    HWND boxes[3] = {};
    bool writingBoxes = false; // the dialog itself is setting the boxes' texts
};
static_assert(offsetof(ColorDialogState, shown) == 40);

COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16;
}
int Red(COLORREF c)
{
    return int(c & 0xFF);
}
int Green(COLORREF c)
{
    return int((c >> 8) & 0xFF);
}
int Blue(COLORREF c)
{
    return int((c >> 16) & 0xFF);
}

// Eight hues in five shades, and a row of greys.
COLORREF BasicColor(int index)
{
    int row = index / kColumns;
    int column = index % kColumns;
    if (row == kBasicRows - 1)
    {
        int grey = int(std::lround(255.0 * column / (kColumns - 1)));
        return Rgb(grey, grey, grey);
    }
    static const double hues[kColumns] = {0, 30, 60, 120, 180, 210, 270, 320};
    static const double saturation[kBasicRows - 1] = {0.35, 0.6, 1.0, 1.0, 1.0};
    static const double value[kBasicRows - 1] = {1.0, 1.0, 1.0, 0.7, 0.4};
    double h = hues[column] / 60.0;
    double s = saturation[row];
    double v = value[row];
    double c = v * s;
    double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h))
    {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    double m = v - c;
    return Rgb(int(std::lround((r + m) * 255)), int(std::lround((g + m) * 255)),
               int(std::lround((b + m) * 255)));
}

RECT SwatchRect(int index)
{
    bool custom = index >= kColumns * kBasicRows;
    int local = custom ? index - kColumns * kBasicRows : index;
    int top = custom ? kCustomTop : kMargin;
    int x = kMargin + (local % kColumns) * kCellWidth;
    int y = top + (local / kColumns) * kCellHeight;
    return {x + 2, y + 2, x + kCellWidth - 2, y + kCellHeight - 2};
}

constexpr int kSwatchCount = kColumns * (kBasicRows + kCustomRows);

int SwatchAt(int x, int y)
{
    for (int i = 0; i < kSwatchCount; ++i)
    {
        RECT r = SwatchRect(i);
        if (x >= r.left - 2 && x < r.right + 2 && y >= r.top - 2 && y < r.bottom + 2)
            return i;
    }
    return -1;
}

COLORREF SwatchColor(const ColorDialogState& state, int index)
{
    return index < kColumns * kBasicRows ? BasicColor(index) : state.custom[index - kColumns * kBasicRows];
}

ColorDialogState* StateOf(HWND window)
{
    return static_cast<ColorDialogState*>(GetPropA(window, MAKEINTATOM(kColorDialogStateAtom)));
}

// Gives the hook its look at the message first; true when the hook handled it.
bool Hooked(HWND window, const ColorDialogState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    const CHOOSECOLORW* record = state.record;
    if (record == nullptr || (record->Flags & CC_ENABLEHOOK) == 0 || record->lpfnHook == nullptr)
        return false;
    return record->lpfnHook(window, message, wParam, lParam) != 0;
}

int Channel(COLORREF c, int channel)
{
    return int((c >> (8 * channel)) & 0xFF);
}

// The value a box's text gives: its digits (others are ignored) up to 255; empty is 0.
// `canonical` is the text that value shows as, or "" for an empty box.
int ParseChannel(const std::string& text, std::string* canonical)
{
    int value = 0;
    bool any = false;
    for (char c : text)
        if (c >= '0' && c <= '9')
        {
            value = std::min(255, value * 10 + (c - '0'));
            any = true;
        }
    *canonical = any ? std::to_string(value) : std::string();
    return value;
}

// Each box shows its channel of the colour, unless its text already means it (an empty
// box while the channel is 0 stays empty for the user to type into).
void WriteBoxes(ColorDialogState& state)
{
    state.writingBoxes = true;
    for (int i = 0; i < 3; ++i)
    {
        if (state.boxes[i] == nullptr)
            continue;
        std::string canonical;
        if (ParseChannel(Controls::WindowText(state.boxes[i]), &canonical) != Channel(state.shown, i))
            SetWindowTextA(state.boxes[i], std::to_string(Channel(state.shown, i)).c_str());
    }
    state.writingBoxes = false;
}

void Show(HWND window, ColorDialogState& state, COLORREF colour)
{
    if (colour == state.shown)
        return;
    state.shown = colour;
    WriteBoxes(state);
    InvalidateRect(window, nullptr, FALSE);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(kColorChangedId, 0), reinterpret_cast<LPARAM>(window));
}

// A box's text changed: its value (written back in range when it was not) replaces
// that channel of the colour shown.
void OnChannelTyped(HWND window, ColorDialogState& state, int channel)
{
    HWND box = state.boxes[channel];
    if (state.writingBoxes || box == nullptr)
        return;
    std::string text = Controls::WindowText(box);
    std::string canonical;
    int value = ParseChannel(text, &canonical);
    if (canonical != text && !canonical.empty())
    {
        state.writingBoxes = true;
        SetWindowTextA(box, canonical.c_str());
        state.writingBoxes = false;
    }
    COLORREF colour = (state.shown & ~(COLORREF(0xFF) << (8 * channel))) | (COLORREF(value) << (8 * channel));
    Show(window, state, colour);
}

void SetSource(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, Red(c) / 255.0, Green(c) / 255.0, Blue(c) / 255.0);
}

void Paint(HWND window, const ColorDialogState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    cairo_t* cr = Controls::BeginCairo(window, dc);
    if (cr != nullptr)
    {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        Controls::SelectControlFont(cr, nullptr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, kMargin, kCustomTop - 6);
        cairo_show_text(cr, "Custom colors:");
        for (int i = 0; i < kSwatchCount; ++i)
        {
            RECT r = SwatchRect(i);
            SetSource(cr, SwatchColor(state, i));
            cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_fill(cr);
            bool selected = std::uint32_t(i) == state.selectedSwatch;
            cairo_set_line_width(cr, selected ? 2.0 : 1.0);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            double inset = selected ? -1.0 : 0.5;
            cairo_rectangle(cr, r.left + inset, r.top + inset, r.right - r.left - 2 * inset,
                            r.bottom - r.top - 2 * inset);
            cairo_stroke(cr);
        }
        SetSource(cr, state.shown);
        cairo_rectangle(cr, kPreviewLeft, kMargin, kPreviewWidth, 60);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        const char* names[3] = {"Red:", "Green:", "Blue:"};
        for (int i = 0; i < 3; ++i)
        {
            cairo_move_to(cr, kPreviewLeft, kBoxTop + i * kBoxStep + 14);
            cairo_show_text(cr, names[i]);
        }
        Controls::EndCairo(cr);
    }
    EndPaint(window, &paint);
}

void OnCommand(HWND window, ColorDialogState& state, WPARAM wParam)
{
    const WORD id = LOWORD(wParam);
    for (int i = 0; i < 3; ++i)
        if (id == kChannelBoxIds[i])
        {
            if (HIWORD(wParam) == EN_CHANGE)
                OnChannelTyped(window, state, i);
            return;
        }
    switch (id)
    {
    case IDOK:
        state.confirmed = true;
        state.done = true;
        break;
    case IDCANCEL:
        state.done = true;
        break;
    case kAddCustomId:
        state.custom[state.nextCustom % 16] = state.shown;
        state.nextCustom = (state.nextCustom + 1) % 16;
        InvalidateRect(window, nullptr, FALSE);
        break;
    default:
        break;
    }
}

LRESULT ColorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ColorDialogState* state = StateOf(window);
    if (state == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message)
    {
    case WM_COMMAND:
        if (Hooked(window, *state, message, wParam, lParam))
            return 0;
        OnCommand(window, *state, wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    {
        int index = SwatchAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (index >= 0)
        {
            state->selectedSwatch = std::uint32_t(index);
            InvalidateRect(window, nullptr, FALSE);
            Show(window, *state, SwatchColor(*state, index));
        }
        return 0;
    }
    case WM_CLOSE:
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    case WM_PAINT:
        Paint(window, *state);
        return 0;
    default:
        return Controls::DefSelfPaintedProc(window, message, wParam, lParam);
    }
}

const char* ColorClass()
{
    static const char* name = Dialogs::RegisterDialogClass(
        kColorClass, &ColorProc, reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1)));
    return name;
}

void AddButton(HWND dialog, const char* text, WORD id, int x, int width, bool isDefault)
{
    Dialogs::AddPushButton(dialog, text, id, x, kButtonTop, width, kButtonHeight, isDefault);
}

} // namespace

BOOL ChooseColorW(CHOOSECOLORW* record)
{
    Dialogs::SetExtendedError(0);
    if (record == nullptr || record->lpCustColors == nullptr)
    {
        Dialogs::SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    if (!Dialogs::MayWaitForInput())
    {
        std::fprintf(stderr, "Color: cancelled (no one to answer)\n");
        return FALSE;
    }
    InitCommonControls();
    ColorDialogState state;
    state.record = record;
    state.custom = record->lpCustColors;
    state.shown = (record->Flags & CC_RGBINIT) != 0 ? record->rgbResult & 0xFFFFFF : 0;
    HWND dialog = Dialogs::CreateCenteredDialog(ColorClass(), "Color", kWidth, kHeight, record->hwndOwner);
    if (dialog == nullptr)
    {
        Dialogs::SetExtendedError(CDERR_INITIALIZATION);
        return FALSE;
    }
    SetPropA(dialog, MAKEINTATOM(kColorDialogStateAtom), &state);
    AddButton(dialog, "Add to Custom Colors", kAddCustomId, kMargin, kColumns * kCellWidth - 4, false);
    AddButton(dialog, "OK", IDOK, kPreviewLeft, 52, true);
    AddButton(dialog, "Cancel", IDCANCEL, kPreviewLeft + 58, 52, false);
    for (int i = 0; i < 3; ++i)
        state.boxes[i] = CreateWindowExA(WS_EX_CLIENTEDGE, "Edit", std::to_string(Channel(state.shown, i)).c_str(),
                                         WS_CHILD | WS_VISIBLE | WS_TABSTOP, kBoxLeft, kBoxTop + i * kBoxStep,
                                         kBoxWidth, kBoxHeight, dialog,
                                         reinterpret_cast<HMENU>(std::uintptr_t(kChannelBoxIds[i])), nullptr, nullptr);
    Hooked(dialog, state, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(record));
    ShowWindow(dialog, SW_SHOW);
    Dialogs::RunModalLoop(dialog, record->hwndOwner, state.done);
    if (!state.confirmed)
        return FALSE;
    record->rgbResult = state.shown;
    return TRUE;
}

} // namespace Orvel::WinUi
