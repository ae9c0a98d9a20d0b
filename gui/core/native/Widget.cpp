/*
 * Creates a widget's child window and turns that window's messages into calls on the events, mouse
 * and keyboard targets. For the framework's classes, CreateWindowExA carries the widget pointer to
 * ChildWindowClassProc, which attaches the window during WM_CREATE; for a control class the window
 * is attached once it exists. After that TranslateMessage is the centre: a case that returns has
 * finished with its message, and one that breaks leaves it to WindowProc. The button flags, the
 * mouse-over flag and m_lastRect carry state from one message to the next, so the order in which
 * they are read and updated matters.
 */
#include "gui/core/native/Widget.h"

#include "graphics/surface/AdaptedSurface.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/Cursor.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/core/native/WidgetPainting.h"
#include "gui/core/application/WindowClassRegistry.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <cstdio>

namespace Orvel::GUI
{

using namespace WinUi;

using Private::IsEmptyRegion;

CWidget::CWidget()
{
    CCursor arrow(GetStandardCursor(0));
    SetCursor(&arrow);
}

CWidget::~CWidget()
{
    // The pending region is a raw GDI handle that no member destructor frees, so it has to be
    // deleted by hand.
    DeleteOffscreens();
    DeletePending();
}

// The module handle in the prefix keeps two modules in one process from sharing a class name and
// so a window procedure. Double clicks need a second name because CS_DBLCLKS belongs to the class
// and not to the window.
std::string CWidget::ChildClassName(bool doubleClicks)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%p", static_cast<void*>(GetFrameworkModuleHandle()));
    return std::string(prefix) + (doubleClicks ? "::_Orvel_GUI_DoubleClickChildWindowClass64_"
                                               : "::_Orvel_GUI_ChildWindowClass64_");
}

