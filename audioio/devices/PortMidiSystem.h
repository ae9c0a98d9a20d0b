#pragma once

// The MIDI catalogue over PortMidi: one device per PortMidi device id, then
// one device per device of an extra audio sub-system (the network device's),
// made by a factory that the system owns the results of.
//
// Sessions move PortMidi events (a 32-bit message and a millisecond time
// stamp) to and from the framework's events through a buffer allocated once
// at opening. Their PortMidi stream calls go through CPortMidiCalls, so that
// the event path can be driven without a MIDI port.

#include "audioio/devices/MIDIIO.h"
#include "core/strings/CharString.h"
#include "core/base/CollectionViews.h"

#include <portmidi.h>

#include <functional>
#include <memory>

namespace Orvel::Audio::MIDIIO
{

// Whether the event is one chunk of a system-exclusive message: at least one
// byte, each below 0x80 or a start (0xF0) or end (0xF7) byte.
bool IsSysExMIDIEvent(const MIDI::IConstMIDIEvent& event);

// A device name made valid UTF-8: valid UTF-8 is kept; otherwise the name is
// read as Latin-1, the 8-bit text of older drivers; a name that is neither
// (C1 control bytes, which Latin-1 names never hold but cut or broken UTF-8
// does) keeps its valid sequences and has every invalid one replaced by U+FFFD.
void MakeValidUtf8Name(const char* name, Core::CCharString& out);

// The PortMidi stream calls of a session.
struct CPortMidiCalls
{
    int (*read)(PortMidiStream* stream, PmEvent* buffer, int32_t length);
    PmError (*write)(PortMidiStream* stream, PmEvent* buffer, int32_t length);
    PmError (*poll)(PortMidiStream* stream);
    PmError (*close)(PortMidiStream* stream);

    // PortMidi's own functions.
    static const CPortMidiCalls& Real();
};

class CMIDISession : public virtual IMIDIInputSession, public virtual IMIDIOutputSession
{
public:
    // Takes the open stream (closed on destruction; may be null); `timeProvider`
    // is not owned. A buffer size below 1 reads and writes event by event.
    CMIDISession(PortMidiStream* stream, int bufferSize, ITimeProvider* timeProvider,
                 const CPortMidiCalls& calls = CPortMidiCalls::Real());
    CMIDISession(const CMIDISession&) = delete;
    CMIDISession& operator=(const CMIDISession&) = delete;
    ~CMIDISession() override;

    // Seconds: 0 without a stream, else the provider's time, else PortTime's clock.
    double GetTime() override;

    bool IsQueueEmpty() override;
    bool ReadEvent(MIDI::IMIDIEvent& event) override;
    int ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events) override;

    bool IsNetworkOutput() override { return false; }
    // False without a stream, for an event of more than 4 bytes, or when PortMidi refuses it.
    bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
    // Sent in chunks of at most the buffer size, one write per chunk; a chunk
    // holding an event of more than 4 bytes is refused whole and sending stops
    // there. True when every chunk was written (and for an empty list).
    bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override;

    // The time procedure handed to PortMidi: the provider's time in whole milliseconds.
    static PmTimestamp ProviderTimeProc(void* timeProvider);

private:
    PortMidiStream* m_stream;
    std::unique_ptr<PmEvent[]> m_buffer;
    int m_bufferSize;
    ITimeProvider* m_timeProvider;
    CPortMidiCalls m_calls;
};

class CMIDIDevice : public virtual IMIDIDevice
{
public:
    CMIDIDevice() = default;
    CMIDIDevice(const CMIDIDevice&) = default;
    CMIDIDevice& operator=(const CMIDIDevice&) = default;
    ~CMIDIDevice() override = default;

    // Binds to PortMidi device `id`; without information the device has no name
    // and is neither input nor output.
    void Init(int id);

    const char* GetName() override;
    const char* GetInterfaceName() override;
    int GetIndex() override { return m_id; }
    bool IsInput() override;
    bool IsOutput() override;
    IMIDIInputSession* OpenInput(int bufferSize, ITimeProvider* timeProvider) override;
    IMIDIOutputSession* OpenOutput(int bufferSize, ITimeProvider* timeProvider, double latencyMs) override;

    // Why the last open failed, as one line; empty after a success.
    const char* GetLastError() const { return m_lastError.GetString(); }

private:
    void SetOpenError(const char* direction, const char* reason);

    const PmDeviceInfo* m_info = nullptr;
    int m_id = -1;
    Core::CCharString m_name;
    Core::CCharString m_lastError;
};

class CMIDISystem : public virtual IMIDISystem
{
public:
    // Makes the MIDI device that travels with a device of the extra sub-system.
    using CDeviceFactory = std::function<IMIDIDevice*(IO::IAudioDevice& audioDevice)>;

    // `extraSubSystem` (not owned) and `makeDevice` may be empty.
    explicit CMIDISystem(IO::IAudioSubSystem* extraSubSystem = nullptr, CDeviceFactory makeDevice = {});
    CMIDISystem(const CMIDISystem&) = delete;
    CMIDISystem& operator=(const CMIDISystem&) = delete;
    ~CMIDISystem() override;

    // The extra devices are listed even when PortMidi does not start; the
    // answer is whether it did.
    bool Init() override;
    bool Terminate() override;
    bool IsInitialized() override { return m_initialized; }
    Core::IVector<IMIDIDevice>& GetDevices() override { return m_allView; }
    Core::IVector<IMIDIDevice>& GetInputDevices() override { return m_inputView; }
    Core::IVector<IMIDIDevice>& GetOutputDevices() override { return m_outputView; }

    // Why PortMidi did not start, as one line; empty once it has.
    const char* GetLastError() const { return m_lastError.GetString(); }

private:
    using CPointers = Core::TDynamicVector<IMIDIDevice*>;
    using CView = Core::TVectorAdapter<IMIDIDevice*, IMIDIDevice, CPointers,
                                       Core::TPointerToRefConverter<IMIDIDevice, IMIDIDevice>>;

    void DeleteExtraDevices();

    bool m_initialized = false;
    // The lists hold devices made here since Init, after the PortMidi ones.
    bool m_listed = false;
    IO::IAudioSubSystem* m_extraSubSystem;
    CDeviceFactory m_makeDevice;
    Core::TDynamicVector<CMIDIDevice> m_devices;
    int m_portMidiCount = 0;
    CPointers m_all;
    CPointers m_inputs;
    CPointers m_outputs;
    CView m_allView{m_all};
    CView m_inputView{m_inputs};
    CView m_outputView{m_outputs};
    Core::CCharString m_lastError;
};

} // namespace Orvel::Audio::MIDIIO
