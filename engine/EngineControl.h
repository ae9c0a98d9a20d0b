#pragma once

// How the plug-in sees and drives the standalone engine: its running state,
// MIDI sync options and MIDI control settings (IAudioEngineControl) and its
// transport (ITransportControl). A member of CAudioMIDIEngine; all state but
// the record-on-play flag lives in the engine and its audio callback.
//
// Threads: GUI thread and the audio thread (the MIDI transport controls).
// Play, record and position changes take the audio callback's lock, so a block
// sees them whole; tempo, time signature and the sync options are single
// values stored without it. The events fire on the calling thread.

#include "core/threads/EventProvider.h"
#include "plugin/interfaces/EngineControl.h"

#include <atomic>
#include <cstdint>

namespace Orvel::Audio::Engine
{

class CAudioMIDIEngine;

class CEngineControl : public virtual Plugin::IAudioEngineControl, public virtual Plugin::ITransportControl
{
public:
    explicit CEngineControl(CAudioMIDIEngine& engine) : m_engine(engine) {}
    ~CEngineControl() override = default;
    CEngineControl(const CEngineControl&) = delete;
    CEngineControl& operator=(const CEngineControl&) = delete;

    // IAudioEngineControl.
    // Starts or stops the engine (processor and session); fires running-changed.
    void SetRunning(bool running) override;
    // The session's own state: false without a session or when it failed to start.
    bool IsRunning() const override;
    Core::IEventProvider& GetRunningChangedEvent() override;
    ITransportControl* GetTransportControl() override { return this; }
    Plugin::IMIDICCSetting& GetPlayControlSetting() override;
    Plugin::IMIDICCSetting& GetRecordControlSetting() override;
    Plugin::IMIDIActionTriggerSetting& GetRewindControlSetting() override;
    Plugin::IMIDIActionTriggerSetting& GetTapTempoSetting() override;
    // The four options fire sync-settings-changed only when they change; a
    // change of a sync switch also has the audio thread clear what it received
    // of that kind, at its next block.
    void SetMTCSync(bool sync) override;
    bool GetMTCSync() const override;
    void SetMIDIClockSync(bool sync) override;
    bool GetMIDIClockSync() const override;
    void SetMTCSend(bool send) override;
    bool GetMTCSend() const override;
    void SetMIDIClockSend(bool send) override;
    bool GetMIDIClockSend() const override;
    Core::IEventProvider& GetSyncSettingsChangedEvent() override;

    // ITransportControl.
    bool IsPlaying() const override;
    // Nothing when equal; with record on play, recording follows; then playing-changed.
    void SetPlaying(bool playing) override;
    Core::IEventProvider& GetPlayingChangedEvent() override { return m_playingChanged; }
    bool IsRecording() const override;
    // Fires recording-changed when the value changed.
    void SetRecording(bool recording) override;
    Core::IEventProvider& GetRecordingChangedEvent() override { return m_recordingChanged; }
    std::int64_t GetPosition() const override;
    // Samples; the beat position follows (zeroed for 0 even before any session). No event.
    void SetPosition(std::int64_t samples) override;
    double GetTempo() const override;
    // Always fires tempo-changed.
    void SetTempo(double bpm) override;
    Core::IEventProvider& GetTempoChangedEvent() override;
    int GetTimeSigTop() const override;
    void SetTimeSigTop(int top) override;
    int GetTimeSigBottom() const override;
    void SetTimeSigBottom(int bottom) override;
    Core::IEventProvider& GetTimeSignatureChangedEvent() override;
    bool IsRecordOnPlay() const override { return m_recordOnPlay.load(std::memory_order_relaxed); }
    void SetRecordOnPlay(bool recordOnPlay) override;
    Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return m_recordOnPlayChanged; }

private:
    // True when the option changed.
    bool SetSyncOption(std::atomic<bool>& option, bool value);

    System::CMTEventProvider m_playingChanged;
    System::CMTEventProvider m_recordingChanged;
    System::CMTEventProvider m_recordOnPlayChanged;
    std::atomic<bool> m_recordOnPlay{false};
    CAudioMIDIEngine& m_engine;
};

} // namespace Orvel::Audio::Engine
