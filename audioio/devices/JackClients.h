#pragma once

// The process's libjack clients, opened and closed in one place.
//
// libjack (jackd2) keeps one table of the clients a process holds. Once any client
// has learnt that its server went away (a stopped or killed jackd), the next
// jack_client_open of the process, whether it reaches a server or not, first closes
// and frees every client in that table: PortAudio's, the server watch's, a port
// helper's. Their handles then point at freed memory, and closing or using one
// crashes. Closing a client also cancels its notification thread asynchronously,
// wherever it is, callbacks included.
//
// So every client of ours opens and closes here, under one process-wide lock that a
// caller may also hold for the whole use of a client (CJackClientsScope), and a
// watch client of the process's own, opened with the first client that reaches a
// server and kept until the audio system ends (CloseJackWatch), tells when the
// server has gone: by libjack's shutdown notification, or by failing a request made
// before each open and close.
// From then on no client is opened again in the run and none that was open is
// closed (libjack may have freed it; the process keeps what is left until it ends).
// PortAudio cannot reach a server again in the same run either.

#include <jack/types.h>

namespace Orvel::Audio::IO
{

// Told once that the server went away: on a libjack thread (its shutdown
// notification) or on the thread whose open, close or check found the server gone.
// The notification must not block on anything a thread opening or closing a client
// may hold.
class IJackServerGoneListener
{
public:
    virtual void OnJackServerGone() = 0;

protected:
    ~IJackServerGoneListener() = default;
};

// Holds the process's libjack lock (recursive) for its lifetime: no client of ours
// opens or closes meanwhile, so a client opened in the scope stays valid in it.
class CJackClientsScope
{
public:
    CJackClientsScope();
    ~CJackClientsScope();
    CJackClientsScope(const CJackClientsScope&) = delete;
    CJackClientsScope& operator=(const CJackClientsScope&) = delete;
};

// Opens a client on the server that JACK_DEFAULT_SERVER names (or the default one)
// as jack_client_open does, after checking that the server has not gone away in this
// run; then (once) opens the process's watch. Null with JackFailure | JackServerFailed
// in `status` once the server has gone. `status` may be null.
jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status);

// Closes a client that OpenJackClient gave, unless the server has gone away (then it
// is left as it is). Null does nothing.
void CloseJackClient(jack_client_t* client);

// True once the server went away in this run (known to the watch, or found by a
// check); false also when no server was ever reached.
bool HasJackServerGone();

// Asks the watched server whether it still answers, when a watch runs; notifies the
// listeners when it does not. True while no loss is known.
bool CheckJackServer();

// As CheckJackServer, unless another thread holds the process's libjack lock (then
// nothing is asked).
void CheckJackServerIfFree();

// Opens the process's watch when none runs and a server answers; true while the
// watch runs and the server has not gone.
bool WatchJackServer();

// Closes the process's watch unless the server has gone (then nothing is closed); a
// later open or watch opens it again. For the end of the process's use of JACK: a
// process that ends with a libjack client open leaves its share of libjack's
// metadata database (in /dev/shm, one per user) locked for good, and after about
// 160 such processes every JACK client of the user is refused that database.
void CloseJackWatch();

// Within a CJackClientsScope: the process's watch client (opened as WatchJackServer
// does), for reads of what libjack keeps of the server's graph in shared memory (its
// ports, their connections and latencies), which send the server nothing, where a
// helper client's open and close is told to every client of the server; null once
// the server has gone. Its view lags a change until the server's next cycle.
jack_client_t* GetJackWatchClient();

// Takes the server for gone (and tells the listeners): for a caller that knows a
// client of the process lost it, such as PortAudio's when no watch can open beside it.
void NoteJackServerGone();

// Listeners of the server's loss. Adding fails (false, not added) once the server
// has gone. Removing waits for a notification in progress; afterwards the listener is
// not told.
bool AddJackServerGoneListener(IJackServerGoneListener* listener);
void RemoveJackServerGoneListener(IJackServerGoneListener* listener);

} // namespace Orvel::Audio::IO
