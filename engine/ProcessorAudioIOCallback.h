#pragma once

// The engine's audio callback: once per block, on the session's audio thread,
// it routes device inputs to the processor's inputs through the input map,
// collects the block's MIDI input (device ports and what the processor sent
// back to itself), calls the engine's MIDI hooks, runs the processor on a
// copy of the transport, sends the processor's MIDI output, routes the
// processor's outputs to device outputs through the output map (outputs
// sharing a channel are summed, a channel with one output is written in place,
// every other device output is cleared) and advances the transport.
//
// Channel maps: entry k is the device channel of processor input (output) k;
// -1, or a channel beyond the open device channels, means none: silence for an
// input, a dropped output.
//
// Threads and locks:
// - the lock guards the maps, the MIDI session arrays, the transport's
//   compound changes and the per-block routing; the audio thread takes it only
//   to build the routing, to read and write MIDI ports, to copy and to advance
//   the transport, never while the processor runs. The engine changes the
//   maps and session arrays from the GUI thread under it.
// - the MIDI output lock guards the MIDI output thread's queue; when both are
//   held, the lock above is taken first.
// - real-time-safe MIDI outputs (network ports) are written on the audio
//   thread; the others (PortMidi) only by the MIDI output thread, which the
//   engine starts after opening the ports and stops before closing them.
// The block path allocates nothing once ConfigureForSession has sized it
// (a block longer than the configured buffer grows the scratch streams once).

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/MIDIIO.h"
#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/base/DynamicVector.h"
#include "datamodel/processing/AudioStream.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/runtime/WorkerThread.h"
#include "engine/TransportInfo.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <vector>

namespace Orvel::Audio::Plugin
{
class IAudioProcessor;
}

namespace Orvel::Audio::Engine
{

class IMIDICallback;

using CMIDIInputSessions = std::vector<MIDIIO::IMIDIInputSession*>;
using CMIDIOutputSessions = std::vector<MIDIIO::IMIDIOutputSession*>;

class CProcessorAudioIOCallback : public virtual IO::IAudioIOCallback
{
public:
    // Capacities of the MIDI buffers, in events; an event beyond them is dropped.
    static constexpr int kDeviceReadEvents = 2048;
    static constexpr int kBlockEvents = 4096;
    static constexpr int kThreadQueueEvents = 8192;

    // The MIDI output thread exists (not started); MIDI output is allowed.
    CProcessorAudioIOCallback();
    // Stops the MIDI output thread.
    ~CProcessorAudioIOCallback() override;
    CProcessorAudioIOCallback(const CProcessorAudioIOCallback&) = delete;
    CProcessorAudioIOCallback& operator=(const CProcessorAudioIOCallback&) = delete;

    // One block (audio thread); always true. `times` may be null (all 0).
    bool Process(Core::IVector<DSP::IAudioStream>& inputs, Core::IVector<DSP::IAudioStream>& outputs,
                 int frames, const IO::CAudioIOTimeInfo* times) override;
    // The processor's latency in samples; 0 without one.
    int GetLatency() override;
    // Whether a block ran since the last ConfigureForSession, and no longer ago than
    // `within`; any thread. A session with a clock of its own runs blocks steadily; the
    // network session only while a stream reaches it (and for its silent tail after).
    bool RanBlockWithin(std::chrono::steady_clock::duration within) const;

    // GUI thread, while no block runs or under the lock's protection: takes the
    // session's rate, latencies, buffer size and output count (0 without a
    // session), sizes the routing after the processor's current I/O
    // configuration, reserves the MIDI buffers and moves the transport to the
    // new rate.
    void ConfigureForSession(IO::IAudioSession* session);
    // Not owned; null detaches. Call while no block runs (before the next
    // ConfigureForSession).
    void SetProcessor(Plugin::IAudioProcessor* processor);
    Plugin::IAudioProcessor* GetProcessor() const { return m_processor.load(std::memory_order_acquire); }
    // The engine's hooks (not owned; null for none).
    void SetMIDICallback(IMIDICallback* callback)
    {
        m_midiCallback.store(callback, std::memory_order_release);
    }

