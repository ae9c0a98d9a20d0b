/*
 * Implements a widget that draws and takes input through a native host widget. Light widgets form
 * a tree: the root stores the host and its input manager, and the others find both by climbing
 * their parent links. Invalidated rectangles climb the same links, shifted and clipped for each
 * parent, until the root asks the host to repaint. The input manager holds focus, capture and the
 * drag-and-drop registrations, so SetParent, SetHost and the destructor make it forget the widget
 * and move the registrations of the subtree. Parent and child each keep a link to the other, and a
 * busy flag stops the mutual calls that keep the two in step.
 */
#include "gui/core/light/LightWidget.h"

#include "core/base/StdIterators.h"
#include "graphics/surface/Cursor.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/light/LightWidgetParts.h"
#include "gui/core/native/WidgetRoot.h"
#include "gui/dialogs/WindowUtilities.h"

#include <algorithm>
#include <memory>

namespace Orvel::GUI
{

namespace
{
// Lets the child iterator hand out widgets although the list stores ownership records.
struct CRecordConverter
{
    static ILightWidget& Convert(Core::TOwnership<ILightWidget>* record) { return *record->GetObject(); }
};

using ChildrenIterator =
    Core::TStd2WaysIterator<ILightWidget, std::vector<Core::TOwnership<ILightWidget>*>, CRecordConverter>;

// Each call makes the target build a new iterator, which is deleted here; a null one counts as no
// types.
template <typename Function>
void ForEachType(const IDragDropTarget& target, Function function)
{
    std::unique_ptr<Core::IConstValueIterator<const char*>> types(target.BuildSupportedTypesIterator());
    if (!types)
        return;
    for (types->First(); !types->IsEnd(); types->Next())
        function(types->GetCurrent());
}

// Takes the child out of its parent light widget. The child's link is cut before the
// parent is told, so the parent's removal sees a child that no longer names it.
void LeaveParent(ILightWidget* child, ILightWidget*& parent)
{
    if (parent == nullptr)
        return;
    // The parameter refers to the child's own link, so the old parent must be saved before the
    // link is cleared.
    ILightWidget* oldParent = parent;
    parent = nullptr;
    oldParent->RemoveChild(child);
}
} // namespace

// A widget counts as its own descendant. A null widget gives false, even when the ancestor is null
// too.
bool IsSameOrDescendant(ILightWidget* widget, ILightWidget* ancestor)
{
    for (ILightWidget* w = widget; w != nullptr; w = w->GetParent())
        if (w == ancestor)
            return true;
    return false;
}

CLightWidget::CLightWidget()
    : m_mouseTarget(nullptr), m_keyboardTarget(nullptr),
      m_invalidateCommand(this, &CLightWidget::InvalidateFromGraphics),
      m_sizeChangedCommand(this, &CLightWidget::OnGraphicsSizeChanged)
{
    // Constructed last: InvalidateInParent tells it of each invalidated rectangle.
    m_recursiveGraphics = new CRecursiveGraphics(this);
}

CLightWidget::~CLightWidget()
{
    // The derived part is gone: from here on the size is the last one known.
    m_dying = true;
    if (m_alive)
        *m_alive = false;
    // A widget that goes while attached must leave no trace in its host: not as the
    // focus, capture, hovered or touch widget, and not in the registration counts.
    if (IInputManager* manager = GetInputManager())
    {
        // The subtree leaves the host with this widget, before the children go.
        MoveRegistrations(manager, nullptr);
        manager->ForgetWidget(this);
    }
    // Must follow the manager lookup above: a widget with a parent reaches its manager through
    // m_parent, which this call clears.
    LeaveParent(this, m_parent);
    // Runs while m_recursiveGraphics still exists, because removing children invalidates the
    // rectangles they covered.
    RemoveAllChildren();
    delete m_cursor;
    m_cursor = nullptr;
    delete m_recursiveGraphics;
    m_recursiveGraphics = nullptr;
    delete m_keyboardTarget;
    delete m_mouseTarget;
}

void CLightWidget::ConnectGraphics()
{
    Graphics::I2DGraphics* graphics = GetWidgetGraphics();
    if (graphics == nullptr)
        return;
    // Graphics without this interface report size changes alone.
    if (auto* invalidating = dynamic_cast<IInvalidatingGraphics*>(graphics))
        invalidating->GetInvalidateEvent().AddListener(&m_invalidateCommand);
    graphics->GetSizeChangedEvent().Connect(&m_sizeChangedCommand);
    // Recorded now so that the first size change knows which old area to invalidate.
    m_lastSize = graphics->GetSize();
}

// Asks for the graphics again instead of remembering it, so it must run while GetWidgetGraphics
// still returns the object that ConnectGraphics listened to.
void CLightWidget::DisconnectGraphics()
{
    Graphics::I2DGraphics* graphics = GetWidgetGraphics();
    if (graphics == nullptr)
        return;
    if (auto* invalidating = dynamic_cast<IInvalidatingGraphics*>(graphics))
        invalidating->GetInvalidateEvent().Disconnect(&m_invalidateCommand);
    graphics->GetSizeChangedEvent().Disconnect(&m_sizeChangedCommand);
}

// --- Geometry, visibility and state -------------------------------------------------

Core::C2DSize CLightWidget::GetSize() const
{
    // The parent's RemoveChild asks for the size during destruction, to invalidate the area the
    // widget leaves.
    if (m_dying)
        return m_lastSize;
    auto* graphics = const_cast<CLightWidget*>(this)->GetWidgetGraphics();
    // Without graphics the size is zero, and InvalidateInParent then has nothing to do.
    return graphics != nullptr ? graphics->GetSize() : Core::C2DSize{};
}

void CLightWidget::SetSize(const Core::C2DSize& size)
{
    if (Graphics::I2DGraphics* graphics = GetWidgetGraphics())
        graphics->SetSize(size);
}

void CLightWidget::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // The state is brought up to date before listeners hear of the change, so they read the new
    // one.
    UpdateWidgetState();
    if (m_rare)
        m_rare->enabledChanged.Notify();
    if (IInputManager* manager = GetInputManager())
        manager->UpdateAutoFocus();
}

