#pragma once

// PortAudio's JACK back end names a stream's ports in_N and out_N from counters
// that only grow while the library runs, so every reopened stream renamed the
// program's ports and the connections made to them were gone. These helpers,
// over a short-lived libjack client of their own (on the server PortAudio uses),
// give a client's audio ports one name per channel (in_1, in_2, ... and out_1,
// out_2, ... in channel order), remember what the ports are connected to before a
// stream stops, and make those connections again once the next stream runs. The
// client name stays the program's. Any thread but a JACK callback; every helper
// does nothing (and answers 0 or false) without a JACK server.

#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

// Renames the client's input ports to in_1.. and its output ports to out_1.., in
// the order of the numbers PortAudio gave them. False when no port was renamed
// (no server, no such client or the names were right already).
bool NameJackPortsByChannel(const char* clientName);

// Keeps the connections of the client's ports by port name (replacing what was
// kept for the client) when at least one port is connected.
void RememberJackConnections(const char* clientName);

// Connects the client's ports again to what was kept for them; ports still
// connected and ports that are gone are left as they are. Returns how many
// connections it made.
int RestoreJackConnections(const char* clientName);

// The connections kept for a port of the client ("client:in_1"), for inspection.
std::vector<std::string> GetRememberedJackConnections(const char* portName);

// The server's period in frames; 0 without a server.
int GetJackBufferSize();

// True while the server that JACK_DEFAULT_SERVER names (or the default one)
// answers a new client, also when it refuses to take one more.
bool JackServerRuns();

} // namespace Orvel::Audio::IO
