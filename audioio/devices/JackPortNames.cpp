#include "audioio/devices/JackPortNames.h"

#include "audioio/devices/JackClients.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Orvel::Audio::IO
{

namespace
{

struct SKept
{
    std::mutex lock;
    // Full port name -> the ports it was connected to besides what its stream made.
    TJackConnections connections;
    // Full port name -> connections a stream made that were undone while it ran.
    TJackConnections removed;
};

SKept& Kept()
{
    // Never destroyed: an engine may stop during static teardown.
    static SKept* kept = new SKept;
    return *kept;
}

// A client of ours for the length of one helper call. The scope keeps every other
// open and close of the process's clients out meanwhile (see JackClients.h).
// A server turns a new client away while it cannot tell one of its clients about it
// (one whose process has just ended, or is stopped): that passes once the server has
// seen to that client, so a refusal by a running server is tried again for a while.
class CHelperClient
{
public:
    CHelperClient()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;)
        {
            m_client = OpenJackClient("orvel-port-names", JackOptions(JackNoStartServer | JackUseExactName),
                                      &m_status);
            if (m_client == nullptr && !HasJackServerGone())
                m_client = OpenJackClient("orvel-port-names", JackNoStartServer, &m_status);
            if (m_client != nullptr || HasJackServerGone() || (m_status & JackServerFailed) != 0 ||
                std::chrono::steady_clock::now() >= giveUp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~CHelperClient() { CloseJackClient(m_client); }
    CHelperClient(const CHelperClient&) = delete;
    CHelperClient& operator=(const CHelperClient&) = delete;
    jack_client_t* Get() const { return m_client; }
    // What the last open said: JackServerFailed when no server could be reached.
    jack_status_t GetStatus() const { return m_status; }

private:
    CJackClientsScope m_scope;
    jack_client_t* m_client = nullptr;
    jack_status_t m_status{};
};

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

// The full names of the client's audio ports.
std::vector<std::string> ClientPorts(jack_client_t* client, const char* clientName)
{
    std::vector<std::string> names;
    const std::string pattern = "^" + EscapeRegex(clientName) + ":";
    if (const char** ports = jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE, 0))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
            names.emplace_back(ports[i]);
        jack_free(ports);
    }
    return names;
}

// The number after "<prefix>_" in the port's short name; -1 for another name.
long PortNumber(const std::string& fullName, const char* prefix)
{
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
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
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

// The connections of the client's ports now; every port of the client is listed.
TJackConnections CurrentConnections(jack_client_t* client, const char* clientName)
{
    TJackConnections found;
    for (const std::string& name : ClientPorts(client, clientName))
    {
        jack_port_t* port = jack_port_by_name(client, name.c_str());
        std::vector<std::string>& list = found[name];
        if (port != nullptr)
            if (const char** connected = jack_port_get_all_connections(client, port))
            {
                for (int i = 0; connected[i] != nullptr; ++i)
                    list.emplace_back(connected[i]);
                jack_free(connected);
            }
    }
    return found;
}

// `connections` less what `taken` holds for the same port.
void RemoveConnections(TJackConnections& connections, const TJackConnections& taken)
{
    for (auto& [name, list] : connections)
    {
        const auto it = taken.find(name);
        if (it == taken.end())
            continue;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::string& other) {
                                      return std::find(it->second.begin(), it->second.end(), other) !=
                                             it->second.end();
                                  }),
                   list.end());
    }
}

bool IsEmpty(const TJackConnections& connections)
{
    return std::all_of(connections.begin(), connections.end(),
                       [](const auto& entry) { return entry.second.empty(); });
}

// Whether every connection of `wanted` is there.
bool Holds(const TJackConnections& connections, const TJackConnections& wanted)
{
    TJackConnections missing = wanted;
    RemoveConnections(missing, connections);
    return IsEmpty(missing);
}

// `list` less the names in `taken`.
std::vector<std::string> Without(std::vector<std::string> list, const std::vector<std::string>& taken)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& name)
                              { return std::find(taken.begin(), taken.end(), name) != taken.end(); }),
               list.end());
    return list;
}

// The names of `list` that `other` holds too.
std::vector<std::string> Common(const std::vector<std::string>& list, const std::vector<std::string>& other)
{
    return Without(list, Without(list, other));
}

// Whether none of `gone` is there.
bool HoldsNone(const TJackConnections& connections, const TJackConnections& gone)
{
    return std::all_of(gone.begin(), gone.end(),
                       [&](const auto& entry)
                       {
                           const auto there = connections.find(entry.first);
                           return there == connections.end() || Common(entry.second, there->second).empty();
                       });
}

