#pragma once

// A server that turns clients away for a moment, as a loaded one seems to when libjack
// gives up waiting for it during an open: the test binary stands in front of libjack's
// jack_client_open, and the next opens of a client of a given name fail as such an
// open does (JackFailure | JackServerError, the server reached).

namespace Orvel::Tests
{

// The next `count` opens of a client named `name` fail.
void RefuseJackClients(const char* name, int count);
// How many opens were turned away since the last RefuseJackClients.
int RefusedJackClients();

} // namespace Orvel::Tests
