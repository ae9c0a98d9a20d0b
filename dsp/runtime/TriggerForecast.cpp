#include "dsp/runtime/TriggerForecast.h"

#include <algorithm>
#include <cstdlib>

namespace Orvel::System
{

void CTriggerForecast::NoteTrigger(std::int64_t now)
{
    if (m_last == 0 || now <= m_last)
    {
        Reset();
        m_last = now;
        return;
    }
    const std::int64_t interval = now - m_last;
    m_last = now;
    if (m_interval == 0)
    {
        m_interval = interval;
        m_next = now + interval;
        return;
    }
    const std::int64_t error = now - m_next;
    if (std::abs(error) <= m_interval / 4)
    {
        // Near the forecast: the pace drifts towards it, the tolerance
        // follows the largest recent stray, losing a sixteenth a trigger.
        m_stray = std::max(std::abs(error), m_stray - m_stray / 16);
        m_interval += error / 8;
        m_next = now + m_interval;
        m_farMisses = 0;
    }
    else if (++m_farMisses >= 2)
    {
        // A new pace (another block size, a restarted stream).
        m_interval = interval;
        m_next = now + interval;
        m_stray = 0;
        m_farMisses = 0;
    }
    else
    {
        // A stalled or hurried block: this trigger stood for the forecast
        // one, and the next keeps the old pace.
        do
            m_next += m_interval;
        while (m_next <= now);
    }
}

void CTriggerForecast::Reset()
{
    m_last = 0;
    m_interval = 0;
    m_next = 0;
    m_stray = 0;
    m_farMisses = 0;
}

bool CTriggerForecast::Forecast(std::int64_t& time, std::int64_t& tolerance) const
{
    if (m_interval == 0)
        return false;
    time = m_next;
    tolerance = std::min({std::max(kMinTolerance, 2 * m_stray), kMaxTolerance, m_interval / 4});
    return true;
}

} // namespace Orvel::System
