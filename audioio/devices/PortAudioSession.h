#pragma once

// One open PortAudio stream in 32-bit float, non-interleaved, calling the
// engine's processing callback in chunks of at most the buffer size asked at
// opening. PortAudio may hand over more frames than that (the block is split
// into full chunks and a shorter last one) or fewer (one shorter chunk).
//
// Every output frame that the processing callback did not produce is written
// as silence: with no callback set, and after the callback answered false for
// the rest of the block, so that stale buffer contents never reach the device.
//
// On a JACK device the session subscribes to the loss of the server (JackClients.h).
// PortAudio's JACK back end learns of a loss too, but only marks its streams
// inactive: stopping, aborting or closing such a stream afterwards waits for a
// process callback that never comes (about ten minutes, PortAudio's own limit), and
// so does terminating PortAudio while the stream is open. So when the server goes
// away the session no longer runs, tells its events callback once through
// OnDeviceReset (on a libjack thread), and never hands its stream to PortAudio
// again: stopping and aborting answer once a block still running has ended, and
// deleting the session leaves the stream to the process (noted as orphaned in the
// process's JACK state, so that nobody terminates PortAudio). A started stream
// that PortAudio marked inactive on its own (its shutdown notice came before the
// watch's) is noted as the process's loss.
//
// PortAudio's callback reaches the session through a link of its own, whose lock is
// the one lock a block takes. A stream left to the process keeps its link (and may
// still end a block in progress, or start one, after the session is gone); a block
// whose session is gone or whose blocks ended writes silence and asks PortAudio to
// end.
//
// On a JACK device the latencies come from the latency ranges of the ports the
// session's own ports are connected to (jack_port_get_latency_range), as the server
// propagates them. PortAudio's own figures take the device's first port's total
// latency less one period in unsigned frames: for a device that is another program
// (whose ports have no latency of their own) that wraps round to about 2^32 frames.
//
// Threads: the stream callback runs on the host API's audio thread and holds
// the link's lock for the whole block; SetIOCallback takes the same lock, so
// a replacement takes effect between blocks. Everything else runs on the GUI
// thread without the lock. The block path allocates nothing.

#include "audiodata/AudioStreams.h"
#include "audioio/devices/AudioIO.h"
#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackConnections.h"

