#include "audioio/devices/PortAudioSession.h"

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackConnections.h"
#include "audioio/devices/JackLatency.h"
#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/JackPortNames.h"

#include <pa_jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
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

struct CAudioSession::SStreamLink
{
    // The one lock of a block: the session's callback, its channel streams and the
    // end of its blocks are changed under it.
    std::mutex lock;
    CAudioSession* session = nullptr; // null once the session's blocks ended
    int outputCount = 0;
};

CAudioSession::CAudioSession(IO::IAudioDevice* input, IO::IAudioDevice* output)
    : m_link(new SStreamLink), m_inputDevice(input), m_outputDevice(output)
{
    m_link->session = this;
}

namespace
{
// The process's open PortAudio streams on JACK (one client holds them all).
std::atomic<int>& OpenJackStreams()
{
    static std::atomic<int> streams{0};
    return streams;
}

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

std::atomic<bool>& HostApiGivenUp()
{
    static std::atomic<bool> givenUp{false};
    return givenUp;
}

// While it lives, a PortAudio call that waits for the server to run its JACK client's
// next cycle is given kJackCycleWaitSeconds; then PortAudio's waits are woken and its
// JACK host API is given up (the header says why). Made on the calling thread; the
// wake comes from a thread of its own, as the call it bounds cannot return by itself.
class CJackCycleDeadline
{
public:
    explicit CJackCycleDeadline(bool onJack)
    {
        const char* name = onJack ? JackClientName() : nullptr;
        if (name == nullptr)
            return;
        m_clientName = name;
        m_watcher = std::thread([this] { Watch(); });
    }

    ~CJackCycleDeadline()
    {
        if (!m_watcher.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_ended = true;
        }
        m_endedChanged.notify_all();
        m_watcher.join();
    }

    CJackCycleDeadline(const CJackCycleDeadline&) = delete;
    CJackCycleDeadline& operator=(const CJackCycleDeadline&) = delete;

    // Whether the call outlived the deadline (its result is then PortAudio's answer to
    // the wake, or a stream on a host API given up).
    bool Woke() const { return m_woke.load(std::memory_order_acquire); }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_endedChanged.wait_for(guard, std::chrono::seconds(kJackCycleWaitSeconds), [this] { return m_ended; }))
            return;
        guard.unlock();
        // A loss of the server ends PortAudio's waits by itself.
        if (IO::IsJackLostThisRun())
            return;
        // Before the wake: the streams it marks inactive are then known as given up, not
        // taken for a loss of the server.
        HostApiGivenUp().store(true, std::memory_order_release);
        m_woke.store(true, std::memory_order_release);
        IO::WakeJackClientWaits(m_clientName.c_str());
    }

    std::string m_clientName;
    std::mutex m_lock;
    std::condition_variable m_endedChanged;
    bool m_ended = false;
    std::atomic<bool> m_woke{false};
    std::thread m_watcher;
};
} // namespace

bool IsJackHostApiGivenUp()
{
    return HostApiGivenUp().load(std::memory_order_acquire);
}

void ForgetJackHostApiGivenUp()
{
    HostApiGivenUp().store(false, std::memory_order_release);
}

CAudioSession::~CAudioSession()
{
    m_changes.reset();
    bool closed = m_stream == nullptr;
    if (m_stream != nullptr)
    {
        // A stream still running ends first; what it kept connected is learnt on the
        // way (with the lock let go while the server shows it).
        if (m_started && !IsJackLost(IO::EJackAsk::Server))
            EndStream(&Pa_AbortStream);
        else if (!IsJackLost(IO::EJackAsk::Server))
            RememberJackConnections();
        // PortAudio's client may lose the stream's ports only where libjack does not
        // walk them (JackLibraryLayer.h): the only stream of the client closes with the
        // client deactivated meanwhile; beside another stream, which that would
        // disconnect, the server is given the time to work out the latencies of the
        // stream's disconnection first (JackConnections.h).
        const bool onlyStream = m_onJack && OpenJackStreams().load() == 1;
        if (m_onJack && !onlyStream && !IsJackLost(IO::EJackAsk::Server))
            IO::WaitUntilJackShowsUndone(JackClientName(), m_ownConnections);
        m_started = false;
        // No client of ours opens meanwhile (libjack would free PortAudio's after a
        // loss), and a loss not notified yet is found before PortAudio is asked.
        IO::CJackClientsScope scope;
        if (!IsJackLost(IO::EJackAsk::Server))
        {
            std::optional<IO::CJackPortsLeavingScope> leaving;
            if (onlyStream)
                leaving.emplace(JackClientName());
            closed = CallUnlessServerGoes(&Pa_CloseStream) == paNoError;
        }
        if (m_onJack)
            OpenJackStreams().fetch_sub(1);
        if (IsJackLost())
        {
            EndBlocks();
            IO::NoteJackStreamOrphaned();
        }
    }
    UnlinkStream(closed);
    m_lossSubscription.Cancel();
}

