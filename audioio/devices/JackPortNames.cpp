/*
 * Closes the gaps in the numbers of a JACK client's ports, for inputs and outputs separately.
 * NameJackPortsByChannel lists the ports once inside a graph scope and passes that list to
 * RenameDirection for each prefix, which reads the old numbers with PortNumber. Ports whose names
 * carry no such number are left alone.
 */
#include "audioio/devices/JackPortNames.h"

#include "audioio/devices/JackGraph.h"

#include <jack/jack.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Orvel::Audio::IO
{

namespace
{

// The number after "<prefix>_" in the port's short name; -1 for another name.
long PortNumber(const std::string& fullName, const char* prefix)
{
    // With prefix "in", "client:in_12" gives 12, while "client:in_" and "client:in_3b" give -1.
    const std::size_t colon = fullName.find(':');
    const std::string shortName = colon == std::string::npos ? fullName : fullName.substr(colon + 1);
    const std::string head = std::string(prefix) + "_";
    if (shortName.compare(0, head.size(), head) != 0 || shortName.size() == head.size())
        return -1;
    char* end = nullptr;
    const long number = std::strtol(shortName.c_str() + head.size(), &end, 10);
    return end != nullptr && *end == '\0' && number >= 0 ? number : -1;
}

// Renames the ports of one direction; true when a name changed.
bool RenameDirection(jack_client_t* client, const std::vector<std::string>& ports, const char* prefix)
{
    std::vector<std::pair<long, jack_port_t*>> numbered;
    for (const std::string& name : ports)
    {
        const long number = PortNumber(name, prefix);
        jack_port_t* port = jack_port_by_name(client, name.c_str());
        if (number >= 0 && port != nullptr)
            numbered.emplace_back(number, port);
    }
    // Sorted as numbers, since as text in_10 would come before in_9.
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Ports in_3 and in_4 differ from positions 1 and 2 and are renamed; in_1 and in_2 already
    // match, so nothing is touched.
    bool wanted = false;
    for (std::size_t i = 0; i < numbered.size(); ++i)
        wanted = wanted || numbered[i].first != long(i + 1);
    if (!wanted)
        return false;
    // JACK takes a name that another port of the client still has: every port
    // goes through a name of its own first.
    for (std::size_t i = 0; i < numbered.size(); ++i)
        jack_port_rename(client, numbered[i].second,
                         (std::string("renaming_") + prefix + "_" + std::to_string(i + 1)).c_str());
    for (std::size_t i = 0; i < numbered.size(); ++i)
        jack_port_rename(client, numbered[i].second,
                         (std::string(prefix) + "_" + std::to_string(i + 1)).c_str());
    return true;
}

} // namespace

bool NameJackPortsByChannel(const char* clientName, const CJackHelperClient* helper)
{
    if (clientName == nullptr || *clientName == '\0')
        return false;
    // Declared before the scope, so a helper made here is destroyed after the scope that uses it.
    std::optional<CJackHelperClient> own;
    if (helper == nullptr)
        helper = &own.emplace();
    CJackGraphScope graph(*helper);
    if (!graph)
        return false;
    const std::vector<std::string> ports = GetJackClientPorts(graph.Get(), clientName);
    // Both results are stored first: a direct || would skip the outputs once an input was renamed.
    // The list stays valid for the outputs, as this call renames only in_ ports.
    const bool inputs = RenameDirection(graph.Get(), ports, "in");
    const bool outputs = RenameDirection(graph.Get(), ports, "out");
    return inputs || outputs;
}

} // namespace Orvel::Audio::IO
