#include "tests/engine/JackMIDIProbe.h"

#include <jack/midiport.h>

#include <algorithm>

namespace Orvel::Tests
{

CJackMIDIProbe::CJackMIDIProbe(int capacity) : m_messages(static_cast<std::size_t>(std::max(capacity, 0)))
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("orvel-midi-probe", JackNoStartServer, &status);
    if (client == nullptr)
        return;
    m_input = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, &CJackMIDIProbe::OnProcess, this);
    if (m_input == nullptr || jack_activate(client) != 0)
    {
        jack_client_close(client);
        return;
    }
    m_client = client;
}

CJackMIDIProbe::~CJackMIDIProbe()
{
    if (m_client != nullptr)
    {
        jack_deactivate(m_client);
        jack_client_close(m_client);
    }
}

std::string CJackMIDIProbe::GetPortName() const
{
    return m_input != nullptr ? jack_port_name(m_input) : "";
}

double CJackMIDIProbe::GetSampleRate() const
{
    return m_client != nullptr ? static_cast<double>(jack_get_sample_rate(m_client)) : 0.0;
}

bool CJackMIDIProbe::IsConnectedTo(const std::string& port) const
{
    // Asking about a port that does not exist yet makes libjack complain.
    return m_input != nullptr && jack_port_by_name(m_client, port.c_str()) != nullptr &&
           jack_port_connected_to(m_input, port.c_str()) != 0;
}

// The port buffer travels between clients through the server's shared memory,
// which ThreadSanitizer cannot follow (see CJackProbe).
__attribute__((no_sanitize("thread"))) int CJackMIDIProbe::OnProcess(jack_nframes_t frames, void* self)
{
    auto* probe = static_cast<CJackMIDIProbe*>(self);
    void* buffer = jack_port_get_buffer(probe->m_input, frames);
    const std::uint64_t blockStart = jack_last_frame_time(probe->m_client);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    int stored = probe->m_count.load(std::memory_order_relaxed);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 ||
            stored >= static_cast<int>(probe->m_messages.size()))
            continue;
        SMessage& message = probe->m_messages[static_cast<std::size_t>(stored)];
        message.frame = blockStart + event.time;
        message.size = static_cast<int>(std::min<std::size_t>(event.size, 4));
        // Byte by byte: std::copy would call memmove, whose sanitizer interceptor
        // records the write while this uninstrumented callback's release store is not
        // seen, and the reader's acquire then looks like a race.
        for (int b = 0; b < message.size; ++b)
            message.bytes[b] = event.buffer[b];
        ++stored;
    }
    probe->m_count.store(stored, std::memory_order_release);
    return 0;
}

} // namespace Orvel::Tests
