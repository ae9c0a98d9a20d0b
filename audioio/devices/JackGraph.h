#pragma once

// Reads of the JACK server's graph through the process's watch client
// (JackClients.h): which clients have audio ports, the server's period, and the
// name lists libjack hands out. A helper client of its own for each reading would
// be an open and a close that the server tells every one of its clients (a status
// line asks several times a second: a loaded server then stalled), and a server
// that turns it away would keep the caller trying. Any thread but a JACK callback;
// every reading answers nothing (empty, 0, null) without a server.

#include "audioio/devices/JackClients.h"

#include <jack/types.h>

#include <map>
#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

class CJackHelperClient;

// Holds the process's libjack lock for its lifetime, with the client to read or
// change the graph through: the watch (null without a server), or a helper client
// (null once the server has gone). A caller that waits does so between two such
// scopes, never inside one.
class CJackGraphScope
{
public:
    CJackGraphScope() : m_client(GetJackWatchClient()) {}
    explicit CJackGraphScope(const CJackHelperClient& helper);
    CJackGraphScope(const CJackGraphScope&) = delete;
    CJackGraphScope& operator=(const CJackGraphScope&) = delete;

    jack_client_t* Get() const { return m_client; }
    explicit operator bool() const { return m_client != nullptr; }

private:
    CJackClientsScope m_scope;
    jack_client_t* m_client;
};

// A client of its own for one change of the graph (ports renamed, connections made
// again): a change the server holds up then never ties up the watch, whose requests
// tell the loss of the server and serve every reading (libjack answers one client's
// requests one at a time). A server turns a new client away while it cannot tell
// one of its clients about it (one whose process has just ended, or is stopped):
// that passes once the server has seen to that client, so a refusal by a running
// server is tried again for up to ten seconds, each attempt under the process's
// libjack lock on its own and the waits without it; within a CJackClientsScope it
// is tried once. Used through a CJackGraphScope.
class CJackHelperClient
{
public:
    CJackHelperClient();
    ~CJackHelperClient() { CloseJackClient(m_client); }
    CJackHelperClient(const CJackHelperClient&) = delete;
    CJackHelperClient& operator=(const CJackHelperClient&) = delete;

    explicit operator bool() const { return m_client != nullptr; }

private:
    friend class CJackGraphScope;
    jack_client_t* m_client = nullptr;
};

// The names of a list that libjack gave (jack_get_ports, jack_port_get_all_connections),
// which it frees; none for null.
std::vector<std::string> TakeJackNames(const char** names);

// The full names of the audio ports of the client `clientName` (of direction `flags`:
// JackPortIsInput, JackPortIsOutput, or 0 for both), in the server's order.
std::vector<std::string> GetJackClientPorts(jack_client_t* client, const char* clientName,
                                            unsigned long flags = 0);

// A client's connections: full port name -> the ports it is connected to.
using TJackConnections = std::map<std::string, std::vector<std::string>>;

// The connections of the audio ports of the client `clientName` now; every port of
// the client is listed. They show a change once the server switched to the graph
// that holds it, at the start of a later cycle.
TJackConnections GetJackClientConnections(jack_client_t* client, const char* clientName);

// The names of the clients that have audio ports, each once, less `except` (may be
// null); none without a server.
std::vector<std::string> GetJackAudioClients(const char* except);

// The server's period in frames; 0 without a server.
int GetJackBufferSize();

} // namespace Orvel::Audio::IO