WinUi::HWND CLightWidget::GetOwnerHandle()
{
    IWidget* host = GetParentWidget();
    return host != nullptr ? host->GetOwnerHandle() : nullptr;
}

WinUi::HWND CLightWidget::GetTopLevelHandle()
{
    IWidget* host = GetParentWidget();
    return host != nullptr ? GetTopLevelOfHandle(host->GetNativeHandle()) : nullptr;
}

void CLightWidget::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // InvalidateInParent tells the parent nothing while m_visible is false. A widget being hidden
    // must therefore invalidate before the flag changes, and one being shown after it.
    if (m_visible)
        InvalidateOwnArea();
    m_visible = visible;
    if (visible)
        InvalidateOwnArea();
    if (m_rare)
        m_rare->visibilityChanged.Notify();
    NotifyShownChanged();
    if (IInputManager* manager = GetInputManager())
        manager->UpdateAutoFocus();
}

// True when this widget and its ancestors are visible and the host is shown; a tree without a host
// is not shown.
bool CLightWidget::IsShown()
{
    if (!m_visible)
        return false;
    if (m_parent != nullptr)
        return m_parent->IsShown();
    IWidget* host = GetParentWidget();
    return host != nullptr && host->IsShown();
}

void CLightWidget::SetPosition(const Core::C2DPoint& position)
{
    if (position == m_position)
        return;
    const bool visibleNow = m_visible;
    // Invalidates the old place, then the new one. A 10 by 10 child moved from (0,0) to (20,0)
    // marks (0,0,10,10) and then (20,0,10,10) in its parent, within the parent's bounds.
    if (visibleNow)
        InvalidateOwnArea();
    m_position = position;
    if (visibleNow)
        InvalidateOwnArea();
    // Sent for hidden widgets too, since their absolute position changes all the same.
    NotifyAbsolutePositionChanged();
    if (visibleNow)
        if (IInputManager* manager = GetInputManager())
            manager->UpdateAutoFocus();
}

