#include "core/timers/TimerSerializer.h"

#include "core/threads/Thread.h"

#include <algorithm>
#include <climits>
#include <numeric>

namespace Orvel::System
{

using Core::CLockGuard;
using Core::ICommand;

namespace
{

int GreatestCommonDivisor(int a, int b)
{
    const int divisor = std::gcd(a, b);
    return divisor == 0 ? 10 : divisor;
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* provider, bool enabled)
    : m_tickPosition(m_timers.end()), m_provider(provider), m_enabled(enabled)
{
}

CTimerSerializer::~CTimerSerializer() = default;

int CTimerSerializer::RoundPeriod(int periodMs)
{
    constexpr long long kLongest = INT_MAX / 10 * 10;
    const long long rounded = (std::max<long long>(periodMs, 10) + 9) / 10 * 10;
    return static_cast<int>(std::min(rounded, kLongest));
}

void CTimerSerializer::Execute()
{
    bool sleep = false;
    {
        CLockGuard guard(m_lock);
        if (m_ticking)
            return; // a second provider ticking while the serializer moves
        Tick();
        sleep = FallAsleep();
    }
    // Outside the lock, as every call of the provider.
    if (sleep)
        UpdateRegistration();
}

void CTimerSerializer::Tick()
{
    m_ticking = true;
    m_tickThreadId = GetCurrentThreadIdentifier();

    // The time this tick stands for, even if a command changes the base.
    const int tickPeriod = m_basePeriod;
    m_tickPosition = m_timers.begin();
    while (m_tickPosition != m_timers.end())
    {
        SEntry& entry = *m_tickPosition;
        ++m_tickPosition;
        if (entry.rest != nullptr && entry.rest->IsResting())
            continue;
        entry.elapsedMs += tickPeriod;
        if (entry.elapsedMs < entry.periodMs)
            continue;
        entry.elapsedMs = 0;

        ICommand* command = entry.command;
        m_runningCommand = command;
        m_deleteRunningCommand = false;
        // A waiter still on its way out of an earlier run then waits for this one too.
        if (m_commandWaiters > 0)
            m_commandDone.Reset();

        m_lock.Unlock();
        command->Execute();
        m_lock.Lock();

        m_runningCommand = nullptr;
        if (m_deleteRunningCommand)
            delete command;
        m_deleteRunningCommand = false;
        if (m_commandWaiters > 0)
            m_commandDone.Set();
    }

    m_ticking = false;
    m_tickThreadId = 0;
}

bool CTimerSerializer::FallAsleep()
{
    const auto allRest = [this]
    {
        return std::all_of(m_timers.begin(), m_timers.end(),
                           [](const SEntry& entry) { return entry.rest != nullptr && entry.rest->IsResting(); });
    };
    if (m_wakeSignal.load() == nullptr || m_timers.empty() || !allRest())
        return false;
    // A command woken after this mark finds it and signals; one woken before it
    // shows here. Either way no wake is lost.
    m_asleep.store(true);
    if (!allRest())
    {
        // Taken back here, or by the wake (whose signal then only resumes a
        // serializer that never stopped).
        m_asleep.store(false);
        return false;
    }
    m_sleeping = true;
    return true;
}

void CTimerSerializer::SetWakeSignal(IThreadWakeSignal* signal)
{
    m_wakeSignal.store(signal);
    if (signal == nullptr)
        Resume();
}

void CTimerSerializer::WakeTimers()
{
    if (!m_asleep.load() || !m_asleep.exchange(false))
        return;
    if (IThreadWakeSignal* signal = m_wakeSignal.load())
        signal->Signal();
}

void CTimerSerializer::Resume()
{
    {
        CLockGuard guard(m_lock);
        if (!m_sleeping)
            return;
        m_sleeping = false;
        m_asleep.store(false);
    }
    UpdateRegistration();
}

bool CTimerSerializer::IsSleeping() const
{
    CLockGuard guard(m_lock);
    return m_sleeping;
}

void CTimerSerializer::AddTimer(int periodMs, ICommand* command)
{
    if (command == nullptr)
        return;
    bool restart = false;
    {
        CLockGuard guard(m_lock);
        const int rounded = RoundPeriod(periodMs);
        m_timers.push_back({command, 0, rounded, dynamic_cast<const IRestingTimer*>(command)});
        // The new timer has work until it rests.
        m_sleeping = false;
        m_asleep.store(false);
        const int oldBase = m_basePeriod;
        m_basePeriod = m_basePeriod < 0 ? rounded : GreatestCommonDivisor(m_basePeriod, rounded);
        restart = m_enabled && m_basePeriod != oldBase;
    }
    ApplyBasePeriod(restart);
}

void CTimerSerializer::RemoveTimer(ICommand* command, bool deleteCommand)
{
    if (command == nullptr)
        return;

    bool waitForRun = false;
    bool restart = false;
    {
        CLockGuard guard(m_lock);
        const auto found = std::find_if(m_timers.begin(), m_timers.end(),
                                        [command](const SEntry& entry) { return entry.command == command; });
        if (found != m_timers.end())
        {
            if (found == m_tickPosition)
                ++m_tickPosition;
            m_timers.erase(found);
        }
        const int oldBase = m_basePeriod;
        RecomputeBasePeriod();
        restart = m_enabled && m_basePeriod > 0 && m_basePeriod != oldBase;

        if (m_runningCommand == command)
        {
            if (IsSameThreadId(m_tickThreadId, GetCurrentThreadIdentifier()))
            {
                // Removed from within its own run: delete it once the run is over.
                if (deleteCommand)
                    m_deleteRunningCommand = true;
                deleteCommand = false;
            }
            else
            {
                // The tick sets the event when the run ends, under the lock taken here.
                waitForRun = true;
                ++m_commandWaiters;
                m_commandDone.Reset();
            }
        }
    }

    // Outside the lock, so that the running command may itself take it.
    if (waitForRun)
    {
        m_commandDone.Wait(-1);
        CLockGuard guard(m_lock);
        --m_commandWaiters;
    }
    if (deleteCommand)
        delete command;
    ApplyBasePeriod(restart);
}

// A new base period reaches the provider by switching the serializer off and on
// again, so that listeners of the enabled state see the re-registration; without
// a change (or while disabled, or when the last timer went) the registration is
// only brought in line, silently.
void CTimerSerializer::ApplyBasePeriod(bool restart)
{
    if (!restart)
    {
        UpdateRegistration();
        return;
    }
    SetEnabled(false);
    SetEnabled(true);
}

void CTimerSerializer::RecomputeBasePeriod()
{
    if (m_timers.empty())
    {
        m_basePeriod = -1;
        return;
    }
    int base = m_timers.front().periodMs;
    for (const SEntry& entry : m_timers)
        base = GreatestCommonDivisor(base, entry.periodMs);
    m_basePeriod = std::max(base, 10);
}

bool CTimerSerializer::IsEnabled() const
{
    CLockGuard guard(m_lock);
    return m_enabled;
}

Core::IEventProvider& CTimerSerializer::GetEnabledChangedEvent() const
{
    return m_enabledChangedEvent;
}

void CTimerSerializer::SetEnabled(bool enabled)
{
    {
        CLockGuard guard(m_lock);
        if (m_enabled == enabled)
            return;
        m_enabled = enabled;
    }
    UpdateRegistration();
    m_enabledChangedEvent.Notify();
}

void CTimerSerializer::ResetCounters()
{
    CLockGuard guard(m_lock);
    for (SEntry& entry : m_timers)
        entry.elapsedMs = 0;
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
    const bool wasEnabled = IsEnabled();
    SetEnabled(false);
    {
        CLockGuard guard(m_lock);
        m_provider = provider;
    }
    SetEnabled(wasEnabled);
}

int CTimerSerializer::GetBasePeriod() const
{
    CLockGuard guard(m_lock);
    return m_basePeriod;
}

// Brings the registration on the provider in line with the state: registered
// at the base period on the current provider while enabled with timers, and
// nowhere otherwise. The provider is called without the lock held (its removal
// may wait for a tick that needs the lock); while one thread does that, others
// only change the state, and that thread carries their changes out as well.
void CTimerSerializer::UpdateRegistration()
{
    {
        CLockGuard guard(m_lock);
        if (m_registering)
            return;
        m_registering = true;
    }
    for (;;)
    {
        ITimerProvider* oldProvider = nullptr;
        ITimerProvider* newProvider = nullptr;
        int newPeriod = -1;
        {
            CLockGuard guard(m_lock);
            if (m_enabled && !m_sleeping && m_basePeriod > 0 && m_provider != nullptr)
            {
                newProvider = m_provider;
                newPeriod = m_basePeriod;
            }
            if (newProvider == m_registeredProvider && newPeriod == m_registeredPeriod)
            {
                m_registering = false;
                return;
            }
            oldProvider = m_registeredProvider;
            m_registeredProvider = newProvider;
            m_registeredPeriod = newPeriod;
        }
        if (oldProvider != nullptr)
            oldProvider->RemoveTimer(this, false);
        if (newProvider != nullptr)
            newProvider->AddTimer(newPeriod, this);
    }
}

} // namespace Orvel::System
