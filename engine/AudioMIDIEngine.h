#pragma once

// The standalone audio and MIDI engine: one per program. It remembers the
// chosen audio sub-system, devices, channel maps, sample rate and buffer size,
// opens an audio session on them (or a timer-driven dummy session when no
// device resolves), opens the chosen MIDI ports, and lets its audio callback
// run the attached processor block by block with a transport. It offers its
// running state, MIDI options and transport to the plug-in through
// GetEngineControl, and reopens and restarts itself on the GUI thread when a
// device asks for a reset.
//
// Linux defaults: the written default sub-system is JACK's host API. When the
// stored one is not listed now (JACK without a server, a chosen host API gone),
// the engine takes JACK when it lists a device, else ALSA, and the host API's own
// default devices for the default names "Input" and "Output", keeping the stored
// choice for the next start. A stored name that no Linux system has (such as
// "ASIO" from a Windows file) is replaced by the default, with one log line. A
// device that refuses the requested rate is opened once more at its own rate, and
// a session that runs at another buffer size than asked (JACK runs at its
// server's period) gives its size: the engine adopts both, and a choice made
// through SetSampleRate or SetBufferSize that the device did not take fires the
// choice-refused event with a plain text.
//
// Threads: every operation belongs to the GUI thread (the thread that called
// Init), except OnDeviceReset and the device-changed command (any thread) and
// the audio callback's block (audio thread). What the block reads (maps, MIDI
// session arrays, transport) changes only under the callback's lock; devices
// and sessions change only while the session is stopped.

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/AudioMIDISystems.h"
#include "audioio/devices/MIDIIO.h"
#include "core/strings/CharString.h"
#include "core/base/Command.h"
#include "core/threads/EventProvider.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/midi/MIDISyncSenders.h"
#include "engine/EngineControl.h"
#include "engine/MIDICallback.h"
#include "engine/MIDIReceiveState.h"
#include "engine/ProcessorAudioIOCallback.h"
#include "gui/win32/system/ThreadInvokers.h"
#include "plugin/midi/MIDICCSetting.h"

#include <atomic>
#include <vector>

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Audio::Plugin
{
class IAudioProcessor;
}

namespace Orvel::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Orvel::Serialization

namespace Orvel::Audio::Engine
{

class CAudioMIDIEngine : public virtual IMIDICallback, public virtual IO::IAudioSessionEventsCallback
{
public:
    // The written defaults of the settings.
    static constexpr const char* kDefaultSubSystemName = "JACK Audio Connection Kit";
    static constexpr const char* kDefaultInputDeviceName = "Input";
    static constexpr const char* kDefaultOutputDeviceName = "Output";
    static constexpr int kDefaultBufferSize = 256;
    // The largest buffer a session opens with: every stream and the processor
    // hold a buffer of this many frames per channel.
    static constexpr int kMaxBufferSize = 32768;
    static constexpr double kDefaultSampleRate = 44100.0;
    // MIDI events each opened port buffers.
    static constexpr int kMIDIPortEvents = 4096;

    // The catalogues are not owned and must outlive the engine.
    explicit CAudioMIDIEngine(IO::IAudioSystem& audioSystem = GetAudioSystem(),
                              MIDIIO::IMIDISystem& midiSystem = GetMIDISystem());
    // Closes the session and the MIDI ports; never deletes the processor.
    ~CAudioMIDIEngine() override;
    CAudioMIDIEngine(const CAudioMIDIEngine&) = delete;
    CAudioMIDIEngine& operator=(const CAudioMIDIEngine&) = delete;

    // --- Lifecycle -----------------------------------------------------------------------

