#pragma once

// A running receiver (the TCP server, or the in-process application server)
// as its consumer sees it. Set-up calls come from the GUI or engine thread;
// GetChannel and the getters may be called on the audio thread.

namespace Orvel::Audio::Network
{

class CNetworkAudioChannel;

class AudioServerInterface
{
public:
    // Starts receiving; true when the server runs.
    virtual bool Start() = 0;
    // Lets the server answer its sender (a sender is held, unread, until then).
    virtual void Enable() = 0;
    virtual CNetworkAudioChannel* GetChannel() = 0;
    // The channel when enabled and started, else null.
    virtual CNetworkAudioChannel* GetActiveChannel() = 0;
    // The consumer's clock drift correction (output / input rate).
    virtual void SetDriftRatio(double ratio) = 0;
    // The drift ratio with drift compensation on, else 1.
    virtual double GetDriftRatio() = 0;
    virtual void SetDriftCompensation(bool on) = 0;
    // 0 fast, 1 medium, 2 best; clamped.
    virtual void SetResamplingQuality(int quality) = 0;
    // Half the sender's round trip in ms; -1 until the first Stream that carries it.
    virtual double GetNetworkDelay() = 0;
    // The sender's own latency, extra delay and clock offset, in ms.
    virtual double GetSenderLatency() = 0;
    virtual double GetExtraDelay() = 0;
    virtual double GetClockOffset() = 0;
    virtual bool IsSenderSynced() = 0;
    // Asks the server to stop; answers whether it was running.
    virtual bool Stop() = 0;

    virtual ~AudioServerInterface() = default;
};

} // namespace Orvel::Audio::Network
