#pragma once

// The slot's listeners of hosted plug-in parameters: the mirrors of mapped
// parameters onto the skin's mapping controls, and the learners that assign a
// touched parameter to the next free control. Events arrive on any thread;
// only the flags are tested there, and the work is posted to the slot's
// invoker (the GUI thread).

#include "hosting/slot/LoadAudioPluginAction.h"

namespace Orvel::Audio::PluginHost
{

class CLoadAudioPluginAction::CParameterListener
{
public:
    CParameterListener(System::IThreadInvoker* invoker, const Plugin::CParamObject* param);
    CParameterListener(const CParameterListener&) = delete;
    CParameterListener& operator=(const CParameterListener&) = delete;
    virtual ~CParameterListener();

    // Leaves the parameter's events and forgets it.
    virtual void Disconnect();
    void SetActive(bool active) { m_active = active; }

    // Disconnects the listener at once and deletes it on the invoker's thread,
    // after the apply commands already queued for it; at once without an
    // invoker (or when the invoker refuses the post). Null is ignored.
    static void DisposeLater(std::unique_ptr<CParameterListener> listener, System::IThreadInvoker* invoker);

protected:
    virtual void OnCapture();
    virtual void OnValueChange();
    virtual void OnRelease();
    virtual void ApplyCapture() = 0;
    virtual void ApplyValueChange() = 0;
    virtual void ApplyRelease() = 0;

    void PostApply(Core::ICommand& command);

    const Plugin::CParamObject* m_param;
    System::IThreadInvoker* const m_invoker;
    bool m_active = true;
    Core::TCommand<CParameterListener> m_captureEvent{this, &CParameterListener::OnCapture};
    Core::TCommand<CParameterListener> m_valueEvent{this, &CParameterListener::OnValueChange};
    Core::TCommand<CParameterListener> m_releaseEvent{this, &CParameterListener::OnRelease};
    Core::TCommand<CParameterListener> m_applyCapture{this, &CParameterListener::ApplyCapture};
    Core::TCommand<CParameterListener> m_applyValue{this, &CParameterListener::ApplyValueChange};
    Core::TCommand<CParameterListener> m_applyRelease{this, &CParameterListener::ApplyRelease};
};

class CLoadAudioPluginAction::CMappedParameter : public CLoadAudioPluginAction::CParameterListener
{
public:
    CMappedParameter(System::IThreadInvoker* invoker, const Plugin::CParamObject* param,
                     DataModel::Objects::ICaptureParam* control, double minimum, double maximum, int curve);

    void Disconnect() override;

protected:
    void OnCapture() override;
    void OnValueChange() override;
    void OnRelease() override;
    void ApplyCapture() override;
    void ApplyValueChange() override;
    void ApplyRelease() override;

private:
    DataModel::Objects::ICaptureParam* m_control;
    bool m_inGesture = false;
    const double m_min;
    const double m_max;
    const int m_curve;
};

class CLoadAudioPluginAction::CParamLearner : public CLoadAudioPluginAction::CParameterListener
{
public:
    CParamLearner(System::IThreadInvoker* invoker, const Plugin::CParamObject* param, CLoadAudioPluginAction& slot,
                  int paramIndex, bool armed);

    void SetArmed(bool armed) { m_armed = armed; }
    bool IsArmed() const { return m_armed; }
    int GetParamIndex() const { return m_paramIndex; }

protected:
    void ApplyCapture() override { TryAssign(); }
    void ApplyValueChange() override { TryAssign(); }
    void ApplyRelease() override { TryAssign(); }

private:
    void TryAssign();

    CLoadAudioPluginAction& m_slot;
    const int m_paramIndex;
    bool m_armed;
};

} // namespace Orvel::Audio::PluginHost
