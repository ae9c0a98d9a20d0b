/*
 * Routes native window events into a tree of light widgets that have no windows themselves. Mouse
 * and touch events are hit-tested from the root or sent to the capture holder, then translated to
 * that widget's coordinates, while keys go to the focused widget. The input manager holds the
 * shared focus and capture pointers, and the mouse target holds the hovered one. Handlers may
 * remove widgets while an event is being delivered, so ForgetWidget clears these pointers and
 * several routes check them again after a call. Size and enabled state pass between host and root
 * through events, with comparisons on the host's side that end the loop.
 */
#include "gui/core/light/LightWidgetAdapter.h"

#include "graphics/drawing/DrawInterfaces.h"
#include "gui/core/light/LightWidgetAdapterDragDrop.h"
#include "gui/core/light/LightWidgetRouting.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <functional>

namespace Orvel::GUI
{

namespace
{
// The event getters are not const, so the cast lets handlers that receive a const event read the
// position.
Core::C2DPoint PositionOf(const IMouseEvent& event)
{
    return const_cast<IMouseEvent&>(event).GetPosition();
}

bool IsAnyButtonDown(const IMouseEvent& event)
{
    return const_cast<IMouseEvent&>(event).IsAnyButtonDown();
}

// Whether the point (host coordinates) lies inside the widget's own content.
bool HitsOwnContent(ILightWidget& widget, const Core::C2DPoint& hostPoint)
{
    // The widget's hit test works in its own coordinates. With the widget at (100, 50), the host
    // point (90, 60) becomes (-10, 10).
    const Core::C2DPoint origin = widget.GetAbsolutePosition();
    return widget.HitTest(Core::C2DPoint{hostPoint.x - origin.x, hostPoint.y - origin.y});
}

// Searches depth first and stops at the first match. A hidden widget rules out its whole subtree,
// but a disabled or insensitive one does not: its children are still asked.
bool AnySensitive(ILightWidget& widget)
{
    if (!widget.IsVisible())
        return false;
    if (widget.IsEnabled() && widget.GetMouseSensitive())
        return true;
    // The iterator is created for this call and owned here, so each level of the recursion frees
    // its own.
    std::unique_ptr<Core::I2WaysIterator<ILightWidget>> children(widget.CreateChildrenIterator());
    for (children->First(); !children->IsEnd(); children->Next())
        if (AnySensitive(children->GetCurrent()))
            return true;
    return false;
}
} // namespace

// --- The events of the native window -------------------------------------------------

class CLightWidgetAdapter::CEventsTarget : public CWidgetEventsTarget
{
public:
    // Chained in front of the widget's ordinary events target: each handler does the host's part
    // first and then passes the event on to the base class.
    CEventsTarget(CLightWidgetAdapter* host, IWidgetEventsTarget* next)
        : CWidgetEventsTarget(next), m_host(host)
    {
    }

