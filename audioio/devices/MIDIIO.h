#pragma once

// The MIDI port catalogue and the open ports as the engine sees them. The
// system and its devices live on the GUI thread; an input session is read by
// the audio thread once per block, an output session written by the engine's
// MIDI output thread. Sessions belong to whoever opened them.

#include "audioio/devices/AudioIO.h"
#include "core/base/Collections.h"
#include "datamodel/processing/MIDIEvent.h"

namespace Orvel::Audio::MIDIIO
{

using IO::ITimeProvider;

class IMIDIInputSession : public virtual ITimeProvider
{
public:
    // True when the port is open and nothing is pending.
    virtual bool IsQueueEmpty() = 0;
    // False when no event was read.
    virtual bool ReadEvent(MIDI::IMIDIEvent& event) = 0;
    // Fills events from index 0, at most as many as the vector holds; returns
    // how many were filled.
    virtual int ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events) = 0;

    ~IMIDIInputSession() override = default;
};

// Sends what it receives through its IMIDITarget face.
class IMIDIOutputSession : public virtual ITimeProvider, public virtual MIDI::IMIDITarget
{
public:
    virtual bool IsNetworkOutput() = 0;

    ~IMIDIOutputSession() override = default;
};

class IMIDIDevice
{
public:
    // UTF-8; null when the device is unknown.
    virtual const char* GetName() = 0;
    // The system MIDI layer the device comes from; null when unknown.
    virtual const char* GetInterfaceName() = 0;
    virtual int GetIndex() = 0;
    virtual bool IsInput() = 0;
    virtual bool IsOutput() = 0;
    // `timeProvider` (not owned, may be null) stamps the events; the caller
    // owns the result; null when the port cannot be opened.
    virtual IMIDIInputSession* OpenInput(int bufferSize, ITimeProvider* timeProvider) = 0;
    // A latency of 0 sends at once, ignoring time stamps.
    virtual IMIDIOutputSession* OpenOutput(int bufferSize, ITimeProvider* timeProvider, double latencyMs) = 0;

    virtual ~IMIDIDevice() = default;
};

class IMIDISystem
{
public:
    virtual bool Init() = 0;
    // True when the system is no longer initialised.
    virtual bool Terminate() = 0;
    virtual bool IsInitialized() = 0;
    virtual Core::IVector<IMIDIDevice>& GetDevices() = 0;
    virtual Core::IVector<IMIDIDevice>& GetInputDevices() = 0;
    virtual Core::IVector<IMIDIDevice>& GetOutputDevices() = 0;

    virtual ~IMIDISystem() = default;
};

} // namespace Orvel::Audio::MIDIIO
