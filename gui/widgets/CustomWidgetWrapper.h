#pragma once

// CCustomWidgetWrapper: the light widget that hosts one custom widget delegate
// (gui/widgets/CustomWidget.h). It owns the delegate, draws it through a device
// context prepared from the drawing surface, offers it every mouse and key event
// before the widget's own targets see them, and gives it a notifier for redraws and
// size changes. Position, visibility, opacity, focus, capture, children, cursor and
// drop targets are the light widget's own. Every forwarding checks the delegate
// first, so a wrapper without one (or whose delegate has no graphics or handlers)
// behaves as a plain light widget. GUI thread only.

#include "datamodel/capture/base/Connect.h"
#include "graphics/GraphicsBase.h"
#include "gui/core/InputTargets.h"
#include "gui/core/LightWidget.h"
#include "gui/widgets/CustomWidget.h"

namespace Orvel::GUI::Widgets
{

// The wrapper's graphics: the size is the base's (the layout's), told to the
// delegate's graphics on every set.
class CCustomWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    explicit CCustomWidgetGraphics(ICustomWidget* widget) : m_widget(widget) {}
    void SetCustomWidget(ICustomWidget* widget) { m_widget = widget; }

    // Asks the surface for its native DC (nothing is drawn without one) and hands
    // it to the delegate, moved to the surface's origin and clipped to its clip.
    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    // The delegate may leave pixels untouched: what lies beneath is always painted.
    bool HasAlpha() override { return true; }
    // Passes max(width, 0) and max(height, 0) to the delegate, then stores the size.
    void SetSize(const Core::C2DSize& size) override;

private:
    ICustomWidgetGraphics* GetDelegateGraphics() const;

    ICustomWidget* m_widget; // not owned
};

// Offers each event to the delegate's mouse handler; what it does not consume goes
// to the next target (the widget's own, which keeps its mouse state).
class CCustomWidgetMouseHandler : public CMouseTarget
{
public:
    CCustomWidgetMouseHandler(IMouseTarget* next, ICustomWidget* widget)
        : CMouseTarget(next), m_widget(widget)
    {
    }
    void SetCustomWidget(ICustomWidget* widget) { m_widget = widget; }

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    // True when the delegate consumed the drag, else the next target's answer.
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;

private:
    ICustomWidgetMouseHandler* GetHandler() const;
    template <class TEvent>
    bool IsConsumed(bool (ICustomWidgetMouseHandler::*operation)(const TEvent&), const TEvent& event) const;

    ICustomWidget* m_widget; // not owned
};

// Key downs and ups go to the delegate first; characters, hot keys and what the
// delegate leaves go to the next target. With a delegate handler its is-key-handled
// answer is final. Focus changes reach both.
class CCustomWidgetKeyboardHandler : public CKeyboardTarget
{
public:
    CCustomWidgetKeyboardHandler(IKeyboardTarget* next, ICustomWidget* widget)
        : CKeyboardTarget(next), m_widget(widget)
    {
    }
    void SetCustomWidget(ICustomWidget* widget) { m_widget = widget; }

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    bool IsKeyHandled(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

private:
    // Null for character input, which the delegate never sees.
    ICustomWidgetKeyboardHandler* GetHandler(const IKeyEvent& event) const;

    ICustomWidget* m_widget; // not owned
};

class CCustomWidgetWrapper : public CLightWidget,
                             public virtual IAppGuiNotifier,
                             public virtual Core::IDisconnect
{
public:
    // Owns the delegate (may be null) from now on.
    explicit CCustomWidgetWrapper(ICustomWidget* widget);
    // Deletes the delegate first, then the parts that referred to it.
    ~CCustomWidgetWrapper() override;

    ICustomWidget* GetCustomWidget() const { return m_widget; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    IMouseTarget* GetMouseTarget() override { return &m_mouseHandler; }
    IKeyboardTarget* GetKeyboardTarget() override { return &m_keyboardHandler; }

    // IAppGuiNotifier: a rectangle of the widget is drawn again; the delegate's
    // preferred size (a negative side keeps the current one) becomes the widget's.
    void Invalidate(int x, int y, int width, int height) override;
    void SizeChanged() override;
    // The light widget's own invalidation of the whole widget.
    void Invalidate() override { CLightWidget::Invalidate(); }

    // IDisconnect: the delegate drops what Connect bound.
    void Disconnect() override;

private:
    ICustomWidget* m_widget;
    CCustomWidgetGraphics m_graphics;
    CCustomWidgetMouseHandler m_mouseHandler;
    CCustomWidgetKeyboardHandler m_keyboardHandler;
};

} // namespace Orvel::GUI::Widgets
