#pragma once

// The widget interfaces shared by native and light widgets, in the order of their
// operations. Declared here because windows hold a widget as their content; the
// widget classes themselves build on these.

#include "core/objects/TypeInfo.h"
#include "gui/win32/messages/WindowInterfaces.h"

namespace Orvel::Graphics
{
class I2DDrawer;
}

namespace Orvel::GUI
{

class IKeyEvent;
class IMouseEvent;
class IMouseWheelEvent;
class IDragDropSource;
class IDragDropTarget;
class CCursor;
class CWidgetIterator;
class IWidget;

// Chooses the key events a key-event provider reports.
class IKeyEventFilter
{
public:
    virtual bool IsKeyHandled(const IKeyEvent& event) const = 0;
    virtual ~IKeyEventFilter() = default;
};

class IWidgetBase : public virtual IObject
{
public:
    virtual void SetAcceptFocus(bool accept) = 0;
    virtual bool GetAcceptFocus() = 0;
    virtual void SetAutoFocus(bool autoFocus) = 0;
    virtual bool GetAutoFocus() = 0;
    virtual void SetYieldsFocus(bool yields) = 0;
    virtual bool GetYieldsFocus() = 0;
    virtual bool IsMouseOver() = 0;
    virtual bool HasMouseCapture() = 0;
    virtual bool HitTest(const Core::C2DPoint& clientPoint) = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() = 0;
    virtual Core::IEventProvider& GetMouseOverChangedEvent() = 0;
    virtual Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() = 0;
    virtual Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() = 0;
    virtual void SetMouseSensitive(bool sensitive) = 0;
    virtual bool GetMouseSensitive() = 0;
    virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvent(const IKeyEventFilter* filter) = 0;
    virtual Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvent(const IKeyEventFilter* filter) = 0;
    virtual bool AddDragSource(IDragDropSource* source) = 0;
    virtual bool RemoveDragSource(IDragDropSource* source) = 0;
    virtual bool AddDropTarget(IDragDropTarget* target) = 0;
    virtual bool RemoveDropTarget(IDragDropTarget* target) = 0;
    virtual void InvalidateRect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Invalidate() = 0;
    // The widget keeps its own copy; null clears.
    virtual void SetCursor(const CCursor* cursor) = 0;
    virtual CCursor* GetCursor() = 0;
    virtual IWidget* GetParentWidget() = 0;
    virtual Core::C2DPoint GetAbsolutePosition() = 0;
    virtual Core::IEventProvider& GetAuxiliaryEvent() = 0;
};

class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
    virtual WinUi::HWND GetNativeHandle() = 0;
    virtual void InvalidateArea(const Core::C2DRectangle& area, bool updateNow) = 0;
    virtual void SetParent(const IWidget& parent) = 0;
    // A new iterator the caller deletes.
    virtual CWidgetIterator* CreateChildrenIterator(bool includeForeignWindows) = 0;
    virtual void PlaceBefore(const IWidget& sibling) = 0;
    virtual void SendToBack() = 0;
    virtual void PlaceAfter(const IWidget& sibling) = 0;
    virtual bool IsTabStop() = 0;
    virtual void SetTabStop(bool tabStop) = 0;
    virtual Core::C2DPoint GetWindowPosition() = 0;
    virtual Core::IEventProvider& GetTopLevelChangedEvent() = 0;
    virtual void SetEraseByPainting(bool erase) = 0;
    // 0 none, 1 device-dependent, 2 memory.
    virtual void SetOffscreenMode(int mode) = 0;
    virtual void SetHighRedrawPriority(bool high) = 0;
    virtual Graphics::I2DDrawer& GetRecursiveDrawer() = 0;
};

// Creation of a native object inside another one. A light widget reaches these as its
// widget-base face (light widgets have no window of their own).
class IChildCreate
{
public:
    // Inside the window that hosts the object (a window: owned by it).
    virtual bool CreateInHost(IWindow& host) = 0;
    // Inside a native widget (a window: owned by the top-level that holds it).
    virtual bool Create(const IWidget& parent) = 0;
    // Inside the native widget that hosts the light widget.
    virtual bool CreateInLightWidget(IWidgetBase& lightParent) = 0;
    virtual ~IChildCreate() = default;
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

class ICreatableWindow
{
public:
    // Creates the native top-level, owned by `owner` (may be null); false when it was
    // not made.
    virtual bool Create(WinUi::HWND owner) = 0;
    virtual ~ICreatableWindow() = default;
};

} // namespace Orvel::GUI

// Skins reach the native widget that hosts them under this identifier.
ORVEL_DECLARE_TYPE_INFO(Orvel::GUI::IWidget, "IWidget", "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}");
