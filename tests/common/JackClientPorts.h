#pragma once

// The audio ports of a JACK client, as a test probe sees them.

#include <jack/jack.h>

#include <algorithm>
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

} // namespace Orvel::Tests
