/*
 * Holds one port's in-process channel as its receiver; a repeated Start keeps the channel already
 * held, and destruction clears the pointer before releasing it.
 */
#include "products/tidewell/LocalAppServer.h"

#include "audioio/network/AppChannelRegistry.h"

CLocalAppServer::~CLocalAppServer()
{
    Orvel::Audio::Network::GetAppChannelRegistry().ReleaseAsReceiver(m_channel.exchange(nullptr));
}

bool CLocalAppServer::Start()
{
    if (m_channel.load() == nullptr)
        m_channel.store(Orvel::Audio::Network::GetAppChannelRegistry().AcquireAsReceiver(m_port));
    return m_channel.load() != nullptr;
}
