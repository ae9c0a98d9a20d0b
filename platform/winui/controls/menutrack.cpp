// TrackPopupMenu: a modal loop over one owned, top-most popup per open menu level
// (the first holds the mouse capture). The loop takes the keyboard and the mouse
// before dispatch; everything else (painting, timers, posted work) is dispatched.

#include "platform/winui/controls/controls_internal.h"
#include "platform/winui/windows/internal.h"
#include "platform/winui/windows/menus_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Orvel::WinUi::Controls
{

namespace
{

using Detail::MenuItem;
using Detail::MenuRecord;

constexpr const char* kPopupClass = "#OrvelMenuPopup";
constexpr int kPadding = 3;
constexpr int kItemHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kTextLeft = 22;
constexpr int kColumnGap = 24;
constexpr int kArrowSpace = 18;

struct Level
{
    HMENU menu = nullptr;
    MenuRecord record;
    HWND window = nullptr;
    int hot = -1;
    std::vector<int> tops; // item tops in client pixels, one more entry for the bottom
};

struct Tracking
{
    std::vector<Level> levels;
    bool done = false;
    HMENU chosenMenu = nullptr;
    int chosenPosition = -1;
    // Tracking a menu bar: its window, menu and open item (levels[0] is that item's menu).
    HWND bar = nullptr;
    HMENU barMenu = nullptr;
    int barIndex = -1;
    // The window the loop holds the mouse capture with: the first popup, or the bar.
    HWND capture = nullptr;
};

thread_local Tracking* t_tracking = nullptr;

bool IsSeparator(const MenuItem& item)
{
    return (item.type & MFT_SEPARATOR) != 0;
}

bool IsGrayed(const MenuItem& item)
{
    return (item.state & MFS_GRAYED) != 0;
}

Level* LevelOf(HWND window)
{
    if (t_tracking == nullptr)
        return nullptr;
    for (Level& level : t_tracking->levels)
        if (level.window == window)
            return &level;
    return nullptr;
}

void PaintPopup(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    Level* level = LevelOf(window);
    cairo_t* cr = BeginCairo(window, dc);
    if (cr != nullptr && level != nullptr)
    {
        RECT client{};
        GetClientRect(window, &client);
        cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
        cairo_rectangle(cr, 0.5, 0.5, client.right - 1, client.bottom - 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        SelectControlFont(cr, nullptr);
        for (std::size_t i = 0; i < level->record.items.size(); ++i)
        {
            const MenuItem& item = level->record.items[i];
            double top = level->tops[i];
            if (IsSeparator(item))
            {
                cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
                cairo_move_to(cr, 4, top + kSeparatorHeight / 2 + 0.5);
                cairo_line_to(cr, client.right - 4, top + kSeparatorHeight / 2 + 0.5);
                cairo_stroke(cr);
                continue;
            }
            if (int(i) == level->hot && !IsGrayed(item))
            {
                cairo_set_source_rgb(cr, 0.26, 0.47, 0.80);
                cairo_rectangle(cr, 2, top, client.right - 4, kItemHeight);
                cairo_fill(cr);
            }
            if (IsGrayed(item))
                cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
            else if (int(i) == level->hot)
                cairo_set_source_rgb(cr, 1, 1, 1);
            else
                cairo_set_source_rgb(cr, 0, 0, 0);
            Detail::MenuLabel text = Detail::SplitMenuText(item.text);
            double baseline = top + kItemHeight / 2 + 4;
            if (item.state & MFS_CHECKED)
            {
                cairo_move_to(cr, 7, top + 10);
                cairo_line_to(cr, 10, top + 14);
                cairo_line_to(cr, 16, top + 6);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, kTextLeft, baseline);
            ShowUnderlinedText(cr, text.label, text.mnemonicStart, text.mnemonicLength);
            if (!text.shortcut.empty())
            {
                cairo_text_extents_t extents;
                cairo_text_extents(cr, text.shortcut.c_str(), &extents);
                cairo_move_to(cr, client.right - kArrowSpace - extents.x_advance, baseline);
                cairo_show_text(cr, text.shortcut.c_str());
            }
            if (item.subMenu != nullptr)
            {
                cairo_move_to(cr, client.right - 12, top + 6);
                cairo_line_to(cr, client.right - 8, top + 10);
                cairo_line_to(cr, client.right - 12, top + 14);
                cairo_stroke(cr);
            }
        }
    }
    EndCairo(cr);
    EndPaint(window, &paint);
}

LRESULT PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
        PaintPopup(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_CAPTURECHANGED:
        Detail::MenuLoopCaptureChanged(window, reinterpret_cast<HWND>(lParam));
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const char* PopupClass()
{
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &PopupProc;
        description.lpszClassName = kPopupClass;
        description.style = CS_GLOBALCLASS;
        description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassExA(&description);
        return kPopupClass;
    }();
    return name;
}

// Width of the widest label and of the widest shortcut.
int MeasureWidth(const MenuRecord& record)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    SelectControlFont(cr, nullptr);
    double label = 60;
    double shortcut = 0;
    for (const MenuItem& item : record.items)
    {
        Detail::MenuLabel text = Detail::SplitMenuText(item.text);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, text.label.c_str(), &extents);
        label = std::max(label, extents.x_advance);
        cairo_text_extents(cr, text.shortcut.c_str(), &extents);
        shortcut = std::max(shortcut, extents.x_advance);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return kTextLeft + int(label) + (shortcut > 0 ? kColumnGap + int(shortcut) : 0) + kArrowSpace + 2;
}

// Opens a level for the menu at the screen point, kept on the screen.
bool OpenLevel(Tracking& tracking, HMENU menu, int x, int y, HWND owner)
{
    Level level;
    level.menu = menu;
    if (!Detail::SnapshotMenu(menu, level.record))
        return false;
    int top = kPadding;
    for (const MenuItem& item : level.record.items)
    {
        level.tops.push_back(top);
        top += IsSeparator(item) ? kSeparatorHeight : kItemHeight;
    }
    level.tops.push_back(top);
    int width = MeasureWidth(level.record);
    int height = top + kPadding;
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    std::string title = "#OrvelMenu:" + std::to_string(tracking.levels.size());
    level.window = CreateWindowExA(WS_EX_TOPMOST, PopupClass(), title.c_str(), WS_POPUP, x, y, width, height,
                                   owner, nullptr, nullptr, nullptr);
    if (level.window == nullptr)
        return false;
    Detail::SetPopupKind(level.window, Detail::EPopupKind::Menu);
    tracking.levels.push_back(std::move(level));
    ShowWindow(tracking.levels.back().window, SW_SHOWNA);
    return true;
}

void CloseLevelsAbove(Tracking& tracking, std::size_t keep)
{
    while (tracking.levels.size() > keep)
    {
        DestroyWindow(tracking.levels.back().window);
        tracking.levels.pop_back();
    }
}

void SetHot(Level& level, int hot)
{
    if (level.hot == hot)
        return;
    level.hot = hot;
    InvalidateRect(level.window, nullptr, FALSE);
}

// Opens the sub-menu of the hot item of level `index` (closing deeper levels first).
void OpenHotSubMenu(Tracking& tracking, std::size_t index, HWND owner, bool selectFirst)
{
    CloseLevelsAbove(tracking, index + 1);
    Level& level = tracking.levels[index];
    if (level.hot < 0)
        return;
    const MenuItem& item = level.record.items[std::size_t(level.hot)];
    if (item.subMenu == nullptr || IsGrayed(item))
        return;
    RECT rect{};
    GetWindowRect(level.window, &rect);
    int y = rect.top + level.tops[std::size_t(level.hot)] - kPadding;
    if (OpenLevel(tracking, item.subMenu, rect.right - 2, y, owner) && selectFirst)
    {
        Level& opened = tracking.levels.back();
        for (std::size_t i = 0; i < opened.record.items.size(); ++i)
            if (!IsSeparator(opened.record.items[i]))
            {
                SetHot(opened, int(i));
                break;
            }
    }
}

void Choose(Tracking& tracking, std::size_t index)
{
    Level& level = tracking.levels[index];
    const MenuItem& item = level.record.items[std::size_t(level.hot)];
    if (IsSeparator(item) || IsGrayed(item) || item.subMenu != nullptr)
        return;
    tracking.chosenMenu = level.menu;
    tracking.chosenPosition = level.hot;
    tracking.done = true;
}

void MoveHot(Level& level, int step)
{
    int count = int(level.record.items.size());
    int hot = level.hot;
    for (int tries = 0; tries < count; ++tries)
    {
        hot = hot < 0 ? (step > 0 ? 0 : count - 1) : (hot + step + count) % count;
        if (!IsSeparator(level.record.items[std::size_t(hot)]))
        {
            SetHot(level, hot);
            return;
        }
    }
}

// Opens the bar's item `index` (wrapping round): its menu below it, or only the
// highlight for an item without one.
void OpenBarItem(Tracking& tracking, int index, HWND owner, bool selectFirst)
{
    Detail::MenuRecord record;
    if (!Detail::SnapshotMenu(tracking.barMenu, record) || record.items.empty())
        return;
    const int count = int(record.items.size());
    index = (index % count + count) % count;
    CloseLevelsAbove(tracking, 0);
    tracking.barIndex = index;
    InvalidateRect(tracking.bar, nullptr, FALSE);
    const MenuItem& item = record.items[std::size_t(index)];
    if (item.subMenu == nullptr || IsGrayed(item))
        return;
    const std::vector<Detail::MenuBarSpan> spans = Detail::MenuBarSpans(tracking.barMenu);
    RECT bar{};
    GetWindowRect(tracking.bar, &bar);
    if (OpenLevel(tracking, item.subMenu, bar.left + spans[std::size_t(index)].left, bar.bottom, owner) &&
        selectFirst)
        MoveHot(tracking.levels.back(), 1);
}

void ChooseBarItem(Tracking& tracking)
{
    Detail::MenuRecord record;
    if (!Detail::SnapshotMenu(tracking.barMenu, record) || tracking.barIndex < 0 ||
        tracking.barIndex >= int(record.items.size()))
        return;
    const MenuItem& item = record.items[std::size_t(tracking.barIndex)];
    if (item.subMenu != nullptr || IsGrayed(item) || IsSeparator(item))
        return;
    tracking.chosenMenu = tracking.barMenu;
    tracking.chosenPosition = tracking.barIndex;
    tracking.done = true;
}

// The character a key types for mnemonics: Ctrl and Alt do not change it (Alt+letter
// reaches an open menu too). 0 for keys that type nothing.
char32_t MnemonicOfKey(WPARAM key)
{
    BYTE state[256];
    GetKeyboardState(state);
    for (int modifier : {VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU, VK_RMENU})
        state[modifier] = 0;
    char16_t typed[4] = {};
    if (ToUnicode(UINT(key), 0, state, typed, 4, 0) != 1)
        return 0;
    return Detail::FoldMnemonic(char32_t(typed[0]));
}

// A mnemonic key while the bar has no menu open: opens that item's menu, or chooses an
// item without one. False when no bar item has the key.
bool HandleBarMnemonic(Tracking& tracking, char32_t character, HWND owner)
{
    Detail::MenuRecord record;
    if (character == 0 || !Detail::SnapshotMenu(tracking.barMenu, record))
        return false;
    bool several = false;
    int index = Detail::FindMnemonicItem(record, character, tracking.barIndex, &several);
    if (index < 0)
        return false;
    OpenBarItem(tracking, index, owner, true);
    if (!several && record.items[std::size_t(index)].subMenu == nullptr)
        ChooseBarItem(tracking);
    return true;
}

// A mnemonic key in the deepest open menu: the only item with it is chosen (its
// sub-menu opened, first item selected); among several the selection moves to the next.
bool HandleMenuMnemonic(Tracking& tracking, char32_t character, HWND owner)
{
    std::size_t deepest = tracking.levels.size() - 1;
    Level& level = tracking.levels[deepest];
    bool several = false;
    int index = Detail::FindMnemonicItem(level.record, character, level.hot, &several);
    if (character == 0 || index < 0)
        return false;
    SetHot(level, index);
    if (several)
        return true;
    if (level.record.items[std::size_t(index)].subMenu != nullptr)
        OpenHotSubMenu(tracking, deepest, owner, true);
    else
        Choose(tracking, deepest);
    return true;
}

// Keys of a bar item that has no menu to open.
void HandleBarKey(Tracking& tracking, WPARAM key, HWND owner)
{
    switch (int(key))
    {
    case VK_LEFT:
        OpenBarItem(tracking, tracking.barIndex - 1, owner, true);
        break;
    case VK_RIGHT:
        OpenBarItem(tracking, tracking.barIndex + 1, owner, true);
        break;
    case VK_RETURN:
        ChooseBarItem(tracking);
        break;
    case VK_ESCAPE:
    case VK_MENU:
    case VK_F10:
        tracking.done = true;
        break;
    default:
        HandleBarMnemonic(tracking, MnemonicOfKey(key), owner);
        break;
    }
}

void HandleKey(Tracking& tracking, WPARAM key, HWND owner)
{
    if (tracking.levels.empty())
    {
        HandleBarKey(tracking, key, owner);
        return;
    }
    std::size_t deepest = tracking.levels.size() - 1;
    Level& level = tracking.levels[deepest];
    const bool hotOpens = level.hot >= 0 && level.record.items[std::size_t(level.hot)].subMenu != nullptr;
    if (tracking.bar != nullptr)
    {
        // Left from the bar's menu and Right from an item that opens nothing move along the bar.
        if ((int(key) == VK_LEFT && deepest == 0) || (int(key) == VK_RIGHT && !hotOpens))
        {
            OpenBarItem(tracking, tracking.barIndex + (int(key) == VK_LEFT ? -1 : 1), owner, true);
            return;
        }
        if (int(key) == VK_MENU || int(key) == VK_F10)
        {
            tracking.done = true;
            return;
        }
    }
    switch (int(key))
    {
    case VK_DOWN:
        MoveHot(level, 1);
        break;
    case VK_UP:
        MoveHot(level, -1);
        break;
    case VK_RIGHT:
        OpenHotSubMenu(tracking, deepest, owner, true);
        break;
    case VK_LEFT:
        if (deepest > 0)
            CloseLevelsAbove(tracking, deepest);
        break;
    case VK_ESCAPE:
        if (deepest > 0)
            CloseLevelsAbove(tracking, deepest);
        else
            tracking.done = true;
        break;
    case VK_RETURN:
        if (level.hot >= 0 && level.record.items[std::size_t(level.hot)].subMenu != nullptr)
            OpenHotSubMenu(tracking, deepest, owner, true);
        else if (level.hot >= 0)
            Choose(tracking, deepest);
        break;
    default:
        HandleMenuMnemonic(tracking, MnemonicOfKey(key), owner);
        break;
    }
}

// The level and item under the screen point, front-most level first; false outside
// every level.
bool HitTest(Tracking& tracking, POINT screen, std::size_t* levelIndex, int* item)
{
    for (std::size_t i = tracking.levels.size(); i-- > 0;)
    {
        Level& level = tracking.levels[i];
        RECT rect{};
        GetWindowRect(level.window, &rect);
        if (screen.x < rect.left || screen.x >= rect.right || screen.y < rect.top || screen.y >= rect.bottom)
            continue;
        *levelIndex = i;
        *item = -1;
        int y = screen.y - rect.top;
        for (std::size_t k = 0; k + 1 < level.tops.size(); ++k)
            if (y >= level.tops[k] && y < level.tops[k + 1] && !IsSeparator(level.record.items[k]))
                *item = int(k);
        return true;
    }
    return false;
}

// The pointer on a tracked bar: moving to another item opens it, pressing the open
// item closes the bar, releasing on an item without a menu chooses it.
void HandleBarMouse(Tracking& tracking, const MSG& message, POINT screen, HWND owner)
{
    RECT bar{};
    GetWindowRect(tracking.bar, &bar);
    const int item = Detail::MenuBarItemAt(tracking.bar, screen.x - bar.left);
    switch (message.message)
    {
    case WM_MOUSEMOVE:
        if (item >= 0 && item != tracking.barIndex)
            OpenBarItem(tracking, item, owner, false);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (item < 0 || item == tracking.barIndex)
            tracking.done = true;
        else
            OpenBarItem(tracking, item, owner, false);
        break;
    case WM_LBUTTONUP:
        if (item >= 0 && item == tracking.barIndex && tracking.levels.empty())
            ChooseBarItem(tracking);
        break;
    default:
        break;
    }
}

void HandleMouse(Tracking& tracking, const MSG& message, HWND owner, bool rightButton)
{
    POINT screen{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)};
    ClientToScreen(message.hwnd, &screen);
    std::size_t index = 0;
    int item = -1;
    bool inside = HitTest(tracking, screen, &index, &item);
    if (!inside && tracking.bar != nullptr)
    {
        RECT bar{};
        GetWindowRect(tracking.bar, &bar);
        if (screen.x >= bar.left && screen.x < bar.right && screen.y >= bar.top && screen.y < bar.bottom)
        {
            HandleBarMouse(tracking, message, screen, owner);
            return;
        }
    }
    switch (message.message)
    {
    case WM_MOUSEMOVE:
        if (inside && item >= 0)
        {
            Level& level = tracking.levels[index];
            bool changed = level.hot != item;
            SetHot(level, item);
            if (changed || tracking.levels.size() == index + 1)
                OpenHotSubMenu(tracking, index, owner, false);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!inside)
            tracking.done = true;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (message.message == WM_RBUTTONUP && !rightButton)
            break;
        if (inside && item >= 0)
        {
            SetHot(tracking.levels[index], item);
            Choose(tracking, index);
        }
        break;
    default:
        break;
    }
}

HWND TopLevelOf(HWND window)
{
    while (window != nullptr && (GetWindowLongPtrA(window, GWL_STYLE) & LONG_PTR(WS_CHILD)))
        window = GetParent(window);
    return window;
}

// Runs the loop until a choice or a dismissal; false when the thread got WM_QUIT (posted
// again).
void RunTracking(Tracking& tracking, HWND capture, HWND popupOwner, bool rightButton)
{
    t_tracking = &tracking;
    tracking.capture = capture;
    // A press anywhere on the desktop, on another program's window too, has to reach
    // the loop to close the menu: the backend grabs the pointer and the keyboard while
    // the loop holds the capture.
    Detail::SetGrabsWhileCapturing(capture, true);
    SetCapture(capture);
    bool quit = false;
    int quitCode = 0;
    // Closing a window runs its owner's teardown, which may delete the very object that
    // opened the menu and is waiting for it: closes wait until the loop has returned.
    std::vector<MSG> deferredCloses;
    MSG message;
    while (!tracking.done)
    {
        if (!GetMessageA(&message, nullptr, 0, 0))
        {
            quit = true;
            quitCode = int(message.wParam);
            break;
        }
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
            HandleKey(tracking, message.wParam, popupOwner);
        else if (message.message >= WM_MOUSEMOVE && message.message <= WM_MBUTTONDBLCLK)
            HandleMouse(tracking, message, popupOwner, rightButton);
        else if (message.message == WM_KEYUP || message.message == WM_CHAR ||
                 message.message == WM_SYSKEYUP || message.message == WM_SYSCHAR)
            continue;
        else if (message.message == WM_CLOSE ||
                 (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE))
            deferredCloses.push_back(message);
        else
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            // Work run by the loop may destroy the owner: the menu goes with it.
            if (!IsWindow(popupOwner))
                break;
        }
    }
    t_tracking = nullptr;
    if (GetCapture() == capture)
        ReleaseCapture();
    // The bar stays: a capture it takes later for anything else grabs nothing.
    Detail::SetGrabsWhileCapturing(capture, false);
    CloseLevelsAbove(tracking, 0);
    for (const MSG& close : deferredCloses)
        PostMessageA(close.hwnd, close.message, close.wParam, close.lParam);
    if (quit)
        PostQuitMessage(quitCode);
}

