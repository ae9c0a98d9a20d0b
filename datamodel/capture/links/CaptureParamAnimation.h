#pragma once

// A parameter animation: a parameter placed in front of a real one. Values
// written to the animation (by a control, an action, a script) make the real
// parameter glide to them over a duration, through a time link that the
// animation owns (datamodel/capture/links/CaptureParamTimeLink.h); a change made to the real
// parameter by other means is taken over by the animation at once, and stops
// a glide where that change put the parameter.
//
// To everyone else the animation is an ordinary writable parameter with a
// description (a copy of the real parameter's), capture gestures and events.
// A gesture on the animation captures the real parameter at once and
// releases it when the glide has ended.
//
// Threads: writers, the real parameter's events and the timer ticks must come
// on one thread, the timer provider's. No lock. The real parameter, the timer
// provider and the clock are not owned and must outlive their use.

#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/timers/RefreshTime.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/links/CaptureParamTimeLink.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::DataModel::Objects
{

class CCaptureParamAnimation : public virtual TICaptureObjectWrapper<double, IConstParamInfo>,
                               public virtual Core::TIConnect<ICaptureParam>,
                               public virtual Core::IEnable,
                               public virtual IDisconnectAndPause,
                               public virtual System::IRefreshTime
{
public:
    // Enabled, duration 250 ms, refresh period 50 ms; connected to the
    // parameter when one is given. Without a clock, time is read from the
    // high-resolution counter.
    CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* parameter,
                           const IModelClock* clock = nullptr);
    CCaptureParamAnimation(const CCaptureParamAnimation&) = delete;
    CCaptureParamAnimation& operator=(const CCaptureParamAnimation&) = delete;
    ~CCaptureParamAnimation() override;

    // Takes a copy of the parameter's description (keeping this animation's own
    // metadata) and its current value, without moving it. Leaves any parameter
    // connected before.
    void Connect(ICaptureParam& parameter) override;
    void Disconnect() override;

    // The value type forced on the copied description: 0 to 3 replace the
    // parameter's type (0 boolean, 1 integer, 2 real, 3 trigger), it is kept
    // through later description changes; any other value keeps the copied type.
    // Takes effect at the next connection or description change.
    void SetValueType(int type) { m_valueType = type; }
    // Glide duration in ms; a disabled animation keeps it for when it is
    // switched back on.
    void SetDuration(int ms);

    // Off: values written move the parameter in one step (a glide in progress
    // ends at once unless paused).
    void SetEnabled(bool enabled) override;
    bool IsEnabled() const override { return m_animationEnabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }

    // While paused, values written are kept and announced but the parameter
    // does not follow; lifting the pause glides it to the animation's value.
    void Pause(bool paused) override { m_link.Pause(paused); }
    void SetRefreshTime(int periodMs) override { m_link.SetRefreshTime(periodMs); }
    int GetRefreshTime() const override { return m_link.GetRefreshTime(); }

    // Parameter faces. SetValue fires the value-changed event only when the
    // value changed (a NaN counts as equal), and starts a glide.
    double GetValue() const override { return m_value; }
    void SetValue(double value) override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override;
    // Parses with the description's converter and clamps to its range; an
    // unreadable text changes nothing.
    void SetValueFromText(const char* text) override;

    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }
    void Capture() override;
    void Release() override;

    // The parameter being animated; null when unconnected.
    ICaptureParam* GetParameter() const { return m_link.GetTarget(); }

private:
    void OnParameterChanged();
    void OnParameterInfoChanged();
    void CopyParameterInfo(const IConstParamInfo& info);

    CParamInfo m_info{2, 0.0, 0.0, 0.0};
    int m_valueType = -1;
    double m_value = 0.0;
    bool m_captured = false;
    bool m_animationEnabled = true;
    int m_duration = 250;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    mutable Core::CEventProvider m_enabledChangedEvent;
    CCaptureParamTimeLink m_link;
    Core::TCommand<CCaptureParamAnimation> m_parameterChangedCommand{this,
                                                                     &CCaptureParamAnimation::OnParameterChanged};
    Core::TCommand<CCaptureParamAnimation> m_parameterInfoCommand{this,
                                                                  &CCaptureParamAnimation::OnParameterInfoChanged};
    bool m_settingValue = false;
};

} // namespace Orvel::DataModel::Objects
