#pragma once

// The TCP audio and MIDI server: listens on host:port on a thread of its own,
// serves one sender at a time with the framed protocol (the others wait in
// CLightTCPServer's queue; while one waits, a sender that sends no audio is
// let go: see LetHolderGo), decodes each Stream
// (WavPack or the plain record), resamples to its own rate when the rates
// differ or drift compensation is on, and writes audio and MIDI into its
// receive channel, which the consumer reads on the audio thread.
//
// Threads: the server thread runs the accept loop, the conversation,
// decoding, resampling and the channel's producer side. A standby reader
// thread at the same priority watches the connection beside it and serves the
// messages that wait when it runs first (see CStandbyReader: a woken thread
// can wait long for a processor); the two serve one message at a time under
// the conversation lock, so the stream's order and contents do not depend on
// which thread reads. The consumer's settings and the sender's values are
// atomics (set and read from other threads without a lock). The server never
// holds a lock while it waits on the socket.
//
// Whatever a sender states is held to audioio/network/NetworkLimits.h before
// anything is sized for it; a message beyond those bounds, a frame that does
// not arrive in time and anything thrown while a message is served each end
// that connection with a line on standard error (paced with the server's
// other lines about connections), and the server goes on. The buffers sized
// for blocks (CConnectionBuffers) shrink after a larger block and are given
// back when a connection ends.

#include "audioio/network/AudioServerInterface.h"
#include "audioio/network/ConnectionBuffers.h"
#include "audioio/network/FramedMessage.h"
#include "audioio/network/LightTCPServer.h"
#include "audioio/network/LossNotePace.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "audioio/network/StandbyReader.h"
#include "core/threads/Thread.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Orvel::Serialization
{
class CMemDataObject;
}

namespace Orvel::Audio
{
class CMultiChannelResampler;
namespace DSP
{
class IAudioData;
class CAudioStream;
class CAudioStreams;
} // namespace DSP
} // namespace Orvel::Audio

namespace Orvel::Audio::Network
{

inline constexpr int kProtocolVersion = 3;

class ThreadedTCPAudioMIDIServer : public virtual AudioServerInterface
{
public:
    // Nothing listens yet. Host "localhost" (this machine) or "0.0.0.0" (the
    // network); port 0 takes a free port (GetBoundPort).
    ThreadedTCPAudioMIDIServer(std::string host, int port, double sampleRate);
    ThreadedTCPAudioMIDIServer(const ThreadedTCPAudioMIDIServer&) = delete;
    ThreadedTCPAudioMIDIServer& operator=(const ThreadedTCPAudioMIDIServer&) = delete;
    // Stops the thread (closing any connection) and waits for it.
    ~ThreadedTCPAudioMIDIServer() override;

    // Starts the server thread and waits until it listens; false when it
    // could not listen (the thread has ended).
    bool Start() override;
    // Whether the standby reader serves beside the server thread (on by
    // default). Set before Start; off keeps the receiver to one thread.
    void SetStandbyReader(bool on) { m_standbyWanted = on; }
    // The shortest time between two lines about connections (1 s by default;
    // 0 says every one, for a caller that reads each line).
    void SetLineInterval(int intervalMs) { m_server.GetConnectionLines().SetInterval(intervalMs); }
    // Messages served by the standby reader since construction.
    std::int64_t GetStandbyServedCount() const { return m_standby.GetServedCount(); }
    void Enable() override;
    CNetworkAudioChannel* GetChannel() override { return &m_channel; }
    CNetworkAudioChannel* GetActiveChannel() override;
    void SetDriftRatio(double ratio) override { m_driftRatio.store(ratio); }
    double GetDriftRatio() override;
    void SetDriftCompensation(bool on) override { m_driftCompensation.store(on); }
    void SetResamplingQuality(int quality) override;
    int GetResamplingQuality() const { return m_quality.load(); }
    double GetNetworkDelay() override { return m_networkDelay.load(); }
    double GetSenderLatency() override { return m_senderLatency.load(); }
    double GetExtraDelay() override { return m_extraDelay.load(); }
    double GetClockOffset() override { return m_clockOffset.load(); }
    bool IsSenderSynced() override { return m_synced.load(); }
    bool Stop() override;

    bool IsStarted() const { return m_started.load(); }
    // The listening port while listening, -1 otherwise.
    int GetBoundPort() const { return m_server.GetBoundPort(); }
    // Whether a resampler exists now (rates differ or drift compensation on).
    bool HasResampler() const { return m_hasResampler.load(); }
    // The resampler's latency in samples of the server's rate.
    double GetResamplerLatency() const { return m_resamplerLatencyShown.load(); }
    // Serves a stream of the caller's (one in memory, say) as one connection's
    // conversation on the caller's thread, without the standby reader, until it
    // ends; the server need not listen, but must be enabled and not serving a
    // connection of its own. False when the connection would have been closed.
    bool ServeStream(Net::ISocketStream& stream);
    // Bytes the server holds for the blocks it serves (message buffers and the
    // parsed message's storage, decoding, resampling and output buffers, MIDI);
    // any thread, under the conversation lock.
    std::size_t GetHeldBlockBytes();

private:
    // How serving a message ended the conversation, or did not.
    enum class EServed
    {
        Continue,
        ReadFailed,
        WriteFailed,
        Stopped,
        // The peer speaks another protocol: said once, and the connection closed.
        Refused,
    };