// Posts the choice as WM_MENUCOMMAND (by position, when `styleMenu` notifies by
// position) or WM_COMMAND; answers the chosen id, 0 without a choice.
UINT PostChoice(const Tracking& tracking, HMENU styleMenu, HWND owner, bool post)
{
    if (tracking.chosenMenu == nullptr)
        return 0;
    MENUITEMINFOW item{};
    item.fMask = MIIM_ID;
    GetMenuItemInfoW(tracking.chosenMenu, UINT(tracking.chosenPosition), TRUE, &item);
    MENUINFO info{};
    info.fMask = MIM_STYLE;
    GetMenuInfo(styleMenu, &info);
    if (!post)
        return item.wID;
    if (info.dwStyle & MNS_NOTIFYBYPOS)
        PostMessageA(owner, WM_MENUCOMMAND, WPARAM(tracking.chosenPosition),
                     reinterpret_cast<LPARAM>(tracking.chosenMenu));
    else
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(WORD(item.wID), 0), 0);
    return item.wID;
}

} // namespace
} // namespace Orvel::WinUi::Controls

namespace Orvel::WinUi
{

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/, HWND owner, const RECT* /*rect*/)
{
    using namespace Controls;
    MENUINFO info{};
    info.fMask = MIM_STYLE;
    if (t_tracking != nullptr || !IsWindow(owner) || !GetMenuInfo(menu, &info))
        return FALSE;
    Tracking tracking;
    HWND popupOwner = TopLevelOf(owner);
    if (!OpenLevel(tracking, menu, x, y, popupOwner))
        return FALSE;
    RunTracking(tracking, tracking.levels[0].window, popupOwner, (flags & TPM_RIGHTBUTTON) != 0);
    const UINT chosenId = PostChoice(tracking, menu, owner, (flags & TPM_RETURNCMD) == 0);
    return (flags & TPM_RETURNCMD) ? BOOL(chosenId) : TRUE;
}

