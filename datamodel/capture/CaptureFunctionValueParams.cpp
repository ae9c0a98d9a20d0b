#include "datamodel/capture/CaptureFunctionValueParams.h"

#include "datamodel/capture/CaptureObject.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/Function.h"

namespace Orvel::DataModel::Objects
{

// ---- curve ----

CCaptureCurveValueParam::CCaptureCurveValueParam(const IConstCaptureCurve* curve, const IConstCaptureParam* x)
{
    SetCurve(curve);
    SetXParam(x);
}

CCaptureCurveValueParam::~CCaptureCurveValueParam()
{
    Disconnect();
}

void CCaptureCurveValueParam::SetCurve(const IConstCaptureCurve* curve)
{
    if (m_curve != nullptr)
    {
        m_curve->GetValueChangedEvent().Disconnect(&m_relayCommand);
        m_curve->GetCaptureEvent().Disconnect(&m_curveCaptureCommand);
        m_curve->GetReleaseEvent().Disconnect(&m_curveReleaseCommand);
        m_curve->GetInfo().GetChangedEvent().Disconnect(&m_descriptionCommand);
    }
    m_curve = curve;
    if (m_curve == nullptr)
        return;
    CopyDescription();
    m_curve->GetValueChangedEvent().AddListener(&m_relayCommand);
    m_curve->GetCaptureEvent().AddListener(&m_curveCaptureCommand);
    m_curve->GetReleaseEvent().AddListener(&m_curveReleaseCommand);
    m_curve->GetInfo().GetChangedEvent().AddListener(&m_descriptionCommand);
}

void CCaptureCurveValueParam::SetXParam(const IConstCaptureParam* x)
{
    if (m_x != nullptr)
    {
        m_x->GetValueChangedEvent().Disconnect(&m_relayCommand);
        m_x->GetCaptureEvent().Disconnect(&m_xCaptureCommand);
        m_x->GetReleaseEvent().Disconnect(&m_xReleaseCommand);
    }
    m_x = x;
    if (m_x == nullptr)
        return;
    m_x->GetValueChangedEvent().AddListener(&m_relayCommand);
    m_x->GetCaptureEvent().AddListener(&m_xCaptureCommand);
    m_x->GetReleaseEvent().AddListener(&m_xReleaseCommand);
}

void CCaptureCurveValueParam::Disconnect()
{
    SetCurve(nullptr);
    SetXParam(nullptr);
}

double CCaptureCurveValueParam::GetValue() const
{
    if (m_curve == nullptr || m_x == nullptr)
        return m_info.GetDefault();
    return m_curve->GetValue().Evaluate(m_x->GetValue());
}

const char* CCaptureCurveValueParam::GetValueText() const
{
    return Detail::MakeParamValueText(m_info, GetValue());
}

void CCaptureCurveValueParam::Relay()
{
    m_valueChangedEvent.Notify();
}

void CCaptureCurveValueParam::CopyDescription()
{
    if (m_curve != nullptr)
        m_info.CopyFrom(m_curve->GetInfo().GetYInfo());
}

void CCaptureCurveValueParam::OnXCaptured()
{
    SetCaptured(m_xCaptured, true);
}

void CCaptureCurveValueParam::OnXReleased()
{
    SetCaptured(m_xCaptured, false);
}

void CCaptureCurveValueParam::OnCurveCaptured()
{
    SetCaptured(m_curveCaptured, true);
}

void CCaptureCurveValueParam::OnCurveReleased()
{
    SetCaptured(m_curveCaptured, false);
}

void CCaptureCurveValueParam::SetCaptured(bool& flag, bool captured)
{
    const bool was = IsCaptured();
    flag = captured;
    if (captured && !was)
        m_captureEvent.Notify();
    else if (!captured && was && !IsCaptured())
        m_releaseEvent.Notify();
}

// ---- surface ----

CCaptureSurfaceValueParam::CCaptureSurfaceValueParam(const IConstCaptureSurface* surface,
                                                     const IConstCaptureParam* x, const IConstCaptureParam* y)
{
    SetSurface(surface);
    SetXParam(x);
    SetYParam(y);
}

CCaptureSurfaceValueParam::~CCaptureSurfaceValueParam()
{
    Disconnect();
}

void CCaptureSurfaceValueParam::SetSurface(const IConstCaptureSurface* surface)
{
    if (m_surface != nullptr)
    {
        m_surface->GetValueChangedEvent().Disconnect(&m_relayCommand);
        m_surface->GetCaptureEvent().Disconnect(&m_surfaceCaptureCommand);
        m_surface->GetReleaseEvent().Disconnect(&m_surfaceReleaseCommand);
        m_surface->GetInfo().GetChangedEvent().Disconnect(&m_descriptionCommand);
    }
    m_surface = surface;
    if (m_surface == nullptr)
        return;
    CopyDescription();
    m_surface->GetValueChangedEvent().AddListener(&m_relayCommand);
    m_surface->GetCaptureEvent().AddListener(&m_surfaceCaptureCommand);
    m_surface->GetReleaseEvent().AddListener(&m_surfaceReleaseCommand);
    m_surface->GetInfo().GetChangedEvent().AddListener(&m_descriptionCommand);
}

void CCaptureSurfaceValueParam::SetXParam(const IConstCaptureParam* x)
{
    SetParam(m_x, x, m_xCaptureCommand, m_xReleaseCommand);
}

void CCaptureSurfaceValueParam::SetYParam(const IConstCaptureParam* y)
{
    SetParam(m_y, y, m_yCaptureCommand, m_yReleaseCommand);
}

void CCaptureSurfaceValueParam::SetParam(const IConstCaptureParam*& slot, const IConstCaptureParam* param,
                                         Command& capture, Command& release)
{
    if (slot != nullptr)
    {
        slot->GetValueChangedEvent().Disconnect(&m_relayCommand);
        slot->GetCaptureEvent().Disconnect(&capture);
        slot->GetReleaseEvent().Disconnect(&release);
    }
    slot = param;
    if (slot == nullptr)
        return;
    slot->GetValueChangedEvent().AddListener(&m_relayCommand);
    slot->GetCaptureEvent().AddListener(&capture);
    slot->GetReleaseEvent().AddListener(&release);
}

void CCaptureSurfaceValueParam::Disconnect()
{
    SetSurface(nullptr);
    SetXParam(nullptr);
    SetYParam(nullptr);
}

double CCaptureSurfaceValueParam::GetValue() const
{
    if (m_surface == nullptr || m_x == nullptr || m_y == nullptr)
        return m_info.GetDefault();
    return m_surface->GetValue().Evaluate(m_x->GetValue(), m_y->GetValue());
}

const char* CCaptureSurfaceValueParam::GetValueText() const
{
    return Detail::MakeParamValueText(m_info, GetValue());
}

void CCaptureSurfaceValueParam::Relay()
{
    m_valueChangedEvent.Notify();
}

void CCaptureSurfaceValueParam::CopyDescription()
{
    if (m_surface != nullptr)
        m_info.CopyFrom(m_surface->GetInfo().GetZInfo());
}

void CCaptureSurfaceValueParam::SetCaptured(bool& flag, bool captured)
{
    const bool was = IsCaptured();
    flag = captured;
    if (captured && !was)
        m_captureEvent.Notify();
    else if (!captured && was && !IsCaptured())
        m_releaseEvent.Notify();
}

} // namespace Orvel::DataModel::Objects
