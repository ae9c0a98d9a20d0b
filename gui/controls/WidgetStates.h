#pragma once

// The look states of the controls, each a value holder that follows a light widget's own
// state: the pushable look (disabled, normal, focus, hover, pushed) of buttons, knobs,
// sliders, switches and pads, and the inactive look (disabled or not) of meters. Drawers
// pick their image from the value and redraw on its change event. GUI thread.

#include "core/Command.h"
#include "core/EventProvider.h"
#include "datamodel/capture/base/Value.h"
#include "datamodel/controls/ControlInterfaces.h"

namespace Orvel::GUI
{

class ILightWidget;

namespace PushableWidget
{
enum EStateValue : int
{
    kDisabled = 0,
    kNormal = 1,
    kFocus = 2,
    kHover = 3,
    kPushed = 4
};
} // namespace PushableWidget

namespace InactiveWidget
{
enum EStateValue : int
{
    kInactive = 0, // the widget is disabled
    kActive = 1
};
} // namespace InactiveWidget

// Disabled wins over pushed, pushed over hover, hover over focus. The value changes (and
// its event fires) only when the computed look differs.
class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue, Core::CEventProvider>,
                             public virtual DataModel::Controls::IUpdate
{
public:
    // Follows `widget` (not owned; it must outlive the state) from now on.
    explicit CPushableWidgetState(ILightWidget* widget);
    ~CPushableWidgetState() override;
    CPushableWidgetState(const CPushableWidgetState&) = delete;
    CPushableWidgetState& operator=(const CPushableWidgetState&) = delete;

    // Recomputes the look from the widget and the pushed flag.
    void Update() override;

    // Set while the control is held down; a change updates the look, then fires the
    // pushed-changed event.
    void SetPushed(bool pushed);
    bool IsPushed() const { return m_pushed; }
    Core::IEventProvider& GetPushedChangedEvent() { return m_pushedChanged; }

private:
    ILightWidget* m_widget;
    bool m_pushed = false;
    Core::CEventProvider m_pushedChanged;
    Core::TCommand<CPushableWidgetState> m_updateCommand{this, &CPushableWidgetState::Update};
};

// kActive while the widget is enabled, kInactive while it is not.
class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue, Core::CEventProvider>,
                             public virtual DataModel::Controls::IUpdate
{
public:
    // Follows `widget` (not owned; it must outlive the state) from now on.
    explicit CInactiveWidgetState(ILightWidget* widget);
    ~CInactiveWidgetState() override;
    CInactiveWidgetState(const CInactiveWidgetState&) = delete;
    CInactiveWidgetState& operator=(const CInactiveWidgetState&) = delete;

    void Update() override;

private:
    ILightWidget* m_widget;
    Core::TCommand<CInactiveWidgetState> m_updateCommand{this, &CInactiveWidgetState::Update};
};

} // namespace Orvel::GUI