void Detail::MenuLoopCaptureChanged(HWND window, HWND newCapture)
{
    using namespace Controls;
    if (t_tracking == nullptr || t_tracking->capture != window || newCapture == window || t_tracking->done)
        return;
    t_tracking->done = true;
    // The loop may be waiting in GetMessage, which served this change (a WM_CANCELMODE
    // sent as the program lost the keyboard): a message wakes it to see it is done.
    PostMessageA(window, WM_NULL, 0, 0);
}

BOOL EndMenu()
{
    using namespace Controls;
    if (t_tracking == nullptr || t_tracking->done)
        return FALSE;
    Tracking& tracking = *t_tracking;
    tracking.done = true;
    // The loop may lie below the caller (a box opened by a message it dispatched), and
    // sees that it is done only once control is back there: the windows go now.
    CloseLevelsAbove(tracking, 0);
    if (tracking.bar != nullptr)
    {
        tracking.barIndex = -1;
        InvalidateRect(tracking.bar, nullptr, FALSE);
    }
    Detail::SetGrabsWhileCapturing(tracking.capture, false);
    if (GetCapture() == tracking.capture)
        ReleaseCapture();
    // The box may open a menu of its own meanwhile.
    t_tracking = nullptr;
    return TRUE;
}

int Detail::MenuBarHotItem(HWND bar)
{
    using namespace Controls;
    return t_tracking != nullptr && t_tracking->bar == bar ? t_tracking->barIndex : -1;
}

void Detail::TrackMenuBar(HWND topLevel, int index, bool fromKeyboard, bool chooseItemWithoutMenu)
{
    using namespace Controls;
    HWND bar = MenuBarOf(topLevel);
    HMENU menu = GetMenu(topLevel);
    if (t_tracking != nullptr || bar == nullptr || menu == nullptr || GetMenuItemCount(menu) <= 0)
        return;
    Tracking tracking;
    tracking.bar = bar;
    tracking.barMenu = menu;
    OpenBarItem(tracking, index, topLevel, fromKeyboard);
    if (chooseItemWithoutMenu && tracking.levels.empty())
        ChooseBarItem(tracking);
    if (!tracking.done)
        RunTracking(tracking, bar, topLevel, false);
    tracking.barIndex = -1;
    InvalidateRect(bar, nullptr, FALSE);
    PostChoice(tracking, menu, topLevel, true);
}

} // namespace Orvel::WinUi