    void OnSize(const ISizeEvent& event) override
    {
        // Resizing the root's graphics raises its size event, which comes back through FollowSize.
        // The comparison there stops the round trip once both sizes agree.
        if (ILightWidget* content = m_host->GetContent())
            if (Graphics::I2DGraphics* graphics = content->GetWidgetGraphics())
                graphics->SetSize(const_cast<ISizeEvent&>(event).GetSize());
        CWidgetEventsTarget::OnSize(event);
    }
    void OnEnable(const IEnableEvent& event) override
    {
        if (ILightWidget* content = m_host->GetContent())
            content->SetEnabled(const_cast<IEnableEvent&>(event).IsEnabled());
        CWidgetEventsTarget::OnEnable(event);
    }
    void OnDestroy(const IEvent& event) override
    {
        // Focus and hover are dropped before the base class handles the destruction, so that the
        // focused light widget still gets its lost notice and no hovered widget outlives the
        // window.
        m_host->m_inputManager->SetFocus(nullptr);
        m_host->m_mouseTarget->ForgetHovered();
        CWidgetEventsTarget::OnDestroy(event);
    }

private:
    CLightWidgetAdapter* m_host;
};

// --- Host ------------------------------------------------------------------------------

CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* content, bool owned)
    : m_content(content, owned), m_inputManager(std::make_unique<CInputManager>(this, content)),
      m_mouseTarget(std::make_unique<CMouseTarget>(content, m_inputManager.get())),
      m_keyboardTarget(std::make_unique<CKeyboardTarget>(m_inputManager.get())),
      m_eventsTarget(std::make_unique<CEventsTarget>(this, &CWidget::GetEventsTarget())),
      m_sizeFollower(this, &CLightWidgetAdapter::FollowSize),
      m_enabledFollower(this, &CLightWidgetAdapter::FollowEnabled)
{
    // No offscreen of its own: every window paints into its top-level's back buffer,
    // which is shown only when the frame's painting is done and keeps the last frame,
    // so a second buffer would only cost its memory and a copy of each frame. A skin
    // may still ask for one (offscreen_type).
    SetOffscreenMode(0);
    if (content == nullptr)
        return;
    // The tree needs the host and the input manager before anything below can raise an event that
    // leads back here.
    content->SetHost(this, m_inputManager.get());
    content->GetEnabledChangedEvent().AddListener(&m_enabledFollower);
    if (Graphics::I2DGraphics* graphics = content->GetWidgetGraphics())
    {
        // The event reports later changes only, so the current size is copied once by hand right
        // after connecting. The enabled state is handled the same way below.
        graphics->GetSizeChangedEvent().Connect(&m_sizeFollower);
        SetSize(graphics->GetSize());
    }
    SetEnabled(content->IsEnabled());
}

// The order matters. The followers are disconnected first so that detaching the root cannot call
// back into a half-destroyed host. The root is then detached while the input manager still exists,
// the helpers go next, and the content goes last.
CLightWidgetAdapter::~CLightWidgetAdapter()
{
    if (ILightWidget* content = GetContent())
    {
        if (Graphics::I2DGraphics* graphics = content->GetWidgetGraphics())
            graphics->GetSizeChangedEvent().Disconnect(&m_sizeFollower);
        content->GetEnabledChangedEvent().Disconnect(&m_enabledFollower);
        content->SetParent(nullptr, 0, nullptr);
    }
    // Both targets keep a raw pointer to the input manager, so they go before it. The input
    // manager in turn unregisters its drag objects from the host, which must happen while the host
    // is still whole.
    m_keyboardTarget.reset();
    m_mouseTarget.reset();
    m_inputManager.reset();
    // Releases the root only after everything that points to it is gone. Owned content is deleted
    // here.
    m_content.Set(nullptr, false);
}

// Runs when the root's graphics change size. Setting the host's size leads to OnSize, which sets
// the graphics again, so an equal size must end the exchange here.
void CLightWidgetAdapter::FollowSize()
{
    if (ILightWidget* content = GetContent())
        if (Graphics::I2DGraphics* graphics = content->GetWidgetGraphics())
            if (graphics->GetSize() != GetSize())
                SetSize(graphics->GetSize());
}

// Counterpart of OnEnable: the root's state is copied to the host only when the two differ, which
// keeps the two directions from calling each other endlessly.
void CLightWidgetAdapter::FollowEnabled()
{
    if (ILightWidget* content = GetContent(); content != nullptr && content->IsEnabled() != IsEnabled())
        SetEnabled(content->IsEnabled());
}

void CLightWidgetAdapter::ClearContent()
{
    // Focus goes first, while the focused widget still exists to receive its lost notice. The
    // hovered widget is forgotten without a leave event.
    m_inputManager->SetFocus(nullptr);
    m_mouseTarget->ForgetHovered();
    if (ILightWidget* content = GetContent())
        content->RemoveAllChildren();
}

