/*
 * Wraps the window system's calls so that callers can work with framework points, sizes and
 * colours. Window properties link a handle to its framework object: the setters store a bare
 * pointer under a key that the getters look up again. Geometry depends on whether a window is a
 * child: a child is placed in its parent's client area and sized by its whole rectangle, a
 * top-level window is placed on the screen and sized by its client area. Pixels serve as logical
 * units, so the functions named Logical do no scaling.
 */
#include "gui/win32/messages/WindowHelpers.h"

#include "gui/core/application/WindowClassRegistry.h"
#include "gui/win32/messages/NativeEvents.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

// The no-move and no-size flags are what let the z-order helpers pass zeros for position and size;
// SWP_NOACTIVATE leaves the active window as it is.
constexpr UINT kZOrderFlags = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
constexpr UINT kChildMoveFlags =
    SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
constexpr UINT kMoveFlags = SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE;
constexpr const char* kNullWindowProperty = "_Orvel::GUI::IWindow::IsNullWindow_";

// The module handle in the name keeps modules apart: code running with another handle gets another
// name and does not take this module's pointers for its own.
std::string ModulePropertyName(const char* suffix)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(GetFrameworkModuleHandle()));
    return std::string(prefix) + "::" + suffix;
}

bool HasParentWindow(HWND window)
{
    // The style is tested because GetParent alone would also return the owner of a popup.
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0;
}

// The layer repaints what a z-order change uncovers instead of copying pixels, so
// the copy-bits flag that transparent widgets would need changes nothing here.
UINT ZOrderFlags(HWND)
{
    return kZOrderFlags;
}

Core::C2DPoint TopLeft(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

} // namespace

const char* GetWidgetPropertyName()
{
    static const std::string name = ModulePropertyName("_CWidgetBase::Ptr_");
    return name.c_str();
}

const char* GetWindowBasePropertyName()
{
    static const std::string name = ModulePropertyName("_CWindowBase::Ptr_");
    return name.c_str();
}

namespace
{
// The property names as atoms, added once and kept for the process's life, so that
// finding a window's object (on every message) needs no lookup by name.
const char* WidgetPropertyKey()
{
    static const ATOM atom = GlobalAddAtomA(GetWidgetPropertyName());
    // Atom 0 means that the atom could not be added, and the full name then serves as the key.
    // Setter and getter both call this function, so they agree on the key either way.
    return atom != 0 ? MAKEINTATOM(atom) : GetWidgetPropertyName();
}

const char* WindowBasePropertyKey()
{
    static const ATOM atom = GlobalAddAtomA(GetWindowBasePropertyName());
    return atom != 0 ? MAKEINTATOM(atom) : GetWindowBasePropertyName();
}

// Stores a changed flag, then applies it to the window when there is one; false when
// the flag already had that value.
bool StoreAndApply(HWND window, bool& stored, bool value, void (*apply)(HWND, bool))
{
    if (value == stored)
        return false;
    // Stored even without a window, so an early value is remembered. A later call with the same
    // value returns above and does not apply it to a window created in between.
    stored = value;
    if (window != nullptr)
        apply(window, value);
    return true;
}
} // namespace

// The property holds the object's address itself (the layer's properties are
// pointer-sized, so no separate memory block is needed).
CWidgetBase* GetWidgetFromWindow(HWND window)
{
    // The pointer passes through void*, so what was stored must be exactly a CWidgetBase*, as
    // SetWidgetOfWindow ensures. A handle that is not a window gives null.
    return IsWindow(window) ? static_cast<CWidgetBase*>(GetPropA(window, WidgetPropertyKey())) : nullptr;
}

CWindowBase* GetWindowBaseFromWindow(HWND window)
{
    return IsWindow(window) ? static_cast<CWindowBase*>(GetPropA(window, WindowBasePropertyKey())) : nullptr;
}

void SetWidgetOfWindow(HWND window, CWidgetBase* widget)
{
    // Null removes the property. This has to happen before the widget is destroyed if the window
    // lives on, because the window keeps just the address.
    if (widget != nullptr)
        SetPropA(window, WidgetPropertyKey(), widget);
    else
        RemovePropA(window, WidgetPropertyKey());
}

