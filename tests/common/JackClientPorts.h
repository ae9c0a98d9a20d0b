#pragma once

// The audio ports of a JACK client, as a test probe sees them.

#include <jack/jack.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Orvel::Tests
{

// The ports of `client` with `flags`, in channel order ("in_1", "in_2" ... "in_10"):
// the server lists ports by their slots in its table, which a client that registers
// its ports again may get in another order.
inline std::vector<std::string> JackClientPorts(jack_client_t* probe, const std::string& client,
                                                unsigned long flags)
{
    std::vector<std::string> names;
    if (probe == nullptr)
        return names;
    const char** ports = jack_get_ports(probe, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags);
    if (ports == nullptr)
        return names;
    const std::string prefix = client + ":";
    for (const char** port = ports; *port != nullptr; ++port)
        if (std::string(*port).rfind(prefix, 0) == 0)
            names.emplace_back(*port);
    jack_free(ports);
    const auto channel = [](const std::string& name)
    {
        const std::size_t mark = name.find_last_of('_');
        return mark == std::string::npos ? 0L : std::strtol(name.c_str() + mark + 1, nullptr, 10);
    };
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b)
                     { return channel(a) != channel(b) ? channel(a) < channel(b) : a < b; });
    return names;
}

// What `port` ("client:in_1") is connected to, sorted; empty without a probe or port.
inline std::vector<std::string> JackPortConnections(jack_client_t* probe, const std::string& port)
{
    std::vector<std::string> names;
    jack_port_t* handle = probe != nullptr ? jack_port_by_name(probe, port.c_str()) : nullptr;
    if (handle == nullptr)
        return names;
    if (const char** connected = jack_port_get_all_connections(probe, handle))
    {
        for (int i = 0; connected[i] != nullptr; ++i)
            names.emplace_back(connected[i]);
        jack_free(connected);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The largest frame count of `port`'s capture (else playback) latency as `jack_lsp -l`
// prints it, on the server JACK_DEFAULT_SERVER names: the figure a user reads. -1
// when jack_lsp does not list the port.
inline long JackLspLatency(const std::string& port, bool capture)
{
    const std::string command = "jack_lsp -l '" + port + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    const std::string wanted = capture ? "port capture latency = [" : "port playback latency = [";
    long latency = -1;
    bool inPort = false;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        if (!text.empty() && text[0] != '\t' && text[0] != ' ')
            inPort = text == port;
        else if (const std::size_t at = text.find(wanted); inPort && at != std::string::npos)
        {
            long low = 0, high = 0;
            if (std::sscanf(text.c_str() + at + wanted.size(), "%ld %ld", &low, &high) == 2)
                latency = high;
        }
    }
    pclose(pipe);
    return latency;
}

} // namespace Orvel::Tests
