#pragma once

// The receive buffer between one producer of network audio (the TCP server's
// connection thread, or an in-process sender) and one consumer on the audio
// thread: one float ring per channel, buffered MIDI events, the names shown
// to the user and the statistics the user sees.
//
// Playback starts once the fill reaches the target (the larger of the minimum
// fill, the read size and the producer's block size) and starts on the newest
// target frames; an underrun or an overflow (fill above target x overflow
// factor) stops it and counts a dropout. The read that underruns plays the
// frames it has, then silence; the restart after an underrun plays every frame
// buffered since (they came late, and skipping them would lose audio), after an
// overflow the newest target frames. Without a minimum fill the target
// also carries a jitter margin: a real-time underrun shows that blocks arrive
// later than one producer block allows, so each one adds a consumer block of
// margin to the next priming (up to kMaxJitterMarginBlocks blocks and half the
// ring). The margin lasts until Reset: shrinking it would drop frames. A mono producer feeds every ring;
// consumers with more outputs than rings get a copy of a mono ring or silence.
//
// Threads: Write on the producer's thread, Read on the consumer's; both hold
// the buffer lock for their whole run and call the callbacks after releasing
// it. Names are under a separate lock. Buffer level, dropouts, MIDI activity
// and the connected flag are atomics, read from any thread without a lock.
// Nothing allocates on the audio path once Configure has run.
//
// MIDI: an event is held at its block's place in the stream until the read of
// its frames hands it over. The channel holds at most one event a ring frame
// (kMinHeldMIDIEvents at least), and only events dated within their block and
// the ring behind it; others are dropped and counted (GetDroppedMIDIEvents).
// Held events stay in time order as they are written, so a read touches only
// its own block's events.

#include "audioio/network/HeldMIDIEvents.h"
#include "core/threads/CriticalSection.h"
#include "core/timers/PreciseCPUWatch.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/runtime/CircularBuffer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::Core
{
class ICommand;
}

namespace Orvel::Audio::DSP
{
class IAudioStream;
}

namespace Orvel::Audio::Network
{

inline constexpr const char* kNotConnectedName = "[NOT CONNECTED]";
// The most consumer blocks of jitter margin an automatic fill target learns.
inline constexpr int kMaxJitterMarginBlocks = 8;
// The fewest MIDI events a channel has room for, however small its ring.
inline constexpr int kMinHeldMIDIEvents = 1024;

// One block crossing the channel. The producer fills inputs, frames and
// midiInputs; the consumer outputs, frames and midiOutput. Null members are absent.
struct SNetworkIOBlock
{
    const Core::IConstVector<DSP::IAudioStream>* inputs = nullptr;
    Core::IVector<DSP::IAudioStream>* outputs = nullptr;
    int frames = 0;
    const Core::IConstVector<MIDI::IConstMIDIEvent>* midiInputs = nullptr;
    MIDI::IMIDITarget* midiOutput = nullptr;
};

class CNetworkAudioChannel
{
public:
    explicit CNetworkAudioChannel(int port);
    CNetworkAudioChannel(const CNetworkAudioChannel&) = delete;
    CNetworkAudioChannel& operator=(const CNetworkAudioChannel&) = delete;
    virtual ~CNetworkAudioChannel() = default;

    // `channels` rings of `capacity` frames rounded up to a power of two (1
    // gives 2), cleared; room for max(`capacity`, kMinHeldMIDIEvents) MIDI
    // events, none held; as many empty channel
    // names, and the names-changed flag set. Allocates: not on the audio thread.
    void Configure(int channels, int capacity);

    // Producer side. `latencyMs`: the time the producer spent on this block
    // before writing it (decoding, resampling). Never blocks on a full
    // buffer: the oldest frames are overwritten.
    void Write(const SNetworkIOBlock& block, double latencyMs);
    // Consumer side: fills the outputs and hands MIDI to the block's target.
    // With `available` the read is cut to the buffered frames, and `available`
    // receives the count read. True while playing with enough frames; false on
    // an underrun, before playback starts, and for a read of less than one frame.
    // `offline`: an underrun without overflow keeps the buffered frames so the
    // caller can wait for more.
    bool Read(const SNetworkIOBlock& block, bool offline, int* available = nullptr);

    // Back to idle for a new sample rate: positions and statistics cleared, ring
    // contents and MIDI events kept; then the reset callback.
    void Reset(double sampleRate);
    // Idle with an empty buffer; a channel that had played re-primes; then the flush callback.
    void Flush();
    // The latency in samples that the sender is told: buffered latency, the
    // resampler's and the extra latency, plus the network part rounded up to
    // whole consumer blocks (delay in ms; not offline).
    double GetLatency(double delayMs, bool offline);

    // Names from the sender are cut to kMaxNetworkNameBytes (audioio/network/NetworkLimits.h).
    void SetChannelName(int index, const std::string& name);
    void SetClientName(const std::string& name);
    void SetServerName(const std::string& name);
    std::string GetClientName() const;
    std::string GetServerName() const;
    std::string GetChannelName(int index) const;
    int GetChannelNamesCount() const;
    // Answers the names-changed flag and clears it.
    bool TakeNamesChanged();

    // A change from connected to not connected runs the disconnect callback; frames
    // that wait for the target then play out as they are.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected.load(); }
    // Not owned; called after the lock is released. Set before producer and consumer start.
    void SetDataCallback(Core::ICommand* command) { m_dataCallback = command; }
    void SetResetCallback(Core::ICommand* command) { m_resetCallback = command; }
    void SetFlushCallback(Core::ICommand* command) { m_flushCallback = command; }
    void SetDisconnectCallback(Core::ICommand* command) { m_disconnectCallback = command; }

