#pragma once

// PortAudio's JACK back end names a stream's ports in_N and out_N from counters
// that only grow while the library runs, so every reopened stream renamed the
// program's ports and the connections made to them were gone (JackConnections.h
// keeps those). This gives a client's audio ports one name per channel (in_1,
// in_2, ... and out_1, out_2, ... in channel order), through a helper client
// (JackGraph.h); the client name stays the program's. Any thread but a JACK
// callback; nothing is renamed without a server.

namespace Orvel::Audio::IO
{

class CJackHelperClient;

// Renames the client's input ports to in_1.. and its output ports to out_1.., in
// the order of the numbers PortAudio gave them, through `helper` (a caller's that
// makes further changes through it), or one of its own when null. False when no
// port was renamed (no server, no such client or the names were right already).
bool NameJackPortsByChannel(const char* clientName, const CJackHelperClient* helper = nullptr);

} // namespace Orvel::Audio::IO
