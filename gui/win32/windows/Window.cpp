/*
 * Creates a top-level Win32 window from a set of flags and turns its messages into calls on the
 * events and keyboard targets. CreateNative registers a class and creates the window; during
 * WM_CREATE, CreationProcedure applies the stored state, attaches the object and passes the
 * message on, so HandleMessage can still refuse the creation. From then on HandleMessage is the
 * dispatch step. The background brush links creation, painting and teardown: it exists only for a
 * custom background, and while it is set the window paints itself instead of using default
 * handling.
 */
#include "gui/win32/windows/Window.h"

#include "gui/core/application/WindowClassRegistry.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <cstdio>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

// Flags of 0 give a bordered popup: WS_CLIPCHILDREN, WS_BORDER and WS_POPUP.
DWORD StyleFor(int flags)
{
    DWORD style = WS_CLIPCHILDREN;
    if ((flags & kWindowClosable) != 0)
        style |= WS_SYSMENU;
    // Windows shows the minimize and maximize boxes only together with a system menu, so both
    // flags bring WS_SYSMENU along.
    if ((flags & kWindowMinimizeBox) != 0)
        style |= WS_MINIMIZEBOX | WS_SYSMENU;
    if ((flags & kWindowMaximizeBox) != 0)
        style |= WS_MAXIMIZEBOX | WS_SYSMENU;
    // WS_CAPTION contains the WS_BORDER bit, so kWindowNoBorder has an effect only on windows
    // without kWindowOverlapped.
    if ((flags & kWindowNoBorder) == 0)
        style |= WS_BORDER;
    if ((flags & kWindowSystemMenu) != 0)
        style |= WS_SYSMENU;
    // An overlapped top-level always has a caption (as Win32 gives one to
    // WS_OVERLAPPED), which is what the window manager decorates.
    style |= (flags & kWindowOverlapped) != 0 ? WS_OVERLAPPED | WS_CAPTION : WS_POPUP;
    if ((flags & kWindowResizable) != 0)
        style |= WS_THICKFRAME;
    return style;
}

bool IsShiftDown()
{
    // The mask keeps the "down" bit and drops bit 0, the toggle state: a released but toggled key
    // reads 0x0001 and gives 0, a held one has the high bit set and gives nonzero.
    return (GetKeyState(VK_LSHIFT) & 0xFF80) != 0 || (GetKeyState(VK_RSHIFT) & 0xFF80) != 0;
}

} // namespace

CWindow::CWindow() = default;

CWindow::~CWindow()
{
    DeleteBrush();
}

// Nulling the field lets the destructor, WM_DESTROY, DestroyNative and a failed creation all call
// this in any order. It also switches painting back to default handling.
void CWindow::DeleteBrush()
{
    if (m_brush != nullptr)
    {
        DeleteObject(m_brush);
        m_brush = nullptr;
    }
}

bool CWindow::CreateInLightWidget(IWidgetBase& lightParent)
{
    IWidget* host = lightParent.GetParentWidget();
    return host != nullptr && CreateInWidget(*host);
}

bool CWindow::CreateInHost(IWindow& host)
{
    return static_cast<ICreatableWindow*>(this)->Create(host.GetHandle());
}

// The new window is owned by the parent's owner handle, not by the parent widget's own window.
bool CWindow::CreateInWidget(const IWidget& parent)
{
    return static_cast<ICreatableWindow*>(this)->Create(const_cast<IWidget&>(parent).GetOwnerHandle());
}

// Brush and close style belong to the window class and are shared by its windows, so each
// combination needs its own name. A non-closable dialog with a custom background ends in
// "GenericDialogClass_Cus_NoClose". The colour is not part of the name; it lives per window in
// m_brush.
std::string CWindow::ClassNameFor(int flags)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(GetFrameworkModuleHandle()));
    std::string name = prefix;
    name += (flags & kWindowDialog) != 0 ? "::_Orvel_GUI_GenericDialogClass_"
                                         : "::_Orvel_GUI_GenericWindowClass_";
    if ((flags & kWindowCustomBackground) != 0)
        name += "Cus_";
    if ((flags & kWindowClosable) == 0)
        name += "NoClose";
    return name;
}