    // Hold the lock while touching the maps, the sessions or the transport's
    // compound changes.
    System::CCriticalSection& GetLock() { return m_lock; }
    Core::TDynamicVector<int>& GetInputMap() { return m_inputMap; }
    Core::TDynamicVector<int>& GetOutputMap() { return m_outputMap; }
    CTransportInfo& GetTransport() { return m_transport; }
    const CTransportInfo& GetTransport() const { return m_transport; }
    // Swaps the callback's MIDI session arrays with the given ones, under the lock.
    void ExchangeMIDISessions(CMIDIInputSessions& inputs, CMIDIOutputSessions& outputs);
    // Room in the session arrays for that many sessions, so that exchanges on
    // the GUI thread leave the audio thread's arrays allocated.
    void ReserveMIDISessions(int inputs, int outputs);

    // Empties the MIDI output thread's queue (under the MIDI output lock).
    void ClearMIDIOutputQueue();
    // Starts the MIDI output thread and allows it to send.
    void StartMIDIOutput();
    // Forbids sending and stops (joins) the MIDI output thread.
    void StopMIDIOutput();
    bool IsMIDIOutputRunning() const { return m_midiOutputThread.IsRunning(); }

    // Steps of Process, public for the engine's tests of them (audio thread).
    void CollectMIDIInput(double blockTime, double blockDuration);
    void SendMIDIOutput(double blockTime, double blockDuration);
    // The MIDI output thread's task.
    void SendQueuedMIDIOutput();

private:
    void BuildRouting(Core::IVector<DSP::IAudioStream>& inputs, Core::IVector<DSP::IAudioStream>& outputs);
    void RouteOutputs(Core::IVector<DSP::IAudioStream>& outputs, int frames);

    // The open MIDI ports have a lock of their own, so that the audio thread takes
    // the callback lock only for the routing and the transport.
    CMIDIInputSessions m_midiInputs;   // guarded by m_midiSessionsLock
    CMIDIOutputSessions m_midiOutputs; // guarded by m_midiSessionsLock (read unlocked by the MIDI output thread)
    System::CCriticalSection m_midiSessionsLock;
    CTransportInfo m_transport;
    System::CCriticalSection m_lock;
    Core::TDynamicVector<int> m_inputMap;  // guarded by m_lock
    Core::TDynamicVector<int> m_outputMap; // guarded by m_lock
    std::atomic<Plugin::IAudioProcessor*> m_processor{nullptr};

    // The block's routing, built under the lock, used by the audio thread alone.
    DSP::CAudioStreamsMapper m_processorInputs;
    DSP::CAudioStreamsMapper m_processorOutputs;
    DSP::CEmptyStreams m_silentInputs{1};
    DSP::CDynamicAudioStreams m_scratchOutputs;
    Core::TDynamicVector<int> m_usage;     // per device output: processor outputs mapped to it
    Core::TDynamicVector<int> m_sumTarget; // per processor output: device channel to add into, or -1
    int m_routedOutputs = 0;               // processor outputs with a routing entry this block

    // MIDI, audio thread unless stated.
    Core::TDynamicVector<MIDI::CMIDIEvent> m_deviceRead;
    Core::TVectorAdapter<MIDI::CMIDIEvent, MIDI::IMIDIEvent> m_deviceReadView{m_deviceRead};
    MIDI::CBufferMIDITarget m_midiInput;
    MIDI::CBufferMIDITarget m_midiOutput;
    MIDI::CBufferMIDITarget m_midiReturn;
    MIDI::CBufferMIDITarget m_directSend;
    MIDI::CBufferMIDITarget m_threadQueue; // guarded by m_midiOutputLock
    System::CCriticalSection m_midiOutputLock;
    MIDI::CBufferMIDITarget m_threadBuffer; // MIDI output thread
    Core::TCommand<CProcessorAudioIOCallback> m_sendCommand{this,
                                                            &CProcessorAudioIOCallback::SendQueuedMIDIOutput};
    System::CWorkerThread m_midiOutputThread{1.0f};
    std::atomic<bool> m_midiOutputAllowed{true};
    std::atomic<IMIDICallback*> m_midiCallback{nullptr};

    // From the session, written by ConfigureForSession.
    std::atomic<double> m_sampleRate{0.0};
    double m_inputLatency = 0.0;
    double m_outputLatency = 0.0;
    int m_bufferSize = 0;
    int m_deviceOutputs = 0;
    // The steady clock's count at the start of the last block; kNoBlock since
    // ConfigureForSession until a block runs.
    static constexpr std::chrono::steady_clock::rep kNoBlock =
        std::numeric_limits<std::chrono::steady_clock::rep>::min();
    std::atomic<std::chrono::steady_clock::rep> m_lastBlockStart{kNoBlock};
};

} // namespace Orvel::Audio::Engine
