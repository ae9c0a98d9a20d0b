#pragma once

// Read-only parameters whose value is a curve read at an x parameter, or a
// surface read at an x and a y parameter. The value is computed at every read;
// while a source is missing it is the description's default. The description
// is a copy of the curve's y axis (the surface's z axis) and follows its
// changes. Any change of a source fires the value-changed event (whether or
// not the computed value changed). The object counts as captured while any
// source is: one capture event when the first source is captured, one release
// event when the last is released.
//
// No lock: sources' events arrive on the thread that uses the object. Sources
// are not owned; unbind them (Disconnect) before they are destroyed.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/ParamInfo.h"

namespace Orvel::DataModel::Objects
{

class CCaptureCurveValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    // Either may be null and be bound later.
    CCaptureCurveValueParam(const IConstCaptureCurve* curve, const IConstCaptureParam* x);
    CCaptureCurveValueParam(const CCaptureCurveValueParam&) = delete;
    CCaptureCurveValueParam& operator=(const CCaptureCurveValueParam&) = delete;
    ~CCaptureCurveValueParam() override;

    // Null unbinds.
    void SetCurve(const IConstCaptureCurve* curve);
    void SetXParam(const IConstCaptureParam* x);
    void Disconnect() override;

    double GetValue() const override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override;
    bool IsCaptured() const override { return m_xCaptured || m_curveCaptured; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }

private:
    void Relay();
    void CopyDescription();
    void OnXCaptured();
    void OnXReleased();
    void OnCurveCaptured();
    void OnCurveReleased();
    void SetCaptured(bool& flag, bool captured);

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    const IConstCaptureCurve* m_curve = nullptr;
    const IConstCaptureParam* m_x = nullptr;
    CParamInfo m_info{2, 0.0, 0.0, 0.0};
    bool m_xCaptured = false;
    bool m_curveCaptured = false;
    Core::TCommand<CCaptureCurveValueParam> m_relayCommand{this, &CCaptureCurveValueParam::Relay};
    Core::TCommand<CCaptureCurveValueParam> m_descriptionCommand{this, &CCaptureCurveValueParam::CopyDescription};
    Core::TCommand<CCaptureCurveValueParam> m_xCaptureCommand{this, &CCaptureCurveValueParam::OnXCaptured};
    Core::TCommand<CCaptureCurveValueParam> m_xReleaseCommand{this, &CCaptureCurveValueParam::OnXReleased};
    Core::TCommand<CCaptureCurveValueParam> m_curveCaptureCommand{this, &CCaptureCurveValueParam::OnCurveCaptured};
    Core::TCommand<CCaptureCurveValueParam> m_curveReleaseCommand{this, &CCaptureCurveValueParam::OnCurveReleased};
};

class CCaptureSurfaceValueParam : public virtual TIConstCaptureObjectWrapper<double, IConstParamInfo>
{
public:
    // Any may be null and be bound later.
    CCaptureSurfaceValueParam(const IConstCaptureSurface* surface, const IConstCaptureParam* x,
                              const IConstCaptureParam* y);
    CCaptureSurfaceValueParam(const CCaptureSurfaceValueParam&) = delete;
    CCaptureSurfaceValueParam& operator=(const CCaptureSurfaceValueParam&) = delete;
    ~CCaptureSurfaceValueParam() override;

    // Null unbinds.
    void SetSurface(const IConstCaptureSurface* surface);
    void SetXParam(const IConstCaptureParam* x);
    void SetYParam(const IConstCaptureParam* y);
    void Disconnect() override;

    double GetValue() const override;
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstParamInfo& GetInfo() const override { return m_info; }
    const IConstParamInfo& GetObjectInfo() const override { return m_info; }
    const char* GetValueText() const override;
    bool IsCaptured() const override { return m_xCaptured || m_yCaptured || m_surfaceCaptured; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }

private:
    using Command = Core::TCommand<CCaptureSurfaceValueParam>;

    void Relay();
    void CopyDescription();
    void OnXCaptured() { SetCaptured(m_xCaptured, true); }
    void OnXReleased() { SetCaptured(m_xCaptured, false); }
    void OnYCaptured() { SetCaptured(m_yCaptured, true); }
    void OnYReleased() { SetCaptured(m_yCaptured, false); }
    void OnSurfaceCaptured() { SetCaptured(m_surfaceCaptured, true); }
    void OnSurfaceReleased() { SetCaptured(m_surfaceCaptured, false); }
    void SetCaptured(bool& flag, bool captured);
    void SetParam(const IConstCaptureParam*& slot, const IConstCaptureParam* param, Command& capture,
                  Command& release);

    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    const IConstCaptureSurface* m_surface = nullptr;
    const IConstCaptureParam* m_x = nullptr;
    const IConstCaptureParam* m_y = nullptr;
    CParamInfo m_info{2, 0.0, 0.0, 0.0};
    bool m_xCaptured = false;
    bool m_yCaptured = false;
    bool m_surfaceCaptured = false;
    Command m_relayCommand{this, &CCaptureSurfaceValueParam::Relay};
    Command m_descriptionCommand{this, &CCaptureSurfaceValueParam::CopyDescription};
    Command m_xCaptureCommand{this, &CCaptureSurfaceValueParam::OnXCaptured};
    Command m_xReleaseCommand{this, &CCaptureSurfaceValueParam::OnXReleased};
    Command m_yCaptureCommand{this, &CCaptureSurfaceValueParam::OnYCaptured};
    Command m_yReleaseCommand{this, &CCaptureSurfaceValueParam::OnYReleased};
    Command m_surfaceCaptureCommand{this, &CCaptureSurfaceValueParam::OnSurfaceCaptured};
    Command m_surfaceReleaseCommand{this, &CCaptureSurfaceValueParam::OnSurfaceReleased};
};

} // namespace Orvel::DataModel::Objects