void CLightWidget::MoveBy(const Core::C2DVector& offset)
{
    if (offset.x == 0 && offset.y == 0)
        return;
    SetPosition(Core::C2DPoint{m_position.x + offset.x, m_position.y + offset.y});
}

void CLightWidget::BringToFront()
{
    if (m_parent == nullptr)
        return;
    // RemoveChild clears m_parent, so the parent is kept in a local for the second call.
    ILightWidget* parent = m_parent;
    // The returned ownership goes back in with AddChild, so an owned widget stays owned. A null
    // `after` puts it at the end of the list. In between the widget is detached, and the input
    // manager is told to forget it.
    const int owned = parent->RemoveChild(this);
    parent->AddChild(this, owned, nullptr);
}

bool CLightWidget::IsTransparent()
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    // One reason is enough. The answer is false just when the graphics has no alpha (or is
    // missing), the opacity is 1 and the drawing mode is 2.
    return (graphics != nullptr && graphics->HasAlpha()) || GetOpacity() < 1.0f || m_drawingMode != 2;
}

void CLightWidget::SetFocus(bool focus)
{
    IInputManager* manager = GetInputManager();
    // A widget that does not accept focus ignores the call in both directions, so focus it already
    // holds is not given up here.
    if (!m_acceptFocus || manager == nullptr)
        return;
    if (focus)
        manager->SetFocus(this);
    else if (manager->GetFocus() == this)
        manager->SetFocus(nullptr);
}

bool CLightWidget::HasFocus()
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->GetFocus() == this;
}

void CLightWidget::SetOpacity(float opacity)
{
    // Clamps to 0..1 before comparing, so setting 1.7 on a widget at 1.0 becomes 1.0 and causes
    // neither a repaint nor a notification.
    double value = opacity <= 0.0f ? 0.0 : (opacity >= 1.0f ? 1.0 : double(opacity));
    if (value == m_opacity)
        return;
    m_opacity = value;
    InvalidateOwnArea();
    if (m_rare)
        m_rare->opacityChanged.Notify();
}

void CLightWidget::SetAutoFocus(bool autoFocus)
{
    if (autoFocus == GetAutoFocus())
        return;
    // Called for its side effect: it creates m_mouseTarget, which the next line uses.
    GetMouseTarget();
    m_mouseTarget->autoFocus = autoFocus;
    // With the pointer already over the widget, focus is taken now instead of waiting for the
    // pointer to enter again.
    if (autoFocus && IsMouseOver() && CanTakeFocusFromFocusedWidget())
        SetFocus(true);
}

bool CLightWidget::GetAutoFocus()
{
    return m_mouseTarget != nullptr && m_mouseTarget->autoFocus;
}

bool CLightWidget::IsMouseOver()
{
    return m_mouseTarget != nullptr && m_mouseTarget->mouseOver;
}

bool CLightWidget::HasMouseCapture()
{
    IInputManager* manager = GetInputManager();
    return manager != nullptr && manager->HasMouseCapture(this);
}

bool CLightWidget::HitTest(const Core::C2DPoint& point)
{
    Graphics::I2DGraphics* graphics = GetGraphics();
    if (graphics == nullptr)
        return false;
    const Core::C2DSize size = graphics->GetSize();
    // The right and bottom edges lie outside: with a width of 10, x = 9 can hit and x = 10 cannot.
    // Points inside the bounds are then left to the graphics, which may refuse them.
    if (point.x < 0 || point.y < 0 || point.x >= size.width || point.y >= size.height)
        return false;
    return graphics->HitTest(point);
}

Core::TIArgEventProvider<const IKeyEvent&>& CLightWidget::GetKeyPressedEvent(const IKeyEventFilter* filter)
{
    return *Rare().keyDownManager.GetEvent(filter);
}

Core::TIArgEventProvider<const IKeyEvent&>& CLightWidget::GetKeyReleasedEvent(const IKeyEventFilter* filter)
{
    return *Rare().keyUpManager.GetEvent(filter);
}

void CLightWidget::Invalidate()
{
    InvalidateRect(Core::C2DRectangle{0, 0, GetSize().width, GetSize().height});
}

