#pragma once

// What the process puts in front of libjack itself.
//
// JackLibraryLayer.cpp defines seven of libjack's functions for the whole process:
// jack_port_unregister, jack_deactivate, jack_client_close, jack_on_shutdown,
// jack_on_info_shutdown, jack_set_process_callback and jack_activate, and
// pthread_setcanceltype for libjack's own calls. The program's own symbols come before libjack's, so every caller in the
// process reaches these definitions first: PortAudio's JACK back end, JackClients.cpp,
// the tests, and any hosted plug-in that links libjack.
//
// The first three call libjack's own function and answer 0 for a failure as well (a
// failure is counted), after asking the watched server whether it still answers,
// unless another thread holds the process's libjack lock (its holder may be waiting
// for this thread). Why: PortAudio's JACK back end asserts that its ports unregister
// when a stream closes or fails to open, and that its client deactivates and closes
// when its start fails or it ends. Against a server that goes away in the middle they
// cannot, and the assertion would end the program. What fails is gone with its
// server, or libjack failed otherwise and leaves it where the server keeps it;
// either way the caller's clean-up goes on.
//
// The two shutdown registrations put a relay of the layer's in front of the caller's
// callback: a shutdown notice on any client of the process makes the loss the
// process's (JackClients.h) before the caller's callback runs. A stopping server
// tells its clients one by one while it still answers requests for a while, and once
// one client of the process was told, libjack frees every client of the process at
// the next open; so the first client told, PortAudio's as well as the watch, must
// stop the process's opens.
//
// The process callback goes through a relay too, which no longer calls it once the loss
// is the process's: a cycle libjack's real-time thread runs late, after the server went,
// would meet what the loss undid (PortAudio frees a stream whose open the loss cut short
// while the stream is still queued for that callback).
//
// libjack cancels a client's notification thread when the client closes, and makes it
// cancellable anywhere: cut off while it handles a notification, under a process-wide
// lock of libjack's, it leaves that lock held and the close and every later libjack
// call of the process wait for ever. So a thread libjack starts outside jack_activate
// (a notification thread) is cancelled only at a cancellation point; the real-time
// thread jack_activate starts stays as libjack makes it (it waits where no
// cancellation point is, and libjack cancels it when a real-time client deactivates).
//
// The layer also counts what reaches libjack after the loss of the server was found
// by a check made under the process's libjack lock (JackClients.h): a client opened
// by OpenLibjackClient, a client closed through jack_client_close. Every open and
// close of ours is decided under that lock, so none comes after such a finding
// (libjack frees every client of the process at the next open after the loss, and
// may have freed the one closed): both counts stay 0. A loss only libjack's thread
// has told yet, or that only the layer's own check after a failure found, does not
// count: a close decided before it, or PortAudio closing its own client in the
// clean-up after a step that met the loss (its open, its start), is no fault.

#include <jack/types.h>

namespace Orvel::Audio::IO
{

struct SJackLayerCounts
{
    // Failures of the three functions above, each answered 0.
    unsigned long failuresTakenAsDone = 0;
    // Opens and closes of a libjack client that came after the loss was known.
    unsigned long opensAfterLoss = 0;
    unsigned long closesAfterLoss = 0;
};

SJackLayerCounts GetJackLayerCounts();

// For JackClients.cpp: a check under the process's libjack lock found the server gone.
void NoteJackLossFoundUnderLock();

// While it lives, the first port taken out of an active client of the process
// (jack_port_unregister) deactivates that client first; at its end the client is
// activated again, unless the server was lost. libjack's notification thread walks an
// active client's ports as it works out latencies, with no lock against the client's
// own thread taking a port out of that list: PortAudio closing a stream does, and the
// server works latencies out just then (the stream's ports were just disconnected).
// Deactivating disconnects every port of the client: for a client whose only stream
// closes. Held by the one closing thread, with the process's libjack lock.
class CJackPortsLeavingScope
{
public:
    CJackPortsLeavingScope();
    ~CJackPortsLeavingScope();
    CJackPortsLeavingScope(const CJackPortsLeavingScope&) = delete;
    CJackPortsLeavingScope& operator=(const CJackPortsLeavingScope&) = delete;
};

// Has `client`'s shutdown notice make the loss the process's, for a client that sets
// no shutdown callback of its own (the process's own clients).
void TellLossOnShutdown(jack_client_t* client);

// libjack's jack_client_open, for the clients of JackClients.cpp (any other open
// of the process is PortAudio's).
jack_client_t* OpenLibjackClient(const char* name, jack_options_t options, jack_status_t* status);

} // namespace Orvel::Audio::IO
