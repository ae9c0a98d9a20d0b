#pragma once

// Links: a writable capture object (the target) follows a read-only one (the
// source). When the source's value changes, the link writes a value derived
// from it into the target; when a gesture begins or ends on the source, the
// link begins or ends one on the target. One-way: the target is never read
// back into the source.
//
// A link owns neither source nor target; both must outlive their binding.
// It is created disabled; pausing keeps the bindings and re-synchronises when
// lifted. Transfers run inside the source's change notification, on its
// thread; links take no lock.
//
// Cycles: links joined in a ring (A to B and B to A, or longer) nest each
// transfer inside the previous one until a SetValue leaves its object
// unchanged. A ring whose values never settle is cut off after
// kMaxTransferDepth nested transfers through one link; the transfers already
// made stay.

#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel
{

template <typename TSource, typename TTarget>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    static constexpr int kMaxTransferDepth = 32;

    // Both may be null. The link stays disabled: nothing is transferred.
    explicit TBaseCaptureObjectLink(TSource* source = nullptr, TTarget* target = nullptr)
    {
        SetSource(source);
        SetTarget(target);
    }
    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;
    // Unbinds without transferring and without releasing a target the link captured.
    ~TBaseCaptureObjectLink() override { Unbind(); }

    // Rebinds the source: an enabled link follows the new source at once
    // (transfer unless modify-only).
    void SetSource(TSource* source)
    {
        const bool wasEnabled = m_enabled;
        SetEnabled(false);
        if (m_source != nullptr)
            DisconnectSourceEvents();
        OnSourceChanging();
        m_source = source;
        if (m_source != nullptr)
        {
            m_source->GetValueChangedEvent().AddListener(&m_valueCommand);
            m_source->GetCaptureEvent().AddListener(&m_captureCommand);
            m_source->GetReleaseEvent().AddListener(&m_releaseCommand);
        }
        OnSourceChanged();
        SetEnabled(wasEnabled);
    }
    // Rebinds the target and transfers the source's value into it (when enabled
    // and not modify-only). The target is neither captured nor released here.
    void SetTarget(TTarget* target)
    {
        OnTargetChanging();
        m_target = target;
        OnTargetChanged();
        if (!m_modifyOnly && m_target != nullptr)
            Refresh();
    }
    TSource* GetSource() const { return m_source; }
    TTarget* GetTarget() const { return m_target; }

    // Plain settings, written before binding; writing them fires nothing.
    // Modify-only: transfer only real source changes, never on binding,
    // re-enabling or setting changes.
    void SetModifyOnly(bool modifyOnly) { m_modifyOnly = modifyOnly; }
    bool IsModifyOnly() const { return m_modifyOnly; }
    // Off: gestures are tracked but not passed on to the target.
    void SetForwardCapture(bool forward) { m_forwardCapture = forward; }
    bool GetForwardCapture() const { return m_forwardCapture; }
    bool IsPaused() const { return m_paused; }
    // True while the link has begun a gesture on the target for the source.
    bool HoldsTargetCapture() const { return m_holdsTargetCapture; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // Switching on forwards a gesture in progress and transfers (unless
    // modify-only); switching off releases a target the link captured, whatever
    // the capture forwarding says. Fires the enabled-changed event on a change.
    void SetEnabled(bool enabled) override
    {
        if (enabled == m_enabled)
            return;
        Activate(enabled);
        m_enabledChangedEvent.Notify();
    }
    // Lifting the pause of an enabled link releases, re-captures a running
    // gesture and transfers, without an enabled-changed event.
    void Pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (m_paused || !m_enabled)
            return;
        if (m_source != nullptr)
            Deactivate();
        m_enabled = false;
        Activate(true);
    }
    // Unbinds target and source; the enabled state survives, so binding new
    // objects brings the link back to life.
    void Disconnect() override
    {
        OnTargetChanging();
        m_target = nullptr;
        OnTargetChanged();
        SetSource(nullptr);
    }

protected:
    virtual void Update() = 0;
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnSourceChanging() {}
    virtual void OnSourceChanged() {}
    virtual void OnTargetChanging() {}
    virtual void OnTargetChanged() {}
    virtual void OnSourceCaptured()
    {
        if (m_paused || !m_enabled || m_target == nullptr)
            return;
        m_holdsTargetCapture = true;
        if (m_forwardCapture)
            m_target->Capture();
    }
    virtual void Refresh()
    {
        if (!m_enabled || m_paused || m_transferDepth >= kMaxTransferDepth)
            return;
        ++m_transferDepth;
        Update();
        --m_transferDepth;
    }
    virtual void OnSourceReleased()
    {
        if (m_paused || !m_enabled || m_target == nullptr)
            return;
        m_holdsTargetCapture = false;
        if (m_forwardCapture)
            m_target->Release();
    }

    // The teardown of the bindings: hooks run, nothing is transferred or
    // released, the link ends disabled. Classes that override the binding hooks
    // call it from their own destructor, while their hooks still exist.
    void Unbind()
    {
        OnTargetChanging();
        m_target = nullptr;
        OnTargetChanged();
        if (m_source != nullptr)
            DisconnectSourceEvents();
        OnSourceChanging();
        m_source = nullptr;
        OnSourceChanged();
        m_enabled = false;
    }

private:
    void Activate(bool on)
    {
        if (m_source == nullptr)
        {
            m_enabled = on;
            return;
        }
        if (on && !m_enabled)
        {
            m_enabled = true;
            if (m_source->IsCaptured())
                OnSourceCaptured();
            OnActivated();
            if (!m_modifyOnly)
                Refresh();
        }
        else if (!on)
        {
            Deactivate();
        }
        m_enabled = on;
    }
    void Deactivate()
    {
        m_enabled = false;
        if (m_holdsTargetCapture)
        {
            m_holdsTargetCapture = false;
            if (m_target != nullptr)
                m_target->Release();
        }
        OnDeactivated();
    }
    void DisconnectSourceEvents()
    {
        m_source->GetValueChangedEvent().Disconnect(&m_valueCommand);
        m_source->GetCaptureEvent().Disconnect(&m_captureCommand);
        m_source->GetReleaseEvent().Disconnect(&m_releaseCommand);
    }

    TSource* m_source = nullptr;
    TTarget* m_target = nullptr;
    bool m_modifyOnly = false;
    bool m_holdsTargetCapture = false;
    Core::TCommand<TBaseCaptureObjectLink> m_valueCommand{this, &TBaseCaptureObjectLink::Refresh};
    Core::TCommand<TBaseCaptureObjectLink> m_captureCommand{this, &TBaseCaptureObjectLink::OnSourceCaptured};
    Core::TCommand<TBaseCaptureObjectLink> m_releaseCommand{this, &TBaseCaptureObjectLink::OnSourceReleased};
    bool m_enabled = false;
    bool m_paused = false;
    bool m_forwardCapture = true;
    mutable Core::CEventProvider m_enabledChangedEvent;
    int m_transferDepth = 0;
};

