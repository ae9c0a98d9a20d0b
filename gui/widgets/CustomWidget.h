#pragma once

// What a component outside the skin engine implements to add a widget of its
// own to skins (the delegate), and the notifier through which the delegate
// talks back to the widget that hosts it. The skin makes one delegate per
// element through the factory registered under the element's name and hosts
// it in a CCustomWidgetWrapper. Everything here runs on the GUI thread.

namespace Orvel::Core
{
class IConstNamedAttributes;
class IMessageLog;
} // namespace Orvel::Core
namespace Orvel::WinGdi
{
struct HDC__;
using HDC = HDC__*;
} // namespace Orvel::WinGdi
namespace Orvel::AppEngine
{
// The connector handed to ICustomWidget::Connect (skinui/): model objects by
// identifier, the model's invoker and timers, and the host's notifier.
class IAppGuiConnect;
} // namespace Orvel::AppEngine

namespace Orvel::GUI
{

class IEvent;
class IKeyEvent;
class IMouseEvent;
class IMouseWheelEvent;

// Implemented by the wrapper; valid from Connect until the wrapper goes.
class IAppGuiNotifier
{
public:
    // Asks for a redraw of that rectangle, in the widget's coordinates (pixels).
    virtual void Invalidate(int x, int y, int width, int height) = 0;
    // The delegate's preferred size changed: the host reads it again.
    virtual void SizeChanged() = 0;
    virtual ~IAppGuiNotifier() = default;
};

// The delegate's drawing part. Sizes are pixels.
class ICustomWidgetGraphics
{
public:
    // Preferred size; -1 means no preference in that direction.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // The size the layout gave the widget (never negative), told on every size set.
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    // Draws with the widget's top-left corner at the DC's origin; the DC is clipped to
    // what may be painted. The scales are the surface's device pixels per unit (1.0
    // when it has none). The DC and its state belong to the caller.
    virtual void Draw(WinGdi::HDC dc, double scaleX, double scaleY) = 0;
    // True when there is nothing to draw at all.
    virtual bool SkipDraw() = 0;
    // Whether the point (widget coordinates) belongs to the widget.
    virtual bool HitTest(int x, int y) = 0;
    virtual ~ICustomWidgetGraphics() = default;
};

// True: the event is consumed and the widget's own handling does not see it.
class ICustomWidgetKeyboardHandler
{
public:
    // The answer is final: the widget's own targets are not asked.
    virtual bool IsKeyHandled(const IKeyEvent& event) = 0;
    virtual bool OnKeyDown(const IKeyEvent& event) = 0;
    virtual bool OnKeyUp(const IKeyEvent& event) = 0;
    virtual void OnFocusGained(const IEvent& event) = 0;
    virtual void OnFocusLost() = 0;
    virtual ~ICustomWidgetKeyboardHandler() = default;
};

// The mouse operations of IMouseTarget; true: consumed, the widget's own mouse target
// (its mouse state, capture and the skin's mouse objects) does not see the event.
class ICustomWidgetMouseHandler
{
public:
    virtual bool OnLeftButtonDown(const IMouseEvent& event) = 0;
    virtual bool OnLeftButtonUp(const IMouseEvent& event) = 0;
    virtual bool OnLeftClick(const IMouseEvent& event) = 0;
    virtual bool OnLeftDoubleClick(const IMouseEvent& event) = 0;
    virtual bool OnRightButtonDown(const IMouseEvent& event) = 0;
    virtual bool OnRightButtonUp(const IMouseEvent& event) = 0;
    virtual bool OnRightClick(const IMouseEvent& event) = 0;
    virtual bool OnRightDoubleClick(const IMouseEvent& event) = 0;
    virtual bool OnMouseEnter(const IMouseEvent& event) = 0;
    virtual bool OnMouseMove(const IMouseEvent& event) = 0;
    virtual bool OnMouseHover(const IMouseEvent& event) = 0;
    virtual bool OnMouseLeave(const IEvent& event) = 0;
    virtual bool OnMouseDrag(const IMouseEvent& event) = 0;
    virtual bool OnMouseWheel(const IMouseWheelEvent& event) = 0;
    virtual ~ICustomWidgetMouseHandler() = default;
};

// The delegate; deleted by its wrapper.
class ICustomWidget
{
public:
    // Where connection errors go (not owned, may be null); answers the previous log.
    virtual Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) = 0;
    // Looks up the model objects it needs through the connector, which lives only for
    // this call; what it hands out lives longer (objects as long as the model, the
    // notifier as long as the wrapper). During the pre-parse pass every lookup gives
    // null (the identifiers become required), so null objects must be accepted.
    virtual bool Connect(AppEngine::IAppGuiConnect& connection) = 0;
    // Drops everything Connect bound.
    virtual void Disconnect() = 0;
    // Null: the delegate draws nothing, hit-tests false and has no preferred size.
    virtual ICustomWidgetGraphics* GetGraphics() = 0;
    // Null: the delegate takes no keys / no mouse input.
    virtual ICustomWidgetKeyboardHandler* GetKeyboardHandler() = 0;
    virtual ICustomWidgetMouseHandler* GetMouseHandler() = 0;
    virtual ~ICustomWidget() = default;
};

// Registered under an element name; makes one delegate per element.
class ICustomWidgetFactory
{
public:
    // A new delegate (owned by the caller) for the element's attributes, or null.
    virtual ICustomWidget* Create(const Core::IConstNamedAttributes& attributes) const = 0;
    virtual ~ICustomWidgetFactory() = default;
};

} // namespace Orvel::GUI
