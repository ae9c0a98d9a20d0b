#pragma once

#include <mutex>

namespace Orvel::Core
{

// The lock that every component accepts. Whether it is re-entrant depends on
// the implementation; CCriticalSection is.
class ILock
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ILock() = default;
};

// Holds a lock for the lifetime of the guard. A null lock is allowed and makes
// the guard do nothing, for objects whose lock is optional.
class CLockGuard
{
public:
    explicit CLockGuard(ILock* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->Lock();
    }
    explicit CLockGuard(ILock& lock) : CLockGuard(&lock) {}
    ~CLockGuard()
    {
        if (m_lock != nullptr)
            m_lock->Unlock();
    }

    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    ILock* const m_lock;
};

} // namespace Orvel::Core

namespace Orvel::System
{

// A re-entrant lock, safe from any thread: the thread that holds it may take it
// again and must release it as many times. Unlock from a thread that does not
// hold it is undefined, as for any mutex.
class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection() = default;
    ~CCriticalSection() override = default;

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Enters only when no other thread holds the section (the holder itself
    // always succeeds); on true the caller owes one Unlock.
    virtual bool TryLock();

    // Blocks while another thread holds the section.
    void Lock() override;
    void Unlock() override;

private:
    std::recursive_mutex m_mutex;
};

// A critical section that guards one bool. Whoever reads or writes `value`
// holds this object's lock around the access; GetValue and SetValue do that.
class CLockableBool : public CCriticalSection
{
public:
    explicit CLockableBool(bool initial = false) : value(initial) {}

    bool GetValue();
    void SetValue(bool newValue);

    bool value;
};

} // namespace Orvel::System
