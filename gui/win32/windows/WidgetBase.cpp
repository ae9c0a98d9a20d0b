#include "gui/win32/windows/WidgetBase.h"

#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Cursor.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/system/DisplayScale.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowStyles.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{

bool IsChildWidgetWindow(HWND window)
{
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0;
}

Core::C2DRectangle Intersect(const Core::C2DRectangle& a, const Core::C2DRectangle& b)
{
    int left = std::max(a.x, b.x);
    int top = std::max(a.y, b.y);
    int right = std::min(a.x + a.width, b.x + b.width);
    int bottom = std::min(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

bool IsEmpty(const Core::C2DRectangle& r)
{
    return r.width <= 0 || r.height <= 0;
}

// Signed words of a point in lParam.
Core::C2DPoint PointOfLParam(LPARAM lParam)
{
    return {static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

} // namespace

CWidgetBase::CWidgetBase() = default;

CWidgetBase::~CWidgetBase()
{
    if (m_handle != nullptr)
    {
        HWND window = m_handle;
        ForgetWindow();
        Win32DestroyWindow(window);
    }
}

void CWidgetBase::ForgetWindow()
{
    HWND window = m_handle;
    if (window != nullptr)
    {
        if (GetWidgetFromWindow(window) == this)
        {
            SetWindowLongPtrW(window, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(
                                  m_previousWindowProc != nullptr ? m_previousWindowProc : &DefWindowProcW));
            SetWidgetOfWindow(window, nullptr);
        }
    }
    m_dragDrop.SetWindow(nullptr);
    m_handle = nullptr;
    m_threadInvoker.SetWindow(nullptr);
    m_threadInvoker.DiscardPending();
    m_topLevelHandle = nullptr;
}

void CWidgetBase::AttachWindow(HWND window)
{
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WidgetSubclassProc));
    if (current != &WidgetSubclassProc)
        m_previousWindowProc = current;
    SetWidgetOfWindow(window, this);
    m_handle = window;
    m_dragDrop.SetWindow(window);
    m_topLevelHandle = GetOwnerHandle();
    m_threadInvoker.SetWindow(window);
    m_size = GetLogicalWindowSize(window);
    Core::C2DPoint position = GetLogicalChildPosition(window);
    if (m_lightParent != nullptr)
    {
        Core::C2DPoint parent = m_lightParent->GetAbsolutePosition();
        position = {position.x - parent.x, position.y - parent.y};
    }
    m_position = position;
}

void CWidgetBase::DetachWindow()
{
    ForgetWindow();
}

void CWidgetBase::WindowProc(INativeEvent& message)
{
    if (m_handle == nullptr || message.GetWindowHandle() != m_handle)
        return;
    message.SetResult(
        CallWindowProcW(m_previousWindowProc != nullptr ? m_previousWindowProc : &DefWindowProcW, m_handle,
                        message.GetMessageCode(), message.GetWParam(), message.GetLParam()));
}

LRESULT WidgetSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWidgetBase* widget = GetWidgetFromWindow(window);
    if (widget == nullptr || widget->GetNativeHandle() != window)
        return CallWindowProcW(&DefWindowProcW, window, message, wParam, lParam);
    CWin32NativeEvent event(window, message, wParam, lParam, GetMessageTime());
    widget->HandleNativeMessage(event);
    return event.GetResult();
}

