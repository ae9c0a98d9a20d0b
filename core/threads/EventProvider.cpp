/*
 * Keeps listeners in a list and runs them in order, holding the optional lock throughout. Nested
 * passes share one cursor, m_next, and are chained from m_pass, so a removal can correct both
 * while listeners run. The wrapper connects a forwarding command to its source, turning the
 * source's notifications into its own.
 */
#include "core/threads/EventProvider.h"

namespace Orvel::Core
{

// One running notification. Passes nest when a listener notifies the same
// provider again; the chain lets a removal reach every pass, so that no pass
// touches an entry freed under it.
struct CEventProvider::SPass
{
    explicit SPass(const CEventProvider& provider) : provider(provider), outer(provider.m_pass)
    {
        provider.m_pass = this;
    }

    ~SPass()
    {
        // An entry left busy would be skipped by every later pass.
        if (running) // only when a listener threw
            current->busy = false;
        provider.m_pass = outer;
    }

    SPass(const SPass&) = delete;
    SPass& operator=(const SPass&) = delete;

    const CEventProvider& provider;
    SPass* const outer;
    List::iterator current;
    bool running = false; // current's listener runs and current is still linked
};

CEventProvider::CEventProvider(ILock* lock) : m_lock(lock) {}

CEventProvider::~CEventProvider() = default;

void CEventProvider::Connect(ICommand* listener)
{
    AddListener(listener);
}

void CEventProvider::AddListener(ICommand* listener)
{
    if (listener == nullptr)
        return;
    CLockGuard guard(m_lock);
    m_listeners.push_back(SEntry{listener, false});
}

void CEventProvider::Disconnect(ICommand* listener)
{
    ICommand* copy = listener;
    RemoveListener(copy, false);
}

void CEventProvider::RemoveListener(ICommand*& listener, bool deleteListener)
{
    CLockGuard guard(m_lock);
    if (listener != nullptr)
    {
        for (auto entry = m_listeners.begin(); entry != m_listeners.end(); ++entry)
        {
            if (entry->listener != listener)
                continue;
            // Clearing running stops the pass from writing busy into the erased entry once its
            // listener returns.
            for (SPass* pass = m_pass; pass != nullptr; pass = pass->outer)
            {
                if (pass->running && pass->current == entry)
                    pass->running = false;
            }
            // Erasing invalidates the shared cursor's node: with A, B, C and A running, removing B
            // first moves m_next to C.
            if (entry == m_next)
                ++m_next;
            m_listeners.erase(entry);
            break;
        }
    }
    if (deleteListener)
    {
        delete listener;
        listener = nullptr;
    }
}

void CEventProvider::Notify() const
{
    CLockGuard guard(m_lock);
    if (!m_enabled)
        return;

    SPass pass(*this);
    // A nested call restarts the shared cursor and leaves it at the end: if A of A, B, C notifies
    // again, B and C run there and the outer loop then stops.
    m_next = m_listeners.begin();
    while (m_next != m_listeners.end())
    {
        pass.current = m_next;
        // Advanced before the listener runs, so a listener that removes itself does not take the
        // cursor with it.
        ++m_next;
        if (pass.current->busy)
            continue;
        pass.current->busy = true;
        pass.running = true;
        pass.current->listener->Execute();
        if (pass.running)
        {
            pass.current->busy = false;
            pass.running = false;
        }
    }
}

void CEventProvider::SetEnabled(bool enabled)
{
    CLockGuard guard(m_lock);
    m_enabled = enabled;
}

CEventProviderWrapper::CEventProviderWrapper(ILock* lock)
    : CEventProvider(lock), m_forwarder(this, &CEventProviderWrapper::ForwardNotification)
{
}

CEventProviderWrapper::~CEventProviderWrapper()
{
    // The source would otherwise keep a pointer to the destroyed forwarder.
    EventConnectionSetProvider(nullptr);
}

void CEventProviderWrapper::EventConnectionSetProvider(IEventProvider* source)
{
    CLockGuard guard(GetLock());
    if (m_source != nullptr)
        m_source->Disconnect(&m_forwarder);
    m_source = source;
    if (m_source != nullptr)
        m_source->Connect(&m_forwarder);
}

void CEventProviderWrapper::ForwardNotification()
{
    Notify();
}

} // namespace Orvel::Core

namespace Orvel::System
{

// The holder is the earlier base, so it is constructed before the provider and destroyed after it.
CMTEventProvider::CMTEventProvider() : THolder(), CEventProvider(&GetHeld()) {}

} // namespace Orvel::System
