#pragma once

// A model object that holds one MIDI message (the message a control is
// assigned to, or the last one received for MIDI learn) and tells listeners
// when it is set or changed.
//
// Threads: the message itself is not locked; the owner writes it on its own
// thread and readers on other threads copy it under a lock of their own. The
// two events are thread-safe providers and run their listeners on the writing
// thread.

#include <atomic>

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/timers/RefreshTime.h"
#include "core/timers/TimerRest.h"
#include "datamodel/processing/MIDIEvent.h"

namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::Audio::Plugin
{

class IConstMIDICCMessage
{
public:
    virtual const MIDI::IConstMIDIEvent& GetMessage() const = 0;
    // The message kind of the status byte (MIDI::EMIDIMessageType).
    virtual int GetType() const = 0;
    // 1..16 for a channel message, 0 otherwise.
    virtual int GetChannel() const = 0;
    // The first data byte (7 bits); -1 when the message has fewer than 2 bytes.
    virtual int GetNumber() const = 0;
    // Fires after every write, changed or not.
    virtual Core::IEventProvider& GetSetEvent() const = 0;
    // Fires when a write changed the message.
    virtual Core::IEventProvider& GetChangedEvent() const = 0;

    virtual ~IConstMIDICCMessage() = default;
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    // Without force an equal message copies nothing; otherwise the message is
    // copied and the changed event fires. The set event fires in both cases.
    virtual void SetMessage(const MIDI::IConstMIDIEvent& message, bool force) = 0;
    // Copies the message unless it equals the held one.
    void SetMessage(const MIDI::IConstMIDIEvent& message) { SetMessage(message, false); }
    // Each setter changes its field when it differs, then fires the set event.
    virtual void SetType(int type) = 0;
    virtual void SetChannel(int channel) = 0;
    virtual void SetNumber(int number) = 0;
    // The other's message; with force the changed event fires even when equal.
    virtual void CopyFrom(const IConstMIDICCMessage& other, bool force) = 0;
};

class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage() = default;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;
    ~CMIDICCMessage() override = default;

    // Without force an equal message copies nothing; otherwise the status and
    // data bytes, the size and the time are copied and the changed event
    // fires. The set event fires in both cases.
    void SetMessage(const MIDI::IConstMIDIEvent& message, bool force) override;
    using IMIDICCMessage::SetMessage;

    const MIDI::IConstMIDIEvent& GetMessage() const override { return m_message; }
    int GetType() const override;
    int GetChannel() const override;
    int GetNumber() const override;
    Core::IEventProvider& GetSetEvent() const override { return m_setEvent; }
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }

    void SetType(int type) override;
    void SetChannel(int channel) override;
    void SetNumber(int number) override;
    void CopyFrom(const IConstMIDICCMessage& other, bool force) override;

protected:
    // The held message, written without firing anything.
    MIDI::CMIDIEvent& HeldMessage() { return m_message; }

private:
    MIDI::CMIDIEvent m_message;
    mutable System::CMTEventProvider m_changedEvent;
    mutable System::CMTEventProvider m_setEvent;
};

// A read-only mirror of a message written on another thread (the MIDI
// processing thread), for the GUI: the source's writes are staged under a
// lock on the writing thread, and a timer of the GUI's provider (50 ms at
// first) publishes the newest content and fires the proxy's own events, once
// per period however many writes came in between. The copy shows an empty
// message until the source first changes.
//
// Its IMIDICCMessage writes the copy without firing the proxy's events; the
// next change of the source overwrites it. The source and the timer provider
// are not owned and must outlive the proxy.
class CConstMIDICCMessageTimerProxy : public CMIDICCMessage, public virtual System::IRefreshTime
{
public:
    CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source, System::ITimerProvider& timerProvider);
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;
    // Disconnects from the source and stops the timer.
    ~CConstMIDICCMessageTimerProxy() override;

    // Fired on the timer's thread.
    Core::IEventProvider& GetSetEvent() const override { return m_updatedEvent; }
    Core::IEventProvider& GetChangedEvent() const override { return m_changedEvent; }

    // Restarts the timer with the new period.
    void SetRefreshTime(int periodMs) override;
    int GetRefreshTime() const override { return m_refreshTime; }

    // One timer tick: publishes what the source did since the last one.
    void Refresh();

private:
    void OnSourceUpdated();
    void OnSourceChanged();
    void StartTimer();
    // The timer's command: a refresh, then a rest while the source is quiet.
    void OnTimer();
    bool HasMarks();

    mutable Core::CEventProvider m_changedEvent;
    mutable Core::CEventProvider m_updatedEvent;
    std::atomic<bool> m_updatedFlag{false};
    bool m_changedFlag = false;
    const IConstMIDICCMessage& m_source;
    System::ITimerProvider& m_timerProvider;
    System::CTimerRest m_rest{m_timerProvider};
    Core::ICommand* m_sourceUpdatedListener = nullptr;
    Core::ICommand* m_sourceChangedListener = nullptr;
    Core::ICommand* m_timer = nullptr;
    int m_refreshTime = 50;
    MIDI::CMIDIEvent m_staging;
    System::CCriticalSection m_lock;
};

} // namespace Orvel::Audio::Plugin