    // Not owned. Not null: takes the processor's default I/O configuration and
    // sets both channel maps to the identity over its channels. Null only
    // detaches (the maps stay). Call while no session is open.
    void AttachProcessor(Plugin::IAudioProcessor* processor);
    // Once, after AttachProcessor: binds the reset invoker to this thread,
    // initialises the catalogues and the MIDI selection.
    void Init();
    // Closes, then opens a session from the settings (a device, else the dummy
    // session when a processor is attached, else none). Starts nothing.
    // adoptDeviceBufferSize: take the device's preferred buffer size.
    void OpenSession(bool adoptDeviceBufferSize);
    // Stops, closes the MIDI ports and deletes the session.
    void CloseSession();
    // The audio catalogue no longer lists the devices there are (a JACK client
    // started or quit since it was made).
    bool IsDeviceListOutdated() { return m_audioSystem.IsListOutdated(); }
    // How: the devices that came and went since, asked of JACK itself (nothing reopens).
    IO::SDeviceListChanges GetDeviceListChanges() { return m_audioSystem.GetListChanges(); }
    // Closes the session and lists the devices anew; the driver type and the
    // devices chosen stay chosen by name (a device that went away is chosen by its
    // name alone, and none opens until it is back). Opens nothing.
    void RelistDevices();
    // running = true, processor Start, session Start, running-changed.
    void Start();
    // running = false, session Stop, processor Stop, running-changed.
    void Stop();
    void OpenMIDIPorts();
    void CloseMIDIPorts();
    // The last Start or Stop (not whether the device streams).
    bool IsRunningFlag() const { return m_running.load(std::memory_order_relaxed); }

    // Device resolution (also used by OpenSession); null when none resolves.
    IO::IAudioSubSystem* FindSubSystem();
    IO::IAudioDevice* FindInputDevice(IO::IAudioSubSystem* subSystem);
    IO::IAudioDevice* FindOutputDevice(IO::IAudioSubSystem* subSystem, IO::IAudioDevice* inputDevice);

    // The processor's configuration at the stored index (its main one when the
    // index is out of range); an empty configuration without a processor.
    const DSP::IIOConfiguration& GetCurrentIOConfiguration() const;
    const DSP::IProcessInfo& GetProcessInfo() const;

    // Any thread: at most one restart waits for the GUI thread, however many
    // requests come before it runs. A session also asks for it when its device
    // stopped by itself (a JACK server that quit or was killed).
    void OnDeviceReset(long value, void* message, double* option) override;
    // GUI thread: reopens (adopting the device's buffer size) and runs. When the
    // running device had stopped by itself and does not open again, the engine runs
    // on its timer-driven session (the processor goes on over silence, so levels
    // settle) and fires the device-lost event.
    void RestartAfterReset();

    // The MIDI hooks of the audio callback (audio thread). The input hook
    // follows tap tempo, the play, record and rewind controls and, when their
    // sync is on, incoming time code and clock; events tagged -2 came back
    // from the processor one block late. It first carries out the receive
    // resets that other threads requested. The output hook appends clock and
    // time code when sending them is on.
    void OnMIDIInput(double inputTime, const Core::IConstVector<MIDI::IConstMIDIEvent>& events,
                     int frames) override;
    void OnMIDIOutput(MIDI::IMIDITarget& output, int frames) override;

    // --- The setup record ("audio-midi-setup.xml", root "Config") ----------------------

    static constexpr const char* kSettingsFileName = "audio-midi-setup.xml";
    static constexpr const char* kSettingsRootName = "Config";
    static constexpr const char* kDamagedSettingsSuffix = ".damaged";
    // Stored channel-map counts above this are refused.
    static constexpr int kMaxSettingsMapCount = 1024;

    enum ESettingsFileStatus : int
    {
        kSettingsOK = 0,
        // Load: no file at the path (nothing changed).
        kSettingsMissing,
        // Load: not an XML document with a root element (nothing changed). The
        // file is moved aside to its path + kDamagedSettingsSuffix (replacing an
        // older such copy), so the next save does not overwrite what it held.
        kSettingsUnreadable,
        // Load: read, but a counted key was missing or a value was refused;
        // everything valid was applied.
        kSettingsIncomplete,
        // Save: the record could not be written whole (no file written).
        kSettingsWriteFailed,
        // Save: the file could not be written; the previous one is untouched.
        kSettingsSaveFailed,
    };

