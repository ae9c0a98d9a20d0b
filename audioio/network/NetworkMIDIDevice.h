#pragma once

// MIDI inside the network audio stream, as a MIDI port: one network MIDI
// device per network audio device. Opening it gives a session that takes a
// slot of the audio device: an input session receives the MIDI of the
// incoming stream (the network audio session hands it over each block), an
// output session collects the engine's MIDI that the session sends with the
// outgoing stream.
//
// While the audio device is closed a session drops what it is sent, so no
// stale events pile up between audio sessions. Both directions are written
// and read on the session's processing worker (the engine callback runs
// there); a lock still guards the buffer so a reader elsewhere is safe.

#include "audioio/devices/MIDIIO.h"
#include "datamodel/processing/MIDIEvent.h"

#include <mutex>
#include <vector>

namespace Orvel::Audio::IO
{

class CNetworkAudioDevice;

class CNetworkMIDIDevice : public virtual MIDIIO::IMIDIDevice
{
public:
    explicit CNetworkMIDIDevice(CNetworkAudioDevice& device) : m_device(device) {}

    // The network audio device's display name.
    const char* GetName() override;
    const char* GetInterfaceName() override { return "Network MIDI"; }
    int GetIndex() override { return -1; }
    bool IsInput() override { return true; }
    bool IsOutput() override { return true; }
    MIDIIO::IMIDIInputSession* OpenInput(int bufferSize, ITimeProvider* timeProvider) override;
    // The latency is not used: events go with the stream.
    MIDIIO::IMIDIOutputSession* OpenOutput(int bufferSize, ITimeProvider* timeProvider,
                                           double latencyMs) override;

    CNetworkAudioDevice& GetAudioDevice() { return m_device; }

private:
    CNetworkAudioDevice& m_device;
};

class CNetworkMIDISession : public virtual MIDIIO::IMIDIInputSession,
                            public virtual MIDIIO::IMIDIOutputSession
{
public:
    // Takes the device's input or output slot (replacing a session there).
    CNetworkMIDISession(CNetworkAudioDevice& device, ITimeProvider* timeProvider, int bufferSize,
                        bool output);
    CNetworkMIDISession(const CNetworkMIDISession&) = delete;
    CNetworkMIDISession& operator=(const CNetworkMIDISession&) = delete;
    // Clears its slot when it still holds it.
    ~CNetworkMIDISession() override;

    // The time provider's time; 0 without one.
    double GetTime() override;

    // True only when no event waits.
    bool IsQueueEmpty() override;
    // The oldest event; false when none waits.
    bool ReadEvent(MIDI::IMIDIEvent& event) override;
    // The oldest min(vector size, waiting) events, removed; their count.
    int ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events) override;

    // While the audio device is open, appends (false when the buffer is full);
    // while it is closed, drops the events and answers true.
    bool AddEvent(const MIDI::IConstMIDIEvent& event) override;
    bool AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events) override;

    bool IsNetworkOutput() override { return true; }
    bool IsOutput() const { return m_output; }
    int GetWaitingCount();

private:
    bool Append(const MIDI::IConstMIDIEvent& event);

    CNetworkAudioDevice& m_device;
    ITimeProvider* m_timeProvider;
    bool m_output;
    std::mutex m_lock;
    // A ring of the buffer size: nothing allocates once opened.
    std::vector<MIDI::CMIDIEvent> m_ring;
    int m_head = 0;
    int m_count = 0;
};

// The network MIDI device of an audio device of the network sub-system; null
// for any other device.
MIDIIO::IMIDIDevice* MakeNetworkMIDIDevice(IAudioDevice& device);

} // namespace Orvel::Audio::IO
