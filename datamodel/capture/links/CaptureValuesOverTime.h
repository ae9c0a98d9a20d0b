#pragma once

// Recorders: read-only model objects that sample a source on a timer and keep
// its recent history.
// - CCurveFromParamOverTime: a curve; its value at x (seconds, 0 or negative)
//   is the parameter's value -x seconds before the newest sample.
// - CCaptureSurfaceFromCurveOverTime: a surface; its value at (t, x) is the
//   source curve read at x, -t seconds before the newest sample.
// Between samples the history interpolates linearly; before the oldest kept
// sample, and while there is at most one sample, it reads the default (the
// source description's default). Sample times are measured in double-precision
// seconds from construction, so recording goes on however long a skin stays
// open. Pausing keeps the samples while time goes on, so a pause leaves a gap
// that interpolation bridges. Changing the history length or the refresh period
// clears the history; binding another source does not.
//
// Timers: each recorder keeps one tick command registered with its timer
// provider (renewed at each change of the period, deleted by the provider on
// removal) until it is destroyed. Source events and ticks must come on one
// thread, the timer provider's. No lock. Source, timer provider and clock are
// not owned; unbind the source (Disconnect) before it is destroyed.
//
// The capture events never fire: a recorder is never captured.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "core/timers/RefreshTime.h"
#include "core/timers/TimerProvider.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/base/ModelStopwatch.h"
#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/SurfaceInfo.h"
#include "math/functions/SweptValues.h"

namespace Orvel::DataModel::Objects
{

class CCurveFromParamOverTime : public virtual TIConstCaptureObjectWrapper<const Math::IFunction&, IConstCurveInfo>,
                                public virtual System::IRefreshTime
{
public:
    // Refresh period 50 ms, history 10000 ms (256 samples kept). Without a
    // clock, time is read from the high-resolution counter.
    CCurveFromParamOverTime(const IConstCaptureParam* source, System::ITimerProvider* timers,
                            const IModelClock* clock = nullptr);
    CCurveFromParamOverTime(const CCurveFromParamOverTime&) = delete;
    CCurveFromParamOverTime& operator=(const CCurveFromParamOverTime&) = delete;
    ~CCurveFromParamOverTime() override;

    // The y axis and the history's default follow the source's description.
    void SetSource(const IConstCaptureParam* source);
    void Disconnect() override;
    // The span of the x axis (-ms / 1000 to 0 s); clears the history.
    void SetHistoryLength(int ms);
    // Periods below 2 ms size the history as 1 ms (and read back as 1); the
    // timer provider receives the period as given. Clears the history.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return static_cast<int>(m_period); }
    void SetPaused(bool paused) { m_alive = !paused; }
    bool IsPaused() const { return !m_alive; }

    const Math::IFunction& GetValue() const override { return m_history; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstCurveInfo& GetInfo() const override { return m_info; }
    const IConstCurveInfo& GetObjectInfo() const override { return m_info; }
    // The description's name.
    const char* GetValueText() const override;
    bool IsCaptured() const override { return false; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }

private:
    void Tick();
    void ReadDescription();

    const IConstCaptureParam* m_source = nullptr;
    System::ITimerProvider* m_timers;
    Core::ICommand* m_tickCommand = nullptr;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    Math::CSweptValues m_history;
    CCurveInfo m_info;
    double m_period = 50.0;
    int m_historyMs = 0;
    bool m_alive = true;
    CModelStopwatch m_stopwatch;
    Core::TCommand<CCurveFromParamOverTime> m_descriptionCommand{this, &CCurveFromParamOverTime::ReadDescription};
};

class CCaptureSurfaceFromCurveOverTime
    : public virtual TIConstCaptureObjectWrapper<const Math::IBinaryFunction&, IConstSurfaceInfo>,
      public virtual System::IRefreshTime
{
public:
    // Refresh period 100 ms, history 10000 ms (128 curves kept). Without a
    // clock, time is read from the high-resolution counter.
    CCaptureSurfaceFromCurveOverTime(const IConstCaptureCurve* source, System::ITimerProvider* timers,
                                     const IModelClock* clock = nullptr);
    CCaptureSurfaceFromCurveOverTime(const CCaptureSurfaceFromCurveOverTime&) = delete;
    CCaptureSurfaceFromCurveOverTime& operator=(const CCaptureSurfaceFromCurveOverTime&) = delete;
    ~CCaptureSurfaceFromCurveOverTime() override;

    // The y axis follows the curve's x axis, the z axis and the default its y
    // axis. Unbinding fires the value-changed event.
    void SetSource(const IConstCaptureCurve* source);
    void Disconnect() override;
    // As for the curve recorder; fires the value-changed event.
    void SetHistoryLength(int ms);
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return static_cast<int>(m_period); }
    void SetPaused(bool paused) { m_alive = !paused; }
    bool IsPaused() const { return !m_alive; }

    const Math::IBinaryFunction& GetValue() const override { return m_history; }
    Core::IEventProvider& GetValueChangedEvent() const override { return m_valueChangedEvent; }
    const IConstSurfaceInfo& GetInfo() const override { return m_info; }
    const IConstSurfaceInfo& GetObjectInfo() const override { return m_info; }
    // The description's name.
    const char* GetValueText() const override;
    bool IsCaptured() const override { return false; }
    Core::IEventProvider& GetCaptureEvent() const override { return m_captureEvent; }
    Core::IEventProvider& GetReleaseEvent() const override { return m_releaseEvent; }

private:
    void Tick();
    void ReadDescription();

    const IConstCaptureCurve* m_source = nullptr;
    System::ITimerProvider* m_timers;
    Core::ICommand* m_tickCommand = nullptr;
    mutable Core::CEventProvider m_valueChangedEvent;
    mutable Core::CEventProvider m_captureEvent;
    mutable Core::CEventProvider m_releaseEvent;
    Math::CSweptCurvesFunction m_history;
    CSurfaceInfo m_info;
    double m_period = 100.0;
    int m_historyMs = 0;
    bool m_alive = true;
    CModelStopwatch m_stopwatch;
    Core::TCommand<CCaptureSurfaceFromCurveOverTime> m_descriptionCommand{
        this, &CCaptureSurfaceFromCurveOverTime::ReadDescription};
};

} // namespace Orvel::DataModel::Objects
