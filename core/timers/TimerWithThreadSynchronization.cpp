/*
 * Lets a provider tick on its own thread while the commands run on the target's. Each command gets
 * one adapter, registered with the provider in its place; a tick makes the adapter post a
 * CPostedCall, which on arrival goes through RunTimerCommand, and that looks the command up again
 * before executing it. The adapter remembers that a call is under way and drops ticks meanwhile,
 * so a slow target is not flooded.
 */
#include "core/timers/TimerWithThreadSynchronization.h"

#include "core/threads/ThreadInvoker.h"

#include <utility>
#include <vector>

namespace Orvel::System
{

using Core::CLockGuard;
using Core::ICommand;

namespace
{
// Ticks dropped in a row while a posted call waits, before posting again.
constexpr int kMostSkippedTicks = 16;
} // namespace

// One call of a timer's command, posted to the target. It reaches the timer
// object only while that still exists.
class CTimerWithThreadSynchronization::CPostedCall : public virtual ICommand
{
public:
    CPostedCall(std::weak_ptr<CTimerWithThreadSynchronization> timer, ICommand* command)
        : m_timer(std::move(timer)), m_command(command)
    {
    }

    void Execute() override
    {
        if (const auto timer = m_timer.lock())
            timer->RunTimerCommand(m_command);
    }

private:
    const std::weak_ptr<CTimerWithThreadSynchronization> m_timer;
    ICommand* const m_command;
};

// m_liveness owns nothing, its deleter being empty: it exists so that posted calls can hold a weak
// pointer that expires once the destructor resets it.
CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* target)
    : m_provider(provider), m_target(target), m_adapters(8),
      m_liveness(this, [](CTimerWithThreadSynchronization*) {})
{
    m_adapters.max_load_factor(1.0f);
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
    std::vector<CThreadSyncCommandAdapter*> adapters;
    {
        CLockGuard guard(m_adaptersLock);
        for (const auto& [command, adapter] : m_adapters)
            adapters.push_back(adapter);
        m_adapters.clear();
    }
    for (CThreadSyncCommandAdapter* adapter : adapters)
        m_provider->RemoveTimer(adapter, true);
    // Calls still waiting at the target fail to lock their weak pointer from here on and do
    // nothing.
    m_liveness.reset();
}

void CTimerWithThreadSynchronization::AddTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    CThreadSyncCommandAdapter* adapter = nullptr;
    {
        CLockGuard guard(m_adaptersLock);
        // A command added again finds its adapter in the slot, so the provider sees the same key
        // and no second adapter is made.
        CThreadSyncCommandAdapter*& slot = m_adapters[command];
        if (slot == nullptr)
            slot = new CThreadSyncCommandAdapter(command, this);
        adapter = slot;
    }
    m_provider->AddTimer(periodMs, adapter);
}

void CTimerWithThreadSynchronization::RemoveTimer(ICommand* command, bool deleteCommand)
{
    CThreadSyncCommandAdapter* adapter = nullptr;
    {
        CLockGuard guard(m_adaptersLock);
        const auto found = m_adapters.find(command);
        if (found != m_adapters.end())
        {
            adapter = found->second;
            // Out of the map before anything is deleted: a posted call that arrives later finds no
            // entry and leaves the command pointer unused.
            m_adapters.erase(found);
        }
    }
    if (adapter != nullptr)
        m_provider->RemoveTimer(adapter, true);
    if (deleteCommand && command != nullptr)
        delete command;
}

void CTimerWithThreadSynchronization::RunTimerCommand(ICommand* command)
{
    if (command == nullptr)
        return;
    {
        CLockGuard guard(m_adaptersLock);
        const auto found = m_adapters.find(command);
        if (found == m_adapters.end())
            return; // removed while the call waited
        // Idle before the run, not after it, so that a tick during a long run can already post the
        // next call.
        found->second->SetIdle();
    }
    command->Execute();
}

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    ICommand* command, CTimerWithThreadSynchronization* owner)
    : m_command(command), m_owner(owner)
{
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
    {
        CLockGuard guard(m_lock);
        // After a post, the next 16 ticks are dropped while the call waits; the 17th posts another
        // and restarts the count.
        if (!m_idle && m_skippedTicks < kMostSkippedTicks)
        {
            ++m_skippedTicks;
            return;
        }
        m_idle = false;
        m_skippedTicks = 0;
    }
    // The target deletes the call after running it, or when it refuses it.
    if (!m_owner->m_target->Post(new CPostedCall(m_owner->m_liveness, m_command), true))
    {
        CLockGuard guard(m_lock);
        m_idle = true; // nothing will arrive: post again on the next tick
    }
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetIdle()
{
    CLockGuard guard(m_lock);
    m_idle = true;
}

} // namespace Orvel::System
