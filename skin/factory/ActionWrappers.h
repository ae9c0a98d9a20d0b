#pragma once

// Commands that the model section turns into model actions:
// - COpenUrlFunctionWrapperCommand opens the text of a string object with the
//   desktop's default handler (the "OpenUrl" function action);
// - TActionWrapper<T> makes an action of a member function of any object, its
//   enabled state optionally tied to members of that object; the model uses it
//   over the skin UI's capture interface for "gui.BeginCapture" and
//   "gui.EndCapture", which begin and end a gesture on the whole UI.
// Single-thread objects of the model's thread; the model owns them.

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::AppEngine
{

class COpenUrlFunctionWrapperCommand : public virtual Core::ICommand,
                                       public virtual Core::IDisconnect,
                                       public virtual Core::TIConnect<DataModel::Objects::IConstCaptureString>
{
public:
    COpenUrlFunctionWrapperCommand(const COpenUrlFunctionWrapperCommand&) = delete;
    COpenUrlFunctionWrapperCommand& operator=(const COpenUrlFunctionWrapperCommand&) = delete;

    // Refusals go to the log (not owned; null: none) at level 1.
    explicit COpenUrlFunctionWrapperCommand(Core::IMessageLog* log = nullptr) : m_log(log) {}

    // Opens the text that the string holds now; nothing without a string. The
    // text may come from a script or a network answer, so only http, https,
    // mailto and file URLs and existing files that are not executable are
    // handed over, as the one argument of xdg-open, without a shell; other
    // texts are refused on the log. A text that the desktop cannot open fails
    // silently: the user sees that nothing opened.
    void Execute() override;
    // The string is not owned and must stay until Disconnect or destruction.
    void Connect(DataModel::Objects::IConstCaptureString& url) override;
    void Disconnect() override;

private:
    const Core::TIConstValue<const char*>* m_url = nullptr;
    Core::IMessageLog* const m_log;
};

template <class T>
class TActionWrapper : public virtual DataModel::Objects::IAction
{
public:
    using RunMember = void (T::*)();
    using EnabledGetter = bool (T::*)() const;
    using EnabledSetter = void (T::*)(bool);
    using EnabledEventGetter = Core::IEventProvider& (T::*)() const;

    // The target is not owned and must outlive the wrapper. Each of the
    // enabled members may be null. With an event getter, a change that the
    // target reports fires the wrapper's enabled-changed event.
    TActionWrapper(T* target, RunMember run, EnabledGetter enabledGetter = nullptr,
                   EnabledEventGetter enabledEvent = nullptr, EnabledSetter enabledSetter = nullptr)
        : m_run(target, run), m_target(target), m_enabledGetter(enabledGetter),
          m_enabledSetter(enabledSetter), m_enabledEvent(enabledEvent)
    {
        if (m_enabledEvent != nullptr)
            (m_target->*m_enabledEvent)().AddListener(&m_relay);
    }
    TActionWrapper(const TActionWrapper&) = delete;
    TActionWrapper& operator=(const TActionWrapper&) = delete;
    ~TActionWrapper() override
    {
        if (m_enabledEvent != nullptr)
        {
            Core::ICommand* relay = &m_relay;
            (m_target->*m_enabledEvent)().RemoveListener(relay, false);
        }
    }

    // The target's answer when it has a getter (remembered), else the flag.
    bool IsEnabled() const override
    {
        if (m_enabledGetter != nullptr)
            m_enabled = (m_target->*m_enabledGetter)();
        return m_enabled;
    }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // Runs even while disabled: the enabled state informs the controls that
    // show and trigger the action. Only the outermost run fires the
    // running-changed event, on entry and on exit.
    void Execute() override
    {
        if (++m_running == 1)
            m_runningChangedEvent.Notify();
        m_run.Execute();
        if (--m_running == 0)
            m_runningChangedEvent.Notify();
    }
    bool IsRunning() const override { return m_running != 0; }
    Core::IEventProvider& GetRunningChangedEvent() const override { return m_runningChangedEvent; }
    const DataModel::Objects::IConstActionInfo& GetActionInfo() const override { return m_info; }
    DataModel::Objects::IActionInfo& GetWritableActionInfo() { return m_info; }
    // A change is passed to the target's setter; the wrapper fires its own
    // event unless the target both takes the change and reports it.
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        if (m_enabledSetter != nullptr)
            (m_target->*m_enabledSetter)(enabled);
        if (m_enabledSetter == nullptr || m_enabledEvent == nullptr)
            m_enabledChangedEvent.Notify();
    }

private:
    void RelayEnabledChanged() { m_enabledChangedEvent.Notify(); }

    DataModel::Objects::CActionInfo m_info;
    Core::TCommand<T> m_run;
    T* const m_target;
    const EnabledGetter m_enabledGetter;
    const EnabledSetter m_enabledSetter;
    const EnabledEventGetter m_enabledEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_runningChangedEvent;
    Core::TCommand<TActionWrapper> m_relay{this, &TActionWrapper::RelayEnabledChanged};
    mutable bool m_enabled = true;
    int m_running = 0;
};

} // namespace Orvel::AppEngine