bool CWindow::CreateNative(HWND owner, int flags)
{
    SetClosedByUser(false);
    // One object holds at most one window, so creating again replaces the old one.
    if (GetHandle() != nullptr)
        DestroyNative();
    if (owner != nullptr && IsNullWindow(owner))
        return false;
    // Unlike the owner refused above, this one is merely dropped and the window is created without
    // an owner.
    if (owner != nullptr && IsMessageWindowClass(owner))
        owner = nullptr;

    std::string className = ClassNameFor(flags);
    WNDCLASSEXA description;
    description.cbSize = 80;
    description.style = (flags & kWindowClosable) != 0 ? 0 : CS_NOCLOSE;
    description.lpfnWndProc = &CWindow::CreationProcedure;
    description.hInstance = GetFrameworkModuleHandle();
    if ((flags & kWindowCustomBackground) != 0)
    {
        DeleteBrush();
        m_brush = CreateSolidBrush(WinGdi::RGB(m_background.red, m_background.green, m_background.blue));
    }
    else
    {
        // A system colour brush belongs to Windows and must not be deleted, so it goes to the
        // class and never into m_brush.
        description.hbrBackground =
            GetSysColorBrush((flags & kWindowDialog) != 0 ? COLOR_BTNFACE : COLOR_WINDOW);
    }
    description.lpszClassName = className.c_str();
    GetWindowClassRegistry().RegisterClass(description);

    DWORD style = StyleFor(flags);
    if (!IsEnabled())
        style |= WS_DISABLED;
    DWORD exStyle = (flags & kWindowToolWindow) != 0 ? WS_EX_TOOLWINDOW : 0;
    GetSize();
    Core::C2DSize size = GetStoredSize();
    // The window starts at 0,0 and is moved to its stored position in CreationProcedure. The last
    // argument must be passed as CWindowBase*, the type the void pointer is cast back to there.
    HWND created =
        CreateWindowExA(exStyle, className.c_str(), nullptr, style, 0, 0, size.width, size.height, owner,
                        nullptr, GetFrameworkModuleHandle(), static_cast<CWindowBase*>(this));
    if (created == nullptr)
    {
        // A refused creation may leave the window attached if the layer never got
        // as far as its last message.
        if (GetHandle() != nullptr)
            Detach();
        DeleteBrush();
    }
    return created != nullptr;
}

LRESULT CWindow::CreationProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages such as WM_NCCREATE arrive before any object is attached and get the default
    // answer.
    if (message != WM_CREATE)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    auto* base = create != nullptr ? static_cast<CWindowBase*>(create->lpCreateParams) : nullptr;
    auto* self = dynamic_cast<CWindow*>(base);
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // Position, title and opacity are set before attaching, so the messages they cause still end
    // in DefWindowProcW above.
    SetLogicalScreenPosition(window, self->GetStoredPosition());
    Win32SetWindowText(window, self->GetStoredTitle().c_str());
    if (self->GetStoredOpacity() < 1.0f)
        SetWindowOpacity(window, self->GetStoredOpacity());
    self->Attach(window);
    CWin32NativeEvent event(window, message, wParam, lParam, GetMessageTime());
    self->ProcessMessage(event);
    // A result of -1 makes Windows destroy the window and CreateWindowExA return null, so a
    // refused window is never shown.
    if (event.GetResult() != -1 && self->IsVisible())
        ShowWindow(window, SW_SHOW);
    return event.GetResult();
}

void CWindow::SetBackgroundColour(const SWindowColour& colour)
{
    m_background = colour;
    // Without a brush the colour is only remembered, for the next creation with
    // kWindowCustomBackground.
    if (m_brush == nullptr)
        return;
    DeleteObject(m_brush);
    m_brush = CreateSolidBrush(WinGdi::RGB(colour.red, colour.green, colour.blue));
    if (HWND handle = GetHandle())
        InvalidateRect(handle, nullptr, TRUE);
}

