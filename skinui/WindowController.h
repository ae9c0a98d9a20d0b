#pragma once

// CWindowController: the controller of one top-level window that a skin declares.
// It opens the window (creating it and, through its own open list, the native
// windows declared inside it), hides it, applies its modality to the owner,
// keeps its position (x and y, unset at 2^53) across closings unless told to
// forget it, and tells the objects that the skin publishes for the window when
// the window is shown or closed, moved by the user or placed by the skin.
//
// The controller does nothing until the enclosing open list runs its command
// (GetOpenCommand), which marks it opened; before that, SetOpen only sets the
// window's visibility. When the native window is destroyed it returns to that
// state, so that the next opening creates the window and its children again.
// Disconnect ends its work for good. GUI thread only.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/Connect.h"
#include "skinui/SkinWidgetOpenList.h"

namespace Orvel::GUI
{
class IWindow;
}

namespace Orvel::AppEngine
{

class CWindowController : public virtual Core::IDisconnect
{
public:
    // The unset position.
    static constexpr double kUnset = 9007199254740992.0;

    // The window is not owned (null gives an inert controller).
    explicit CWindowController(GUI::IWindow* window);
    ~CWindowController() override;
    CWindowController(const CWindowController&) = delete;
    CWindowController& operator=(const CWindowController&) = delete;

    // Opening an opened controller creates the window when needed, runs the open
    // list, applies the stored position and keeps the window on the virtual screen;
    // then the owner is disabled exactly while a modal window is shown, and the
    // window's visibility is set. Closing a window that was placed, with
    // reset-position-on-close, forgets the position; a window never shown keeps
    // the position it was given.
    void SetOpen(bool open);
    // Shown: 0 without a window.
    bool IsOpen() const;
    void SetModal(bool modal);
    bool IsModal() const { return m_modal; }
    // A coordinate is set while it is below 2^53. An opened, shown window moves at
    // once (no changed event: only a move that ends elsewhere than the value is
    // reported, by the moved handler); otherwise the changed event fires.
    void SetX(double x);
    void SetY(double y);
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    void SetResetPositionOnClose(bool reset) { m_resetPositionOnClose = reset; }
    bool GetResetPositionOnClose() const { return m_resetPositionOnClose; }
    void SetTitle(const char* title);
    const char* GetTitle() const;

    Core::IEventProvider& GetXChangedEvent() { return m_xChanged; }
    Core::IEventProvider& GetYChangedEvent() { return m_yChanged; }
    Core::IEventProvider& GetShownChangedEvent() { return m_shownChanged; }

    // The list of the window's own opening and of what is declared inside it.
    CWidgetOpenList& GetOpenList() { return m_openList; }
    // A new command for the enclosing open list: marks the controller opened,
    // opens or hides the window as its visibility says and answers whether the
    // window has a native window afterwards (true without a window).
    Core::TIReturnCommand<bool>* MakeOpenCommand();
    bool IsOpened() const { return m_opened; }
    GUI::IWindow* GetWindow() const { return m_window; }

    // Stops listening to the window and forgets it.
    void Disconnect() override;

private:
    bool RunOpenCommand();
    // Moves an opened, created, shown window to the stored position; false when it
    // cannot be moved now.
    bool MoveAtOnce();
    void ApplyStoredPosition();
    void ForgetPosition();
    void ApplyOwnerState(bool open);
    void OnMoved();
    void OnVisibilityChanged();
    void OnDestroyed();

    CWidgetOpenList m_openList;
    bool m_resetPositionOnClose = false;
    Core::CEventProvider m_xChanged;
    Core::CEventProvider m_yChanged;
    Core::CEventProvider m_shownChanged;
    bool m_modal = false;
    GUI::IWindow* m_window = nullptr;
    Core::TCommand<CWindowController> m_destroyedListener{this, &CWindowController::OnDestroyed};
    Core::TCommand<CWindowController> m_visibilityListener{this, &CWindowController::OnVisibilityChanged};
    Core::TCommand<CWindowController> m_movedListener{this, &CWindowController::OnMoved};
    bool m_opened = false;
    double m_x = kUnset;
    double m_y = kUnset;
    bool m_placed = false;
    bool m_shownNotification = true;
    bool m_moving = false;
};

} // namespace Orvel::AppEngine