#include <portaudio.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace Orvel::Audio::IOPortAudioImpl
{

// How long a PortAudio call on JACK may wait for the server to run its client's next
// cycle (a stream's open, start or stop waits for one): beyond it PortAudio's waits are
// woken (JackLibraryLayer.h, WakeJackClientWaits), the call fails, and PortAudio's JACK
// host API is given up until PortAudio starts again. A server that runs no cycle of the
// client (it never took the client's wake-up, or it is stopped) held such a call for
// PortAudio's own limit of ten minutes.
constexpr int kJackCycleWaitSeconds = 5;

// Whether PortAudio's JACK host API was given up since PortAudio last started: no JACK
// stream opens then, and a stream open at that moment is left to the process (its
// stop and close would wait for a cycle that PortAudio no longer takes).
bool IsJackHostApiGivenUp();
// As PortAudio starts again.
void ForgetJackHostApiGivenUp();

class CAudioSession : public virtual IO::IAudioSession, private IO::IJackServerGoneListener
{
public:
    // Input and output devices are not owned; either may be null.
    CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output);
    CAudioSession(const CAudioSession&) = delete;
    CAudioSession& operator=(const CAudioSession&) = delete;
    // Closes the stream (aborting it first when it runs), unless its JACK server
    // went away.
    ~CAudioSession() override;

    // Opens the stream over the given parameter records (either may be null)
    // and sizes the channel streams after them. The stream is not started.
    // Returns PortAudio's error code.
    PaError Open(const PaStreamParameters* input, const PaStreamParameters* output, double sampleRate,
                 int bufferSize);

    // Sizes the channel streams and sets the chunk size and the clock rate of
    // the block path; Open does this after PortAudio has accepted the stream.
    // Also lets a block be driven through StreamCallback without a device.
    void Prepare(int inputChannels, int outputChannels, int bufferSize, double sampleRate);

    // PortAudio's stream callback; `userData` is the session.
    static int StreamCallback(const void* input, void* output, unsigned long frames,
                              const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                              void* userData);

    double GetTime() override;
    int GetInputChannelsCount() override { return m_inputCount; }
    int GetOutputChannelsCount() override { return m_outputCount; }
    void SetIOCallback(IO::IAudioIOCallback* callback) override;
    void SetEventsCallback(IO::IAudioSessionEventsCallback* callback) override
    {
        m_eventsCallback.store(callback, std::memory_order_release);
    }
    bool Start() override;
    bool Stop() override;
    bool Abort() override;
    bool IsRunning() override;
    double GetSampleRate() override;
    // Seconds; on JACK the capture (playback) latency of the ports the session's
    // ports are connected to, as the server gives it, with nothing added. 0 without
    // a stream or channels of that direction.
    double GetInputLatency() override;
    double GetOutputLatency() override;
    int GetBufferSize() override { return m_framesPerBuffer; }
    void* GetWorkerToken() override { return &m_workerToken; }

    // PortAudio's estimate of the share of time spent in the callback; 0 without a stream.
    double GetCpuLoad();
    IO::IAudioSessionEventsCallback* GetEventsCallback() const
    {
        return m_eventsCallback.load(std::memory_order_acquire);
    }

private:
    struct SStreamLink;
    // With the link's lock held, the session linked and its blocks not ended.
    int ProcessBlock(const float* const* inputs, float* const* outputs, int frames,
                     const PaStreamCallbackTimeInfo* timeInfo);
    // Silence for `frames` frames from `offset` on, in each of `channels` outputs.
    static void Silence(float* const* outputs, int channels, int offset, int frames);

    // On a JACK device: ports named by channel, their connections kept across streams.
    void NameJackPorts();
    void RememberJackConnections();
    double GetJackLatency(bool capture);
    // On a JACK device: the server went away in this run, as the process knows it after
    // asking as `ask` says (JackClients.h). A stream that PortAudio marked inactive on
    // its own while started (only its shutdown notice does that) is noted as the loss
    // first.
    bool IsJackLost(IO::EJackAsk ask = IO::EJackAsk::Known);
    // Stop and Abort: the connections learnt, then `call` unless the server has gone.
    PaError EndStream(PaError (*call)(PaStream*));
    // A PortAudio call that waits for the server (stop, abort, close): `gone` when the
    // server went away before it returned (the call is left to itself).
    PaError CallUnlessServerGoes(PaError (*call)(PaStream*), PaError gone = paDeviceUnavailable);
    // The loss's notification (libjack thread).
    void OnJackServerGone() override;
    // Once the server went: waits for a block still running, and no later block
    // reaches the processing callback (the engine goes on to stop its processor).
    void EndBlocks();
    // What the stream's callback is handed: the session while it lives.
    static int LinkedStreamCallback(const void* input, void* output, unsigned long frames,
                                    const PaStreamCallbackTimeInfo* timeInfo,
                                    PaStreamCallbackFlags statusFlags, void* userData);
    // At the end: no block of the stream reaches the session after it, and the link
    // goes with the session unless the stream may still call it (left to the process).
    void UnlinkStream(bool streamClosed);

    PaStream* m_stream = nullptr;
    SStreamLink* m_link;
    bool m_onJack = false;
    IO::IAudioIOCallback* m_callback = nullptr; // guarded by the link's lock
    std::unique_ptr<DSP::CAudioStream[]> m_inputStreams;
    std::unique_ptr<DSP::CAudioStream[]> m_outputStreams;
    int m_inputCount = 0;
    int m_outputCount = 0;
    int m_framesPerBuffer = 0;
    // The rate of the block path's clock: the stream's actual rate once open.
    double m_clockRate = 0.0;
    IO::IAudioDevice* m_inputDevice;
    IO::IAudioDevice* m_outputDevice;
    std::atomic<IO::IAudioSessionEventsCallback*> m_eventsCallback{nullptr};
    IO::CJackLossSubscription m_lossSubscription{*this};
    // On a JACK device, from the open to the end of the first start: the one helper
    // client through which the stream's ports are named and their connections put back.
    std::unique_ptr<IO::CJackHelperClient> m_changes;
    // What the stream connected its ports to when it started (the device's ports),
    // and what of that and of the connections made again the server did not show by
    // the end of the start.
    IO::TJackConnections m_ownConnections;
    IO::TJackConnections m_unseenConnections;
    // Started and not stopped since; the block callback asked PortAudio to end the stream.
    bool m_started = false;
    std::atomic<bool> m_callbackEnded{false};
    // Only its address is used, as the session's identity for the worker pool.
    void* m_workerToken = nullptr;
};

} // namespace Orvel::Audio::IOPortAudioImpl
