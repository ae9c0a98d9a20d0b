#pragma once

// The audio device catalogue and the open streams as the engine sees them:
// systems list sub-systems (driver types), sub-systems list devices, and a
// sub-system or a device opens a session that calls the engine's processing
// callback once per chunk on the device's audio thread.
//
// Objects handed out by a system (sub-systems, devices) belong to it and live
// until it is destroyed; sessions belong to whoever opened them. Catalogue
// calls run on the GUI thread; only the session's callback and clock run
// elsewhere.

#include "core/base/Collections.h"
#include "datamodel/processing/AudioStream.h"

#include <string>
#include <vector>

namespace Orvel::Core
{
class IEventProvider;
}
namespace Orvel::Serialization
{
class ISerializable;
}

namespace Orvel::Audio::IO
{

// A clock in seconds. Audio sessions answer their stream time, and the MIDI
// sessions stamp events with it.
class ITimeProvider
{
public:
    virtual double GetTime() = 0;

    virtual ~ITimeProvider() = default;
};

// The stream times of one chunk, in seconds on the session's clock.
struct CAudioIOTimeInfo
{
    double inputTime = 0.0;   // when the chunk's first input sample was captured
    double currentTime = 0.0; // when the callback runs
    double outputTime = 0.0;  // when the chunk's first output sample will be heard
};

class IAudioIOCallback
{
public:
    // One chunk: one stream per opened channel, `frames` samples each. False
    // asks the session to abort the stream.
    virtual bool Process(Core::IVector<DSP::IAudioStream>& inputs, Core::IVector<DSP::IAudioStream>& outputs,
                         int frames, const CAudioIOTimeInfo* times) = 0;
    // Samples of latency that processing adds.
    virtual int GetLatency() = 0;

    virtual ~IAudioIOCallback() = default;
};

// What a session that failed to start can say about why, for the user: which
// resource it could not get and what to change. Sessions that know more than
// "it did not start" offer it beside IAudioSession.
class IAudioSessionStartReport
{
public:
    // Empty while the last Start succeeded or had no reason to give.
    virtual const char* GetStartFailure() = 0;

    virtual ~IAudioSessionStartReport() = default;
};

class IAudioSessionEventsCallback
{
public:
    // The driver asks for the session to be reopened. Any thread; the values
    // are the driver's own and are passed through unchanged.
    virtual void OnDeviceReset(long value, void* message, double* option) = 0;

    virtual ~IAudioSessionEventsCallback() = default;
};

// One open stream between the engine and a device pair; deleting it closes
// the stream. Without a stream every query answers 0 or false.
class IAudioSession : public virtual ITimeProvider
{
public:
    virtual int GetInputChannelsCount() = 0;
    virtual int GetOutputChannelsCount() = 0;
    // Takes effect between two chunks; null passes blocks on with silent outputs.
    virtual void SetIOCallback(IAudioIOCallback* callback) = 0;
    virtual void SetEventsCallback(IAudioSessionEventsCallback* callback) = 0;
    virtual bool Start() = 0;
    // Succeeds on a stream that is already stopped.
    virtual bool Stop() = 0;
    virtual bool Abort() = 0;
    virtual bool IsRunning() = 0;
    virtual double GetSampleRate() = 0;
    // Seconds.
    virtual double GetInputLatency() = 0;
    virtual double GetOutputLatency() = 0;
    // The largest chunk handed to the processing callback.
    virtual int GetBufferSize() = 0;
    // An address that identifies the session to the worker thread pool; null
    // when the session has none.
    virtual void* GetWorkerToken() = 0;