LRESULT CWidget::ChildWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows sends WM_CREATE while CreateWindowExA is still running, and lpCreateParams is the
    // widget passed there as the last argument. Messages that come earlier, such as WM_NCCREATE,
    // have no widget yet and get the default handling.
    if (message == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto* widget = create != nullptr ? static_cast<CWidget*>(create->lpCreateParams) : nullptr;
        if (widget != nullptr)
        {
            // Attaching comes first so that the creation handler already finds the widget bound to
            // its window.
            widget->AttachWindow(window);
            CWin32NativeEvent event(window, message, wParam, lParam, GetMessageTime());
            widget->HandleNativeMessage(event);
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, 0x631B);
            // The result has to go back to Windows: 0 lets the creation continue, while -1, set
            // when OnCreate refuses, makes Windows destroy the window and CreateWindowExA return
            // null.
            return event.GetResult();
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool CWidget::CreateGenericChildWindowIn(const IWidget& parent, bool clipChildren, bool doubleClicks,
                                         UINT classStyle)
{
    return CreateGenericChildWindow(const_cast<IWidget&>(parent).GetNativeHandle(), clipChildren,
                                    doubleClicks, classStyle, 0);
}

bool CWidget::CreateGenericChildWindow(HWND parent, bool clipChildren, bool doubleClicks, UINT classStyle,
                                       DWORD extraStyle)
{
    // A widget has one window at a time, so creating again replaces the present one.
    if (m_handle != nullptr)
        DestroyNative();
    // The description and the creation call both use this string's buffer, so it must live until
    // CreateWindowExA returns.
    std::string className = ChildClassName(doubleClicks);
    WNDCLASSEXA description;
    description.cbSize = 80;
    description.style = classStyle | (doubleClicks ? CS_DBLCLKS : 0);
    description.lpfnWndProc = &CWidget::ChildWindowClassProc;
    description.hInstance = GetFrameworkModuleHandle();
    description.lpszClassName = className.c_str();
    // The class has to be registered before CreateWindowExA can find it by name.
    GetWindowClassRegistry().RegisterClass(description);

    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | extraStyle;
    if (IsVisible())
        style |= WS_VISIBLE;
    if (clipChildren)
        style |= WS_CLIPCHILDREN;
    if (!IsEnabled())
        style |= WS_DISABLED;
    // Messages sent during creation can run handlers that change the geometry, so both values are
    // kept for putting back if no window results.
    Core::C2DPoint savedPosition = m_position;
    Core::C2DSize savedSize = m_size;
    Core::C2DPoint at = GetAbsolutePosition();
    CreateWindowExA(0, className.c_str(), nullptr, style, at.x, at.y, m_size.width, m_size.height, parent,
                    nullptr, GetFrameworkModuleHandle(), this);
    // Success is read from m_handle, which is filled in during WM_CREATE, and not from the return
    // value of CreateWindowExA.
    if (m_handle == nullptr)
    {
        m_position = savedPosition;
        m_size = savedSize;
        return false;
    }
    return true;
}

// The control class has its own window procedure and gets no widget pointer, so the window is
// attached only after CreateWindowExA returns. By then its WM_CREATE is over, and success is
// judged by the returned handle.
bool CWidget::CreateNativeControl(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                                  const IWidget* parent)
{
    if (m_handle != nullptr)
        DestroyNative();
    HWND parentWindow = parent != nullptr ? const_cast<IWidget*>(parent)->GetNativeHandle() : nullptr;
    style |= WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    if (IsVisible())
        style |= WS_VISIBLE;
    if (!IsEnabled())
        style |= WS_DISABLED;
    Core::C2DPoint at = GetAbsolutePosition();
    HWND window = CreateWindowExA(exStyle, className, windowName, style, at.x, at.y, m_size.width,
                                  m_size.height, parentWindow, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return false;
    AttachWindow(window);
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, 0x631B);
    return true;
}

bool CWidget::CreateInLightWidget(IWidgetBase& lightParent)
{
    IWidget* host = lightParent.GetParentWidget();
    if (host == nullptr)
        return false;
    // The light parent is set before Create so that it is known while the window is made. It is
    // not taken back here when Create returns false.
    SetLightParent(&lightParent);
    return static_cast<IChildCreate*>(this)->Create(*host);
}

bool CWidget::CreateInHost(IWindow& host)
{
    bool created = false;
    HWND window = host.GetHandle();
    if (window != nullptr)
        if (CWidgetBase* hostWidget = GetOrCreateWidgetAdapter(window))
            created = static_cast<IChildCreate*>(this)->Create(*hostWidget);
    // This runs even when the host has no window yet or Create failed; the return value tells only
    // whether a window was made now.
    host.SetContent(this, false);
    return created;
}

void CWidget::SetSize(const Core::C2DSize& size)
{
    // With a window, the surface gets its size from the WM_SIZE case instead.
    if (m_handle == nullptr)
        if (Graphics::I2DGraphics* surface = GetDrawSurface())
            surface->SetSize(size);
    CWidgetBase::SetSize(size);
}

// The tests go from cheap to costly. An insensitive widget refuses every point and an opaque one
// takes every point; only a transparent one asks its surface about the point. While the widget has
// the capture it accepts all points, so a drag over a see-through part is not cut off.
bool CWidget::HitTestClient(const Core::C2DPoint& clientPoint)
{
    if (!GetMouseSensitive())
        return false;
    if (!IsTransparent())
        return true;
    Graphics::I2DGraphics* surface = GetDrawSurface();
    if (surface == nullptr || HasMouseCapture())
        return true;
    return surface->HitTest(clientPoint);
}

void CWidget::MouseEnter(const IMouseEvent& event)
{
    // Set before the handler runs, so a mouse message arriving inside it does not report a second
    // enter. WM_MOUSELEAVE clears it again.
    m_mouseOver = true;
    GetMouseTarget().OnMouseEnter(event);
    m_mouseOverChanged.Notify();
}

void CWidget::ClickFocusAndCapture()
{
    if (GetMouseSensitive() && GetAcceptFocus())
        SetFocus(true);
    // Comparing addresses tells whether a derived class supplies its own mouse target. With the
    // built-in one the capture is left alone.
    if (&GetMouseTarget() != &m_mouseTarget && m_handle != nullptr)
        SetCapture(m_handle);
}

// The caller must clear the flag of the released button first. With left and right both held,
// releasing left keeps the capture, and releasing right then gives it up. The m_releasingCapture
// flag marks the loss as the widget's own doing, so the WM_MOUSEMOVE case does not report it
// through OnCaptureLost.
void CWidget::ReleaseCaptureIfIdle()
{
    m_releasingCapture = true;
    if (&GetMouseTarget() != &m_mouseTarget && !m_leftDown && !m_rightDown && !m_middleDown)
        ReleaseCapture();
    m_releasingCapture = false;
}

// Moves the old rectangle into the widget's present coordinates. After a move from (10, 10) to
// (30, 10) with size 50 by 20, the old place becomes (-20, 0, 50, 20), which includes the strip
// just uncovered on the left.
void CWidget::RedrawAfterMove(const Core::C2DRectangle& oldRectangle)
{
    Core::C2DPoint at = GetAbsolutePosition();
    RedrawTransparentAbove(
        {oldRectangle.x - at.x, oldRectangle.y - at.y, oldRectangle.width, oldRectangle.height}, true);
}

void CWidget::TranslateMessage(INativeEvent& message)
{
    UINT code = message.GetMessageCode();
    Core::C2DRectangle own{0, 0, m_size.width, m_size.height};
    switch (code)
    {
    case WM_CREATE:
    {
        CWin32OpenEvent open(message);
        if (m_offscreenMode != 0)
        {
            Core::C2DRectangle created = open.GetCreateRectangle();
            // Nothing has been painted into the offscreen of a new window, so the whole created
            // area starts as pending, in place of any region left from an earlier window.
            DeletePending();
            m_pendingRegion = WinGdi::CreateRectRgn(0, 0, created.width, created.height);
        }
        // The scale is set before OnCreate so that the handler already works with a scaled
        // surface.
        if (Graphics::I2DGraphics* surface = GetDrawSurface())
            surface->SetScale(GetScale());
        message.SetResult(GetEventsTarget().OnCreate(open) ? 0 : -1);
        m_lastRect = {GetAbsolutePosition().x, GetAbsolutePosition().y, m_size.width, m_size.height};
        return;
    }
    case WM_DESTROY:
    {
        Private::CEvent plain(message);
        GetEventsTarget().OnDestroy(plain);
        DeletePending();
        return;
    }
    case WM_MOVE:
    {
        CWin32PositionEvent position(message);
        GetEventsTarget().OnMove(position);
        if (IsVisible())
        {
            if (IsTransparent())
                RedrawArea(own, false);
            else
                RedrawTransparentAbove(own, true);
            // m_lastRect must still hold the old place here; it is brought up to date only after
            // the redraws.
            RedrawAfterMove(m_lastRect);
            QueueUpdate();
        }
        Core::C2DPoint at = GetAbsolutePosition();
        m_lastRect = {at.x, at.y, m_size.width, m_size.height};
        return;
    }
    case WM_SIZE:
    {
        CWin32SizeEvent sizeEvent(message);
        Core::C2DSize size = GetSize();
        if (Graphics::I2DGraphics* surface = GetDrawSurface())
            surface->SetSize(size);
        // Only the newly gained area is added to the pending region. Growing from 100 by 50 to 120
        // by 50 adds the strip from x = 100 to 120; shrinking adds nothing, because the difference
        // is empty. Both temporary regions are deleted here, since CombineRgn copies and does not
        // take them over.
        if (m_offscreenMode != 0 && m_pendingRegion != nullptr)
        {
            HRGN grown = WinGdi::CreateRectRgn(0, 0, size.width, size.height);
            HRGN old = WinGdi::CreateRectRgn(0, 0, m_lastRect.width, m_lastRect.height);
            WinGdi::CombineRgn(grown, grown, old, WinGdi::RGN_DIFF);
            WinGdi::CombineRgn(m_pendingRegion, m_pendingRegion, grown, WinGdi::RGN_OR);
            DeleteObject(grown);
            DeleteObject(old);
        }
        GetEventsTarget().OnSize(sizeEvent);
        RedrawArea({0, 0, size.width, size.height}, true);
        if (IsVisible())
            RedrawAfterMove(m_lastRect);
        Core::C2DPoint at = GetAbsolutePosition();
        m_lastRect = {at.x, at.y, size.width, size.height};
        return;
    }
    case WM_SETFOCUS:
    {
        Private::CEvent plain(message);
        GetKeyboardTarget().OnFocusGained(plain);
        return;
    }
    case WM_KILLFOCUS:
    {
        Private::CEvent plain(message);
        GetKeyboardTarget().OnFocusLost(plain);
        return;
    }
    case WM_ENABLE:
    {
        CWin32EnableEvent enable(message);
        GetEventsTarget().OnEnable(enable);
        return;
    }
    case WM_PAINT:
        // An opaque widget without a surface is painted by its control, so the message goes on to
        // WindowProc.
        if (GetDrawSurface() != nullptr || IsTransparent())
        {
            HWND window = message.GetWindowHandle();
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            if (dc != nullptr)
            {
                // The DC already limits drawing to the update region where the window
                // shows (device units); as the DC's clip it tells PaintDC what to paint.
                WinGdi::SelectDrawingRegionAsClip(dc);
                PaintDC(dc);
                EndPaint(window, &paint);
            }
            return;
        }
        break;
    case WM_ERASEBKGND:
        if (GetDrawSurface() != nullptr)
        {
            if (m_eraseByPainting)
            {
                auto dc = reinterpret_cast<HDC>(message.GetWParam());
                // Cleared while painting so that an erase message raised from within PaintDC does
                // not paint again, then set back. SaveDC and RestoreDC give the DC back to its
                // sender with its state unchanged.
                m_eraseByPainting = false;
                int saved = WinGdi::SaveDC(dc);
                PaintDC(dc);
                WinGdi::RestoreDC(dc, saved);
                m_eraseByPainting = true;
            }
            // Nonzero tells Windows that the background is done. This holds without erase painting
            // too, where the drawing is left to WM_PAINT.
            message.SetResult(1);
            return;
        }
        break;
    case WM_SHOWWINDOW:
        // The default handling runs first, and the redraws follow it.
        WindowProc(message);
        if (message.GetWParam() == 1)
        {
            if (IsTransparent())
                RedrawArea(own, false);
        }
        else
        {
            RedrawTransparentAbove(own, false);
        }
        return;
    case WM_NCHITTEST:
    {
        // The message carries screen coordinates as signed 16-bit halves. The macros keep the
        // sign, so a point on a monitor left of the primary one, say x = -10, does not turn into
        // 65526.
        POINT point{GET_X_LPARAM(LPARAM(message.GetLParam())), GET_Y_LPARAM(LPARAM(message.GetLParam()))};
        ScreenToClient(message.GetWindowHandle(), &point);
        if (!HitTestClient({point.x, point.y}))
        {
            message.SetResult(HTTRANSPARENT);
            return;
        }
        break;
    }
    case WM_GETDLGCODE:
        WindowProc(message);
        // A custom keyboard target overrides only the DLGC_WANTALLKEYS bit of the default answer.
        // Without a message in lParam the question is general and all keys are claimed. With one,
        // the target decides for that key: a default of 0x80 becomes 0x84 when it takes the key
        // and stays 0x80 when it does not.
        if (&GetKeyboardTarget() != &m_keyboardTarget)
        {
            const auto* asked = reinterpret_cast<const MSG*>(message.GetLParam());
            if (asked == nullptr)
            {
                message.SetResult(DLGC_WANTALLKEYS);
                return;
            }
            CWin32NativeEvent keyMessage(asked->hwnd, asked->message, asked->wParam, asked->lParam,
                                         std::int32_t(asked->time));
            CWin32KeyEvent key(keyMessage);
            std::int64_t result = message.GetResult();
            if (GetKeyboardTarget().IsKeyHandled(key))
                result |= DLGC_WANTALLKEYS;
            else
                result &= ~std::int64_t(DLGC_WANTALLKEYS);
            message.SetResult(result);
        }
        return;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
        TranslateKeyDown(message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        TranslateKeyUp(message);
        return;
    case WM_HOTKEY:
    {
        CWin32HotKeyEvent hotKey(message);
        GetKeyboardTarget().OnHotKey(hotKey);
        return;
    }
    case WM_MOUSEMOVE:
    {
        CWin32MouseEvent mouse(message);
        if (!m_mouseOver)
            MouseEnter(mouse);
        GetMouseTarget().OnMouseMove(mouse);
        // The order of the conditions matters: StartDrag is tried only while a button is held and
        // after the target has declined the move.
        if ((m_leftDown || m_rightDown || m_middleDown) && !GetMouseTarget().OnMouseDrag(mouse) &&
            GetDragDropHelper().StartDrag(mouse))
        {
            // The drag loop took the release; the capture may have gone with it.
            m_leftDown = false;
            if (GetCapture() != m_handle && !m_releasingCapture)
                OnCaptureLost();
        }
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    {
        CWin32MouseEvent mouse(message);
        (code == WM_LBUTTONDOWN ? m_leftDown : code == WM_RBUTTONDOWN ? m_rightDown : m_middleDown) = true;
        if (!m_mouseOver)
            MouseEnter(mouse);
        // Focus and capture are settled before the target hears of the press.
        ClickFocusAndCapture();
        if (code == WM_LBUTTONDOWN)
        {
            GetMouseTarget().OnLeftButtonDown(mouse);
            GetDragDropHelper().RememberPress(mouse);
        }
        else if (code == WM_RBUTTONDOWN)
        {
            GetMouseTarget().OnRightButtonDown(mouse);
        }
        return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    {
        CWin32MouseEvent mouse(message);
        bool& down = code == WM_LBUTTONUP ? m_leftDown : code == WM_RBUTTONUP ? m_rightDown : m_middleDown;
        bool wasDown = down;
        // The flag is cleared before ReleaseCaptureIfIdle, which looks at all three; wasDown keeps
        // the old value for the click decision below. A drag has already cleared m_leftDown, so a
        // later release gives no click.
        down = false;
        ReleaseCaptureIfIdle();
        if (code == WM_LBUTTONUP)
        {
            GetMouseTarget().OnLeftButtonUp(mouse);
            if (wasDown)
                GetMouseTarget().OnLeftClick(mouse);
            GetDragDropHelper().ForgetPressedSource();
        }
        else if (code == WM_RBUTTONUP)
        {
            GetMouseTarget().OnRightButtonUp(mouse);
            if (wasDown)
                GetMouseTarget().OnRightClick(mouse);
        }
        return;
    }
    // In a double click this message stands in for the second press. It does not set m_leftDown,
    // so the release that follows reports a button up but no second click.
    case WM_LBUTTONDBLCLK:
    {
        CWin32MouseEvent mouse(message);
        GetMouseTarget().OnLeftDoubleClick(mouse);
        return;
    }
    case WM_RBUTTONDBLCLK:
    {
        CWin32MouseEvent mouse(message);
        GetMouseTarget().OnRightDoubleClick(mouse);
        return;
    }
    case WM_MOUSEWHEEL:
    {
        CWin32MouseWheelEvent wheel(message);
        GetMouseTarget().OnMouseWheel(wheel);
        return;
    }
    case WM_MOUSEHOVER:
    {
        CWin32MouseEvent mouse(message);
        GetMouseTarget().OnMouseHover(mouse);
        return;
    }
    case WM_MOUSELEAVE:
    {
        m_mouseOver = false;
        Private::CEvent plain(message);
        GetMouseTarget().OnMouseLeave(plain);
        return;
    }
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
    case WM_POINTERCAPTURECHANGED:
        TranslateTouch(message);
        return;
    case WM_PRINTCLIENT:
        if (GetDrawSurface() != nullptr)
        {
            auto dc = reinterpret_cast<HDC>(message.GetWParam());
            HRGN clip = WinGdi::CreateRectRgn(0, 0, 0, 0);
            // GetClipRgn returns 0 without a clip, 1 with one and -1 on failure. Printing is
            // skipped for an empty clip and on failure; the region must exist beforehand because
            // the call copies into it.
            int clipped = WinGdi::GetClipRgn(dc, clip);
            if (clipped == 0 || (clipped == 1 && !IsEmptyRegion(clip)))
                PrintToDC(dc);
            DeleteObject(clip);
            return;
        }
        break;
    default:
        break;
    }
    // Reached by messages that no case finished. Without a window there is no default handling to
    // pass them to.
    if (m_handle != nullptr)
        WindowProc(message);
}

void CWidget::TranslateKeyDown(INativeEvent& message)
{
    CWin32KeyEvent key(message);
    IKeyboardTarget& target = GetKeyboardTarget();
    bool handled = false;
    if (target.IsKeyHandled(key))
    {
        target.OnKeyDown(key);
        handled = true;
    }
    else
    {
        // The key listeners are asked only when the target declines the key.
        handled = m_keyDown.IsKeyHandled(key);
    }
    if (handled || message.GetMessageCode() != WM_KEYDOWN || m_handle == nullptr)
        return;
    HWND parent = GetParent(m_handle);
    if (parent == nullptr)
        return;
    // Before the key goes to the parent, it is translated to see whether its character is wanted
    // here. The scan code sits in bits 16 to 23 of lParam, so 0x001E0001 gives 0x1E. Keys without
    // a character, such as arrows, and dead keys, for which ToUnicode returns a negative value,
    // skip the test and are posted.
    BYTE state[256];
    GetKeyboardState(state);
    char16_t text[4] = {};
    UINT scanCode = UINT((message.GetLParam() >> 16) & 0xFF);
    if (ToUnicode(UINT(message.GetWParam()), scanCode, state, text, 4, 0) >= 1)
    {
        CWin32NativeEvent character(message.GetWindowHandle(), WM_CHAR, text[0], message.GetLParam(),
                                    message.GetTime());
        CWin32KeyEvent characterKey(character);
        // The character is taken only when both the target and the key listeners take it.
        if (target.IsKeyHandled(characterKey) && m_keyDown.IsKeyHandled(characterKey))
            return;
    }
    PostMessageW(parent, WM_KEYDOWN, message.GetWParam(), message.GetLParam());
}

// Works like TranslateKeyDown but without the character test, since a key release produces no
// character.
void CWidget::TranslateKeyUp(INativeEvent& message)
{
    CWin32KeyEvent key(message);
    IKeyboardTarget& target = GetKeyboardTarget();
    bool handled = false;
    if (target.IsKeyHandled(key))
    {
        target.OnKeyUp(key);
        handled = true;
    }
    else
    {
        handled = m_keyUp.IsKeyHandled(key);
    }
    if (handled || message.GetMessageCode() != WM_KEYUP || m_handle == nullptr)
        return;
    if (HWND parent = GetParent(m_handle))
        PostMessageW(parent, WM_KEYUP, message.GetWParam(), message.GetLParam());
}

void CWidget::TranslateTouch(INativeEvent& message)
{
    // Only touch pointers reach the multi-touch target; a pointer the layer cannot
    // name, or one of another kind, gets the default handling.
    IMultiTouchTarget* touch = GetMouseTarget().GetMultiTouchTarget();
    DWORD type = 0;
    // The low word of wParam is the pointer id that GetPointerType needs.
    if (touch == nullptr || !GetPointerType(LOWORD(message.GetWParam()), &type) || type != PT_TOUCH)
    {
        WindowProc(message);
        return;
    }
    // The drag support sees the touch first: a finger that drags a source becomes the mouse.
    CWin32TouchEvent event(message);
    CWin32DragDropHelper& dragDrop = GetDragDropHelper();
    switch (message.GetMessageCode())
    {
    case WM_POINTERDOWN:
        if (!dragDrop.OnTouchDown(event))
            touch->OnTouchDown(event);
        break;
    case WM_POINTERUPDATE:
        // Each step runs only if the one before declined: a running drag, then the target, then
        // the check whether this move begins a drag. If it does, the target is told to cancel,
        // because it saw the touch go down and will get no matching up.
        if (!dragDrop.OnTouchMove(event) && !touch->OnTouchMove(event) && dragDrop.OnTouchDragCheck(event))
            touch->OnTouchCancel(event);
        break;
    case WM_POINTERUP:
        if (!dragDrop.OnTouchUp(event))
            touch->OnTouchUp(event);
        break;
    // Of the messages sent here, this leaves WM_POINTERCAPTURECHANGED: the touch is lost and ends
    // as a cancel, not as a release.
    default:
        touch->OnTouchCancel(event);
        break;
    }
}

} // namespace Orvel::GUI
