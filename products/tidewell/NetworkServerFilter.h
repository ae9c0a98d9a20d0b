#pragma once

// The receiving end of the network audio protocol as a DSP filter: it owns a
// server (a TCP server on "localhost" or "0.0.0.0", or the in-process server
// of the Application scope), plays the stream of the one sender that server
// serves into its outputs block by block, and publishes the link's state:
// buffer fill, dropouts, clock drift, MIDI activity, UPnP state, network
// latency, the sender's name, the external address and the channel names.
//
// Nothing that may block runs on the audio thread: input changes are copied
// to the audio side at once and handed to a set-up task on the background
// worker pool, which creates, starts, replaces and deletes the server and asks
// the router for a port mapping. Each block reads the active channel, measures
// how full it is and how fast the two clocks drift apart, and steers the
// server's drift-compensating resampler. Offline (with "Offline Support", or
// in the Application scope) the audio thread waits for the set-up task and,
// outside the Application scope, for the sender's samples, within a budget.
//
// Threads: ProcessBlock and UpdateInputs on the audio thread; the set-up task
// on a pool thread; OnChannelData on the server's network thread; output
// updates on the thread that refreshes the outputs. The server lock guards the
// server pointer (the audio thread holds it while it uses the channel; the
// task installs and detaches under it and deletes only after detaching). The
// address lock guards the external address, the names lock the received
// channel names (only tried on the audio thread). Every status value read by
// another thread is an atomic.

#include "audioio/network/AsyncBlockQueue.h"
#include "core/threads/CriticalSection.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/DynamicStringsValues.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::Audio::Network
{
class AudioServerInterface;
class CNetworkAudioChannel;
class CUPnPPortMapping;
} // namespace Orvel::Audio::Network

namespace Orvel::Audio::DSP::Filters
{

// What a host asks of a receive filter to compensate its latency.
class INetworkServerLatency
{
public:
    // The set-up task's copy of "Receive".
    virtual bool IsReceiveEnabled() const = 0;
    // The latency computed on the last block, in samples.
    virtual double GetLatencySamples() const = 0;
    // The sender's extra delay of its last stream message, in samples.
    virtual double GetExtraDelaySamples() const = 0;
    // Whether the last stream message said the sender is synced.
    virtual bool IsSynced() const = 0;
    // Samples accumulated between offline waits (0: wait on every block).
    virtual void SetOfflineChunkSize(int samples) = 0;
    virtual ~INetworkServerLatency() = default;
};

class CNetworkServerFilter : public CBaseCoreDSPFilter, public virtual INetworkServerLatency
{
public:
    enum EParam
    {
        kReceive = 0,
        kScope,
        kPort,
        kBuffer,
        kResampling,
        kDriftComp,
        kDropoutsReset,
        kUPnPRedirect,
        kLatencyComp,
        kMIDIThru,
        kParamCount
    };
    enum EPrivateParam
    {
        kOfflineSupport = 0
    };
    enum EOutput
    {
        kBufferLevel = 0,
        kDropOuts,
        kDrift,
        kMIDIActivity,
        kUPnPStatus,
        kNetworkLatency,
        kOutputCount
    };
    enum EOutputString
    {
        kReceivingFrom = 0,
        kExternalIP,
        kFirstChannelName
    };
    enum EScope
    {
        kScopeApplication = 0,
        kScopeLocalMachine,
        kScopeNetwork
    };
    enum EUPnPStatus
    {
        kUPnPDisabled = 0,
        kUPnPConnecting,
        kUPnPSuccess,
        kUPnPError
    };

    // The received channel names kept with the filter's state: "rcvChannels",
    // written as "cCount" and one child "c<i>" per channel holding "name".
    class CPersistentState : public virtual Serialization::ISerializable
    {
    public:
        struct ChannelItem
        {
            std::string name;
        };

        // A stored count above `limit` is read as `limit` items.
        explicit CPersistentState(int limit) : m_limit(limit) {}
        bool Serialize(Serialization::IWriteDataStream& out) const override;
        // Items are read while their keys exist, at most the limit; a
        // missing "rcvChannels" keeps the items of a partial stream and
        // empties them otherwise. True when read, or when the stream is partial.
        bool DeSerialize(const Serialization::IReadDataStream& in) override;

        std::vector<ChannelItem> items;

    private:
        int m_limit;
    };

    // The link's state as the six private outputs show it.
    struct SLinkStatus
    {
        double level = 0.0; // fill over target
        int dropouts = 0;
        double drift = 0.0; // relative clock difference
        double midiActivity = 0.0;
        int upnpStatus = kUPnPDisabled;
        double networkLatency = -1.0; // ms, -1 unknown
    };
    // Level in percent up to 200, dropouts up to 101 ("100+"), drift in ppm
    // within +-1000, rounded half away from zero; the rest as they are.
    static void PublishStatus(const SLinkStatus& status, double* values);

