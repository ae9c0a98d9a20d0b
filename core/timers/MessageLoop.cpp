#include "core/timers/MessageLoop.h"

#include "core/base/Command.h"
#include "core/base/NumericCast.h"
#include "core/base/Ownership.h"
#include "core/timers/PreciseCPUWatch.h"

#include <algorithm>
#include <cstdint>

namespace Orvel::System
{

using Core::CLockGuard;
using Core::ICommand;

namespace
{

// Longest period a timer may have, in counts: far beyond any real use, and
// small enough that deadline arithmetic on it cannot overflow.
constexpr std::int64_t kLongestPeriod = INT64_MAX / 4;

// Truncated, as periods are; NaN and negative periods give 0 (due on every pass).
std::int64_t PeriodToCounts(double periodMs, std::int64_t frequency)
{
    const double counts = static_cast<double>(frequency) * periodMs * 0.001;
    return std::clamp<std::int64_t>(Core::SaturatingCast<std::int64_t>(counts), 0, kLongestPeriod);
}

} // namespace

// A caller of Invoke waiting on its own stack.
struct CMessageLoop::SWaiter
{
    CEvent done{false};
    bool ran = false; // written before done is set
};

struct CMessageLoop::SCommandRecord
{
    SCommandRecord(ICommand* command, bool owned, SWaiter* waiter) : command(command, owned), waiter(waiter) {}

    Core::TOwnership<ICommand> command;
    SWaiter* waiter; // null for posted calls
};

// One timer. Its stopwatch measures the current period, from the deadline of
// the one before. All fields but the
// command are guarded by the loop's timers lock. The entry is shared between the
// map and a firing in progress, so removing the timer from within its own
// command leaves the entry alive until the firing is over.
struct CMessageLoop::STimerEntry : public CPreciseCPUWatch
{
    STimerEntry(ICommand* command, std::int64_t period, const IPreciseCounter* counter)
        : CPreciseCPUWatch(counter), period(period), command(command)
    {
    }

    // Stopped with a reading of 0, so that a due timer is not due again while
    // it waits to fire; the deadline it was due at is kept for the next period.
    void SetStoppedAtZero()
    {
        deadline = m_start + period;
        m_running = false;
        m_start = Now();
        m_stop = m_start + m_overhead;
    }

    // Starts the next period as its command begins.
    void StartNextPeriod()
    {
        m_start = NextTimerPeriodStart(deadline, period, Now());
        m_running = true;
    }

