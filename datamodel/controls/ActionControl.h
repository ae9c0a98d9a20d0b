#pragma once

// The binding of a widget to an action of the model: it follows the action's enabled
// state and the name of its description, and tracks the button's press as a gesture
// (its capture face). It never runs the action itself; the widgets do, through the
// action's Execute. The action is not owned. GUI thread only.

#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel::Controls
{

class CActionControl : public CCapture,
                       public virtual Core::TIConnect<Objects::IConstAction>,
                       public virtual Core::IConstEnable,
                       public virtual Core::IDisconnect
{
public:
    // Binds the action (may be null) at once.
    explicit CActionControl(Objects::IConstAction* action = nullptr);
    // Ends a press in progress (its release event fires), then unbinds.
    ~CActionControl() override;
    CActionControl(const CActionControl&) = delete;
    CActionControl& operator=(const CActionControl&) = delete;

    // Binds another action (or none). Binding an action fires the action-changed
    // event, then the enabled-changed event when the enabled answer changed, then the
    // info-changed event; unbinding fires nothing. A press in progress is released
    // (its release event fires) before another action, or none, is bound.
    void Bind(Objects::IConstAction* action);
    void Connect(Objects::IConstAction& action) override { Bind(&action); }
    void Disconnect() override { Bind(nullptr); }

    // The bound action's answer; false without one.
    bool IsEnabled() const override;
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    Objects::IConstAction* GetAction() const { return m_action; }
    Core::IEventProvider& GetActionChangedEvent() const { return m_actionChangedEvent; }
    // Fires when the bound action's description (its name) changes.
    Core::IEventProvider& GetInfoChangedEvent() const { return m_infoChangedEvent; }

private:
    void OnEnabledChanged() { m_enabledChangedEvent.Notify(); }
    void OnInfoChanged() { m_infoChangedEvent.Notify(); }

    Core::TCommand<CActionControl> m_enabledListener{this, &CActionControl::OnEnabledChanged};
    Core::TCommand<CActionControl> m_infoListener{this, &CActionControl::OnInfoChanged};
    Objects::IConstAction* m_action = nullptr;
    mutable Core::CEventProvider m_actionChangedEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    mutable Core::CEventProvider m_infoChangedEvent;
};

} // namespace Orvel::DataModel::Controls