void SetWindowBaseOfWindow(HWND window, CWindowBase* base)
{
    if (base != nullptr)
        SetPropA(window, WindowBasePropertyKey(), base);
    else
        RemovePropA(window, WindowBasePropertyKey());
}

bool IsNullWindow(HWND window)
{
    // The property's presence counts, whatever its non-null value. Its name has no module prefix,
    // so a window marked by another module is recognised too.
    return IsWindow(window) && GetPropA(window, kNullWindowProperty) != nullptr;
}

bool IsMessageWindowClass(HWND window)
{
    char name[256];
    return GetClassNameA(window, name, 255) > 0 && std::strcmp(name, "Message") == 0;
}

void Win32PlaceWindowBefore(HWND window, HWND sibling)
{
    // SetWindowPos puts a window behind the one it is given, so going in front of sibling means
    // going behind sibling's predecessor. Without a predecessor sibling is already first, and
    // HWND_TOP puts the window above it.
    HWND previous = GetWindow(sibling, GW_HWNDPREV);
    SetWindowPos(window, previous != nullptr ? previous : HWND_TOP, 0, 0, 0, 0, ZOrderFlags(window));
}

void Win32PlaceWindowAfter(HWND window, HWND sibling)
{
    SetWindowPos(window, sibling, 0, 0, 0, 0, ZOrderFlags(window));
}

void Win32SendWindowToBack(HWND window)
{
    SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, ZOrderFlags(window));
}

void Win32BringWindowToFront(HWND window)
{
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, ZOrderFlags(window));
}

void Win32MakeWindowTopmost(HWND window)
{
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kZOrderFlags);
}

void Win32DestroyWindow(HWND window)
{
    if (window != nullptr)
        DestroyWindow(window);
}

void Win32EnableWindow(HWND window, bool enable)
{
    EnableWindow(window, enable ? TRUE : FALSE);
}

