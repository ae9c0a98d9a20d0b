#pragma once

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{

// Runs commands on one target thread (a message loop, the GUI thread, or the
// caller itself under a lock, depending on the implementation).
//
// deleteWhenDone: when true the command belongs to the invoker from the moment
// it is handed over, and the invoker deletes it after running it (or, if it is
// destroyed before running it, without running it). When false the caller keeps
// ownership and the command must outlive its run.
//
// Any thread may call these operations.
class IThreadInvoker
{
public:
    // Runs the command on the target thread and returns after it has run. Called
    // on the target thread itself, it runs the command at once (no deadlock).
    virtual bool Invoke(Core::ICommand* command, bool deleteWhenDone) = 0;

    // Queues the command for the target thread and returns without waiting; even
    // on the target thread the command may run only later. The answer tells
    // whether the command was accepted.
    virtual bool Post(Core::ICommand* command, bool deleteWhenDone) = 0;

    // True when the calling thread is the one the commands run on.
    virtual bool IsTargetThread() = 0;

    virtual ~IThreadInvoker() = default;
};

} // namespace Orvel::System
