#pragma once

// A receiver's server driven by a simulated sender clock, for drift tests and
// benchmarks that must not wait in real time: the caller says how many frames
// of the receiver's clock have passed, and the server writes into its real
// receive channel what a sender whose clock runs `ppm` fast produced in that
// time, after resampling by the drift ratio in force (with compensation on).
// Fractions of a frame carry over to the next call.

#include "audioio/network/AudioServerInterface.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "datamodel/processing/AudioStream.h"
#include "products/tidewell/NetworkServerFilter.h"

#include <atomic>
#include <cmath>
#include <string>

namespace Orvel::Tidewell::Testing
{

class CSimulatedClockServer : public virtual Audio::Network::AudioServerInterface
{
public:
    CSimulatedClockServer(int port, int channels) : m_channel(port), m_channels(channels) {}

    bool Start() override { return true; }
    void Enable() override { m_enabled = true; }
    Audio::Network::CNetworkAudioChannel* GetChannel() override { return &m_channel; }
    Audio::Network::CNetworkAudioChannel* GetActiveChannel() override
    {
        return m_enabled ? &m_channel : nullptr;
    }
    void SetDriftRatio(double ratio) override { m_ratio = ratio; }
    double GetDriftRatio() override { return m_compensation ? m_ratio.load() : 1.0; }
    void SetDriftCompensation(bool on) override { m_compensation = on; }
    void SetResamplingQuality(int) override {}
    double GetNetworkDelay() override { return 0.0; }
    double GetSenderLatency() override { return 0.0; }
    double GetExtraDelay() override { return 0.0; }
    double GetClockOffset() override { return 0.0; }
    bool IsSenderSynced() override { return m_synced; }
    // What the sender's stream messages say of its sync.
    void SetSynced(bool synced) { m_synced = synced; }
    bool Stop() override { return true; }

    // Writes what the sender produced during `frames` frames of the receiver.
    void Produce(int frames, double ppm)
    {
        m_due += frames * (1.0 + ppm * 1e-6) * GetDriftRatio();
        const int whole = static_cast<int>(std::floor(m_due));
        m_due -= whole;
        if (m_block.GetCount() != m_channels)
        {
            m_block.GetVector().SetCount(m_channels, true);
            for (int c = 0; c < m_channels; ++c)
            {
                m_block.GetVector()[c].SetSamplesCount(4 * frames + 16, true);
                for (int k = 0; k < 4 * frames + 16; ++k)
                    m_block.GetVector()[c].GetBuffer()[k] = 0.25f;
            }
        }
        Audio::Network::SNetworkIOBlock io;
        io.inputs = &m_block;
        io.frames = whole;
        m_channel.SetClientName("Simulated");
        m_channel.SetConnected(true);
        m_channel.Write(io, 0.0);
    }

private:
    Audio::Network::CNetworkAudioChannel m_channel;
    int m_channels;
    std::atomic<bool> m_enabled = false;
    std::atomic<bool> m_compensation = false;
    std::atomic<double> m_ratio = 1.0;
    std::atomic<bool> m_synced = false;
    double m_due = 0.0;
    Audio::DSP::CDynamicAudioStreams m_block;
};

// A receive filter whose TCP scopes use a simulated-clock server.
class CSimulatedClockReceiver : public Audio::DSP::Filters::CNetworkServerFilter
{
public:
    explicit CSimulatedClockReceiver(int channels, const char* name = "Test", bool keepNames = false)
        : CNetworkServerFilter(channels, name, keepNames), m_channels(channels)
    {
    }
    // The server now installed (owned by the filter), or null.
    CSimulatedClockServer* GetSimulatedServer() const { return m_created.load(); }

protected:
    Audio::Network::AudioServerInterface* CreateServer(int scope, const std::string& host, int port) override
    {
        if (scope == kScopeApplication)
            return CNetworkServerFilter::CreateServer(scope, host, port);
        auto* server = new CSimulatedClockServer(port, m_channels);
        m_created.store(server);
        return server;
    }

private:
    int m_channels;
    std::atomic<CSimulatedClockServer*> m_created = nullptr;
};

} // namespace Orvel::Tidewell::Testing