    std::int64_t period;
    std::int64_t deadline = 0;         // when the timer was last due
    ICommand* const command;
    bool queued = false;               // in the due list
    bool firing = false;               // its command runs on the loop thread
    bool deleteCommandAfterRun = false; // removed with deletion from within its own run
    CEvent idle{true};                 // reset while firing
};

std::int64_t NextTimerPeriodStart(std::int64_t deadline, std::int64_t period, std::int64_t now)
{
    if (period <= 0 || now < deadline || now - deadline >= period)
        return now;
    return deadline;
}

CMessageLoop::CMessageLoop(const IPreciseCounter* counter)
    : m_timers(8), m_thread(new Core::TCommand<CMessageLoop>(this, &CMessageLoop::Run), true, false),
      m_timerSerializer(static_cast<ITimerProvider*>(this), true), m_counter(counter)
{
    m_timers.max_load_factor(1.0f);
}

CMessageLoop::~CMessageLoop()
{
    Stop();
    // A loop that stopped itself may still be leaving Run.
    WaitForLoopThread();
    Clear();
}

bool CMessageLoop::Start(float priority)
{
    if (IsRunning())
        return true;
    if (IsTargetThread())
        return false; // stopping, and the loop cannot wait for itself
    // An earlier run that stopped itself may not have ended yet.
    WaitForLoopThread();

    m_runFlag = true;
    if (!m_thread.Start(priority))
    {
        m_runFlag = false;
        return false;
    }
    m_ready.Wait(-1);
    return true;
}

void CMessageLoop::Stop()
{
    if (!m_loopRunning)
        return;
    m_runFlag = false;
    m_wakeUp.Set();
    if (!IsTargetThread())
        WaitForLoopThread();
}

bool CMessageLoop::IsRunning() const
{
    return m_loopRunning && m_runFlag;
}

void CMessageLoop::WaitForLoopThread()
{
    const unsigned id = m_loopThreadId;
    if (id != 0 && !IsSameThreadId(id, GetCurrentThreadIdentifier()))
        WaitForThreadExit(id);
}

bool CMessageLoop::Invoke(ICommand* command, bool deleteWhenDone)
{
    if (command == nullptr)
        return false;
    if (IsTargetThread())
    {
        command->Execute();
        if (deleteWhenDone)
            delete command;
        return true;
    }

    SWaiter waiter;
    {
        CLockGuard guard(m_queueLock);
        if (!m_acceptingCalls)
        {
            // Nobody would ever run it: refuse rather than wait forever.
            if (deleteWhenDone)
                delete command;
            return false;
        }
        m_queue.push_back(std::make_unique<SCommandRecord>(command, deleteWhenDone, &waiter));
    }
    m_wakeUp.Set();
    waiter.done.Wait(-1);
    return waiter.ran;
}

bool CMessageLoop::Post(ICommand* command, bool deleteWhenDone)
{
    if (command == nullptr)
        return false;
    {
        CLockGuard guard(m_queueLock);
        m_queue.push_back(std::make_unique<SCommandRecord>(command, deleteWhenDone, nullptr));
    }
    m_wakeUp.Set();
    return true;
}

bool CMessageLoop::IsTargetThread()
{
    const unsigned id = m_loopThreadId;
    return id != 0 && IsSameThreadId(id, GetCurrentThreadIdentifier());
}

void CMessageLoop::AddTimer(int periodMs, ICommand* command)
{
    // A whole-millisecond period of 0 or less comes from a setting or a skin,
    // never from a caller that means to spin: it would run on every pass.
    if (periodMs <= 0)
        periodMs = kShortestTimerPeriodMs;
    AddTimer(static_cast<double>(periodMs), command);
}

void CMessageLoop::AddTimer(double periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    auto entry = std::make_shared<STimerEntry>(command, 0, m_counter);
    entry->period = PeriodToCounts(periodMs, entry->GetFrequency());
    entry->Start();
    {
        CLockGuard guard(m_timersLock);
        const auto [found, inserted] = m_timers.try_emplace(command, entry);
        if (!inserted)
        {
            // Re-time the existing timer. Its firing in progress, if any, is not
            // waited for: that could deadlock with a command that adds timers.
            STimerEntry& existing = *found->second;
            existing.period = entry->period;
            existing.Start();
            RemoveFromDueList(found->second);
        }
    }
    m_wakeUp.Set();
}

void CMessageLoop::RemoveTimer(ICommand* command, bool deleteCommand)
{
    TimerEntryPtr entry;
    bool deleteLater = false;
    const bool onLoopThread = IsTargetThread();
    if (command != nullptr)
    {
        CLockGuard guard(m_timersLock);
        const auto found = m_timers.find(command);
        if (found != m_timers.end())
        {
            entry = found->second;
            m_timers.erase(found);
            RemoveFromDueList(entry);
            if (deleteCommand && onLoopThread && entry->firing)
            {
                entry->deleteCommandAfterRun = true;
                deleteLater = true;
            }
        }
    }
    // Outside the timers lock, so that the firing command may itself take it.
    if (entry != nullptr && !onLoopThread)
        entry->idle.Wait(-1);
    entry.reset();

    if (deleteCommand && command != nullptr && !deleteLater)
        delete command;
}

void CLoopSignal::Raise()
{
    if (m_raised.exchange(true))
        return; // the loop has not taken the earlier raise yet: it runs the command after this
    if (CMessageLoop* loop = m_loop.load())
        loop->OnSignalRaised();
}

void CMessageLoop::OnSignalRaised()
{
    m_signalsRaised.store(true);
    m_wakeUp.Set();
}

void CMessageLoop::AddSignal(CLoopSignal& signal)
{
    {
        CLockGuard guard(m_timersLock);
        if (std::find(m_signals.begin(), m_signals.end(), &signal) != m_signals.end())
            return;
        m_signals.push_back(&signal);
        signal.m_loop.store(this);
    }
    // A raise that came before the loop was known.
    if (signal.IsRaised())
        OnSignalRaised();
}

void CMessageLoop::RemoveSignal(CLoopSignal& signal)
{
    bool firing = false;
    {
        CLockGuard guard(m_timersLock);
        const auto found = std::find(m_signals.begin(), m_signals.end(), &signal);
        if (found == m_signals.end())
            return;
        m_signals.erase(found);
        signal.m_loop.store(nullptr);
        firing = m_firingSignal == &signal;
    }
    // Outside the lock, so that the running command may itself take it.
    if (firing && !IsTargetThread())
        m_signalIdle.Wait(-1);
}

bool CMessageLoop::ServeSignals()
{
    if (!m_signalsRaised.exchange(false))
        return false;
    bool ran = false;
    bool left = false;
    // By index, under the lock each time: a command may add or remove signals.
    for (std::size_t i = 0;; ++i)
    {
        CLoopSignal* signal = nullptr;
        {
            CLockGuard guard(m_timersLock);
            if (i >= m_signals.size())
            {
                // A removal while a command ran may have moved a raised signal
                // before the index: it is served on the next pass.
                left = std::any_of(m_signals.begin(), m_signals.end(),
                                   [](const CLoopSignal* each) { return each->IsRaised(); });
                break;
            }
            // Taken before its command runs: a raise from now on runs it again.
            if (m_signals[i]->m_raised.exchange(false))
            {
                signal = m_signals[i];
                m_firingSignal = signal;
                m_signalIdle.Reset();
            }
        }
        if (signal == nullptr)
            continue;
        signal->m_command->Execute();
        ran = true;
        CLockGuard guard(m_timersLock);
        m_firingSignal = nullptr;
        m_signalIdle.Set();
    }
    if (left)
        OnSignalRaised();
    return ran;
}

void CMessageLoop::RemoveFromDueList(const TimerEntryPtr& entry)
{
    if (!entry->queued)
        return;
    const auto found = std::find(m_dueTimers.begin(), m_dueTimers.end(), entry);
    if (found != m_dueTimers.end())
        m_dueTimers.erase(found);
    entry->queued = false;
}

void CMessageLoop::Run()
{
    m_loopThreadId = GetCurrentThreadIdentifier();
    {
        CLockGuard guard(m_queueLock);
        m_acceptingCalls = true;
    }
    m_loopRunning = true;
    m_ready.Set();

    while (m_runFlag)
    {
        m_wakeUp.Wait(m_nextWait);
        while (m_runFlag)
        {
            const bool ranCommand = ServeOneCommand();
            const bool firedTimer = PopDueTimer();
            const bool ranSignal = ServeSignals();
            if (!ranCommand && !firedTimer && !ranSignal)
                break;
        }
        if (m_runFlag)
            ComputeNextWait();
    }

    AbandonWaitingCalls();
    m_ready.Reset();
    m_loopRunning = false;
}

bool CMessageLoop::ServeOneCommand()
{
    std::unique_ptr<SCommandRecord> record;
    {
        CLockGuard guard(m_queueLock);
        if (m_queue.empty())
            return false;
        record = std::move(m_queue.front());
        m_queue.pop_front();
    }

    record->command.GetObject()->Execute();
    if (SWaiter* waiter = record->waiter)
    {
        // The caller learns of the run before its command is deleted.
        waiter->ran = true;
        waiter->done.Set();
    }
    record.reset();
    return true;
}

bool CMessageLoop::PopDueTimer()
{
    TimerEntryPtr entry;
    {
        CLockGuard guard(m_timersLock);
        if (m_dueTimers.empty())
            return false;
        entry = std::move(m_dueTimers.front());
        m_dueTimers.pop_front();
        entry->queued = false;
        entry->firing = true;
        entry->idle.Reset();
        entry->StartNextPeriod();
    }

    entry->command->Execute();

    bool deleteCommand = false;
    {
        CLockGuard guard(m_timersLock);
        entry->firing = false;
        deleteCommand = entry->deleteCommandAfterRun;
        entry->idle.Set();
    }
    if (deleteCommand)
        delete entry->command;
    return true;
}

void CMessageLoop::ComputeNextWait()
{
    CPreciseCPUWatch computation(m_counter);
    computation.Start();

    bool anyTimer = false;
    bool anyDue = false;
    std::int64_t smallest = 0;
    {
        CLockGuard guard(m_timersLock);
        for (const auto& [command, entry] : m_timers)
        {
            std::int64_t remaining = entry->period - entry->GetElapsedCounts();
            if (remaining < 1)
            {
                remaining = 0;
                if (!entry->queued)
                {
                    entry->SetStoppedAtZero();
                    entry->queued = true;
                    m_dueTimers.push_back(entry);
                }
            }
            // Measured from the start of this computation.
            remaining = std::max<std::int64_t>(0, remaining + computation.GetElapsedCounts());
            smallest = anyTimer ? std::min(smallest, remaining) : remaining;
            anyTimer = true;
        }
        anyDue = !m_dueTimers.empty();
    }

    if (!anyTimer && !anyDue)
    {
        m_nextWait = -1.0;
        return;
    }
    const std::int64_t wait = std::max<std::int64_t>(0, (anyDue ? 0 : smallest) - computation.GetElapsedCounts());
    m_nextWait = CPreciseCPUWatch::CountsToMs(wait, computation.GetFrequency());
}

void CMessageLoop::AbandonWaitingCalls()
{
    CommandQueue abandoned;
    {
        CLockGuard guard(m_queueLock);
        m_acceptingCalls = false;
        // Posted calls stay for the next run; waiting callers are released.
        CommandQueue kept;
        for (auto& record : m_queue)
            (record->waiter != nullptr ? abandoned : kept).push_back(std::move(record));
        m_queue.swap(kept);
    }
    for (auto& record : abandoned)
    {
        SWaiter* waiter = record->waiter;
        record.reset(); // an owned command is deleted without running
        waiter->done.Set();
    }
}

void CMessageLoop::Clear()
{
    CommandQueue queue;
    {
        CLockGuard guard(m_queueLock);
        queue.swap(m_queue);
    }
    queue.clear();

    std::unordered_map<ICommand*, TimerEntryPtr> timers;
    {
        CLockGuard guard(m_timersLock);
        timers.swap(m_timers);
        m_dueTimers.clear();
        for (CLoopSignal* signal : m_signals)
            signal->m_loop.store(nullptr);
        m_signals.clear();
    }
}

CMessageLoopThread::CMessageLoopThread()
{
    Start(-1.0f);
}

} // namespace Orvel::System
