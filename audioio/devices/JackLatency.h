#pragma once

// The latency of the program's JACK ports, as the server works it out, read through
// the process's watch client (JackGraph.h): a status line asks several times a
// second, and a figure a cycle late is of no harm there. Any thread but a JACK
// callback.

namespace Orvel::Audio::IO
{

// The latency of the client's ports in frames, as the server works it out from the
// ports they are connected to: the largest capture latency of a port connected to
// one of its input ports (capture), else the largest playback latency of a port
// connected to one of its output ports; 0 without connections or a server.
unsigned GetJackPortsLatency(const char* clientName, bool capture);

} // namespace Orvel::Audio::IO
