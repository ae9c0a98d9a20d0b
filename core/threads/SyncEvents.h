#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <semaphore.h>

// Events that threads wait on. Time-outs are in milliseconds; a negative
// time-out waits without limit, 0 only looks at the state. Waits measure one
// deadline on the steady clock from their entry, so spurious wake-ups do not
// lengthen them. The internal mutex is taken only inside these operations and
// no callback runs under it. Any thread may call any operation.
namespace Orvel::System
{

// Manual reset: once set, every wait succeeds until Reset.
class CEvent
{
public:
    explicit CEvent(bool initiallySet = false) : m_signalled(initiallySet) {}
    virtual ~CEvent() = default;

    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    // Sets the state and wakes every waiter; the waiters are woken before Set
    // releases the mutex, so a waiter may destroy the event as soon as its wait
    // returns (the usual case of a reply event on the waiter's stack).
    bool Set();
    bool Reset();

    // True when the event is (or becomes) set within the time-out; never resets it.
    bool Wait(int timeoutMs);

private:
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_signalled;
};

// Auto reset: a successful wait consumes the set state. A Set with nobody
// waiting is kept for the next wait; several Sets before a wait count as one.
class CWaitableEvent
{
public:
    explicit CWaitableEvent(bool initiallySet = false) : m_signalled(initiallySet) {}
    virtual ~CWaitableEvent() = default;

    CWaitableEvent(const CWaitableEvent&) = delete;
    CWaitableEvent& operator=(const CWaitableEvent&) = delete;

    // Sets the state, then wakes one waiter after releasing the mutex: the event
    // must outlive this call, so the waiter must not destroy it on waking.
    bool Set();

    // True when the event is (or becomes) set within the time-out; clears it then.
    bool Wait(int timeoutMs);
    // A fractional time-out, rounded to the nearest nanosecond. NaN counts as 0;
    // a time-out too large for the clock waits without limit.
    bool Wait(double timeoutMs);

private:
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_signalled;
};

// Auto reset as CWaitableEvent, and Set takes no lock and allocates nothing (an
// atomic exchange and at most one semaphore post), so that a thread that may not
// block, the audio thread, can wake a waiter. Sets before a wait count as one.
// A Set that comes while a wait is returning may be taken by that wait: the
// waiter looks at its work after the wait, never before.
class CSemaphoreEvent
{
public:
    explicit CSemaphoreEvent(bool initiallySet = false);
    ~CSemaphoreEvent();

    CSemaphoreEvent(const CSemaphoreEvent&) = delete;
    CSemaphoreEvent& operator=(const CSemaphoreEvent&) = delete;

    // Any thread. The event must outlive the call.
    bool Set();

    // True when the event is (or becomes) set within the time-out (on the
    // monotonic clock); clears it then. NaN counts as 0; a time-out too large
    // for the clock waits without limit.
    bool Wait(double timeoutMs);
    bool Wait(int timeoutMs) { return Wait(static_cast<double>(timeoutMs)); }

private:
    sem_t m_semaphore;
    std::atomic<bool> m_set;
};

} // namespace Orvel::System
