#pragma once

// Turns a burst of requests into at most one run per timer period: executing the
// adapter only marks a request; the wrapped command runs at the next tick of a timer
// of the provider, so with a window's timer provider it always runs on the GUI thread,
// from the message loop. Requests and ticks belong to the provider's thread; the
// pending flag is not locked.

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "core/timers/RefreshTime.h"
#include "core/timers/TimerProvider.h"

namespace Orvel::System
{

class CTimerCommandAdapter : public virtual Core::ICommand, public virtual IRefreshTime
{
public:
    // The provider is not owned and must outlive the adapter; the command is deleted
    // with the adapter when `owned`. Ticks every 50 ms until told otherwise.
    CTimerCommandAdapter(ITimerProvider* provider, Core::ICommand* command, bool owned);
    CTimerCommandAdapter(const CTimerCommandAdapter&) = delete;
    CTimerCommandAdapter& operator=(const CTimerCommandAdapter&) = delete;
    // A request still pending is dropped, not run.
    ~CTimerCommandAdapter() override;

    // Marks a request; nothing runs now.
    void Execute() override;
    // Runs the wrapped command once when a request is pending.
    virtual void Tick();

    // A new timer of that period replaces the current one; a pending request stays and
    // runs at the new timer's first tick.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override;

private:
    bool m_pending = false;
    ITimerProvider* m_provider;
    Core::TOwnership<Core::ICommand> m_command;
    Core::ICommand* m_timerKey = nullptr;
    int m_period = 50;
};

} // namespace Orvel::System
