#pragma once

// The bindings of widgets to parameters. CBaseParamViewer follows a parameter and
// keeps its normalised position (through its own viewer configuration) up to date;
// CParamControl adds the user-edit protocol: Capture, any number of SetPosition (or
// value changes), Release, one undo step of the model; reset to the default and fine
// mode. CParamTextControl shows the value as text and sets the parameter from a
// typed text. Parameters are not owned. GUI thread only; listeners run on the thread
// that fires the parameter's events.

#include "datamodel/capture/gestures/Capture.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/controls/ParamViewerConfig.h"

#include <memory>

namespace Orvel::DataModel::Controls
{

class CBaseParamViewer : public CParamViewerConfig,
                         public virtual IParamViewer,
                         public virtual IUpdate,
                         public virtual Core::IDisconnect
{
public:
    explicit CBaseParamViewer(Objects::IConstCaptureParam* param = nullptr);
    // Unbinds.
    ~CBaseParamViewer() override;

    // IParamViewer
    Objects::IConstCaptureParam* GetParam() const override { return m_param; }
    double GetPosition() const override { return m_position; }
    const Core::IConstCapture& GetParamCaptureState() const override { return m_paramCapture; }
    bool IsValueOutOfRange() const override;
    bool IsValueInView() override;
    Core::IEventProvider& GetPositionChangedEvent() const override { return m_positionChangedEvent; }

    // IConstCapture: the gesture of this binding (only CParamControl begins one).
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }

    // Recomputes the position; fires when it changed (NaN compares equal).
    void Update() override;
    // Unbinds; the position keeps its last value.
    void Disconnect() override { BindParam(nullptr); }

protected:
    // Detaches from the previous parameter, follows the new one (or none).
    void BindParam(Objects::IConstCaptureParam* param);

    double m_position = 0.0;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    bool m_captured = false;
    CCapture m_paramCapture;

private:
    void OnConfigChanged() { Update(); }

    Objects::IConstCaptureParam* m_param = nullptr;
    mutable Core::CEventProvider m_positionChangedEvent;
    Core::TCommand<IUpdate> m_valueListener{this, &IUpdate::Update};
    Core::TCommand<CCapture> m_captureListener{&m_paramCapture, &CCapture::Capture};
    Core::TCommand<CCapture> m_releaseListener{&m_paramCapture, &CCapture::Release};
    Core::TCommand<CBaseParamViewer> m_configListener{this, &CBaseParamViewer::OnConfigChanged};
};

// The read-only binding of display widgets (meters): a viewer the skin binds by
// identifier to a parameter it may not write.
class CParamViewer : public CBaseParamViewer,
                     public virtual Core::TIConnect<Objects::IConstCaptureParam>
{
public:
    explicit CParamViewer(Objects::IConstCaptureParam* param = nullptr) : CBaseParamViewer(param) {}

    // Follows another parameter: its description and its position; null unbinds and
    // the position keeps its last value.
    void Bind(Objects::IConstCaptureParam* param) { BindParam(param); }
    void Connect(Objects::IConstCaptureParam& param) override { BindParam(&param); }
    void Disconnect() override { BindParam(nullptr); }
};

class CParamControl : public CBaseParamViewer,
                      public virtual IParamControl,
                      public virtual Core::TIConnect<Objects::ICaptureParam>
{
public:
    explicit CParamControl(Objects::ICaptureParam* param = nullptr);
    // Ends a gesture in progress, then forgets the parameter and the default-value item.
    ~CParamControl() override;

    // Binds another parameter (or none with null). A gesture in progress is released
    // first, so the parameter being left is never kept captured.
    void Bind(Objects::ICaptureParam* param);
    void Connect(Objects::ICaptureParam& param) override { Bind(&param); }
    void Disconnect() override { Bind(nullptr); }

    // IParamControl. SetPosition and ResetToDefault do nothing while disabled or
    // unbound; gestures are accepted while disabled.
    void SetPosition(double position) override;
    void ResetToDefault() override;
    Core::ICapture& GetParamCapture() override { return m_paramCapture; }
    void SetFineMode(bool on) override;
    bool IsFineMode() const override { return m_fineMode; }
    void SetFineRatio(int ratio) override;
    int GetFineRatio() const override { return m_fineRatio; }
    Objects::ICaptureParam* GetControlledParam() const override { return m_controlledParam; }
    double GetLargeStepFactor() const override { return 5.0; }

    // The user gesture: not nested; the parameter's gesture begins after the capture
    // event and ends before the release event.
    void Capture() override;
    void Release() override;

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    void SetEnabled(bool enabled) override;

private:
    // Switches fine mode off with the given ratio, without any event.
    void LeaveFineMode(int ratio);

    bool m_enabled = true;
    mutable Core::CEventProvider m_enabledChangedEvent;
    Objects::ICaptureParam* m_controlledParam = nullptr;
    int m_fineRatio = 10;
    bool m_fineMode = false;
    std::unique_ptr<Objects::IConstCaptureParam> m_defaultValueItem;
};

class CParamTextControl : public CBaseParamTextViewer,
                          public virtual IParamTextControl,
                          public virtual Core::TIConnect<Objects::ICaptureParam>
{
public:
    CParamTextControl(Objects::ICaptureParam* param, System::IThreadInvoker* invoker);
    // Ends a gesture in progress before the parameter is forgotten.
    ~CParamTextControl() override;

    // Binds another parameter (or none); a gesture in progress is released first.
    void Bind(Objects::ICaptureParam* param);
    void Connect(Objects::ICaptureParam& param) override { Bind(&param); }
    void Disconnect() override { Bind(nullptr); }
    Objects::ICaptureParam* GetControlledParam() const override { return m_controlledParam; }

    // Sets the parameter from the text (parsed and clamped by the parameter); the
    // shown text then returns to the parameter's text, so a text that does not parse
    // shows the unchanged value again.
    void SetValue(const char* text) override;

    void Capture() override;
    void Release() override;
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }
    bool IsCaptured() const override { return m_captured; }

    // The read side is the text viewer's.
    Objects::IConstCaptureParam* GetParam() const override { return CBaseParamTextViewer::GetParam(); }
    const char* GetValue() const override { return CBaseParamTextViewer::GetValue(); }
    Core::IEventProvider& GetValueChangedEvent() const override
    {
        return CBaseParamTextViewer::GetValueChangedEvent();
    }

private:
    Objects::ICaptureParam* m_controlledParam = nullptr;
    bool m_captured = false;
};

} // namespace Orvel::DataModel::Controls
