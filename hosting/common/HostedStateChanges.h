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
// What each format reads as the values before and after: VST 2 the effect's
// own values (a value still waiting for the audio thread in its place), VST 3
// the host's cache of normalised values, which is what the host knows (a
// pending value included): a state goes to the controller only, so the VST 3
// side takes the controller's values into that cache between the two reads.
//
// Changes nest on one thread (a listener of one change may change another
// plug-in, or the plug-in calls back into a change of its own): each report
// joins the thread's chain as it begins and leaves it as it ends, so that
// every change knows its own values' reports from the others'. Changes of one
// thread end in the order they began: an end out of that order is a failed
// assertion in debug builds (elsewhere the change leaves the chain wherever
// it stands, so that no change points at one that ended).
//
// A change is a scope (CStateChangeScope): made as it begins, ended while the
// plug-in is held, and on leaving it the moved values fire and the reports
// held meanwhile are let go, whatever path leaves it.
//
// Threads: a scope on the changing thread, begun and ended while the plug-in
// is held; one change of the same values at a time.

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

    // Whether a change of these values runs on this thread, however deep the
    // changes of the thread nest.
    bool RunsOnThisThread() const;

private:
    friend class CStateChangeScope;
    // The change begins on this thread: the values as they are now, the reports held. No allocation.
    void Begin();
    // The indexes of the values it moved; it leaves the thread's chain.
    std::vector<int> End();
    // Value-changed once for each of them, then the reports let go.
    void Notify(const std::vector<int>& moved);

    IReportedValues& m_values;
    CHostedParamReports* const m_handedOver;
    const int m_count;
    std::unique_ptr<double[]> m_before;
    // The change this thread began before this one, while this one runs.
    CStateChangeReport* m_outer = nullptr;
};

// One change of a report's values, begun on the calling thread as the scope
// is made (the plug-in held). End while the plug-in is still held; leaving the
// scope ends the change if End did not, fires value-changed once for each
// value it moved and lets the held reports go: so leave it once the plug-in
// is free (make it outside the plug-in's lock, or hand it out of the locked
// part, as a pointer).
class CStateChangeScope
{
public:
    explicit CStateChangeScope(CStateChangeReport& report);
    ~CStateChangeScope();
    CStateChangeScope(const CStateChangeScope&) = delete;
    CStateChangeScope& operator=(const CStateChangeScope&) = delete;

    // The change is done: the indexes of the values it moved (the same on a second call).
    const std::vector<int>& End();

private:
    CStateChangeReport& m_report;
    bool m_ended = false;
    std::vector<int> m_moved;
};

} // namespace Orvel::Audio::Hosting
