/*
 * Copies libjack's port and connection lists into standard containers, and opens the helper client
 * through which the graph is changed. GetJackAudioClients and GetJackBufferSize take a
 * CJackGraphScope themselves. GetJackClientPorts and GetJackClientConnections work on the client
 * they are handed, so their caller keeps the scope around the call.
 */
#include "audioio/devices/JackGraph.h"

#include <jack/jack.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Orvel::Audio::IO
{

namespace
{
// jack_get_ports reads its name pattern as a regular expression: "a.b (1)" becomes "a\.b \(1\)"
// and so matches literally.
std::string EscapeRegex(const char* text)
{
    std::string escaped;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (std::string("\\^$.|?*+()[]{}").find(*c) != std::string::npos)
            escaped += '\\';
        escaped += *c;
    }
    return escaped;
}
} // namespace

CJackGraphScope::CJackGraphScope(const CJackHelperClient& helper)
    : m_client(helper.m_client != nullptr && GetJackState(EJackAsk::Server).server != EJackReach::LostThisRun
                   ? helper.m_client
                   : nullptr)
{
}

CJackHelperClient::CJackHelperClient()
{
    // Asked before the loop: sleeping inside a caller's scope would keep the lock from every other
    // thread.
    const bool once = IsJackLockHeld();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        jack_status_t status{};
        m_client =
            OpenJackClient("orvel-port-names", JackOptions(JackNoStartServer | JackUseExactName), &status);
        // Without JackUseExactName libjack may make the name unique, so a namesake does not
        // prevent the open. `status` then tells of this second attempt.
        if (m_client == nullptr && GetJackState().server != EJackReach::LostThisRun)
            m_client = OpenJackClient("orvel-port-names", JackNoStartServer, &status);
        if (m_client != nullptr || once || !IsJackRefusal(status) || std::chrono::steady_clock::now() >= giveUp)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> TakeJackNames(const char** names)
{
    std::vector<std::string> taken;
    if (names == nullptr)
        return taken;
    for (int i = 0; names[i] != nullptr; ++i)
        taken.emplace_back(names[i]);
    jack_free(names);
    return taken;
}

std::vector<std::string> GetJackClientPorts(jack_client_t* client, const char* clientName,
                                            unsigned long flags)
{
    // The anchor and the colon keep "in" from matching "main:out_1" or "in2:out_1".
    const std::string pattern = "^" + EscapeRegex(clientName) + ":";
    return TakeJackNames(jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, flags));
}

TJackConnections GetJackClientConnections(jack_client_t* client, const char* clientName)
{
    TJackConnections found;
    for (const std::string& name : GetJackClientPorts(client, clientName))
    {
        jack_port_t* port = jack_port_by_name(client, name.c_str());
        // A port that went since the listing stays in the map, with no connections.
        found[name] = port != nullptr ? TakeJackNames(jack_port_get_all_connections(client, port))
                                      : std::vector<std::string>();
    }
    return found;
}

std::vector<std::string> GetJackAudioClients(const char* except)
{
    std::vector<std::string> clients;
    CJackGraphScope graph;
    if (!graph)
        return clients;
    for (const std::string& port :
         TakeJackNames(jack_get_ports(graph.Get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, 0)))
    {
        // "system:capture_1" and "system:capture_2" both give "system", which is added once.
        const std::string client = port.substr(0, port.find(':'));
        if ((except == nullptr || client != except) &&
            std::find(clients.begin(), clients.end(), client) == clients.end())
            clients.push_back(client);
    }
    return clients;
}

int GetJackBufferSize()
{
    CJackGraphScope graph;
    return graph ? int(jack_get_buffer_size(graph.Get())) : 0;
}

} // namespace Orvel::Audio::IO
