#pragma once

#include "core/base/Ownership.h"

#include <atomic>
#include <memory>

namespace Orvel::Core
{
class ICommand;
}

// Threads and thread identifiers.
//
// Priorities are floats on the framework's scale: below 0 leaves the priority
// the thread inherits from its creator; 0 to 1 maps to seven steps from idle
// (0) through normal (0.5) to time-critical (1.0); values above 1 count as 1.
// On Linux the low steps are positive nice values of the thread, the high steps
// negative ones, and time-critical is the real-time policy SCHED_FIFO. When the
// system refuses a raise (no CAP_SYS_NICE) the thread keeps the priority it has
// (time-critical first falls back to the highest nice step); this is written
// once to stderr and is not a failure.
//
// Thread identifiers are non-zero and unique in the process (not reused before
// 2^32 threads have asked for one); every thread has one, framework thread or not.
namespace Orvel::System
{

// A thread of the operating system running a plain function.
//
// Destroying the object neither waits for the thread nor ends it: the thread
// keeps what it needs in a block of its own, so it may outlive the object.
// Owners stop and Wait for their thread before destroying the object when the
// thread uses anything of theirs. Start, Wait and destruction belong to the
// owner's thread; GetThreadId and IsCurrentThread may be called from any thread
// once Start has returned, and from the started thread itself.
class CThread
{
public:
    // Returns true for exit code 1 and false for exit code 0.
    using ThreadFunction = bool (*)(void* userData);

    // Starts at once, with priority -1, when startNow is set.
    CThread(ThreadFunction function, void* userData, bool startNow);
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Runs the function on a new thread (default stack size), letting go of any
    // earlier run without waiting for it. A priority of 0 or more is applied
    // before the function runs; a raise the system refuses does not fail the
    // start. False when the thread could not be created or the priority could
    // not be applied at all.
    virtual bool Start(float priority);

    // Linux has no safe way to end a thread from outside: always false, and the
    // thread runs on. Threads are ended by asking them to return.
    virtual bool Terminate();

    // Blocks until the last started thread has ended; returns at once when none
    // was started, and when called on that thread itself (it would never end).
    virtual void Wait();

    // The identifier of the last started thread, 0 before the first start.
    virtual unsigned GetThreadId() const;
    // False before the first start, also on the creating thread.
    virtual bool IsCurrentThread() const;

private:
    struct SRun;

    std::unique_ptr<SRun> m_handle; // the last run; null until the first start
    void* m_userData = nullptr;
    ThreadFunction m_function = nullptr;
    std::atomic<unsigned> m_threadId = 0;
};

// A thread that runs one command's Execute and then ends (exit code 0).
// The command must outlive the run unless the thread owns it; an owned command
// is deleted with the object, so the owner waits for the thread first.
class CCommandThread : public CThread
{
public:
    CCommandThread(Core::ICommand* command, bool owned, bool startNow);
    ~CCommandThread() override;

private:
    static bool RunCommand(void* command);

    Core::TOwnership<Core::ICommand> m_command;
};

// The step (0 idle .. 3 normal .. 6 time-critical) of a framework priority;
// -1 for a priority below 0, which leaves the thread's priority unchanged.
int GetPriorityStepFromScale(float priority);

// Applies a framework priority to a thread given by its kernel task id (0 for
// the calling thread). A refused raise falls back silently and still counts as
// success; false only when the system rejects the request otherwise (no such
// thread).
bool SetThreadPriorityFromScale(int kernelThreadId, float priority);

// The real-time (SCHED_FIFO or SCHED_RR) priority of the calling thread; 0 when
// it runs under a normal policy.
int GetCurrentRealTimePriority();
// The same for a thread given by its kernel task id (0: the calling thread);
// 0 also when no such thread exists.
int GetRealTimePriority(int kernelThreadId);
// The kernel task id of the calling thread: one system call on a thread's
// first request, none after (safe on the audio thread from then on).
int GetCurrentKernelThreadId();

// Makes a thread (kernel task id, 0 for the calling thread) a helper of an audio
// thread that runs at real-time priority `audioPriority` (0: not real-time).
// The helper runs SCHED_FIFO one level below it, so a woken helper never
// preempts the thread it serves; with no real-time audio thread, or when the
// system refuses, it takes the highest nice step instead. Same result rules as
// SetThreadPriorityFromScale.
bool SetAudioHelperThreadPriority(int kernelThreadId, int audioPriority);

bool IsSameThreadId(unsigned a, unsigned b);
unsigned GetCurrentThreadIdentifier();
// The logical processors online, at least 1.
int GetProcessorCount();

// Blocks until the framework thread (a CThread run) with this identifier has
// ended. Returns at once for an identifier that is unknown or has ended, and
// for the calling thread's own identifier.
void WaitForThreadExit(unsigned threadId);

} // namespace Orvel::System
