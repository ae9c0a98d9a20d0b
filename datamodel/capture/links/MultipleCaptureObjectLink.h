#pragma once

// Multiple links: any number of sources of one kind joined to any number of
// targets of that kind. When a source changes, the link combines all source
// values into one and writes it into the targets; gestures on any source are
// forwarded to all other targets. A target may also be a source (controls
// that mirror each other): the link never writes back into the source whose
// change it is propagating, and a target that changes during an update
// triggers nothing further.
//
// Sources and targets are not owned and must outlive the link (or a
// Disconnect). Created empty and disabled; only appending is possible.
// One thread, no lock.

#include "core/strings/CharString.h"
#include "core/base/Collections.h"
#include "core/base/Command.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/base/Ownership.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/Connect.h"
#include "math/functions/Function.h"
#include "math/compound/FunctionsAggregate.h"

#include <vector>

namespace Orvel::DataModel
{

template <typename TSource, typename TTarget>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    struct CItem
    {
        TSource* source = nullptr;
        Core::ICommand* captureCommand = nullptr;
        Core::ICommand* releaseCommand = nullptr;
        Core::ICommand* valueCommand = nullptr;
    };

    TMultipleCaptureObjectLink() = default;
    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;
    // Switches off as SetEnabled(false) does (releasing captured targets and
    // firing the enabled-changed event when it was on), then lets go of the sources.
    ~TMultipleCaptureObjectLink() override
    {
        SetEnabled(false);
        ClearSources();
        m_targets.clear();
    }

    // Null is ignored. An enabled link then updates with this source as the
    // changed one (unless modify-only or paused).
    void AddSource(TSource* source)
    {
        if (source == nullptr)
            return;
        CItem item;
        item.source = source;
        item.captureCommand = MakeCommand(&TMultipleCaptureObjectLink::OnSourceCaptured, source);
        item.releaseCommand = MakeCommand(&TMultipleCaptureObjectLink::OnSourceReleased, source);
        item.valueCommand = MakeCommand(&TMultipleCaptureObjectLink::OnSourceValueChanged, source);
        source->GetCaptureEvent().AddListener(item.captureCommand);
        source->GetReleaseEvent().AddListener(item.releaseCommand);
        source->GetValueChangedEvent().AddListener(item.valueCommand);
        m_sources.push_back(item);
        OnSourceAdded(m_sources.back());
        if (m_enabled && !m_modifyOnly && !m_paused && !m_updating)
            RunUpdate(source);
    }
    // Null is ignored. An enabled link then runs a general update.
    void AddTarget(TTarget* target)
    {
        if (target == nullptr)
            return;
        m_targets.push_back(target);
        if (m_enabled && !m_modifyOnly && !m_paused && !m_updating)
            RunUpdate(nullptr);
    }
    void ClearSources()
    {
        for (CItem& item : m_sources)
        {
            item.source->GetCaptureEvent().RemoveListener(item.captureCommand, true);
            item.source->GetReleaseEvent().RemoveListener(item.releaseCommand, true);
            item.source->GetValueChangedEvent().RemoveListener(item.valueCommand, true);
        }
        m_sources.clear();
        OnSourcesCleared();
    }
    const std::vector<CItem>& GetSources() const { return m_sources; }
    const std::vector<TTarget*>& GetTargets() const { return m_targets; }

    // Plain settings, written before binding.
    void SetModifyOnly(bool modifyOnly) { m_modifyOnly = modifyOnly; }
    bool IsModifyOnly() const { return m_modifyOnly; }
    void SetForwardCapture(bool forward) { m_forwardCapture = forward; }
    bool IsPaused() const { return m_paused; }

