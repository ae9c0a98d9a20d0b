#pragma once

// The connections of the program's JACK ports, kept across its streams.
//
// Every stream PortAudio opens registers the client's ports anew, and the
// connections made to them (by hand, a patchbay or a session manager) would be
// gone: these functions remember what the ports are connected to before a stream
// stops, and make those connections again once the next stream runs. What they read
// goes through the process's watch and what they change through a helper client
// (JackGraph.h), each look at the graph under the process's libjack lock on its own,
// the waits between them without it. Any thread but a
// JACK callback; every function does nothing (and answers nothing) without a server.
//
// A stream connects its ports to the chosen device's ports (another client's, such
// as "system") when it starts. Those connections belong to that choice: they are
// not kept, so that choosing another device does not leave the previous one
// connected beside it. What was connected otherwise is kept and made again, and
// what of the device's connections was undone so stays undone when a later stream
// makes it again (until it is made by hand once more). A stream of fewer ports
// leaves what was kept for the others.

#include "audioio/devices/JackGraph.h"

#include <string>
#include <vector>

namespace Orvel::Audio::IO
{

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
// `own` (what the stream made itself) was kept as undone, all in one pass through one
// client: `helper` (a caller's that made other changes through it already), or one of
// its own when null. Ports still connected and ports that are gone are left as they
// are. Then waits (some hundreds of server cycles at most) until the server shows all
// that to every client, so that a stop right after reads it back. Returns what it did
// not show connected by then.
TJackConnections RestoreJackConnections(const char* clientName, const TJackConnections& own = {},
                                        const CJackHelperClient* helper = nullptr);

// Waits until the server shows none of `undone` among the client's connections (a
// stream's stop undid them), and a cycle more, in which the server works out the
// latencies of that graph with every client. For a stream's close, which takes its
// ports out of PortAudio's client: libjack's notification thread walks the client's
// ports for those latencies, and a port taken out of them meanwhile crashes it. The
// waits hold no lock; the same bounds as RestoreJackConnections.
void WaitUntilJackShowsUndone(const char* clientName, const TJackConnections& undone);

// The connections kept for a port of the client ("client:in_1"), for inspection.
std::vector<std::string> GetRememberedJackConnections(const char* portName);

} // namespace Orvel::Audio::IO
