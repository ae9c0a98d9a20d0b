#include "audioio/devices/JackLatency.h"

#include "audioio/devices/JackGraph.h"

#include <jack/jack.h>

#include <algorithm>

namespace Orvel::Audio::IO
{

unsigned GetJackPortsLatency(const char* clientName, bool capture)
{
    if (clientName == nullptr || *clientName == '\0')
        return 0;
    CJackGraphScope graph;
    if (!graph)
        return 0;
    jack_client_t* client = graph.Get();
    // What the server would give the client's own ports: their ranges are worked out
    // on the client's libjack thread some time after a connection changed, while the
    // ports at the other end have theirs already.
    const jack_latency_callback_mode_t mode = capture ? JackCaptureLatency : JackPlaybackLatency;
    const unsigned long direction = capture ? JackPortIsInput : JackPortIsOutput;
    unsigned latency = 0;
    for (const auto& [name, others] : GetJackClientConnections(client, clientName))
    {
        jack_port_t* port = jack_port_by_name(client, name.c_str());
        if (port == nullptr || (jack_port_flags(port) & direction) == 0)
            continue;
        for (const std::string& other : others)
            if (jack_port_t* connected = jack_port_by_name(client, other.c_str()))
            {
                jack_latency_range_t range{};
                jack_port_get_latency_range(connected, mode, &range);
                latency = std::max<unsigned>(latency, range.max);
            }
    }
    return latency;
}

} // namespace Orvel::Audio::IO