bool CLightWidgetAdapter::CreateNative(const IWidget& parent)
{
    return CreateGenericChildWindowIn(parent, false, true, 0);
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetDrawSurface()
{
    ILightWidget* content = GetContent();
    return content != nullptr ? content->GetRecursiveGraphics() : nullptr;
}

IMouseTarget& CLightWidgetAdapter::GetMouseTarget()
{
    return *m_mouseTarget;
}

IKeyboardTarget& CLightWidgetAdapter::GetKeyboardTarget()
{
    return *m_keyboardTarget;
}

IWidgetEventsTarget& CLightWidgetAdapter::GetEventsTarget()
{
    return *m_eventsTarget;
}

// A sensitive host is not enough: some light widget must accept the point too. Empty areas of the
// tree therefore do not count as a hit.
bool CLightWidgetAdapter::HitTestClient(const Core::C2DPoint& clientPoint)
{
    ILightWidget* content = GetContent();
    return GetMouseSensitive() && content != nullptr && MouseHitTest(*content, clientPoint) != nullptr;
}

// The native capture is already gone, so only the light widget's record is cleared. The holder is
// not notified from here.
void CLightWidgetAdapter::OnCaptureLost()
{
    m_inputManager->SetMouseCapture(nullptr);
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
    if (ILightWidget* content = GetContent())
        content->SetMouseSensitive(sensitive);
    // The flag is kept apart from the root's state, because GetMouseSensitive falls back to
    // searching the tree when it is false. A host set insensitive still reports true if a visible,
    // enabled descendant is sensitive.
    m_ownMouseSensitive = sensitive;
    CWidget::SetMouseSensitive(sensitive);
}

bool CLightWidgetAdapter::GetMouseSensitive()
{
    if (m_ownMouseSensitive)
        return true;
    ILightWidget* content = GetContent();
    return content != nullptr && content->IsShown() && AnySensitive(*content);
}

// Both levels must agree: the host has to yield, and so does the focused light widget if there is
// one. With no light focus the host's answer stands alone.
bool CLightWidgetAdapter::GetYieldsFocus()
{
    if (!CWidget::GetYieldsFocus())
        return false;
    if (ILightWidget* focus = m_inputManager->GetFocus())
        return focus->GetYieldsFocus();
    return true;
}

void CLightWidgetAdapter::SetCursor(const CCursor* cursor)
{
    if (ILightWidget* content = GetContent())
        content->SetCursor(cursor);
}

CCursor* CLightWidgetAdapter::GetCursor()
{
    // With nothing hovered the result is null, even if SetCursor has given the root a cursor.
    ILightWidget* hovered = m_mouseTarget->GetHovered();
    return hovered != nullptr ? hovered->GetCursor() : nullptr;
}

// --- Input manager ---------------------------------------------------------------------

CLightWidgetAdapter::CInputManager::CInputManager(CLightWidgetAdapter* host, ILightWidget* content)
    : m_host(host), m_content(content)
{
}

CLightWidgetAdapter::CInputManager::~CInputManager()
{
    // The host keeps registered raw pointers to the drag objects, so they are withdrawn before the
    // unique pointers delete them.
    if (m_dragSource)
        m_host->RemoveDragSource(m_dragSource.get());
    if (m_dropTarget)
        m_host->RemoveDropTarget(m_dropTarget.get());
}

// Returns the previous focus. The new one is recorded before any notice is sent, so a handler that
// asks for the focus during the change already sees the new state.
ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
    ILightWidget* old = m_focus;
    m_focus = widget;
    CDummyEvent notice;
    if (old != nullptr && old != widget)
        old->GetKeyboardTarget()->OnFocusLost(notice);
    // When the host lacks the focus, it is requested and the widget's gained notice arrives
    // through CKeyboardTarget::OnFocusGained, which reads m_focus. When the host already has it,
    // no native change will come, so the widget is told directly. Clearing the light focus also
    // gives up the host's.
    if (m_host->HasFocus() != (widget != nullptr))
        m_host->SetFocus(widget != nullptr);
    else if (widget != nullptr)
        widget->GetKeyboardTarget()->OnFocusGained(notice);
    return old;
}

void CLightWidgetAdapter::CInputManager::ApplyAutoFocus(const Core::C2DPoint& point)
{
    // Auto focus must not move the keyboard during a mouse capture or pull it into a window that
    // is not active.
    if (m_host->GetNativeHandle() == nullptr || m_host->HasMouseCapture() || !IsWindowActive(*m_host))
        return;
    if (m_content == nullptr)
        return;
    ILightWidget* widget = MouseHitTest(*m_content, point, true);
    if (widget != nullptr && widget->GetAutoFocus() && CanTakeFocusFromFocusedWidget())
        widget->SetFocus(true);
}

