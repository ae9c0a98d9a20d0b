/*
 * Moves commands from Post into a locked queue, from which Drain takes them one at a time and
 * executes them. The serializer is itself the command it hands over: a timer tick and a drain
 * posted to the target both enter through Execute. Start and Stop switch draining, while
 * m_accepting separately decides whether Post takes anything, so commands can pile up before
 * Start.
 */
#include "core/timers/ThreadInvokerSerializer.h"

#include "core/timers/TimerProvider.h"

namespace Orvel::System
{

using Core::CLockGuard;
using Core::ICommand;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                                                   int refreshTimeMs)
    : m_timerProvider(timerProvider), m_target(target), m_refreshTime(refreshTimeMs)
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
    Clear();
}

bool CThreadInvokerSerializer::HasRefreshTimer() const
{
    return m_refreshTime != 0 && m_timerProvider != nullptr;
}

bool CThreadInvokerSerializer::Invoke(ICommand* command, bool deleteWhenDone)
{
    if (m_target == nullptr)
    {
        if (deleteWhenDone)
            delete command;
        return false;
    }
    return m_target->Invoke(command, deleteWhenDone);
}

bool CThreadInvokerSerializer::Post(ICommand* command, bool deleteWhenDone)
{
    if (command == nullptr)
        return false;

    bool accepted = false;
    bool requestDrain = false;
    {
        CLockGuard guard(m_queueLock);
        accepted = m_accepting;
        if (accepted)
        {
            // One drain empties the whole queue, so only the post that finds it empty asks for
            // one: three posts before the drain runs request a single drain. With a timer, the
            // next tick does the job.
            requestDrain = m_queue.empty() && !HasRefreshTimer();
            m_queue.push_back(std::make_unique<Record>(command, deleteWhenDone));
            ++m_queueCount;
        }
    }
    if (!accepted)
    {
        // Handed over but never to be run: do not leak it.
        if (deleteWhenDone)
            delete command;
        return false;
    }
    if (requestDrain && m_target != nullptr)
        m_target->Post(this, false);
    return true;
}

bool CThreadInvokerSerializer::IsTargetThread()
{
    return m_target != nullptr && m_target->IsTargetThread();
}

void CThreadInvokerSerializer::Drain()
{
    CLockGuard drainGuard(m_drainLock);
    while (m_started)
    {
        // Declared outside the inner scope, so the command runs, and its record is destroyed,
        // after the queue lock is released; a command can therefore post more, which this same
        // loop picks up.
        std::unique_ptr<Record> record;
        {
            CLockGuard guard(m_queueLock);
            if (m_queue.empty())
                break;
            record = std::move(m_queue.front());
            m_queue.pop_front();
            --m_queueCount;
        }
        record->GetObject()->Execute();
    }
}

void CThreadInvokerSerializer::Start()
{
    bool postDrain = false;
    {
        CLockGuard drainGuard(m_drainLock);
        m_started = true;
        if (!HasRefreshTimer())
        {
            CLockGuard guard(m_queueLock);
            // A drain that ran before Start left the queue as it was, and posts to a non-empty
            // queue request none, so waiting commands need a fresh drain.
            postDrain = m_queueCount > 0;
        }
    }
    if (HasRefreshTimer())
        m_timerProvider->AddTimer(m_refreshTime, this);
    else if (postDrain && m_target != nullptr)
        m_target->Post(this, false);
}

void CThreadInvokerSerializer::Stop()
{
    {
        CLockGuard drainGuard(m_drainLock);
        m_started = false;
    }
    // Not under the drain lock: the provider may wait for a tick that needs it.
    if (HasRefreshTimer())
        m_timerProvider->RemoveTimer(this, false);
}

void CThreadInvokerSerializer::SetRefreshTime(int periodMs)
{
    bool wasStarted = false;
    {
        CLockGuard drainGuard(m_drainLock);
        if (m_refreshTime == periodMs)
            return;
        wasStarted = m_started;
    }
    // The old period must still be in place, since Stop consults it: going from 50 to 0, Stop sees
    // 50 and removes the timer, then Start sees 0 and posts a drain if commands wait.
    if (wasStarted)
        Stop();
    m_refreshTime = periodMs;
    if (wasStarted)
        Start();
}

void CThreadInvokerSerializer::SetAccepting(bool accepting)
{
    CLockGuard guard(m_queueLock);
    m_accepting = accepting;
}

void CThreadInvokerSerializer::Flush()
{
    bool wasAccepting = false;
    {
        CLockGuard guard(m_queueLock);
        wasAccepting = m_accepting;
        m_accepting = false;
    }
    Drain();
    Clear();
    {
        CLockGuard guard(m_queueLock);
        m_accepting = wasAccepting;
    }
}

void CThreadInvokerSerializer::Clear()
{
    std::deque<std::unique_ptr<Record>> dropped;
    {
        CLockGuard drainGuard(m_drainLock);
        {
            CLockGuard guard(m_queueLock);
            // Swapped out so that owned commands are deleted without the queue lock, though still
            // under the drain lock.
            dropped.swap(m_queue);
            m_queueCount = 0;
        }
        dropped.clear();
    }
}

} // namespace Orvel::System
