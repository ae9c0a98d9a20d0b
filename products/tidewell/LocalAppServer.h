#pragma once

// The receiver's server for the "Application" scope: sender and receiver run
// in one process and meet in the process's channel registry, keyed by the
// port. Start takes the receiver's place on the port's channel (refused while
// another receiver holds it); destruction gives the place up. There is no
// network thread, no resampling and no clock information: the channel is read
// as the in-process sender wrote it, so the drift ratio is always 1.
//
// Threads: Start and destruction on the receive filter's set-up task; the
// getters from the audio thread. The registry lock serialises attachment.

#include "audioio/network/AudioServerInterface.h"

#include <atomic>

class CLocalAppServer : public virtual Orvel::Audio::Network::AudioServerInterface
{
public:
    explicit CLocalAppServer(int port) : m_port(port) {}
    CLocalAppServer(const CLocalAppServer&) = delete;
    CLocalAppServer& operator=(const CLocalAppServer&) = delete;
    // Releases the receiver's place on the channel.
    ~CLocalAppServer() override;

    // True when the port's channel was obtained (now or by an earlier Start).
    bool Start() override;
    void Enable() override { m_enabled.store(true); }
    Orvel::Audio::Network::CNetworkAudioChannel* GetChannel() override { return m_channel.load(); }
    Orvel::Audio::Network::CNetworkAudioChannel* GetActiveChannel() override
    {
        return m_enabled.load() ? m_channel.load() : nullptr;
    }
    void SetDriftRatio(double) override {}
    double GetDriftRatio() override { return 1.0; }
    void SetDriftCompensation(bool) override {}
    void SetResamplingQuality(int) override {}
    double GetNetworkDelay() override { return 0.0; }
    double GetSenderLatency() override { return 0.0; }
    double GetExtraDelay() override { return 0.0; }
    double GetClockOffset() override { return 0.0; }
    bool IsSenderSynced() override { return false; }
    bool Stop() override { return false; }

    int GetPort() const { return m_port; }

private:
    const int m_port;
    std::atomic<Orvel::Audio::Network::CNetworkAudioChannel*> m_channel = nullptr;
    std::atomic<bool> m_enabled = false;
};
