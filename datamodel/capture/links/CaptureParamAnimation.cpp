/*
 * Turns writes to the animation into glides of a real parameter by making the animation the source
 * of its own time link and the parameter the target. SetValue stores the value and notifies, and
 * the link then moves the parameter tick by tick. Changes made to the parameter come back through
 * OnParameterChanged, which ignores those that arrive during the animation's own write or a step
 * of the link.
 */
#include "datamodel/capture/links/CaptureParamAnimation.h"

#include "datamodel/capture/objects/CaptureObject.h"

namespace Orvel::DataModel::Objects
{

CCaptureParamAnimation::CCaptureParamAnimation(System::ITimerProvider* timers, ICaptureParam* parameter,
                                               const IModelClock* clock)
    : m_link(timers, nullptr, nullptr, clock)
{
    m_link.SetEnabled(true);
    if (parameter != nullptr)
        Connect(*parameter);
}

CCaptureParamAnimation::~CCaptureParamAnimation()
{
    // The commands registered with the parameter are members, so they have to come off before this
    // object goes.
    Disconnect();
}

void CCaptureParamAnimation::Connect(ICaptureParam& parameter)
{
    Disconnect();
    CopyParameterInfo(parameter.GetInfo());
    // The link refreshes on each binding; with the animation's value aligned
    // first, neither binding starts a transition.
    m_link.SetTarget(&parameter);
    SetValue(parameter.GetValue());
    m_link.SetSource(this);
    parameter.GetValueChangedEvent().AddListener(&m_parameterChangedCommand);
    parameter.GetInfo().GetChangedEvent().AddListener(&m_parameterInfoCommand);
}

void CCaptureParamAnimation::Disconnect()
{
    // The parameter is known only through the link, so the listeners come off before the link lets
    // go.
    if (ICaptureParam* parameter = m_link.GetTarget())
    {
        parameter->GetValueChangedEvent().Disconnect(&m_parameterChangedCommand);
        parameter->GetInfo().GetChangedEvent().Disconnect(&m_parameterInfoCommand);
    }
    m_link.Disconnect();
}

void CCaptureParamAnimation::SetDuration(int ms)
{
    m_duration = ms;
    if (m_animationEnabled)
        m_link.SetDuration(ms);
}

void CCaptureParamAnimation::SetEnabled(bool enabled)
{
    if (enabled == m_animationEnabled)
        return;
    m_animationEnabled = enabled;
    m_link.SetDuration(enabled ? m_duration : 0);
    m_enabledChangedEvent.Notify();
}

void CCaptureParamAnimation::SetValue(double value)
{
    // While listeners run, OnParameterChanged must not pull the parameter's older value back over
    // the one just written.
    m_settingValue = true;
    if (value < m_value || value > m_value)
    {
        m_value = value;
        m_valueChangedEvent.Notify();
    }
    m_settingValue = false;
}

const char* CCaptureParamAnimation::GetValueText() const
{
    return Detail::MakeParamValueText(m_info, m_value);
}

void CCaptureParamAnimation::SetValueFromText(const char* text)
{
    double value = 0.0;
    if (Detail::ParseParamValueText(m_info, text, &value))
        SetValue(value);
}

void CCaptureParamAnimation::Capture()
{
    if (m_captured)
        return;
    // Set before the event, so a repeated call from a listener does nothing.
    m_captured = true;
    m_captureEvent.Notify();
}

void CCaptureParamAnimation::Release()
{
    if (!m_captured)
        return;
    m_captured = false;
    m_releaseEvent.Notify();
}

void CCaptureParamAnimation::OnParameterChanged()
{
    ICaptureParam* parameter = m_link.GetTarget();
    if (parameter == nullptr || m_settingValue || m_link.IsStepping())
        return;
    // The link then finds source and target equal and has no transition to begin, which stops a
    // running glide.
    SetValue(parameter->GetValue());
}

void CCaptureParamAnimation::OnParameterInfoChanged()
{
    if (ICaptureParam* parameter = m_link.GetTarget())
        CopyParameterInfo(parameter->GetInfo());
}

void CCaptureParamAnimation::CopyParameterInfo(const IConstParamInfo& info)
{
    m_info.CopyFromKeepingUserData(info);
    // Applied after the copy, which would otherwise overwrite the forced type.
    if (m_valueType >= 0 && m_valueType <= 3)
        m_info.SetType(m_valueType);
}

} // namespace Orvel::DataModel::Objects