void CWidgetBase::HandleNativeMessage(INativeEvent& message)
{
    Core::IEventProvider* eventToFire = nullptr;
    if (PreHandleMessage(message, eventToFire))
        DispatchNativeMessage(message);

    if (auto* notify = dynamic_cast<Core::INotify*>(eventToFire))
        notify->Notify();
    switch (message.GetMessageCode())
    {
    case WM_CREATE:
        // Drops register once the window exists; a window attached after its
        // creation (no WM_CREATE through the widget) registered at attachment.
        m_dragDrop.SetWindow(m_handle);
        m_timers.ArmAll(m_handle);
        m_created.Notify();
        break;
    case WM_DESTROY:
        // Revoked while the window is still whole, before its children go.
        m_dragDrop.SetWindow(nullptr);
        m_lightParent = nullptr;
        m_destroyed.Notify();
        break;
    case WM_SIZE:
        m_resized.Notify();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        m_focusChanged.Notify();
        break;
    case WM_KEYDOWN:
    case WM_CHAR:
    {
        CWin32KeyEvent key(message);
        m_keyDown.Notify(key);
        break;
    }
    case WM_KEYUP:
    {
        CWin32KeyEvent key(message);
        m_keyUp.Notify(key);
        break;
    }
    case WM_MOUSEMOVE:
    {
        CWin32MouseEvent mouse(message);
        m_mouseMove.Notify(mouse.GetPosition());
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    {
        CWin32MouseEvent mouse(message);
        m_mouseButton.Notify(mouse);
        break;
    }
    case WM_LBUTTONDBLCLK:
    {
        CWin32MouseEvent mouse(message);
        m_mouseDoubleClick.Notify(mouse);
        break;
    }
    case WM_MOUSEWHEEL:
    {
        CWin32MouseWheelEvent wheel(message);
        m_mouseWheel.Notify(wheel);
        break;
    }
    case WM_MOUSEHOVER:
    {
        CWin32PositionEvent position(message);
        m_mouseHover.Notify(position.GetPosition());
        break;
    }
    case WM_MOUSELEAVE:
        m_mouseOverChanged.Notify();
        break;
    default:
        break;
    }
    Private::CEvent plain(message);
    m_events.Notify(plain);
    if (message.GetMessageCode() == WM_NCDESTROY)
        ForgetWindow();
}

bool CWidgetBase::Reflect(INativeEvent& message)
{
    UINT code = message.GetMessageCode();
    switch (code)
    {
    case WM_NOTIFY:
    {
        auto* header = reinterpret_cast<NMHDR*>(message.GetLParam());
        if (header != nullptr && header->hwndFrom != nullptr)
            message.SetResult(SendMessageW(header->hwndFrom, kReflectedMessageBase + code,
                                           message.GetWParam(), message.GetLParam()));
        return true;
    }
    case WM_COMMAND:
    {
        auto control = reinterpret_cast<HWND>(message.GetLParam());
        if (control != nullptr)
            message.SetResult(SendMessageW(control, kReflectedMessageBase + code, message.GetWParam(),
                                           message.GetLParam()));
        return true;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    {
        auto control = reinterpret_cast<HWND>(message.GetLParam());
        if (control == nullptr || control == m_handle || GetWidgetFromWindow(control) == nullptr)
            return true;
        // The control picks its own colours; the parent's procedure is skipped.
        message.SetResult(
            SendMessageW(control, kReflectedMessageBase + code, message.GetWParam(), message.GetLParam()));
        return false;
    }
    default:
        return true;
    }
}

void CWidgetBase::RecordClientMousePosition(INativeEvent& message)
{
    // Popup menus opened while this message is handled appear where the mouse was
    // when it was queued, not where it has moved since.
    POINT point{GET_X_LPARAM(message.GetLParam()), GET_Y_LPARAM(message.GetLParam())};
    if (m_handle == nullptr || !ClientToScreen(m_handle, &point))
        return;
    Core::C2DPoint screen{point.x, point.y};
    RecordMousePosition(&screen, false);
}

bool CWidgetBase::PreHandleMessage(INativeEvent& message, Core::IEventProvider*& eventToFire)
{
    bool answer = true;
    switch (message.GetMessageCode())
    {
    case WM_DESTROY:
        m_threadInvoker.FlushPending();
        m_updatePending = false;
        break;
    case WM_MOVE:
    {
        Core::C2DPoint position = PointOfLParam(message.GetLParam());
        if (m_lightParent != nullptr)
        {
            Core::C2DPoint parent = m_lightParent->GetAbsolutePosition();
            position = {position.x - parent.x, position.y - parent.y};
        }
        m_position = position;
        break;
    }
    case WM_SIZE:
        if (m_handle != nullptr)
            m_size = IsChildWidgetWindow(m_handle) ? GetLogicalWindowRectSize(m_handle) : GetLogicalClientSize(m_handle);
        eventToFire = &m_sizeChanged;
        break;
    case WM_ENABLE:
    {
        bool enabled = message.GetWParam() == 1;
        if (enabled != m_enabled)
        {
            m_enabled = enabled;
            eventToFire = &m_enabledChanged;
        }
        break;
    }
    case WM_SETCURSOR:
        if (m_cursor != nullptr)
        {
            SetCursorIfChanged(m_cursor->GetHandle());
            message.SetResult(1);
            answer = false;
        }
        break;
    case WM_TIMER:
        m_timers.Run(message.GetWParam());
        break;
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        answer = Reflect(message);
        break;
    case WM_NCMOUSEMOVE:
    case WM_NCPOINTERUPDATE:
    case WM_NCPOINTERDOWN:
    case WM_NCPOINTERUP:
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
    {
        // These carry a screen point already, physical when the thread is DPI
        // aware (never on this desktop, where screen units are logical).
        const Core::C2DPoint screen{GET_X_LPARAM(message.GetLParam()), GET_Y_LPARAM(message.GetLParam())};
        SetThreadCursorPositionOverride(screen, IsThreadDpiAware());
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        RecordClientMousePosition(message);
        break;
    case WM_MOUSEMOVE:
    {
        RecordClientMousePosition(message);
        if (m_autoFocus && m_acceptFocus && m_handle != nullptr && !HasFocus())
        {
            HWND focus = GetFocus();
            CWidgetBase* holder = focus != nullptr ? GetWidgetFromWindow(focus) : nullptr;
            bool mayMove = holder == nullptr || holder->GetYieldsFocus();
            HWND topLevel = GetOwnerHandle();
            bool active = !IsChildWidgetWindow(m_handle) || GetActiveWindow() == topLevel;
            if (mayMove && active)
                SetFocus(true);
        }
        if (m_handle != nullptr)
        {
            TRACKMOUSEEVENT track;
            track.dwFlags = TME_HOVER | TME_LEAVE;
            track.hwndTrack = m_handle;
            track.dwHoverTime = static_cast<DWORD>(m_hoverTime);
            TrackMouseEvent(&track);
        }
        break;
    }
    case kInvokerMessage:
        if (&GetThreadInvoker() == &m_threadInvoker &&
            m_threadInvoker.OnInvokeMessage(message.GetWParam(), message.GetLParam()))
        {
            message.SetResult(0);
            answer = false;
        }
        break;
    default:
        break;
    }

    if (m_handle != nullptr && message.GetMessageCode() != WM_NCDESTROY)
    {
        HWND topLevel = GetOwnerHandle();
        if (topLevel != m_topLevelHandle)
        {
            m_topLevelHandle = topLevel;
            Private::CEvent changed(message);
            GetEventsTarget().OnTopLevelChanged(changed);
            m_topLevelChanged.Notify();
        }
    }
    return answer;
}

void CWidgetBase::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_handle != nullptr)
    {
        Win32EnableWindow(m_handle, enabled);
        Invalidate();
    }
    m_enabledChanged.Notify();
}

void CWidgetBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_visibleChanged.Notify();
    if (m_handle == nullptr)
        return;
    if (!visible)
    {
        // Invalidated first so that what the window covered is repainted.
        Invalidate();
        ShowWindow(m_handle, SW_HIDE);
    }
    else
    {
        ShowWindow(m_handle, SW_SHOW);
        Invalidate();
    }
}