void CLightWidget::SetCursor(const CCursor* cursor)
{
    delete m_cursor;
    m_cursor = nullptr;
    if (cursor == nullptr)
        return;
    ICursor* copy = cursor->Clone();
    // A clone of another cursor type is deleted again, and the widget is left without a cursor.
    m_cursor = dynamic_cast<CCursor*>(copy);
    if (m_cursor == nullptr)
        delete copy;
}

IWidget* CLightWidget::GetParentWidget()
{
    // Each light parent passes the question upwards, so the answer comes from the root's
    // m_hostWidget, or is null for a detached tree.
    return m_parent != nullptr ? m_parent->GetParentWidget() : m_hostWidget;
}

Core::C2DPoint CLightWidget::GetAbsolutePosition()
{
    // Positions are relative to the parent, so they add up along the chain: (5,5) inside a parent
    // at (10,20) inside a root at (1,1) gives (16,26).
    Core::C2DPoint result = m_position;
    for (ILightWidget* ancestor = m_parent; ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        const Core::C2DPoint p = ancestor->GetPosition();
        result.x += p.x;
        result.y += p.y;
    }
    return result;
}

Core::C2DPoint& CLightWidget::GetScreenPosition(Core::C2DPoint& out)
{
    // Callers get (0,0) while there is no host to convert against.
    out = Core::C2DPoint{0, 0};
    IWidget* host = GetParentWidget();
    if (host == nullptr)
        return out;
    out = GetAbsolutePosition();
    ClientToScreenOfObject(*host, out);
    return out;
}

// Tells the whole subtree, because each descendant's IsShown depends on this widget. A child that
// is hidden itself is notified as well, although its answer stays false.
void CLightWidget::NotifyShownChanged()
{
    if (m_rare)
        m_rare->shownChanged.Notify();
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->GetObject()->NotifyShownChanged();
}

void CLightWidget::NotifyAbsolutePositionChanged()
{
    if (m_rare)
        m_rare->absolutePositionChanged.Notify();
    // The index and the freshly read size keep this loop usable when a listener adds or removes
    // children, which could invalidate a vector iterator.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->GetObject()->NotifyAbsolutePositionChanged();
}

void CLightWidget::SetDrawingMode(int mode)
{
    if (mode == m_drawingMode)
        return;
    m_drawingMode = mode;
    Invalidate();
}

void CLightWidget::SetCacheEnabled(bool enabled)
{
    m_recursiveGraphics->SetCacheEnabled(enabled);
}

bool CLightWidget::IsCacheEnabled()
{
    return m_recursiveGraphics->IsCacheEnabled();
}

Graphics::I2DGraphics* CLightWidget::GetRecursiveGraphics()
{
    return m_recursiveGraphics;
}

IKeyboardTarget* CLightWidget::GetKeyboardTarget()
{
    // Made when input first reaches the widget: most widgets of a skin never
    // take a key or the pointer, and a fresh target holds no state.
    if (m_keyboardTarget == nullptr)
        m_keyboardTarget = new CLightKeyboardTarget(this);
    return m_keyboardTarget;
}

IMouseTarget* CLightWidget::GetMouseTarget()
{
    if (m_mouseTarget == nullptr)
        m_mouseTarget = new CLightMouseTarget(this);
    return m_mouseTarget;
}

