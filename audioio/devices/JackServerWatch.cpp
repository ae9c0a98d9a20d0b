#include "audioio/devices/JackServerWatch.h"

#include "audioio/devices/JackMessages.h"

#include <jack/jack.h>

namespace Orvel::Audio::IO
{

namespace
{
std::atomic<bool> g_orphanedJackStream{false};

void JackServerWatchShutdown(jack_status_t, const char*, void* watch)
{
    static_cast<CJackServerWatch*>(watch)->NotifyGone();
}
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
    m_gone.store(false, std::memory_order_release);
    m_onGone = onGone;
    m_context = context;
    InstallJackMessageHandler();
    jack_status_t status{};
    jack_client_t* client = jack_client_open("orvel-server-watch", JackNoStartServer, &status);
    if (client == nullptr)
        return false;
    // Set before the client is published: the notification may come at once.
    jack_on_info_shutdown(client, &JackServerWatchShutdown, this);
    m_client = client;
    return true;
}

void CJackServerWatch::Close()
{
    if (m_client == nullptr)
        return;
    // libjack joins its notification thread here, so no callback runs afterwards;
    // a client that was never activated closes also after its server went away.
    jack_client_close(static_cast<jack_client_t*>(m_client));
    m_client = nullptr;
}

void CJackServerWatch::NotifyGone()
{
    if (m_gone.exchange(true, std::memory_order_acq_rel))
        return;
    if (m_onGone != nullptr)
        m_onGone(m_context);
}

} // namespace Orvel::Audio::IO
