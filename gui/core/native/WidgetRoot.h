#pragma once

// The common base of every native widget (a widget that owns a child window): the
// state every widget has whether or not its window exists yet (handle, cursor,
// geometry, enabled, visible and opacity values, focus and mouse flags) and its event
// providers. Stored values change without a window and are applied when it is
// created. What needs the window procedure (capture, invalidation, timers, the
// invoker, drag and drop, tab stop, update) is the widget base's. GUI thread only.

#include "core/objects/DynamicObject.h"
#include "core/threads/EventProvider.h"
#include "gui/core/events/KeyEventsManager.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/win32/messages/NativeEvents.h"

namespace Orvel::GUI
{

class CWidgetRoot : public virtual IWidget, protected virtual IWindowProc
{
public:
    CWidgetRoot() = default;
    // Fires the deleted event first; never destroys the window (the widget base has).
    ~CWidgetRoot() override;
    CWidgetRoot(const CWidgetRoot&) = delete;
    CWidgetRoot& operator=(const CWidgetRoot&) = delete;

    // Fired after every WM_SIZE.
    virtual Core::IEventProvider& GetResizedEvent() { return m_resized; }
    // Fired when the widget object is destroyed.
    virtual Core::IEventProvider& GetDeletedEvent() { return m_deleted; }

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }
    void SetEnabled(bool enabled) override;
    // IConst2DSize, I2DSize (DPI-independent units)
    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;

    // IObject
    WinUi::HWND GetOwnerHandle() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibleChanged; }
    // Relative to the light-widget parent when there is one, else to the parent window.
    void SetPosition(const Core::C2DPoint& position) override;
    void MoveBy(const Core::C2DVector& offset) override;
    Core::C2DPoint GetPosition() override { return m_position; }
    void BringToFront() override;
    bool IsTransparent() override { return false; }
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
    // Clamped to [0, 1]; one event per change.
    void SetOpacity(float opacity) override;
    float GetOpacity() override { return m_opacity; }
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { return m_events; }

    // IWidgetBase
    void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
    bool GetAcceptFocus() override { return m_acceptFocus; }
    void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
    bool GetAutoFocus() override { return m_autoFocus; }
    void SetYieldsFocus(bool yields) override { m_yieldsFocus = yields; }
    bool GetYieldsFocus() override { return m_yieldsFocus; }
    bool IsMouseOver() override { return m_mouseOver; }
    bool HitTest(const Core::C2DPoint& clientPoint) override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() override { return m_mouseHover; }
    Core::IEventProvider& GetMouseOverChangedEvent() override { return m_mouseOverChanged; }
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvent() override { return m_mouseMove; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() override { return m_mouseButton; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() override
    {
        return m_mouseDoubleClick;
    }
    Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override { return m_mouseWheel; }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool GetMouseSensitive() override { return m_mouseSensitive; }
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvent(const IKeyEventFilter* filter) override;
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvent(const IKeyEventFilter* filter) override;
    void Invalidate() override;
    void SetCursor(const CCursor* cursor) override;
    CCursor* GetCursor() override { return m_cursor; }
    // The widget of the parent window; a parent without one gets an adapter.
    IWidget* GetParentWidget() override;
    Core::C2DPoint GetAbsolutePosition() override;
    // Native widgets never fire it.
    Core::IEventProvider& GetAuxiliaryEvent() override { return m_absolutePositionChanged; }

    // ISystemObjectDestroy, ISystemObject
    void DestroyNative() override;
    Core::IEventProvider& GetCreatedEvent() override { return m_created; }
    Core::IEventProvider& GetDestroyedEvent() override { return m_destroyed; }
    bool IsCreated() override { return m_handle != nullptr; }
    Core::C2DSize GetClientSize() override;
    Core::C2DRectangle GetClientArea() override;
    double GetScale() override { return 1.0; }
    void SendNativeMessage(INativeEvent& event) override;

    // IWidget
    WinUi::HWND GetNativeHandle() override { return m_handle; }
    void SetParent(const IWidget& parent) override;
    CWidgetIterator* CreateChildrenIterator(bool includeForeignWindows) override;
    void PlaceBefore(const IWidget& sibling) override;
    void SendToBack() override;
    void PlaceAfter(const IWidget& sibling) override;
    Core::C2DPoint GetWindowPosition() override;
    Core::IEventProvider& GetTopLevelChangedEvent() override { return m_topLevelChanged; }

    // The light widget inside which the native widget was made (not owned): positions
    // are then relative to it.
    void SetLightParent(IWidgetBase* lightParent) { m_lightParent = lightParent; }
    IWidgetBase* GetLightParent() const { return m_lightParent; }

protected:
    // Where the window goes for a relative position: plus the light parent's absolute one.
    Core::C2DPoint ToWindowPosition(const Core::C2DPoint& position);

    WinUi::HWND m_handle = nullptr;
    CCursor* m_cursor = nullptr;
    Core::CEventProvider m_mouseOverChanged;
    bool m_mouseOver = false;
    Core::CEventProvider m_created;
    Core::CEventProvider m_destroyed;
    Core::CEventProvider m_deleted;
    mutable Core::CEventProvider m_sizeChanged;
    Core::CEventProvider m_resized;
    Core::CEventProvider m_focusChanged;
    Core::TArgEventProvider<const Core::C2DPoint&> m_mouseHover;
    Core::TArgEventProvider<const Core::C2DPoint&> m_mouseMove;
    Core::TArgEventProvider<const IMouseEvent&> m_mouseButton;
    Core::TArgEventProvider<const IMouseEvent&> m_mouseDoubleClick;
    Core::TArgEventProvider<const IMouseWheelEvent&> m_mouseWheel;
    Core::TArgEventProvider<const IEvent&> m_events;
    Core::CEventProvider m_opacityChanged;
    mutable Core::CEventProvider m_enabledChanged;
    Core::CEventProvider m_visibleChanged;
    Core::CEventProvider m_absolutePositionChanged;
    Core::CEventProvider m_topLevelChanged;
    CKeyEventsManager m_keyDown;
    CKeyEventsManager m_keyUp;
    bool m_enabled = true;
    Core::C2DSize m_size;
    Core::C2DSize m_requestedSize;
    bool m_visible = true;
    Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    bool m_mouseSensitive = true;
    bool m_autoFocus = false;
    bool m_acceptFocus = true;
    bool m_yieldsFocus = true;
    IWidgetBase* m_lightParent = nullptr;
};

// Exposes the widget to a run-time typed object under the widget interface id; false
// (and the widget deleted when owned) when the object already holds one.
bool AddWidgetToDynamicObject(Runtime::CDynamicObject& object, IWidget* widget, bool owned);

} // namespace Orvel::GUI