    static bool Run(void* self);
    bool HandleConnection(Net::ISocketStream& stream);
    // Reads one message and answers it (conversation lock held).
    EServed ServeMessage(Net::ISocketStream& stream);
    // One line on standard error for a connection refused as another protocol.
    void SayRefused();
    // One line on standard error for a connection closed over what its sender sent
    // (`what`: "sent port N <what>; the connection was closed"), paced with the
    // server's other lines about connections.
    void SayClosed(const std::string& what);
    // The kind ("msgType") a frame's first values state, "" when they state none.
    std::string PeekMessageType(const CMessageBuffer& frame);
    // Ends the conversation for a frame longer than its kind may be.
    EServed RefuseOversized(const std::string& kind, std::int64_t length);
    static std::int64_t NowMs();
    // While another connection waits, whether the one served is let go (said
    // in a line): it sent no audio within kFirstAudioDeadlineMs of its Connect
    // reply (or of being served), or none for kAudioGapDeadlineMs. The first
    // time one waits behind a sender that streams, says who waits.
    bool LetHolderGo();
    // When LetHolderGo would let the connection go, as a steady-clock time.
    std::int64_t HolderDeadlineMs();
    // How long the connection's reader may wait for data before LetHolderGo is asked again.
    int HolderWaitMs(int readTimeoutMs);
    // Ends the conversation for a message beyond the bounds (said in one line).
    bool RefuseOutOfBounds(const std::string& what);
    // Reads, then serves one message (ServeMessage without its guard).
    EServed ReadAndServe(Net::ISocketStream& stream);
    // Gives back what was sized for larger blocks than the one just served
    // (`frameBytes` long), or everything at the end of a connection.
    void TrimHeldBuffers(std::size_t frameBytes);
    void ReleaseHeldBuffers();
    // Returns the free memory the allocator holds to the system (server thread only).
    static void GiveBackFreedMemory();
    // Waits up to the read time-out for Enable or a stop request.
    void WaitForEnable();

    // Message kinds; false when a reply could not be written.
    bool OnConnect(Net::ISocketStream& stream, const Serialization::CMemDataObject& message);
    bool OnPing(Net::ISocketStream& stream);
    bool OnFlush(Net::ISocketStream& stream, const Serialization::CMemDataObject& message);
    bool OnStream(Net::ISocketStream& stream, const Serialization::CMemDataObject& message, double startMs);

    bool SendReply(Net::ISocketStream& stream, const Serialization::CMemDataObject& reply);
    double ComputeServerLatency();
    // Decodes and writes the block's audio and MIDI into the channel.
    void WriteAudio(DSP::IAudioData& audio, double latencyMs);
    // One line on standard error, at most once a second, when playback lost audio
    // (the channel's dropouts and skipped frames since the last line).
    void NoteLosses();

    CLightTCPServer m_server;
    System::CThread m_thread;
    CNetworkAudioChannel m_channel;
    std::atomic<bool> m_driftCompensation = false;
    const double m_sampleRate;
    std::atomic<double> m_driftRatio = 1.0;
    std::unique_ptr<CMultiChannelResampler> m_resampler;
    double m_resamplerLatency = 0.0;
    const int m_port;
    const std::string m_host;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_stopRequested = false;
    // What the connection's blocks keep: frame, parsed values, reply, decoding, MIDI, outputs.
    CConnectionBuffers m_held;
    // "chName<i>" for each channel, made once rather than for every Stream.
    std::vector<std::string> m_channelNameKeys;
    std::atomic<bool> m_enabled = false;
    double m_rateRatio = 1.0;
    std::atomic<int> m_quality = 1;

    // The conversation's state (server thread only, but the delays and flags
    // are also read by the consumer).
    std::string m_lastServerName;
    double m_lastServerLatency = -1.0;
    std::atomic<double> m_networkDelay = -1.0;
    std::atomic<double> m_extraDelay = 0.0;
    std::atomic<double> m_senderLatency = 0.0;
    std::atomic<double> m_clockOffset = 0.0;
    int m_lastChannelCount = -1;
    int m_notedUnderruns = 0;
    int m_notedOverflows = 0;
    std::int64_t m_notedSkipped = 0;
    CLossNotePace m_lossNotePace;
    std::int64_t m_notedDroppedMIDI = 0;
    CLossNotePace m_midiNotePace;
    std::atomic<bool> m_synced = false;
    int m_senderVersion = 0;
    bool m_offline = false;

    std::atomic<bool> m_hasResampler = false;
    std::atomic<double> m_resamplerLatencyShown = 0.0;

    std::mutex m_enableLock;
    std::condition_variable m_enableChanged;

    // The connection served (conversation lock): which one, since when it is
    // awaited, its last audio and its messages.
    struct SHolder
    {
        std::uint64_t serial = 0;
        std::int64_t sinceMs = 0;
        std::int64_t lastAudioMs = -1;
        std::int64_t messages = 0;
        bool saidWaiting = false;
    };
    SHolder m_holder;
    // The first values of a long frame, for its kind; the check that reads
    // them, and the kind it refused ("" when none).
    std::unique_ptr<Serialization::CMemDataObject> m_kindPeek;
    FrameHeadCheck m_headCheck;
    std::string m_headRefusal;

    // Held by whichever reader serves a message; guards everything the
    // conversation touches, and these two.
    std::mutex m_conversationLock;
    EServed m_conversationEnd = EServed::Continue;
    std::int64_t m_servedMessages = 0;
    bool m_standbyWanted = true;
    // Last: its thread ends before the members its serving uses.
    CStandbyReader m_standby;
};

} // namespace Orvel::Audio::Network