// The entries of `wanted` whose port and other end both still exist: a connection
// whose end went away is never shown again.
TJackConnections StillPossible(jack_client_t* client, const TJackConnections& wanted)
{
    TJackConnections possible;
    for (const auto& [name, list] : wanted)
    {
        if (jack_port_by_name(client, name.c_str()) == nullptr)
            continue;
        for (const std::string& other : list)
            if (jack_port_by_name(client, other.c_str()) != nullptr)
                possible[name].push_back(other);
    }
    return possible;
}

// The server shows its clients a change of connections once it switches to the
// graph that holds it, at the start of a cycle after one that every client of the
// server finished: with a client running late (a loaded machine) that can take many
// cycles, and until then every client reads the graph before, where ports given anew
// may still carry the connections of the ports that had their places. Reads the
// client's connections into `shown` until they hold `wanted` (what of it can still
// be) and none of `gone`, or the server has run many cycles without showing them (a
// connection undone meanwhile by another client is never shown); a server that runs
// no cycle for half a minute holds the caller no longer. Whether they did.
bool WaitUntilShown(jack_client_t* client, const char* clientName, const TJackConnections& wanted,
                    TJackConnections& shown, const TJackConnections& gone = {})
{
    constexpr jack_nframes_t kCycles = 400;
    const jack_nframes_t period = std::max<jack_nframes_t>(jack_get_buffer_size(client), 1);
    const jack_nframes_t start = jack_last_frame_time(client);
    const auto stalled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (shown = CurrentConnections(client, clientName);
         !Holds(shown, StillPossible(client, wanted)) || !HoldsNone(shown, gone);
         shown = CurrentConnections(client, clientName))
    {
        if (jack_last_frame_time(client) - start > kCycles * period ||
            std::chrono::steady_clock::now() >= stalled)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The entries of `connections` for the client's ports that are not empty.
TJackConnections ClientEntries(const TJackConnections& connections, const char* clientName)
{
    TJackConnections entries;
    const std::string head = std::string(clientName) + ":";
    for (const auto& [name, list] : connections)
        if (name.compare(0, head.size(), head) == 0 && !list.empty())
            entries[name] = list;
    return entries;
}

} // namespace

bool NameJackPortsByChannel(const char* clientName)
{
    if (clientName == nullptr || *clientName == '\0')
        return false;
    CHelperClient helper;
    if (helper.Get() == nullptr)
        return false;
    const std::vector<std::string> ports = ClientPorts(helper.Get(), clientName);
    const bool inputs = RenameDirection(helper.Get(), ports, "in");
    const bool outputs = RenameDirection(helper.Get(), ports, "out");
    return inputs || outputs;
}

TJackConnections GetJackDeviceConnections(const char* clientName, const char* inputDevice, int inputs,
                                          const char* outputDevice, int outputs)
{
    TJackConnections made;
    if (clientName == nullptr || *clientName == '\0')
        return made;
    CHelperClient helper;
    if (helper.Get() == nullptr)
        return made;
    for (const bool input : {true, false})
    {
        const char* device = input ? inputDevice : outputDevice;
        const int channels = input ? inputs : outputs;
        if (device == nullptr || *device == '\0' || channels <= 0)
            continue;
        // The device's ports of the other direction, in the server's order.
        std::vector<std::string> remote;
        const std::string pattern = "^" + EscapeRegex(device) + ":";
        if (const char** ports = jack_get_ports(helper.Get(), pattern.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                input ? JackPortIsOutput : JackPortIsInput))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                remote.emplace_back(ports[i]);
            jack_free(ports);
        }
        for (int k = 0; k < channels && k < int(remote.size()); ++k)
            made[std::string(clientName) + (input ? ":in_" : ":out_") + std::to_string(k + 1)].push_back(
                remote[std::size_t(k)]);
    }
    return made;
}

void RememberJackConnections(const char* clientName, const TJackConnections& own,
                             const TJackConnections& unseen)
{
    if (clientName == nullptr || *clientName == '\0')
        return;
    CHelperClient helper;
    if (helper.Get() == nullptr)
        return;
    TJackConnections found;
    if (!WaitUntilShown(helper.Get(), clientName, unseen, found))
        return;
    // No connection at all, where the stream made none either, tells nothing.
    if (IsEmpty(found) && IsEmpty(own))
        return;
    SKept& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    // Only the ports this stream has: a stream of fewer channels (a device chosen one
    // direction at a time) leaves what was kept for the others as it was.
    for (const auto& [name, list] : found)
    {
        const auto made = own.find(name);
        const std::vector<std::string> none;
        const std::vector<std::string>& ownList = made != own.end() ? made->second : none;
        kept.connections[name] = Without(list, ownList);
        // What the stream made and is not there now was undone by hand, unless the
        // other end went away with its client. An undoing kept from an earlier stream
        // is judged again once a stream makes that connection itself.
        std::vector<std::string> removed = Without(kept.removed[name], ownList);
        for (const std::string& other : Without(ownList, list))
            if (jack_port_by_name(helper.Get(), other.c_str()) != nullptr)
                removed.push_back(other);
        kept.removed[name] = std::move(removed);
    }
}

