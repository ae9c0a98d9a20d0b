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