    bool IsEnabled() const override { return m_enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return m_enabledChangedEvent; }
    // On: forwards a gesture in progress on any source, then updates (unless
    // modify-only or paused). Off: releases the targets captured for a gesture.
    void SetEnabled(bool enabled) override
    {
        const bool wasEnabled = m_enabled;
        if (enabled && !m_enabled)
        {
            m_enabled = true;
            if (AnySourceCaptured())
                OnSourceCaptured(nullptr);
            if (!m_modifyOnly && !m_paused && !m_updating)
                RunUpdate(nullptr);
        }
        else if (!enabled && m_enabled)
        {
            if (m_sourcesCaptured)
                ReleaseTargets(nullptr);
            m_enabled = false;
        }
        m_enabled = enabled;
        if (m_enabled != wasEnabled)
            m_enabledChangedEvent.Notify();
    }
    // Lifting the pause of an enabled link switches it off and on again
    // (release, re-capture, full update; the enabled-changed event fires twice).
    void Pause(bool paused) override
    {
        if (paused == m_paused)
            return;
        m_paused = paused;
        if (!m_paused && m_enabled)
        {
            SetEnabled(false);
            SetEnabled(true);
        }
    }
    // Empties the target list, then the source list.
    void Disconnect() override
    {
        m_targets.clear();
        ClearSources();
    }

protected:
    // changedSource is null for an update that no single source caused.
    virtual void Update(const TSource* changedSource) = 0;
    virtual void OnSourceAdded(const CItem& /*item*/) {}
    virtual void OnSourcesCleared() {}

    // Runs Update inside the re-entrance guard.
    void RunUpdate(const TSource* changedSource)
    {
        m_updating = true;
        Update(changedSource);
        m_updating = false;
    }
    bool IsSameObject(const TTarget* target, const TSource* source) const
    {
        return source != nullptr && static_cast<const TSource*>(target) == source;
    }
    bool IsSource(const TTarget* target) const
    {
        for (const CItem& item : m_sources)
        {
            if (IsSameObject(target, item.source))
                return true;
        }
        return false;
    }

private:
    using SourceCommand = Core::TArgCommand<TMultipleCaptureObjectLink, TSource*>;

    Core::ICommand* MakeCommand(void (TMultipleCaptureObjectLink::*method)(TSource*), TSource* source)
    {
        return new Core::TArgCommandWrapper<SourceCommand>(SourceCommand(this, method), source, 0);
    }
    bool AnySourceCaptured() const
    {
        for (const CItem& item : m_sources)
        {
            if (item.source->IsCaptured())
                return true;
        }
        return false;
    }
    void OnSourceCaptured(TSource* source)
    {
        if (m_paused || !m_enabled)
            return;
        m_sourcesCaptured = true;
        if (!m_forwardCapture || m_forwardingCapture)
            return;
        m_forwardingCapture = true;
        for (std::size_t i = 0; i < m_targets.size(); ++i)
        {
            TTarget* target = m_targets[i];
            if (!IsSameObject(target, source) && !target->IsCaptured())
                target->Capture();
        }
        m_forwardingCapture = false;
    }
    void OnSourceReleased(TSource* source)
    {
        if (m_paused || !m_enabled)
            return;
        ReleaseTargets(source);
    }
    void ReleaseTargets(TSource* source)
    {
        m_sourcesCaptured = false;
        if (!m_forwardCapture || m_forwardingRelease)
            return;
        m_forwardingRelease = true;
        for (std::size_t i = 0; i < m_targets.size(); ++i)
        {
            TTarget* target = m_targets[i];
            if (!IsSameObject(target, source) && target->IsCaptured())
                target->Release();
        }
        m_forwardingRelease = false;
    }
    void OnSourceValueChanged(TSource* source)
    {
        if (!m_paused && m_enabled && !m_updating)
            RunUpdate(source);
    }