void CLightWidgetAdapter::CInputManager::UpdateAutoFocus()
{
    if (!m_host->IsMouseOver())
        return;
    ApplyAutoFocusAtPointer();
}

void CLightWidgetAdapter::CInputManager::ApplyAutoFocusAtPointer()
{
    if (m_host->HasMouseCapture() || m_host->GetNativeHandle() == nullptr)
        return;
    // The pointer position is in screen coordinates and is converted in place to the host's client
    // area, which is what the hit test expects.
    Core::C2DPoint point = GetCursorPosUnaware();
    ScreenToClientLogical(m_host->GetNativeHandle(), point);
    ApplyAutoFocus(point);
}

// In an active window, or one without a native handle, the focus gets the wheel after auto focus
// has had its chance, and it may still be null. In an inactive window the widget under the pointer
// is returned and the focus is left as it was.
ILightWidget* CLightWidgetAdapter::CInputManager::WheelTarget()
{
    if (m_host->GetNativeHandle() == nullptr || IsWindowActive(*m_host))
    {
        ApplyAutoFocusAtPointer();
        return m_focus;
    }
    // The branch above has returned for a missing handle, so the handle is valid from here on. A
    // held capture means that the wheel turns nothing.
    if (m_content == nullptr || m_host->HasMouseCapture())
        return nullptr;
    Core::C2DPoint point = GetCursorPosUnaware();
    ScreenToClientLogical(m_host->GetNativeHandle(), point);
    ILightWidget* widget = MouseHitTest(*m_content, point, true);
    return widget != nullptr && widget->GetAutoFocus() ? widget : nullptr;
}

// Only records the holder and returns the previous one. The native capture is neither taken nor
// released, and no widget is notified.
ILightWidget* CLightWidgetAdapter::CInputManager::SetMouseCapture(ILightWidget* widget)
{
    ILightWidget* old = m_capture;
    m_capture = widget;
    return old;
}

void CLightWidgetAdapter::CInputManager::EnableDragSources(bool used)
{
    if (used)
    {
        // One drag source serves the whole tree, and the users are counted. With two users it is
        // created and registered at the first call, stays after one leaves, and goes when the
        // count returns to 0.
        if (++m_dragSourceUsers == 1)
        {
            m_dragSource = std::make_unique<CLightWidgetAdapterDragSource>(m_content);
            m_host->AddDragSource(m_dragSource.get());
        }
        return;
    }
    // A surplus release is ignored, so the count never becomes negative.
    if (m_dragSourceUsers == 0)
        return;
    if (--m_dragSourceUsers == 0 && m_dragSource)
    {
        m_host->RemoveDragSource(m_dragSource.get());
        m_dragSource.reset();
    }
}

// Two counts work together: m_dropTypeUsers counts all registrations and decides how long the drop
// target lives, while UpdateType counts them per type. If two widgets register the same type and
// one withdraws, the target stays and still accepts that type.
void CLightWidgetAdapter::CInputManager::EnableDropType(const char* type, bool used)
{
    if (used)
    {
        ++m_dropTypeUsers;
        if (m_dropTypeUsers == 1 || !m_dropTarget)
            m_dropTarget = std::make_unique<CLightWidgetAdapterDropTarget>(m_content);
        else
            m_host->RemoveDropTarget(m_dropTarget.get());
        // Registered again so that the system layer reads the new type list.
        m_dropTarget->UpdateType(type, true);
        m_host->AddDropTarget(m_dropTarget.get());
        return;
    }
    if (m_dropTypeUsers == 0 || !m_dropTarget)
        return;
    --m_dropTypeUsers;
    // Withdrawn before the type list changes, and registered again below only if some registration
    // remains.
    m_host->RemoveDropTarget(m_dropTarget.get());
    if (m_dropTypeUsers == 0)
    {
        m_dropTarget.reset();
        return;
    }
    m_dropTarget->UpdateType(type, false);
    m_host->AddDropTarget(m_dropTarget.get());
}

