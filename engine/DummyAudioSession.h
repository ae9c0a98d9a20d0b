#pragma once

// The session that stands in for an audio device when none can be opened: a
// timer thread calls the audio callback once per buffer period with silent
// inputs, and whatever the callback writes to the outputs goes nowhere, so
// that meters, MIDI and the transport keep working without hardware.
//
// Threads: Start, Stop, SetSampleRate, SetBufferSize and destruction belong to
// the owner (the engine's GUI thread); the timer thread is the audio thread
// and runs the callback. Stop joins the timer thread, so no block runs after
// it returns (unless called from inside a block). GetTime may be read on any
// thread.

#include "audioio/devices/AudioIO.h"
#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"
#include "core/timers/PreciseCPUWatch.h"
#include "datamodel/processing/AudioStream.h"

#include <atomic>
#include <cstdint>

namespace Orvel::Audio::Engine
{

class CDummyAudioSession : public virtual IO::IAudioSession, public virtual Core::ICommand
{
public:
    // Streams for `inputs` and `outputs` channels (negative counts as 0); the
    // inputs are marked silent.
    CDummyAudioSession(int inputs, int outputs);
    // Stops first.
    ~CDummyAudioSession() override;
    CDummyAudioSession(const CDummyAudioSession&) = delete;
    CDummyAudioSession& operator=(const CDummyAudioSession&) = delete;

    // Hz; set before Start. 0 keeps the session from running.
    void SetSampleRate(double rate);
    // Frames per block; sizes every stream. Below 1 keeps the session from
    // running (a zero period would spin the timer thread).
    void SetBufferSize(int frames);

    // Seconds since the last Start; 0 before it and after Stop; never negative.
    double GetTime() override;

    int GetInputChannelsCount() override;
    int GetOutputChannelsCount() override;
    void SetIOCallback(IO::IAudioIOCallback* callback) override;
    // Ignored: the dummy session never asks for a reset.
    void SetEventsCallback(IO::IAudioSessionEventsCallback*) override {}
    // True without running anything while already running, with a rate of 0
    // or a buffer below 1 frame; false when the timer thread cannot start.
    bool Start() override;
    bool Stop() override;
    bool Abort() override { return Stop(); }
    bool IsRunning() override;
    double GetSampleRate() override { return m_sampleRate.load(std::memory_order_relaxed); }
    // One buffer each: buffer size / rate seconds, 0 without a rate.
    double GetInputLatency() override;
    double GetOutputLatency() override { return GetInputLatency(); }
    int GetBufferSize() override { return m_bufferSize.load(std::memory_order_relaxed); }
    void* GetWorkerToken() override { return nullptr; }

    // The timer's command: one block (timer thread).
    void Execute() override { OnTimer(); }
    void OnTimer();

private:
    std::atomic<double> m_sampleRate{0.0};
    std::atomic<IO::IAudioIOCallback*> m_callback{nullptr};
    System::CMessageLoop m_timerThread;
    // Only for its counter frequency and read cost; the start count below is
    // shared with the threads that read the clock.
    System::CPreciseCPUWatch m_watch;
    std::atomic<std::int64_t> m_startCount{-1}; // -1 while stopped
    bool m_timerAdded = false;
    std::atomic<int> m_bufferSize{0};
    DSP::CDynamicAudioStreams m_inputs;
    DSP::CDynamicAudioStreams m_outputs;
};

} // namespace Orvel::Audio::Engine
