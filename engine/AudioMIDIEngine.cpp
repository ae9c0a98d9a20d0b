#include "engine/AudioMIDIEngine.h"

#include "audioio/devices/JackClients.h"
#include "core/objects/MessageLog.h"
#include "datamodel/processing/IOConfigurationFunctions.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "engine/DummyAudioSession.h"
#include "plugin/interfaces/AudioPlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Orvel::Audio::Engine
{

namespace
{

// The session's own account of a failed start when it gives one (the port or
// host it could not use and what to change), else a general one.
std::string StartFailureText(IO::IAudioSession* session)
{
    // The cast gives null for a null session and for one without the report interface, and both
    // then get the general text.
    if (auto* report = dynamic_cast<IO::IAudioSessionStartReport*>(session))
    {
        const char* text = report->GetStartFailure();
        if (text != nullptr && *text != '\0')
            return text;
    }
    return "The audio device could not start. The engine runs without it; the settings are kept.";
}

// The Linux host APIs tried, in this order, when the stored one is not listed.
constexpr const char* kLinuxDefaultSubSystems[] = {"JACK Audio Connection Kit", "ALSA"};
// Every sub-system a Linux build can list: PortAudio's Linux host APIs and the network one.
constexpr const char* kLinuxSubSystems[] = {"JACK Audio Connection Kit", "ALSA", "OSS", "Network Audio"};

// A null on either side counts as no match. An empty part would match any text, which is why the
// lookups by name turn away empty names before they come here.
bool Contains(const char* text, const char* part)
{
    return text != nullptr && part != nullptr && std::strstr(text, part) != nullptr;
}

bool Equals(const char* text, const char* other)
{
    return text != nullptr && other != nullptr && std::strcmp(text, other) == 0;
}

bool HasInputs(IO::IAudioDevice& device)
{
    return device.GetInputChannelsCount() != 0;
}

bool HasOutputs(IO::IAudioDevice& device)
{
    return device.GetOutputChannelsCount() != 0;
}

// The first device with channels of that direction whose name equals `name`,
// else the first whose name contains it; its index in `index`.
IO::IAudioDevice* FindDeviceByName(Core::IVector<IO::IAudioDevice>& devices, const char* name,
                                   bool (*hasChannels)(IO::IAudioDevice&), int& index)
{
    // Exact names are tried over the whole list before partial ones. With "USB Audio" at 0 and
    // "USB" at 1, the name "USB" finds 1, where a single mixed pass would stop at 0.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < devices.GetCount(); ++i)
        {
            IO::IAudioDevice& device = devices.GetAt(i);
            if (!hasChannels(device))
                continue;
            if (pass == 0 ? Equals(device.GetName(), name) : Contains(device.GetName(), name))
            {
                index = i;
                return &device;
            }
        }
    return nullptr;
}

// A stored index that is still valid wins; else the name (which then stores its index); the default name
// stands for the host API's default device of that direction.
IO::IAudioDevice* FindDevice(Core::IVector<IO::IAudioDevice>& devices, int& storedIndex, const Core::CCharString& name,
                             bool (*hasChannels)(IO::IAudioDevice&), const char* defaultName,
                             IO::IAudioDevice* defaultDevice)
{
    // The index is trusted as it stands: neither the name nor hasChannels is checked. Whoever lets
    // the list change order has to correct the index first, as RelistDevices does.
    if (storedIndex >= 0 && storedIndex < devices.GetCount())
        return &devices.GetAt(storedIndex);
    if (name.IsEmpty())
        return nullptr;
    int index = -1;
    if (IO::IAudioDevice* device = FindDeviceByName(devices, name.GetString(), hasChannels, index))
    {
        // Writes through to the engine's own index field, so the next lookup takes the index
        // branch above.
        storedIndex = index;
        return device;
    }
    // storedIndex stays negative here, and OpenSession relies on that to keep the default name
    // instead of the device's real one.
    if (name.EqualsString(defaultName) && defaultDevice != nullptr && hasChannels(*defaultDevice))
        return defaultDevice;
    return nullptr;
}

} // namespace

// Only prepares settings, callback and MIDI senders; no device is touched before Init and
// OpenSession. Both systems are held by reference and have to outlive the engine, since the
// destructor still closes sessions and ports.
CAudioMIDIEngine::CAudioMIDIEngine(IO::IAudioSystem& audioSystem, MIDIIO::IMIDISystem& midiSystem)
    : m_audioSystem(audioSystem), m_midiSystem(midiSystem)
{
    m_playControlSetting.SetMin(0.0);
    m_playControlSetting.SetMax(1.0);
    m_recordControlSetting.SetMin(0.0);
    m_recordControlSetting.SetMax(1.0);
    m_audioCallback.SetMIDICallback(this);
    MIDI::InitMIDIClockSender(m_clockSender);
    MIDI::InitMTCSender(m_mtcSender, true);
}

CAudioMIDIEngine::~CAudioMIDIEngine()
{
    // Closing comes first so that a reset posted while the session stops is discarded below as
    // well.
    CloseSession();
    // A restart still queued must not run on a dead engine.
    m_invoker.DiscardPending();
}

// --- lifecycle ---

void CAudioMIDIEngine::AttachProcessor(Plugin::IAudioProcessor* processor)
{
    // The engine starts, stops and initialises the processor but does not delete it. Null detaches
    // it and leaves the configuration index and the channel maps as they were.
    m_processor = processor;
    m_audioCallback.SetProcessor(processor);
    if (processor == nullptr)
        return;
    // Has to be set before GetCurrentIOConfiguration, which looks the configuration up by this
    // index.
    m_ioConfigurationIndex = processor->GetProcessInfo().GetDefaultConfigurationIndex();
    const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
    // The channel maps belong to the audio callback, so they are rewritten under its lock.
    Core::CLockGuard guard(m_audioCallback.GetLock());
    SetIdentity(m_audioCallback.GetInputMap(), configuration.GetInputs().GetCount());
    SetIdentity(m_audioCallback.GetOutputMap(), configuration.GetOutputs().GetCount());
}

// Has to be called on the thread that is to run queued restarts, because the invoker is attached
// to the calling thread. It lists devices and sets the MIDI ports up but opens no audio session.
void CAudioMIDIEngine::Init()
{
    m_invoker.AttachToCurrentThread();
    m_audioSystem.Init();
    m_midiSystem.Init();

    const int subSystems = m_audioSystem.GetSubSystems().GetCount();
    // With several sub-systems the choice goes back to the default by name; a single one is picked
    // by FindSubSystem whatever is stored.
    if (subSystems >= 2)
    {
        m_subSystemIndex = -1;
        m_subSystemName = kDefaultSubSystemName;
    }
    else if (subSystems == 0)
        m_subSystemIndex = -1;

    const int inputs = m_midiSystem.GetInputDevices().GetCount();
    const int outputs = m_midiSystem.GetOutputDevices().GetCount();
    // resize gives the value only to entries it adds, so flags already set for earlier ports
    // survive: new inputs start on, new outputs off.
    m_midiInputFlags.resize(static_cast<std::size_t>(inputs), true);
    m_midiOutputFlags.resize(static_cast<std::size_t>(outputs), false);

    bool changed = false;
    if (m_midiInputsMode != 1)
    {
        m_midiInputsMode = 1;
        std::fill(m_midiInputFlags.begin(), m_midiInputFlags.end(), true);
        UpdateMIDIInputsList();
        changed = true;
    }
    if (m_midiOutputsMode != 0)
    {
        m_midiOutputsMode = 0;
        std::fill(m_midiOutputFlags.begin(), m_midiOutputFlags.end(), false);
        UpdateMIDIOutputsList();
        changed = true;
    }
    // Ports are reopened only when a mode really changed and there is a session or a running
    // engine to use them; otherwise OpenSession opens them later.
    if (changed && (m_session != nullptr || IsRunningFlag()))
        OpenMIDIPorts();

    m_audioCallback.ReserveMIDISessions(inputs, outputs);
    // Room for every listed port, so that OpenMIDIPorts can fill the lists without reallocating
    // while the port count stays the same.
    m_openMIDIInputs.reserve(static_cast<std::size_t>(inputs));
    m_openMIDIOutputs.reserve(static_cast<std::size_t>(outputs));
}

void CAudioMIDIEngine::Start()
{
    StartRunning();
}

// The processor starts before the session, so it is ready when the first block arrives. If the
// session refuses to start, the failure is reported, but the running flag and the processor stay
// on.
void CAudioMIDIEngine::StartRunning()
{
    m_running.store(true, std::memory_order_relaxed);
    if (m_processor != nullptr)
        m_processor->Start();
    if (m_session != nullptr && !m_session->Start())
        RefuseChoice(StartFailureText(m_session).c_str());
    m_runningChanged.Notify();
}

// Mirrors StartRunning: the session stops before the processor, so that no block is asked of a
// processor that has already stopped.
void CAudioMIDIEngine::Stop()
{
    m_running.store(false, std::memory_order_relaxed);
    if (m_session != nullptr)
        m_session->Stop();
    if (m_processor != nullptr)
        m_processor->Stop();
    m_runningChanged.Notify();
}

void CAudioMIDIEngine::SetRunning(bool running)
{
    if (running)
        StartRunning();
    else
        Stop();
}

// Without a processor the empty process info stands in, so callers always get a valid reference.
const DSP::IIOConfiguration& CAudioMIDIEngine::GetCurrentIOConfiguration() const
{
    if (m_processor == nullptr)
        return m_noProcessInfo;
    return DSP::GetIOConfiguration(m_processor->GetProcessInfo(), m_ioConfigurationIndex);
}

const DSP::IProcessInfo& CAudioMIDIEngine::GetProcessInfo() const
{
    return m_processor != nullptr ? m_processor->GetProcessInfo() : m_noProcessInfo;
}

// --- resolution ---

bool CAudioMIDIEngine::IsDefaultSubSystemChoice() const
{
    return m_subSystemIndex < 0 && m_subSystemName.EqualsString(kDefaultSubSystemName);
}

IO::IAudioSubSystem* CAudioMIDIEngine::FindSubSystem()
{
    m_subSystemIsSystemDefault = false;
    m_resolvedSubSystemIndex = -1;
    auto& subSystems = m_audioSystem.GetSubSystems();
    const int count = subSystems.GetCount();
    IO::IAudioSubSystem* found = nullptr;
    if (count == 1)
        m_subSystemIndex = 0;
    if (m_subSystemIndex >= 0 && m_subSystemIndex < count)
    {
        found = &subSystems.GetAt(m_subSystemIndex);
        // The index won, so the stored name is brought in line with it; a later lookup by name
        // then finds the same entry.
        m_subSystemName = found->GetName() != nullptr ? found->GetName() : "";
        m_resolvedSubSystemIndex = m_subSystemIndex;
        return found;
    }
    if (m_subSystemName.IsEmpty())
        return nullptr;
    const bool defaultName = m_subSystemName.EqualsString(kDefaultSubSystemName);
    for (int pass = 0; pass < 2 && found == nullptr; ++pass)
        for (int i = 0; i < count; ++i)
        {
            const char* name = subSystems.GetAt(i).GetName();
            // The default host API while it lists no device (JACK without a server) is not there.
            if (defaultName && subSystems.GetAt(i).GetDevices().GetCount() == 0)
                continue;
            if (pass == 0 ? Equals(name, m_subSystemName.GetString())
                          : Contains(name, m_subSystemName.GetString()))
            {
                m_subSystemIndex = i;
                m_resolvedSubSystemIndex = i;
                found = &subSystems.GetAt(i);
                break;
            }
        }
    if (found != nullptr)
        return found;

    bool linuxName = false;
    // A known Linux name is kept although it is not listed, as it may come back. Any other name
    // cannot appear on this system, so it is replaced by the default together with the device
    // choices that belonged to it.
    for (const char* name : kLinuxSubSystems)
        linuxName = linuxName || m_subSystemName.EqualsString(name);
    if (!linuxName)
    {
        Core::CCharString text;
        text.Format("audio: no driver type \"%s\" on this system; the engine takes the default device",
                    m_subSystemName.GetString());
        Log(1, text.GetString());
        m_subSystemName = kDefaultSubSystemName;
        m_inputDeviceName = kDefaultInputDeviceName;
        m_outputDeviceName = kDefaultOutputDeviceName;
        m_inputDeviceIndex = -1;
        m_outputDeviceIndex = -1;
    }

    // The stored choice is not here now: take the Linux default without storing
    // it, so that the next start looks for the stored one again.
    for (const char* name : kLinuxDefaultSubSystems)
        for (int i = 0; i < count; ++i)
        {
            IO::IAudioSubSystem& subSystem = subSystems.GetAt(i);
            if (Equals(subSystem.GetName(), name) && subSystem.GetDevices().GetCount() > 0)
            {
                m_subSystemIsSystemDefault = true;
                // m_subSystemIndex is left alone. With "OSS" stored but absent and ALSA at place
                // 1, the stored index stays -1 and the resolved one becomes 1, which is what
                // GetActiveSubSystemIndex returns.
                m_resolvedSubSystemIndex = i;
                return &subSystem;
            }
        }
    return nullptr;
}

int CAudioMIDIEngine::GetActiveSubSystemIndex() const
{
    return m_resolvedSubSystemIndex >= 0 ? m_resolvedSubSystemIndex : m_subSystemIndex;
}

// Finds the open device by address in the active sub-system's list. This matters for a default
// device, whose stored index stays -1: if it stands at place 3, the result is 3. Without an open
// device or an active sub-system the stored index is returned.
int CAudioMIDIEngine::DevicePlace(IO::IAudioDevice* device, int storedIndex) const
{
    auto& subSystems = m_audioSystem.GetSubSystems();
    const int active = GetActiveSubSystemIndex();
    if (device == nullptr || active < 0 || active >= subSystems.GetCount())
        return storedIndex;
    auto& devices = subSystems.GetAt(active).GetDevices();
    for (int i = 0; i < devices.GetCount(); ++i)
        if (&devices.GetAt(i) == device)
            return i;
    return storedIndex;
}

int CAudioMIDIEngine::GetActiveInputDeviceIndex() const
{
    return DevicePlace(m_inputDevice, m_inputDeviceIndex);
}

int CAudioMIDIEngine::GetActiveOutputDeviceIndex() const
{
    return DevicePlace(m_outputDevice, m_outputDeviceIndex);
}

void CAudioMIDIEngine::RefuseChoice(const char* text)
{
    // The text is stored before the notification so that listeners can read it.
    m_refusedChoice = text;
    Log(1, text);
    m_choiceRefused.Notify();
}

void CAudioMIDIEngine::ReportDeviceLost(const char* text)
{
    m_deviceLostText = text;
    // RestartAfterReset compares this count before and after opening, to see whether the loss was
    // already reported.
    ++m_deviceLostReports;
    Log(0, text);
    m_deviceLost.Notify();
}

void CAudioMIDIEngine::ReportUnreachableJack(IO::IAudioSubSystem& subSystem)
{
    // Both conditions are needed: JACK may be over for this run while the engine uses another
    // sub-system, and then its loss is no news.
    if (!IO::GetJackState().IsOverForThisRun() ||
        !Equals(subSystem.GetName(), kDefaultSubSystemName))
        return;
    // A musician knows JACK, not the library that reaches it: the text names JACK alone.
    ReportDeviceLost("The JACK server stopped while the audio engine ran on it, so nothing plays.\n"
                     "The program cannot reach JACK again until it is started anew:\n"
                     "quit and start the program again once JACK runs (the settings are kept).");
}

IO::IAudioDevice* CAudioMIDIEngine::FindInputDevice(IO::IAudioSubSystem* subSystem)
{
    if (subSystem == nullptr)
        return nullptr;
    return FindDevice(subSystem->GetDevices(), m_inputDeviceIndex, m_inputDeviceName, &HasInputs,
                      kDefaultInputDeviceName, subSystem->GetDefaultInputDevice());
}

IO::IAudioDevice* CAudioMIDIEngine::FindOutputDevice(IO::IAudioSubSystem* subSystem,
                                                     IO::IAudioDevice* inputDevice)
{
    if (subSystem == nullptr)
        return nullptr;
    // Such a sub-system has one device for both directions, so the stored output index and name
    // are not used, and no input device means no output device either.
    if (!subSystem->AllowsSeparateInputAndOutput())
        return inputDevice;
    return FindDevice(subSystem->GetDevices(), m_outputDeviceIndex, m_outputDeviceName, &HasOutputs,
                      kDefaultOutputDeviceName, subSystem->GetDefaultOutputDevice());
}

// --- sessions ---

int CAudioMIDIEngine::ChannelsForMap(const Core::TDynamicVector<int>& map, int available)
{
    // Opens just enough channels to reach the highest mapped one. Map {0, 3} on 8 channels gives
    // 4, and on 2 channels gives 2. An empty map or one with only negative entries still gives 1,
    // unless the device has none.
    int highest = -1;
    for (int k = 0; k < map.GetCount(); ++k)
        highest = std::max(highest, map[k]);
    return std::min(std::max(highest + 1, 1), std::max(available, 0));
}

bool CAudioMIDIEngine::IsUsableBufferSize(int frames)
{
    return frames >= 1 && frames <= kMaxBufferSize;
}

int CAudioMIDIEngine::UsableBufferSize(IO::IAudioDevice* first, IO::IAudioDevice* second)
{
    if (IsUsableBufferSize(m_bufferSize))
        return m_bufferSize;
    int frames = 0;
    for (IO::IAudioDevice* device : {first, second})
        if (!IsUsableBufferSize(frames) && device != nullptr && device->HasPreferredBufferSize())
            frames = device->GetPreferredBufferSize();
    if (!IsUsableBufferSize(frames))
        frames = kDefaultBufferSize;
    // Logged once until the stored size changes, because each new session would otherwise repeat
    // it.
    if (!m_bufferSizeReported)
    {
        m_bufferSizeReported = true;
        Core::CCharString text;
        text.Format("audio: a buffer size of %d frames cannot run; the session uses %d frames", m_bufferSize,
                    frames);
        Log(1, text.GetString());
    }
    return frames;
}

IO::IAudioSession* CAudioMIDIEngine::OpenDeviceSession(IO::IAudioSubSystem& subSystem)
{
    const int frames = UsableBufferSize(m_inputDevice, m_outputDevice);
    int inputs = 0;
    int outputs = 0;
    {
        // The lock covers only the reading of the maps and is released before the device is
        // opened.
        Core::CLockGuard guard(m_audioCallback.GetLock());
        if (m_inputDevice != nullptr)
            inputs = ChannelsForMap(m_audioCallback.GetInputMap(), m_inputDevice->GetInputChannelsCount());
        if (m_outputDevice != nullptr)
            outputs =
                ChannelsForMap(m_audioCallback.GetOutputMap(), m_outputDevice->GetOutputChannelsCount());
    }
    IO::IAudioSession* session =
        subSystem.OpenSession(m_inputDevice, m_outputDevice, m_sampleRate, frames, inputs, outputs);
    if (session != nullptr)
    {
        AdoptSessionBufferSize(*session);
        return session;
    }

    // A JACK device runs only at its server's rate: try once more at the device's own rate.
    double ownRate = 0.0;
    // Takes the first device that states a positive rate. The negated comparison also turns away a
    // rate that is not a number.
    for (IO::IAudioDevice* device : {m_inputDevice, m_outputDevice})
        if (!(ownRate > 0.0) && device != nullptr)
            ownRate = device->GetDefaultSampleRate();
    if (!(ownRate > 0.0) || ownRate == m_sampleRate)
        return nullptr;
    session = subSystem.OpenSession(m_inputDevice, m_outputDevice, ownRate, frames, inputs, outputs);
    Core::CCharString text;
    if (session != nullptr)
    {
        // The written default is only the rate to try first: taking the device's
        // rate instead is no news to the user.
        if (m_sampleRateChosen)
        {
            text.Format("audio: the device does not run at %g Hz; the engine uses its own rate, %g Hz",
                        m_sampleRate, ownRate);
            Log(1, text.GetString());
        }
        // Set after the message, which still names the old rate. With 44100 stored and a device at
        // 48000, the second attempt succeeds and 48000 becomes the engine's rate.
        m_sampleRate = ownRate;
        m_sampleRateChanged.Notify();
        AdoptSessionBufferSize(*session);
        return session;
    }
    text.Format("audio: the device opens neither at %g Hz nor at %g Hz; the engine runs without it",
                m_sampleRate, ownRate);
    Log(0, text.GetString());
    return MakeDummySession();
}

void CAudioMIDIEngine::AdoptSessionBufferSize(IO::IAudioSession& session)
{
    const int frames = session.GetBufferSize();
    // An unusable stored size is left as it is, since UsableBufferSize already replaced it for
    // this session alone. Otherwise the device decides: 256 asked and 512 running makes 512 the
    // stored size.
    if (!IsUsableBufferSize(m_bufferSize) || frames < 1 || frames == m_bufferSize)
        return;
    if (m_bufferSizeChosen)
    {
        Core::CCharString text;
        text.Format("audio: the device runs at %d frames, not %d; the engine uses the device's size", frames,
                    m_bufferSize);
        Log(1, text.GetString());
    }
    m_bufferSize = frames;
    m_bufferSizeReported = false;
    m_bufferSizeChanged.Notify();
}

IO::IAudioSession* CAudioMIDIEngine::MakeDummySession()
{
    if (m_processor == nullptr)
        return nullptr;
    const DSP::IIOConfiguration& main = m_processor->GetProcessInfo();
    auto* session = new CDummyAudioSession(main.GetInputs().GetCount(), main.GetOutputs().GetCount());
    session->SetSampleRate(m_sampleRate);
    session->SetBufferSize(UsableBufferSize(nullptr, nullptr));
    return session;
}

void CAudioMIDIEngine::OpenSession(bool adoptDeviceBufferSize)
{
    // The stand-in ran because no device did: a device that still does not open
    // leaves it running, as at a start without one.
    const bool standInRan = IsOnDummySession();
    CloseSession();
    // No block runs now: the senders start afresh, and what was received
    // before is forgotten at the first block of the new session.
    MIDI::ResetMIDIClockSender(m_clockSender);
    MIDI::ResetMTCSender(m_mtcSender);
    RequestReceiveReset(kResetSession);

    // The order matters: devices are looked up within the sub-system, and the output may simply be
    // the input device.
    IO::IAudioSubSystem* subSystem = FindSubSystem();
    m_inputDevice = FindInputDevice(subSystem);
    m_outputDevice = FindOutputDevice(subSystem, m_inputDevice);
    if (m_inputDevice != nullptr && m_inputDevice->GetChangeEvent() != nullptr)
        m_inputDevice->GetChangeEvent()->Connect(&m_deviceChangedCommand);
    // A device used for both directions is connected once. CloseSession makes the same test, so
    // connections and disconnections stay paired.
    if (m_outputDevice != nullptr && m_outputDevice != m_inputDevice &&
        m_outputDevice->GetChangeEvent() != nullptr)
        m_outputDevice->GetChangeEvent()->Connect(&m_deviceChangedCommand);

    if (subSystem != nullptr && (m_inputDevice != nullptr || m_outputDevice != nullptr))
    {
        // A device found as the host API's default keeps the default name, so
        // that the next start looks for the default again.
        if (m_inputDevice != nullptr &&
            !(m_inputDeviceIndex < 0 && m_inputDeviceName.EqualsString(kDefaultInputDeviceName)))
            m_inputDeviceName = m_inputDevice->GetName() != nullptr ? m_inputDevice->GetName() : "";
        if (m_outputDevice != nullptr &&
            !(m_outputDeviceIndex < 0 && m_outputDeviceName.EqualsString(kDefaultOutputDeviceName)))
            m_outputDeviceName = m_outputDevice->GetName() != nullptr ? m_outputDevice->GetName() : "";
        // Asked for after a device reset, when the device may have a new preferred size. It
        // replaces the stored size before the session is opened with it.
        if (adoptDeviceBufferSize)
        {
            int preferred = 0;
            for (IO::IAudioDevice* device : {m_inputDevice, m_outputDevice})
                if (!IsUsableBufferSize(preferred) && device != nullptr && device->HasPreferredBufferSize())
                {
                    // Refreshed first, so that the size read next is the one in force after the
                    // reset.
                    device->Refresh();
                    preferred = device->GetPreferredBufferSize();
                }
            if (IsUsableBufferSize(preferred) && preferred != m_bufferSize)
            {
                m_bufferSize = preferred;
                m_bufferSizeReported = false;
                m_bufferSizeChanged.Notify();
            }
        }
        m_session = OpenDeviceSession(*subSystem);
        m_sessionIsDummy = dynamic_cast<CDummyAudioSession*>(m_session) != nullptr;
        if (m_session == nullptr || m_sessionIsDummy)
            ReportUnreachableJack(*subSystem);
        if (m_session == nullptr)
        {
            if (m_dummyWhenDeviceFails || standInRan)
            {
                // A restart after the device stopped under the engine: it was lost.
                Log(0,
                    m_dummyWhenDeviceFails
                        ? "audio: the audio device was lost and does not open again; the engine runs on in "
                          "silence without it"
                        : "audio: the audio device still does not open; the engine runs on in silence "
                          "without it");
                m_session = MakeDummySession();
                m_sessionIsDummy = true;
            }
            else
                Log(0, "audio: the audio device did not open; the engine has no session");
        }
    }
    else
    {
        m_session = MakeDummySession();
        m_sessionIsDummy = true;
    }

    if (m_session != nullptr)
    {
        m_session->SetEventsCallback(this);
        if (m_session->GetWorkerToken() != nullptr)
            System::GetDSPWorkerThreadsPool().Synchronize();
        // Comes after the session is made, because the ports take their time from it.
        OpenMIDIPorts();
        if (m_processor != nullptr)
        {
            const DSP::IIOConfiguration& configuration = GetCurrentIOConfiguration();
            Plugin::CAudioInitSettings settings;
            settings.loadInitialPreset = false;
            // The session's own block size, which can differ from the one asked for.
            settings.maxBlockSize = m_session->GetBufferSize();
            settings.inputSetSizing = 0;
            settings.ioConfigurationIndex = m_ioConfigurationIndex;
            settings.inputChannels = configuration.GetInputs().GetCount();
            settings.outputChannels = configuration.GetOutputs().GetCount();
            settings.offline = false;
            m_processor->Init(m_sampleRate, settings);
        }
        m_audioCallback.ConfigureForSession(m_session);
        // Connected last, so that no block reaches the processor before it is initialised and the
        // callback is configured for this session.
        m_session->SetIOCallback(&m_audioCallback);
    }
    else
    {
        // Without a session there is no block size or configuration to pass on, but the processor
        // is still initialised with the sample rate.
        if (m_processor != nullptr)
        {
            Plugin::CAudioInitSettings settings;
            settings.loadInitialPreset = false;
            settings.maxBlockSize = -1;
            settings.inputSetSizing = 2;
            settings.ioConfigurationIndex = -1;
            settings.inputChannels = 0;
            settings.outputChannels = 0;
            settings.offline = false;
            m_processor->Init(m_sampleRate, settings);
        }
        m_audioCallback.ConfigureForSession(nullptr);
    }
}

// Works in any state, with or without a session, and leaves the engine stopped with no ports or
// devices held. The order is fixed: blocks stop first, then the MIDI ports go while the session
// that is their clock still exists, then the worker threads are synchronised, and only then is the
// session deleted.
void CAudioMIDIEngine::CloseSession()
{
    m_running.store(false, std::memory_order_relaxed);
    if (m_session != nullptr)
        m_session->Stop();
    if (m_processor != nullptr)
        m_processor->Stop();
    m_runningChanged.Notify();
    CloseMIDIPorts();
    System::GetDSPWorkerThreadsPool().Synchronize();
    delete m_session;
    m_session = nullptr;
    if (m_inputDevice != nullptr && m_inputDevice->GetChangeEvent() != nullptr)
        m_inputDevice->GetChangeEvent()->Disconnect(&m_deviceChangedCommand);
    if (m_outputDevice != nullptr && m_outputDevice != m_inputDevice &&
        m_outputDevice->GetChangeEvent() != nullptr)
        m_outputDevice->GetChangeEvent()->Disconnect(&m_deviceChangedCommand);
    // These point into the device catalogue, whose objects do not survive a new listing.
    m_inputDevice = nullptr;
    m_outputDevice = nullptr;
}

void CAudioMIDIEngine::RelistDevices()
{
    // A new listing makes the catalogue's objects anew, and JACK's clients may take
    // other places in it: what is held by place is held by name across it.
    auto& subSystems = m_audioSystem.GetSubSystems();
    // True when the sub-system is held by a valid index; only then do indices need translating
    // into names and back.
    const bool placed = m_subSystemIndex >= 0 && m_subSystemIndex < subSystems.GetCount();
    std::string subSystemName = placed && subSystems.GetAt(m_subSystemIndex).GetName() != nullptr
                                    ? subSystems.GetAt(m_subSystemIndex).GetName()
                                    : "";
    const auto deviceName = [&](int index, const Core::CCharString& name)
    {
        // A choice held by name needs no lookup. For an index the listed name is taken, as the
        // stored name may be behind it.
        if (!placed || index < 0)
            return std::string(name.GetString());
        auto& devices = subSystems.GetAt(m_subSystemIndex).GetDevices();
        const char* listed = index < devices.GetCount() ? devices.GetAt(index).GetName() : nullptr;
        return std::string(listed != nullptr ? listed : name.GetString());
    };
    // Copied into own strings, because the listed names go away with Terminate.
    const std::string inputName = deviceName(m_inputDeviceIndex, m_inputDeviceName);
    const std::string outputName = deviceName(m_outputDeviceIndex, m_outputDeviceName);

    // The session and device pointers must be gone before the catalogue they refer to is torn
    // down.
    CloseSession();
    m_audioSystem.Terminate();
    m_audioSystem.Init();

    if (!placed)
        return;
    m_subSystemIndex = -1;
    for (int i = 0; i < subSystems.GetCount(); ++i)
        if (Equals(subSystems.GetAt(i).GetName(), subSystemName.c_str()))
            m_subSystemIndex = i;
    if (m_subSystemIndex < 0)
    {
        // The sub-system is no longer listed. Its name is kept, so that FindSubSystem can look for
        // it again or fall back.
        m_subSystemName = subSystemName.c_str();
        return;
    }
    auto& devices = subSystems.GetAt(m_subSystemIndex).GetDevices();
    const auto place = [&](int& index, Core::CCharString& name, const std::string& wanted,
                           bool (*hasChannels)(IO::IAudioDevice&))
    {
        // A negative index means the device was already chosen by name, and that choice stays.
        if (index < 0)
            return;
        name = wanted.c_str();
        // Stays -1 when the device is gone, with its name kept for a later lookup. A device that
        // moves from place 2 to place 0 gets index 0.
        index = -1;
        for (int i = 0; i < devices.GetCount() && index < 0; ++i)
            if (Equals(devices.GetAt(i).GetName(), wanted.c_str()) && hasChannels(devices.GetAt(i)))
                index = i;
    };
    place(m_inputDeviceIndex, m_inputDeviceName, inputName, &HasInputs);
    place(m_outputDeviceIndex, m_outputDeviceName, outputName, &HasOutputs);
}

// --- MIDI ports ---

void CAudioMIDIEngine::OpenMIDIPorts()
{
    // Closing first makes this usable as a reopen after a change of the port choice.
    CloseMIDIPorts();
    // Null when there is no session; the ports are then opened without a clock.
    IO::ITimeProvider* clock = m_session;
    auto& inputs = m_midiSystem.GetInputDevices();
    for (int i = 0; i < inputs.GetCount(); ++i)
        if (inputs.GetAt(i).IsInput() && IsMIDIInputActive(i))
            if (MIDIIO::IMIDIInputSession* session = inputs.GetAt(i).OpenInput(kMIDIPortEvents, clock))
                m_openMIDIInputs.push_back(session);
    auto& outputs = m_midiSystem.GetOutputDevices();
    for (int i = 0; i < outputs.GetCount(); ++i)
        if (outputs.GetAt(i).IsOutput() && IsMIDIOutputActive(i))
            if (MIDIIO::IMIDIOutputSession* session =
                    outputs.GetAt(i).OpenOutput(kMIDIPortEvents, clock, 0.0))
                m_openMIDIOutputs.push_back(session);
    // The callback gets copies of the lists; the engine keeps the originals to delete them.
    CMIDIInputSessions callbackInputs(m_openMIDIInputs);
    CMIDIOutputSessions callbackOutputs(m_openMIDIOutputs);
    m_audioCallback.ExchangeMIDISessions(callbackInputs, callbackOutputs);
    // Emptied before output starts, so that nothing queued for the former ports is sent to the new
    // ones.
    m_audioCallback.ClearMIDIOutputQueue();
    m_audioCallback.StartMIDIOutput();
}

void CAudioMIDIEngine::CloseMIDIPorts()
{
    // Output stops and the callback loses its lists before the sessions are deleted; otherwise it
    // could still use a deleted port. With nothing open this does no harm, so both OpenMIDIPorts
    // and CloseSession can call it freely.
    m_audioCallback.StopMIDIOutput();
    CMIDIInputSessions noInputs;
    CMIDIOutputSessions noOutputs;
    m_audioCallback.ExchangeMIDISessions(noInputs, noOutputs);
    for (MIDIIO::IMIDIInputSession* session : m_openMIDIInputs)
        delete session;
    for (MIDIIO::IMIDIOutputSession* session : m_openMIDIOutputs)
        delete session;
    m_openMIDIInputs.clear();
    m_openMIDIOutputs.clear();
}

// --- reset and restart ---

void CAudioMIDIEngine::OnDeviceReset(long, void*, double*)
{
    // Only the request that turns 0 into 1 posts the command. Three resets before the restart has
    // run therefore lead to one restart.
    int expected = 0;
    if (!m_restartPending.compare_exchange_strong(expected, 1))
        return;
    // Without a GUI thread to run it, a later request must be able to try again.
    if (!m_invoker.Post(&m_restartCommand, false))
        m_restartPending.store(0);
}

void CAudioMIDIEngine::RestartAfterReset()
{
    int expected = 1;
    // Cleared before the work begins, so that a reset arriving during the restart queues another
    // one and is not swallowed.
    m_restartPending.compare_exchange_strong(expected, 0);
    // A device that stopped while the engine ran was lost, not merely reset.
    const bool lost = m_session != nullptr && !m_sessionIsDummy && IsRunningFlag() && !m_session->IsRunning();
    // Remembered because OpenSession may already report a lost JACK server; the general message
    // below would then tell the user the same thing twice.
    const int reports = m_deviceLostReports;
    // Holds for this one call of OpenSession only, so that a later open by choice is not treated
    // as a lost device.
    m_dummyWhenDeviceFails = lost;
    OpenSession(true);
    m_dummyWhenDeviceFails = false;
    // OpenSession leaves the engine stopped, so it is started here, even if it was not running
    // when the reset came.
    StartRunning();
    if (lost && IsOnDummySession() && reports == m_deviceLostReports)
        ReportDeviceLost("The audio device stopped while the engine ran and does not open again, so nothing "
                         "plays.\nPress \"Restart Audio Engine\" in the Audio/MIDI Preferences once it is back, "
                         "or choose another device there.");
}

void CAudioMIDIEngine::OnDeviceChanged()
{
    // Only passes the news on; the session is not reopened here, unlike after a reset.
    m_devicesChanged.Notify();
}

void CAudioMIDIEngine::Log(int level, const char* text)
{
    // Without a message log the text goes to stderr and the level is dropped.
    if (m_log != nullptr)
        m_log->LogMessage(level, text, 0);
    else
        std::fprintf(stderr, "%s\n", text);
}

} // namespace Orvel::Audio::Engine
