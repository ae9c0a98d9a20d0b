#include "audioio/devices/PortAudioSession.h"

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackPortNames.h"

#include <pa_jack.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace Orvel::Audio::IOPortAudioImpl
{

namespace
{
constexpr int kContinue = paContinue;
constexpr int kAbort = paAbort;

bool IsJackDevice(const PaStreamParameters* parameters)
{
    if (parameters == nullptr)
        return false;
    const PaDeviceInfo* device = Pa_GetDeviceInfo(parameters->device);
    const PaHostApiInfo* hostApi = device != nullptr ? Pa_GetHostApiInfo(device->hostApi) : nullptr;
    return hostApi != nullptr && hostApi->type == paJACK;
}

const char* JackClientName()
{
    const char* name = nullptr;
    return PaJack_GetClientName(&name) == paNoError ? name : nullptr;
}
} // namespace

CAudioSession::CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output)
    : m_inputDevice(input), m_outputDevice(output)
{
}

struct CAudioSession::SStreamLink
{
    std::mutex lock;
    CAudioSession* session = nullptr; // guarded by `lock`
    int outputCount = 0;
};

namespace
{
// The links of streams left to the process: still reachable, as those streams are.
std::mutex& KeptLinksLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<void*>& KeptLinks()
{
    static std::vector<void*>* links = new std::vector<void*>;
    return *links;
}
} // namespace

CAudioSession::~CAudioSession()
{
    bool closed = m_stream == nullptr;
    if (m_stream != nullptr)
    {
        // No client of ours opens meanwhile (libjack would free PortAudio's after a
        // loss), and a loss not notified yet is found before PortAudio is asked.
        IO::CJackClientsScope scope;
        CheckServer();
        if (IsServerGone())
        {
            EndBlocks();
            IO::NoteJackStreamOrphaned();
        }
        else
        {
            RememberJackConnections();
            closed = CallUnlessServerGoes(&Pa_CloseStream) == paNoError;
            if (WatchSaysGone())
            {
                EndBlocks();
                IO::NoteJackStreamOrphaned();
            }
        }
    }
    UnlinkStream(closed);
    m_serverWatch.Close();
}

void CAudioSession::UnlinkStream(bool streamClosed)
{
    if (m_link == nullptr)
        return;
    {
        // Waits for a block in progress (the callback holds the lock for it).
        std::lock_guard<std::mutex> guard(m_link->lock);
        m_link->session = nullptr;
    }
    if (streamClosed)
    {
        delete m_link;
    }
    else
    {
        std::lock_guard<std::mutex> guard(KeptLinksLock());
        KeptLinks().push_back(m_link);
    }
    m_link = nullptr;
}

PaError CAudioSession::CallUnlessServerGoes(PaError (*call)(PaStream*), PaError gone)
{
    if (!m_onJack)
        return call(m_stream);
    // PortAudio waits for the server's next cycle on a condition that its shutdown
    // notice signals once: a server that goes just before the wait begins leaves it
    // waiting for PortAudio's ten-minute limit. The call runs on a thread of its own,
    // and a loss meanwhile leaves it there; the stream is then the process's (never
    // closed), so what the call still touches stays valid.
    struct SCall
    {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        PaError result = paNoError;
    };
    auto state = std::make_shared<SCall>();
    PaStream* stream = m_stream;
    std::thread caller(
        [state, stream, call]
        {
            const PaError result = call(stream);
            std::lock_guard<std::mutex> guard(state->lock);
            state->result = result;
            state->done = true;
            state->ended.notify_all();
        });
    std::unique_lock<std::mutex> guard(state->lock);
    // The loss reaches the watch on libjack's thread; looked at a few times a second.
    while (!state->ended.wait_for(guard, std::chrono::milliseconds(100), [&] { return state->done; }))
        if (WatchSaysGone() || !IO::CheckJackServer())
        {
            guard.unlock();
            caller.detach();
            return gone;
        }
    guard.unlock();
    caller.join();
    return state->result;
}

bool CAudioSession::WatchSaysGone() const
{
    return m_onJack && (m_serverWatch.IsServerGone() || IO::HasJackServerGone());
}

bool CAudioSession::IsServerGone()
{
    if (!m_onJack)
        return false;
    if (WatchSaysGone())
        return true;
    // PortAudio's own shutdown notice marks a started stream inactive, which
    // otherwise only the block callback's end does.
    return m_stream != nullptr && m_started && !m_callbackEnded.load(std::memory_order_acquire) &&
           Pa_IsStreamActive(m_stream) == 0;
}

void CAudioSession::CheckServer()
{
    if (m_onJack)
        IO::CheckJackServer();
}

void CAudioSession::EndBlocks()
{
    // Taking the lock waits for a block that was running when the server went.
    Core::CLockGuard guard(m_lock);
    m_blocksEnded = true;
}

void CAudioSession::OnServerGone(void* self)
{
    auto* session = static_cast<CAudioSession*>(self);
    if (IO::IAudioSessionEventsCallback* events = session->GetEventsCallback())
        events->OnDeviceReset(0, nullptr, nullptr);
}