    // GUI thread. Every key of the record in order; false when a write failed
    // or a MIDI mode is outside 0-2.
    bool WriteSettings(Serialization::IWriteDataStream& out);
    // GUI thread. Closes the session, applies what the stream holds and
    // reopens and restarts as before. A sample rate that is not a finite
    // number above 0, a tempo that is negative or not finite, or a map count
    // outside 0..kMaxSettingsMapCount is not applied (the previous value
    // stays). True only when the eleven counted keys were all read and valid.
    bool ReadSettings(const Serialization::IReadDataStream& in);
    // The record as a whole file: written to a temporary file beside `path`
    // and renamed into place, so a failed save keeps the old file (one log
    // line says why).
    ESettingsFileStatus SaveSettingsFile(const char* path);
    ESettingsFileStatus LoadSettingsFile(const char* path);

    // --- Configuration (GUI thread) ------------------------------------------------------

    int GetSubSystemIndex() const { return m_subSystemIndex; }
    const char* GetSubSystemName() const { return m_subSystemName.GetString(); }
    int GetInputDeviceIndex() const { return m_inputDeviceIndex; }
    int GetOutputDeviceIndex() const { return m_outputDeviceIndex; }
    // What the engine runs on: the sub-system of the last resolution (the Linux
    // default included) and the open devices' places in its list; the stored
    // indices while no device is open. -1 for none.
    int GetActiveSubSystemIndex() const;
    int GetActiveInputDeviceIndex() const;
    int GetActiveOutputDeviceIndex() const;
    const char* GetInputDeviceName() const { return m_inputDeviceName.GetString(); }
    const char* GetOutputDeviceName() const { return m_outputDeviceName.GetString(); }
    int GetIOConfigurationIndex() const { return m_ioConfigurationIndex; }
    // Device channel of processor input (output) `index`; -1 outside the map.
    int GetInputChannelMap(int input);
    int GetOutputChannelMap(int output);
    // Frames as stored (a value below 1 or above kMaxBufferSize opens sessions
    // at a usable size: the device's preferred one, else kDefaultBufferSize).
    int GetBufferSize() const { return m_bufferSize; }
    double GetSampleRate() const { return m_sampleRate; }
    double GetTempo() const;
    int GetTimeSigTop() const;
    int GetTimeSigBottom() const;
    // What GetEstimatedIOLatency answers while no device runs: no figure to show.
    static constexpr double kNoEstimatedIOLatency = -1.0;
    // The running device's input + output latency in milliseconds (never below 0);
    // kNoEstimatedIOLatency (negative) while no device runs: no session, the
    // timer-driven stand-in, or a session that is not running.
    double GetEstimatedIOLatency();
    bool IsSessionRunning();
    // What runs: kNotRunning, kDeviceRunning (an audio device's session) or the
    // timer-driven stand-in, no audio device being open: kRunningSilently while JACK
    // lists devices, else kRunningWithoutJack (no JACK server was found).
    enum ERunningState
    {
        kNotRunning = 0,
        kDeviceRunning = 1,
        kRunningSilently = 2,
        kRunningWithoutJack = 3
    };
    int GetRunningState();
    IO::IAudioSession* GetSession() const { return m_session; }
    IO::IAudioDevice* GetInputDevice() const { return m_inputDevice; }
    IO::IAudioDevice* GetOutputDevice() const { return m_outputDevice; }
    int GetMIDIInputsMode() const { return m_midiInputsMode; }
    int GetMIDIOutputsMode() const { return m_midiOutputsMode; }
    // False outside the flags.
    bool IsMIDIInputActive(int index) const;
    bool IsMIDIOutputActive(int index) const;
    // Names of the selected devices in mode 2, ";"-separated, ";" in a name as "_".
    const char* GetMIDIInputsList() const { return m_midiInputsList.GetString(); }
    const char* GetMIDIOutputsList() const { return m_midiOutputsList.GetString(); }
    virtual Plugin::IMIDIActionTriggerSetting& GetTapTempoSetting() { return m_tapTempoSetting; }

