#pragma once

// The process-wide meeting point of an in-process sender and receiver
// ("Application" scope): one receive channel per port, created by whichever
// side comes first and deleted when both have left. At most one sender and
// one receiver per port; a refused acquisition answers null and the caller
// asks again later.
//
// Every operation holds the registry lock for its whole run; the channel's
// name setters take the channel's own lock inside it (registry, then channel).

#include "core/threads/CriticalSection.h"

#include <map>
#include <memory>

namespace Orvel::Audio::Network
{

class CNetworkAudioChannel;

class CAppChannelRegistry
{
public:
    CAppChannelRegistry() = default;
    CAppChannelRegistry(const CAppChannelRegistry&) = delete;
    CAppChannelRegistry& operator=(const CAppChannelRegistry&) = delete;
    ~CAppChannelRegistry();

    // The port's channel with the sender attached (connected when a receiver
    // is), or null when the port already has a sender. The pointer stays
    // valid until the sender releases it.
    CNetworkAudioChannel* AcquireAsSender(int port);
    // The same for the receiver.
    CNetworkAudioChannel* AcquireAsReceiver(int port);
    // Detaches the sender: with a receiver still attached the channel stays,
    // disconnected, its client name "[NOT CONNECTED]"; otherwise it is
    // deleted. Null, or a channel whose port is no longer held, is ignored.
    void ReleaseAsSender(CNetworkAudioChannel* channel);
    // The same for the receiver; the server name (what the sender shows) becomes "[NOT CONNECTED]".
    void ReleaseAsReceiver(CNetworkAudioChannel* channel);

    // Ports held now; for diagnostics.
    int GetChannelsCount() const;

private:
    struct SEntry
    {
        std::unique_ptr<CNetworkAudioChannel> channel;
        bool sender = false;
        bool receiver = false;
    };

    CNetworkAudioChannel* Acquire(int port, bool asSender);
    void Release(CNetworkAudioChannel* channel, bool asSender);

    mutable System::CCriticalSection m_lock;
    std::map<int, SEntry> m_channels;
};

// The process's registry, created on first use (thread-safe) and destroyed at exit.
CAppChannelRegistry& GetAppChannelRegistry();

} // namespace Orvel::Audio::Network