// To be called before the widget goes away, since the focus still gets a notice here. Each pointer
// is tested against the whole subtree: removing a panel also clears a focused box inside it.
void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    if (IsSameOrDescendant(m_focus, widget))
    {
        // m_focus is cleared before the notice, so a handler that sets or reads the focus does not
        // meet the departing widget. Unlike SetFocus, this leaves the host's native focus alone.
        ILightWidget* focus = m_focus;
        m_focus = nullptr;
        CDummyEvent notice;
        focus->GetKeyboardTarget()->OnFocusLost(notice);
    }
    if (IsSameOrDescendant(m_capture, widget))
        m_capture = nullptr;
    // The host's destructor resets the mouse target before the input manager, so it can already be
    // null here.
    if (m_host->m_mouseTarget)
        m_host->m_mouseTarget->ForgetWidget(widget);
    // One widget may hold several touches, so every entry is checked.
    std::erase_if(m_touchCaptures,
                  [widget](const auto& entry) { return IsSameOrDescendant(entry.second, widget); });
    if (m_dragSource)
        m_dragSource->ForgetWidget(widget);
    if (m_dropTarget)
        m_dropTarget->ForgetWidget(widget);
}

// Works per touch id, so two fingers can hold two different widgets at once, independently of the
// mouse capture.
ILightWidget* CLightWidgetAdapter::CInputManager::SetTouchCapture(ILightWidget* widget, std::uint64_t touchId)
{
    auto found = m_touchCaptures.find(touchId);
    ILightWidget* old = found != m_touchCaptures.end() ? found->second : nullptr;
    if (widget == nullptr)
    {
        if (found != m_touchCaptures.end())
            m_touchCaptures.erase(found);
    }
    else
    {
        m_touchCaptures[touchId] = widget;
    }
    return old;
}

ILightWidget* CLightWidgetAdapter::CInputManager::GetTouchCapture(std::uint64_t touchId)
{
    auto found = m_touchCaptures.find(touchId);
    return found != m_touchCaptures.end() ? found->second : nullptr;
}

// --- Mouse routing ---------------------------------------------------------------------

void CLightWidgetAdapter::CMouseTarget::ForgetWidget(ILightWidget* widget)
{
    if (IsSameOrDescendant(m_hovered, widget))
        m_hovered = nullptr;
}

// Pressing a widget that does not take the focus can still focus another one found at the same
// point.
void CLightWidgetAdapter::CMouseTarget::FocusAfterPress(ILightWidget* pressed, const Core::C2DPoint& point)
{
    // A widget that accepts the focus takes it in its own press handler.
    if (pressed == nullptr || pressed->GetAcceptFocus())
        return;
    if (ILightWidget* focusable = MouseHitTest(*m_content, point, true))
        focusable->SetFocus(true);
}

void CLightWidgetAdapter::CMouseTarget::Press(const IMouseEvent& event, bool left)
{
    const Core::C2DPoint point = PositionOf(event);
    ILightWidget* widget = MouseHitTest(*m_content, point);
    // The capture is set before the handler runs, so that a handler can replace or release it, and
    // so that ForgetWidget can clear it if the widget is removed. A press on nothing clears the
    // previous capture.
    m_inputManager->SetMouseCapture(widget);
    if (widget != nullptr)
    {
        CTranslatedMouseEvent translated(event, *widget);
        if (left)
            widget->GetMouseTarget()->OnLeftButtonDown(translated);
        else
            widget->GetMouseTarget()->OnRightButtonDown(translated);
    }
    // The press may have removed the widget; the capture then forgot it.
    if (widget != nullptr && m_inputManager->GetMouseCapture() == widget)
        FocusAfterPress(widget, point);
}

