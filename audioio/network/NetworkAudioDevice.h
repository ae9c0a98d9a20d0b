#pragma once

// The network as an audio and MIDI device: one more audio sub-system,
// "Network Audio", with one device. Opening it runs a network audio session
// (NetworkAudioSession.h) whose inputs are what senders stream to this
// program's TCP server and whose outputs a send filter streams to another
// program. The device holds the settings of both directions and saves and
// restores them as named values in the engine's settings file.
//
// The sub-system and its device live for the whole process. Settings belong
// to the GUI thread (and to the session when it starts); the open flag and
// the MIDI slots are atomics, read by the session's processing worker.

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/MIDIIO.h"
#include "core/threads/EventProvider.h"
#include "serialization/DataStream.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

class CNetworkAudioSubSystem;
class CNetworkMIDISession;

// The ports a device listens on and sends to when nothing else is set.
inline constexpr int kDefaultServerPort = 8080;
inline constexpr int kDefaultClientPort = 8081;

// The program's file name (after the last path separator) with every ".exe"
// removed, followed by " Server".
std::string MakeDefaultNetworkDeviceName(const std::string& programPath);
// The same for this process (its executable), computed once.
const std::string& GetDefaultNetworkDeviceName();

class CNetworkAudioDevice;

// Shows the device's settings dialog modally over the parent window (may be null).
// The dialog lives in the application, which this layer may not include: the
// application registers it at start. GUI thread only.
using NetworkControlPanelHook = void (*)(CNetworkAudioDevice& device, void* parentWindow);
// Answers the previous hook; null removes it.
NetworkControlPanelHook SetNetworkControlPanelHook(NetworkControlPanelHook hook);

class CNetworkAudioDevice : public virtual IAudioDevice, public virtual Serialization::ISerializable
{
public:
    static constexpr int kChannels = 32;

    // `owner` may be null (a device outside the process's sub-system).
    explicit CNetworkAudioDevice(CNetworkAudioSubSystem* owner = nullptr);
    CNetworkAudioDevice(const CNetworkAudioDevice&) = delete;
    CNetworkAudioDevice& operator=(const CNetworkAudioDevice&) = delete;
    ~CNetworkAudioDevice() override = default;

    // IAudioDevice
    bool Refresh() override { return true; }
    const char* GetName() override { return "Vantrel Slave"; }
    int GetIndex() override { return 0; }
    IAudioSubSystem* GetSubSystem() override;
    int GetInputChannelsCount() override { return kChannels; }
    // "Input 1" .. "Input 32"; "None" beyond.
    const char* GetInputChannelName(int channel) override;
    // 32 with the client on, else 0.
    int GetOutputChannelsCount() override { return m_clientEnabled ? kChannels : 0; }
    const char* GetOutputChannelName(int channel) override;
    bool HasControlPanel() override { return true; }
    // Runs the settings dialog modally over the parent through the hook the
    // application registered; without one nothing is shown. Answers 0.
    int ShowControlPanel(void* parentWindow) override;
    bool HasPreferredBufferSize() override { return m_offersBufferSize; }
    int GetPreferredBufferSize() override { return m_bufferSize; }
    bool IsSampleRateSupported(double) override { return true; }
    // Any rate: the server resamples what the senders send.
    double GetDefaultSampleRate() override { return 0.0; }
    IAudioSession* OpenSession(double sampleRate, int bufferSize, int inputChannels,
                               int outputChannels) override;
    Serialization::ISerializable* GetSerializable() override { return this; }
    Core::IEventProvider* GetChangeEvent() override { return &m_changed; }

    // ISerializable: the settings record ("displayName" ... "clientAudioCompression").
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Keys that cannot be read keep their values, unless the record holds none
    // of the keys at all: then every setting takes its empty-record value and
    // the result is false. A port outside 1 to 65535 is refused with a line on
    // standard error, and that port takes its default (kDefaultServerPort,
    // kDefaultClientPort).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // Settings.
    const std::string& GetDisplayName() const { return m_displayName; }
    void SetDisplayName(std::string name) { m_displayName = std::move(name); }
    int GetBufferSize() const { return m_bufferSize; }
    // Stored only while the device offers a preferred buffer size.
    void SetBufferSize(int frames);
    bool GetDriftCompensation() const { return m_driftCompensation; }
    // Stored only while the device offers drift compensation.
    void SetDriftCompensation(bool on);
    bool IsServerLocal() const { return m_localServer; }
    void SetServerLocal(bool local) { m_localServer = local; }
    int GetServerPort() const { return m_serverPort; }
    void SetServerPort(int port) { m_serverPort = port; }
    // 0 fast, 1 medium, 2 best.
    int GetServerResamplingQuality() const { return m_resamplingQuality; }
    void SetServerResamplingQuality(int quality) { m_resamplingQuality = quality; }
    bool IsServerUPnPEnabled() const { return m_upnpEnabled; }
    void SetServerUPnPEnabled(bool on) { m_upnpEnabled = on; }
    bool IsClientEnabled() const { return m_clientEnabled; }
    void SetClientEnabled(bool on) { m_clientEnabled = on; }
    bool IsClientLocal() const { return m_localClient; }
    void SetClientLocal(bool local) { m_localClient = local; }
    const std::string& GetClientHostName() const { return m_clientHostName; }
    void SetClientHostName(std::string host) { m_clientHostName = std::move(host); }
    int GetClientPort() const { return m_clientPort; }
    void SetClientPort(int port) { m_clientPort = port; }
    // The index of the send filter's "Compression" list.
    int GetClientAudioCompression() const { return m_compression; }
    void SetClientAudioCompression(int compression) { m_compression = compression; }
    void NotifySettingsChanged() { m_changed.Notify(); }

