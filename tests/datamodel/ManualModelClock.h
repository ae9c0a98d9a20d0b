#pragma once

// A clock that only moves when the test moves it, on the real clock interface
// of time-driven model objects.

#include "datamodel/capture/base/ModelStopwatch.h"

namespace Orvel::Tests
{

class CManualModelClock : public virtual Orvel::DataModel::IModelClock
{
public:
    double GetTimeMs() const override { return m_nowMs; }

    void Advance(double ms) { m_nowMs += ms; }
    void Set(double ms) { m_nowMs = ms; }

private:
    double m_nowMs = 1000.0;
};

} // namespace Orvel::Tests