// The button-up goes to the capture holder wherever the pointer is. Without a holder it goes to
// the widget under the pointer, which gets no click because it did not receive the press.
void CLightWidgetAdapter::CMouseTarget::Release(const IMouseEvent& event, bool left)
{
    ILightWidget* capture = m_inputManager->GetMouseCapture();
    ILightWidget* widget = capture != nullptr ? capture : MouseHitTest(*m_content, PositionOf(event));
    if (widget != nullptr)
    {
        CTranslatedMouseEvent translated(event, *widget);
        IMouseTarget* target = widget->GetMouseTarget();
        if (left)
            target->OnLeftButtonUp(translated);
        else
            target->OnRightButtonUp(translated);
        // The click follows the button-up only if the holder still has the capture. A handler that
        // removed the widget or gave up the capture thereby cancels the click, and target is not
        // used again.
        if (widget == capture && m_inputManager->GetMouseCapture() == capture)
        {
            if (left)
                target->OnLeftClick(translated);
            else
                target->OnRightClick(translated);
        }
    }
    // The capture lasts until the last button is up. With left and right both held, releasing the
    // left one keeps it for the right.
    if (!IsAnyButtonDown(event))
        m_inputManager->SetMouseCapture(nullptr);
}

void CLightWidgetAdapter::CMouseTarget::OnLeftDoubleClick(const IMouseEvent& event)
{
    if (ILightWidget* widget = MouseHitTest(*m_content, PositionOf(event)))
    {
        CTranslatedMouseEvent translated(event, *widget);
        widget->GetMouseTarget()->OnLeftDoubleClick(translated);
    }
}

void CLightWidgetAdapter::CMouseTarget::OnRightDoubleClick(const IMouseEvent& event)
{
    // A capture holder takes precedence over the widget under the pointer.
    ILightWidget* widget = m_inputManager->GetMouseCapture();
    if (widget == nullptr)
        widget = MouseHitTest(*m_content, PositionOf(event));
    if (widget != nullptr)
    {
        CTranslatedMouseEvent translated(event, *widget);
        widget->GetMouseTarget()->OnRightDoubleClick(translated);
    }
}

void CLightWidgetAdapter::CMouseTarget::OnMouseHover(const IMouseEvent& event)
{
    if (ILightWidget* widget = MouseHitTest(*m_content, PositionOf(event)))
    {
        CTranslatedMouseEvent translated(event, *widget);
        widget->GetMouseTarget()->OnMouseHover(translated);
    }
}

void CLightWidgetAdapter::CMouseTarget::OnMouseEnter(const IMouseEvent& event)
{
    // Whatever was hovered before the pointer left the window is dropped without a leave event,
    // and the search starts afresh.
    m_hovered = nullptr;
    const Core::C2DPoint point = PositionOf(event);
    ILightWidget* widget = MouseHitTest(*m_content, point);
    if (widget == nullptr)
        return;
    CTranslatedMouseEvent translated(event, *widget);
    widget->GetMouseTarget()->OnMouseEnter(translated);
    m_hovered = widget;
    if (!widget->GetAcceptFocus())
        m_inputManager->ApplyAutoFocus(point);
}

// Turns one native move into enter, move and leave events for the light widgets. While a capture
// is held, the holder is the only target, so other widgets under the pointer are not entered.
void CLightWidgetAdapter::CMouseTarget::OnMouseMove(const IMouseEvent& event)
{
    const Core::C2DPoint point = PositionOf(event);
    ILightWidget* capture = m_inputManager->GetMouseCapture();
    ILightWidget* target = capture != nullptr ? capture : MouseHitTest(*m_content, point);
    // True only when a capture holder exists and the pointer is off its content. Such a holder
    // still gets moves but does not count as hovered.
    const bool outsideCapture = target != nullptr && target == capture && !HitsOwnContent(*target, point);
    if (outsideCapture && target->IsMouseOver())
    {
        CTranslatedMouseEvent translated(event, *target);
        target->GetMouseTarget()->OnMouseLeave(translated);
        m_hovered = nullptr;
        // A holder that left its tree meanwhile was forgotten: it gets nothing more.
        if (m_inputManager->GetMouseCapture() != target)
            return;
    }
    if (m_hovered != nullptr && m_hovered != target)
    {
        // The old widget gets an event with only the native data, since the position belongs to
        // the new target. m_hovered is cleared before the call so that the handler does not find
        // itself still hovered.
        CNativeOnlyEvent bare(const_cast<IMouseEvent&>(event).GetNativeEvent());
        ILightWidget* left = m_hovered;
        m_hovered = nullptr;
        left->GetMouseTarget()->OnMouseLeave(bare);
    }
    // Any other hovered widget was cleared above, so m_hovered equals target here and target
    // cannot be null.
    if (m_hovered != nullptr)
    {
        CTranslatedMouseEvent translated(event, *target);
        target->GetMouseTarget()->OnMouseMove(translated);
        return;
    }
    if (target == nullptr)
        return;
    CTranslatedMouseEvent translated(event, *target);
    // Outside its content the holder gets the move without an enter, and m_hovered stays null
    // until the pointer returns.
    if (outsideCapture)
    {
        target->GetMouseTarget()->OnMouseMove(translated);
        return;
    }
    m_hovered = target;
    target->GetMouseTarget()->OnMouseEnter(translated);
}