    ~IAudioSession() override = default;
};

class IAudioSubSystem;

class IAudioDevice
{
public:
    // Re-reads the driver's buffer sizes; false where the driver has none to re-read.
    virtual bool Refresh() = 0;
    // UTF-8; null when the device is unknown.
    virtual const char* GetName() = 0;
    virtual int GetIndex() = 0;
    virtual IAudioSubSystem* GetSubSystem() = 0;
    virtual int GetInputChannelsCount() = 0;
    // Null when the driver does not name its channels.
    virtual const char* GetInputChannelName(int channel) = 0;
    virtual int GetOutputChannelsCount() = 0;
    virtual const char* GetOutputChannelName(int channel) = 0;
    virtual bool HasControlPanel() = 0;
    // The driver's error code; 0 when there is nothing to show.
    virtual int ShowControlPanel(void* parentWindow) = 0;
    virtual bool HasPreferredBufferSize() = 0;
    // Frames; 0 when the driver has no preference.
    virtual int GetPreferredBufferSize() = 0;
    // This device as input and output at that rate.
    virtual bool IsSampleRateSupported(double sampleRate) = 0;
    // The rate (Hz) the device runs at unless asked otherwise (a JACK device:
    // the server's rate); 0 when the driver names none.
    virtual double GetDefaultSampleRate() = 0;
    // This device as input and output; a channel count of -1 opens every channel.
    // The caller owns the result; null on failure.
    virtual IAudioSession* OpenSession(double sampleRate, int bufferSize, int inputChannels,
                                       int outputChannels) = 0;
    // The device's own settings, stored by the engine; null when it has none.
    virtual Serialization::ISerializable* GetSerializable() = 0;
    // Fires when the device's configuration changes; null when it never does.
    virtual Core::IEventProvider* GetChangeEvent() = 0;

    virtual ~IAudioDevice() = default;
};

class IAudioSubSystem
{
public:
    // UTF-8; null when not bound.
    virtual const char* GetName() = 0;
    virtual Core::IVector<IAudioDevice>& GetDevices() = 0;
    virtual bool AllowsSeparateInputAndOutput() = 0;
    // The devices the host API uses when nobody chose one; null when it has none.
    virtual IAudioDevice* GetDefaultInputDevice() = 0;
    virtual IAudioDevice* GetDefaultOutputDevice() = 0;
    // Either device may be null; every channel of each given device is checked.
    virtual bool IsFormatSupported(IAudioDevice* input, IAudioDevice* output, double sampleRate) = 0;
    // Either device may be null; a channel count of -1 opens every channel of
    // its device. The caller owns the result; null on failure.
    virtual IAudioSession* OpenSession(IAudioDevice* input, IAudioDevice* output, double sampleRate,
                                       int bufferSize, int inputChannels, int outputChannels) = 0;

    virtual ~IAudioSubSystem() = default;
};

// How the devices there are differ from a system's list (JACK's clients come and go
// while the list stays as Init made it), for the sub-system at `subSystemIndex`
// (-1: none of the list's, as for a host API that only a new listing would add).
struct SDeviceListChanges
{
    struct SDevice
    {
        std::string name;
        int inputChannels = 0;
        int outputChannels = 0;
    };
    int subSystemIndex = -1;
    // There now, not listed: a new listing (Terminate and Init) makes them devices.
    std::vector<SDevice> came;
    // Listed, no longer there (by name).
    std::vector<std::string> went;
};

class IAudioSystem
{
public:
    // Enumerates once; true when the system is initialised.
    virtual bool Init() = 0;
    // True when the system is no longer initialised.
    virtual bool Terminate() = 0;
    virtual bool IsInitialized() = 0;
    // True when the devices listed no longer are those there are (a JACK client
    // started or quit since Init) and listing them again would show that: with no
    // session of the system open, Terminate and Init list them anew.
    virtual bool IsListOutdated() = 0;
    // What IsListOutdated tells, device by device; asks the devices' own source
    // (JACK's server), not the library that lists them, and opens or closes nothing.
    virtual SDeviceListChanges GetListChanges() = 0;
    virtual Core::IVector<IAudioSubSystem>& GetSubSystems() = 0;
    virtual Core::IVector<IAudioDevice>& GetDevices() = 0;

    virtual ~IAudioSystem() = default;
};

} // namespace Orvel::Audio::IO
