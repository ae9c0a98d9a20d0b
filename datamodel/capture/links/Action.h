#pragma once

// Actions: named, describable commands that controls (buttons, menu items,
// triggers) run, and that can be switched on and off. Executing reports the
// running state through an event. Single-thread objects of the model's
// thread: no lock; events run on the thread that calls Execute or SetEnabled.
//
// Also CCallbackHelper, the scoped registration of a listener on an event.

#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/capture/base/Connect.h"
#include "datamodel/description/ObjectInfo.h"

namespace Orvel::Graphics
{
class I2DGraphics;
}

namespace Orvel::DataModel::Objects
{

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    // A graphics to show with the action; null when it has none.
    virtual Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstObjectInfo, public virtual IObjectInfo, public virtual IConstActionInfo
{
public:
    // The previous graphics is deleted when it was owned and differs from the
    // new one. Fires no event.
    virtual void SetGraphics(Graphics::I2DGraphics* graphics, bool owned) = 0;
};

// How owned graphics objects are deleted: the graphics subsystem installs its
// deleter once at start-up, since this layer cannot see the graphics classes.
// Until one is installed, owned graphics are not deleted.
using ActionGraphicsDeleter = void (*)(Graphics::I2DGraphics* graphics);
void SetActionGraphicsDeleter(ActionGraphicsDeleter deleter);

class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
    explicit CActionInfo(const char* name = nullptr, const char* description = nullptr,
                         Graphics::I2DGraphics* graphics = nullptr, bool owned = false);
    CActionInfo(const CActionInfo&) = delete;
    CActionInfo& operator=(const CActionInfo&) = delete;
    // Deletes the graphics when owned.
    ~CActionInfo() override;

    Graphics::I2DGraphics* GetGraphics() const override { return m_graphics; }
    void SetGraphics(Graphics::I2DGraphics* graphics, bool owned) override;

private:
    Graphics::I2DGraphics* m_graphics = nullptr;
    bool m_ownsGraphics = false;
};

// A read-only action can still be executed; it cannot be switched.
class IConstAction : public virtual Core::ICommand, public virtual Core::IConstEnable
{
public:
    // True while an Execute of the action is in progress on the stack.
    virtual bool IsRunning() const = 0;
    // Fires when the outermost Execute begins (IsRunning true) and when it ends
    // (IsRunning false); nested executions fire nothing.
    virtual Core::IEventProvider& GetRunningChangedEvent() const = 0;
    virtual const IConstActionInfo& GetActionInfo() const = 0;
};

class IAction : public virtual Core::ICommand,
                public virtual Core::IConstEnable,
                public virtual Core::IEnable,
                public virtual IConstAction
{
};

class IConstActionWrapper : public virtual IAction,
                            public virtual Core::ICommand,
                            public virtual Core::IConstEnable,
                            public virtual Core::IEnable,
                            public virtual Core::IDisconnect
{
};

// An action over a command. Enabled and idle after construction. Execute does
// nothing while disabled or without a command (the enabled state is tested on
// entry only).
class CAction : public virtual IConstActionWrapper
{
public:
    // The command may be null; with `owned` the action deletes it.
    explicit CAction(Core::ICommand* command = nullptr, bool owned = false);
    CAction(const CAction&) = delete;
    CAction& operator=(const CAction&) = delete;
    ~CAction() override = default;

    void Execute() override;

    bool IsRunning() const override { return m_runDepth != 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChangedEvent; }
    const IConstActionInfo& GetActionInfo() const override { return m_info; }
    // The writable description, for the action's creator.
    IActionInfo& GetWritableActionInfo() { return m_info; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // Fires on a change, with the new state already readable.
    void SetEnabled(bool enabled) override;

    // Drops the command (deleting it when owned); Execute then does nothing.
    void Disconnect() override;
    // Replaces the command; the previous one is deleted when owned, not null and
    // different from the new one.
    void SetCommand(Core::ICommand* command, bool owned);

protected:
    // For an action whose work outlasts Execute: +1 keeps it running after
    // Execute returns, -1 when that work ends. The running-change event fires
    // when the count leaves or reaches zero; it never goes below zero, so a
    // stray end changes nothing.
    void AddRunningCount(int delta);

private:
    CActionInfo m_info;
    int m_runDepth = 0;
    mutable Core::CEventProvider m_runningChangedEvent;
    Core::TOwnership<Core::ICommand> m_command;
    mutable Core::CEventProvider m_enabledChangedEvent;
    bool m_enabled = true;
};

} // namespace Orvel::DataModel::Objects

namespace Orvel::CoreUtilities
{

// Keeps a listener registered on an event for its own lifetime: constructing
// adds the listener, destroying removes it (without deleting it). Neither the
// event nor the listener is owned; both must outlive the helper.
class CCallbackHelper
{
public:
    CCallbackHelper(Core::IEventProvider& event, Core::ICommand* listener);
    CCallbackHelper(const CCallbackHelper&) = delete;
    CCallbackHelper& operator=(const CCallbackHelper&) = delete;
    virtual ~CCallbackHelper();

private:
    Core::IEventProvider* m_event;
    Core::ICommand* m_listener;
};

} // namespace Orvel::CoreUtilities

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::Objects::IConstAction, "IConstAction",
                        "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
