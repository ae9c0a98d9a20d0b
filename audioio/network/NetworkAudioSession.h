#pragma once

// The audio session of the network audio device. It has no hardware clock:
// the sender's stream is the clock. Start runs a TCP audio and MIDI server on
// the device's port; every block that arrives wakes the processing worker,
// which reads the received audio, calls the engine's callback with it and
// hands the engine's outputs to a send filter that streams them to the
// device's client host and port. MIDI arrives and leaves with the streams
// through the device's network MIDI sessions. With UPnP on for a network
// server, a second worker maps the port on the router, once per session.
//
// The send filter connects when the first block of a stream has been
// processed and lets its connection go when the stream ends, so no idle
// connection waits for a receiver to close it. When the sender goes, the
// engine runs a few seconds of silence (unsent), so that meters fall and
// tails die away instead of freezing at the last block.
//
// Threads: Start, Stop and destruction on the owner's thread; the processing
// worker is the session's audio thread (the callback runs there, under the
// callback lock); the server's thread only signals the worker and sets the
// reset and flush flags.

#include "audiodata/AudioStreams.h"
#include "audioio/devices/AudioIO.h"
#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/timers/PreciseCPUWatch.h"
#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/runtime/WorkerThread.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Network
{
class ThreadedTCPAudioMIDIServer;
class CUPnPPortMapping;
} // namespace Orvel::Audio::Network

namespace Orvel::Audio::DSP::Filters
{
class CNetworkClientFilter;
}

namespace Orvel::Audio::IO
{

class CNetworkAudioDevice;

class CNetworkAudioSession : public virtual IAudioSession, public virtual IAudioSessionStartReport
{
public:
    // Channel counts of -1 take the devices' counts; without an output device
    // the session has no outputs. At most 32 channels each way.
    CNetworkAudioSession(CNetworkAudioDevice* inputDevice, CNetworkAudioDevice* outputDevice,
                         int inputChannels, int outputChannels, double sampleRate, int bufferSize);
    CNetworkAudioSession(const CNetworkAudioSession&) = delete;
    CNetworkAudioSession& operator=(const CNetworkAudioSession&) = delete;
    // Stops, then stops the UPnP worker and removes the mapping.
    ~CNetworkAudioSession() override;

    int GetInputChannelsCount() override { return static_cast<int>(m_inputSamples.size()); }
    int GetOutputChannelsCount() override { return static_cast<int>(m_outputSamples.size()); }
    void SetIOCallback(IAudioIOCallback* callback) override;
    void SetEventsCallback(IAudioSessionEventsCallback*) override {}
    // Stops a running session first (worker first), then starts the server
    // and the send filter afresh. False when the server cannot listen.
    bool Start() override;
    bool Stop() override;
    bool Abort() override { return Stop(); }
    bool IsRunning() override { return m_running.load(); }
    double GetSampleRate() override { return m_sampleRate; }
    double GetInputLatency() override { return 0.0; }
    // Buffer size / sample rate (0 at rate 0).
    double GetOutputLatency() override;
    int GetBufferSize() override { return m_bufferSize; }
    void* GetWorkerToken() override { return &m_workerToken; }
    // Seconds: the stream time at the last pass start plus the time since.
    double GetTime() override;
    // Why the last Start failed: the port that is taken or the host that
    // cannot be found, and what to change. Empty after a successful Start.
    const char* GetStartFailure() override { return m_startFailure.c_str(); }

    // For diagnostics and tests: the port the server listens on (-1 when
    // stopped), whether a send filter exists, and the UPnP mapping (null
    // until the UPnP worker has made it).
    int GetServerPort() const;
    bool HasSendFilter() const { return m_filter != nullptr; }
    // Seconds of silence processed after a sender leaves.
    static constexpr double kSilentTailSeconds = 6.0;
    const Network::CUPnPPortMapping* GetUPnPMapping() const { return m_upnpMapping.load(); }

private:
    void OnDataArrived() { m_processingWorker.Trigger(); }
    void OnChannelReset() { m_resetRequested.store(true); }
    void OnChannelFlush() { m_flushRequested.store(true); }
    void OnSenderLeft();
    void ProcessReceived();
    void RunSilentTail();
    void SetSending(bool send);
    void MapPort();
    void SizeStreams(int frames);
    void CreateSendFilter();

    System::CCriticalSection m_callbackLock;
    IAudioIOCallback* m_callback = nullptr;

    std::vector<std::vector<float>> m_inputSamples;
    std::vector<std::vector<float>> m_outputSamples;
    std::vector<DSP::CAudioStream> m_inputStreams;
    std::vector<DSP::CAudioStream> m_outputStreams;
    std::unique_ptr<DSP::CAudioStreams> m_inputs;
    std::unique_ptr<DSP::CAudioStreams> m_outputs;
    MIDI::CBufferMIDITarget m_midi;
    std::vector<MIDI::CMIDIEvent> m_midiScratch;
    Core::TVectorAdapter<MIDI::CMIDIEvent, MIDI::IMIDIEvent, std::vector<MIDI::CMIDIEvent>> m_midiScratchView{
        m_midiScratch};

    int m_bufferSize;
    double m_sampleRate;

    std::unique_ptr<Network::ThreadedTCPAudioMIDIServer> m_server;
    std::unique_ptr<DSP::Filters::CNetworkClientFilter> m_filter;

    System::CWorkerThread m_processingWorker{1.0f};
    std::atomic<bool> m_running = false;

    Core::TCommand<CNetworkAudioSession> m_dataCommand{this, &CNetworkAudioSession::OnDataArrived};
    Core::TCommand<CNetworkAudioSession> m_resetCommand{this, &CNetworkAudioSession::OnChannelReset};
    Core::TCommand<CNetworkAudioSession> m_flushCommand{this, &CNetworkAudioSession::OnChannelFlush};
    Core::TCommand<CNetworkAudioSession> m_disconnectCommand{this, &CNetworkAudioSession::OnSenderLeft};
    // Set by the server's thread when the sender leaves; the worker then runs the tail.
    std::atomic<bool> m_senderLeft = false;
    // Worker only: a block was processed since the last tail; the send filter sends.
    bool m_fed = false;
    bool m_sending = false;
    std::string m_startFailure;

    std::atomic<double> m_passStartTime = 0.0;
    double m_streamTime = 0.0;
    System::CPreciseCPUWatch m_clock;
    System::CCriticalSection m_clockLock;

    CNetworkAudioDevice* m_device;
    std::unique_ptr<Network::CUPnPPortMapping> m_upnp;
    std::atomic<const Network::CUPnPPortMapping*> m_upnpMapping = nullptr;
    System::CWorkerThread m_upnpWorker{0.5f};

    std::atomic<bool> m_resetRequested = false;
    std::atomic<bool> m_flushRequested = false;
    int m_workerToken = 0;
};

} // namespace Orvel::Audio::IO
