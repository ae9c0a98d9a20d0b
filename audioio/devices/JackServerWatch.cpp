/*
 * Ties one watch to the process's server-gone notice: Open registers it as a listener,
 * OnJackServerGone passes the loss on and Close unregisters it. A separate process-wide flag,
 * never cleared here, records orphaned streams.
 */
#include "audioio/devices/JackServerWatch.h"

namespace Orvel::Audio::IO
{

namespace
{
std::atomic<bool> g_orphanedJackStream{false};
} // namespace

void NoteJackStreamOrphaned()
{
    g_orphanedJackStream.store(true, std::memory_order_release);
}

bool HasOrphanedJackStream()
{
    return g_orphanedJackStream.load(std::memory_order_acquire);
}

bool CJackServerWatch::Open(TGoneCallback onGone, void* context)
{
    Close();
    // State and callback are set before registering, because a notice may come on another thread
    // straight away.
    m_gone.store(false, std::memory_order_release);
    m_onGone = onGone;
    m_context = context;
    if (WatchJackServer() && AddJackServerGoneListener(this))
    {
        m_watching = true;
        return true;
    }
    // A server that went away earlier in the run is gone for this watch too.
    m_gone.store(HasJackServerGone(), std::memory_order_release);
    return false;
}

void CJackServerWatch::Close()
{
    if (!m_watching)
        return;
    RemoveJackServerGoneListener(this);
    m_watching = false;
}

void CJackServerWatch::OnJackServerGone()
{
    // Only the first notice gets past the exchange, so repeated ones do not call back again.
    if (m_gone.exchange(true, std::memory_order_acq_rel))
        return;
    if (m_onGone != nullptr)
        m_onGone(m_context);
}

} // namespace Orvel::Audio::IO
