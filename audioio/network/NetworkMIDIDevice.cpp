/*
 * Passes MIDI events between the engine and the network audio device through a ring buffer. A
 * session enters the device's input or output slot when constructed and leaves it when destroyed,
 * so the device must outlive it. Events go in through AddEvent or AddEvents and come out oldest
 * first through ReadEvent or ReadEvents, with m_lock guarding the ring's head and count.
 */
#include "audioio/network/NetworkMIDIDevice.h"

#include "audioio/network/NetworkAudioDevice.h"

#include <algorithm>

namespace Orvel::Audio::IO
{

const char* CNetworkMIDIDevice::GetName()
{
    return m_device.GetDisplayName().c_str();
}

MIDIIO::IMIDIInputSession* CNetworkMIDIDevice::OpenInput(int bufferSize, ITimeProvider* timeProvider)
{
    return new CNetworkMIDISession(m_device, timeProvider, bufferSize, false);
}

MIDIIO::IMIDIOutputSession* CNetworkMIDIDevice::OpenOutput(int bufferSize, ITimeProvider* timeProvider,
                                                           double)
{
    return new CNetworkMIDISession(m_device, timeProvider, bufferSize, true);
}

// The ring gets at least one place: with none, Append would refuse each event, and a negative size
// would convert to a huge one. The slot is taken in the body, once the ring and lock exist for the
// device to use.
CNetworkMIDISession::CNetworkMIDISession(CNetworkAudioDevice& device, ITimeProvider* timeProvider,
                                         int bufferSize, bool output)
    : m_device(device), m_timeProvider(timeProvider), m_output(output), m_ring(std::max(bufferSize, 1))
{
    if (m_output)
        m_device.SetMIDIOutputSource(this);
    else
        m_device.SetMIDIInputTarget(this);
}

CNetworkMIDISession::~CNetworkMIDISession()
{
    if (m_output)
        m_device.ClearMIDIOutputSource(this);
    else
        m_device.ClearMIDIInputTarget(this);
}

double CNetworkMIDISession::GetTime()
{
    return m_timeProvider != nullptr ? m_timeProvider->GetTime() : 0.0;
}

bool CNetworkMIDISession::IsQueueEmpty()
{
    std::lock_guard guard(m_lock);
    return m_count == 0;
}

int CNetworkMIDISession::GetWaitingCount()
{
    std::lock_guard guard(m_lock);
    return m_count;
}

bool CNetworkMIDISession::ReadEvent(MIDI::IMIDIEvent& event)
{
    std::lock_guard guard(m_lock);
    if (m_count == 0)
        return false;
    const MIDI::CMIDIEvent& oldest = m_ring[m_head];
    event.SetSize(oldest.GetSize());
    std::copy_n(oldest.GetData(), MIDI::CMIDIEvent::kMaxSize, event.GetData());
    event.SetTime(oldest.GetTime());
    event.SetTag(oldest.GetTag());
    m_head = (m_head + 1) % static_cast<int>(m_ring.size());
    --m_count;
    return true;
}

int CNetworkMIDISession::ReadEvents(Core::IVector<MIDI::IMIDIEvent>& events)
{
    int read = 0;
    // The count is tested first, so no event leaves the ring without a place to go. The lock is
    // taken per event, so one added meanwhile may still join this batch.
    while (read < events.GetCount() && ReadEvent(events.GetAt(read)))
        ++read;
    return read;
}

// The caller must hold m_lock, which is not recursive. A full ring keeps its waiting events and
// refuses the new one. With 4 places, head 3 and 2 waiting, the next goes to place (3 + 2) % 4 =
// 1.
bool CNetworkMIDISession::Append(const MIDI::IConstMIDIEvent& event)
{
    if (m_count == static_cast<int>(m_ring.size()))
        return false;
    m_ring[(m_head + m_count) % static_cast<int>(m_ring.size())] = MIDI::CMIDIEvent(event);
    ++m_count;
    return true;
}

bool CNetworkMIDISession::AddEvent(const MIDI::IConstMIDIEvent& event)
{
    if (!m_device.IsOpen())
        return true;
    std::lock_guard guard(m_lock);
    return Append(event);
}

bool CNetworkMIDISession::AddEvents(const Core::IConstVector<MIDI::IConstMIDIEvent>& events)
{
    if (!m_device.IsOpen())
        return true;
    std::lock_guard guard(m_lock);
    bool all = true;
    // A false result can follow a partial success: with 2 places free and 3 events, the first two
    // stay queued.
    for (int i = 0; i < events.GetCount(); ++i)
        all &= Append(events.GetAt(i));
    return all;
}

MIDIIO::IMIDIDevice* MakeNetworkMIDIDevice(IAudioDevice& device)
{
    // The pointer form of the cast yields null for another kind of device, where a reference cast
    // would throw.
    auto* network = dynamic_cast<CNetworkAudioDevice*>(&device);
    return network != nullptr ? new CNetworkMIDIDevice(*network) : nullptr;
}

} // namespace Orvel::Audio::IO