    // `channelCount` inputs and outputs and as many channel-name outputs;
    // `serverName`: what senders show as their destination until the
    // "Nickname" input says otherwise; `keepChannelNames` turns the
    // persistent state on.
    CNetworkServerFilter(int channelCount, const char* serverName, bool keepChannelNames);
    // Descriptions, switches and output texts are copied; the copy starts
    // without a server, a mapping or status.
    CNetworkServerFilter(const CNetworkServerFilter& other);
    CNetworkServerFilter& operator=(const CNetworkServerFilter&) = delete;
    // Deletes the set-up task, the mapping (removing it) and the server.
    ~CNetworkServerFilter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Nothing before Init or without a changed flag; otherwise applies the
    // inputs and wakes the set-up task when they changed (offline, with
    // "Offline Support" or the Application scope, waits for it).
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    // With "Latency Comp" on and the sender not synced: the latency in
    // samples of the last block; else 0.
    std::int32_t GetLatency() const override;
    // The next block resynchronises the channel.
    void Restart(std::int32_t mode) override;
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return m_outputs; }
    const Core::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_outputStrings;
    }
    Core::IVector<Core::IDirty>& GetOutputStringsChanged() const override { return m_outputStringsChanged; }

    // Core hooks.
    bool UpdateOutputValues() override;
    // Every block while a sender may be there to read. Listening with nobody
    // there (TCP scopes only: their channel calls back when data comes) it
    // rests once the level has fallen: the blocks could only store the same
    // silence again. Data, a reset or flush of the channel, an input change,
    // a restart and each set-up run end the rest at once.
    bool IsProcessingAlwaysRequired() const override { return !IsResting(); }
    // Its input plays no part: blocks are needed while it does not rest,
    // offline, and for MIDI passed through.
    bool IsProcessingRequired(const CAudioBlock& block) const override;
    void OnInit(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

    // The sender's clock offset in samples of the filter's rate.
    virtual double GetClockOffsetSamples() const;

    // INetworkServerLatency.
    bool IsReceiveEnabled() const override { return m_setUpReceive.load(); }
    double GetLatencySamples() const override { return m_latencySamples.load(); }
    double GetExtraDelaySamples() const override;
    bool IsSynced() const override { return m_synced.load(); }
    void SetOfflineChunkSize(int samples) override { m_offlineChunk.store(samples); }

    // The persistent state with the keep-channel-names switch on, else null.
    CPersistentState* GetPersistentState();
    // State items := the received channel count and names.
    void SyncPersistentState();
    // Received count and names := the state's; the next playing block takes
    // the channel's names again.
    void OnPersistentStateLoaded();

    // Asks the server to stop (its threads end); the server stays installed.
    void StopServer();

    // Diagnostics (any thread): servers created so far, whether a server is
    // installed and whether it has an active channel, the resampling ratio
    // last passed to the server, the drift measurement time in seconds, the
    // offline waits' total in ms, the UPnP status.
    int GetServerGeneration() const { return m_serverGeneration.load(); }
    // How many times a server was started (or tried on a taken port) since construction.
    int GetServerStartCount() const { return m_serverStarts.load(); }
    bool HasServer() const;
    bool IsServerActive() const;
    double GetResamplingRatio() const { return m_ratio.load(); }
    double GetDriftMeasurementTime() const { return m_measureTime.load(); }
    int GetOfflineWaitedMs() const { return m_offlineWaited.load(); }
    int GetUPnPStatus() const { return m_upnpStatus.load(); }

protected:
    // The server for a scope (0 in-process, 1 and 2 TCP on `host`); null for
    // none. Called by the set-up task.
    virtual Network::AudioServerInterface* CreateServer(int scope, const std::string& host, int port);

private:
    // Samples the audio thread waits for offline, shared with the network thread.
    class COfflineCounter
    {
    public:
        // Stores the sender's fill and wakes the waiters.
        void SetCurrent(int value);
        // Waits until current >= target or the time-out passes; true when it holds.
        bool Wait(int target, int timeoutMs);

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        int m_current = 0;
    };

    void DescribeObjects(int channelCount);
    void ApplyInputs(const IConstFilterProperties& inputs);
    bool MustWaitForTask() const;
    void CreateSetUpTask();
    void ResetOfflineWait(bool flush);
    // Detaches the server under the server lock and deletes it.
    void DeleteServer();
    void SetExternalAddress(const std::string& text);

    // Set-up task (worker thread).
    void RunSetUpTask();
    void StartServer();
    // Channel-data command (network thread).
    void OnChannelData();
    // Any thread: the next block reads the channel again.
    void EndRest();
    bool IsResting() const { return m_resting.load() && m_restEnds.load() == m_restKey.load(); }
    // Audio thread, at the end of a block that began with `restEnds`: whether
    // the blocks after it may rest (`alone`: listening with no sender, nothing
    // buffered, or no server with Receive off).
    void NoteRest(const CAudioBlock& block, std::uint64_t restEnds, bool alone, bool busy);

    // Block steps (audio thread).
    void WaitOffline(int samples);
    void ReadChannel(Network::AudioServerInterface& server, Network::CNetworkAudioChannel& channel,
                     CAudioBlock& block, bool thru, bool& delivered);
    void MeasureDrift(Network::AudioServerInterface& server, int samples, double level, bool delivered,
                      double target);
    void TakeChannelNames(Network::CNetworkAudioChannel& channel);

    CProcessInfo m_processInfo;
    const int m_channelCount;
    std::string m_serverName;
    const bool m_keepChannelNames;
    CPersistentState m_state;

    // The server and its lock; the mapping (set-up task only).
    mutable System::CCriticalSection m_serverLock;
    std::unique_ptr<Network::AudioServerInterface> m_server;
    std::unique_ptr<Network::CUPnPPortMapping> m_upnp;
    std::atomic<int> m_serverGeneration = 0;
    // The port the last server could not listen on (another receiver has it); -1 for none.
    std::atomic<int> m_unboundPort = -1;
    std::atomic<int> m_serverStarts = 0;
    // Samples since the server was last tried while it had no active channel (audio thread).
    double m_startRetrySamples = 0.0;
    mutable System::CCriticalSection m_addressLock;
    std::string m_externalAddress;

    Network::CAsyncBlockQueue m_queue;
    std::unique_ptr<Core::ICommand> m_setUpCommand;
    std::unique_ptr<Core::ICommand> m_channelDataCommand;

    // Audio-side copy of the inputs.
    std::atomic<bool> m_receive = false;
    std::atomic<int> m_scope = 0;
    std::atomic<int> m_bufferSize = 0;
    std::atomic<bool> m_driftComp = false;
    std::atomic<bool> m_latencyComp = false;
    std::atomic<bool> m_midiThru = false;
    std::atomic<bool> m_offlineSupport = false;

    // Set-up copy of the inputs (the task is their only writer).
    std::atomic<bool> m_setUpReceive = false;
    int m_setUpScope = -1;
    int m_setUpPort = -1;
    int m_setUpQuality = -1;
    bool m_setUpDriftComp = false;
    bool m_setUpUPnP = false;
    std::string m_setUpHost;
    std::string m_nickname;

    // The rest: what ends one counts up; a block records the count it began
    // with, and rests only while nothing has counted since.
    std::atomic<std::uint64_t> m_restEnds = 0;
    std::atomic<std::uint64_t> m_restKey = 0;
    std::atomic<bool> m_resting = false;

    // Status.
    std::atomic<bool> m_resyncRequest = false;
    std::atomic<bool> m_dropoutResetRequest = false;
    std::atomic<bool> m_delivered = false;
    std::atomic<double> m_level = 0.0;
    std::atomic<double> m_slowLevel = 0.0;
    std::atomic<double> m_drift = 0.0;
    std::atomic<double> m_correction = 0.0;
    std::atomic<double> m_ratio = 1.0;
    std::atomic<double> m_measureTime = 0.0;
    // The block path's smoothing constants, computed again only when the block
    // size, the rate or the measurement time moves (the time stops at its cap).
    class CPowerOfTen
    {
    public:
        double Get(double exponent)
        {
            if (exponent != m_exponent)
            {
                m_exponent = exponent;
                m_value = std::pow(10.0, exponent);
            }
            return m_value;
        }

    private:
        double m_exponent = 0.0;
        double m_value = 1.0;
    };
    CPowerOfTen m_levelSmoothing;
    CPowerOfTen m_driftSmoothing;
    std::atomic<int> m_dropouts = 0;
    std::atomic<double> m_midiActivity = 0.0;
    std::atomic<double> m_networkLatency = -1.0;
    std::atomic<double> m_latencySamples = 0.0;
    std::atomic<double> m_extraDelay = 0.0;
    std::atomic<double> m_clockOffset = 0.0;
    std::atomic<bool> m_synced = false;
    std::atomic<int> m_upnpStatus = kUPnPDisabled;
    std::atomic<int> m_receivedChannels = 0;
    mutable System::CCriticalSection m_namesLock;
    std::vector<std::string> m_receivedNames;
    std::uint64_t m_namesVersion = 0; // under m_namesLock: one more at each change of the names
    // The version the channel-name outputs show; only the output refresh uses it.
    std::uint64_t m_namesPublished = ~std::uint64_t{0};
    std::atomic<bool> m_namesPending = false;

    // Offline waiting.
    COfflineCounter m_counter;
    int m_waitTarget = 0;
    int m_waitAccumulated = 0;
    std::atomic<int> m_offlineWaited = 0;
    std::atomic<int> m_offlineChunk = 0;
    std::atomic<bool> m_offline = false;

    std::atomic<int> m_maxBlockSize = 0;
    // The sample rate as the set-up task reads it (Init writes the base's own
    // before it stops the task).
    std::atomic<double> m_setUpRate = 0.0;
    MIDI::CBufferMIDITarget m_midi;

    CDynamicParamsValues m_outputs{kOutputCount};
    mutable CDynamicStringsValues m_outputStrings;
    mutable CDirtyFlags m_outputStringsChanged;
};

} // namespace Orvel::Audio::DSP::Filters
