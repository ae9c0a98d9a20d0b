#include "datamodel/capture/links/CaptureObjectLink.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/base/MappingFunctions.h"
#include "math/functions/Function.h"

#include <algorithm>

namespace Orvel::DataModel::Objects
{

CCaptureCurveLink::CCaptureCurveLink(IConstCaptureCurve* source, ICaptureCurve* target)
    : TCaptureObjectLink(source, target)
{
}

CCaptureSurfaceLink::CCaptureSurfaceLink(IConstCaptureSurface* source, ICaptureSurface* target)
    : TCaptureObjectLink(source, target)
{
}

CCaptureStringLink::CCaptureStringLink(IConstCaptureString* source, ICaptureString* target)
    : TCaptureObjectLink(source, target)
{
}

CCaptureCustomPropertyLink::CCaptureCustomPropertyLink(IConstCaptureCustomProperty* source,
                                                       ICaptureCustomProperty* target)
    : TCaptureObjectLink(source, target)
{
}

// The base binds nothing here: its constructor cannot reach this class's
// binding hooks yet.
CCaptureParamLink::CCaptureParamLink(IConstCaptureParam* source, ICaptureParam* target)
    : TCaptureObjectLink(nullptr, nullptr), m_function(GetMappingFunction(6), false)
{
    SetSource(source);
    SetTarget(target);
}

CCaptureParamLink::~CCaptureParamLink()
{
    Unbind();
}

void CCaptureParamLink::SetFunction(const Math::IFunction* function, bool owned)
{
    m_function.Set(function, owned);
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamLink::SetResponseCurve(int type)
{
    SetFunction(GetMappingFunction(type), false);
}

void CCaptureParamLink::SetRelative(bool relative)
{
    if (relative == m_relative)
        return;
    m_relative = relative;
    if (!m_relative && !IsModifyOnly())
        Update();
}

void CCaptureParamLink::SetNormalized(bool normalized)
{
    if (normalized == m_normalized)
        return;
    m_normalized = normalized;
    if (!IsModifyOnly())
        Update();
}

void CCaptureParamLink::SetReverse(bool reverse)
{
    if (reverse == m_reverse)
        return;
    m_reverse = reverse;
    if (!IsModifyOnly())
        Update();
    m_reverseChangedEvent.Notify();
}

double CCaptureParamLink::Transform(double x) const
{
    const IConstParamInfo& targetInfo = GetTarget()->GetInfo();
    if (m_normalized)
    {
        const double position = GetSource()->GetInfo().GetPositionMapper().ValueToPosition(x);
        double y = m_function.GetObject()->Evaluate(position);
        if (m_reverse)
            y = 1.0 - y;
        return targetInfo.GetPositionMapper().PositionToValue(y);
    }
    double y = m_function.GetObject()->Evaluate(x);
    if (m_reverse)
        y = (targetInfo.GetMax() - y) + targetInfo.GetMin();
    return y;
}

void CCaptureParamLink::Update()
{
    if (GetSource() == nullptr)
        return;
    const double value = GetSource()->GetValue();
    const bool changed = value < m_lastSourceValue || value > m_lastSourceValue;
    ICaptureParam* target = GetTarget();
    if ((!IsModifyOnly() || changed) && target != nullptr)
    {
        if (m_relative)
        {
            const IConstParamInfo& info = target->GetInfo();
            double moved = target->GetValue() + Transform(value) - Transform(m_lastSourceValue);
            moved = std::max(std::min(moved, info.GetMax()), info.GetMin());
            target->SetValue(moved);
        }
        else
        {
            target->SetValue(Transform(value));
        }
    }
    m_lastSourceValue = value;
}

void CCaptureParamLink::OnActivated()
{
    m_lastSourceValue = GetSource()->GetValue();
}

void CCaptureParamLink::OnTargetChanging()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetChangedEvent().Disconnect(&m_targetInfoCommand);
}

void CCaptureParamLink::OnTargetChanged()
{
    if (GetTarget() != nullptr)
        GetTarget()->GetInfo().GetChangedEvent().Connect(&m_targetInfoCommand);
}

void CCaptureParamLink::OnTargetInfoChanged()
{
    if (!IsModifyOnly())
        Refresh();
}

} // namespace Orvel::DataModel::Objects