void CAudioSession::UnlinkStream(bool streamClosed)
{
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
        if (IO::GetJackState(IO::EJackAsk::Server).server == IO::EJackReach::LostThisRun)
        {
            guard.unlock();
            caller.detach();
            return gone;
        }
    guard.unlock();
    caller.join();
    return state->result;
}

bool CAudioSession::IsJackLost(IO::EJackAsk ask)
{
    if (!m_onJack)
        return false;
    // A stream of a host API given up is never handed to PortAudio again (its stop and
    // close would wait for a cycle that PortAudio no longer takes); the wake that gave it
    // up marked it inactive, which is no loss of the server.
    if (m_stream != nullptr && IsJackHostApiGivenUp())
        return true;
    // PortAudio's own shutdown notice marks a started stream inactive, which
    // otherwise only the block callback's end does.
    if (m_stream != nullptr && m_started && !m_callbackEnded.load(std::memory_order_acquire) &&
        Pa_IsStreamActive(m_stream) == 0)
        IO::NoteJackServerGone();
    return IO::GetJackState(ask).server == IO::EJackReach::LostThisRun;
}

void CAudioSession::EndBlocks()
{
    // Taking the lock waits for a block that was running when the server went.
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->session = nullptr;
}

void CAudioSession::OnJackServerGone()
{
    if (IO::IAudioSessionEventsCallback* events = GetEventsCallback())
        events->OnDeviceReset(0, nullptr, nullptr);
}

void CAudioSession::NameJackPorts()
{
    if (!m_onJack)
        return;
    m_changes = std::make_unique<IO::CJackHelperClient>();
    IO::NameJackPortsByChannel(JackClientName(), m_changes.get());
}

void CAudioSession::RememberJackConnections()
{
    // A stopped stream's ports are disconnected already: nothing to learn from them.
    if (m_onJack && m_stream != nullptr && !IsJackLost() && Pa_IsStreamActive(m_stream) == 1)
        IO::RememberJackConnections(JackClientName(), m_ownConnections, m_unseenConnections);
}

PaError CAudioSession::Open(const PaStreamParameters* input, const PaStreamParameters* output,
                            double sampleRate, int bufferSize)
{
    const bool onJack = IsJackDevice(input) || IsJackDevice(output);
    // Subscribed before the stream exists, so that no loss of the server goes unseen;
    // before the lock is taken, so that a refused watch is asked again without it.
    const bool lost =
        onJack && !m_lossSubscription.Subscribe() && IO::GetJackState().server == IO::EJackReach::LostThisRun;
    {
        // No client of ours opens while PortAudio registers its ports (libjack would
        // free PortAudio's client after a loss).
        IO::CJackClientsScope scope;
        if (lost || (onJack && IO::GetJackState().server == IO::EJackReach::LostThisRun))
        {
            m_lossSubscription.Cancel();
            return paDeviceUnavailable;
        }
        PaStream* stream = nullptr;
        PaError error = paNoError;
        bool woke = false;
        {
            // PortAudio's open waits for the client's next cycle to take the stream.
            CJackCycleDeadline deadline(onJack);
            error = Pa_OpenStream(&stream, input, output, sampleRate, static_cast<unsigned long>(bufferSize),
                                  paNoFlag, &CAudioSession::LinkedStreamCallback, m_link);
            woke = deadline.Woke();
        }
        if (woke && error == paNoError)
        {
            // Taken just as the wait was woken: the stream is on a host API given up, and
            // is the process's (IsJackLost), as the session ends.
            m_stream = stream;
            m_onJack = true;
            OpenJackStreams().fetch_add(1);
            error = paTimedOut;
        }
        if (error != paNoError)
        {
            m_lossSubscription.Cancel();
            return woke ? paTimedOut : error;
        }
        const PaStreamInfo* info = Pa_GetStreamInfo(stream);
        Prepare(input ? input->channelCount : 0, output ? output->channelCount : 0, bufferSize,
                info ? info->sampleRate : sampleRate);
        m_stream = stream;
        m_onJack = onJack;
        if (onJack)
            OpenJackStreams().fetch_add(1);
    }
    // With the lock let go: the helper client that renames may be turned away for a while.
    NameJackPorts();
    return paNoError;
}

void CAudioSession::Prepare(int inputChannels, int outputChannels, int bufferSize, double sampleRate)
{
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_inputCount = inputChannels > 0 ? inputChannels : 0;
    m_outputCount = outputChannels > 0 ? outputChannels : 0;
    m_link->outputCount = m_outputCount;
    m_inputStreams.reset(m_inputCount ? new DSP::CAudioStream[m_inputCount] : nullptr);
    m_outputStreams.reset(m_outputCount ? new DSP::CAudioStream[m_outputCount] : nullptr);
    m_framesPerBuffer = bufferSize;
    m_clockRate = std::isfinite(sampleRate) && sampleRate > 0.0 ? sampleRate : 0.0;
}

int CAudioSession::StreamCallback(const void* input, void* output, unsigned long frames,
                                  const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags,
                                  void* userData)
{
    auto* session = static_cast<CAudioSession*>(userData);
    if (session == nullptr)
        return kAbort;
    return LinkedStreamCallback(input, output, frames, timeInfo, flags, session->m_link);
}