// Takes a rectangle in this widget's coordinates. With fireEvents false the parent or host is
// asked to repaint, but the widget's own listeners and recursive graphics hear nothing.
void CLightWidget::InvalidateInParent(const Core::C2DRectangle& rectangle, bool fireEvents)
{
    if (rectangle.width == 0 || rectangle.height == 0)
        return;
    // A hidden widget asks nobody to repaint, yet its listeners below are still told that its
    // content changed.
    if (m_visible)
    {
        if (m_parent == nullptr)
        {
            if (m_hostWidget != nullptr)
                m_hostWidget->InvalidateRect(rectangle);
        }
        else
        {
            const Core::C2DSize parentSize = m_parent->GetSize();
            // For a child at (90,10) in a 100 by 50 parent, the rectangle (0,0,20,20) becomes
            // (90,10,20,20) and is clipped to (90,10,10,20).
            Core::C2DRectangle moved{rectangle.x + m_position.x, rectangle.y + m_position.y, rectangle.width,
                                     rectangle.height};
            Core::C2DRectangle clipped = Core::IntersectRectangles(
                moved, Core::C2DRectangle{0, 0, parentSize.width, parentSize.height});
            // No overlap may leave negative sizes; they become zero, which the first test of this
            // method recognises as nothing to invalidate.
            if (clipped.width <= 0 || clipped.height <= 0)
                clipped = Core::C2DRectangle{clipped.x, clipped.y, 0, 0};
            m_parent->InvalidateRect(clipped);
        }
    }
    if (fireEvents)
    {
        // The recursive graphics hears first, as the widget's own listener.
        if (m_recursiveGraphics != nullptr)
            m_recursiveGraphics->OnRectInvalidated(rectangle);
        if (m_rare)
        {
            m_rare->rectInvalidated.Notify(rectangle);
            m_rare->redrawRequested.Notify();
        }
    }
}

// For changes of place, visibility or opacity: the content stays the same, so the widget's own
// listeners are not told to redraw it.
void CLightWidget::InvalidateOwnArea()
{
    const Core::C2DSize size = GetSize();
    InvalidateInParent(Core::C2DRectangle{0, 0, size.width, size.height}, false);
}

void CLightWidget::UpdateWidgetState()
{
    // The first match wins: disabled, then mouse over, then focused. A focused widget under the
    // pointer shows as mouse over, and a disabled one as disabled whatever else holds.
    EWidgetState state = kWidgetStateNormal;
    if (!m_enabled)
        state = kWidgetStateDisabled;
    else if (IsMouseOver())
        state = kWidgetStateMouseOver;
    else if (HasFocus())
        state = kWidgetStateFocused;
    m_state = state;
    if (m_rare)
        m_rare->state.SetValue(state); // notifies only a change
}

void CLightWidget::OnGraphicsSizeChanged()
{
    // m_lastSize still holds the old size here. Going from 100 by 20 to 50 by 40 invalidates both
    // areas, so the strip the widget gave up is repainted as well. It is updated before listeners
    // are notified.
    InvalidateRect(Core::C2DRectangle{0, 0, m_lastSize.width, m_lastSize.height});
    Invalidate();
    m_lastSize = GetSize();
    m_sizeChanged.Notify();
}

// --- Children ----------------------------------------------------------------------

void CLightWidget::AddChild(ILightWidget* child, int owned, ILightWidget* after)
{
    // AddChild and SetParent call each other, so either can start the attachment. The flag ends
    // the recursion when AddChild began it; SetParent's test for an unchanged parent ends it when
    // SetParent did.
    if (m_childrenBusy || child == nullptr)
        return;
    m_childrenBusy = true;
    child->SetParent(this, owned, after);
    auto existing = std::find_if(m_children.rbegin(), m_children.rend(),
                                 [child](Record* record) { return record->GetObject() == child; });
    if (existing != m_children.rend())
    {
        // Only the flag changes: the record keeps its place.
        (*existing)->Set(child, owned != 0);
    }
    else
    {
        auto position = m_children.end();
        if (after != nullptr && after != child)
        {
            auto found = std::find_if(m_children.begin(), m_children.end(),
                                      [after](Record* record) { return record->GetObject() == after; });
            // With children a, b, c and `after` = a, the new child lands at index 1. A null or
            // unknown `after` leaves it at the end.
            if (found != m_children.end())
                position = found + 1;
        }
        m_children.insert(position, new Record(child, owned != 0));
        child->Invalidate();
    }
    m_childrenBusy = false;
}

