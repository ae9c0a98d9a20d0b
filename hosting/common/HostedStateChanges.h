#pragma once

// What a change of a hosted plug-in's state tells the host. A state change (a
// program made current, a chunk, the state record, a program or bank file, a
// restored VST 3 state) moves many values behind the parameters' backs, and
// the plug-in may report some, all or none of them. The report reads every
// value as the change begins, compares each with the value it has as the
// change ends, and fires value-changed once for each that moved, none for the
// others, on the changing thread once the plug-in is free again. A value that
// is not a number before and after did not move. A lone program-name change
// moves no value and is no state change.
//
// Changes nest on one thread (a listener of one change may change another
// plug-in, or the plug-in calls back into a change of its own): each report
// joins the thread's chain as it begins and leaves it as it ends, so that
// every change knows its own values' reports from the others'.
//
// Threads: Begin, End and Notify on the changing thread, Begin to End while
// the plug-in is held; one change of the same values at a time.

#include "hosting/common/HostedParamReports.h"

#include <memory>
#include <vector>

namespace Orvel::Audio::Hosting
{

// The parameters a report reads and tells, as a hosted format gives them.
class IReportedValues
{
public:
    // The value the host knows now (a value waiting for the plug-in included),
    // in any scale: it is only compared with itself.
    virtual double ReadReportedValue(int index) const = 0;
    // Fires the parameter's value-changed event.
    virtual void NotifyReportedChange(int index) = 0;
    virtual ~IReportedValues() = default;
};

// Equal, or both not a number: the change left the value as it was.
bool SameReportedValue(double before, double after);

class CStateChangeReport
{
public:
    // The first `count` values. `handedOver` (may be null): the plug-in's
    // reports from its audio thread, held while a change runs so that its own
    // events come first.
    CStateChangeReport(IReportedValues& values, int count, CHostedParamReports* handedOver);
    CStateChangeReport(const CStateChangeReport&) = delete;
    CStateChangeReport& operator=(const CStateChangeReport&) = delete;

    // The change begins on this thread: the values as they are now. No allocation.
    void Begin();
    // The change is done, the plug-in still held: the indexes of the values it moved.
    std::vector<int> End();
    // Once the plug-in is free: value-changed once for each of them.
    void Notify(const std::vector<int>& moved);
    // Whether a change of these values runs on this thread, however deep the
    // changes of the thread nest.
    bool RunsOnThisThread() const;

private:
    IReportedValues& m_values;
    CHostedParamReports* const m_handedOver;
    const int m_count;
    std::unique_ptr<double[]> m_before;
    // The change this thread began before this one, while this one runs.
    const CStateChangeReport* m_outer = nullptr;
};

} // namespace Orvel::Audio::Hosting
