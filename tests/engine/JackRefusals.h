#pragma once

// A server that turns clients away for a moment, as a loaded one seems to when libjack
// gives up waiting for it during an open: the test binary stands in front of libjack's
// jack_client_open, and the next opens of a client of a given name fail as such an
// open does: by default JackFailure | JackServerError (the server reached); or, as when
// the server's socket did not take the connection, JackFailure | JackServerFailed.

#include <jack/types.h>

namespace Orvel::Tests
{

// The next `count` opens of a client named `name` fail with `status`.
void RefuseJackClients(const char* name, int count,
                       jack_status_t status = jack_status_t(JackFailure | JackServerError));
// How many opens were turned away since the last RefuseJackClients.
int RefusedJackClients();

} // namespace Orvel::Tests