void CLightWidgetAdapter::CMouseTarget::OnMouseLeave(const IEvent& event)
{
    ILightWidget* content = m_content;
    IWidget* native = content != nullptr ? content->GetParentWidget() : nullptr;
    // While the native widget holds the capture, a drag may continue outside the window, so the
    // light capture is kept. Otherwise it ends with the leave.
    if (native == nullptr || !native->HasMouseCapture())
        m_inputManager->SetMouseCapture(nullptr);
    if (ILightWidget* hovered = m_hovered)
    {
        m_hovered = nullptr;
        hovered->GetMouseTarget()->OnMouseLeave(event);
    }
}

// Drags go to the capture holder alone. Take a plain rectangular holder at (100, 50): a drag to
// (90, 60) is local (-10, 10), so it gets the drag and then a leave. A later drag to (105, 60) is
// local (5, 10), so it gets an enter and then the drag.
bool CLightWidgetAdapter::CMouseTarget::OnMouseDrag(const IMouseEvent& event)
{
    ILightWidget* holder = m_inputManager->GetMouseCapture();
    if (holder == nullptr)
        return false;
    const Core::C2DPoint point = PositionOf(event);
    CTranslatedMouseEvent translated(event, *holder);
    if (m_hovered == nullptr && HitsOwnContent(*holder, point))
    {
        m_hovered = holder;
        holder->GetMouseTarget()->OnMouseEnter(translated);
        // The enter handler may have removed the holder or passed the capture on. The drag is then
        // reported as unhandled.
        if (m_inputManager->GetMouseCapture() != holder)
            return false;
    }
    const bool handled = holder->GetMouseTarget()->OnMouseDrag(translated);
    // The capture is compared first, so a holder that was removed by its drag handler is not
    // touched again.
    if (m_hovered != nullptr && m_inputManager->GetMouseCapture() == holder && holder->IsMouseOver() &&
        !HitsOwnContent(*holder, point))
    {
        holder->GetMouseTarget()->OnMouseLeave(translated);
        m_hovered = nullptr;
    }
    return handled;
}

// The wheel turns what is under the pointer. In the active window it goes to the focus,
// which follows the pointer onto the widgets that take it on entering; a window that had
// lost its focus while the pointer stayed still (to a box that opened under the pointer
// and closed again) has none: the widget under the pointer takes it first, as on
// entering. A window that is not active (the keyboard is another window's, maybe
// another program's) gets the wheel all the same, as X and desktops give it to the
// window under the pointer: the widget under the pointer that takes the focus on entering
// turns without taking it, so that the keyboard stays where the user left it.
void CLightWidgetAdapter::CMouseTarget::OnMouseWheel(const IMouseWheelEvent& event)
{
    if (ILightWidget* target = m_inputManager->WheelTarget())
        target->GetMouseTarget()->OnMouseWheel(event);
}