void CWidgetBase::SetOpacity(float opacity)
{
    float clamped = std::clamp(opacity, 0.0f, 1.0f);
    if (m_handle != nullptr && !IsChildWidgetWindow(m_handle))
        SetWindowOpacity(m_handle, clamped);
    CWidgetRoot::SetOpacity(clamped);
}

bool CWidgetBase::HasMouseCapture()
{
    return m_handle != nullptr && GetCapture() == m_handle;
}

bool CWidgetBase::AddDragSource(IDragDropSource* source)
{
    const DragSourceList& sources = m_dragDrop.GetDragSources();
    if (source == nullptr || std::find(sources.begin(), sources.end(), source) != sources.end())
        return false;
    return m_dragDrop.AddDragSource(source);
}

bool CWidgetBase::RemoveDragSource(IDragDropSource* source)
{
    return m_dragDrop.RemoveDragSource(source);
}

bool CWidgetBase::AddDropTarget(IDragDropTarget* target)
{
    const DropTargetList& targets = m_dragDrop.GetDropTargets();
    if (target == nullptr || std::find(targets.begin(), targets.end(), target) != targets.end())
        return false;
    return m_dragDrop.AddDropTarget(target);
}

bool CWidgetBase::RemoveDropTarget(IDragDropTarget* target)
{
    return m_dragDrop.RemoveDropTarget(target);
}

void CWidgetBase::DestroyNative()
{
    if (m_handle == nullptr)
        return;
    Win32DestroyWindow(m_handle);
    // WM_NCDESTROY has forgotten the window already; a window that refused to die is
    // let go of all the same.
    if (m_handle != nullptr)
        ForgetWindow();
}

void CWidgetBase::UpdateNow()
{
    if (m_handle != nullptr)
        UpdateWindow(m_handle);
    m_updatePending = false;
}

bool CWidgetBase::IsTabStop()
{
    return m_handle != nullptr && (GetWindowLongPtrW(m_handle, GWL_STYLE) & LONG_PTR(WS_TABSTOP)) != 0;
}

void CWidgetBase::SetTabStop(bool tabStop)
{
    if (m_handle == nullptr)
        return;
    LONG_PTR style = GetWindowLongPtrW(m_handle, GWL_STYLE);
    SetWindowLongPtrW(m_handle, GWL_STYLE,
                      tabStop ? style | LONG_PTR(WS_TABSTOP) : style & ~LONG_PTR(WS_TABSTOP));
}