void CAudioSession::NameJackPorts()
{
    if (m_onJack)
        IO::NameJackPortsByChannel(JackClientName());
}

void CAudioSession::RememberJackConnections()
{
    // A stopped stream's ports are disconnected already: nothing to learn from them.
    if (m_onJack && m_stream != nullptr && !IsServerGone() && Pa_IsStreamActive(m_stream) == 1)
        IO::RememberJackConnections(JackClientName(), m_ownConnections, m_unseenConnections);
}

PaError CAudioSession::Open(const PaStreamParameters* input, const PaStreamParameters* output,
                            double sampleRate, int bufferSize)
{
    const bool onJack = IsJackDevice(input) || IsJackDevice(output);
    IO::CJackClientsScope scope;
    // Watching starts before the stream exists, so that no loss of the server goes unseen.
    if (onJack && !m_serverWatch.Open(&CAudioSession::OnServerGone, this) && m_serverWatch.IsServerGone())
        return paDeviceUnavailable;
    if (m_link == nullptr)
    {
        m_link = new SStreamLink;
        m_link->session = this;
    }
    m_link->outputCount = output != nullptr && output->channelCount > 0 ? output->channelCount : 0;
    PaStream* stream = nullptr;
    const PaError error =
        Pa_OpenStream(&stream, input, output, sampleRate, static_cast<unsigned long>(bufferSize), paNoFlag,
                      &CAudioSession::LinkedStreamCallback, m_link);
    if (error != paNoError)
    {
        m_serverWatch.Close();
        return error;
    }
    const PaStreamInfo* info = Pa_GetStreamInfo(stream);
    Prepare(input ? input->channelCount : 0, output ? output->channelCount : 0, bufferSize,
            info ? info->sampleRate : sampleRate);
    m_stream = stream;
    m_onJack = onJack;
    NameJackPorts();
    return paNoError;
}

void CAudioSession::Prepare(int inputChannels, int outputChannels, int bufferSize, double sampleRate)
{
    Core::CLockGuard guard(m_lock);
    m_inputCount = inputChannels > 0 ? inputChannels : 0;
    m_outputCount = outputChannels > 0 ? outputChannels : 0;
    m_inputStreams.reset(m_inputCount ? new DSP::CAudioStream[m_inputCount] : nullptr);
    m_outputStreams.reset(m_outputCount ? new DSP::CAudioStream[m_outputCount] : nullptr);
    m_framesPerBuffer = bufferSize;
    m_clockRate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
}

int CAudioSession::StreamCallback(const void* input, void* output, unsigned long frames,
                                  const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags,
                                  void* userData)
{
    auto* session = static_cast<CAudioSession*>(userData);
    if (session == nullptr)
        return kAbort;
    // Non-interleaved streams hand over one buffer pointer per channel.
    return session->ProcessBlock(static_cast<const float* const*>(input), static_cast<float* const*>(output),
                                 static_cast<int>(frames), timeInfo);
}

int CAudioSession::LinkedStreamCallback(const void* input, void* output, unsigned long frames,
                                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags,
                                        void* userData)
{
    auto* link = static_cast<SStreamLink*>(userData);
    std::lock_guard<std::mutex> guard(link->lock);
    if (link->session != nullptr)
        return StreamCallback(input, output, frames, timeInfo, flags, link->session);
    if (auto* const* outputs = static_cast<float* const*>(output))
        for (int channel = 0; channel < link->outputCount; ++channel)
            if (outputs[channel] != nullptr)
                std::memset(outputs[channel], 0, frames * sizeof(float));
    return kAbort;
}

void CAudioSession::SilenceOutputs(float* const* outputs, int offset, int frames) const
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (int channel = 0; channel < m_outputCount; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel] + offset, 0, sizeof(float) * static_cast<std::size_t>(frames));
}