    // The names the settings file stores: kept as they are, used when the
    // index does not resolve; nothing reopens.
    void SetSubSystemName(const char* name) { m_subSystemName = name != nullptr ? name : ""; }
    void SetInputDeviceName(const char* name) { m_inputDeviceName = name != nullptr ? name : ""; }
    void SetOutputDeviceName(const char* name) { m_outputDeviceName = name != nullptr ? name : ""; }

    // Setters that change what the session was built from close it, apply the
    // change, reopen it when one was open and start again when it ran.
    // Equal values change nothing and fire nothing.
    void SetBufferSize(int frames);
    void SetSampleRate(double hz);
    // New map entries are -1; existing ones stay.
    void SetIOConfigurationIndex(int index);
    // Forgets the sub-system name and both devices.
    void SetSubSystemIndex(int index);
    // Forgets the device name and sets the map to the identity; a sub-system
    // without separate input and output devices takes it for output too.
    void SetInputDeviceIndex(int index);
    void SetOutputDeviceIndex(int index);
    // Entries outside the map are ignored; reopens only when the channel
    // count the session needs changes.
    void SetInputChannelMap(int input, int channel);
    void SetOutputChannelMap(int output, int channel);
    // Fire their events every time (no lock; single values).
    void SetTempo(double bpm);
    void SetTimeSigTop(int top);
    void SetTimeSigBottom(int bottom);
    // 0 none, 1 all, 2 selection; reopens the MIDI ports when a session is
    // open or the engine runs.
    void SetMIDIInputsMode(int mode);
    void SetMIDIOutputsMode(int mode);
    // Index outside the flags: nothing.
    void SetMIDIInputActive(int index, bool active);
    void SetMIDIOutputActive(int index, bool active);
    void UpdateMIDIInputsList();
    void UpdateMIDIOutputsList();

    // --- Faces and events ------------------------------------------------------------

    Plugin::IAudioEngineControl& GetEngineControl() { return m_engineControl; }
    Plugin::ITransportControl& GetTransportControl() { return m_engineControl; }
    CProcessorAudioIOCallback& GetAudioCallback() { return m_audioCallback; }
    Core::IEventProvider& GetRunningChangedEvent() { return m_runningChanged; }
    Core::IEventProvider& GetDevicesChangedEvent() { return m_devicesChanged; }
    Core::IEventProvider& GetTempoChangedEvent() { return m_tempoChanged; }
    Core::IEventProvider& GetTimeSignatureChangedEvent() { return m_timeSignatureChanged; }
    Core::IEventProvider& GetSampleRateChangedEvent() { return m_sampleRateChanged; }
    Core::IEventProvider& GetBufferSizeChangedEvent() { return m_bufferSizeChanged; }
    Core::IEventProvider& GetSyncSettingsChangedEvent() { return m_syncSettingsChanged; }
    // Fired when a rate or buffer size set through SetSampleRate or SetBufferSize
    // was not taken by the device, or when the device did not start;
    // GetRefusedChoiceText says what and what runs.
    Core::IEventProvider& GetChoiceRefusedEvent() { return m_choiceRefused; }
    const char* GetRefusedChoiceText() const { return m_refusedChoice.GetString(); }
    // Fired (GUI thread) when the running device stopped by itself and could not be
    // opened again, and when a JACK device cannot open because PortAudio's JACK
    // client lost its server earlier in this run; GetDeviceLostText says what
    // happened and what the user can do.
    Core::IEventProvider& GetDeviceLostEvent() { return m_deviceLost; }
    const char* GetDeviceLostText() const { return m_deviceLostText.GetString(); }
    // Whether the open session is the timer-driven one.
    bool IsOnDummySession() const { return m_session != nullptr && m_sessionIsDummy; }

