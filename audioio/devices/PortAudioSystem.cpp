#include "audioio/devices/PortAudioSystem.h"

#include "audioio/devices/ALSAMessages.h"
#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackGraph.h"
#include "audioio/devices/JackMessages.h"
#include "audioio/devices/PortAudioSession.h"

#include <jack/jack.h>
#include <pa_jack.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::IOPortAudioImpl
{

namespace
{

bool IsUsableRate(double sampleRate)
{
    return std::isfinite(sampleRate) && sampleRate > 0.0;
}

// 32-bit float, one buffer per channel.
constexpr PaSampleFormat kSampleFormat = paFloat32 | paNonInterleaved;

// Parameters for `channels` channels of `device`; false when the side is left out.
bool MakeParameters(IO::IAudioDevice* device, int channels, double suggestedLatency, PaStreamParameters& out)
{
    if (device == nullptr || channels < 1)
        return false;
    out.device = device->GetIndex();
    out.channelCount = channels;
    out.sampleFormat = kSampleFormat;
    out.suggestedLatency = suggestedLatency;
    out.hostApiSpecificStreamInfo = nullptr;
    return true;
}

void AppendNumber(Core::CCharString& text, double value)
{
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    text.AppendBytes(digits, static_cast<int>(result.ptr - digits));
}

void AppendDeviceName(Core::CCharString& text, IO::IAudioDevice* device)
{
    text.AppendString("'");
    const char* name = device->GetName();
    text.AppendString(name ? name : "unknown device");
    text.AppendString("'");
}

} // namespace

// --- CAudioDevice ---

void CAudioDevice::Init(int index, CAudioSubSystem* owner)
{
    m_index = index;
    m_info = Pa_GetDeviceInfo(index);
    m_owner = owner;
}

const char* CAudioDevice::GetName()
{
    return m_info ? m_info->name : nullptr;
}

IO::IAudioSubSystem* CAudioDevice::GetSubSystem()
{
    return m_owner;
}

int CAudioDevice::GetInputChannelsCount()
{
    return m_info ? m_info->maxInputChannels : 0;
}

int CAudioDevice::GetOutputChannelsCount()
{
    return m_info ? m_info->maxOutputChannels : 0;
}

bool CAudioDevice::IsSampleRateSupported(double sampleRate)
{
    return m_owner != nullptr && m_owner->IsFormatSupported(this, this, sampleRate);
}

IO::IAudioSession* CAudioDevice::OpenSession(double sampleRate, int bufferSize, int inputChannels,
                                             int outputChannels)
{
    if (m_owner == nullptr)
        return nullptr;
    return m_owner->OpenSession(this, this, sampleRate, bufferSize, inputChannels, outputChannels);
}

// --- CAudioSubSystem ---

CAudioSubSystem::CAudioSubSystem(const CAudioSubSystem& other)
    : m_index(other.m_index), m_info(other.m_info), m_devices(), m_lastError(other.m_lastError)
{
    m_devices.GetVector() = other.m_devices.GetVector();
}

CAudioSubSystem& CAudioSubSystem::operator=(const CAudioSubSystem& other)
{
    if (this != &other)
    {
        m_index = other.m_index;
        m_info = other.m_info;
        m_devices.GetVector() = other.m_devices.GetVector();
        m_lastError = other.m_lastError;
    }
    return *this;
}

void CAudioSubSystem::Bind(int index)
{
    m_index = index;
    m_info = Pa_GetHostApiInfo(index);
    m_devices.SetCount(0);
    if (m_info == nullptr || m_info->deviceCount <= 0)
        return;
    m_devices.SetCount(m_info->deviceCount);
    for (int j = 0; j < m_info->deviceCount; ++j)
        m_devices.GetVector()[j].Init(Pa_HostApiDeviceIndexToDeviceIndex(index, j), this);
}

void CAudioSubSystem::Unbind()
{
    m_info = nullptr;
    for (int j = 0; j < m_devices.GetCount(); ++j)
        m_devices.GetVector()[j].Unbind();
}

const char* CAudioSubSystem::GetName()
{
    return m_info ? m_info->name : nullptr;
}

bool CAudioSubSystem::AllowsSeparateInputAndOutput()
{
    return m_info != nullptr && m_info->type != paASIO;
}

IO::IAudioDevice* CAudioSubSystem::FindByGlobalIndex(int index)
{
    if (index == paNoDevice)
        return nullptr;
    for (int i = 0; i < m_devices.GetCount(); ++i)
        if (m_devices.GetAt(i).GetIndex() == index)
            return &m_devices.GetAt(i);
    return nullptr;
}

IO::IAudioDevice* CAudioSubSystem::GetDefaultInputDevice()
{
    return m_info ? FindByGlobalIndex(m_info->defaultInputDevice) : nullptr;
}

IO::IAudioDevice* CAudioSubSystem::GetDefaultOutputDevice()
{
    return m_info ? FindByGlobalIndex(m_info->defaultOutputDevice) : nullptr;
}

bool CAudioSubSystem::IsFormatSupported(IO::IAudioDevice* input, IO::IAudioDevice* output, double sampleRate)
{
    if (!IsUsableRate(sampleRate) || (IsJack() && IO::GetJackState().IsOverForThisRun()))
        return false;
    PaStreamParameters inputParameters{};
    PaStreamParameters outputParameters{};
    const bool hasInput =
        input && MakeParameters(input, input->GetInputChannelsCount(), 0.0, inputParameters);
    const bool hasOutput =
        output && MakeParameters(output, output->GetOutputChannelsCount(), 0.0, outputParameters);
    return Pa_IsFormatSupported(hasInput ? &inputParameters : nullptr,
                                hasOutput ? &outputParameters : nullptr, sampleRate) == paFormatIsSupported;
}

IO::IAudioSession* CAudioSubSystem::OpenSession(IO::IAudioDevice* input, IO::IAudioDevice* output,
                                                double sampleRate, int bufferSize, int inputChannels,
                                                int outputChannels)
{
    m_lastError.AssignString("");
    if (!IsUsableRate(sampleRate))
    {
        m_lastError.AssignString("audio: no device opened: the sample rate ");
        AppendNumber(m_lastError, sampleRate);
        m_lastError.AppendString(" Hz is not usable");
        return nullptr;
    }
    // PortAudio's JACK client outlived its server: libjack crashes registering a
    // port on it once a new server runs, and fails before.
    if (IsJack() && IO::GetJackState().IsOverForThisRun())
    {
        m_lastError.AssignString(
            "audio: no JACK device opened: PortAudio's JACK client lost its server earlier "
            "in this run");
        return nullptr;
    }
    if (IsJack() && IsJackHostApiGivenUp())
    {
        m_lastError.AssignString("audio: no JACK device opened: the JACK server ran no cycle of PortAudio's "
                                 "client in time earlier; \"Restart Audio Engine\" starts it again");
        return nullptr;
    }
    // JACK runs every client at the server's period: a stream asked for another
    // size would only add a buffer in between and report a size the device does
    // not run at. The session takes the server's, and says so through its size.
    if (IsJack())
        if (const int jackFrames = IO::GetJackBufferSize(); jackFrames > 0)
            bufferSize = jackFrames;
    const double latency = bufferSize / sampleRate;
    PaStreamParameters inputParameters{};
    PaStreamParameters outputParameters{};
    const bool hasInput =
        input && MakeParameters(input, inputChannels == -1 ? input->GetInputChannelsCount() : inputChannels,
                                latency, inputParameters);
    const bool hasOutput =
        output &&
        MakeParameters(output, outputChannels == -1 ? output->GetOutputChannelsCount() : outputChannels,
                       latency, outputParameters);

    auto session = std::make_unique<CAudioSession>(input, output);
    const PaError error = session->Open(hasInput ? &inputParameters : nullptr,
                                        hasOutput ? &outputParameters : nullptr, sampleRate, bufferSize);
    if (error == paNoError)
        return session.release();

    // One line that says what was asked and what PortAudio answered.
    m_lastError.AssignString("audio: cannot open ");
    if (input && output && input != output)
    {
        AppendDeviceName(m_lastError, input);
        m_lastError.AppendString(" -> ");
        AppendDeviceName(m_lastError, output);
    }
    else if (input || output)
        AppendDeviceName(m_lastError, input ? input : output);
    else
        m_lastError.AppendString("a stream without devices");
    m_lastError.AppendString(" (");
    m_lastError.AppendString(GetName() ? GetName() : "no host API");
    m_lastError.AppendString(") at ");
    AppendNumber(m_lastError, sampleRate);
    m_lastError.AppendString(" Hz, ");
    AppendNumber(m_lastError, bufferSize);
    m_lastError.AppendString(" frames: ");
    m_lastError.AppendString(Pa_GetErrorText(error));
    if (IsJack() && error == paTimedOut)
    {
        m_lastError.AppendString(" (the JACK server ran no cycle of PortAudio's client within ");
        AppendNumber(m_lastError, kJackCycleWaitSeconds);
        m_lastError.AppendString(" s; \"Restart Audio Engine\" tries again)");
    }
    return nullptr;
}

// --- CAudioSystem ---

CAudioSystem::CAudioSystem(IO::IAudioSubSystem* extraSubSystem) : m_extraSubSystem(extraSubSystem) {}

CAudioSystem::~CAudioSystem()
{
    Terminate();
}

bool CAudioSystem::Init()
{
    if (m_initialized)
        return true;
    IO::CALSAProbeScope quiet;
    // PortAudio's JACK host API opens a client to find a server: without one,
    // libjack's lines must not reach the console.
    IO::InstallJackMessageHandler();
    // PortAudio's JACK host API opens a libjack client: after a loss of the server
    // libjack frees every client the process holds as it does (JackClients.h), so the
    // loss must be known first (the watch asked, opened for it when none runs), and no
    // client of ours may open or close meanwhile. PortAudio's client then opens alone
    // in the process: libjack keeps one table of the server's clients' wake-ups per
    // process, filled by every client's notification thread as clients come and go. A
    // notice about another program's client that left, handled late by the watch's
    // thread, reaches the slot PortAudio's new client was given in its place: its
    // real-time thread then waits on the departed client's wake-up, the server never
    // runs it, and PortAudio's open waits for ever for a cycle (a client that opens
    // and closes every few milliseconds beside a starting program shows it).
    IO::GetJackState(IO::EJackAsk::Watch);
    const PaError error = [&]
    {
        IO::CJackClientsScope scope;
        if (IO::GetJackState(IO::EJackAsk::Server).server == IO::EJackReach::Answers)
            IO::CloseJackWatch();
        return Pa_Initialize();
    }();
    if (error != paNoError)
    {
        quiet.Fail();
        m_lastError.AssignString("audio: PortAudio could not start: ");
        m_lastError.AppendString(Pa_GetErrorText(error));
        return false;
    }
    m_initialized = true;
    m_lastError.AssignString("");
    // A JACK host API given up went with the PortAudio that held it.
    ForgetJackHostApiGivenUp();

    const int hostApis = Pa_GetHostApiCount() > 0 ? Pa_GetHostApiCount() : 0;
    // Bind only once the array has its final size: devices point at their sub-system.
    m_subSystems.SetCount(hostApis);
    const int listed = hostApis + (m_extraSubSystem ? 1 : 0);
    m_subSystemPointers.SetCount(listed, true);
    for (int i = 0; i < hostApis; ++i)
    {
        CAudioSubSystem& subSystem = m_subSystems.GetVector()[i];
        subSystem.Bind(i);
        m_subSystemPointers[i] = &subSystem;
    }

    const int devices = Pa_GetDeviceCount() > 0 ? Pa_GetDeviceCount() : 0;
    m_devices.SetCount(devices);
    for (int d = 0; d < devices; ++d)
    {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(d);
        CAudioSubSystem* owner = info && info->hostApi >= 0 && info->hostApi < hostApis
                                     ? &m_subSystems.GetVector()[info->hostApi]
                                     : nullptr;
        m_devices.GetVector()[d].Init(d, owner);
    }

    if (m_extraSubSystem)
        m_subSystemPointers[hostApis] = m_extraSubSystem;
    // While PortAudio holds a client on a server, the process's watch runs too: it
    // finds a loss that PortAudio's client learnt of first. A server that turns the
    // watch away for a while (it is still telling its clients of PortAudio's) is asked
    // again; only a server that is gone is the loss (and then no watch may open: libjack
    // would free PortAudio's client in that open).
    for (int i = 0; i < hostApis; ++i)
        if (const PaHostApiInfo* info = Pa_GetHostApiInfo(i); info != nullptr && info->type == paJACK)
            if (!IO::IsJackServerListening() ||
                (IO::GetJackState(IO::EJackAsk::Watch).server != IO::EJackReach::Answers &&
                 !IO::IsJackServerListening()))
                IO::NoteJackServerGone();
    return true;
}

bool CAudioSystem::HoldsJackClient() const
{
    for (int i = 0; i < m_subSystems.GetCount(); ++i)
        if (const PaHostApiInfo* info = Pa_GetHostApiInfo(i); info != nullptr && info->type == paJACK)
            return true;
    return false;
}

bool CAudioSystem::IsJackUsable(IO::EJackAsk ask) const
{
    const IO::SJackState jack = IO::GetJackState(ask);
    // PortAudio's JACK back end closes its client on the way out; libjack crashes
    // closing a client whose server has gone away (a stopped or killed jackd). While
    // PortAudio holds a client, the watch runs beside it (Init).
    return !jack.IsOverForThisRun() && (!HoldsJackClient() || jack.server == IO::EJackReach::Answers);
}

bool CAudioSystem::IsListOutdated()
{
    // A JACK host API given up comes back with a new listing (PortAudio started again),
    // unless a stream of it was left to the process.
    if (m_initialized && HoldsJackClient() && IsJackHostApiGivenUp() && !IO::GetJackState().IsOverForThisRun())
        return true;
    const IO::SDeviceListChanges changes = GetListChanges();
    return !changes.came.empty() || !changes.went.empty();
}

IO::SDeviceListChanges CAudioSystem::GetListChanges()
{
    IO::SDeviceListChanges changes;
    if (!m_initialized || !IsJackUsable(IO::EJackAsk::Server))
        return changes;
    int jackIndex = -1;
    std::vector<std::string> listed;
    for (int i = 0; i < m_subSystems.GetCount(); ++i)
    {
        CAudioSubSystem& subSystem = m_subSystems.GetVector()[i];
        if (subSystem.GetInfo() == nullptr || subSystem.GetInfo()->type != paJACK)
            continue;
        jackIndex = i;
        for (int d = 0; d < subSystem.GetDevices().GetCount(); ++d)
            if (const char* name = subSystem.GetDevices().GetAt(d).GetName())
                listed.emplace_back(name);
    }
    const char* ownName = nullptr;
    if (PaJack_GetClientName(&ownName) != paNoError)
        ownName = nullptr;
    const std::vector<std::string> running = IO::GetJackAudioClients(ownName);
    for (const std::string& name : running)
        if (std::find(listed.begin(), listed.end(), name) == listed.end())
        {
            IO::CJackGraphScope graph;
            if (!graph)
                break;
            // PortAudio's device of a client: its inputs are the client's outputs.
            changes.came.push_back(
                {name, int(IO::GetJackClientPorts(graph.Get(), name.c_str(), JackPortIsOutput).size()),
                 int(IO::GetJackClientPorts(graph.Get(), name.c_str(), JackPortIsInput).size())});
        }
    for (const std::string& name : listed)
        if (std::find(running.begin(), running.end(), name) == running.end())
            changes.went.push_back(name);
    // Without PortAudio's JACK host API, what runs on a server PortAudio did not reach
    // tells that a new listing would show it, but in no sub-system of this list.
    changes.subSystemIndex = jackIndex;
    return changes;
}

bool CAudioSystem::Terminate()
{
    if (!m_initialized)
        return true;
    // With the server gone, PortAudio is left running: what it holds is the
    // process's until exit, and a later Init starts from PortAudio's own count.
    // A stream that lost its server would hold PortAudio's termination for ever.
    // Terminating closes PortAudio's JACK client, which libjack may have freed after a
    // loss of the server.
    IO::CJackClientsScope scope;
    const bool leaveRunning = !IsJackUsable(IO::EJackAsk::Server);
    if (leaveRunning || Pa_Terminate() == paNoError)
    {
        // PortAudio's client is closed: the watch goes too, so that the process ends
        // with no client of libjack open.
        if (!leaveRunning)
            IO::CloseJackWatch();
        m_initialized = false;
        for (int i = 0; i < m_subSystems.GetCount(); ++i)
            m_subSystems.GetVector()[i].Unbind();
        for (int d = 0; d < m_devices.GetCount(); ++d)
            m_devices.GetVector()[d].Unbind();
    }
    return !m_initialized;
}

} // namespace Orvel::Audio::IOPortAudioImpl
