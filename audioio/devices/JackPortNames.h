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
//
// A stream connects its ports to the chosen device's ports (another client's, such
// as "system") when it starts. Those connections belong to that choice: they are
// not kept, so that choosing another device does not leave the previous one
// connected beside it. What was connected otherwise (by hand, a patchbay or a
// session manager) is kept and made again, and what of the device's connections
// was undone so stays undone when a later stream makes it again (until it is made
// by hand once more). A stream of fewer ports leaves what was kept for the others.

#include <map>
#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

// Renames the client's input ports to in_1.. and its output ports to out_1.., in
// the order of the numbers PortAudio gave them. False when no port was renamed
// (no server, no such client or the names were right already).
bool NameJackPortsByChannel(const char* clientName);

// A client's connections: full port name -> the ports it is connected to.
using TJackConnections = std::map<std::string, std::vector<std::string>>;

// The connections a stream of the client makes when it starts, as PortAudio's JACK
// host API makes them: its k-th input port from the k-th output port of the input
// device's client, its k-th output port to the k-th input port of the output
// device's client, for as many channels as it opened. A device name is its JACK
// client's; null (or 0 channels) for a side without device.
TJackConnections GetJackDeviceConnections(const char* clientName, const char* inputDevice, int inputs,
                                          const char* outputDevice, int outputs);

// Keeps the connections of the client's ports by port name, less `own` (what the
// stream made itself), replacing what was kept for those ports, and the connections
// of `own` that are gone while their other end is still there (undone by hand).
// Nothing is learnt from a client without connections whose stream made none.
// `unseen`: what the stream's start made that the server did not show yet; the
// connections are read once it shows those (some hundreds of server cycles at most,
// however long a loaded machine makes them). A server that still does not show them
// gives no view to learn from (it may still show the previous stream's connections on
// the ports it gave this one): what was kept stays.
void RememberJackConnections(const char* clientName, const TJackConnections& own = {},
                             const TJackConnections& unseen = {});

// Connects the client's ports again to what was kept for them, and undoes what of
// `own` (what the stream made itself) was kept as undone; ports still connected and
// ports that are gone are left as they are. Then waits (some hundreds of server
// cycles at most) until the server shows all that to every client, so that a stop
// right after reads it back. Returns what it did not show connected by then.
TJackConnections RestoreJackConnections(const char* clientName, const TJackConnections& own = {});

// The connections kept for a port of the client ("client:in_1"), for inspection.
std::vector<std::string> GetRememberedJackConnections(const char* portName);

// The latency of the client's ports in frames, as the server works it out from the
// ports they are connected to: the largest capture latency of a port connected to
// one of its input ports (capture), else the largest playback latency of a port
// connected to one of its output ports; 0 without connections or a server.
unsigned GetJackPortsLatency(const char* clientName, bool capture);

// The names of the clients that have audio ports, each once, less `except` (may be
// null); none without a server.
std::vector<std::string> GetJackAudioClients(const char* except);

// The server's period in frames; 0 without a server.
int GetJackBufferSize();

// True while the server that JACK_DEFAULT_SERVER names (or the default one)
// answers a new client, also when it refuses to take one more.
bool JackServerRuns();

} // namespace Orvel::Audio::IO
