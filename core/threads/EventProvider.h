#pragma once

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/base/Holder.h"

#include <list>

// Events: objects that keep a list of listener commands and run them, in the
// order they were added, when notified. Listeners are never owned by an event:
// destroying an event frees its list only, and an event deletes a listener
// only when RemoveListener is asked to. Null listeners are ignored.
namespace Orvel::Core
{

class IEventProvider
{
public:
    // Same as AddListener.
    virtual void Connect(ICommand* listener) = 0;
    // Appends the listener; a listener added twice runs twice per notification.
    virtual void AddListener(ICommand* listener) = 0;
    // Removes the first entry of the listener without deleting it.
    virtual void Disconnect(ICommand* listener) = 0;
    // Removes the first entry of the listener (a null pointer is ignored). With
    // deleteListener, also deletes the listener, registered or not, and nulls
    // the caller's pointer.
    virtual void RemoveListener(ICommand*& listener, bool deleteListener) = 0;
    virtual ~IEventProvider() = default;
};

class INotify
{
public:
    // Runs the listeners on the calling thread before returning.
    virtual void Notify() const = 0;
    virtual ~INotify() = default;
};

template <typename Arg>
class TIArgEventProvider
{
public:
    virtual void Connect(TIArgCommand<Arg>* listener) = 0;
    virtual void AddListener(TIArgCommand<Arg>* listener) = 0;
    // Removes every entry of the listener, without deleting it.
    virtual void Disconnect(TIArgCommand<Arg>* listener) = 0;
    // Disconnects the listener (a null pointer is ignored); with deleteListener,
    // also deletes it and nulls the caller's pointer.
    virtual void RemoveListener(TIArgCommand<Arg>*& listener, bool deleteListener) = 0;
    virtual ~TIArgEventProvider() = default;
};

template <typename Arg>
class TIArgNotify
{
public:
    virtual void Notify(Arg arg) const = 0;
    virtual ~TIArgNotify() = default;
};

class IValueChangedEventProvider
{
public:
    // The event that fires after each change of the value, on the thread that
    // changed it. It lives as long as the object.
    virtual IEventProvider& GetValueChangedEvent() const = 0;
    virtual ~IValueChangedEventProvider() = default;
};

// The listener list of plain events.
//
// Re-entrancy: a listener may add or remove listeners (itself included, with
// deletion) and notify the same event again from within its Execute.
// - A removed entry is skipped; the pass goes on with the entry that followed it.
// - A listener added during a pass runs in that pass, unless it was added while
//   the last entry was running.
// - A nested notification runs every entry that is not running at the time; the
//   outer pass then stops, so each listener runs at most once per outer pass.
//
// Threads: without a lock the provider belongs to one thread. With a lock,
// every operation holds it throughout, listeners included; a listener must not
// wait for another thread that needs the same provider. A re-entrant lock (a
// CCriticalSection) lets listeners call back into the provider.
class CEventProvider : public virtual IEventProvider, public virtual INotify
{
public:
    // The lock is not owned and must outlive the provider; null for none.
    explicit CEventProvider(ILock* lock = nullptr);
    ~CEventProvider() override;

    CEventProvider(const CEventProvider&) = delete;
    CEventProvider& operator=(const CEventProvider&) = delete;

    void Connect(ICommand* listener) override;
    void AddListener(ICommand* listener) override;
    void Disconnect(ICommand* listener) override;
    void RemoveListener(ICommand*& listener, bool deleteListener) override;

    // Does nothing while disabled.
    void Notify() const override;

    // Disabling suppresses notifications and leaves the list alone.
    void SetEnabled(bool enabled);

protected:
    ILock* GetLock() const { return m_lock; }

private:
    struct SEntry
    {
        ICommand* listener;
        bool busy; // its listener is running in some pass
    };
    using List = std::list<SEntry>;
    struct SPass;

    mutable List m_listeners;
    mutable List::iterator m_next = m_listeners.end(); // visited next by the running pass
    mutable SPass* m_pass = nullptr;                    // innermost running pass
    bool m_enabled = true;
    ILock* const m_lock;
};

// A provider whose list follows another provider: every notification of the
// followed source notifies this wrapper's own listeners. Notify may also be
// called directly. Destroying the wrapper disconnects it from its source, so
// the source must still exist then (or have been replaced).
//
// With a lock, switching sources holds it while the source is changed, and a
// locked source notifies the wrapper under the source's lock: do not switch a
// locked wrapper from one thread while its locked source notifies on another.
class CEventProviderWrapper : public CEventProvider
{
public:
    explicit CEventProviderWrapper(ILock* lock = nullptr);
    ~CEventProviderWrapper() override;

    // Follows the given source (not owned) from now on, leaving the earlier one;
    // null follows nothing.
    void EventConnectionSetProvider(IEventProvider* source);

private:
    void ForwardNotification();

    TCommand<CEventProviderWrapper> m_forwarder;
    IEventProvider* m_source = nullptr;
};

// The listener list of events that carry an argument. It belongs to one thread
// and has no enabled flag. Listeners run in order; a listener may add or remove
// listeners, itself included, during a notification (entries added then run in
// the same pass), and a nested notification skips the entries that are running.
template <typename Arg>
class TArgEventProvider : public virtual TIArgEventProvider<Arg>, public virtual TIArgNotify<Arg>
{
public:
    using Listener = TIArgCommand<Arg>;

    TArgEventProvider() = default;
    ~TArgEventProvider() override = default;

    TArgEventProvider(const TArgEventProvider&) = delete;
    TArgEventProvider& operator=(const TArgEventProvider&) = delete;

    void Connect(Listener* listener) override { AddListener(listener); }

    void AddListener(Listener* listener) override
    {
        if (listener != nullptr)
            m_listeners.push_back(SEntry{listener, false});
    }

    void Disconnect(Listener* listener) override
    {
        if (listener == nullptr)
            return;
        for (auto entry = m_listeners.begin(); entry != m_listeners.end();)
        {
            if (entry->listener != listener)
            {
                ++entry;
            }
            else if (entry->busy)
            {
                // Its pass still stands on it: that pass unlinks it afterwards.
                entry->listener = nullptr;
                ++entry;
            }
            else
            {
                entry = m_listeners.erase(entry);
            }
        }
    }

    void RemoveListener(Listener*& listener, bool deleteListener) override
    {
        Disconnect(listener);
        if (deleteListener)
        {
            delete listener;
            listener = nullptr;
        }
    }

    void Notify(Arg arg) const override
    {
        for (auto entry = m_listeners.begin(); entry != m_listeners.end();)
        {
            if (entry->busy || entry->listener == nullptr)
            {
                ++entry;
                continue;
            }
            entry->busy = true;
            entry->listener->Execute(arg);
            entry->busy = false;
            if (entry->listener == nullptr)
                entry = m_listeners.erase(entry);
            else
                ++entry;
        }
    }

private:
    struct SEntry
    {
        Listener* listener; // null once removed while running
        bool busy;
    };

    mutable std::list<SEntry> m_listeners;
};

} // namespace Orvel::Core

namespace Orvel::System
{

// An event provider guarded by a critical section of its own: listeners may be
// added and removed from any thread, notifications are serialised, and
// listeners run with the section held (the same thread may re-enter).
class CMTEventProvider : public Core::THolder<CCriticalSection, 0>, public Core::CEventProvider
{
public:
    CMTEventProvider();
};

} // namespace Orvel::System