int CAudioSession::LinkedStreamCallback(const void* input, void* output, unsigned long frames,
                                        const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags,
                                        void* userData)
{
    auto* link = static_cast<SStreamLink*>(userData);
    // Non-interleaved streams hand over one buffer pointer per channel.
    auto* const* outputs = static_cast<float* const*>(output);
    std::lock_guard<std::mutex> guard(link->lock);
    if (link->session == nullptr)
    {
        Silence(outputs, link->outputCount, 0, int(frames));
        return kAbort;
    }
    return link->session->ProcessBlock(static_cast<const float* const*>(input), outputs, int(frames),
                                       timeInfo);
}

void CAudioSession::Silence(float* const* outputs, int channels, int offset, int frames)
{
    if (outputs == nullptr || frames <= 0)
        return;
    for (int channel = 0; channel < channels; ++channel)
        if (outputs[channel] != nullptr)
            std::memset(outputs[channel] + offset, 0, sizeof(float) * static_cast<std::size_t>(frames));
}

int CAudioSession::ProcessBlock(const float* const* inputs, float* const* outputs, int frames,
                                const PaStreamCallbackTimeInfo* timeInfo)
{
    // Nothing to run: every frame of the block is silence, and the stream goes on.
    const int idle = m_callback == nullptr || m_framesPerBuffer <= 0 ? frames : 0;
    bool keepGoing = idle == 0;
    int remaining = frames - idle;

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
    // The frames that were never processed still go to the device.
    Silence(outputs, m_outputCount, frames - remaining - idle, remaining + idle);
    if (idle != 0)
        return kContinue;
    if (!keepGoing)
        m_callbackEnded.store(true, std::memory_order_release);
    return keepGoing ? kContinue : kAbort;
}

double CAudioSession::GetTime()
{
    // Any thread (the MIDI sessions stamp their events with it): what is known, nothing asked.
    const bool lost = m_onJack && IO::GetJackState().server == IO::EJackReach::LostThisRun;
    return m_stream != nullptr && !lost ? Pa_GetStreamTime(m_stream) : 0.0;
}

void CAudioSession::SetIOCallback(IO::IAudioIOCallback* callback)
{
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_callback = callback;
}

bool CAudioSession::Start()
{
    {
        IO::CJackClientsScope scope;
        if (m_stream == nullptr || IsJackLost(IO::EJackAsk::Server))
            return false;
        m_callbackEnded.store(false, std::memory_order_release);
        // PortAudio's start waits for the client's next cycle to run the stream. Woken,
        // the stream is the process's (IsJackLost).
        CJackCycleDeadline deadline(m_onJack);
        if (Pa_StartStream(m_stream) != paNoError || deadline.Woke())
            return false;
        m_started = true;
    }
    // With the lock let go: the connections are made and then waited for, and
    // PortAudio does not touch its client again before the stream stops.
    if (m_onJack)
    {
        // PortAudio has just connected the ports to the device's: those connections
        // are the device choice's, not to be made again for another device.
        m_ownConnections = IO::GetJackDeviceConnections(
            JackClientName(), m_inputDevice != nullptr ? m_inputDevice->GetName() : nullptr, m_inputCount,
            m_outputDevice != nullptr ? m_outputDevice->GetName() : nullptr, m_outputCount);
        m_unseenConnections = IO::RestoreJackConnections(JackClientName(), m_ownConnections, m_changes.get());
        m_changes.reset();
    }
    return true;
}

PaError CAudioSession::EndStream(PaError (*call)(PaStream*))
{
    if (!IsJackLost(IO::EJackAsk::Server))
        RememberJackConnections();
    m_started = false;
    IO::CJackClientsScope scope;
    // Without its server nothing streams, and PortAudio's call would wait for ever. A
    // stop waits for the client's next cycle to end the stream.
    PaError error = paNoError;
    if (!IsJackLost(IO::EJackAsk::Server))
    {
        CJackCycleDeadline deadline(m_onJack);
        error = CallUnlessServerGoes(call, paNoError);
    }
    if (IsJackLost())
        EndBlocks();
    return error;
}

bool CAudioSession::Stop()
{
    if (m_stream == nullptr)
        return false;
    const PaError error = EndStream(&Pa_StopStream);
    return error == paNoError || error == paStreamIsStopped;
}

bool CAudioSession::Abort()
{
    return m_stream != nullptr && EndStream(&Pa_AbortStream) == paNoError;
}

bool CAudioSession::IsRunning()
{
    // A stream whose callback asked to abort is inactive before anyone stops
    // it, and is no longer running.
    return m_stream != nullptr && !IsJackLost() && Pa_IsStreamActive(m_stream) == 1;
}

double CAudioSession::GetSampleRate()
{
    const PaStreamInfo* info = m_stream ? Pa_GetStreamInfo(m_stream) : nullptr;
    return info ? info->sampleRate : 0.0;
}

double CAudioSession::GetJackLatency(bool capture)
{
    const int channels = capture ? m_inputCount : m_outputCount;
    if (channels == 0 || !(m_clockRate > 0.0) || m_stream == nullptr || IsJackLost())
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