    double GetWaitTime() const;
    // The minimum fill when set, else the fill at which playback last started.
    int GetFillTarget() const;
    // Frames the automatic fill target has added after underruns (0 after Reset).
    int GetJitterMargin() const;
    int GetFill() const;
    bool IsPlaying() const;
    int GetChannelsCount() const;
    int GetRingSize() const;
    int GetPort() const { return m_port; }

    // Consumer settings and statistics (atomics: any thread).
    void SetMinimumFill(int frames) { m_minimumFill.store(frames); }
    int GetMinimumFill() const { return m_minimumFill.load(); }
    double GetBufferLevel() const { return m_bufferLevel.load(); }
    int GetDropoutCount() const { return m_dropouts.load(); }
    // Frames the producer has written since construction (diagnostics: with the
    // sender's count it tells where a missing block is).
    std::int64_t GetWrittenFrames() const { return m_writtenFrames.load(std::memory_order_relaxed); }
    void ResetDropoutCount() { m_dropouts.store(0); }
    // What playback has lost since construction (diagnostics: the server notes it in
    // the message log): real-time underruns, overflows, and the frames that arrived
    // but were never played (skipped to the newest on restarting after a dropout, or
    // overwritten in a full ring).
    int GetUnderrunCount() const { return m_underruns.load(std::memory_order_relaxed); }
    int GetOverflowCount() const { return m_overflows.load(std::memory_order_relaxed); }
    std::int64_t GetSkippedFrames() const { return m_skippedFrames.load(std::memory_order_relaxed); }
    double GetMIDIActivity() const { return m_midiActivity.load(); }
    // MIDI events the producer wrote that were not held (dated past their block
    // and the ring, or the held events full), since construction.
    std::int64_t GetDroppedMIDIEvents() const { return m_droppedMIDIEvents.load(std::memory_order_relaxed); }
    // Events held now, held events that reads have looked at since construction
    // (what the audio thread's MIDI work is made of), and the bytes of the room
    // kept for them.
    int GetHeldMIDIEvents() const;
    std::int64_t GetMIDIEventsTouched() const;
    std::size_t GetHeldMIDIBytes() const;
    int GetReceivedChannelsCount() const { return m_receivedChannels.load(); }
    // Samples over which MIDI activity falls from 1 to 0.
    void SetMIDIActivityDecay(double samples);
    // Playback restarts when the fill exceeds the fill target times this.
    void SetOverflowFactor(double factor);
    void SetMIDIEnabled(bool enabled) { m_midiEnabled.store(enabled); }
    void SetAudioEnabled(bool enabled) { m_audioEnabled.store(enabled); }
    void SetResamplerLatency(double samples);
    void SetExtraLatency(double samples);

private:
    void CallBack(Core::ICommand* command);
    // After a real-time underrun of an automatic target (buffer lock held).
    void LearnJitter(int readFrames);

    mutable System::CCriticalSection m_namesLock;
    std::string m_clientName = kNotConnectedName;
    std::string m_serverName = kNotConnectedName;
    std::vector<std::string> m_channelNames;
    bool m_namesChanged = true;

    std::atomic<int> m_minimumFill = 0;
    std::atomic<double> m_bufferLevel = 0.0;
    std::atomic<int> m_dropouts = 0;
    std::atomic<std::int64_t> m_writtenFrames = 0;
    std::atomic<int> m_underruns = 0;
    std::atomic<int> m_overflows = 0;
    std::atomic<std::int64_t> m_skippedFrames = 0;
    std::atomic<bool> m_midiEnabled = true;
    std::atomic<bool> m_audioEnabled = true;
    std::atomic<double> m_midiActivity = 0.0;
    std::atomic<std::int64_t> m_droppedMIDIEvents = 0;
    double m_midiDecay = 1.0;
    const int m_port;
    int m_fillTarget = 0;
    int m_latencyFill = 0;
    double m_resamplerLatency = 0.0;
    double m_extraLatency = 0.0;
    double m_overflowFactor = 2.0;
    std::atomic<int> m_receivedChannels = 0;
    std::atomic<bool> m_connected = false;
    // The last sender left (and no other came since): what waits plays out.
    std::atomic<bool> m_senderLeft{false};

    mutable System::CCriticalSection m_bufferLock;
    std::vector<Core::TCircularBuffer<float>> m_rings;
    int m_readIndex = 0;
    CHeldMIDIEvents m_midi;
    int m_fill = 0;
    bool m_playing = false;
    bool m_hasPlayed = false;
    bool m_reprime = false;
    bool m_afterDropout = false;  // the next priming restarts after an underrun or overflow
    bool m_afterUnderrun = false; // ... after an underrun: the buffered frames are late, not stale
    Core::ICommand* m_dataCallback = nullptr;
    Core::ICommand* m_resetCallback = nullptr;
    Core::ICommand* m_flushCallback = nullptr;
    Core::ICommand* m_disconnectCallback = nullptr;
    int m_lastWriteSize = 0;
    System::CPreciseCPUWatch m_watch;
    double m_writeTimeBase = 0.0;
    double m_measuredOffset = 0.0;
    double m_waitTime = 0.0;
    int m_blockSize = 0;
    int m_jitterMargin = 0;
    double m_sampleRate = 0.0;
};

} // namespace Orvel::Audio::Network