    // Where the engine reports what it changed on its own (a buffer size it
    // could not use, a rate it adopted, a device it could not open); not
    // owned, null for standard error.
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

private:
    friend class CEngineControl;

    // The state a setter restores around its change.
    struct SReconfigure
    {
        bool wasRunning;
        bool wasOpen;
    };
    SReconfigure BeginReconfigure() const;
    void EndReconfigure(const SReconfigure& state);
    void StartRunning();
    void SetRunning(bool running);

    void ApplyInputDeviceIndex(int index);
    void ApplyOutputDeviceIndex(int index);
    // The identity over `count` channels.
    static void SetIdentity(Core::TDynamicVector<int>& map, int count);
    void ReopenForChannelMap(bool input);
    // Open channels for a map: the highest entry + 1 (at least 1), at most `available`.
    static int ChannelsForMap(const Core::TDynamicVector<int>& map, int available);
    // A device session, with the retry at the device's own rate.
    IO::IAudioSession* OpenDeviceSession(IO::IAudioSubSystem& subSystem);
    IO::IAudioSession* MakeDummySession();
    static bool IsUsableBufferSize(int frames);
    // The stored size when usable, else the first device's usable preferred
    // size or kDefaultBufferSize (reported once).
    int UsableBufferSize(IO::IAudioDevice* first, IO::IAudioDevice* second);
    bool IsDefaultSubSystemChoice() const;
    void OnDeviceChanged();
    void Log(int level, const char* text);
    // One line for a record value that ReadSettings did not apply.
    void LogRefused(const char* key);

    // Receive resets asked for by other threads, done by the audio thread at
    // its next block (bits of kResetClock, kResetMTC, kResetSession).
    static constexpr unsigned kResetClock = 1u;
    static constexpr unsigned kResetMTC = 2u;
    static constexpr unsigned kResetSession = 4u;
    void RequestReceiveReset(unsigned what) { m_receiveResets.fetch_or(what, std::memory_order_acq_rel); }
    void ApplyReceiveResets();
    // The input passes (audio thread); times in samples.
    void TapTempoPass(const Core::IConstVector<MIDI::IConstMIDIEvent>& events, double blockStart,
                      double rate);
    void TransportControlPasses(const Core::IConstVector<MIDI::IConstMIDIEvent>& events);
    void TimeCodePass(const Core::IConstVector<MIDI::IConstMIDIEvent>& events, double blockStart,
                      double rate);
    void ClockPass(const Core::IConstVector<MIDI::IConstMIDIEvent>& events, double blockStart, double rate);
    void OnTimeCodeSysExEnd(const MIDI::IConstMIDIEvent& event);
    void OnTimeCodeQuarterFrame(const MIDI::IConstMIDIEvent& event, double blockStart);
    void ReadTempoText();
    // The tempo that a pass found: stored, then the tempo-changed event.
    void ApplyReceivedTempo(double bpm);
    // Samples that an event came late: the previous block for one the processor returned.
    int LatencyOf(const MIDI::IConstMIDIEvent& event) const;

