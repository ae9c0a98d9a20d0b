#pragma once

// An invoker that never changes threads: every command runs at once on the
// calling thread with the invoker's critical section held. A store whose
// objects share that section (the shared metadata) uses it so that code
// written for a real owner thread serialises on the store's lock instead.

#include "core/threads/CriticalSection.h"
#include "core/threads/ThreadInvoker.h"

namespace Orvel::System
{

class CMutexThreadInvoker : public virtual IThreadInvoker
{
public:
    CMutexThreadInvoker() = default;
    CMutexThreadInvoker(const CMutexThreadInvoker&) = delete;
    CMutexThreadInvoker& operator=(const CMutexThreadInvoker&) = delete;
    ~CMutexThreadInvoker() override = default;

    // Both run the command before returning, with the section held (re-entrant:
    // a command may invoke again), then delete it when asked. Always true; a
    // null command is ignored (and still answers true).
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    // Always true: every thread is a target thread.
    bool IsTargetThread() override { return true; }

    // The section the commands run under, for objects that share it. Lives as
    // long as the invoker.
    Core::ILock& GetLock() { return m_section; }

private:
    CCriticalSection m_section;
};

} // namespace Orvel::System
