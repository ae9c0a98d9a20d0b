#pragma once

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Enable.h"
#include "core/threads/EventProvider.h"
#include "core/threads/SyncEvents.h"
#include "core/timers/TimerProvider.h"

#include <atomic>
#include <cstdint>
#include <list>

namespace Orvel::System
{

// Many coarse timers on one timer of an underlying provider. Periods are
// rounded up to multiples of 10 ms (at least 10); the serializer registers
// itself (as a command) at the greatest common divisor of all periods, the base
// period, and on every tick fires each timer whose period has elapsed.
// Commands are not owned. Adding a command twice gives two timers.
//
// Timers may be added and removed from any thread, also from the commands
// themselves, while ticks run on the provider's thread. No lock of the
// serializer is held while a command runs or while the provider is called.
// RemoveTimer from another thread than the ticking one returns only after a run
// of that command in progress has finished.
//
// A command that is an IRestingTimer is skipped while it rests. Given a wake
// signal, the serializer stops its own timer once every command rests, and
// WakeTimers (any thread) signals the provider's thread, whose handler calls
// Resume: nothing ticks while nothing has work.
//
// Destruction does not unregister from the provider: the owner disables the
// serializer, or stops the provider, first.
class CTimerSerializer : public virtual Core::ICommand,
                         public virtual ITimerProvider,
                         public virtual IWakeableTimerProvider,
                         public virtual Core::IConstEnable,
                         public virtual Core::IEnable
{
public:
    // The provider is not owned and may be null (nothing is registered then).
    CTimerSerializer(ITimerProvider* provider, bool enabled);
    ~CTimerSerializer() override;

    CTimerSerializer(const CTimerSerializer&) = delete;
    CTimerSerializer& operator=(const CTimerSerializer&) = delete;

    // The tick, called by the provider every base period.
    void Execute() override;

    // Null commands are ignored. A timer that changes the base period of an
    // enabled serializer switches it off and on again (two enabled-changed
    // notifications); so does a removal that changes it.
    void AddTimer(int periodMs, Core::ICommand* command) override;
    // Removes the first timer of the command; deletes the command when asked,
    // whether or not it had a timer (from within the command's own run, once the
    // run is over). A null command does nothing.
    void RemoveTimer(Core::ICommand* command, bool deleteCommand) override;

    bool IsEnabled() const override;
    // Notified after every change of the enabled flag, including the off and on
    // of a new base period or provider.
    Core::IEventProvider& GetEnabledChangedEvent() const override;
    // Off unregisters from the provider; the timers are kept and resume,
    // counting on from where they were, when switched on again.
    void SetEnabled(bool enabled) override;

    // Makes every timer wait a full period again.
    void ResetCounters();
    // Moves the serializer to another provider (may be null), keeping its state:
    // when enabled it is switched off, moved and switched on again.
    void SetTimerProvider(ITimerProvider* provider);

    // The period of the underlying timer in ms; -1 while there is no timer.
    int GetBasePeriod() const;

    // What wakes the provider's thread (not owned; null: the serializer never
    // stops its timer for resting commands). Set on the provider's thread.
    void SetWakeSignal(IThreadWakeSignal* signal);
    // Lock-free: brings the timer back if it had stopped because every command
    // rested. The signal's handler then calls Resume on the provider's thread.
    void WakeTimers() override;
    void Resume();
    // Whether the timer stopped because every command rests.
    bool IsSleeping() const;

    // (max(periodMs, 10) + 9) / 10 x 10: 1 and 10 give 10, 11 gives 20.
    static int RoundPeriod(int periodMs);

private:
    struct SEntry
    {
        Core::ICommand* command;
        std::int64_t elapsedMs;
        int periodMs;
        const IRestingTimer* rest; // null for a command that never rests
    };
    using EntryList = std::list<SEntry>;

    void UpdateRegistration();
    // Runs every command that is due; with the lock held.
    void Tick();
    // With the lock held, after a tick: true when every command rests and no wake
    // came in between (the timer is then to stop).
    bool FallAsleep();
    void RecomputeBasePeriod();
    // Off and on again when `restart`; else only the registration is updated.
    void ApplyBasePeriod(bool restart);

    mutable CCriticalSection m_lock; // guards everything below but the event
    EntryList m_timers;
    EntryList::iterator m_tickPosition; // the entry the running tick visits next
    int m_basePeriod = -1;
    ITimerProvider* m_provider;
    bool m_enabled;
    bool m_sleeping = false; // unregistered because every command rests
    std::atomic<IThreadWakeSignal*> m_wakeSignal{nullptr};
    // Set before the last look at the commands' rests; a wake that takes it back
    // signals the provider's thread.
    std::atomic<bool> m_asleep{false};
    mutable CMTEventProvider m_enabledChangedEvent;

    // What is registered on which provider; changed by one thread at a time.
    ITimerProvider* m_registeredProvider = nullptr;
    int m_registeredPeriod = -1;
    bool m_registering = false;

    // The tick in progress.
    bool m_ticking = false;
    unsigned m_tickThreadId = 0;
    Core::ICommand* m_runningCommand = nullptr;
    bool m_deleteRunningCommand = false;
    // Reset while a command runs that a RemoveTimer from another thread waits for;
    // with nobody waiting (every tick but a rare removal) it is left alone.
    CEvent m_commandDone{true};
    int m_commandWaiters = 0; // RemoveTimer calls waiting for m_commandDone
};

} // namespace Orvel::System
