#pragma once

// Light widgets: window-less widgets drawn into the window of a native host widget.
// Each has its own children (the list order is the z-order: the first child lies
// lowest), position in its parent, visibility, opacity, enabled state, focus,
// mouse-over state, cursor, events and drag-and-drop registrations. A tree of them
// hangs below one root, attached to a host (CLightWidgetAdapter) that routes input to
// them and keeps focus and capture in its input manager. GUI thread only.

#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "datamodel/capture/base/Value.h"
#include "gui/core/InputTargets.h"
#include "gui/core/KeyEventsManager.h"
#include "gui/core/WidgetInterfaces.h"

#include <list>
#include <memory>
#include <vector>

namespace Orvel::Graphics
{
class CDIBBitmap;
class I2DGraphics;
class IDrawSurface;
class IInvalidatingGraphics;
} // namespace Orvel::Graphics

namespace Orvel::GUI
{

class ILightWidget;

// 0 disabled, 1 normal, 2 focused, 3 mouse over.
enum EWidgetState : int
{
    kWidgetStateDisabled = 0,
    kWidgetStateNormal = 1,
    kWidgetStateFocused = 2,
    kWidgetStateMouseOver = 3
};

// A light widget's own graphics offers it to have its invalidations reach the host.
using Graphics::IInvalidatingGraphics;

// The host's keeper of focus, capture and drag-and-drop registrations, reached by the
// light widgets of its tree.
class IInputManager
{
public:
    // Returns the previous focus.
    virtual ILightWidget* SetFocus(ILightWidget* widget) = 0;
    virtual ILightWidget* GetFocus() = 0;
    // Gives the focus to the auto-focus widget under the cursor when it may take it.
    virtual void UpdateAutoFocus() = 0;
    // Returns the previous capture; null releases it.
    virtual ILightWidget* SetMouseCapture(ILightWidget* widget) = 0;
    virtual ILightWidget* GetMouseCapture() = 0;
    virtual bool HasMouseCapture(ILightWidget* widget) = 0;
    // One light widget starts or stops having drag sources.
    virtual void EnableDragSources(bool used) = 0;
    // One registration of an accepted drop type is added or removed.
    virtual void EnableDropType(const char* type, bool used) = 0;
    // The widget (and everything below it) leaves the tree: it stops being the focus,
    // capture, hovered, touch-capture or drag-and-drop widget.
    virtual void ForgetWidget(ILightWidget* widget) = 0;
    virtual ~IInputManager() = default;
};

class ILightWidget : public virtual IWidgetBase
{
public:
    // The parent's when there is a parent, else the one given to SetHost.
    virtual IInputManager* GetInputManager() = 0;
    // Null detaches the widget (a root also leaves its host).
    virtual void SetParent(ILightWidget* parent, int owned, ILightWidget* after) = 0;
    virtual void SetHost(IWidget* hostWidget, IInputManager* inputManager) = 0;
    virtual Core::C2DPoint& GetScreenPosition(Core::C2DPoint& out) = 0;
    virtual Core::IEventProvider& GetShownChangedEvent() = 0;
    virtual void NotifyShownChanged() = 0;
    virtual void NotifyAbsolutePositionChanged() = 0;
    virtual ILightWidget* GetParent() = 0;
    virtual void AddChild(ILightWidget* child, int owned, ILightWidget* after) = 0;
    // The owned flag of the removed entry; 0 when the widget was not a child.
    virtual int RemoveChild(ILightWidget* child) = 0;
    virtual void RemoveAllChildren() = 0;
    // A new iterator over the children, lowest first; the caller deletes it.
    virtual Core::I2WaysIterator<ILightWidget>* CreateChildrenIterator() = 0;
    virtual Graphics::I2DGraphics* GetGraphics() = 0;
    // The graphics that draws the widget's own content and holds its size.
    virtual Graphics::I2DGraphics* GetWidgetGraphics() = 0;
    // The widget's content with all its descendants.
    virtual Graphics::I2DGraphics* GetRecursiveGraphics() = 0;
    virtual IKeyboardTarget* GetKeyboardTarget() = 0;
    virtual IMouseTarget* GetMouseTarget() = 0;
    virtual IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) = 0;
    virtual IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) = 0;
    virtual EWidgetState GetWidgetState() = 0;
    virtual Core::IEventProvider& GetWidgetStateChangedEvent() = 0;
    // The look state as a value holder (it starts at normal, already set), which the
    // controls' own look states follow.
    virtual const Core::TIConstValue<EWidgetState>& GetWidgetStateValue() = 0;
    // Keeps the subtree's offscreen picture between redraws.
    virtual void SetCacheEnabled(bool enabled) = 0;
    virtual bool IsCacheEnabled() = 0;
    // A cairo compositing operator; 2 (over) is ordinary blending.
    virtual void SetDrawingMode(int mode) = 0;
    virtual int GetDrawingMode() = 0;
};

