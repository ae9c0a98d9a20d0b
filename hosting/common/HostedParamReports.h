#pragma once

// A hosted plug-in's reports of its own parameter values that come from its
// audio thread. That thread may neither wait for a lock the host's threads
// hold nor run the host's listeners, which may take as long as they like: a
// report there only marks its parameter (an atomic flag) and raises a signal
// of the host's report loop, one process-wide message loop that sleeps while
// nothing is marked (no timer). The loop takes the marks and hands each to the
// parameters' owner, which fires the value-changed event there, on the host's
// side. Reports of one parameter before the loop takes them are one report.
//
// Other calls a plug-in may make from its audio thread (a gesture's begin and
// end, a new display) are handed over as well, to a bounded lock-free queue
// the loop serves in their order, each once, before the marks.
//
// A change of the plug-in's state that reads its values back as it ends (a
// load) holds the reports: the loop leaves the marks meanwhile, and serves
// them once the change let go, after the change's own events, so that the
// owner can tell a report of a change the load told already.
//
// Threads: HandOver, Hold and Release from any thread; the owner's
// TakeHandedOverReport runs on the loop's thread. Stop (and destruction)
// waits for a serve in progress; no report is served after it. The loop's own
// thread cannot wait for its serve: a listener there that destroys its
// plug-in, whose reports the serve is still reading, hands the destruction
// over (DestroyHostedPlugin); Stop on the loop's thread during its own serve
// is a failed assertion in debug builds.

#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace Orvel::Audio::Plugin
{
class IAudioPlugin;
}

namespace Orvel::Audio::Hosting
{

// Marks the calling thread as running a hosted plug-in's processing call for
// the scope's lifetime: reports made on it meanwhile are handed over.
class CHostedBlockScope
{
public:
    CHostedBlockScope();
    ~CHostedBlockScope();
    CHostedBlockScope(const CHostedBlockScope&) = delete;
    CHostedBlockScope& operator=(const CHostedBlockScope&) = delete;

    // Whether the calling thread is inside a hosted plug-in's processing call.
    static bool IsBlockThread();

private:
    bool m_outer;
};

// Marks the calling thread as giving a new value of one parameter to the
// plug-in for the scope's lifetime (scopes nest, for different parameters):
// the plug-in's report of that parameter on this thread meanwhile is the echo
// of the host's own value, not a change of its own. A report from another
// thread is never taken for that echo.
class CHostedValueBeingSet
{
public:
    // `param`: any object that stands for the parameter (not owned, not read).
    explicit CHostedValueBeingSet(const void* param);
    ~CHostedValueBeingSet();
    CHostedValueBeingSet(const CHostedValueBeingSet&) = delete;
    CHostedValueBeingSet& operator=(const CHostedValueBeingSet&) = delete;

    // Whether a scope of that parameter runs on the calling thread.
    static bool IsBeingSetHere(const void* param);

private:
    const void* const m_param;
    const CHostedValueBeingSet* const m_outer;
};

class IHostedReportTarget
{
public:
    // On the report loop's thread: the parameter at that index was reported.
    virtual void TakeHandedOverReport(int index) = 0;
    // On the report loop's thread: a call the plug-in made from its audio
    // thread (a gesture's begin or end, a new display, a restart), with the
    // code and argument it was handed over with, in the order the calls came.
    virtual void TakeHandedOverCall(int code, int argument)
    {
        (void)code;
        (void)argument;
    }
    virtual ~IHostedReportTarget() = default;
};

class CHostedParamReports
{
public:
    // `count` parameters (a negative count counts as none). The target is not
    // owned and must outlive Stop.
    CHostedParamReports(int count, IHostedReportTarget& target);
    ~CHostedParamReports();
    CHostedParamReports(const CHostedParamReports&) = delete;
    CHostedParamReports& operator=(const CHostedParamReports&) = delete;

    // Any thread, the audio thread included: an atomic flag and at most one
    // lock-free wake of the loop; nothing allocated, nothing waited for.
    void HandOver(int index);
    // Any thread, the audio thread included: the call joins a bounded queue
    // (kCallCapacity, made with the reports) that the loop serves in order,
    // before the marks; nothing allocated, nothing waited for. `valueFirst`
    // (-1: none) names a parameter whose value reported meanwhile is served
    // just before the call, so that a gesture's end comes after its values (a
    // begin then comes before them). False when the queue is full: the call
    // is dropped and counted (GetDroppedCalls).
    bool HandOverCall(int code, int argument, int valueFirst = -1);
    int GetDroppedCalls() const { return m_droppedCalls.load(); }
    static constexpr int kCallCapacity = 1024;
    // A state change holds the reports while it runs (they nest, from any thread).
    void Hold();
    void Release();
    // No mark or call left and no serve in progress.
    bool IsIdle() const;
    // Leaves the loop (waiting for a serve in progress); later reports are dropped.
    void Stop();

    // Whether the calling thread is the report loop's.
    static bool IsReportLoopThread();
    // On the report loop's thread: runs `work` on a thread of its own once
    // the serve in progress has ended (the loop kept meanwhile). Elsewhere at
    // once, on the calling thread.
    static void RunAfterServe(std::function<void()> work);

private:
    // One queued call; `sequence` tells producers and the loop whose turn the cell is.
    struct SCall
    {
        std::atomic<std::size_t> sequence{0};
        int code = 0;
        int argument = 0;
        int valueFirst = -1;
    };

    void Serve();
    bool TakeCall(int& code, int& argument, int& valueFirst);
    bool HasCalls() const;
    bool ServeMark(int index);

    IHostedReportTarget& m_target;
    const int m_count;
    std::unique_ptr<std::atomic<bool>[]> m_marks;
    std::atomic<int> m_marked{0};
    std::unique_ptr<SCall[]> m_calls;
    std::atomic<std::size_t> m_callsIn{0};
    std::atomic<std::size_t> m_callsOut{0};
    std::atomic<int> m_droppedCalls{0};
    std::atomic<int> m_holds{0};
    std::atomic<bool> m_serving{false};
    std::atomic<bool> m_stopped{false};
    Core::TCommand<CHostedParamReports> m_serve{this, &CHostedParamReports::Serve};
    System::CLoopSignal m_signal{&m_serve};
    System::CMessageLoop* m_loop = nullptr;
};

// Destroys a hosted plug-in (owned by the caller, null ignored): at once,
// or, from a listener on the report loop, once the serve in progress has
// ended, on a thread of its own (CHostedParamReports::RunAfterServe).
void DestroyHostedPlugin(Plugin::IAudioPlugin* plugin);

} // namespace Orvel::Audio::Hosting
