/*
 * Pairs one sender and one receiver on a port number through a map entry that holds the channel
 * and a flag for either side. The public calls pass their role as a bool to Acquire and Release,
 * which do the work under m_lock. An entry is stored with one flag set and erased once both are
 * clear, so a stored entry has at least one side attached.
 */
#include "audioio/network/AppChannelRegistry.h"

#include "audioio/network/NetworkAudioChannel.h"

namespace Orvel::Audio::Network
{

// Defined here because deleting the map's channels needs the complete CNetworkAudioChannel type.
CAppChannelRegistry::~CAppChannelRegistry() = default;

CNetworkAudioChannel* CAppChannelRegistry::AcquireAsSender(int port)
{
    return Acquire(port, true);
}

CNetworkAudioChannel* CAppChannelRegistry::AcquireAsReceiver(int port)
{
    return Acquire(port, false);
}

void CAppChannelRegistry::ReleaseAsSender(CNetworkAudioChannel* channel)
{
    Release(channel, true);
}

void CAppChannelRegistry::ReleaseAsReceiver(CNetworkAudioChannel* channel)
{
    Release(channel, false);
}

CNetworkAudioChannel* CAppChannelRegistry::Acquire(int port, bool asSender)
{
    Core::CLockGuard guard(m_lock);
    auto found = m_channels.find(port);
    if (found != m_channels.end())
    {
        SEntry& entry = found->second;
        bool& mine = asSender ? entry.sender : entry.receiver;
        if (mine)
            return nullptr;
        mine = true;
        // The caller's flag was clear, so the entry exists for the other side and this connects
        // the channel.
        entry.channel->SetConnected(asSender ? entry.receiver : entry.sender);
        return entry.channel.get();
    }
    SEntry entry;
    entry.channel = std::make_unique<CNetworkAudioChannel>(port);
    (asSender ? entry.sender : entry.receiver) = true;
    CNetworkAudioChannel* channel = entry.channel.get();
    m_channels.emplace(port, std::move(entry));
    return channel;
}

void CAppChannelRegistry::Release(CNetworkAudioChannel* channel, bool asSender)
{
    if (channel == nullptr)
        return;
    Core::CLockGuard guard(m_lock);
    // Found by address, never by dereferencing: a holder may release a channel twice.
    auto found = m_channels.begin();
    while (found != m_channels.end() && found->second.channel.get() != channel)
        ++found;
    if (found == m_channels.end())
        return;
    SEntry& entry = found->second;
    (asSender ? entry.sender : entry.receiver) = false;
    // The other side still uses this pointer, so the channel is kept and only marked as
    // disconnected.
    if (asSender ? entry.receiver : entry.sender)
    {
        if (asSender)
            channel->SetClientName(kNotConnectedName);
        else
            channel->SetServerName(kNotConnectedName);
        channel->SetConnected(false);
        return;
    }
    // Destroys the channel with its entry, so the released pointer dangles from here on.
    m_channels.erase(found);
}

int CAppChannelRegistry::GetChannelsCount() const
{
    Core::CLockGuard guard(m_lock);
    return static_cast<int>(m_channels.size());
}

CAppChannelRegistry& GetAppChannelRegistry()
{
    static CAppChannelRegistry registry;
    return registry;
}

} // namespace Orvel::Audio::Network
