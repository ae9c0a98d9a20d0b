#pragma once

// The root of every framework top-level window: the window's state (visibility,
// enabled flag, position, size, opacity, title) kept both before the native window
// exists and while it does, changes forwarded to the native window, and the window's
// event providers. Message handling, modal loops, timers and the invoker are the
// window base's (the operations left abstract here). GUI thread only.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "gui/core/application/DefaultButtonManager.h"
#include "gui/core/events/WidgetInterfaces.h"

#include <string>

namespace Orvel::GUI
{

class CWindowRoot : public virtual IWindow, public virtual IWindowProc
{
public:
    CWindowRoot();
    // Empties the default-button manager and deletes an owned content.
    ~CWindowRoot() override;
    CWindowRoot(const CWindowRoot&) = delete;
    CWindowRoot& operator=(const CWindowRoot&) = delete;

    virtual void SetHideOnClose(bool hide) { m_hideOnClose = hide; }
    virtual Core::IEventProvider& GetSpareEvent() { return m_spare; }

    // IConstEnable, IEnable
    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChanged; }
    void SetEnabled(bool enabled) override;
    // IConst2DSize, I2DSize: the outer size in DPI-independent units; {0, 0} before
    // the native window exists (the stored size is what creation uses).
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;

    // IObject
    WinUi::HWND GetOwnerHandle() override;
    void SetVisible(bool visible) override;
    bool IsVisible() override { return m_visible; }
    bool IsShown() override;
    Core::IEventProvider& GetVisibilityChangedEvent() override { return m_visibilityChanged; }
    void SetPosition(const Core::C2DPoint& position) override;
    void MoveBy(const Core::C2DVector& offset) override;
    Core::C2DPoint GetPosition() override;
    void BringToFront() override;
    bool IsTransparent() override;
    void SetFocus(bool focus) override;
    bool HasFocus() override;
    Core::IEventProvider& GetFocusChangedEvent() override { return m_focusChanged; }
    // Clamped to [0, 1].
    void SetOpacity(float opacity) override;
    float GetOpacity() override;
    Core::IEventProvider& GetOpacityChangedEvent() override { return m_opacityChanged; }
    Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() override { return m_events; }

    // ISystemObjectDestroy, ISystemObject
    void DestroyNative() override;
    Core::IEventProvider& GetCreatedEvent() override { return m_created; }
    Core::IEventProvider& GetDestroyedEvent() override { return m_destroyed; }
    bool IsCreated() override { return m_handle != nullptr; }
    Core::C2DSize GetClientSize() override;
    Core::C2DRectangle GetClientArea() override;
    double GetScale() override { return 1.0; }
    void SendNativeMessage(INativeEvent& event) override;

    // IWindow
    WinUi::HWND GetHandle() override { return m_handle; }
    void MakeTopMost() override;
    Core::IEventProvider& GetClosedByUserEvent() override { return m_closedByUser; }
    Core::IEventProvider& GetMovedEvent() override { return m_moved; }
    void SetTitle(const char* title) override;
    const char* GetTitle() override;
    CDefaultButtonManager& GetDefaultButtonManager() override { return m_defaultButtons; }
    void SetCloseOnEscape(bool close) override { m_closeOnEscape = close; }

protected:
    // The window base attaches and detaches the native window.
    void SetHandle(WinUi::HWND handle) { m_handle = handle; }
    // Resizes the window so that its client area is the content's size.
    void ResizeToContent();

    // Stored state that creation applies.
    const Core::C2DSize& GetStoredSize() const { return m_size; }
    const Core::C2DPoint& GetStoredPosition() const { return m_position; }
    float GetStoredOpacity() const { return m_opacity; }
    const std::string& GetStoredTitle() const { return m_title; }
    bool GetCloseOnEscape() const { return m_closeOnEscape; }
    bool GetHideOnClose() const { return m_hideOnClose; }
    void SetClosedByUser(bool closed) { m_closedByUser_ = closed; }
    // The enabled flag as the native window reports it (WM_ENABLE), without events.
    void StoreEnabled(bool enabled) { m_enabled = enabled; }
    bool IsClosedByUser() const { return m_closedByUser_; }

    Core::TOwnership<IWidget> m_content{nullptr, false};
    Core::TCommand<CWindowRoot> m_contentSizeListener{this, &CWindowRoot::ResizeToContent};

private:
    WinUi::HWND m_handle = nullptr;
    Core::CEventProvider m_created;
    Core::CEventProvider m_destroyed;
    Core::CEventProvider m_spare;
    mutable Core::CEventProvider m_sizeChanged;
    Core::CEventProvider m_focusChanged;
    Core::CEventProvider m_opacityChanged;
    mutable Core::CEventProvider m_enabledChanged;
    Core::CEventProvider m_visibilityChanged;
    Core::CEventProvider m_closedByUser;
    Core::CEventProvider m_moved;
    Core::TArgEventProvider<const IEvent&> m_events;
    std::string m_title;
    bool m_enabled = true;
    mutable Core::C2DSize m_size;
    bool m_visible = true;
    Core::C2DPoint m_position;
    float m_opacity = 1.0f;
    CDefaultButtonManager m_defaultButtons;
    bool m_closeOnEscape = false;
    bool m_closedByUser_ = false;
    bool m_hideOnClose = false;
};

} // namespace Orvel::GUI
