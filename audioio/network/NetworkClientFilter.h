#pragma once

// The network send filter: a sink that streams the audio and MIDI given to it
// to one network audio receiver (another program's network audio server, or
// an in-process receiver in the "Application" scope).
//
// The audio thread never touches a socket: outside the Application scope each
// block goes into a block queue and wakes the sender task, which runs on the
// filter's own one-thread worker pool, connects, encodes (plain, lossless or
// hybrid WavPack) and sends the queued audio in packets, and publishes the
// status shown as "Sending To". In the Application scope the audio thread
// writes the block straight into the in-process channel.
//
// Inputs: "Send", "Send Scope" (Application, Local Machine, Network), "Send
// Port", "Send Packet" (samples, 0 "auto": whatever is queued), "Send Audio",
// "Send MIDI", "Compression", "Send Clock" (MIDI clock and time code ahead of
// the receiver's latency), "Latency Comp"; private "Offline Support"; strings
// "Nickname", "Hostname" and one name per channel. Output string "Sending To".
//
// Threads: ProcessBlock on the audio thread; UpdateInputs, UpdateOutputObjects,
// Restart, Init and Reset on the host's threads; the task on its pool thread.
// Values shared between the audio thread and the task are atomics; the channel
// pointer is guarded by the channel lock, the published status by the queue's
// status lock. Offline, with "Offline Support" on or in the Application
// scope, the audio thread waits for the task after waking it.

#include "audioio/network/AsyncBlockQueue.h"
#include "audioio/network/FramedMessage.h"
#include "audioio/network/LossNotePace.h"
#include "core/threads/CriticalSection.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/midi/MIDISyncSenders.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/DynamicStringsValues.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::System
{
class CWorkerThreadsPool;
}

namespace Orvel::Serialization
{
class CMemDataObject;
}

namespace Orvel::Audio::Network
{
class CLightTCPClient;
class CNetworkAudioChannel;
class WavpackStreamSingleFrameEncoder;
} // namespace Orvel::Audio::Network

namespace Orvel::Audio::DSP::Filters
{

class CNetworkClientFilter : public CBaseCoreDSPFilter
{
public:
    // Indices of the inputs.
    enum EParam
    {
        kSend = 0,
        kSendScope,
        kSendPort,
        kSendPacket,
        kSendAudio,
        kSendMIDI,
        kCompression,
        kSendClock,
        kLatencyComp,
        kParamCount
    };
    enum EPrivateParam
    {
        kOfflineSupport = 0
    };
    enum EString
    {
        kNickname = 0,
        kHostname = 1,
        kFirstChannelName = 2
    };
    enum EScope
    {
        kScopeApplication = 0,
        kScopeLocalMachine = 1,
        kScopeNetwork = 2
    };
    static constexpr int kClientProtocolVersion = 3;

    // `channelCount` inputs in the main configuration, 1..N in the alternatives.
    explicit CNetworkClientFilter(int channelCount);
    // Same descriptions and offline flags; connection, channel and queue start empty.
    CNetworkClientFilter(const CNetworkClientFilter& other);
    CNetworkClientFilter& operator=(const CNetworkClientFilter&) = delete;
    // Stops and deletes the task, closes the connection, releases the channel.
    ~CNetworkClientFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Nothing before Init or without a changed flag; otherwise applies the
    // inputs, hands them to the task and wakes it when anything changed.
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    // 0 unless "Latency Comp" is on; then the receiver's latency in samples.
    std::int32_t GetLatency() const override;
    // Makes the task repeat the Connect exchange (Application scope: the
    // channel is told the sample rate again at the next block).
    void Restart(std::int32_t mode) override;
    // Refreshes "Sending To"; true when it changed.
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_outputStrings;
    }
    Core::IVector<Core::IDirty>& GetOutputStringsChanged() const override { return m_outputStringsChanged; }
    // A sink streams silence too: a silent block is processed like any other.
    bool ProcessSilentInput(CAudioBlock& block) override;

