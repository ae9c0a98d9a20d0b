/*
 * Each timer tick reads the bound source and adds its value, stamped with stopwatch seconds, to a
 * history that is itself the recorder's value. The parameter and the curve recorder share this
 * shape: binding copies the source's description into the axes and the default, and a listener
 * repeats that when the description changes. The number of samples depends on both the history
 * length and the period, so each of the two setters stores its own part and resizes with the part
 * the other one stored.
 */
#include "datamodel/capture/links/CaptureValuesOverTime.h"

#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/description/ParamInfo.h"
#include "math/functions/ConstantFunction.h"

namespace Orvel::DataModel::Objects
{

namespace
{

// The result is at least 1, so PointsFor can divide by it even when the period is 0 or negative.
double PeriodFor(int periodMs)
{
    return periodMs < 2 ? 1.0 : static_cast<double>(periodMs);
}

// Samples asked of the history: one per period over its length.
unsigned PointsFor(int historyMs, double period)
{
    // For example, 10000 ms at a period of 50 ms asks for 200 samples. A zero or negative length
    // asks for none, which also keeps a negative number out of the conversion to unsigned.
    const double points = historyMs > 0 ? static_cast<double>(historyMs) / period : 0.0;
    return static_cast<unsigned>(points);
}

// The time axis: from -ms / 1000 s (the oldest sample kept) to 0 s (the newest).
CParamInfo TimeAxis(int ms)
{
    // A length of 10000 ms gives an axis from -10 to 0.
    return CParamInfo(2, -static_cast<double>(ms) * 0.001, 0.0, 0.0, "time", "s");
}

double SecondsOf(const CModelStopwatch& stopwatch)
{
    return stopwatch.GetElapsedMs() * 0.001;
}

// Replaces the recorder's tick timer (owned by the provider) with one of the
// given period; nothing without a timer provider.
template <class Recorder>
void RestartTicks(System::ITimerProvider* timers, Core::ICommand*& tickCommand, int periodMs,
                  Recorder* recorder, void (Recorder::*tick)())
{
    if (timers == nullptr)
        return;
    // The old command has to be removed while tickCommand still points to it, because the provider
    // finds and deletes it by that pointer.
    if (tickCommand != nullptr)
        timers->RemoveTimer(tickCommand, true);
    tickCommand = new Core::TCommand<Recorder>(recorder, tick);
    timers->AddTimer(periodMs, tickCommand);
}

} // namespace

// ---- curve recorder ----

CCurveFromParamOverTime::CCurveFromParamOverTime(const IConstCaptureParam* source,
                                                 System::ITimerProvider* timers, const IModelClock* clock)
    : m_timers(timers), m_stopwatch(clock)
{
    if (source != nullptr)
        SetSource(source);
    // The history length is still 0 here, so this call sizes the history to nothing;
    // SetHistoryLength below then uses the period to reach 10000 / 50 = 200 samples.
    SetRefreshTime(50);
    SetHistoryLength(10000);
    m_stopwatch.Start();
}

CCurveFromParamOverTime::~CCurveFromParamOverTime()
{
    // The timer goes first, so no tick can reach a recorder that is being taken apart.
    if (m_timers != nullptr && m_tickCommand != nullptr)
        m_timers->RemoveTimer(m_tickCommand, true);
    Disconnect();
}

void CCurveFromParamOverTime::SetSource(const IConstCaptureParam* source)
{
    // Detaching first keeps the description command registered once, even when the same source is
    // bound again.
    Disconnect();
    m_source = source;
    if (m_source == nullptr)
        return;
    ReadDescription();
    m_source->GetInfo().GetChangedEvent().AddListener(&m_descriptionCommand);
}

void CCurveFromParamOverTime::Disconnect()
{
    if (m_source != nullptr)
        m_source->GetInfo().GetChangedEvent().Disconnect(&m_descriptionCommand);
    m_source = nullptr;
    // Only the default falls back to 0; the samples already recorded stay readable.
    m_history.SetDefaultValue(0.0);
}

// Runs on binding and again as the listener of the source's description event.
void CCurveFromParamOverTime::ReadDescription()
{
    if (m_source == nullptr)
        return;
    m_info.SetYInfo(m_source->GetInfo());
    m_history.SetDefaultValue(m_source->GetInfo().GetDefault());
}

void CCurveFromParamOverTime::SetHistoryLength(int ms)
{
    m_historyMs = ms;
    // The duration is in seconds, the unit of the sample times passed to AddPoint.
    m_history.SetDuration(static_cast<double>(ms) * 0.001);
    m_history.SetSize(PointsFor(ms, m_period));
    m_info.SetXInfo(TimeAxis(ms));
}

void CCurveFromParamOverTime::SetRefreshTime(int periodMs)
{
    m_period = PeriodFor(periodMs);
    RestartTicks(m_timers, m_tickCommand, periodMs, this, &CCurveFromParamOverTime::Tick);
    m_history.SetSize(PointsFor(m_historyMs, m_period));
}

const char* CCurveFromParamOverTime::GetValueText() const
{
    return Detail::CopyText(m_info.GetName());
}

// The event fires even when the history refused the sample.
void CCurveFromParamOverTime::Tick()
{
    if (!m_alive || m_source == nullptr)
        return;
    m_history.AddPoint(SecondsOf(m_stopwatch), m_source->GetValue());
    m_valueChangedEvent.Notify();
}

// ---- surface recorder ----

CCaptureSurfaceFromCurveOverTime::CCaptureSurfaceFromCurveOverTime(const IConstCaptureCurve* source,
                                                                   System::ITimerProvider* timers,
                                                                   const IModelClock* clock)
    : m_timers(timers), m_stopwatch(clock)
{
    if (source != nullptr)
        SetSource(source);
    SetRefreshTime(100);
    SetHistoryLength(10000);
    m_stopwatch.Start();
}

CCaptureSurfaceFromCurveOverTime::~CCaptureSurfaceFromCurveOverTime()
{
    if (m_timers != nullptr && m_tickCommand != nullptr)
        m_timers->RemoveTimer(m_tickCommand, true);
    // Detaches by hand instead of through Disconnect, which would fire the value-changed event
    // during destruction.
    if (m_source != nullptr)
        m_source->GetInfo().GetChangedEvent().Disconnect(&m_descriptionCommand);
}

void CCaptureSurfaceFromCurveOverTime::SetSource(const IConstCaptureCurve* source)
{
    Disconnect();
    m_source = source;
    if (m_source == nullptr)
        return;
    ReadDescription();
    m_source->GetInfo().GetChangedEvent().AddListener(&m_descriptionCommand);
}

void CCaptureSurfaceFromCurveOverTime::Disconnect()
{
    if (m_source != nullptr)
        m_source->GetInfo().GetChangedEvent().Disconnect(&m_descriptionCommand);
    m_source = nullptr;
    // A curve source needs a whole curve as its default, so the number becomes a constant
    // function, here flat at 0.
    m_history.SetDefaultCurve(Math::CConstantFunction(0.0));
    m_valueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::ReadDescription()
{
    if (m_source == nullptr)
        return;
    const IConstCurveInfo& curveInfo = m_source->GetInfo();
    m_history.SetDefaultCurve(Math::CConstantFunction(curveInfo.GetYInfo().GetDefault()));
    // Time takes the surface's x axis, so the curve's axes each move up by one: x becomes y and y
    // becomes z.
    m_info.SetYInfo(curveInfo.GetXInfo());
    m_info.SetZInfo(curveInfo.GetYInfo());
}

void CCaptureSurfaceFromCurveOverTime::SetHistoryLength(int ms)
{
    m_historyMs = ms;
    m_history.SetDuration(static_cast<double>(ms) * 0.001);
    m_history.SetSize(PointsFor(ms, m_period));
    m_info.SetXInfo(TimeAxis(ms));
    m_valueChangedEvent.Notify();
}

void CCaptureSurfaceFromCurveOverTime::SetRefreshTime(int periodMs)
{
    m_period = PeriodFor(periodMs);
    RestartTicks(m_timers, m_tickCommand, periodMs, this, &CCaptureSurfaceFromCurveOverTime::Tick);
    // Uses the stored length: 10000 ms at a new period of 200 ms asks for 50 curves.
    m_history.SetSize(PointsFor(m_historyMs, m_period));
}

const char* CCaptureSurfaceFromCurveOverTime::GetValueText() const
{
    return Detail::CopyText(m_info.GetName());
}

void CCaptureSurfaceFromCurveOverTime::Tick()
{
    // A paused or unbound recorder still receives ticks but adds no curve and fires no event.
    if (!m_alive || m_source == nullptr)
        return;
    m_history.AddCurve(SecondsOf(m_stopwatch), m_source->GetValue());
    m_valueChangedEvent.Notify();
}

} // namespace Orvel::DataModel::Objects