void CWidgetBase::PrintToDC(HDC dc)
{
    if (m_handle != nullptr && dc != nullptr)
        SendMessageW(m_handle, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                     PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
}

void CWidgetBase::RedrawArea(const Core::C2DRectangle& area, bool now)
{
    if (m_handle == nullptr)
        return;
    // Logical and physical pixels agree on this platform (96 DPI), so the area needs
    // no scaling on its way to the window.
    InvalidateArea(area, now);
    if (m_visible)
        RedrawTransparentAbove(area, now);
}

void InvalidateOverlappingSiblings(HWND window, const Core::C2DRectangle& area, bool now)
{
    RECT own{};
    if (window == nullptr || !GetWindowRect(window, &own))
        return;
    const Core::C2DRectangle onScreen{area.x + own.left, area.y + own.top, area.width, area.height};
    for (HWND above = GetWindow(window, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV))
    {
        CWidgetBase* widget = GetWidgetFromWindow(above);
        RECT rect{};
        if (widget == nullptr || !IsWindowVisible(above) || !GetWindowRect(above, &rect))
            continue;
        const Core::C2DRectangle overlap =
            Intersect(onScreen, {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
        // Only a widget that lets what lies below show through needs the redraw.
        if (IsEmpty(overlap) || !widget->IsTransparent())
            continue;
        widget->InvalidateArea({overlap.x - rect.left, overlap.y - rect.top, overlap.width, overlap.height}, now);
    }
}

void CWidgetBase::RedrawTransparentAbove(const Core::C2DRectangle& area, bool now)
{
    IWidget* level = this;
    Core::C2DRectangle levelArea = area;
    while (level != nullptr)
    {
        HWND window = level->GetNativeHandle();
        if (window == nullptr || !IsChildWidgetWindow(window))
            return;
        HWND parent = GetParent(window);
        if (parent == nullptr || GetWidgetFromWindow(parent) == nullptr)
            return;
        Core::C2DSize size = GetLogicalWindowSize(window);
        levelArea = Intersect(levelArea, {0, 0, size.width, size.height});
        if (IsEmpty(levelArea))
            return;
        InvalidateOverlappingSiblings(window, levelArea, now);
        Core::C2DPoint origin = GetLogicalChildPosition(window);
        levelArea = {levelArea.x + origin.x, levelArea.y + origin.y, levelArea.width, levelArea.height};
        level = GetWidgetFromWindow(parent);
    }
}

void CWidgetBase::InvalidateArea(const Core::C2DRectangle& area, bool updateNow)
{
    if (m_handle == nullptr)
        return;
    Core::C2DRectangle client = area;
    if (IsChildWidgetWindow(m_handle))
    {
        // The area is in window coordinates; the update region in client ones.
        Core::C2DRectangle inWindow = GetLogicalClientAreaInWindow(m_handle);
        client.x += inWindow.x;
        client.y += inWindow.y;
    }
    RECT rect{client.x, client.y, client.x + client.width, client.y + client.height};
    RedrawWindow(m_handle, &rect, nullptr, RDW_NOCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    if (m_highRedrawPriority || updateNow)
        QueueUpdate();
    for (HWND child = GetWindow(m_handle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    {
        CWidgetBase* widget = GetWidgetFromWindow(child);
        if (widget == nullptr || !widget->IsTransparent() || !widget->IsVisible())
            continue;
        Core::C2DPoint at = GetLogicalChildPosition(child);
        Core::C2DSize size = GetLogicalWindowSize(child);
        Core::C2DRectangle overlap = Intersect(area, {at.x, at.y, size.width, size.height});
        if (!IsEmpty(overlap))
            widget->InvalidateArea({overlap.x - at.x, overlap.y - at.y, overlap.width, overlap.height},
                                   updateNow);
    }
}

void CWidgetBase::QueueUpdate()
{
    if (!m_updatePending)
        m_updatePending = GetThreadInvoker().Post(&m_updateCommand, false);
}

void CWidgetBase::UpdateCommandCallback()
{
    if (m_handle != nullptr)
        UpdateWindow(m_handle);
    m_updatePending = false;
}

bool CWidgetBase::DrawToGraphics(Graphics::IDrawSurface& surface)
{
    auto dc = static_cast<HDC>(surface.GetInterface(Graphics::kDeviceContextTypeId));
    if (dc == nullptr)
        return false;
    surface.Flush();
    int saved = WinGdi::SaveDC(dc);
    if (auto* context = static_cast<cairo_t*>(surface.GetInterface(Graphics::kCairoContextTypeId)))
    {
        Graphics::OffsetDCOriginFromCairo(context, dc);
        Graphics::SelectCairoClipIntoDC(context, dc);
    }
    m_drawer.DrawToDC(dc);
    WinGdi::RestoreDC(dc, saved);
    surface.MarkDirty();
    return true;
}

void BroadcastToChildWindows(HWND window, UINT message, bool includeSelf)
{
    if (window == nullptr)
        return;
    if (includeSelf)
        SendMessageW(window, message, 0, 0);
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        BroadcastToChildWindows(child, message, true);
}

} // namespace Orvel::GUI
