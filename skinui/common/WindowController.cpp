/*
 * Controls one window: when it is created, shown and modal, and where it stands. The open command
 * must run before SetOpen can create anything; opening then arms the open list, makes the window,
 * runs the remaining entries and applies the stored position. Window events flow back through the
 * On methods, which update the stored coordinates, notify listeners and, on destruction, prepare
 * the list for another opening. A null m_window means disconnected.
 */
#include "skinui/common/WindowController.h"

#include <cmath>

#include "core/base/NumericCast.h"
#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowInterfaces.h"

namespace Orvel::AppEngine
{

namespace
{

// Negative coordinates count as set; only values from kUnset upwards, and NaN, do not.
bool IsSet(double coordinate)
{
    return coordinate < CWindowController::kUnset;
}

// Half away from zero, then saturated: a stored coordinate may lie far beyond
// the int range (anything below 2^53 counts as set).
int ToPixel(double coordinate)
{
    return Core::SaturatingCast<int>(std::round(coordinate));
}

} // namespace

CWindowController::CWindowController(GUI::IWindow* window) : m_window(window)
{
    // An armed list would run an added sub-list at once, before the window it belongs to exists.
    m_openList.SetArmed(false);
    if (m_window != nullptr)
    {
        m_window->GetDestroyedEvent().AddListener(&m_destroyedListener);
        m_window->GetVisibilityChangedEvent().AddListener(&m_visibilityListener);
        m_window->GetMovedEvent().AddListener(&m_movedListener);
    }
}

CWindowController::~CWindowController()
{
    Disconnect();
}

void CWindowController::Disconnect()
{
    // This makes a second call harmless, which the destructor relies on after an explicit
    // Disconnect.
    if (m_window == nullptr)
        return;
    m_window->GetDestroyedEvent().Disconnect(&m_destroyedListener);
    m_window->GetVisibilityChangedEvent().Disconnect(&m_visibilityListener);
    m_window->GetMovedEvent().Disconnect(&m_movedListener);
    m_window = nullptr;
}

Core::TIReturnCommand<bool>* CWindowController::MakeOpenCommand()
{
    // The command keeps a plain pointer to this controller, so it must not be run after the
    // controller is gone.
    return new Core::TReturnCommand<CWindowController, bool>(this, &CWindowController::RunOpenCommand);
}

bool CWindowController::RunOpenCommand()
{
    // Set first, because SetOpen creates the window only when this flag is true.
    m_opened = true;
    if (m_window == nullptr)
        return true;
    SetOpen(m_window->IsVisible());
    return m_window->GetHandle() != nullptr;
}

void CWindowController::SetOpen(bool open)
{
    if (m_window == nullptr)
        return;
    // Before the open command has run, a request to open only sets the window's visibility, which
    // RunOpenCommand reads later.
    if (open && m_opened)
    {
        if (m_window->GetHandle() == nullptr)
        {
            // Created hidden: the visibility set below is what the skin sees.
            m_shownNotification = false;
            m_window->SetVisible(false);
            m_shownNotification = true;
        }
        m_openList.SetArmed(true);
        m_openList.RunFirstPending();
        // Running an entry may disconnect this controller, hence the repeated null check. Without
        // a handle the remaining entries stay pending.
        if (m_window != nullptr && m_window->GetHandle() != nullptr)
        {
            m_openList.Execute();
            // Must precede the positioning, since OnMoved ignores every move until this is set.
            m_placed = true;
            ApplyStoredPosition();
        }
    }
    if (m_window == nullptr)
        return;
    // On closing, the owner is enabled before the window hides; Windows would otherwise activate
    // some other window in place of a disabled owner.
    if (m_window->GetHandle() != nullptr)
        ApplyOwnerState(open);
    m_window->SetVisible(open);
    if (!open && m_resetPositionOnClose && m_placed)
        ForgetPosition();
}

bool CWindowController::IsOpen() const
{
    return m_window != nullptr && m_window->IsShown();
}

void CWindowController::SetModal(bool modal)
{
    if (modal == m_modal)
        return;
    m_modal = modal;
    if (m_window != nullptr && m_window->GetHandle() != nullptr)
        ApplyOwnerState(m_window->IsShown());
}

void CWindowController::ApplyOwnerState(bool shown)
{
    m_window->SetOwnerDisabled(shown && m_modal);
}

void CWindowController::SetX(double x)
{
    if (x != m_x)
        m_x = x;
    if (!MoveAtOnce())
        m_xChanged.Notify();
}

void CWindowController::SetY(double y)
{
    if (y != m_y)
        m_y = y;
    if (!MoveAtOnce())
        m_yChanged.Notify();
}

void CWindowController::SetTitle(const char* title)
{
    if (m_window != nullptr)
        m_window->SetTitle(title);
}

const char* CWindowController::GetTitle() const
{
    return m_window != nullptr ? m_window->GetTitle() : "";
}

bool CWindowController::MoveAtOnce()
{
    // On false the coordinate merely stays stored, and SetOpen applies it when the window opens.
    if (m_window == nullptr || !m_opened || m_window->GetHandle() == nullptr || !m_window->IsShown())
        return false;
    ApplyStoredPosition();
    return true;
}

void CWindowController::ApplyStoredPosition()
{
    // The intermediate default place must not overwrite a coordinate that is set:
    // the moves are reported once, for where the window ends up.
    const double x = m_x;
    const double y = m_y;
    m_moving = true;
    // Centring supplies the missing axis. With x set to 100 and y unset, the window is centred,
    // then x becomes 100 and y keeps its centred value.
    if (!IsSet(x) || !IsSet(y))
        GUI::CenterWindow(*m_window);
    Core::C2DPoint position = m_window->GetPosition();
    if (IsSet(x))
        position.x = ToPixel(x);
    if (IsSet(y))
        position.y = ToPixel(y);
    const Core::C2DSize size = m_window->GetSize();
    m_window->SetPosition(GUI::FitPositionToVirtualScreen({position.x, position.y, size.width, size.height}));
    // Cleared before the call below, which would otherwise return without reading back the final,
    // possibly fitted, position.
    m_moving = false;
    OnMoved();
}

void CWindowController::ForgetPosition()
{
    // Both coordinates are reset before either notification, so a listener never sees one old and
    // one unset. An axis already unset is not reported, which keeps a repeated call silent.
    const bool xWasSet = IsSet(m_x);
    const bool yWasSet = IsSet(m_y);
    m_x = kUnset;
    m_y = kUnset;
    if (xWasSet)
        m_xChanged.Notify();
    if (yWasSet)
        m_yChanged.Notify();
}

void CWindowController::OnMoved()
{
    if (m_window == nullptr || !m_placed || m_moving)
        return;
    const Core::C2DPoint position = m_window->GetPosition();
    // The stored value becomes the actual pixel: 10.4 placed at 10 is replaced by 10 and reported.
    if (position.x != m_x)
    {
        m_x = position.x;
        m_xChanged.Notify();
    }
    if (position.y != m_y)
    {
        m_y = position.y;
        m_yChanged.Notify();
    }
}

void CWindowController::OnVisibilityChanged()
{
    if (m_window == nullptr)
        return;
    // Also covers a window hidden by other means than SetOpen.
    if (!m_window->IsShown() && m_resetPositionOnClose && m_placed)
        ForgetPosition();
    if (m_shownNotification)
        m_shownChanged.Notify();
}

void CWindowController::OnDestroyed()
{
    // Lets every entry run again for a new window. The stored coordinates are left alone, so a
    // reopened window can return to its place.
    m_openList.ResetOpened();
    m_openList.SetArmed(false);
    m_opened = false;
    m_placed = false;
}

} // namespace Orvel::AppEngine
