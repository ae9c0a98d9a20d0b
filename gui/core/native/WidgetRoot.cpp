#include "gui/core/native/WidgetRoot.h"

#include "core/base/Ownership.h"
#include "graphics/surface/Cursor.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/WidgetBase.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{
bool IsChild(HWND window)
{
    return window != nullptr && (GetWindowLongPtrW(window, GWL_STYLE) & LONG_PTR(WS_CHILD)) != 0;
}
} // namespace

CWidgetRoot::~CWidgetRoot()
{
    m_deleted.Notify();
    m_handle = nullptr;
    delete m_cursor;
    m_cursor = nullptr;
}

void CWidgetRoot::SetEnabled(bool enabled)
{
    if (StoreAndEnableWindow(m_handle, m_enabled, enabled))
        m_enabledChanged.Notify();
}

void CWidgetRoot::SetSize(const Core::C2DSize& size)
{
    m_requestedSize = size;
    if (m_handle != nullptr)
        SetLogicalWindowSize(m_handle, size);
    m_size = m_requestedSize;
}

HWND CWidgetRoot::GetOwnerHandle()
{
    return m_handle != nullptr ? GetTopLevelWindowHandle(m_handle) : nullptr;
}

void CWidgetRoot::SetVisible(bool visible)
{
    if (StoreAndShowWindow(m_handle, m_visible, visible))
        m_visibleChanged.Notify();
}

bool CWidgetRoot::IsShown()
{
    return m_handle != nullptr && Win32IsWindowVisible(m_handle);
}

Core::C2DPoint CWidgetRoot::ToWindowPosition(const Core::C2DPoint& position)
{
    if (m_lightParent == nullptr)
        return position;
    Core::C2DPoint parent = m_lightParent->GetAbsolutePosition();
    return {position.x + parent.x, position.y + parent.y};
}

void CWidgetRoot::SetPosition(const Core::C2DPoint& position)
{
    Core::C2DPoint window = ToWindowPosition(position);
    if (m_handle != nullptr && IsChild(m_handle))
    {
        Core::C2DPoint current = GetLogicalChildPosition(m_handle);
        if (current.x != window.x || current.y != window.y)
            SetLogicalChildPosition(m_handle, window);
    }
    m_position = position;
}

void CWidgetRoot::MoveBy(const Core::C2DVector& offset)
{
    // The move's WM_MOVE already stores the new position, so the target is taken
    // before moving: adding the offset afterwards would count it twice.
    Core::C2DPoint target{m_position.x + offset.x, m_position.y + offset.y};
    if (m_handle != nullptr)
        MoveChildWindowBy(m_handle, offset);
    m_position = target;
}

void CWidgetRoot::BringToFront()
{
    if (m_handle != nullptr)
        Win32BringWindowToFront(m_handle);
}

void CWidgetRoot::SetFocus(bool focus)
{
    Win32SetFocus(m_handle, focus);
}

bool CWidgetRoot::HasFocus()
{
    return Win32HasFocus(m_handle);
}

void CWidgetRoot::SetOpacity(float opacity)
{
    opacity = std::clamp(opacity, 0.0f, 1.0f);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    Invalidate();
    m_opacityChanged.Notify();
}

bool CWidgetRoot::HitTest(const Core::C2DPoint& clientPoint)
{
    return m_handle != nullptr && Win32WindowHitTest(m_handle, clientPoint);
}

Core::TIArgEventProvider<const IKeyEvent&>& CWidgetRoot::GetKeyPressedEvent(const IKeyEventFilter* filter)
{
    return *m_keyDown.GetEvent(filter);
}

Core::TIArgEventProvider<const IKeyEvent&>& CWidgetRoot::GetKeyReleasedEvent(const IKeyEventFilter* filter)
{
    return *m_keyUp.GetEvent(filter);
}

void CWidgetRoot::Invalidate()
{
    if (m_handle != nullptr)
        InvalidateRect(Core::C2DRectangle{0, 0, GetSize().width, GetSize().height});
}

void CWidgetRoot::SetCursor(const CCursor* cursor)
{
    delete m_cursor;
    m_cursor = nullptr;
    if (cursor != nullptr)
    {
        ICursor* copy = cursor->Clone();
        m_cursor = dynamic_cast<CCursor*>(copy);
        if (m_cursor == nullptr)
            delete copy;
    }
}

IWidget* CWidgetRoot::GetParentWidget()
{
    HWND parent = GetParentIfChild(m_handle);
    if (parent == nullptr)
        return nullptr;
    CWidgetBase* widget = GetOrCreateWidgetAdapter(parent);
    return widget;
}

Core::C2DPoint CWidgetRoot::GetAbsolutePosition()
{
    return ToWindowPosition(m_position);
}

void CWidgetRoot::DestroyNative()
{
    if (m_handle == nullptr)
        return;
    HWND window = m_handle;
    m_handle = nullptr;
    Win32DestroyWindow(window);
}

Core::C2DSize CWidgetRoot::GetClientSize()
{
    if (m_handle == nullptr)
        return m_size;
    Core::C2DRectangle area = GetLogicalClientAreaInWindow(m_handle);
    Core::C2DSize outer = GetLogicalWindowRectSize(m_handle);
    Core::C2DSize frame{outer.width - area.width, outer.height - area.height};
    return {m_size.width - frame.width, m_size.height - frame.height};
}

Core::C2DRectangle CWidgetRoot::GetClientArea()
{
    if (m_handle == nullptr)
        return {0, 0, m_size.width, m_size.height};
    Core::C2DRectangle area = GetLogicalClientAreaInWindow(m_handle);
    Core::C2DSize client = GetClientSize();
    return {area.x, area.y, client.width, client.height};
}

void CWidgetRoot::SendNativeMessage(INativeEvent& event)
{
    if (m_handle != nullptr)
        SendNativeEventToWindow(m_handle, event);
}

void CWidgetRoot::SetParent(const IWidget& parent)
{
    if (m_handle != nullptr)
        SetParentIfChild(m_handle, const_cast<IWidget&>(parent).GetNativeHandle());
}

CWidgetIterator* CWidgetRoot::CreateChildrenIterator(bool includeForeignWindows)
{
    return new CWidgetIterator(this, includeForeignWindows);
}

void CWidgetRoot::PlaceBefore(const IWidget& sibling)
{
    if (m_handle != nullptr)
        Win32PlaceWindowBefore(m_handle, const_cast<IWidget&>(sibling).GetNativeHandle());
}

void CWidgetRoot::SendToBack()
{
    if (m_handle != nullptr)
        Win32SendWindowToBack(m_handle);
}

void CWidgetRoot::PlaceAfter(const IWidget& sibling)
{
    if (m_handle != nullptr)
        Win32PlaceWindowAfter(m_handle, const_cast<IWidget&>(sibling).GetNativeHandle());
}

Core::C2DPoint CWidgetRoot::GetWindowPosition()
{
    return m_handle != nullptr ? GetLogicalWindowScreenPosition(m_handle) : Core::C2DPoint{};
}

bool AddWidgetToDynamicObject(Runtime::CDynamicObject& object, IWidget* widget, bool owned)
{
    return object.AddInterface(new Core::TOwnership<IWidget>(widget, owned),
                               "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}");
}

} // namespace Orvel::GUI
