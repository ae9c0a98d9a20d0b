/*
 * Supplies the time link's two hooks for parameters: one fixes the start and end values, the other
 * writes a point between them and reads the target back to see whether it has arrived.
 */
#include "datamodel/capture/links/CaptureParamTimeLink.h"

#include "datamodel/description/ParamInfo.h"

namespace Orvel::DataModel::Objects
{

// The base binds nothing: its constructor cannot reach the hooks of this class.
CCaptureParamTimeLink::CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source,
                                             ICaptureParam* target, const IModelClock* clock)
    : TCaptureObjectTimeLink(timers, clock)
{
    SetSource(source);
    SetTarget(target);
}

bool CCaptureParamTimeLink::BeginTransition()
{
    if (GetTarget() == nullptr || GetSource() == nullptr)
        return false;
    m_start = GetTarget()->GetValue();
    m_end = GetSource()->GetValue();
    return m_end < m_start || m_end > m_start;
}

bool CCaptureParamTimeLink::StepTransition(double position)
{
    ICaptureParam* target = GetTarget();
    if (target == nullptr)
        return true;
    if (target->GetValue() == m_end)
        return false;
    // From 2 to 10, position 0.25 gives 8 * 0.25 + 2 = 4; the target may store something else,
    // hence the read-back.
    target->SetValue((m_end - m_start) * position + m_start);
    return target->GetValue() != m_end;
}

} // namespace Orvel::DataModel::Objects
