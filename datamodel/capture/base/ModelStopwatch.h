#pragma once

// Where time-driven model objects (time links, animations, recorders) read the
// time. By default a stopwatch runs on the high-resolution counter; an object
// may be given a clock of its own instead, which is how a skin can slow or
// freeze its animations and how tests drive time by hand.

#include "core/timers/PreciseCPUWatch.h"

namespace Orvel::DataModel
{

// A monotonic time in milliseconds from an arbitrary fixed origin. Read on the
// thread of the objects that use it.
class IModelClock
{
public:
    virtual double GetTimeMs() const = 0;
    virtual ~IModelClock() = default;
};

// Measures time since its last Start in milliseconds, never negative: on the
// given clock (not owned, must outlive the stopwatch), or on the
// high-resolution counter when the clock is null. Reads 0 before the first
// Start. Not thread-safe.
class CModelStopwatch
{
public:
    explicit CModelStopwatch(const IModelClock* clock = nullptr) : m_clock(clock) {}

    void Start();
    double GetElapsedMs() const;

private:
    const IModelClock* m_clock;
    System::CPreciseCPUWatch m_watch;
    double m_startMs = 0.0;
    bool m_started = false;
};

} // namespace Orvel::DataModel
