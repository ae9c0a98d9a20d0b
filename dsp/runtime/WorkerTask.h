#pragma once

// The faces of work that runs off the calling thread: a dedicated worker
// thread (CWorkerThread) or a task registered with a pool of threads
// (CWorkerThreadsPool). Each is deleted through itself.

#include <cstdint>

namespace Orvel::System
{

class IWorkerTask
{
public:
    // Asks for one run. Triggers that arrive before the run starts coalesce
    // into one. Never blocks for long and allocates nothing: safe on the audio thread.
    virtual void Trigger() = 0;

    virtual ~IWorkerTask() = default;
};

class IPoolWorkerTask : public virtual IWorkerTask
{
public:
    // Runs a pending run on the caller's thread; false when none was pending
    // (or a pool thread has taken it already).
    virtual bool RunIfPending() = 0;

    // When the owner expects its next Trigger: at `time` (nanoseconds of the
    // monotonic clock, as CPreciseCPUWatch::ReadCounter reads it), give or
    // take `tolerance` nanoseconds; time 0 withdraws the expectation. A pool
    // thread with nothing else to do sleeps until shortly before that window
    // and watches through it, so that the trigger finds a thread awake and
    // wakes nobody: no system call on the triggering thread. A wrong guess
    // costs only the watching: a trigger outside the window wakes a thread as
    // before. Two atomic stores: safe on the audio thread.
    virtual void ExpectTriggerAt(std::int64_t time, std::int64_t tolerance) = 0;

    ~IPoolWorkerTask() override = default;
};

class IWaitablePoolWorkerTask : public virtual IPoolWorkerTask
{
public:
    // Waits without time-out for the end of a run (each run signals once; a
    // run through RunIfPending also signals, so its owner consumes that
    // signal before the next wait).
    virtual bool Wait() = 0;

    ~IWaitablePoolWorkerTask() override = default;
};

} // namespace Orvel::System