    CEngineControl m_engineControl{*this};
    Core::TCommand<CAudioMIDIEngine> m_deviceChangedCommand{this, &CAudioMIDIEngine::OnDeviceChanged};
    CProcessorAudioIOCallback m_audioCallback;
    Plugin::IAudioProcessor* m_processor = nullptr;
    int m_ioConfigurationIndex = -1;
    int m_subSystemIndex = -1;
    Core::CCharString m_subSystemName;
    Core::CCharString m_inputDeviceName{kDefaultInputDeviceName};
    Core::CCharString m_outputDeviceName{kDefaultOutputDeviceName};
    int m_inputDeviceIndex = -1;
    int m_outputDeviceIndex = -1;
    int m_bufferSize = kDefaultBufferSize;
    double m_sampleRate = kDefaultSampleRate;
    Plugin::CMIDIActionTriggerSetting m_tapTempoSetting;
    Plugin::CMIDICCSetting m_playControlSetting;
    Plugin::CMIDICCSetting m_recordControlSetting;
    Plugin::CMIDIActionTriggerSetting m_rewindControlSetting;
    int m_midiInputsMode = 1;
    std::vector<bool> m_midiInputFlags;
    int m_midiOutputsMode = 0;
    std::vector<bool> m_midiOutputFlags;
    Core::CCharString m_midiInputsList;
    Core::CCharString m_midiOutputsList;
    std::atomic<bool> m_running{false};
    IO::IAudioSession* m_session = nullptr;
    System::CMTEventProvider m_runningChanged;
    System::CMTEventProvider m_devicesChanged;
    System::CMTEventProvider m_tempoChanged;
    System::CMTEventProvider m_timeSignatureChanged;
    Core::CEventProvider m_sampleRateChanged;
    Core::CEventProvider m_bufferSizeChanged;
    std::atomic<bool> m_midiClockSync{false};
    std::atomic<bool> m_mtcSync{false};
    std::atomic<bool> m_midiClockSend{false};
    std::atomic<bool> m_mtcSend{false};
    System::CMTEventProvider m_syncSettingsChanged;
    IO::IAudioDevice* m_inputDevice = nullptr;
    IO::IAudioDevice* m_outputDevice = nullptr;
    Core::TCommand<CAudioMIDIEngine> m_restartCommand{this, &CAudioMIDIEngine::RestartAfterReset};
    GUI::CMainThreadInvoker m_invoker;
    std::atomic<int> m_restartPending{0};

    IO::IAudioSystem& m_audioSystem;
    MIDIIO::IMIDISystem& m_midiSystem;
    Core::IMessageLog* m_log = nullptr;

    // Receiving (audio thread) and sending (audio thread; reset while no session runs).
    CMIDIReceiveState m_receive;
    std::atomic<unsigned> m_receiveResets{kResetSession};
    MIDI::MIDIClockSenderState m_clockSender;
    MIDI::MTCSenderState m_mtcSender;
    // The MIDI sessions the engine owns (also listed in the audio callback).
    CMIDIInputSessions m_openMIDIInputs;
    CMIDIOutputSessions m_openMIDIOutputs;
    // Set when the sub-system came from the Linux defaults, not from the settings.
    bool m_subSystemIsSystemDefault = false;
    // The sub-system the last resolution gave (-1: none).
    int m_resolvedSubSystemIndex = -1;
    int DevicePlace(IO::IAudioDevice* device, int storedIndex) const;
    void AdoptSessionBufferSize(IO::IAudioSession& session);
    void RefuseChoice(const char* text);
    void ReportDeviceLost(const char* text);
    // A device session did not open: whether PortAudio's JACK client lost its server.
    void ReportUnreachableJack(IO::IAudioSubSystem& subSystem);
    Core::CEventProvider m_choiceRefused;
    Core::CCharString m_refusedChoice;
    Core::CEventProvider m_deviceLost;
    Core::CCharString m_deviceLostText;
    int m_deviceLostReports = 0;
    bool m_sessionIsDummy = false;
    // Set while a restart reopens a device that stopped by itself: a device that
    // does not open is replaced by the timer-driven session.
    bool m_dummyWhenDeviceFails = false;
    // The rate and buffer size are the user's own (read from the settings or set
    // through SetSampleRate / SetBufferSize), not the written defaults: only then
    // does adopting the device's own say so.
    bool m_sampleRateChosen = false;
    bool m_bufferSizeChosen = false;
    // One report per stored buffer size that cannot open a session.
    bool m_bufferSizeReported = false;
    DSP::CProcessInfo m_noProcessInfo;
};

} // namespace Orvel::Audio::Engine
