#include "audioio/devices/JackConnections.h"

#include <jack/jack.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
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

// One look at the client's connections for WaitUntilShown, under the lock on its
// own: whether they hold `wanted` (what of it can still be) and none of `gone`, and
// the server's frame time; false in `looked` without a server.
struct SLook
{
    bool looked = false;
    bool shown = false;
    jack_nframes_t frameTime = 0;
    jack_nframes_t period = 1;
};

// Through `helper`, or the process's watch when it is null.
SLook LookOnce(const CJackHelperClient* helper, const char* clientName, const TJackConnections& wanted,
               TJackConnections& shown, const TJackConnections& gone)
{
    SLook look;
    std::optional<CJackGraphScope> graph;
    if (helper != nullptr)
        graph.emplace(*helper);
    else
        graph.emplace();
    if (!*graph)
        return look;
    jack_client_t* client = graph->Get();
    look.looked = true;
    shown = GetJackClientConnections(client, clientName);
    look.shown = Holds(shown, StillPossible(client, wanted)) && HoldsNone(shown, gone);
    look.frameTime = jack_last_frame_time(client);
    look.period = std::max<jack_nframes_t>(jack_get_buffer_size(client), 1);
    return look;
}

// The server shows its clients a change of connections once it switches to the
// graph that holds it, at the start of a cycle after one that every client of the
// server finished: with a client running late (a loaded machine) that can take many
// cycles, and until then every client reads the graph before, where ports given anew
// may still carry the connections of the ports that had their places. Reads the
// client's connections into `shown` until they hold `wanted` (what of it can still
// be) and none of `gone`, or the server has run many cycles without showing them (a
// connection undone meanwhile by another client is never shown); a server that runs
// no cycle for half a minute holds the caller no longer. Whether they did. The waits
// between two looks hold no lock.
bool WaitUntilShown(const CJackHelperClient* helper, const char* clientName, const TJackConnections& wanted,
                    TJackConnections& shown, const TJackConnections& gone = {})
{
    constexpr jack_nframes_t kCycles = 400;
    const auto stalled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    SLook look = LookOnce(helper, clientName, wanted, shown, gone);
    const jack_nframes_t start = look.frameTime;
    while (look.looked && !look.shown)
    {
        if (look.frameTime - start > kCycles * look.period || std::chrono::steady_clock::now() >= stalled)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        look = LookOnce(helper, clientName, wanted, shown, gone);
    }
    return look.looked;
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

// Undoes `undone` and makes `wanted` again where both ends are there; what is
// connected so goes into `made`.
void Connect(jack_client_t* client, const TJackConnections& wanted, const TJackConnections& undone,
             TJackConnections& made)
{
    for (const bool connect : {false, true})
        for (const auto& [name, list] : connect ? wanted : undone)
        {
            jack_port_t* port = jack_port_by_name(client, name.c_str());
            if (port == nullptr)
                continue;
            const bool isInput = (jack_port_flags(port) & JackPortIsInput) != 0;
            for (const std::string& other : list)
            {
                if (jack_port_by_name(client, other.c_str()) == nullptr)
                    continue;
                const char* source = isInput ? other.c_str() : name.c_str();
                const char* destination = isInput ? name.c_str() : other.c_str();
                if (!connect)
                    jack_disconnect(client, source, destination);
                else if (const int result = jack_connect(client, source, destination);
                         result == 0 || result == EEXIST)
                    made[name].push_back(other);
            }
        }
}

} // namespace

TJackConnections GetJackDeviceConnections(const char* clientName, const char* inputDevice, int inputs,
                                          const char* outputDevice, int outputs)
{
    TJackConnections made;
    if (clientName == nullptr || *clientName == '\0')
        return made;
    // A reading: through the watch.
    CJackGraphScope graph;
    if (!graph)
        return made;
    for (const bool input : {true, false})
    {
        const char* device = input ? inputDevice : outputDevice;
        const int channels = input ? inputs : outputs;
        if (device == nullptr || *device == '\0' || channels <= 0)
            continue;
        // The device's ports of the other direction, in the server's order.
        const std::vector<std::string> remote =
            GetJackClientPorts(graph.Get(), device, input ? JackPortIsOutput : JackPortIsInput);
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
    // Readings only: through the watch (a helper client would be one more open and
    // close for the server to tell every client of, and to clear from its metadata).
    TJackConnections found;
    if (!WaitUntilShown(nullptr, clientName, unseen, found))
        return;
    // No connection at all, where the stream made none either, tells nothing.
    if (IsEmpty(found) && IsEmpty(own))
        return;
    CJackGraphScope graph;
    if (!graph)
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
            if (jack_port_by_name(graph.Get(), other.c_str()) != nullptr)
                removed.push_back(other);
        kept.removed[name] = std::move(removed);
    }
}

TJackConnections RestoreJackConnections(const char* clientName, const TJackConnections& own,
                                        const CJackHelperClient* helper)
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
    std::optional<CJackHelperClient> ownHelper;
    if (helper == nullptr)
        helper = &ownHelper.emplace();
    {
        CJackGraphScope graph(*helper);
        // Nothing could be made again: a view without it must not be learnt as the
        // user's undoing.
        if (!graph)
        {
            for (const auto& [name, list] : wanted)
                made[name].insert(made[name].end(), list.begin(), list.end());
            return made;
        }
        Connect(graph.Get(), wanted, undone, made);
    }
    TJackConnections shown;
    WaitUntilShown(helper, clientName, made, shown, undone);
    RemoveConnections(made, shown);
    return made;
}

void WaitUntilJackShowsUndone(const char* clientName, const TJackConnections& undone)
{
    if (clientName == nullptr || *clientName == '\0' || undone.empty())
        return;
    // Read through the watch: a helper client would be one more open and close for
    // the server to tell every client of, and to clear from its metadata.
    TJackConnections shown;
    if (!WaitUntilShown(nullptr, clientName, {}, shown, undone))
        return;
    // The server works the latencies out anew as it switches to that graph, one
    // client after another: a cycle more gives it the time.
    const auto stalled = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const SLook first = LookOnce(nullptr, clientName, {}, shown, {});
    for (SLook look = first; look.looked && look.frameTime - first.frameTime <= look.period &&
                             std::chrono::steady_clock::now() < stalled;
         look = LookOnce(nullptr, clientName, {}, shown, {}))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<std::string> GetRememberedJackConnections(const char* portName)
{
    SKept& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    const auto it = kept.connections.find(portName != nullptr ? portName : "");
    return it != kept.connections.end() ? it->second : std::vector<std::string>();
}

} // namespace Orvel::Audio::IO
