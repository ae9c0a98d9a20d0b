/*
 * Finds which values a state change moved by comparing a snapshot taken in Begin with a second
 * reading in End, then fires the events in Notify. CStateChangeScope drives that order:
 * construction begins, its End reads back, destruction notifies. The changes running on a thread
 * form a chain from t_innermostStateChange outwards through m_outer, so no lock is needed to walk
 * it.
 */
#include "hosting/common/HostedStateChanges.h"

#include <cassert>
#include <cmath>

namespace Orvel::Audio::Hosting
{

namespace
{

// The innermost state change running on this thread; each links to the one it began inside.
thread_local CStateChangeReport* t_innermostStateChange = nullptr;

} // namespace

bool SameReportedValue(double before, double after)
{
    // NaN never equals itself, so without the second test a value that is NaN both times would
    // count as moved.
    return before == after || (std::isnan(before) && std::isnan(after));
}

// m_count is declared before m_before, so the array is sized from the clamped count. Allocating it
// here lets Begin only fill it.
CStateChangeReport::CStateChangeReport(IReportedValues& values, int count, CHostedParamReports* handedOver)
    : m_values(values), m_handedOver(handedOver), m_count(count > 0 ? count : 0),
      m_before(std::make_unique<double[]>(static_cast<std::size_t>(m_count)))
{
}

void CStateChangeReport::Begin()
{
    for (int i = 0; i < m_count; ++i)
        m_before[i] = m_values.ReadReportedValue(i);
    m_outer = t_innermostStateChange;
    t_innermostStateChange = this;
    if (m_handedOver != nullptr)
        m_handedOver->Hold();
}

std::vector<int> CStateChangeReport::End()
{
    std::vector<int> moved;
    for (int i = 0; i < m_count; ++i)
        if (!SameReportedValue(m_before[i], m_values.ReadReportedValue(i)))
            moved.push_back(i);
    // Changes of one thread end in the order they began.
    assert(t_innermostStateChange == this && "state changes of one thread end in the order they began");
    // Normally this change is the innermost and its outer one takes its place. Otherwise the loop
    // finds the change that links to this one: with C inside B inside A, ending B first makes C
    // point at A.
    if (t_innermostStateChange == this)
        t_innermostStateChange = m_outer;
    else
        for (CStateChangeReport* inner = t_innermostStateChange; inner != nullptr; inner = inner->m_outer)
            if (inner->m_outer == this)
            {
                inner->m_outer = m_outer;
                break;
            }
    m_outer = nullptr;
    return moved;
}

void CStateChangeReport::Notify(const std::vector<int>& moved)
{
    for (int index : moved)
        m_values.NotifyReportedChange(index);
    // What the audio thread reported meanwhile comes after the change's own events.
    if (m_handedOver != nullptr)
        m_handedOver->Release();
}

bool CStateChangeReport::RunsOnThisThread() const
{
    for (const CStateChangeReport* change = t_innermostStateChange; change != nullptr; change = change->m_outer)
        if (change == this)
            return true;
    return false;
}

CStateChangeScope::CStateChangeScope(CStateChangeReport& report) : m_report(report)
{
    m_report.Begin();
}

CStateChangeScope::~CStateChangeScope()
{
    End();
    m_report.Notify(m_moved);
}

const std::vector<int>& CStateChangeScope::End()
{
    if (!m_ended)
    {
        // The flag keeps the destructor from reading the values a second time after an explicit
        // End.
        m_ended = true;
        m_moved = m_report.End();
    }
    return m_moved;
}

} // namespace Orvel::Audio::Hosting