// A link between two objects of one kind: the target takes the source's value
// (curves, surfaces and property values as copies of its own).
template <typename TSource, typename TTarget>
class TCaptureObjectLink : public TBaseCaptureObjectLink<TSource, TTarget>
{
public:
    using TBaseCaptureObjectLink<TSource, TTarget>::TBaseCaptureObjectLink;

protected:
    void Update() override
    {
        if (this->GetSource() != nullptr && this->GetTarget() != nullptr)
            this->GetTarget()->SetValue(this->GetSource()->GetValue());
    }
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{

class CCaptureCurveLink : public TCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
    explicit CCaptureCurveLink(IConstCaptureCurve* source = nullptr, ICaptureCurve* target = nullptr);
};

class CCaptureSurfaceLink : public TCaptureObjectLink<IConstCaptureSurface, ICaptureSurface>
{
public:
    explicit CCaptureSurfaceLink(IConstCaptureSurface* source = nullptr, ICaptureSurface* target = nullptr);
};

class CCaptureStringLink : public TCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
    explicit CCaptureStringLink(IConstCaptureString* source = nullptr, ICaptureString* target = nullptr);
};

class CCaptureCustomPropertyLink : public TCaptureObjectLink<IConstCaptureCustomProperty, ICaptureCustomProperty>
{
public:
    explicit CCaptureCustomPropertyLink(IConstCaptureCustomProperty* source = nullptr,
                                        ICaptureCustomProperty* target = nullptr);
};

// A parameter link: the target receives f(source) through the response
// function f (identity at first), optionally through normalised positions
// (each side's position mapper), reversed (1 - y in normalised mode, mirrored
// inside the target's range otherwise; not clamped) and relative (the target
// moves by the change of the transformed source value, clamped to its range).
// A change of the target's description re-transfers unless modify-only.
//
// The setters below transfer at once unless modify-only, whatever the enabled
// and paused states say.
class CCaptureParamLink : public TCaptureObjectLink<IConstCaptureParam, ICaptureParam>, public virtual IReverse
{
public:
    explicit CCaptureParamLink(IConstCaptureParam* source = nullptr, ICaptureParam* target = nullptr);
    ~CCaptureParamLink() override;

    // Never null; with `owned` the link deletes it. The previous function is
    // deleted when it was owned and differs.
    void SetFunction(const Math::IFunction* function, bool owned);
    // The curve of the mapping pair of the type (datamodel/capture/base/MappingFunctions.h).
    void SetResponseCurve(int type);
    // Switching relative mode off transfers the absolute value at once;
    // switching it on transfers nothing.
    void SetRelative(bool relative);
    bool IsRelative() const { return m_relative; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }

    void SetReverse(bool reverse) override;
    bool IsReversed() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

protected:
    void Update() override;
    void OnActivated() override;
    void OnTargetChanging() override;
    void OnTargetChanged() override;

private:
    double Transform(double x) const;
    void OnTargetInfoChanged();

    Core::TOwnership<const Math::IFunction> m_function;
    bool m_reverse = false;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    bool m_relative = false;
    double m_lastSourceValue = 0.0;
    Core::TCommand<CCaptureParamLink> m_targetInfoCommand{this, &CCaptureParamLink::OnTargetInfoChanged};
};

} // namespace Orvel::DataModel::Objects
