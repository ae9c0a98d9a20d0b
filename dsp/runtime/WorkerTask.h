#pragma once

// The faces of work that runs off the calling thread: a dedicated worker
// thread (CWorkerThread) or a task registered with a pool of threads
// (CWorkerThreadsPool). Each is deleted through itself.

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