    // Capabilities; no operation of this system turns them on.
    void SetOffersPreferredBufferSize(bool offers) { m_offersBufferSize = offers; }
    void SetOffersDriftCompensation(bool offers) { m_offersDriftCompensation = offers; }
    bool OffersDriftCompensation() const { return m_offersDriftCompensation; }

    // Set while a session of this device runs; any thread.
    bool IsOpen() const { return m_open.load(); }
    void SetOpen(bool open) { m_open.store(open); }

    // The network MIDI sessions that receive the input stream's MIDI and feed
    // the output stream's. A new session replaces the one in its slot; a
    // session clears its slot when it goes (only when it is still the one there).
    void SetMIDIInputTarget(CNetworkMIDISession* session) { m_midiInput.store(session); }
    void SetMIDIOutputSource(CNetworkMIDISession* session) { m_midiOutput.store(session); }
    void ClearMIDIInputTarget(CNetworkMIDISession* session);
    void ClearMIDIOutputSource(CNetworkMIDISession* session);
    CNetworkMIDISession* GetMIDIInputTarget() const { return m_midiInput.load(); }
    CNetworkMIDISession* GetMIDIOutputSource() const { return m_midiOutput.load(); }

private:
    void ResetToEmptyRecord();

    CNetworkAudioSubSystem* m_owner;
    std::string m_displayName;
    int m_bufferSize = 0;
    bool m_driftCompensation = false;
    bool m_localServer = true;
    int m_serverPort = kDefaultServerPort;
    int m_resamplingQuality = 0;
    bool m_upnpEnabled = false;
    bool m_clientEnabled = true;
    bool m_localClient = true;
    std::string m_clientHostName = "localhost";
    int m_clientPort = kDefaultClientPort;
    int m_compression = 1;

    bool m_offersBufferSize = false;
    bool m_offersDriftCompensation = false;
    Core::CEventProvider m_changed;
    std::atomic<bool> m_open = false;
    std::atomic<CNetworkMIDISession*> m_midiInput = nullptr;
    std::atomic<CNetworkMIDISession*> m_midiOutput = nullptr;
    std::vector<std::string> m_inputNames;
    std::vector<std::string> m_outputNames;
};

class CNetworkAudioSubSystem : public virtual IAudioSubSystem
{
public:
    CNetworkAudioSubSystem();
    CNetworkAudioSubSystem(const CNetworkAudioSubSystem&) = delete;
    CNetworkAudioSubSystem& operator=(const CNetworkAudioSubSystem&) = delete;
    ~CNetworkAudioSubSystem() override = default;

    const char* GetName() override { return "Network Audio"; }
    Core::IVector<IAudioDevice>& GetDevices() override { return m_devices; }
    bool AllowsSeparateInputAndOutput() override { return false; }
    IAudioDevice* GetDefaultInputDevice() override { return m_devices.GetCount() ? &m_devices.GetAt(0) : nullptr; }
    IAudioDevice* GetDefaultOutputDevice() override { return GetDefaultInputDevice(); }
    // False without an input; true when the output is absent or the same
    // device; otherwise whether both report the same index.
    bool IsFormatSupported(IAudioDevice* input, IAudioDevice* output, double sampleRate) override;
    // A session of the sub-system's devices at the given devices' indices;
    // null without an input device.
    IAudioSession* OpenSession(IAudioDevice* input, IAudioDevice* output, double sampleRate, int bufferSize,
                               int inputChannels, int outputChannels) override;

    CNetworkAudioDevice& GetDevice() { return *m_device; }

private:
    std::unique_ptr<CNetworkAudioDevice> m_device;
    std::vector<CNetworkAudioDevice*> m_list;
    Core::TVectorAdapter<CNetworkAudioDevice*, IAudioDevice, std::vector<CNetworkAudioDevice*>,
                         Core::TPointerToRefConverter<CNetworkAudioDevice, IAudioDevice>>
        m_devices{m_list};
};

// The process's sub-system, created on first use (thread-safe) and destroyed at exit.
CNetworkAudioSubSystem& GetNetworkAudioSubSystem();

// Makes the engine's catalogues list the network sub-system after the host
// APIs and its MIDI device with the local MIDI ports. Call before the first
// use of the catalogues; false afterwards.
bool RegisterNetworkAudioSubSystem();

} // namespace Orvel::Audio::IO
