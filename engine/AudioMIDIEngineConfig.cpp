// The engine's configuration getters and setters, as the preferences window
// and the settings reader use them.

#include "engine/AudioMIDIEngine.h"

#include "datamodel/processing/ProcessInfo.h"
#include "engine/DummyAudioSession.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvel::Audio::Engine
{

namespace
{
// PortAudio's name for its JACK host API.
constexpr const char* kJackSubSystemName = "JACK Audio Connection Kit";
} // namespace

// Taken before a setter changes the configuration and handed to EndReconfigure afterwards. A
// running flag without a session counts as open too, so a change of settings gives such an engine
// another try at opening one.
CAudioMIDIEngine::SReconfigure CAudioMIDIEngine::BeginReconfigure() const
{
    const bool running = IsRunningFlag();
    return SReconfigure{running, m_session != nullptr || running};
}

void CAudioMIDIEngine::EndReconfigure(const SReconfigure& state)
{
    // Opening comes before starting, because starting needs the session. An engine that was open
    // but not running is reopened and left stopped; one that was neither just keeps the new
    // values.
    if (state.wasOpen)
        OpenSession(false);
    if (state.wasRunning)
        StartRunning();
}

// Maps channel k to device channel k, so a count of 2 gives {0, 1}, and a negative count gives an
// empty map. The maps belong to the audio callback; ApplyInputDeviceIndex and
// ApplyOutputDeviceIndex hold its lock around the call.
void CAudioMIDIEngine::SetIdentity(Core::TDynamicVector<int>& map, int count)
{
    map.SetCount(std::max(count, 0), false);
    for (int k = 0; k < map.GetCount(); ++k)
        map[k] = k;
}

int CAudioMIDIEngine::GetInputChannelMap(int input)
{
    // The lock keeps the map from being resized between the bounds check and the read. The result
    // -1 stands both for an unmapped input and for an index outside the map.
    Core::CLockGuard guard(m_audioCallback.GetLock());
    const auto& map = m_audioCallback.GetInputMap();
    return input >= 0 && input < map.GetCount() ? map[input] : -1;
}

int CAudioMIDIEngine::GetOutputChannelMap(int output)
{
    Core::CLockGuard guard(m_audioCallback.GetLock());
    const auto& map = m_audioCallback.GetOutputMap();
    return output >= 0 && output < map.GetCount() ? map[output] : -1;
}

double CAudioMIDIEngine::GetTempo() const
{
    return m_audioCallback.GetTransport().GetTempo();
}

int CAudioMIDIEngine::GetTimeSigTop() const
{
    return m_audioCallback.GetTransport().GetTimeSigNumerator();
}

int CAudioMIDIEngine::GetTimeSigBottom() const
{
    return m_audioCallback.GetTransport().GetTimeSigDenominator();
}

double CAudioMIDIEngine::GetEstimatedIOLatency()
{
    // The dummy session reports latencies as well, but they describe no hardware, so it gets no
    // estimate. Past this check m_session is known to be non-null.
    if (GetRunningState() != kDeviceRunning)
        return kNoEstimatedIOLatency;
    // The session reports seconds and the result is in milliseconds: 0.004 in and 0.006 out give
    // 10. A sum that is NaN, infinite or negative becomes kNoEstimatedIOLatency.
    const double latency = (m_session->GetInputLatency() + m_session->GetOutputLatency()) * 1000.0;
    return std::isfinite(latency) && latency >= 0.0 ? latency : kNoEstimatedIOLatency;
}

bool CAudioMIDIEngine::IsSessionRunning()
{
    return m_session != nullptr && m_session->IsRunning();
}

// Tells apart a stopped session, a real device and the dummy session, which is recognised by its
// type. For the dummy session the result also says whether JACK is listed with at least one
// device.
int CAudioMIDIEngine::GetRunningState()
{
    if (!IsSessionRunning())
        return kNotRunning;
    if (dynamic_cast<CDummyAudioSession*>(m_session) == nullptr)
        return kDeviceRunning;
    // PortAudio lists JACK only while a server runs, and then with its devices.
    auto& subSystems = m_audioSystem.GetSubSystems();
    for (int i = 0; i < subSystems.GetCount(); ++i)
    {
        const char* name = subSystems.GetAt(i).GetName();
        if (name != nullptr && std::strcmp(name, kJackSubSystemName) == 0 &&
            subSystems.GetAt(i).GetDevices().GetCount() > 0)
            return kRunningSilently;
    }
    return kRunningWithoutJack;
}

bool CAudioMIDIEngine::IsMIDIInputActive(int index) const
{
    // The bounds are tested first because the flag vector may be shorter than the index a caller
    // holds; an unknown device counts as inactive.
    return index >= 0 && index < static_cast<int>(m_midiInputFlags.size()) &&
           m_midiInputFlags[static_cast<std::size_t>(index)];
}

bool CAudioMIDIEngine::IsMIDIOutputActive(int index) const
{
    return index >= 0 && index < static_cast<int>(m_midiOutputFlags.size()) &&
           m_midiOutputFlags[static_cast<std::size_t>(index)];
}

// --- setters that reopen the session ---

void CAudioMIDIEngine::SetBufferSize(int frames)
{
    if (frames == m_bufferSize)
        return;
    const SReconfigure state = BeginReconfigure();
    CloseSession();
    // Stored between closing and reopening, so that OpenSession finds the request. Opening may
    // replace m_bufferSize by the size the device accepts, which is why the request is compared
    // with it again below.
    m_bufferSize = frames;
    m_bufferSizeChosen = true;
    m_bufferSizeReported = false;
    EndReconfigure(state);
    m_bufferSizeChanged.Notify();
    // If 32 frames were asked for and the session opened with 64, the message names both numbers.
    // A request below 1 frame gets no message, and neither does a change made without a resulting
    // session.
    if (m_session != nullptr && frames >= 1 && m_bufferSize != frames)
    {
        Core::CCharString text;
        text.Format("The audio device does not run with a buffer of %d samples. It stays at %d samples.", frames,
                    m_bufferSize);
        RefuseChoice(text.GetString());
    }
}

void CAudioMIDIEngine::SetSampleRate(double hz)
{
    if (hz == m_sampleRate)
        return;
    const SReconfigure state = BeginReconfigure();
    CloseSession();
    m_sampleRate = hz;
    m_sampleRateChosen = true;
    EndReconfigure(state);
    m_sampleRateChanged.Notify();
    // Compared after reopening, when m_sampleRate holds the rate in use. Listeners were notified
    // first, so they already have the actual rate when the refusal is reported.
    if (m_session != nullptr && m_sampleRate != hz)
    {
        Core::CCharString text;
        text.Format("The audio device does not run at %g Hz. It stays at %g Hz.", hz, m_sampleRate);
        RefuseChoice(text.GetString());
    }
}

void CAudioMIDIEngine::SetIOConfigurationIndex(int index)
{
    if (index == m_ioConfigurationIndex)
        return;
    const SReconfigure state = BeginReconfigure();
    {
        // The index and both maps change under one lock, so a block that takes the lock cannot see
        // the new configuration with maps of the old length.
        Core::CLockGuard guard(m_audioCallback.GetLock());
        m_ioConfigurationIndex = index;
        const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
        // New entries are unmapped; the existing ones keep their channels.
        for (auto* map : {&m_audioCallback.GetInputMap(), &m_audioCallback.GetOutputMap()})
        {
            const int count = map == &m_audioCallback.GetInputMap() ? configuration.GetInputs().GetCount()
                                                                    : configuration.GetOutputs().GetCount();
            // The old length is read before SetCount changes it. Growing from 2 to 4 sets entries
            // 2 and 3 to -1; when the map shrinks or keeps its length, the loop below does
            // nothing.
            const int old = map->GetCount();
            map->SetCount(count, false);
            for (int k = old; k < count; ++k)
                (*map)[k] = -1;
        }
    }
    EndReconfigure(state);
}

void CAudioMIDIEngine::SetSubSystemIndex(int index)
{
    if (index == m_subSystemIndex)
        return;
    const SReconfigure state = BeginReconfigure();
    // Set before the two Apply calls, because ApplyInputDeviceIndex looks up this sub system.
    // Device indices mean nothing in another sub system, so both go back to -1 and the stored
    // names are cleared.
    m_subSystemIndex = index;
    m_subSystemName = "";
    ApplyInputDeviceIndex(-1);
    ApplyOutputDeviceIndex(-1);
    EndReconfigure(state);
}

// Changes the selection without closing or opening anything; the callers wrap it in
// BeginReconfigure and EndReconfigure. A new device also discards the channel map, since its
// channel numbers belonged to the old device.
void CAudioMIDIEngine::ApplyInputDeviceIndex(int index)
{
    m_inputDeviceIndex = index;
    m_inputDeviceName = "";
    {
        Core::CLockGuard guard(m_audioCallback.GetLock());
        SetIdentity(m_audioCallback.GetInputMap(), GetCurrentIOConfiguration().GetInputs().GetCount());
    }
    // A sub system that cannot combine two devices gets the same index for its output. The lock
    // above has been released by now, and ApplyOutputDeviceIndex takes it itself.
    auto& subSystems = m_audioSystem.GetSubSystems();
    if (m_subSystemIndex >= 0 && m_subSystemIndex < subSystems.GetCount() &&
        !subSystems.GetAt(m_subSystemIndex).AllowsSeparateInputAndOutput() && m_outputDeviceIndex != index)
        ApplyOutputDeviceIndex(index);
}

void CAudioMIDIEngine::ApplyOutputDeviceIndex(int index)
{
    m_outputDeviceIndex = index;
    m_outputDeviceName = "";
    Core::CLockGuard guard(m_audioCallback.GetLock());
    SetIdentity(m_audioCallback.GetOutputMap(), GetCurrentIOConfiguration().GetOutputs().GetCount());
}

// Index -1 with a name stored means the device of that name (the default one, at
// first); -1 chosen ("No Device") clears the name, so it is a change then.
void CAudioMIDIEngine::SetInputDeviceIndex(int index)
{
    // With index -1 the name decides: if a name is still stored, choosing -1 goes on and clears
    // it, and if the name is empty already, nothing changes and the session stays open.
    if (index == m_inputDeviceIndex && (index >= 0 || m_inputDeviceName.IsEmpty()))
        return;
    const SReconfigure state = BeginReconfigure();
    ApplyInputDeviceIndex(index);
    EndReconfigure(state);
}

void CAudioMIDIEngine::SetOutputDeviceIndex(int index)
{
    if (index == m_outputDeviceIndex && (index >= 0 || m_outputDeviceName.IsEmpty()))
        return;
    const SReconfigure state = BeginReconfigure();
    ApplyOutputDeviceIndex(index);
    EndReconfigure(state);
}

// Called after a map entry changed. The session is reopened when the channel count it was opened
// with no longer matches the map, whether the map now needs more channels or fewer.
void CAudioMIDIEngine::ReopenForChannelMap(bool input)
{
    bool reopen = false;
    {
        Core::CLockGuard guard(m_audioCallback.GetLock());
        const auto& map = input ? m_audioCallback.GetInputMap() : m_audioCallback.GetOutputMap();
        // Starting at -1 makes a fully unmapped map need 0 channels. The map {0, 3} needs 4,
        // because channels are counted up to the highest one used, including the gaps.
        int highest = -1;
        for (int k = 0; k < map.GetCount(); ++k)
            highest = std::max(highest, map[k]);
        const int needed = highest + 1;
        if (m_session != nullptr)
            reopen =
                needed != (input ? m_session->GetInputChannelsCount() : m_session->GetOutputChannelsCount());
    }
    if (!reopen)
        return;
    // The flag is read before OpenSession, and the lock is no longer held here. The session is
    // then started again just when the engine was running.
    const bool wasRunning = IsRunningFlag();
    OpenSession(false);
    if (wasRunning)
        StartRunning();
}

void CAudioMIDIEngine::SetInputChannelMap(int input, int channel)
{
    {
        // The audio callback uses this map, so the entry is written under its lock. The block ends
        // before ReopenForChannelMap, which takes the lock again. An index outside the map writes
        // nothing.
        Core::CLockGuard guard(m_audioCallback.GetLock());
        auto& map = m_audioCallback.GetInputMap();
        if (input >= 0 && input < map.GetCount())
            map[input] = channel;
    }
    ReopenForChannelMap(true);
}

void CAudioMIDIEngine::SetOutputChannelMap(int output, int channel)
{
    {
        Core::CLockGuard guard(m_audioCallback.GetLock());
        auto& map = m_audioCallback.GetOutputMap();
        if (output >= 0 && output < map.GetCount())
            map[output] = channel;
    }
    ReopenForChannelMap(false);
}

// --- transport values ---

void CAudioMIDIEngine::SetTempo(double bpm)
{
    // The event fires even when the tempo stays the same, as no comparison is made here.
    m_audioCallback.GetTransport().SetTempo(bpm);
    m_tempoChanged.Notify();
}

void CAudioMIDIEngine::SetTimeSigTop(int top)
{
    m_audioCallback.GetTransport().SetTimeSigNumerator(top);
    m_timeSignatureChanged.Notify();
}

void CAudioMIDIEngine::SetTimeSigBottom(int bottom)
{
    m_audioCallback.GetTransport().SetTimeSigDenominator(bottom);
    m_timeSignatureChanged.Notify();
}

// --- MIDI device selection ---

namespace
{

// Mode 1 turns the whole list on and mode 0 turns it off. Another mode leaves the flags alone, so
// going from 1 to 2 starts the individual selection with all devices active.
void ApplyMode(std::vector<bool>& flags, int mode)
{
    if (mode == 1)
        std::fill(flags.begin(), flags.end(), true);
    else if (mode == 0)
        std::fill(flags.begin(), flags.end(), false);
}

// Mode 2 only: the names of the flagged devices, ";" inside a name made "_".
void BuildList(Core::CCharString& list, int mode, const std::vector<bool>& flags,
               Core::IVector<MIDIIO::IMIDIDevice>& devices)
{
    // Modes 0 and 1 leave the list empty, since the mode alone describes the selection.
    list = "";
    if (mode != 2)
        return;
    bool first = true;
    // Stops at the shorter of the two, because the flags and the device list may differ in length.
    for (int i = 0; i < devices.GetCount() && i < static_cast<int>(flags.size()); ++i)
    {
        if (!flags[static_cast<std::size_t>(i)])
            continue;
        Core::CCharString name(devices.GetAt(i).GetName() != nullptr ? devices.GetAt(i).GetName() : "");
        // The semicolon separates entries, so it must not occur in one: active devices "A" and
        // "B;C" give "A;B_C".
        name.ReplaceAll(";", "_");
        if (!first)
            list.AppendString(";");
        list.AppendString(name.GetString());
        first = false;
    }
}

} // namespace

void CAudioMIDIEngine::UpdateMIDIInputsList()
{
    BuildList(m_midiInputsList, m_midiInputsMode, m_midiInputFlags, m_midiSystem.GetInputDevices());
}

void CAudioMIDIEngine::UpdateMIDIOutputsList()
{
    BuildList(m_midiOutputsList, m_midiOutputsMode, m_midiOutputFlags, m_midiSystem.GetOutputDevices());
}

void CAudioMIDIEngine::SetMIDIInputsMode(int mode)
{
    if (mode == m_midiInputsMode)
        return;
    // The order matters: UpdateMIDIInputsList reads both the mode and the flags that ApplyMode has
    // just set. The ports are reopened last, and just when a session exists or the engine is
    // flagged as running.
    m_midiInputsMode = mode;
    ApplyMode(m_midiInputFlags, mode);
    UpdateMIDIInputsList();
    if (m_session != nullptr || IsRunningFlag())
        OpenMIDIPorts();
}

void CAudioMIDIEngine::SetMIDIOutputsMode(int mode)
{
    if (mode == m_midiOutputsMode)
        return;
    m_midiOutputsMode = mode;
    ApplyMode(m_midiOutputFlags, mode);
    UpdateMIDIOutputsList();
    if (m_session != nullptr || IsRunningFlag())
        OpenMIDIPorts();
}

void CAudioMIDIEngine::SetMIDIInputActive(int index, bool active)
{
    // An unknown index or an unchanged flag returns here, which avoids reopening the ports for
    // nothing.
    if (index < 0 || index >= static_cast<int>(m_midiInputFlags.size()) ||
        m_midiInputFlags[static_cast<std::size_t>(index)] == active)
        return;
    // The mode stays as it is. Outside mode 2 the flag still changes, but the rebuilt list remains
    // empty.
    m_midiInputFlags[static_cast<std::size_t>(index)] = active;
    UpdateMIDIInputsList();
    if (m_session != nullptr || IsRunningFlag())
        OpenMIDIPorts();
}

void CAudioMIDIEngine::SetMIDIOutputActive(int index, bool active)
{
    if (index < 0 || index >= static_cast<int>(m_midiOutputFlags.size()) ||
        m_midiOutputFlags[static_cast<std::size_t>(index)] == active)
        return;
    // The flag is set before the list is rebuilt from it, and the ports are opened last.
    m_midiOutputFlags[static_cast<std::size_t>(index)] = active;
    UpdateMIDIOutputsList();
    if (m_session != nullptr || IsRunningFlag())
        OpenMIDIPorts();
}

} // namespace Orvel::Audio::Engine