void CLightWidgetAdapter::CMouseTarget::OnTouchDown(const IMultiTouchEvent& event)
{
    const Core::C2DPoint point = const_cast<IMultiTouchEvent&>(event).GetPosition();
    const std::uint64_t id = const_cast<IMultiTouchEvent&>(event).GetTouchId();
    ILightWidget* widget = MouseHitTest(*m_content, point);
    // Recorded before the handler runs, so the following moves and the release reach the same
    // widget. A touch on nothing erases any entry left under this id.
    m_inputManager->SetTouchCapture(widget, id);
    if (widget == nullptr)
        return;
    if (IMultiTouchTarget* touch = widget->GetMouseTarget()->GetMultiTouchTarget())
    {
        CTranslatedMultiTouchEvent translated(event, *widget);
        touch->OnTouchDown(translated);
    }
    // The capture test comes first because the touch handler may have removed the widget. Focus
    // then follows the same rule as after a mouse press.
    if (m_inputManager->GetTouchCapture(id) == widget && !widget->GetAcceptFocus())
        if (ILightWidget* focusable = MouseHitTest(*m_content, point, true))
            focusable->SetFocus(true);
}

bool CLightWidgetAdapter::CMouseTarget::OnTouchMove(const IMultiTouchEvent& event)
{
    // Moves follow the widget that took the touch down, not the one now under the finger.
    ILightWidget* widget = m_inputManager->GetTouchCapture(const_cast<IMultiTouchEvent&>(event).GetTouchId());
    if (widget == nullptr)
        return false;
    IMultiTouchTarget* touch = widget->GetMouseTarget()->GetMultiTouchTarget();
    if (touch == nullptr)
        return false;
    CTranslatedMultiTouchEvent translated(event, *widget);
    return touch->OnTouchMove(translated);
}

void CLightWidgetAdapter::CMouseTarget::OnTouchUp(const IMultiTouchEvent& event)
{
    const std::uint64_t id = const_cast<IMultiTouchEvent&>(event).GetTouchId();
    if (ILightWidget* widget = m_inputManager->GetTouchCapture(id))
        if (IMultiTouchTarget* touch = widget->GetMouseTarget()->GetMultiTouchTarget())
        {
            CTranslatedMultiTouchEvent translated(event, *widget);
            touch->OnTouchUp(translated);
        }
    // The entry goes even when the widget has no touch target, so finished touches do not pile up
    // in the map.
    m_inputManager->SetTouchCapture(nullptr, id);
}

void CLightWidgetAdapter::CMouseTarget::OnTouchCancel(const IMultiTouchBaseEvent& event)
{
    const std::uint64_t id = const_cast<IMultiTouchBaseEvent&>(event).GetTouchId();
    if (ILightWidget* widget = m_inputManager->GetTouchCapture(id))
        if (IMultiTouchTarget* touch = widget->GetMouseTarget()->GetMultiTouchTarget())
            touch->OnTouchCancel(event);
    m_inputManager->SetTouchCapture(nullptr, id);
}

// --- Keyboard routing ------------------------------------------------------------------

IKeyboardTarget* CLightWidgetAdapter::CKeyboardTarget::Focused()
{
    // Looked up anew for each event, because an earlier handler may have moved the focus. Without
    // a focus the callers drop the event.
    ILightWidget* focus = m_inputManager->GetFocus();
    return focus != nullptr ? focus->GetKeyboardTarget() : nullptr;
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyDown(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = Focused())
        target->OnKeyDown(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnKeyUp(const IKeyEvent& event)
{
    if (IKeyboardTarget* target = Focused())
        target->OnKeyUp(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnHotKey(const IHotKeyEvent& event)
{
    if (IKeyboardTarget* target = Focused())
        target->OnHotKey(event);
}

bool CLightWidgetAdapter::CKeyboardTarget::IsKeyHandled(const IKeyEvent& event)
{
    IKeyboardTarget* target = Focused();
    return target != nullptr && target->IsKeyHandled(event);
}

// Completes SetFocus: when the host had to take the native focus first, the widget recorded there
// gets its notice here.
void CLightWidgetAdapter::CKeyboardTarget::OnFocusGained(const IEvent& event)
{
    if (IKeyboardTarget* target = Focused())
        target->OnFocusGained(event);
}

void CLightWidgetAdapter::CKeyboardTarget::OnFocusLost(const IEvent&)
{
    // SetFocus sends the focused widget its own notice, so the native event is not forwarded. The
    // focus is forgotten, not saved for the window's next activation.
    m_inputManager->SetFocus(nullptr);
    m_inputManager->SetMouseCapture(nullptr);
}

} // namespace Orvel::GUI
