#pragma once

// How a plug-in sees the audio engine that hosts it, when there is one: the
// engine's running state, its MIDI synchronisation options, the MIDI control
// settings of its transport buttons and the transport itself; and how the
// plug-in's own processing load is read. The standalone engine implements the
// first two; the plug-in model the CPU meter.
//
// Threads: the getters may be called on any thread; the events may fire on
// any thread (the audio thread included), so listeners that touch a GUI go
// through a timer or a cross-thread proxy.

#include <cstdint>

namespace Orvel::Core
{
class IEventProvider;
}

namespace Orvel::Audio::Plugin
{

class IMIDICCSetting;
class IMIDIActionTriggerSetting;

class ITransportControl
{
public:
    virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual Core::IEventProvider& GetPlayingChangedEvent() = 0;
    virtual bool IsRecording() const = 0;
    virtual void SetRecording(bool recording) = 0;
    virtual Core::IEventProvider& GetRecordingChangedEvent() = 0;
    // In samples; no event: read it on a timer.
    virtual std::int64_t GetPosition() const = 0;
    virtual void SetPosition(std::int64_t samples) = 0;
    // Beats per minute.
    virtual double GetTempo() const = 0;
    virtual void SetTempo(double bpm) = 0;
    virtual Core::IEventProvider& GetTempoChangedEvent() = 0;
    virtual int GetTimeSigTop() const = 0;
    virtual void SetTimeSigTop(int top) = 0;
    virtual int GetTimeSigBottom() const = 0;
    virtual void SetTimeSigBottom(int bottom) = 0;
    // One event for both parts of the time signature.
    virtual Core::IEventProvider& GetTimeSignatureChangedEvent() = 0;
    virtual bool IsRecordOnPlay() const = 0;
    virtual void SetRecordOnPlay(bool recordOnPlay) = 0;
    virtual Core::IEventProvider& GetRecordOnPlayChangedEvent() = 0;

    virtual ~ITransportControl() = default;
};

class IAudioEngineControl
{
public:
    virtual void SetRunning(bool running) = 0;
    virtual bool IsRunning() const = 0;
    virtual Core::IEventProvider& GetRunningChangedEvent() = 0;
    // Null when the engine has no transport.
    virtual ITransportControl* GetTransportControl() = 0;
    // The MIDI assignments of the transport's buttons and actions.
    virtual IMIDICCSetting& GetPlayControlSetting() = 0;
    virtual IMIDICCSetting& GetRecordControlSetting() = 0;
    virtual IMIDIActionTriggerSetting& GetRewindControlSetting() = 0;
    virtual IMIDIActionTriggerSetting& GetTapTempoSetting() = 0;
    // Following MIDI time code or MIDI clock, and sending them.
    virtual void SetMTCSync(bool sync) = 0;
    virtual bool GetMTCSync() const = 0;
    virtual void SetMIDIClockSync(bool sync) = 0;
    virtual bool GetMIDIClockSync() const = 0;
    virtual void SetMTCSend(bool send) = 0;
    virtual bool GetMTCSend() const = 0;
    virtual void SetMIDIClockSend(bool send) = 0;
    virtual bool GetMIDIClockSend() const = 0;
    // One event for the four options above.
    virtual Core::IEventProvider& GetSyncSettingsChangedEvent() = 0;

    virtual ~IAudioEngineControl() = default;
};

// The plug-in's processing load: 1.0 means a block took as long to compute as
// it lasts. No event: read it on a timer.
class ICpuMeter
{
public:
    virtual double GetAverageLoad() const = 0;
    virtual double GetPeakLoad() const = 0;

    virtual ~ICpuMeter() = default;
};

} // namespace Orvel::Audio::Plugin
