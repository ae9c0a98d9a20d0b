/*
 * Holds a MIDI message that reports writes, and mirrors such a message onto a timer's thread.
 * Source events stage a copy or raise a mark on the writing thread and wake the timer; a tick then
 * publishes the copy and fires the proxy's own events. The lock guards the staged copy and its
 * changed mark, while the updated mark is atomic.
 */
#include "plugin/midi/MIDICCMessage.h"

#include "core/timers/TimerProvider.h"
#include "plugin/midi/MIDIMessage.h"

namespace Orvel::Audio::Plugin
{

int CMIDICCMessage::GetType() const
{
    return MIDI::GetMIDIEventType(m_message);
}

int CMIDICCMessage::GetChannel() const
{
    return MIDI::GetMIDIChannel(m_message);
}

int CMIDICCMessage::GetNumber() const
{
    return MIDI::GetMIDIFirstDataByte(m_message);
}

void CMIDICCMessage::SetMessage(const MIDI::IConstMIDIEvent& message, bool force)
{
    if (force || !MIDI::MIDIEventsEqual(m_message, message))
    {
        MIDI::CopyMIDIEvent(message, m_message);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetType(int type)
{
    if (type != GetType())
    {
        MIDI::SetMIDIMessageType(m_message, type);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetChannel(int channel)
{
    // Compares decoded channels: writing 5 over 5 fires only the set event.
    if (channel != GetChannel())
    {
        MIDI::SetMIDIChannel(m_message, channel);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::SetNumber(int number)
{
    if (number != GetNumber())
    {
        MIDI::SetMIDIDataByte1(m_message, number);
        m_changedEvent.Notify();
    }
    m_setEvent.Notify();
}

void CMIDICCMessage::CopyFrom(const IConstMIDICCMessage& other, bool force)
{
    SetMessage(other.GetMessage(), force);
}

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage& source,
                                                             System::ITimerProvider& timerProvider)
    : m_source(source), m_timerProvider(timerProvider)
{
    m_sourceUpdatedListener = new Core::TCommand<CConstMIDICCMessageTimerProxy>(
        this, &CConstMIDICCMessageTimerProxy::OnSourceUpdated);
    m_sourceChangedListener = new Core::TCommand<CConstMIDICCMessageTimerProxy>(
        this, &CConstMIDICCMessageTimerProxy::OnSourceChanged);
    source.GetSetEvent().AddListener(m_sourceUpdatedListener);
    source.GetChangedEvent().AddListener(m_sourceChangedListener);
    StartTimer();
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    // Listeners are removed before the timer, so the source stops raising marks and waking it
    // first.
    m_source.GetSetEvent().RemoveListener(m_sourceUpdatedListener, true);
    m_source.GetChangedEvent().RemoveListener(m_sourceChangedListener, true);
    m_timerProvider.RemoveTimer(m_timer, true);
}

void CConstMIDICCMessageTimerProxy::StartTimer()
{
    m_timer = new System::TRestingTimerCommand<CConstMIDICCMessageTimerProxy>(
        *this, &CConstMIDICCMessageTimerProxy::OnTimer, m_rest);
    m_timerProvider.AddTimer(m_refreshTime, m_timer);
}

void CConstMIDICCMessageTimerProxy::OnTimer()
{
    Refresh();
    // Marks are checked again after the refresh, so a write that lands in between keeps the timer
    // running.
    m_rest.RestUnless([this] { return HasMarks(); });
}

bool CConstMIDICCMessageTimerProxy::HasMarks()
{
    const Core::CLockGuard guard(m_lock);
    return m_changedFlag || m_updatedFlag.load();
}

void CConstMIDICCMessageTimerProxy::OnSourceUpdated()
{
    // Marked before waking; in the other order the woken tick could find nothing and rest again.
    m_updatedFlag.store(true);
    m_rest.Wake();
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int periodMs)
{
    m_refreshTime = periodMs;
    // Pending marks are members, so they survive the restart and the new timer publishes them.
    m_timerProvider.RemoveTimer(m_timer, true);
    StartTimer();
}

void CConstMIDICCMessageTimerProxy::OnSourceChanged()
{
    {
        // Released before Wake, because HasMarks takes this same lock from within RestUnless.
        const Core::CLockGuard guard(m_lock);
        MIDI::CopyMIDIEvent(m_source.GetMessage(), m_staging);
        m_changedFlag = true;
    }
    m_rest.Wake();
}

void CConstMIDICCMessageTimerProxy::Refresh()
{
    bool changed = false;
    {
        const Core::CLockGuard guard(m_lock);
        if (m_changedFlag)
        {
            // GetMessage returns this held copy without locking, so read it on the timer's thread.
            MIDI::CopyMIDIEvent(m_staging, HeldMessage());
            m_changedFlag = false;
            changed = true;
        }
    }
    // Listeners run outside the lock. A tick falling between the source's changed and set events
    // publishes the change now and the update on a later tick.
    if (m_updatedFlag.exchange(false))
        m_updatedEvent.Notify();
    if (changed)
        m_changedEvent.Notify();
}

} // namespace Orvel::Audio::Plugin