// Returns 1 when the list owned the child. The child is not deleted, so the caller then takes over
// its ownership. An unknown child, or a list that is being changed, gives 0.
int CLightWidget::RemoveChild(ILightWidget* child)
{
    if (m_childrenBusy)
        return 0;
    m_childrenBusy = true;
    int result = 0;
    auto found = std::find_if(m_children.begin(), m_children.end(),
                              [child](Record* record) { return record->GetObject() == child; });
    if (found != m_children.end())
    {
        Record* record = *found;
        result = record->IsOwned() ? 1 : 0;
        // Ownership is dropped first, so that deleting the record below leaves the child alive.
        record->Set(child, false);
        m_children.erase(found);
        const Core::C2DPoint position = child->GetPosition();
        const Core::C2DSize size = child->GetSize();
        // Cuts the child's link if it still exists; the child's call back into RemoveChild then
        // stops at the busy flag. When LeaveParent started the removal the link is already null,
        // and this normally returns at once.
        child->SetParent(nullptr, 0, nullptr);
        InvalidateRect(Core::C2DRectangle{position.x, position.y, size.width, size.height});
        delete record;
    }
    m_childrenBusy = false;
    return result;
}

void CLightWidget::RemoveAllChildren()
{
    // The list is taken over first, so that children detaching or dying call back
    // into a list that no longer holds them.
    std::vector<Record*> children;
    children.swap(m_children);
    const bool wasBusy = m_childrenBusy;
    // A child that detaches or dies in the loop calls RemoveChild on this widget, which returns at
    // once while the flag is set.
    m_childrenBusy = true;
    for (Record* record : children)
    {
        ILightWidget* child = record->GetObject();
        const Core::C2DPoint position = child->GetPosition();
        const Core::C2DSize size = child->GetSize();
        InvalidateRect(Core::C2DRectangle{position.x, position.y, size.width, size.height});
        // Children that are not owned live on, so they must lose their link to this parent. Owned
        // ones go with their record, and their destructor cuts the link.
        if (!record->IsOwned())
            child->SetParent(nullptr, 0, nullptr);
        delete record;
    }
    // Restored rather than cleared, in case the call came from within another change of the list.
    m_childrenBusy = wasBusy;
}

Core::I2WaysIterator<ILightWidget>* CLightWidget::CreateChildrenIterator()
{
    return new ChildrenIterator(m_children);
}

// --- Attachment ----------------------------------------------------------------------

IInputManager* CLightWidget::GetInputManager()
{
    return m_parent != nullptr ? m_parent->GetInputManager() : m_inputManager;
}

// Drag sources count once for the widget however many it has, while drop types are registered for
// each target. Two sources and one target with three types make one EnableDragSources call and
// three EnableDropType calls.
void CLightWidget::RegisterOwn(IInputManager& manager, bool used)
{
    if (!m_rare)
        return;
    if (!m_rare->dragSources.empty())
        manager.EnableDragSources(used);
    for (IDragDropTarget* target : m_rare->dropTargets)
        if (target != nullptr)
            ForEachType(*target, [&](const char* type) { manager.EnableDropType(type, used); });
}

void CLightWidget::MoveRegistrations(IInputManager* from, IInputManager* to)
{
    // The whole subtree moves with the widget, so its registrations move too: each
    // manager keeps counts of exactly the widgets it shows.
    if (from == to)
        return;
    // The old manager must get the same registrations back that it was given, so the sources and
    // targets must not change between the two calls.
    if (from != nullptr)
        RegisterOwn(*from, false);
    if (to != nullptr)
        RegisterOwn(*to, true);
    for (std::size_t i = 0; i < m_children.size(); ++i)
        if (auto* child = dynamic_cast<CLightWidget*>(m_children[i]->GetObject()))
            child->MoveRegistrations(from, to);
}

// Runs after the links have changed, with the host from before. The scale is taken over when the
// host is a different one and already has a native window.
void CLightWidget::ApplyHostScale(IWidget* oldParentWidget)
{
    IWidget* newParentWidget = GetParentWidget();
    if (newParentWidget != oldParentWidget && newParentWidget != nullptr &&
        newParentWidget->GetNativeHandle() != nullptr)
        m_recursiveGraphics->SetScale(newParentWidget->GetScale());
}

