/*
 * Keeps transport and engine state in public fields and hands out references to events that
 * listeners can subscribe to. A setter stores its value first and then notifies, so a listener
 * that reads the state back sees the new value. The stored value is not compared with the old one,
 * so setting the same value again notifies again. The engine only passes on the transport pointer
 * it was given, and each object notifies for its own fields alone. Tests may also write the fields
 * directly, which changes state without any event.
 */
#pragma once

// A host engine as the standalone application keeps one for its plug-in:
// plain state with one event per kind of change, with or without a transport.

#include "core/threads/EventProvider.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/midi/MIDICCSetting.h"

#include <atomic>
#include <cstdint>

namespace Orvel::Tests
{

class CHostTransport : public virtual Audio::Plugin::ITransportControl
{
public:
    bool IsPlaying() const override { return playing; }
    void SetPlaying(bool value) override { Set(playing, value, m_playing); }
    Core::IEventProvider& GetPlayingChangedEvent() override { return m_playing; }
    bool IsRecording() const override { return recording; }
    void SetRecording(bool value) override { Set(recording, value, m_recording); }
    Core::IEventProvider& GetRecordingChangedEvent() override { return m_recording; }
    std::int64_t GetPosition() const override { return position.load(); }
    // The one transport setter with no event: a reader has to poll GetPosition to see the playhead
    // move.
    void SetPosition(std::int64_t samples) override { position = samples; }
    double GetTempo() const override { return tempo; }
    void SetTempo(double bpm) override { Set(tempo, bpm, m_tempo); }
    Core::IEventProvider& GetTempoChangedEvent() override { return m_tempo; }
    int GetTimeSigTop() const override { return top; }
    void SetTimeSigTop(int value) override { Set(top, value, m_signature); }
    int GetTimeSigBottom() const override { return bottom; }
    // Shares its event with the top number, so going from 4/4 to 6/8 notifies twice, and the first
    // listener call sees 6/4.
    void SetTimeSigBottom(int value) override { Set(bottom, value, m_signature); }
    Core::IEventProvider& GetTimeSignatureChangedEvent() override { return m_signature; }
    bool IsRecordOnPlay() const override { return recordOnPlay; }
    void SetRecordOnPlay(bool value) override { Set(recordOnPlay, value, m_recordOnPlay); }
    Core::IEventProvider& GetRecordOnPlayChangedEvent() override { return m_recordOnPlay; }

    bool playing = false, recording = false, recordOnPlay = false;
    // Atomic, unlike the other fields, so the position alone can be written on one thread while
    // another reads it.
    std::atomic<std::int64_t> position{0};
    double tempo = 120.0;
    int top = 4, bottom = 4;

private:
    // T is deduced from both the field and the value, so the two types must match exactly; an int
    // passed for a double field does not compile.
    template <class T>
    static void Set(T& field, T value, Core::CEventProvider& event)
    {
        field = value;
        event.Notify();
    }
    Core::CEventProvider m_playing, m_recording, m_tempo, m_signature, m_recordOnPlay;
};

class CHostEngine : public virtual Audio::Plugin::IAudioEngineControl
{
public:
    // The transport (may be null) is not owned.
    explicit CHostEngine(Audio::Plugin::ITransportControl* transport) : m_transport(transport) {}
    void SetRunning(bool value) override
    {
        running = value;
        m_running.Notify();
    }
    bool IsRunning() const override { return running; }
    Core::IEventProvider& GetRunningChangedEvent() override { return m_running; }
    Audio::Plugin::ITransportControl* GetTransportControl() override { return m_transport; }
    Audio::Plugin::IMIDICCSetting& GetPlayControlSetting() override { return m_play; }
    Audio::Plugin::IMIDICCSetting& GetRecordControlSetting() override { return m_record; }
    Audio::Plugin::IMIDIActionTriggerSetting& GetRewindControlSetting() override { return m_rewind; }
    Audio::Plugin::IMIDIActionTriggerSetting& GetTapTempoSetting() override { return m_tap; }
    void SetMTCSync(bool value) override { Set(mtcSync, value); }
    bool GetMTCSync() const override { return mtcSync; }
    void SetMIDIClockSync(bool value) override { Set(clockSync, value); }
    bool GetMIDIClockSync() const override { return clockSync; }
    void SetMTCSend(bool value) override { Set(mtcSend, value); }
    bool GetMTCSend() const override { return mtcSend; }
    void SetMIDIClockSend(bool value) override { Set(clockSend, value); }
    bool GetMIDIClockSend() const override { return clockSend; }
    Core::IEventProvider& GetSyncSettingsChangedEvent() override { return m_sync; }

    // The engine starts out running, with all four sync options off.
    bool running = true, mtcSync = false, clockSync = false, mtcSend = false, clockSend = false;

private:
    // The four sync flags share one event, so a listener learns that something changed and must
    // read the getters to find out which.
    void Set(bool& field, bool value)
    {
        field = value;
        m_sync.Notify();
    }
    Audio::Plugin::ITransportControl* m_transport;
    Core::CEventProvider m_running, m_sync;
    // Handed out by reference from the getters, so those references are valid only as long as the
    // engine lives.
    Audio::Plugin::CMIDICCSetting m_play, m_record;
    Audio::Plugin::CMIDIActionTriggerSetting m_rewind, m_tap;
};

} // namespace Orvel::Tests