class CLightWidget : public virtual ILightWidget
{
public:
    CLightWidget();
    // Derived classes call DisconnectGraphics first, while their graphics exists.
    ~CLightWidget() override;
    CLightWidget(const CLightWidget&) = delete;
    CLightWidget& operator=(const CLightWidget&) = delete;

    // Fired by InvalidateRect after the rectangle was passed up.
    virtual Core::IEventProvider& GetRedrawRequestedEvent() { return Rare().redrawRequested; }
    // Fired by InvalidateRect with the rectangle in the widget's own coordinates.
    virtual Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRectInvalidatedEvent()
    {
        return Rare().rectInvalidated;
    }
    // The targets that receive every event first; derived widgets replace them.
    virtual IKeyboardTarget& GetInnerKeyboardTarget() { return m_innerKeyboardTarget; }
    virtual IMouseTarget& GetInnerMouseTarget() { return m_innerMouseTarget; }

    // IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return Rare().enabledChanged; }
    void SetEnabled(bool enabled) override;
    // I2DSize: the size of the widget's own graphics.
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;

    // IObject
    WinUi::HWND GetOwnerHandle() override;
    // The native top-level window that holds the widget (null when detached); dialogs
    // that controls open belong to it.
    WinUi::HWND GetTopLevelHandle();
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return Rare().visibilityChanged; }
    void SetPosition(const Core::C2DPoint& position) override;
    void MoveBy(const Core::C2DVector& offset) override;
    Core::C2DPoint GetPosition() override { return m_position; }
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return Rare().focusChanged; }
    void SetOpacity(float opacity) override;
    float GetOpacity() override { return float(m_opacity); }
    Core::IEventProvider& GetOpacityChangedEvent() override { return Rare().opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { return Rare().events; }

    // IWidgetBase
    void SetAcceptFocus(bool accept) override { m_acceptFocus = accept; }
    bool GetAcceptFocus() override { return m_acceptFocus; }
    void SetAutoFocus(bool autoFocus) override;
    bool GetAutoFocus() override;
    void SetYieldsFocus(bool yields) override { m_yieldsFocus = yields; }
    bool GetYieldsFocus() override { return m_yieldsFocus; }
    bool IsMouseOver() override;
    bool HasMouseCapture() override;
    // Only the widget's own content counts, not its children.
    bool HitTest(const Core::C2DPoint& point) override;
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseHoverEvent() override
    {
        return Rare().mouseHover;
    }
    Core::IEventProvider& GetMouseOverChangedEvent() override { return Rare().mouseOverChanged; }
    Core::TIArgEventProvider<const Core::C2DPoint&>& GetMouseMoveEvent() override { return Rare().mouseMove; }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseButtonEvent() override
    {
        return Rare().mouseButton;
    }
    Core::TIArgEventProvider<const IMouseEvent&>& GetMouseDoubleClickEvent() override
    {
        return Rare().mouseDoubleClick;
    }
    Core::TIArgEventProvider<const IMouseWheelEvent&>& GetMouseWheelEvent() override
    {
        return Rare().mouseWheel;
    }
    void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
    bool GetMouseSensitive() override { return m_mouseSensitive; }
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyPressedEvent(const IKeyEventFilter* filter) override;
    Core::TIArgEventProvider<const IKeyEvent&>& GetKeyReleasedEvent(const IKeyEventFilter* filter) override;
    bool AddDragSource(IDragDropSource* source) override;
    bool RemoveDragSource(IDragDropSource* source) override;
    bool AddDropTarget(IDragDropTarget* target) override;
    bool RemoveDropTarget(IDragDropTarget* target) override;
    void InvalidateRect(const Core::C2DRectangle& rectangle) override { InvalidateInParent(rectangle, true); }
    void Invalidate() override;
    void SetCursor(const CCursor* cursor) override;
    CCursor* GetCursor() override { return m_cursor; }
    // Every widget of a tree answers the root's host widget.
    IWidget* GetParentWidget() override;
    // The position in the host widget.
    Core::C2DPoint GetAbsolutePosition() override;
    Core::IEventProvider& GetAuxiliaryEvent() override { return Rare().absolutePositionChanged; }

    // ILightWidget
    IInputManager* GetInputManager() override;
    void SetParent(ILightWidget* parent, int owned, ILightWidget* after) override;
    void SetHost(IWidget* hostWidget, IInputManager* inputManager) override;
    Core::C2DPoint& GetScreenPosition(Core::C2DPoint& out) override;
    Core::IEventProvider& GetShownChangedEvent() override { return Rare().shownChanged; }
    void NotifyShownChanged() override;
    void NotifyAbsolutePositionChanged() override;
    ILightWidget* GetParent() override { return m_parent; }
    void AddChild(ILightWidget* child, int owned, ILightWidget* after) override;
    int RemoveChild(ILightWidget* child) override;
    void RemoveAllChildren() override;
    Core::I2WaysIterator<ILightWidget>* CreateChildrenIterator() override;
    Graphics::I2DGraphics* GetGraphics() override { return GetWidgetGraphics(); }
    Graphics::I2DGraphics* GetRecursiveGraphics() override;
    IKeyboardTarget* GetKeyboardTarget() override;
    IMouseTarget* GetMouseTarget() override;
    IDragDropSource* GetDragSourceAt(const Core::C2DPoint& point) override;
    IDragDropTarget* GetDropTargetAt(const Core::C2DPoint& point) override;
    EWidgetState GetWidgetState() override { return m_state; }
    Core::IEventProvider& GetWidgetStateChangedEvent() override { return Rare().state.GetValueChangedEvent(); }
    const Core::TIConstValue<EWidgetState>& GetWidgetStateValue() override { return Rare().state; }
    void SetCacheEnabled(bool enabled) override;
    bool IsCacheEnabled() override;
    void SetDrawingMode(int mode) override;
    int GetDrawingMode() override { return m_drawingMode; }

    // The light widget's children, for the host's walks (lowest first).
    std::size_t GetChildCount() const { return m_children.size(); }
    ILightWidget* GetChildAt(std::size_t index) const { return m_children[index]->GetObject(); }

    class CRecursiveGraphics;
    class CLightMouseTarget;
    class CLightKeyboardTarget;

protected:
    // Called by the derived class once its graphics exists, and before it goes.
    void ConnectGraphics();
    void DisconnectGraphics();

    void InvalidateInParent(const Core::C2DRectangle& rectangle, bool fireEvents);
    void InvalidateOwnArea();
    void UpdateWidgetState();
    void OnGraphicsSizeChanged();

private:
    using Record = Core::TOwnership<ILightWidget>;

    void ApplyHostScale(IWidget* oldParentWidget);
    void MoveRegistrations(IInputManager* from, IInputManager* to);
    void RegisterOwn(IInputManager& manager, bool used);

    std::vector<Record*> m_children;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_mouseSensitive = true;
    Core::C2DPoint m_position;
    double m_opacity = 1.0;
    int m_drawingMode = 2;
    EWidgetState m_state = kWidgetStateNormal;
    CCursor* m_cursor = nullptr;
    ILightWidget* m_parent = nullptr;
    IWidget* m_hostWidget = nullptr;
    IInputManager* m_inputManager = nullptr;
    mutable Core::CEventProvider m_sizeChanged;
    // What most widgets of a skin never use: the events nobody listens to (input,
    // state, visibility, redraw, invalidated rectangles), the state as a value to
    // follow, and the drag sources and drop targets. Made on the first request of
    // one of them and kept with the widget from then on. Until then nobody
    // listens, so there is nothing to notify, and there is nothing to drag.
    struct SRareEvents
    {
        explicit SRareEvents(EWidgetState current) : state(current) {}
        Core::TValue<EWidgetState, Core::CEventProvider> state;
        Core::TArgEventProvider<const Core::C2DRectangle&> rectInvalidated;
        Core::CEventProvider visibilityChanged;
        Core::CEventProvider redrawRequested;
        Core::CEventProvider absolutePositionChanged;
        Core::CEventProvider shownChanged;
        Core::CEventProvider enabledChanged;
        Core::CEventProvider mouseOverChanged;
        Core::CEventProvider focusChanged;
        Core::CEventProvider opacityChanged;
        Core::TArgEventProvider<const Core::C2DPoint&> mouseHover;
        Core::TArgEventProvider<const Core::C2DPoint&> mouseMove;
        Core::TArgEventProvider<const IMouseEvent&> mouseButton;
        Core::TArgEventProvider<const IMouseEvent&> mouseDoubleClick;
        Core::TArgEventProvider<const IMouseWheelEvent&> mouseWheel;
        Core::TArgEventProvider<const IEvent&> events;
        CKeyEventsManager keyDownManager;
        CKeyEventsManager keyUpManager;
        std::list<IDragDropSource*> dragSources;
        std::list<IDragDropTarget*> dropTargets;
    };
    SRareEvents& Rare() const
    {
        if (!m_rare)
            m_rare = std::make_unique<SRareEvents>(m_state);
        return *m_rare;
    }
    // The flag the input parts hold while an inner handler runs: made on the first
    // such run, cleared by the destructor.
    std::shared_ptr<bool> AliveFlag()
    {
        if (!m_alive)
            m_alive = std::make_shared<bool>(true);
        return m_alive;
    }
    mutable std::unique_ptr<SRareEvents> m_rare;
    CKeyboardTarget m_innerKeyboardTarget{nullptr};
    CMouseTarget m_innerMouseTarget{nullptr};
    CLightMouseTarget* m_mouseTarget;
    CLightKeyboardTarget* m_keyboardTarget;
    CRecursiveGraphics* m_recursiveGraphics = nullptr;
    bool m_acceptFocus = true;
    bool m_yieldsFocus = true;
    Core::TArgCommand<CLightWidget, const Core::C2DRectangle&> m_invalidateCommand;
    Core::TCommand<CLightWidget> m_sizeChangedCommand;
    Core::C2DSize m_lastSize;
    bool m_childrenBusy = false;
    bool m_dying = false;
    // Cleared by the destructor; the input parts check it after each inner handler.
    std::shared_ptr<bool> m_alive;

    friend class CRecursiveGraphics;
    friend class CLightMouseTarget;
    friend class CLightKeyboardTarget;
    void InvalidateFromGraphics(const Core::C2DRectangle& rectangle) { InvalidateRect(rectangle); }
};

// Whether `widget` is `ancestor` or lies below it.
bool IsSameOrDescendant(ILightWidget* widget, ILightWidget* ancestor);

} // namespace Orvel::GUI
