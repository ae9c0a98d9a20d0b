#pragma once

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/base/Ownership.h"
#include "core/threads/ThreadInvoker.h"

#include <atomic>
#include <cstdint>
#include <list>

namespace Orvel::System
{

// Hands commands on to a target invoker and keeps a list of those that have
// not run yet, so that an owner going away can settle them all at once
// (CancelAll) and refuse new ones (SetEnabled(false)).
//
// Threads: any thread may invoke and post; CancelAll belongs to the target
// thread, where the handed-over commands run, so a command is never run by the
// target and by CancelAll at once. The owner disables the invoker and calls
// CancelAll before destroying it; calls still queued at the target then run
// nothing. The target is not owned.
class CCancellableThreadInvoker : public virtual IThreadInvoker
{
public:
    class CCancellableCommand;

    explicit CCancellableThreadInvoker(IThreadInvoker* target);
    // Cancels, without running them, the calls still pending.
    ~CCancellableThreadInvoker() override;

    CCancellableThreadInvoker(const CCancellableThreadInvoker&) = delete;
    CCancellableThreadInvoker& operator=(const CCancellableThreadInvoker&) = delete;

    // Hand the command on to the target. False when disabled (an owned command
    // is then deleted) and when the target refuses the call (which then never
    // runs, not even through CancelAll).
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    // The target's answer; false without a target.
    bool IsTargetThread() override;

    // Whether new calls are accepted (true at construction).
    void SetEnabled(bool enabled);
    // Runs every pending call now, on the calling thread, oldest first; their
    // copies queued at the target then run nothing.
    void CancelAll();
    // Forgets every pending call without running it; the copies queued at the
    // target then run nothing, and the target alone deletes them. Like
    // CancelAll, it belongs to the target thread.
    void DiscardAll();
    // Called by a pending command once it has run: forgets it.
    void Remove(CCancellableCommand* command);

    // One call handed to the target: the caller's command, run at most once.
    class CCancellableCommand : public virtual Core::ICommand
    {
    public:
        CCancellableCommand(Core::ICommand* command, bool owned, CCancellableThreadInvoker* owner);

        // Unless cancelled, runs the caller's command; then leaves its owner's list.
        void Execute() override;

        void AddReference() { ++m_references; }
        // Destroys the command (and an owned caller's command) at the last reference.
        void Release();

    private:
        friend class CCancellableThreadInvoker;
        ~CCancellableCommand() override = default;

        Core::TOwnership<Core::ICommand> m_command;
        bool m_cancelled = false;
        std::atomic<int> m_references{1}; // the pending list's
        CCancellableThreadInvoker* m_owner; // null once cancelled or refused
        std::uint64_t m_sequence = 0;       // order of handing over
    };

private:
    class CCancellableCommandWrapper;

    bool HandOver(Core::ICommand* command, bool deleteWhenDone, bool wait);
    // Unlinks a pending command and releases the list's reference; under m_lock.
    void Unlink(CCancellableCommand* command);

    IThreadInvoker* const m_target;
    CCriticalSection m_lock; // guards m_pending, m_enabled and the commands' owner links
    std::list<CCancellableCommand*> m_pending;
    bool m_enabled = true;
    std::uint64_t m_lastSequence = 0;
};

} // namespace Orvel::System
