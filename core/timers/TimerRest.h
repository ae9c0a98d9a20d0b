#pragma once

// The resting state of one timer command. A tick that found nothing to do rests
// its timer; what marks new work (a source's event, on any thread) wakes it. On a
// provider that is an IWakeableTimerProvider (CTimerSerializer) a resting timer
// costs nothing until then; on any other provider it never rests.

#include "core/base/Command.h"
#include "core/timers/TimerProvider.h"

#include <atomic>

namespace Orvel::System
{

class CTimerRest
{
public:
    explicit CTimerRest(ITimerProvider& provider) : m_wakeable(dynamic_cast<IWakeableTimerProvider*>(&provider)) {}
    CTimerRest(const CTimerRest&) = delete;
    CTimerRest& operator=(const CTimerRest&) = delete;

    // The provider's thread, after a tick. `pending` tells whether work is marked;
    // it is asked again after the rest is set, so that a mark made meanwhile (its
    // Wake saw no rest yet) keeps the timer awake.
    template <class TPending>
    void RestUnless(TPending pending)
    {
        if (m_wakeable == nullptr || pending())
            return;
        m_resting.store(true);
        if (pending())
            m_resting.store(false);
    }

    // Any thread, the audio thread included: lock-free. Call it after marking the work.
    void Wake()
    {
        if (m_resting.load() && m_resting.exchange(false))
            m_wakeable->WakeTimers();
    }

    bool IsResting() const { return m_resting.load(); }

private:
    IWakeableTimerProvider* m_wakeable;
    std::atomic<bool> m_resting{false};
};

// A timer command that runs a tick and then asks its owner whether to rest.
template <class TOwner>
class TRestingTimerCommand : public Core::ICommand, public IRestingTimer
{
public:
    using Tick = void (TOwner::*)();
    TRestingTimerCommand(TOwner& owner, Tick tick, const CTimerRest& rest) : m_owner(owner), m_tick(tick), m_rest(rest)
    {
    }
    void Execute() override { (m_owner.*m_tick)(); }
    bool IsResting() const override { return m_rest.IsResting(); }

private:
    TOwner& m_owner;
    Tick m_tick;
    const CTimerRest& m_rest;
};

} // namespace Orvel::System
