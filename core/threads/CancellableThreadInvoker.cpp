#include "core/threads/CancellableThreadInvoker.h"

#include <algorithm>
#include <cstdint>

namespace Orvel::System
{

using Core::CLockGuard;
using Core::ICommand;

// What the target holds: one reference to a pending command, released when the
// target deletes it (after running it, or without running it).
class CCancellableThreadInvoker::CCancellableCommandWrapper : public virtual ICommand
{
public:
    explicit CCancellableCommandWrapper(CCancellableCommand* command) : m_command(command)
    {
        m_command->AddReference();
    }
    ~CCancellableCommandWrapper() override { m_command->Release(); }

    CCancellableCommandWrapper(const CCancellableCommandWrapper&) = delete;
    CCancellableCommandWrapper& operator=(const CCancellableCommandWrapper&) = delete;

    void Execute() override { m_command->Execute(); }

private:
    CCancellableCommand* const m_command;
};

CCancellableThreadInvoker::CCancellableCommand::CCancellableCommand(ICommand* command, bool owned,
                                                                    CCancellableThreadInvoker* owner)
    : m_command(command, owned), m_owner(owner)
{
}

void CCancellableThreadInvoker::CCancellableCommand::Execute()
{
    if (!m_cancelled && m_command.GetObject() != nullptr)
        m_command.GetObject()->Execute();
    if (m_owner != nullptr)
        m_owner->Remove(this);
}

void CCancellableThreadInvoker::CCancellableCommand::Release()
{
    if (--m_references == 0)
        delete this;
}

CCancellableThreadInvoker::CCancellableThreadInvoker(IThreadInvoker* target) : m_target(target) {}

CCancellableThreadInvoker::~CCancellableThreadInvoker()
{
    DiscardAll();
}

void CCancellableThreadInvoker::DiscardAll()
{
    CLockGuard guard(m_lock);
    while (!m_pending.empty())
    {
        CCancellableCommand* command = m_pending.front();
        command->m_cancelled = true;
        Unlink(command);
    }
}

bool CCancellableThreadInvoker::Invoke(ICommand* command, bool deleteWhenDone)
{
    return HandOver(command, deleteWhenDone, true);
}

bool CCancellableThreadInvoker::Post(ICommand* command, bool deleteWhenDone)
{
    return HandOver(command, deleteWhenDone, false);
}

bool CCancellableThreadInvoker::HandOver(ICommand* command, bool deleteWhenDone, bool wait)
{
    CCancellableCommand* pending = nullptr;
    {
        CLockGuard guard(m_lock);
        if (m_enabled && m_target != nullptr)
        {
            pending = new CCancellableCommand(command, deleteWhenDone, this);
            pending->m_sequence = ++m_lastSequence;
            m_pending.push_back(pending);
        }
    }
    if (pending == nullptr)
    {
        if (deleteWhenDone)
            delete command;
        return false;
    }

    auto* wrapper = new CCancellableCommandWrapper(pending);
    // The command may be gone once the target has it: keep a reference until
    // its answer is known.
    pending->AddReference();
    const bool accepted = wait ? m_target->Invoke(wrapper, true) : m_target->Post(wrapper, true);
    if (!accepted)
    {
        // The target deleted the wrapper without running it; a refused call must
        // not run later through CancelAll either.
        CLockGuard guard(m_lock);
        if (pending->m_owner != nullptr)
        {
            pending->m_cancelled = true;
            Unlink(pending);
        }
    }
    pending->Release();
    return accepted;
}

bool CCancellableThreadInvoker::IsTargetThread()
{
    return m_target != nullptr && m_target->IsTargetThread();
}

void CCancellableThreadInvoker::SetEnabled(bool enabled)
{
    CLockGuard guard(m_lock);
    m_enabled = enabled;
}

void CCancellableThreadInvoker::CancelAll()
{
    CLockGuard guard(m_lock);
    // Calls handed over while this runs (by the commands it runs) stay pending.
    const std::uint64_t last = m_lastSequence;
    while (!m_pending.empty() && m_pending.front()->m_sequence <= last)
    {
        CCancellableCommand* command = m_pending.front();
        m_pending.pop_front();
        // Not cancelled yet, so the caller's command runs here, once; without an
        // owner it does not come back to Remove.
        command->m_owner = nullptr;
        command->Execute();
        command->m_cancelled = true;
        command->Release();
    }
}

void CCancellableThreadInvoker::Remove(CCancellableCommand* command)
{
    CLockGuard guard(m_lock);
    if (command->m_owner == this)
        Unlink(command);
}

void CCancellableThreadInvoker::Unlink(CCancellableCommand* command)
{
    const auto found = std::find(m_pending.begin(), m_pending.end(), command);
    if (found == m_pending.end())
        return;
    m_pending.erase(found);
    command->m_owner = nullptr;
    command->Release();
}

} // namespace Orvel::System
