/*
 * Runs the audio callback from a timer thread at the pace of the configured buffer and rate, with
 * silence as input. The owner sets rate, buffer size and callback, then calls Start, which notes
 * the counter value that GetTime measures from and adds the session as the timer's command. From
 * then on the timer thread enters OnTimer once per period. Stop undoes this in reverse, and the
 * values both threads use are atomics, while the streams are not locked.
 */
#include "engine/DummyAudioSession.h"

#include <algorithm>

namespace Orvel::Audio::Engine
{

namespace
{
// The framework's scale: the audio thread runs at the top.
constexpr float kTimerThreadPriority = 1.0f;
} // namespace

CDummyAudioSession::CDummyAudioSession(int inputs, int outputs)
{
    m_inputs.GetVector().SetCount(std::max(inputs, 0), false);
    m_outputs.GetVector().SetCount(std::max(outputs, 0), false);
    for (int i = 0; i < m_inputs.GetCount(); ++i)
        m_inputs.GetAt(i).SetSilent(true);
}

CDummyAudioSession::~CDummyAudioSession()
{
    // The timer thread calls into this object, so it has to be stopped before the members are
    // destroyed.
    Stop();
}

void CDummyAudioSession::SetSampleRate(double rate)
{
    m_sampleRate.store(rate, std::memory_order_relaxed);
}

void CDummyAudioSession::SetBufferSize(int frames)
{
    const int size = std::max(frames, 0);
    m_bufferSize.store(size, std::memory_order_relaxed);
    // The streams are resized without a lock although OnTimer uses them, so the session has to be
    // stopped here. The timer's period is also computed in Start alone.
    for (int i = 0; i < m_inputs.GetCount(); ++i)
    {
        m_inputs.GetVector()[i].SetSamplesCount(size, false);
        m_inputs.GetVector()[i].SetSilent(true);
    }
    for (int i = 0; i < m_outputs.GetCount(); ++i)
        m_outputs.GetVector()[i].SetSamplesCount(size, false);
}

double CDummyAudioSession::GetTime()
{
    // Loaded once, so a Stop on another thread cannot change the value between the check and the
    // subtraction.
    const std::int64_t start = m_startCount.load(std::memory_order_acquire);
    if (start < 0)
        return 0.0;
    const std::int64_t counts = System::CPreciseCPUWatch::ReadCounter() - start - m_watch.GetOverhead();
    if (counts <= 0)
        return 0.0;
    return System::CPreciseCPUWatch::CountsToMs(counts, m_watch.GetFrequency()) / 1000.0;
}

int CDummyAudioSession::GetInputChannelsCount()
{
    return m_inputs.GetCount();
}

int CDummyAudioSession::GetOutputChannelsCount()
{
    return m_outputs.GetCount();
}

void CDummyAudioSession::SetIOCallback(IO::IAudioIOCallback* callback)
{
    m_callback.store(callback, std::memory_order_release);
}

bool CDummyAudioSession::Start()
{
    const double rate = GetSampleRate();
    const int frames = GetBufferSize();
    // Written as a negated comparison so that a NaN rate is turned away too.
    if (IsRunning() || !(rate > 0.0) || frames < 1)
        return true;
    // Stored before the thread starts, so the first block already finds a valid start; a failed
    // start puts back -1.
    m_startCount.store(System::CPreciseCPUWatch::ReadCounter(), std::memory_order_release);
    if (!m_timerThread.Start(kTimerThreadPriority))
    {
        m_startCount.store(-1, std::memory_order_release);
        return false;
    }
    // The period is in milliseconds: 480 frames at 48000 Hz give 10.
    m_timerThread.AddTimer(frames * 1000.0 / rate, static_cast<Core::ICommand*>(this));
    m_timerAdded = true;
    return true;
}

bool CDummyAudioSession::Stop()
{
    if (!IsRunning())
        return true;
    // The thread is stopped before its timer is removed, and the clock is reset last, so a block
    // that is still finishing can read the time.
    m_timerThread.Stop();
    if (m_timerAdded)
    {
        m_timerThread.RemoveTimer(static_cast<Core::ICommand*>(this), false);
        m_timerAdded = false;
    }
    m_startCount.store(-1, std::memory_order_release);
    return true;
}

bool CDummyAudioSession::IsRunning()
{
    return m_timerThread.IsRunning();
}

double CDummyAudioSession::GetInputLatency()
{
    const double rate = GetSampleRate();
    return rate != 0.0 ? GetBufferSize() / rate : 0.0;
}

void CDummyAudioSession::OnTimer()
{
    // Loaded once and then used for the whole block, even if SetIOCallback stores another pointer
    // meanwhile.
    IO::IAudioIOCallback* callback = m_callback.load(std::memory_order_acquire);
    const double rate = GetSampleRate();
    const int frames = GetBufferSize();
    if (callback == nullptr || rate == 0.0 || frames < 1)
        return;
    const double now = GetTime();
    const double duration = frames / rate;
    // Whatever the callback wrote into an input last block is gone.
    for (int i = 0; i < m_inputs.GetCount(); ++i)
    {
        DSP::CDynamicAudioStream& input = m_inputs.GetVector()[i];
        input.ZeroSamples();
        input.SetSilent(true);
    }
    // The times lie one buffer apart, in line with the reported latencies: 480 frames at 48000 Hz
    // and a current time of 1.0 give 0.99, 1.0 and 1.01.
    const IO::CAudioIOTimeInfo times{now - duration, now, now + duration};
    callback->Process(m_inputs, m_outputs, frames, &times);
}

} // namespace Orvel::Audio::Engine