TJackConnections RestoreJackConnections(const char* clientName, const TJackConnections& own)
{
    if (clientName == nullptr || *clientName == '\0')
        return {};
    TJackConnections wanted;
    TJackConnections undone;
    {
        SKept& kept = Kept();
        std::lock_guard<std::mutex> guard(kept.lock);
        wanted = ClientEntries(kept.connections, clientName);
        // What the user undid that this stream made again.
        for (const auto& [name, list] : ClientEntries(kept.removed, clientName))
            if (const auto made = own.find(name); made != own.end())
                if (std::vector<std::string> again = Common(list, made->second); !again.empty())
                    undone[name] = std::move(again);
    }
    if (wanted.empty() && own.empty())
        return {};
    TJackConnections made = own;
    RemoveConnections(made, undone);
    CHelperClient helper;
    // Nothing could be made again: a view without it must not be learnt as the
    // user's undoing.
    if (helper.Get() == nullptr)
    {
        for (const auto& [name, list] : wanted)
            made[name].insert(made[name].end(), list.begin(), list.end());
        return made;
    }
    for (const bool connect : {false, true})
        for (const auto& [name, list] : connect ? wanted : undone)
        {
            jack_port_t* port = jack_port_by_name(helper.Get(), name.c_str());
            if (port == nullptr)
                continue;
            const bool isInput = (jack_port_flags(port) & JackPortIsInput) != 0;
            for (const std::string& other : list)
            {
                if (jack_port_by_name(helper.Get(), other.c_str()) == nullptr)
                    continue;
                const char* source = isInput ? other.c_str() : name.c_str();
                const char* destination = isInput ? name.c_str() : other.c_str();
                if (!connect)
                    jack_disconnect(helper.Get(), source, destination);
                else if (const int result = jack_connect(helper.Get(), source, destination);
                         result == 0 || result == EEXIST)
                    made[name].push_back(other);
            }
        }
    TJackConnections shown;
    WaitUntilShown(helper.Get(), clientName, made, shown, undone);
    RemoveConnections(made, shown);
    return made;
}

std::vector<std::string> GetRememberedJackConnections(const char* portName)
{
    SKept& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    const auto it = kept.connections.find(portName != nullptr ? portName : "");
    return it != kept.connections.end() ? it->second : std::vector<std::string>();
}

unsigned GetJackPortsLatency(const char* clientName, bool capture)
{
    if (clientName == nullptr || *clientName == '\0')
        return 0;
    // Read through the watch: a status line asks several times a second, and a helper
    // client for each reading made the server wake every client twice (a loaded
    // server then stalled). A figure a cycle late is of no harm here.
    CJackClientsScope scope;
    jack_client_t* client = GetJackWatchClient();
    if (client == nullptr)
        return 0;
    // What the server would give the client's own ports: their ranges are worked out
    // on the client's libjack thread some time after a connection changed, while the
    // ports at the other end have theirs already.
    const jack_latency_callback_mode_t mode = capture ? JackCaptureLatency : JackPlaybackLatency;
    const unsigned long direction = capture ? JackPortIsInput : JackPortIsOutput;
    unsigned latency = 0;
    for (const auto& [name, others] : CurrentConnections(client, clientName))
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

std::vector<std::string> GetJackAudioClients(const char* except)
{
    std::vector<std::string> clients;
    CHelperClient helper;
    if (helper.Get() == nullptr)
        return clients;
    if (const char** ports = jack_get_ports(helper.Get(), nullptr, JACK_DEFAULT_AUDIO_TYPE, 0))
    {
        for (int i = 0; ports[i] != nullptr; ++i)
        {
            const std::string name = ports[i];
            const std::string client = name.substr(0, name.find(':'));
            if ((except == nullptr || client != except) &&
                std::find(clients.begin(), clients.end(), client) == clients.end())
                clients.push_back(client);
        }
        jack_free(ports);
    }
    return clients;
}

int GetJackBufferSize()
{
    CHelperClient helper;
    return helper.Get() != nullptr ? int(jack_get_buffer_size(helper.Get())) : 0;
}

bool JackServerRuns()
{
    CHelperClient helper;
    // A server that answers but turns one more client away (it holds as many as it
    // takes) still runs; only one that cannot be reached at all has gone.
    return helper.Get() != nullptr || (helper.GetStatus() & (JackFailure | JackServerFailed)) == JackFailure;
}

} // namespace Orvel::Audio::IO