int CAudioSession::ProcessBlock(const float* const* inputs, float* const* outputs, int frames,
                                const PaStreamCallbackTimeInfo* timeInfo)
{
    Core::CLockGuard guard(m_lock);
    if (m_blocksEnded || m_callback == nullptr || m_framesPerBuffer <= 0)
    {
        SilenceOutputs(outputs, 0, frames);
        return m_blocksEnded ? kAbort : kContinue;
    }

    const double rate = m_clockRate;
    IO::CAudioIOTimeInfo times;
    if (timeInfo != nullptr)
    {
        times.currentTime = timeInfo->currentTime;
        if (m_inputDevice != nullptr)
            times.inputTime = timeInfo->inputBufferAdcTime;
        else if (rate != 0.0)
            times.inputTime = times.currentTime - frames / rate;
        if (m_outputDevice != nullptr)
            times.outputTime = timeInfo->outputBufferDacTime;
        else if (rate != 0.0)
            times.outputTime = times.currentTime + frames / rate;
    }

    bool keepGoing = true;
    int remaining = frames;
    while (remaining > 0 && keepGoing)
    {
        const int chunk = remaining < m_framesPerBuffer ? remaining : m_framesPerBuffer;
        const int offset = frames - remaining;
        for (int channel = 0; channel < m_inputCount; ++channel)
            m_inputStreams[channel].Set(inputs ? const_cast<float*>(inputs[channel]) : nullptr, offset, chunk,
                                        1, false);
        for (int channel = 0; channel < m_outputCount; ++channel)
            m_outputStreams[channel].Set(outputs ? outputs[channel] : nullptr, offset, chunk, 1, false);

        DSP::CAudioStreams inputView(m_inputCount, m_inputStreams.get(), false);
        DSP::CAudioStreams outputView(m_outputCount, m_outputStreams.get(), false);
        keepGoing = m_callback->Process(inputView, outputView, chunk, &times);

        remaining -= chunk;
        if (rate != 0.0)
        {
            const double step = chunk / rate;
            times.inputTime += step;
            times.currentTime += step;
            times.outputTime += step;
        }
    }
    // The chunks that were never processed still go to the device.
    SilenceOutputs(outputs, frames - remaining, remaining);
    if (!keepGoing)
        m_callbackEnded.store(true, std::memory_order_release);
    return keepGoing ? kContinue : kAbort;
}

double CAudioSession::GetTime()
{
    return m_stream != nullptr && !m_serverWatch.IsServerGone() ? Pa_GetStreamTime(m_stream) : 0.0;
}

void CAudioSession::SetIOCallback(IO::IAudioIOCallback* callback)
{
    Core::CLockGuard guard(m_lock);
    m_callback = callback;
}

bool CAudioSession::Start()
{
    IO::CJackClientsScope scope;
    CheckServer();
    if (m_stream == nullptr || IsServerGone())
        return false;
    m_callbackEnded.store(false, std::memory_order_release);
    if (Pa_StartStream(m_stream) != paNoError)
        return false;
    m_started = true;
    if (m_onJack)
    {
        // PortAudio has just connected the ports to the device's: those connections
        // are the device choice's, not to be made again for another device.
        m_ownConnections = IO::GetJackDeviceConnections(
            JackClientName(), m_inputDevice != nullptr ? m_inputDevice->GetName() : nullptr, m_inputCount,
            m_outputDevice != nullptr ? m_outputDevice->GetName() : nullptr, m_outputCount);
        m_unseenConnections = IO::RestoreJackConnections(JackClientName(), m_ownConnections);
    }
    return true;
}

bool CAudioSession::Stop()
{
    IO::CJackClientsScope scope;
    CheckServer();
    if (m_stream == nullptr)
        return false;
    // Without its server nothing streams, and PortAudio's stop would wait for ever.
    if (IsServerGone())
    {
        EndBlocks();
        return true;
    }
    RememberJackConnections();
    const PaError error = CallUnlessServerGoes(&Pa_StopStream, paNoError);
    if (WatchSaysGone())
        EndBlocks();
    m_started = false;
    return error == paNoError || error == paStreamIsStopped;
}

bool CAudioSession::Abort()
{
    IO::CJackClientsScope scope;
    CheckServer();
    if (m_stream == nullptr)
        return false;
    if (IsServerGone())
    {
        EndBlocks();
        return true;
    }
    RememberJackConnections();
    const bool aborted = CallUnlessServerGoes(&Pa_AbortStream, paNoError) == paNoError;
    if (WatchSaysGone())
        EndBlocks();
    m_started = false;
    return aborted;
}

bool CAudioSession::IsRunning()
{
    // A stream whose callback asked to abort is inactive before anyone stops
    // it, and is no longer running.
    return m_stream != nullptr && !IsServerGone() && Pa_IsStreamActive(m_stream) == 1;
}

double CAudioSession::GetSampleRate()
{
    const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
    return info ? info->sampleRate : 0.0;
}

double CAudioSession::GetJackLatency(bool capture)
{
    const int channels = capture ? m_inputCount : m_outputCount;
    if (channels == 0 || !(m_clockRate > 0.0) || m_stream == nullptr || IsServerGone())
        return 0.0;
    // The server's own figure for the path: the playback latency of the ports played
    // into already counts the cycle in which the client works, and PortAudio runs the
    // stream's blocks inside that cycle (its block is the server's period), so no
    // block is added on top.
    return IO::GetJackPortsLatency(JackClientName(), capture) / m_clockRate;
}

double CAudioSession::GetInputLatency()
{
    if (m_onJack)
        return GetJackLatency(true);
    const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
    return info ? info->inputLatency : 0.0;
}

double CAudioSession::GetOutputLatency()
{
    if (m_onJack)
        return GetJackLatency(false);
    const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
    return info ? info->outputLatency : 0.0;
}

double CAudioSession::GetCpuLoad()
{
    return m_stream ? Pa_GetStreamCpuLoad(m_stream) : 0.0;
}

} // namespace Orvel::Audio::IOPortAudioImpl