    std::vector<CItem> m_sources;
    std::vector<TTarget*> m_targets;
    bool m_enabled = false;
    bool m_paused = false;
    bool m_modifyOnly = false;
    bool m_updating = false;
    bool m_forwardingCapture = false;
    bool m_forwardingRelease = false;
    mutable Core::CEventProvider m_enabledChangedEvent;
    bool m_forwardCapture = true;
    bool m_sourcesCaptured = false;
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{

// A reduction of source values into one, in source order.
using MuxFunction = double (*)(Core::IConstIterator<Core::TIConstValue<double>>& values);

// The reduction named by a "mux_function" text: "max", "min", "mean", "-max",
// "-min", "-mean", "<", "<=", ">", ">=", "="; null and any other text give "mean".
// max and min skip NaN values (all NaN gives NaN) and give 0 without values;
// mean is sum / n (NaN propagates; 0 without values). The tests give 1 when
// every value compares so with the next one, else 0 (a single value passes);
// a pair with a NaN fails "<", "<=", ">", ">=" and passes "=".
MuxFunction GetMuxFunction(const char* name);

// Combines the source parameters through a reduction (initially "max"), a
// response function (initially the identity), optionally through normalised
// positions (each source's mapper in, each target's mapper out; the result is
// clamped to [0, 1]) and reversed (1 - v). A trigger window limits which
// changes propagate: a source change outside the window updates nothing, and a
// general update writes only into source-targets whose own value lies outside it.
class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParam, ICaptureParam>,
                                  public virtual IReverse
{
public:
    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    // The setters update at once (outside the update guard, whatever the pause
    // says) when enabled and not modify-only; SetFunction whenever not modify-only.
    void SetMuxFunction(MuxFunction function);
    void SetNormalized(bool normalized);
    void SetResponseCurve(int type);
    // Never null; with `owned` the link deletes it.
    void SetFunction(const Math::IFunction* function, bool owned);
    void SetReverse(bool reverse) override;
    bool IsReversed() const override { return m_reverse; }
    Core::IEventProvider& GetReverseChangedEvent() const override { return m_reverseChangedEvent; }

    // Plain stores.
    void SetTriggerMin(double value) { m_triggerMin = value; }
    void SetTriggerMax(double value) { m_triggerMax = value; }
    void SetTriggerMinEnabled(bool enabled) { m_triggerMinEnabled = enabled; }
    void SetTriggerMaxEnabled(bool enabled) { m_triggerMaxEnabled = enabled; }

    // The combined value; the response function, clamping to [0, 1] when
    // normalised and reversal apply with applyFunction.
    double ComputeValue(bool applyFunction) const;

protected:
    void Update(const IConstCaptureParam* changedSource) override;

private:
    bool IsTriggered(const IConstCaptureParam* source) const;
    void UpdateAfterSettingChange();

    Core::TOwnership<const Math::IFunction> m_function;
    bool m_reverse = false;
    MuxFunction m_muxFunction;
    mutable Core::CEventProvider m_reverseChangedEvent;
    bool m_normalized = false;
    double m_triggerMin = 0.0;
    double m_triggerMax = 0.0;
    bool m_triggerMinEnabled = false;
    bool m_triggerMaxEnabled = false;
};

// Combines the source curves, in the order of addition, through an operation.
// Every target except the changed source receives a copy of the operation
// over copies of the source curves. Without an operation nothing is written.
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurve, ICaptureCurve>
{
public:
    CMultipleCaptureCurveLink() = default;
    ~CMultipleCaptureCurveLink() override;

    // Keeps a copy of the operation, emptied and owning its operands; the
    // caller keeps the object it passed. Updates when enabled and not modify-only.
    void SetOperation(const Math::TNFunctionsAggregate<Math::IFunction>& operation);
    const Math::TNFunctionsAggregate<Math::IFunction>* GetOperation() const { return m_operation; }

protected:
    void Update(const IConstCaptureCurve* changedSource) override;

private:
    Math::TNFunctionsAggregate<Math::IFunction>* m_operation = nullptr;
};

// Joins the source texts, in source order, with a separator between two
// consecutive texts (a null text adds nothing but keeps its separators), and
// sets every target to the result, a target that is the changed source included.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureString, ICaptureString>
{
public:
    CMultipleCaptureStringLink() = default;
    ~CMultipleCaptureStringLink() override = default;

    // Updates, when the text differs, if enabled and not modify-only. Null reads as "".
    void SetSeparator(const char* separator);
    const char* GetSeparator() const { return m_separator.GetString(); }

protected:
    void Update(const IConstCaptureString* changedSource) override;

private:
    Core::CCharString m_separator;
};

} // namespace Orvel::DataModel::Objects