void CWindow::DestroyNative()
{
    // The base goes first because the window's last messages still run through HandleMessage,
    // which uses the brush.
    CWindowBase::DestroyNative();
    DeleteBrush();
}

void CWindow::HandleMessage(INativeEvent& event)
{
    switch (event.GetMessageCode())
    {
    case WM_CREATE:
    {
        CWin32OpenEvent open(event);
        if (GetEventsTarget().OnCreate(open))
        {
            event.SetResult(0);
            // Sets the recorded default button again now that the window exists.
            CDefaultButtonManager& buttons = GetDefaultButtonManager();
            buttons.SetDefaultButton(buttons.GetDefaultButton());
        }
        else
        {
            event.SetResult(-1);
        }
        break;
    }
    case WM_DESTROY:
    {
        DeleteBrush();
        Private::CEvent plain(event);
        GetEventsTarget().OnDestroy(plain);
        break;
    }
    case WM_MOVE:
    {
        GetPosition();
        CWin32PositionEvent position(event);
        GetEventsTarget().OnMove(position);
        break;
    }
    case WM_SIZE:
    {
        GetSize();
        CWin32SizeEvent size(event);
        GetEventsTarget().OnSize(size);
        break;
    }
    case WM_SETFOCUS:
    {
        Private::CEvent plain(event);
        GetKeyboardTarget().OnFocusGained(plain);
        break;
    }
    case WM_KILLFOCUS:
    {
        Private::CEvent plain(event);
        GetKeyboardTarget().OnFocusLost(plain);
        break;
    }
    case WM_ENABLE:
    {
        CWin32EnableEvent enable(event);
        GetEventsTarget().OnEnable(enable);
        break;
    }
    case WM_PAINT:
        if (m_brush != nullptr)
            PaintBackground(event);
        else
            DefaultHandling(event);
        break;
    case WM_PRINTCLIENT:
        if (m_brush != nullptr)
        {
            // The message brings its DC in wParam and has no update region, so the whole client
            // area is filled.
            RECT client;
            GetClientRect(event.GetWindowHandle(), &client);
            FillRect(reinterpret_cast<HDC>(event.GetWParam()), &client, m_brush);
        }
        else
        {
            DefaultHandling(event);
        }
        break;
    case WM_GETDLGCODE:
        // Once another keyboard target is installed, the window asks for all keys, so dialog
        // navigation does not take Tab, Enter or the arrows first.
        if (&GetKeyboardTarget() == &m_keyboardTarget)
            DefaultHandling(event);
        else
            event.SetResult(DLGC_WANTALLKEYS);
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
        HandleKeyDown(event);
        break;
    case WM_KEYUP:
        HandleKeyUp(event);
        break;
    case WM_HOTKEY:
    {
        CWin32HotKeyEvent hotKey(event);
        GetKeyboardTarget().OnHotKey(hotKey);
        break;
    }
    default:
        if (GetHandle() != nullptr)
            DefaultHandling(event);
        break;
    }
}

// The order decides who gets a key: Tab moves the focus, then the keyboard target may claim it,
// and what is left goes to the owner. Without an owner, and for every WM_CHAR, default handling is
// the end.
void CWindow::HandleKeyDown(INativeEvent& event)
{
    CWin32KeyEvent key(event);
    if (key.GetKey() == kKeyTab)
    {
        MoveFocusByTab();
        return;
    }
    IKeyboardTarget& target = GetKeyboardTarget();
    if (target.IsKeyHandled(key))
    {
        target.OnKeyDown(key);
        return;
    }
    HWND owner = GetOwnerHandle();
    if (owner == nullptr || event.GetMessageCode() == WM_CHAR)
    {
        DefaultHandling(event);
        return;
    }
    BYTE state[256];
    GetKeyboardState(state);
    char16_t text[4] = {};
    // Bits 16 to 23 of lParam hold the scan code: 0x001E0001 gives 0x1E.
    UINT scanCode = UINT((event.GetLParam() >> 16) & 0xFF);
    int count = ToUnicode(UINT(event.GetWParam()), scanCode, state, text, 4, 0);
    // A key the target refuses may still produce a character it wants. For an unshifted A, text[0]
    // is 'a'; if the target claims that, the owner must not get the key as well. Keys without a
    // character (0) and dead keys (negative) skip this test.
    if (count >= 1)
    {
        CWin32NativeEvent character(event.GetWindowHandle(), WM_CHAR, text[0], event.GetLParam(),
                                    event.GetTime());
        CWin32KeyEvent characterKey(character);
        if (target.IsKeyHandled(characterKey))
            return;
    }
    PostMessageW(owner, WM_KEYDOWN, event.GetWParam(), event.GetLParam());
}

