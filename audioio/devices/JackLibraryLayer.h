#pragma once

// What the process puts in front of libjack itself.
//
// JackLibraryLayer.cpp defines seven of libjack's functions for the whole process:
// jack_port_unregister, jack_deactivate, jack_client_close, jack_on_shutdown,
// jack_on_info_shutdown, jack_set_process_callback and jack_activate; and two of the C
// library's, pthread_setcanceltype for libjack's own calls and close for libjack's threads
// (below). The program's own symbols come before libjack's, so every caller in the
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
// The layer keeps the process's one flag for "the JACK server was lost in this run"
// (IsJackLostThisRun, MarkJackLost): the lowest file, so that its relays read it and
// mark it without reaching up. What the layer needs of the file above it
// (JackClients.cpp) is given to it downward (SetJackLayerHooks).
//
// The two shutdown registrations put a relay of the layer's in front of the caller's
// callback: a shutdown notice on any client of the process makes the loss the
// process's before the caller's callback runs. A stopping server
// tells its clients one by one while it still answers requests for a while, and once
// one client of the process was told, libjack frees every client of the process at
// the next open; so the first client told, PortAudio's as well as the watch, must
// stop the process's opens. Whatever server the told client is on: libjack keeps one
// "the server runs" state for the whole process, not one for each server, so once a
// client on a second server (a hosted plug-in's) was told that its server went,
// libjack refuses every request of the process's clients on the server that still runs
// as well, and frees them all at the next open, the audio's among them.
//
// The process callback goes through a relay too, which no longer calls it once the loss
// is the process's: a cycle libjack's real-time thread runs late, after the server went,
// would meet what the loss undid (PortAudio frees a stream whose open the loss cut short
// while the stream is still queued for that callback).
//
// libjack cancels a client's notification thread when the client closes, and makes it
// cancellable anywhere: cut off while it handles a notification, under a process-wide
// lock of libjack's, it leaves that lock held and the close and every later libjack
// call of the process wait for ever. So a thread of libjack's (its request comes from
// libjack's code) is cancelled only at a cancellation point, and close is none for it
// (libjack closes a file under that lock as clients come and go), unless it is a client's
// real-time thread, which stays as libjack makes it (it waits where no cancellation
// point is, and libjack cancels it when a real-time client deactivates). Which thread
// is a client's real-time thread is decided per thread, by what the thread that
// activates the client marks in jack_activate: while the activation runs, the client's
// thread is the one libjack names for it (jack_client_thread_id; libjack keeps the
// handle as it creates the thread, before the thread runs), and from its return until
// the client deactivates or closes, the one noted then. So the rule holds however late
// the real-time thread asks (libjack waits a second at most for it to start), and a
// notification thread started for another client meanwhile, on any thread, is no
// real-time thread.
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

#include <string>

namespace Orvel::Audio::IO
{

struct SJackLayerCounts
{
    // Failures of the three functions above, each answered 0.
    unsigned long failuresTakenAsDone = 0;
    // Opens and closes of a libjack client that came after the loss was known.
    unsigned long opensAfterLoss = 0;
    unsigned long closesAfterLoss = 0;
    // Shutdown callbacks called by WakeJackClientWaits.
    unsigned long waitsWoken = 0;
};

SJackLayerCounts GetJackLayerCounts();

// Whether the JACK server was lost in this run (no lock, no wait: any thread, also
// libjack's and a real-time one).
bool IsJackLostThisRun();

// Marks the loss for the rest of the run; the first mark tells the loss hook
// (SJackLayerHooks), on the marking thread, before it returns.
void MarkJackLost();

// What the layer asks of the file above it. Set once, as JackClients.cpp starts;
// each may be null (nothing is told or asked then).
struct SJackLayerHooks
{
    // Told once, as the loss is first marked (the flag already reads lost): the
    // notice must not block on anything a thread opening or closing a client may hold.
    void (*lossMarked)() = nullptr;
    // After a libjack failure taken as done: asks the watched server whether it still
    // answers, unless another thread holds the process's libjack lock (its holder may
    // be waiting for this thread).
    void (*askServerIfFree)() = nullptr;
};

void SetJackLayerHooks(const SJackLayerHooks& hooks);

// For JackClients.cpp: a check under the process's libjack lock found the server gone.
void NoteJackLossFoundUnderLock();

// While it lives, the first port that this thread takes out of the active client named
// `clientName` (jack_port_unregister) deactivates that client first; at its end the
// client is activated again, unless the server was lost. libjack's notification thread
// walks an active client's ports as it works out latencies, with no lock against the
// client's own thread taking a port out of that list: PortAudio closing a stream does,
// and the server works latencies out just then (the stream's ports were just
// disconnected). Deactivating disconnects every port of the client: for PortAudio's
// client (PaJack_GetClientName) as its only stream closes, on the closing thread, with
// the process's libjack lock. Ports of any other client, and those any other thread
// takes out meanwhile (a hosted plug-in's), leave as libjack has them.
class CJackPortsLeavingScope
{
public:
    explicit CJackPortsLeavingScope(const char* clientName);
    ~CJackPortsLeavingScope();
    CJackPortsLeavingScope(const CJackPortsLeavingScope&) = delete;
    CJackPortsLeavingScope& operator=(const CJackPortsLeavingScope&) = delete;

    // For the layer's jack_port_unregister: whether `client` is to be deactivated
    // before its port leaves (noted so, for this thread's scope).
    static bool DeactivatesBeforeLeaving(jack_client_t* client);

private:
    std::string m_clientName;
    jack_client_t* m_deactivated = nullptr;
    CJackPortsLeavingScope* m_outer;
};

// Has `client`'s shutdown notice make the loss the process's, for a client that sets
// no shutdown callback of its own (the process's own clients).
void TellLossOnShutdown(jack_client_t* client);

// Calls the shutdown callbacks that the callers of jack_on_shutdown and
// jack_on_info_shutdown gave for the client named `clientName`, as libjack calls them
// when the server goes, but without making the loss the process's; how many it
// called. For a PortAudio call that waits for its client's next cycle (a stream's
// open, start or stop) while the server runs no cycle of that client: PortAudio's
// waits end with an error, and it takes its JACK host API as down until it is
// terminated. The client's process callback is called no more, as after a loss. Any
// thread; no lock of the process's is taken.
int WakeJackClientWaits(const char* clientName);

// libjack's jack_client_open, for the clients of JackClients.cpp (any other open
// of the process is PortAudio's).
jack_client_t* OpenLibjackClient(const char* name, jack_options_t options, jack_status_t* status);

} // namespace Orvel::Audio::IO
