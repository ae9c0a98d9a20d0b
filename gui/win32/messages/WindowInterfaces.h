#pragma once

// The shared interfaces of framework windows: the object, system-object and window
// faces, in the order of their operations.

#include "core/threads/Enable.h"
#include "core/base/Geometry.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Core
{
class IEventProvider;
template <typename Arg>
class TIArgEventProvider;
} // namespace Orvel::Core

namespace Orvel::System
{
class ITimerProvider;
class IThreadInvoker;
} // namespace Orvel::System

namespace Orvel::GUI
{

class IEvent;
class INativeEvent;
class IWidget;
class CDefaultButtonManager;

// What windows and widgets share: visibility, position, z-order, focus, opacity and
// the provider of every native message after it was handled.
class IObject : public virtual Core::IEnable,
                public virtual Core::IConstEnable,
                public virtual Graphics::I2DSize,
                public virtual Graphics::IConst2DSize
{
public:
    // The top-level window above this object (a window: its owner).
    virtual WinUi::HWND GetOwnerHandle() = 0;
    virtual void SetVisible(bool visible) = 0;
    // The stored flag.
    virtual bool IsVisible() = 0;
    // Really shown: the window and its owners are visible.
    virtual bool IsShown() = 0;
    virtual Core::IEventProvider& GetVisibilityChangedEvent() = 0;
    // DPI-independent screen units.
    virtual void SetPosition(const Core::C2DPoint& position) = 0;
    virtual void MoveBy(const Core::C2DVector& offset) = 0;
    virtual Core::C2DPoint GetPosition() = 0;
    virtual void BringToFront() = 0;
    // The native window is layered.
    virtual bool IsTransparent() = 0;
    virtual void SetFocus(bool focus) = 0;
    virtual bool HasFocus() = 0;
    virtual Core::IEventProvider& GetFocusChangedEvent() = 0;
    // 0 to 1; other values are clamped.
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() = 0;
    virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;
    virtual Core::TIArgEventProvider<const IEvent&>& GetEventsProvider() = 0;
};

class ISystemObjectDestroy
{
public:
    // Destroys the native window.
    virtual void DestroyNative() = 0;
    virtual ~ISystemObjectDestroy() = default;
};

class ISystemObject : public virtual ISystemObjectDestroy
{
public:
    virtual Core::IEventProvider& GetCreatedEvent() = 0;
    // Fired when the native window is destroyed.
    virtual Core::IEventProvider& GetDestroyedEvent() = 0;
    virtual bool IsCreated() = 0;
    virtual void UpdateNow() = 0;
    // DPI-independent units; {0, 0} without a native window.
    virtual Core::C2DSize GetClientSize() = 0;
    virtual Core::C2DRectangle GetClientArea() = 0;
    virtual System::ITimerProvider& GetTimerProvider() = 0;
    virtual System::IThreadInvoker& GetThreadInvoker() = 0;
    // Window DPI / 96; 1.0 without a native window.
    virtual double GetScale() = 0;
    // Sends the event's message to the native window and stores the answer as its result.
    virtual void SendNativeMessage(INativeEvent& event) = 0;
};

class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    virtual WinUi::HWND GetHandle() = 0;
    virtual void MakeTopMost() = 0;
    virtual Core::IEventProvider& GetClosedByUserEvent() = 0;
    virtual Core::IEventProvider& GetMovedEvent() = 0;
    // UTF-8.
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() = 0;
    virtual IWidget* GetContent() = 0;
    virtual void SetContent(IWidget* content, bool owned) = 0;
    virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
    virtual void SetCloseOnEscape(bool close) = 0;
    virtual void SetOwner(WinUi::HWND owner) = 0;
    virtual void RunModal(bool disableOwner) = 0;
    virtual void EndModal() = 0;
    virtual void SetOwnerDisabled(bool disabled) = 0;
};

class IWindowProc
{
public:
    virtual void WindowProc(INativeEvent& event) = 0;
    virtual ~IWindowProc() = default;
};

} // namespace Orvel::GUI
