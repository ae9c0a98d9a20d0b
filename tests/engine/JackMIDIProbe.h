#pragma once

// A libjack client of the test's own with one MIDI input port: it records
// every MIDI message that reaches the port with its absolute frame time (the
// server's frame counter), as a device driver would time-stamp it. It talks
// to the server that JACK_DEFAULT_SERVER names.

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvel::Tests
{

class CJackMIDIProbe
{
public:
    struct SMessage
    {
        std::uint64_t frame = 0;
        unsigned char bytes[4] = {0, 0, 0, 0};
        int size = 0;
    };

    // Room for `capacity` messages; later ones are dropped. Not usable
    // (IsOpen false) without a server.
    explicit CJackMIDIProbe(int capacity);
    ~CJackMIDIProbe();
    CJackMIDIProbe(const CJackMIDIProbe&) = delete;
    CJackMIDIProbe& operator=(const CJackMIDIProbe&) = delete;

    bool IsOpen() const { return m_client != nullptr; }
    // "client:port" of the input port.
    std::string GetPortName() const;
    double GetSampleRate() const;
    // Messages recorded so far (safe while recording).
    int GetCount() const { return m_count.load(std::memory_order_acquire); }
    const SMessage& GetAt(int index) const { return m_messages[static_cast<std::size_t>(index)]; }
    // Whether `port` (a full name) is connected to the probe's input.
    bool IsConnectedTo(const std::string& port) const;

private:
    static int OnProcess(jack_nframes_t frames, void* self);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_input = nullptr;
    std::vector<SMessage> m_messages;
    std::atomic<int> m_count{0};
};

} // namespace Orvel::Tests
