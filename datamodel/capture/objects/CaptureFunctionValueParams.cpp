#include "datamodel/capture/objects/CaptureFunctionValueParams.h"

#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/Function.h"

namespace Orvel::DataModel::Objects
{

namespace
{

// The object's commands that listen to one source; no description command for
// a parameter read at, whose description the object does not follow.
struct CSourceListeners
{
    Core::ICommand* relay;
    Core::ICommand* capture;
    Core::ICommand* release;
    Core::ICommand* description;
};

template <class Source>
void StopListening(const Source& source, const CSourceListeners& listeners)
{
    source.GetValueChangedEvent().Disconnect(listeners.relay);
    source.GetCaptureEvent().Disconnect(listeners.capture);
    source.GetReleaseEvent().Disconnect(listeners.release);
    if (listeners.description != nullptr)
        source.GetInfo().GetChangedEvent().Disconnect(listeners.description);
}

template <class Source>
void Listen(const Source& source, const CSourceListeners& listeners)
{
    source.GetValueChangedEvent().AddListener(listeners.relay);
    source.GetCaptureEvent().AddListener(listeners.capture);
    source.GetReleaseEvent().AddListener(listeners.release);
    if (listeners.description != nullptr)
        source.GetInfo().GetChangedEvent().AddListener(listeners.description);
}

// Sets one source's captured flag of `object`: the capture event when the
// object becomes captured, the release event when its last source is released.
template <class Object>
void SetCapturedFlag(const Object& object, bool& flag, bool captured, Core::CEventProvider& captureEvent,
                     Core::CEventProvider& releaseEvent)
{
    const bool was = object.IsCaptured();
    flag = captured;
    if (captured && !was)
        captureEvent.Notify();
    else if (!captured && was && !object.IsCaptured())
        releaseEvent.Notify();
}
} // namespace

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
    const CSourceListeners listeners{&m_relayCommand, &m_curveCaptureCommand, &m_curveReleaseCommand,
                                     &m_descriptionCommand};
    if (m_curve != nullptr)
        StopListening(*m_curve, listeners);
    m_curve = curve;
    if (m_curve == nullptr)
        return;
    CopyDescription();
    Listen(*m_curve, listeners);
}

void CCaptureCurveValueParam::SetXParam(const IConstCaptureParam* x)
{
    const CSourceListeners listeners{&m_relayCommand, &m_xCaptureCommand, &m_xReleaseCommand, nullptr};
    if (m_x != nullptr)
        StopListening(*m_x, listeners);
    m_x = x;
    if (m_x != nullptr)
        Listen(*m_x, listeners);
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
    SetCapturedFlag(*this, flag, captured, m_captureEvent, m_releaseEvent);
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
    const CSourceListeners listeners{&m_relayCommand, &m_surfaceCaptureCommand, &m_surfaceReleaseCommand,
                                     &m_descriptionCommand};
    if (m_surface != nullptr)
        StopListening(*m_surface, listeners);
    m_surface = surface;
    if (m_surface == nullptr)
        return;
    CopyDescription();
    Listen(*m_surface, listeners);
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
    const CSourceListeners listeners{&m_relayCommand, &capture, &release, nullptr};
    if (slot != nullptr)
        StopListening(*slot, listeners);
    slot = param;
    if (slot != nullptr)
        Listen(*slot, listeners);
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
    SetCapturedFlag(*this, flag, captured, m_captureEvent, m_releaseEvent);
}

} // namespace Orvel::DataModel::Objects