void Win32ShowWindow(HWND window, bool show)
{
    ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

bool StoreAndEnableWindow(HWND window, bool& stored, bool enable)
{
    return StoreAndApply(window, stored, enable, &Win32EnableWindow);
}

bool StoreAndShowWindow(HWND window, bool& stored, bool show)
{
    return StoreAndApply(window, stored, show, &Win32ShowWindow);
}

bool Win32IsWindowVisible(HWND window)
{
    return IsWindowVisible(window) == 1;
}

bool Win32HasFocus(HWND window)
{
    return window != nullptr && GetFocus() == window;
}

void Win32SetFocus(HWND window, bool focus)
{
    if (window == nullptr)
        return;
    // Focus is cleared just when this window holds it; otherwise a call for one window would take
    // the focus from another.
    if (focus)
        WinUi::SetFocus(window);
    else if (GetFocus() == window)
        WinUi::SetFocus(nullptr);
}

HWND GetActivePopupWindow()
{
    HWND active = GetActiveWindow();
    return active != nullptr ? GetLastActivePopup(active) : nullptr;
}

HWND GetTopLevelWindowHandle(HWND window)
{
    // Climbs as long as the style says child. A popup ends the climb even if it has an owner, and
    // null gives null.
    while (HasParentWindow(window))
        window = GetParent(window);
    return window;
}

HWND GetParentIfChild(HWND window)
{
    return HasParentWindow(window) ? GetParent(window) : nullptr;
}

HWND Win32GetOwnerWindow(HWND window)
{
    return GetWindow(window, GW_OWNER);
}

void SetParentIfChild(HWND window, HWND parent)
{
    if (HasParentWindow(window))
        SetParent(window, parent);
}

std::string Win32GetWindowText(HWND window)
{
    int length = GetWindowTextLengthA(window);
    // The extra character is for the terminator that GetWindowTextA writes. The final resize drops
    // it and any unused space, so a failed call gives an empty string.
    std::string text(std::size_t(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(window, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

void Win32SetWindowText(HWND window, const char* text)
{
    if (window != nullptr)
        SetWindowTextA(window, text);
}

void SetCursorIfChanged(HCURSOR cursor)
{
    if (GetCursor() != cursor)
        SetCursor(cursor);
}

bool IsNotLayeredWindow(HWND window)
{
    return (GetWindowLongPtrW(window, GWL_EXSTYLE) & LONG_PTR(WS_EX_LAYERED)) == 0;
}

float GetWindowOpacity(HWND window)
{
    if (window == nullptr || IsNotLayeredWindow(window))
        return 1.0f;
    BYTE alpha = 255;
    DWORD flags = 0;
    // The factor is about 1/255, so alpha 127 gives 0.498. A layered window without LWA_ALPHA
    // counts as opaque.
    if (GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) != 0)
        return float(alpha) * 0.003921569f;
    return 1.0f;
}

void SetWindowOpacity(HWND window, float opacity)
{
    // The conversion truncates: 0.5 gives 127. At 255 the layered style is removed altogether,
    // which GetWindowOpacity reads back as 1.0.
    int alpha = int(opacity * 255.0); // callers clamp, so the product is in range
    LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    if (alpha >= 255)
    {
        SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle & ~LONG_PTR(WS_EX_LAYERED));
        return;
    }
    // The style must be set first, since SetLayeredWindowAttributes works on layered windows only.
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | LONG_PTR(WS_EX_LAYERED));
    SetLayeredWindowAttributes(window, 0, BYTE(std::max(alpha, 0)), LWA_ALPHA);
}

SRgb GetSystemColor(int kind)
{
    // Kind 0 is the text colour, 1 to 3 share the window background, and other kinds keep the
    // initial 0, which is black.
    COLORREF colour = 0;
    if (kind == 0)
        colour = GetSysColor(COLOR_WINDOWTEXT);
    else if (kind >= 1 && kind <= 3)
        colour = GetSysColor(COLOR_WINDOW);
    return {WinGdi::GetRValue(colour), WinGdi::GetGValue(colour), WinGdi::GetBValue(colour)};
}

bool IsModifierDown(int key)
{
    int virtualKey = key == 0 ? VK_MENU : key == 1 ? VK_SHIFT : key == 3 ? VK_CONTROL : 0;
    return (std::uint16_t(GetKeyState(virtualKey)) & 0xFF80) != 0;
}

bool IsMouseButtonDown(int button)
{
    // GetAsyncKeyState reports physical buttons while callers ask for logical ones: with swapped
    // buttons, logical left (0) is the physical right. Unlike in mouse events, the extra buttons
    // have separate codes, 3 and 4.
    bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    int virtualKey = 0;
    switch (button)
    {
    case 0:
        virtualKey = swapped ? VK_RBUTTON : VK_LBUTTON;
        break;
    case 1:
        virtualKey = swapped ? VK_LBUTTON : VK_RBUTTON;
        break;
    case 2:
        virtualKey = VK_MBUTTON;
        break;
    case 3:
        virtualKey = VK_XBUTTON1;
        break;
    case 4:
        virtualKey = VK_XBUTTON2;
        break;
    default:
        break;
    }
    return GetAsyncKeyState(virtualKey) < 0;
}

void SendNativeEventToWindow(HWND window, INativeEvent& event)
{
    if (window == nullptr)
        return;
    // SendMessageW returns after the window has handled the message, so the event holds the
    // window's answer when this function returns.
    event.SetResult(
        SendMessageW(window, event.GetMessageCode(), WPARAM(event.GetWParam()), LPARAM(event.GetLParam())));
}

HCURSOR GetStandardCursor(int index)
{
    static const int kIds[16] = {32512, 32649, 32515, 32514, 32516, 32646, 32644, 32645,
                                 32642, 32643, 32648, 32650, 32513, 0,     0,     0};
    if (index < 0 || index > 15)
        return nullptr;
    // Must come before the zero test: the table entry for 13 is 0, so the open hand would
    // otherwise give null, as 14 and 15 do.
    if (index == 13)
        return LoadBuiltInOpenHandCursor();
    if (kIds[index] == 0)
        return nullptr;
    return LoadCursorA(nullptr, MAKEINTATOM(ATOM(kIds[index])));
}

HCURSOR LoadCursorFile(const char* path)
{
    return path != nullptr ? LoadCursorFromFileA(path) : nullptr;
}

int ShowErrorMessageBox(HWND owner, const char* text, const char* caption)
{
    return MessageBoxA(owner, text, caption, MB_TOPMOST | MB_ICONERROR);
}

int ShowFileErrorMessageBox(HWND owner, const char* program, const char* text, const char* caption)
{
    // Written and flushed before the box opens, because the box blocks until it is answered.
    std::fprintf(stderr, "%s: %s\n", program != nullptr ? program : "", text != nullptr ? text : "");
    std::fflush(stderr);
    return ShowErrorMessageBox(owner, text, caption);
}

int ShowInfoMessageBox(HWND owner, const char* text, const char* caption)
{
    return MessageBoxA(owner, text, caption, MB_TOPMOST | MB_ICONINFORMATION);
}

int ShowWarningMessageBox(HWND owner, const char* text, const char* caption)
{
    return MessageBoxA(owner, text, caption, MB_TOPMOST | MB_ICONWARNING);
}

int ShowCustomMessageBox(const SCustomMessageBoxDescription& description)
{
    // Captions go to the box whole: one caption per button, so nothing is cut.
    std::string captions[4];
    CustomMessageBox box;
    box.owner = description.owner;
    box.text = description.text;
    box.caption = description.caption;
    box.buttonCount = std::clamp(description.buttonCount, 0, 4);
    for (int i = 0; i < box.buttonCount; ++i)
    {
        captions[i] = description.buttons[i] != nullptr ? description.buttons[i] : "";
        std::replace(captions[i].begin(), captions[i].end(), '\n', ' ');
        // The box gets just a pointer, so captions is declared outside the loop and its strings
        // stay unchanged until the dialog has answered.
        box.buttons[i] = captions[i].c_str();
    }
    box.timeoutSeconds = description.timeoutSeconds > 0 ? description.timeoutSeconds : 0;
    UINT icon = description.icon == 1   ? MB_ICONINFORMATION
                : description.icon == 2 ? MB_ICONERROR
                : description.icon == 3 ? MB_ICONWARNING
                                        : 0;
    box.style = icon | MB_TOPMOST;
    int answer = ShowCustomMessageBoxWindow(box);
    // Turns the answer into a button index: IDOK and IDCUSTOM1 both give 0, IDCUSTOM1 + 2 gives 2,
    // and an id outside these gives -1.
    if (answer == IDOK || answer == IDCUSTOM1)
        return 0;
    if (answer >= IDCUSTOM1 + 1 && answer <= IDCUSTOM1 + 3)
        return answer - IDCUSTOM1;
    return -1;
}

Core::C2DPoint GetLogicalWindowScreenPosition(HWND window)
{
    return TopLeft(window);
}

Core::C2DPoint GetLogicalChildPosition(HWND window)
{
    if (!HasParentWindow(window))
        return {};
    RECT rect{};
    GetWindowRect(window, &rect);
    // The corner is converted from the screen to the parent's client area, the system SetWindowPos
    // uses for a child, so SetLogicalChildPosition can take the result back unchanged.
    POINT point{rect.left, rect.top};
    if (HWND parent = GetParent(window))
        ScreenToClient(parent, &point);
    return {point.x, point.y};
}

Core::C2DPoint GetLogicalWindowOffsetInParent(HWND window)
{
    HWND parent = HasParentWindow(window) ? GetParent(window) : nullptr;
    if (parent == nullptr)
        return {};
    // Measured from the parent's outer corner, frame included. With the parent at (100, 100), its
    // client area at (108, 130) and the child at (118, 150), this gives (18, 50), while
    // GetLogicalChildPosition gives (10, 20).
    Core::C2DPoint own = TopLeft(window);
    Core::C2DPoint theirs = TopLeft(parent);
    return {own.x - theirs.x, own.y - theirs.y};
}

Core::C2DSize Win32GetWindowSize(HWND window)
{
    RECT rect{};
    // SetWindowClientSize makes the same split between child and top-level windows, so a size read
    // here can be set there.
    if (HasParentWindow(window))
        GetWindowRect(window, &rect);
    else
        GetClientRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Core::C2DSize GetLogicalWindowSize(HWND window)
{
    return Win32GetWindowSize(window);
}

Core::C2DSize GetLogicalWindowRectSize(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

Core::C2DSize GetLogicalClientSize(HWND window)
{
    RECT rect{};
    GetClientRect(window, &rect);
    return {rect.right, rect.bottom};
}

Core::C2DRectangle GetLogicalClientAreaInWindow(HWND window)
{
    if (window == nullptr)
        return {};
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT client{};
    GetClientRect(window, &client);
    return {origin.x - rect.left, origin.y - rect.top, client.right, client.bottom};
}

Core::C2DRectangle GetClientRectForWindowSize(HWND window, const Core::C2DSize& outer)
{
    // Adjusting an empty rectangle yields the frame alone. A frame of {-8, -31, 8, 8} in a 400 by
    // 300 window leaves a client area of 384 by 261 at (8, 31). An outer size smaller than the
    // frame gives negative results.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                       DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return {-frame.left, -frame.top, outer.width - (frame.right - frame.left),
            outer.height - (frame.bottom - frame.top)};
}

Core::C2DSize GetClientSizeForWindowSize(HWND window, const Core::C2DSize& outer)
{
    Core::C2DRectangle rect = GetClientRectForWindowSize(window, outer);
    return {rect.width, rect.height};
}

void ScreenToClientLogical(HWND window, Core::C2DPoint& point)
{
    POINT p{point.x, point.y};
    ScreenToClient(window, &p);
    point = {p.x, p.y};
}

void ClientToScreenLogical(HWND window, Core::C2DPoint& point)
{
    POINT p{point.x, point.y};
    ClientToScreen(window, &p);
    point = {p.x, p.y};
}

Core::C2DPoint GetCursorPosUnaware()
{
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

Core::C2DPoint FitPositionToVirtualScreen(const Core::C2DRectangle& r)
{
    int vx = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int vy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int vw = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int vh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Capping the size keeps the far limit from falling before the near edge, so the two clamps
    // cannot conflict and testing r.x is enough. On a screen from 0 to 1920, x = 1900 with width
    // 200 becomes 1720.
    int w = std::min(r.width, vw);
    int h = std::min(r.height, vh);
    Core::C2DPoint p{r.x, r.y};
    if (p.x > vx + vw - w)
        p.x = vx + vw - w;
    if (r.x < vx)
        p.x = vx;
    if (p.y > vy + vh - h)
        p.y = vy + vh - h;
    if (r.y < vy)
        p.y = vy;
    return p;
}

Core::C2DPoint FitPositionToWorkArea(const Core::C2DRectangle& r)
{
    const RECT rect{r.x, r.y, r.x + r.width, r.y + r.height};
    MONITORINFO info{};
    if (!GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info))
        return {r.x, r.y};
    const RECT& work = info.rcWork;
    Core::C2DPoint p{r.x, r.y};
    // The far edge is handled first so that the near edge wins for a window that is too large:
    // with a work area from 0 to 1920, width 2000 at x = 50 first gives -80, then 0.
    if (p.x + r.width > work.right)
        p.x = work.right - r.width;
    if (p.x < work.left)
        p.x = work.left;
    if (p.y + r.height > work.bottom)
        p.y = work.bottom - r.height;
    if (p.y < work.top)
        p.y = work.top;
    return p;
}

bool KeepWindowOnWorkArea(HWND window)
{
    if (window == nullptr || HasParentWindow(window))
        return false;
    const Core::C2DPoint position = GetLogicalWindowScreenPosition(window);
    const Core::C2DSize size = GetLogicalWindowRectSize(window);
    const Core::C2DPoint fitted = FitPositionToWorkArea({position.x, position.y, size.width, size.height});
    if (fitted == position)
        return false;
    SetWindowPos(window, nullptr, fitted.x, fitted.y, 0, 0, kMoveFlags);
    return true;
}

Core::C2DSize GetWorkAreaRoom(HWND window)
{
    const HWND top = GetTopLevelWindowHandle(window);
    RECT outer{}, inner{};
    if (top == nullptr || !GetWindowRect(top, &outer) || !GetWindowRect(window, &inner))
        return {};
    MONITORINFO info{};
    if (!GetMonitorInfoW(MonitorFromRect(&outer, MONITOR_DEFAULTTONEAREST), &info))
        return {};
    const RECT& work = info.rcWork;
    // Whatever the top-level window has around this one is assumed to keep its size. With a work
    // area of 1920 by 1040, a top-level window of 800 by 600 and this one at 760 by 540, the
    // surroundings take 40 by 60 and the room is 1880 by 980.
    const int aroundWidth = (outer.right - outer.left) - (inner.right - inner.left);
    const int aroundHeight = (outer.bottom - outer.top) - (inner.bottom - inner.top);
    return {std::max(0, int(work.right - work.left) - aroundWidth),
            std::max(0, int(work.bottom - work.top) - aroundHeight)};
}

bool Win32WindowHitTest(HWND window, const Core::C2DPoint& clientPoint)
{
    POINT p{clientPoint.x, clientPoint.y};
    ClientToScreen(window, &p);
    // WM_NCHITTEST takes screen coordinates. The window answers itself, so it can disclaim points
    // inside its own rectangle with HTTRANSPARENT.
    return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) != HTTRANSPARENT;
}

void SetLogicalChildPosition(HWND window, const Core::C2DPoint& position)
{
    if (HasParentWindow(window))
        SetWindowPos(window, nullptr, position.x, position.y, 0, 0, kChildMoveFlags);
}

void MoveChildWindowBy(HWND window, const Core::C2DVector& delta)
{
    if (!HasParentWindow(window) || (delta.x == 0 && delta.y == 0))
        return;
    Core::C2DPoint position = GetLogicalChildPosition(window);
    SetWindowPos(window, nullptr, position.x + delta.x, position.y + delta.y, 0, 0, kChildMoveFlags);
}

void MoveTopLevelWindowBy(HWND window, const Core::C2DVector& delta)
{
    if (delta.x == 0 && delta.y == 0)
        return;
    // For top-level windows: their positions are read and set in screen coordinates, whereas
    // SetWindowPos would take a child's relative to its parent.
    Core::C2DPoint position = TopLeft(window);
    SetWindowPos(window, nullptr, position.x + delta.x, position.y + delta.y, 0, 0, kMoveFlags);
}

void SetLogicalScreenPosition(HWND window, const Core::C2DPoint& position)
{
    SetWindowPos(window, nullptr, position.x, position.y, 0, 0, kMoveFlags);
}

void SetWindowClientSize(HWND window, const Core::C2DSize& clientSize)
{
    constexpr UINT flags = SWP_NOOWNERZORDER | SWP_NOCOPYBITS | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE;
    if (HasParentWindow(window))
    {
        SetWindowPos(window, nullptr, 0, 0, clientSize.width, clientSize.height, flags);
        return;
    }
    // Grows the wanted client area by the frame, the reverse of GetClientSizeForWindowSize: with a
    // frame 16 wide and 39 high in total, 384 by 261 becomes 400 by 300.
    RECT rect{0, 0, clientSize.width, clientSize.height};
    AdjustWindowRectEx(&rect, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), GetMenu(window) != nullptr,
                       DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top, flags);
}

void SetLogicalWindowClientSize(HWND window, const Core::C2DSize& clientSize)
{
    SetWindowClientSize(window, clientSize);
}

void SetLogicalWindowSize(HWND window, const Core::C2DSize& size)
{
    // Takes the outer size, frame included, where SetWindowClientSize takes the client size of a
    // top-level window.
    SetWindowPos(window, nullptr, 0, 0, size.width, size.height,
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

} // namespace Orvel::GUI
