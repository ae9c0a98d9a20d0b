#include "datamodel/capture/base/ModelStopwatch.h"

namespace Orvel::DataModel
{

void CModelStopwatch::Start()
{
    m_started = true;
    if (m_clock != nullptr)
        m_startMs = m_clock->GetTimeMs();
    else
        m_watch.Start();
}

double CModelStopwatch::GetElapsedMs() const
{
    if (m_clock == nullptr)
        return m_watch.GetElapsedMs();
    if (!m_started)
        return 0.0;
    const double elapsed = m_clock->GetTimeMs() - m_startMs;
    return elapsed > 0.0 ? elapsed : 0.0;
}

} // namespace Orvel::DataModel