void CLightWidget::SetParent(ILightWidget* parent, int owned, ILightWidget* after)
{
    // The same parent means nothing to do, with one exception: null on a root that sits in a host
    // detaches it from that host.
    if (parent == m_parent && !(parent == nullptr && m_hostWidget != nullptr))
        return;
    // The old host and manager are read before any link changes, because both are found through
    // those links.
    IWidget* oldParentWidget = GetParentWidget();
    IInputManager* oldManager = GetInputManager();
    if (oldManager != nullptr)
        oldManager->ForgetWidget(this);
    LeaveParent(this, m_parent);
    // Set before AddChild, whose call back into SetParent then sees an unchanged parent and
    // returns.
    m_parent = parent;
    if (parent != nullptr)
        parent->AddChild(this, owned, after);
    // A widget has either a parent or a host of its own. Clearing these makes the lookup below
    // climb through the new parent, or find nothing after a detachment.
    m_hostWidget = nullptr;
    m_inputManager = nullptr;
    IInputManager* newManager = GetInputManager();
    MoveRegistrations(oldManager, newManager);
    if (newManager != nullptr)
        newManager->UpdateAutoFocus();
    ApplyHostScale(oldParentWidget);
}

void CLightWidget::SetHost(IWidget* hostWidget, IInputManager* inputManager)
{
    IWidget* oldParentWidget = GetParentWidget();
    IInputManager* oldManager = GetInputManager();
    if (oldManager != nullptr)
        oldManager->ForgetWidget(this);
    // Leaving the light parent first makes this widget a root, so that GetInputManager below
    // answers with the manager given here.
    LeaveParent(this, m_parent);
    m_hostWidget = hostWidget;
    m_inputManager = inputManager;
    MoveRegistrations(oldManager, GetInputManager());
    ApplyHostScale(oldParentWidget);
}

// --- Drag and drop -------------------------------------------------------------------

bool CLightWidget::AddDragSource(IDragDropSource* source)
{
    std::list<IDragDropSource*>& sources = Rare().dragSources;
    const bool wasEmpty = sources.empty();
    AddDragSourceToList(sources, source);
    // The manager is told when the first source arrives, and in RemoveDragSource when the last one
    // goes, which matches the single registration RegisterOwn makes.
    if (wasEmpty)
        if (IInputManager* manager = GetInputManager())
            manager->EnableDragSources(true);
    return true;
}

bool CLightWidget::RemoveDragSource(IDragDropSource* source)
{
    if (!m_rare)
        return false;
    const bool found = RemoveDragSourceFromList(m_rare->dragSources, source);
    if (found && m_rare->dragSources.empty())
        if (IInputManager* manager = GetInputManager())
            manager->EnableDragSources(false);
    return found;
}

bool CLightWidget::AddDropTarget(IDragDropTarget* target)
{
    AddDropTargetToList(Rare().dropTargets, target);
    // Registered for each target, so two targets that share a type register it twice, and removing
    // one leaves the other's registration in place.
    if (IInputManager* manager = GetInputManager(); manager != nullptr && target != nullptr)
        ForEachType(*target, [&](const char* type) { manager->EnableDropType(type, true); });
    return true;
}

bool CLightWidget::RemoveDropTarget(IDragDropTarget* target)
{
    if (!m_rare)
        return false;
    const bool found = RemoveDropTargetFromList(m_rare->dropTargets, target);
    if (found && target != nullptr)
        if (IInputManager* manager = GetInputManager())
            ForEachType(*target, [&](const char* type) { manager->EnableDropType(type, false); });
    return found;
}

IDragDropSource* CLightWidget::GetDragSourceAt(const Core::C2DPoint& point)
{
    // Without m_rare no source was added. A point outside the widget, or one its graphics does not
    // accept, finds nothing either.
    if (!m_rare || !HitTest(point))
        return nullptr;
    return FindDragSourceAt(m_rare->dragSources, point);
}

IDragDropTarget* CLightWidget::GetDropTargetAt(const Core::C2DPoint& point)
{
    if (!m_rare || !HitTest(point))
        return nullptr;
    return FindDropTargetAt(m_rare->dropTargets, point);
}

} // namespace Orvel::GUI