    void OnInit(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

    // Extra delay (ms) the host adds before the filter sees a block; sent in "cdly".
    void SetClientDelayOffset(double milliseconds) { m_clientDelayOffset.store(milliseconds); }

    // What the task learnt of its receiver, for hosts and diagnostics (any thread).
    int GetServerVersion() const { return m_serverVersion.load(); }
    int GetServerChannelCount() const { return m_serverChannelCount.load(); }
    double GetServerLatencyMs() const { return m_serverLatency.load(); }
    bool IsConnected() const { return m_connected.load(); }
    // Samples waiting in the block queue.
    int GetQueuedSamples() const { return m_queue.GetQueuedSamples(); }
    // Samples the block queue dropped because the task had not taken them in time.
    std::int64_t GetDroppedSamples() const { return m_queue.GetDroppedSamples(); }

private:
    struct SChannelName
    {
        std::string text;
        bool changed = false;
    };

    void BuildDescriptions(int channelCount);
    // What every instance builds afresh, the original and a copy alike: its
    // own one-thread pool, the task command, and the clock senders' state.
    void InitSenderState();
    void ApplyInputs(const IConstFilterProperties& inputs);
    void WakeTask();
    bool MustWaitForTask() const;
    void CreateSendTask();
    void StopSendTask();
    void ReleaseChannel();
    double ServerLatencySamples() const;

    // The task body and its steps (task thread).
    void RunSendTask();
    void ReadTaskInputs();
    void ResetTarget();
    void DoConnect();
    void DoFlush();
    void DoStream();
    bool ReceiveConnectReply(int previousVersion);
    bool AwaitConnectReply();
    void ReadServerUpdate();
    void ApplyServerUpdate(const Serialization::CMemDataObject& update);
    // The message's flat form into the message buffer; false when it failed.
    bool Flatten(const Serialization::CMemDataObject& message);
    void PublishStatus();
    // One line on standard error, at most once a second, when the send queue has
    // dropped audio (the sending task fell behind the audio thread).
    void NoteDroppedSamples();

    CProcessInfo m_processInfo;
    mutable CDynamicStringsValues m_outputStrings{1};
    mutable CDirtyFlags m_outputStringsChanged;

    // Shared between the audio thread and the task.
    std::atomic<int> m_packetLength = 0;
    std::atomic<bool> m_send = false;
    std::atomic<bool> m_sendAudio = true;
    std::atomic<bool> m_sendMIDI = true;
    std::atomic<int> m_clockMode = 0;
    std::atomic<bool> m_appScope = false;
    std::atomic<bool> m_latencyComp = false;
    std::atomic<bool> m_offlineSupport = false;
    std::atomic<bool> m_inputsApplied = false;
    std::atomic<bool> m_offline = false;
    std::atomic<bool> m_reconnectRequest = false;
    std::atomic<bool> m_flushRequest = false;
    std::atomic<bool> m_stop = false;
    std::atomic<std::int64_t> m_sampleCounter = 0;
    std::atomic<bool> m_counterRestartRequest = false;
    std::atomic<double> m_clockOffset = 0.0;
    std::atomic<double> m_reportedLatency = 0.0;
    std::atomic<double> m_clientDelayOffset = 0.0;
    std::atomic<double> m_serverLatency = 0.0;
    std::atomic<int> m_serverVersion = 0;
    std::atomic<int> m_serverChannelCount = -1;
    std::atomic<bool> m_connected = false;

    // Audio thread only.
    MIDI::MIDIClockSenderState m_clockState;
    MIDI::MTCSenderState m_mtcState;
    MIDI::CBufferMIDITarget m_clockMIDI;

    // The in-process channel and its pending sample rate, under the channel lock.
    mutable System::CCriticalSection m_channelLock;
    Network::CNetworkAudioChannel* m_channel = nullptr;
    bool m_sampleRatePending = false;

    Network::CAsyncBlockQueue m_queue;
    std::unique_ptr<System::CWorkerThreadsPool> m_pool;
    std::unique_ptr<Core::ICommand> m_taskCommand;

    // Task side.
    bool m_taskSend = false;
    int m_scope = -1;
    int m_port = -1;
    std::string m_hostName;
    std::string m_hostInput = "localhost";
    int m_compression = 1;
    std::unique_ptr<Network::CLightTCPClient> m_client;
    double m_roundTripMs = 0.0;
    bool m_firstStreamSent = false;
    double m_lastSentClockOffset = 0.0;
    std::int64_t m_nameRequestCounter = 0;
    std::string m_nickname = "Anonymous";
    std::string m_lastSentNickname;
    std::vector<SChannelName> m_channelNames;
    bool m_lastFlushOffline = false;
    Network::CMessageBuffer m_message;
    // The Stream message, built anew for every packet in the storage of the last one.
    std::unique_ptr<Serialization::CMemDataObject> m_streamMessage;
    std::unique_ptr<Network::WavpackStreamSingleFrameEncoder> m_encoder;
    std::vector<unsigned char> m_encoded;
    Network::SQueuedPacket m_packet;
    std::string m_status;
    std::string m_publishedStatus;
    std::int64_t m_notedDropped = 0;
    Network::CLossNotePace m_dropNotePace;
};

} // namespace Orvel::Audio::DSP::Filters
