#pragma once

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{

// Periodic timers keyed by their command: adding a command that has a timer
// re-times it (new period, counted from the call); only CTimerSerializer, which
// multiplexes, gives it a second timer instead. The command is not owned while
// its timer runs; RemoveTimer deletes it when asked, whether or not it had a
// timer. Timer commands run on the provider's own thread; which threads may add
// and remove depends on the provider.
class ITimerProvider
{
public:
    // Period in whole milliseconds.
    virtual void AddTimer(int periodMs, Core::ICommand* command) = 0;
    virtual void RemoveTimer(Core::ICommand* command, bool deleteCommand) = 0;

    virtual ~ITimerProvider() = default;
};

// A timer command that may rest: while it says so, a provider that knows resting
// (CTimerSerializer) skips it, and stops its own timer once every command rests.
// Other providers run it as any command.
class IRestingTimer
{
public:
    virtual bool IsResting() const = 0;

    virtual ~IRestingTimer() = default;
};

// A provider whose resting commands can be brought back from any thread.
class IWakeableTimerProvider
{
public:
    // Any thread, the audio thread included: lock-free, and at most one write to a
    // descriptor when the provider had stopped its timer.
    virtual void WakeTimers() = 0;

    virtual ~IWakeableTimerProvider() = default;
};

// Wakes a thread from any other without a lock; what then runs on the woken thread
// is the signal's business.
class IThreadWakeSignal
{
public:
    virtual void Signal() = 0;

    virtual ~IThreadWakeSignal() = default;
};

// The same with fractional periods, for providers measured on a
// high-resolution counter.
class IPreciseTimerProvider
{
public:
    // Period in milliseconds.
    virtual void AddTimer(double periodMs, Core::ICommand* command) = 0;
    virtual void RemoveTimer(Core::ICommand* command, bool deleteCommand) = 0;

    virtual ~IPreciseTimerProvider() = default;
};

} // namespace Orvel::System
