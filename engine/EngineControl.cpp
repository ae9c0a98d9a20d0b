/*
 * Forwards the plug-in's control calls to the engine and to the transport in its audio callback.
 * Setters for playing and recording compare and store under the callback's lock, then notify after
 * releasing it, so that listeners do not run with the lock held. The sync options and the
 * record-on-play flag use an atomic exchange instead, which yields the old value in the same step.
 * Changing a receive option also leaves a reset request that the audio thread picks up in its next
 * MIDI input pass.
 */
#include "engine/EngineControl.h"

#include "engine/AudioMIDIEngine.h"

namespace Orvel::Audio::Engine
{

void CEngineControl::SetRunning(bool running)
{
    m_engine.SetRunning(running);
}

bool CEngineControl::IsRunning() const
{
    // Asks the session rather than the engine's running flag, so a running dummy session counts as
    // well.
    return m_engine.IsSessionRunning();
}

Core::IEventProvider& CEngineControl::GetRunningChangedEvent()
{
    return m_engine.m_runningChanged;
}

Plugin::IMIDICCSetting& CEngineControl::GetPlayControlSetting()
{
    return m_engine.m_playControlSetting;
}

Plugin::IMIDICCSetting& CEngineControl::GetRecordControlSetting()
{
    return m_engine.m_recordControlSetting;
}

Plugin::IMIDIActionTriggerSetting& CEngineControl::GetRewindControlSetting()
{
    return m_engine.m_rewindControlSetting;
}

Plugin::IMIDIActionTriggerSetting& CEngineControl::GetTapTempoSetting()
{
    return m_engine.GetTapTempoSetting();
}

bool CEngineControl::SetSyncOption(std::atomic<bool>& option, bool value)
{
    // The exchange returns the old value, so if two threads set the same new value at once, one of
    // them sees the change and notifies.
    if (option.exchange(value, std::memory_order_relaxed) == value)
        return false;
    m_engine.m_syncSettingsChanged.Notify();
    return true;
}

void CEngineControl::SetMTCSync(bool sync)
{
    // The receive state belongs to the audio thread, so it is not cleared here. The request goes
    // out after the new option is stored, and ApplyReceiveResets carries it out.
    if (SetSyncOption(m_engine.m_mtcSync, sync))
        m_engine.RequestReceiveReset(CAudioMIDIEngine::kResetMTC);
}

bool CEngineControl::GetMTCSync() const
{
    return m_engine.m_mtcSync.load(std::memory_order_relaxed);
}

void CEngineControl::SetMIDIClockSync(bool sync)
{
    if (SetSyncOption(m_engine.m_midiClockSync, sync))
        m_engine.RequestReceiveReset(CAudioMIDIEngine::kResetClock);
}

bool CEngineControl::GetMIDIClockSync() const
{
    return m_engine.m_midiClockSync.load(std::memory_order_relaxed);
}

void CEngineControl::SetMTCSend(bool send)
{
    // The result is ignored, because sending has no received state to clear.
    SetSyncOption(m_engine.m_mtcSend, send);
}

bool CEngineControl::GetMTCSend() const
{
    return m_engine.m_mtcSend.load(std::memory_order_relaxed);
}

void CEngineControl::SetMIDIClockSend(bool send)
{
    SetSyncOption(m_engine.m_midiClockSend, send);
}

bool CEngineControl::GetMIDIClockSend() const
{
    return m_engine.m_midiClockSend.load(std::memory_order_relaxed);
}

Core::IEventProvider& CEngineControl::GetSyncSettingsChangedEvent()
{
    return m_engine.m_syncSettingsChanged;
}

bool CEngineControl::IsPlaying() const
{
    return m_engine.m_audioCallback.GetTransport().IsPlaying();
}

void CEngineControl::SetPlaying(bool playing)
{
    {
        Core::CLockGuard guard(m_engine.m_audioCallback.GetLock());
        CTransportInfo& transport = m_engine.m_audioCallback.GetTransport();
        // Comparing and setting under one lock keeps two threads from both seeing the old state
        // and both notifying.
        if (transport.IsPlaying() == playing)
            return;
        transport.SetPlaying(playing);
    }
    // Recording changes before playing-changed fires, so a listener finds both values up to date.
    // Stopping also ends recording in this mode. SetRecording takes the lock itself, which is why
    // the block above has ended.
    if (IsRecordOnPlay())
        SetRecording(playing);
    m_playingChanged.Notify();
}

bool CEngineControl::IsRecording() const
{
    return m_engine.m_audioCallback.GetTransport().IsRecording();
}

void CEngineControl::SetRecording(bool recording)
{
    {
        Core::CLockGuard guard(m_engine.m_audioCallback.GetLock());
        CTransportInfo& transport = m_engine.m_audioCallback.GetTransport();
        if (transport.IsRecording() == recording)
            return;
        transport.SetRecording(recording);
    }
    m_recordingChanged.Notify();
}

std::int64_t CEngineControl::GetPosition() const
{
    return m_engine.m_audioCallback.GetTransport().GetSamplePosition();
}

void CEngineControl::SetPosition(std::int64_t samples)
{
    // There is no check for an equal position, so moving to the current sample still calls MoveTo.
    Core::CLockGuard guard(m_engine.m_audioCallback.GetLock());
    m_engine.m_audioCallback.GetTransport().MoveTo(samples);
}

double CEngineControl::GetTempo() const
{
    return m_engine.GetTempo();
}

void CEngineControl::SetTempo(double bpm)
{
    m_engine.SetTempo(bpm);
}

Core::IEventProvider& CEngineControl::GetTempoChangedEvent()
{
    return m_engine.m_tempoChanged;
}

int CEngineControl::GetTimeSigTop() const
{
    return m_engine.GetTimeSigTop();
}

void CEngineControl::SetTimeSigTop(int top)
{
    m_engine.SetTimeSigTop(top);
}

int CEngineControl::GetTimeSigBottom() const
{
    return m_engine.GetTimeSigBottom();
}

void CEngineControl::SetTimeSigBottom(int bottom)
{
    m_engine.SetTimeSigBottom(bottom);
}

Core::IEventProvider& CEngineControl::GetTimeSignatureChangedEvent()
{
    return m_engine.m_timeSignatureChanged;
}

void CEngineControl::SetRecordOnPlay(bool recordOnPlay)
{
    // An unchanged flag fires no event; the exchange compares and stores in one step.
    if (m_recordOnPlay.exchange(recordOnPlay, std::memory_order_relaxed) == recordOnPlay)
        return;
    m_recordOnPlayChanged.Notify();
}

} // namespace Orvel::Audio::Engine
