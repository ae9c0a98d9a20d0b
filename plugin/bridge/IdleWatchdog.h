#pragma once

// The timer of a bridge's idle watchdog on the shared model worker, and its rests.
// The watchdog is awake (a timer runs the owner's tick at a period the tick sets),
// resting (no timer until a wake), or stopped for good. It rests in two ways: with
// nothing to look after, until a change wakes it (Wake, from any thread); or while
// the audio blocks leave the core at rest, until a block runs the core again
// (NoteBlockRest, from the audio thread without a lock, which raises a loop signal
// whose wake runs on the worker). What a tick looks at, and when it rests, is the
// owner's (CCoreProcessingBridge::RunIdleWatchdog).
//
// Threads: Start and Stop on the owner's thread; the tick and the blocks' wake on the
// worker; Wake on any thread; NoteBlockRest on the audio thread. The watch lock is held
// while a timer is armed or re-timed and while the watchdog stops, so that no timer is
// armed again once Stop removed it.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/timers/MessageLoop.h"

#include <atomic>

namespace Orvel::Audio::Plugin
{

class CIdleWatchdog
{
public:
    // The period of a tick with something to hand over.
    static constexpr int kPeriodMs = 50;
    // How long no block may come before processing counts as stopped.
    static constexpr int kTakeOverMs = 1500;

    // `tick` (not owned) runs on the worker at each period.
    explicit CIdleWatchdog(Core::ICommand& tick) : m_tick(tick) {}
    CIdleWatchdog(const CIdleWatchdog&) = delete;
    CIdleWatchdog& operator=(const CIdleWatchdog&) = delete;
    ~CIdleWatchdog() { Stop(); }

    // Running and resting without a timer: the first Wake starts it ticking.
    void Start(System::CMessageLoop& worker);
    // Stops it for good; returns once a tick or a blocks' wake in progress is over.
    void Stop();
    bool IsRunning() const { return m_running.load(); }
    bool IsResting() const { return m_resting.load(); }
    // Arms the resting watchdog at kPeriodMs; nothing when it is awake or stopped.
    void Wake();
    // Runs Wake, for whoever wakes by a command (the dirty marks of the inputs).
    Core::ICommand& GetWakeCommand() { return m_wakeCommand; }

    // From the tick: re-times the timer (nothing once stopped).
    void Time(int periodMs);
    // From the tick: takes the timer away and rests until a wake. The caller looks
    // again afterwards at what may have come meanwhile, so that no wake is lost.
    void Rest();
    // From the tick: rests until a block runs the core again (or a wake). The caller
    // looks at BlocksRest again afterwards, as NoteBlockRest stores the rest before
    // it looks at this: one of the two sees the other.
    void RestOnBlocks();

    // Audio thread, after each block: whether it left the core at rest. The first
    // block that runs the core again wakes a watchdog that rests on the blocks.
    void NoteBlockRest(bool rested)
    {
        if (rested == m_blocksRest.load(std::memory_order_relaxed))
            return;
        m_blocksRest.store(rested);
        if (!rested && m_restsOnBlocks.exchange(false))
            m_blocksWake.Raise();
    }
    bool BlocksRest() const { return m_blocksRest.load(); }
    // The blocks' rest is over (initialisation, a suspension) without a wake of its own.
    void ForgetBlockRest() { m_blocksRest.store(false); }

private:
    // The wake of a block that ran the core again (worker thread).
    void WatchComingBlocks();
    // Arms the resting watchdog's timer at `periodMs`; nothing when it is awake or stopped.
    void ArmResting(int periodMs);

    Core::ICommand& m_tick;
    System::CMessageLoop* m_worker = nullptr;
    Core::TCommand<CIdleWatchdog> m_wakeCommand{this, &CIdleWatchdog::Wake};
    Core::TCommand<CIdleWatchdog> m_blocksWakeCommand{this, &CIdleWatchdog::WatchComingBlocks};
    System::CCriticalSection m_lock;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_resting{false};
    std::atomic<int> m_periodMs{0};
    // The last block's rest (audio thread), and whether the watchdog rests on it.
    std::atomic<bool> m_blocksRest{false};
    std::atomic<bool> m_restsOnBlocks{false};
    // Raised from the audio thread; runs the blocks' wake on the worker.
    System::CLoopSignal m_blocksWake{&m_blocksWakeCommand};
};

} // namespace Orvel::Audio::Plugin