void CWindow::HandleKeyUp(INativeEvent& event)
{
    CWin32KeyEvent key(event);
    IKeyboardTarget& target = GetKeyboardTarget();
    if (target.IsKeyHandled(key))
    {
        target.OnKeyUp(key);
        return;
    }
    if (HWND owner = GetOwnerHandle())
        PostMessageW(owner, WM_KEYUP, event.GetWParam(), event.GetLParam());
    else
        DefaultHandling(event);
}

void CWindow::PaintBackground(INativeEvent& event)
{
    HWND window = event.GetWindowHandle();
    HRGN region = WinGdi::CreateRectRgn(0, 0, 0, 0);
    // The update region must be read before BeginPaint, which validates it and leaves it empty.
    GetUpdateRgn(window, region, FALSE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr)
    {
        HRGN paintRect = WinGdi::CreateRectRgn(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                               paint.rcPaint.bottom);
        WinGdi::CombineRgn(region, region, paintRect, WinGdi::RGN_AND);
        DeleteObject(paintRect);
        POINT origin{0, 0};
        WinGdi::GetViewportOrgEx(dc, &origin);
        // Clip regions are in device units while the update region is in client coordinates. With
        // a viewport origin of (10, 5), a region starting at 0,0 has to move to 10,5 before it is
        // selected.
        WinGdi::OffsetRgn(region, origin.x, origin.y);
        WinGdi::ExtSelectClipRgn(dc, region, WinGdi::RGN_AND);
        WinGdi::OffsetRgn(region, -origin.x, -origin.y);
        FillRect(dc, &paint.rcPaint, m_brush);
        EndPaint(window, &paint);
    }
    DeleteObject(region);
}

// Walks the siblings of the focused window, or the children when the window itself has the focus.
// Tab goes up the z-order and wraps to the bottom, Shift+Tab the reverse. With A, B, C from top to
// bottom and the focus on B, Tab tries A, then C, then B.
void CWindow::MoveFocusByTab()
{
    HWND window = GetHandle();
    if (window == nullptr)
        return;
    bool shift = IsShiftDown();
    UINT step = shift ? GW_HWNDNEXT : GW_HWNDPREV;
    UINT wrap = shift ? GW_HWNDFIRST : GW_HWNDLAST;
    auto advance = [&](HWND from)
    {
        HWND next = GetWindow(from, step);
        return next != nullptr ? next : GetWindow(from, wrap);
    };
    HWND focus = GetFocus();
    HWND first =
        focus == window ? GetWindow(window, GW_CHILD) : (focus != nullptr ? advance(focus) : nullptr);
    if (first == nullptr)
        return;
    // Stays the choice when a full round finds no enabled tab stop.
    HWND chosen = first;
    for (HWND candidate = first;;)
    {
        bool tabStop = (GetWindowLongPtrW(candidate, GWL_STYLE) & LONG_PTR(WS_TABSTOP)) != 0;
        if (IsWindowEnabled(candidate) && tabStop)
        {
            chosen = candidate;
            break;
        }
        candidate = advance(candidate);
        if (candidate == nullptr || candidate == first)
            break;
    }
    WinUi::SetFocus(chosen);
}

} // namespace Orvel::GUI
