#pragma once

// Time links: a link (datamodel/capture/links/CaptureObjectLink.h) that does not copy a new
// source value at once but moves the target to it along a straight line over
// a duration, one step per timer tick.
//
// Timers: the link registers one tick command with its timer provider at
// construction (every 50 ms at first) and keeps it registered until it is
// destroyed; an idle tick does nothing. Source events and ticks must come on
// one thread, the timer provider's. No lock. Neither the timer provider nor
// the clock is owned; both must outlive the link.
//
// Gestures: a source capture captures the target at once; a source release
// during a transition is held back until the transition ends, so the target's
// gesture covers its whole movement.

#include "core/base/Command.h"
#include "core/timers/RefreshTime.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/capture/links/CaptureObjectLink.h"
#include "datamodel/capture/base/ModelStopwatch.h"

namespace Orvel::DataModel
{

template <typename TSource, typename TTarget>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<TSource, TTarget>, public virtual System::IRefreshTime
{
    using Base = TBaseCaptureObjectLink<TSource, TTarget>;

public:
    // Disabled and unbound; duration 250 ms, refresh period 50 ms. Without a
    // clock, time is read from the high-resolution counter.
    explicit TCaptureObjectTimeLink(System::ITimerProvider* timers, const IModelClock* clock = nullptr)
        : Base(nullptr, nullptr), m_stopwatch(clock), m_timers(timers)
    {
        SetRefreshTime(50);
    }
    ~TCaptureObjectTimeLink() override
    {
        if (m_timers != nullptr)
            m_timers->RemoveTimer(&m_tickCommand, false);
    }

    // Duration of a transition in ms. Setting it to 0 or less on an unpaused
    // link finishes a running transition at once; a paused one finishes at its
    // next tick.
    virtual void SetDuration(int ms)
    {
        const double duration = static_cast<double>(ms);
        if (duration == m_duration)
            return;
        const double old = m_duration;
        m_duration = duration;
        if (duration <= 0.0 && old > 0.0 && !this->IsPaused())
            Tick();
    }

    // Re-registers the tick command with the new period; an equal period
    // leaves the timer alone.
    void SetRefreshTime(int periodMs) override
    {
        if (periodMs == m_refreshPeriod)
            return;
        m_refreshPeriod = periodMs;
        if (m_timers == nullptr)
            return;
        m_timers->RemoveTimer(&m_tickCommand, false);
        m_timers->AddTimer(periodMs, &m_tickCommand);
    }
    int GetRefreshTime() const override { return m_refreshPeriod; }

    bool IsRunning() const { return m_running; }
    // True only while the link itself writes a step into the target, so that
    // listeners of the target can tell its steps from other changes.
    bool IsStepping() const { return m_stepping; }
    // True while the link holds a gesture on the target for the source.
    bool HoldsTargetCapture() const { return m_holdsTargetCapture; }

protected:
    // Takes the start and end values of a new transition; false when there is
    // nothing to move (unbound, or the target already holds the source's value).
    virtual bool BeginTransition() = 0;
    // Writes the point at `position` (0 to 1) of the transition into the
    // target; false once the target holds the end value.
    virtual bool StepTransition(double position) = 0;

    // The source changed: a new transition of the full duration starts from
    // wherever the target is now.
    void Update() override
    {
        m_stopwatch.Start();
        m_running = BeginTransition();
        if (!m_running && m_releasePending)
            SendDeferredRelease();
        if (!(m_duration > 0.0))
            Tick();
    }

    void OnSourceCaptured() override
    {
        if (m_holdsTargetCapture)
            return;
        if (this->IsEnabled() && !this->IsPaused() && this->GetTarget() != nullptr)
        {
            m_holdsTargetCapture = true;
            if (this->GetForwardCapture())
                this->GetTarget()->Capture();
        }
        m_releasePending = false;
    }

    void OnSourceReleased() override
    {
        if (!m_holdsTargetCapture)
            return;
        if (m_running)
        {
            m_releasePending = true;
            return;
        }
        if (this->IsEnabled() && !this->IsPaused() && this->GetTarget() != nullptr)
        {
            m_holdsTargetCapture = false;
            if (this->GetForwardCapture())
                this->GetTarget()->Release();
        }
    }

    // Switching off (or lifting a pause) lets go of a held target whatever the
    // capture forwarding says.
    void OnDeactivated() override
    {
        if (!m_holdsTargetCapture)
            return;
        m_holdsTargetCapture = false;
        if (this->GetTarget() != nullptr)
            this->GetTarget()->Release();
    }

private:
    void Tick()
    {
        if (!m_running)
            return;
        double position = m_duration > 0.0 ? m_stopwatch.GetElapsedMs() / m_duration : 1.0;
        position = position > 1.0 ? 1.0 : position;
        position = position < 0.0 ? 0.0 : position;
        if (position == 1.0)
            m_running = false;

        m_stepping = true;
        const bool finished = !StepTransition(position);
        m_stepping = false;
        if (!finished)
            return;
        // The step may have changed the source, which began a new transition.
        if (position == 1.0 && m_running)
            return;
        m_running = false;
        if (m_releasePending)
            SendDeferredRelease();
    }

    // Sent whatever the enabled, paused and forwarding states say: the
    // target's gesture began through this link.
    void SendDeferredRelease()
    {
        m_holdsTargetCapture = false;
        if (this->GetTarget() != nullptr)
            this->GetTarget()->Release();
        m_releasePending = false;
    }

    CModelStopwatch m_stopwatch;
    bool m_running = false;
    bool m_stepping = false;
    bool m_releasePending = false;
    bool m_holdsTargetCapture = false;
    System::ITimerProvider* m_timers;
    double m_duration = 250.0;
    int m_refreshPeriod = 0;
    Core::TCommand<TCaptureObjectTimeLink> m_tickCommand{this, &TCaptureObjectTimeLink::Tick};
};

} // namespace Orvel::DataModel

namespace Orvel::DataModel::Objects
{

// A time link between two parameters: the target moves linearly from its value
// at the start of a transition to the source's value at that moment. A
// transition ends at the first tick at which the target reads back the end
// value (earlier than the duration when the target quantises what it is
// given), or at the end of the duration when the target cannot take the end
// value (it clamps).
class CCaptureParamTimeLink : public TCaptureObjectTimeLink<IConstCaptureParam, ICaptureParam>
{
public:
    CCaptureParamTimeLink(System::ITimerProvider* timers, IConstCaptureParam* source, ICaptureParam* target,
                          const IModelClock* clock = nullptr);

protected:
    bool BeginTransition() override;
    bool StepTransition(double position) override;

private:
    double m_start = 0.0;
    double m_end = 0.0;
};

} // namespace Orvel::DataModel::Objects
