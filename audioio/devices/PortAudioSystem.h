#pragma once

// The audio catalogue over PortAudio: every host API (ALSA, JACK, ...) is one
// sub-system, every PortAudio device one device of its host API's sub-system,
// and an extra sub-system (the network device's) may follow the host APIs.
//
// A PortAudio device appears twice: in its sub-system's list and in the
// system's all-devices list; both objects answer alike. The objects point at
// PortAudio's own information records, which stay valid until PortAudio is
// terminated; the lists are refilled by the next Init.
//
// Linux has no ASIO or WASAPI host API: the driver-only queries (channel
// names, control panel, preferred buffer size, refresh) answer null, 0 or
// false, and no host-specific stream record is attached.
//
// GUI thread only; no locks.

#include "audioio/devices/AudioIO.h"
#include "audioio/devices/JackClients.h"
#include "core/base/CollectionViews.h"
#include "core/strings/CharString.h"

#include <portaudio.h>

namespace Orvel::Audio::IOPortAudioImpl
{

class CAudioSubSystem;

class CAudioDevice : public virtual IO::IAudioDevice
{
public:
    CAudioDevice() = default;
    CAudioDevice(const CAudioDevice&) = default;
    CAudioDevice& operator=(const CAudioDevice&) = default;
    ~CAudioDevice() override = default;

    // Binds to PortAudio device `index` (its information is null when PortAudio
    // has none) and to the owning sub-system (null when not listed).
    void Init(int index, CAudioSubSystem* owner);
    // Forgets PortAudio's record once PortAudio has freed it; the index and
    // the owner stay, and the device answers like one without information.
    void Unbind() { m_info = nullptr; }

    bool Refresh() override { return false; }
    const char* GetName() override;
    int GetIndex() override { return m_index; }
    IO::IAudioSubSystem* GetSubSystem() override;
    int GetInputChannelsCount() override;
    const char* GetInputChannelName(int) override { return nullptr; }
    int GetOutputChannelsCount() override;
    const char* GetOutputChannelName(int) override { return nullptr; }
    bool HasControlPanel() override { return false; }
    int ShowControlPanel(void*) override { return 0; }
    bool HasPreferredBufferSize() override { return false; }
    int GetPreferredBufferSize() override { return 0; }
    bool IsSampleRateSupported(double sampleRate) override;
    double GetDefaultSampleRate() override { return m_info ? m_info->defaultSampleRate : 0.0; }
    IO::IAudioSession* OpenSession(double sampleRate, int bufferSize, int inputChannels,
                                   int outputChannels) override;
    Serialization::ISerializable* GetSerializable() override { return nullptr; }
    Core::IEventProvider* GetChangeEvent() override { return nullptr; }

    const PaDeviceInfo* GetInfo() const { return m_info; }

private:
    const PaDeviceInfo* m_info = nullptr;
    int m_index = -1;
    CAudioSubSystem* m_owner = nullptr;
};

class CAudioSubSystem : public virtual IO::IAudioSubSystem
{
public:
    CAudioSubSystem() = default;
    // Copies point at the same host API; their devices still name the original
    // as owner until the copy is bound again.
    CAudioSubSystem(const CAudioSubSystem& other);
    CAudioSubSystem& operator=(const CAudioSubSystem& other);
    ~CAudioSubSystem() override = default;

    // Binds to host API `index` and lists its devices in the host API's order.
    void Bind(int index);
    // Forgets PortAudio's records (its own and its devices') once PortAudio has freed them.
    void Unbind();

    const char* GetName() override;
    Core::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }
    bool AllowsSeparateInputAndOutput() override;
    IO::IAudioDevice* GetDefaultInputDevice() override;
    IO::IAudioDevice* GetDefaultOutputDevice() override;
    bool IsFormatSupported(IO::IAudioDevice* input, IO::IAudioDevice* output, double sampleRate) override;
    IO::IAudioSession* OpenSession(IO::IAudioDevice* input, IO::IAudioDevice* output, double sampleRate,
                                   int bufferSize, int inputChannels, int outputChannels) override;

    int GetHostApiIndex() const { return m_index; }
    const PaHostApiInfo* GetInfo() const { return m_info; }
    // Why the last OpenSession failed, as one line; empty after a success.
    const char* GetLastError() const { return m_lastError.GetString(); }

private:
    // The listed device with PortAudio's global index, or null.
    IO::IAudioDevice* FindByGlobalIndex(int index);
    // Whether this is JACK's host API: nothing of it may be asked of PortAudio once
    // the process is done with JACK for the run (JackClients.h).
    bool IsJack() const { return m_info != nullptr && m_info->type == paJACK; }

    int m_index = -1;
    const PaHostApiInfo* m_info = nullptr;
    Core::Vector<IO::IAudioDevice, CAudioDevice> m_devices;
    Core::CCharString m_lastError;
};

class CAudioSystem : public virtual IO::IAudioSystem
{
public:
    // `extraSubSystem` (not owned, may be null) is listed after the host APIs
    // once PortAudio has started.
    explicit CAudioSystem(IO::IAudioSubSystem* extraSubSystem = nullptr);
    CAudioSystem(const CAudioSystem&) = delete;
    CAudioSystem& operator=(const CAudioSystem&) = delete;
    // Terminates PortAudio when still initialised.
    ~CAudioSystem() override;

    bool Init() override;
    // The lists keep their objects, which then answer like objects without
    // information: PortAudio frees the records they pointed at. When PortAudio
    // holds a JACK client whose server has gone away, PortAudio is left running
    // (closing that client would crash) and the lists are let go all the same.
    bool Terminate() override;
    bool IsInitialized() override { return m_initialized; }
    // PortAudio lists JACK's clients only when it starts: compares the JACK host
    // API's devices with the clients that have audio ports now (PortAudio's own
    // client left out). False while PortAudio must be left running (see Terminate).
    bool IsListOutdated() override;
    // The JACK clients with audio ports (PortAudio's own client left out), read
    // through the process's watch client, against the JACK host API's devices.
    IO::SDeviceListChanges GetListChanges() override;
    Core::IVector<IO::IAudioSubSystem>& GetSubSystems() override { return m_subSystemsView; }
    Core::IVector<IO::IAudioDevice>& GetDevices() override { return m_devices; }

    // Why PortAudio did not start, as one line; empty once it has.
    const char* GetLastError() const { return m_lastError.GetString(); }

private:
    using CSubSystemPointers = Core::TDynamicVector<IO::IAudioSubSystem*>;

    // PortAudio's host APIs include JACK's: PortAudio holds a libjack client.
    bool HoldsJackClient() const;
    // Nothing stops PortAudio from using or closing its JACK client: the process is not
    // done with JACK for the run, and the server under PortAudio's client answers.
    bool IsJackUsable(IO::EJackAsk ask) const;

    bool m_initialized = false;
    IO::IAudioSubSystem* m_extraSubSystem;
    Core::Vector<IO::IAudioSubSystem, CAudioSubSystem> m_subSystems;
    CSubSystemPointers m_subSystemPointers;
    Core::TVectorAdapter<IO::IAudioSubSystem*, IO::IAudioSubSystem, CSubSystemPointers,
                         Core::TPointerToRefConverter<IO::IAudioSubSystem, IO::IAudioSubSystem>>
        m_subSystemsView{m_subSystemPointers};
    Core::Vector<IO::IAudioDevice, CAudioDevice> m_devices;
    Core::CCharString m_lastError;
};

} // namespace Orvel::Audio::IOPortAudioImpl
