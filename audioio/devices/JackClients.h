#pragma once

// The process's libjack clients, opened and closed in one place, and what the
// process knows of its JACK server.
//
// libjack (jackd2) keeps one table of the clients a process holds. Once any client
// has learnt that its server went away (a stopped or killed jackd), the next
// jack_client_open of the process, whether it reaches a server or not, first closes
// and frees every client in that table: PortAudio's, the server watch's, a test's.
// Their handles then point at freed memory, and closing or using one crashes.
// Closing a client also cancels its notification thread asynchronously, wherever it
// is, callbacks included.
//
// So every client of ours opens and closes here, under one process-wide lock that a
// caller may also hold for the whole use of a client (CJackClientsScope), and a
// watch client of the process's own, opened with the first client that reaches a
// server and kept until the audio system ends (CloseJackWatch), tells when the
// server has gone by failing a request made before each open and close (at once when
// the server's socket takes no connection, else when it fails every time for two
// seconds, the one wait made with the lock held); the shutdown
// notice of any client of the process tells it too (JackLibraryLayer.h). The watch also serves every reading
// of the server's graph the process makes (JackGraph.h); a change goes through a helper client. From then on
// no client is opened again in the run and none that was open is closed (libjack may have freed it; the
// process keeps what is left until it ends). PortAudio cannot reach a server again in the same run either.
//
// Opens are not tried again with the lock held: a server that turns the watch away
// for a while is asked again with the lock let go between the attempts.
// JackLibraryLayer.h says what the process puts in front of libjack itself.

#include "core/threads/LibraryWaits.h"

#include <jack/types.h>

namespace Orvel::Audio::IO
{

// Whether the process reaches its JACK server.
enum class EJackReach
{
    // No watch runs: no server answered yet, or the process's use of JACK ended
    // (CloseJackWatch); a later ask with EJackAsk::Watch tries again.
    Unreached,
    // The watch runs and the server answered its last request.
    Answers,
    // The server went away in this run: JACK is not reached again before the process ends.
    LostThisRun,
};

// What the process knows of JACK.
struct SJackState
{
    EJackReach server = EJackReach::Unreached;
    // A PortAudio stream lost its server in this run: such a stream can never be
    // closed, so PortAudio must stay initialised until the process ends.
    bool orphanedStream = false;

    // No JACK for the rest of this run: PortAudio may not be asked about JACK again.
    bool IsOverForThisRun() const { return server == EJackReach::LostThisRun || orphanedStream; }
};

// How much GetJackState asks before it answers.
enum class EJackAsk
{
    // What is known; nothing is asked and no lock taken (any thread, also libjack's).
    Known,
    // Asks the watched server whether it still answers, when a watch runs (a loss
    // found so is told to the listeners).
    Server,
    // As Server, unless another thread holds the process's libjack lock (then as
    // Known): for a thread that may be the one its holder waits for (the layer over
    // libjack after a failure, JackLibraryLayer.h).
    ServerIfFree,
    // As Server, after opening the watch when none runs and a server answers. A
    // server that turns the watch away while it answers (it is still seeing to a
    // client that just ended) is asked again for up to ten seconds, each attempt
    // under the lock on its own; within a CJackClientsScope it is tried once.
    Watch,
};

SJackState GetJackState(EJackAsk ask = EJackAsk::Known);

// Takes the server for gone (and tells the listeners): for a caller that knows a
// client of the process lost it, such as PortAudio's when no watch can open beside
// it, or a stream PortAudio marked inactive on its own.
void NoteJackServerGone();

// Whether the server that JACK_DEFAULT_SERVER names (or the default one) takes
// connections on its socket now, asked without libjack: no client opens, so that a
// server that went away frees none of the process's clients (an open would). A server
// that turns clients away for a while, or is stopped, still listens; one that ended
// or was killed does not.
bool IsJackServerListening();

// Whether an open that failed with `status` (OpenJackClient's) is worth asking again:
// the server turned the client away, or did not take its connection while it still
// listens; never once the loss is known.
bool IsJackRefusal(jack_status_t status);

// A PortAudio stream of the process lost its server and is kept as it is (never closed).
void NoteJackStreamOrphaned();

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

// One listener's subscription to the loss of the server, until Cancel or the end.
class CJackLossSubscription
{
public:
    explicit CJackLossSubscription(IJackServerGoneListener& listener) : m_listener(listener) {}
    ~CJackLossSubscription() { Cancel(); }
    CJackLossSubscription(const CJackLossSubscription&) = delete;
    CJackLossSubscription& operator=(const CJackLossSubscription&) = delete;

    // Opens the process's watch (as EJackAsk::Watch) and adds the listener; false
    // (not added) when no server answers or it was lost in this run. Outside a
    // CJackClientsScope, so that a refused watch is asked again without the lock.
    bool Subscribe();
    // Waits for a notification in progress; afterwards the listener is not told.
    void Cancel();

private:
    IJackServerGoneListener& m_listener;
    bool m_subscribed = false;
};

// Holds the process's libjack lock (recursive) for its lifetime: no client of ours
// opens or closes meanwhile, so a client opened in the scope stays valid in it. Every
// libjack and PortAudio call of ours that waits for the server runs in one, so the
// scope is also a library wait of the thread (core/threads/LibraryWaits.h): a GUI thread
// held there by a server that stopped answering does not hold a quit for ever.
class CJackClientsScope
{
public:
    CJackClientsScope();
    ~CJackClientsScope();
    CJackClientsScope(const CJackClientsScope&) = delete;
    CJackClientsScope& operator=(const CJackClientsScope&) = delete;

private:
    System::CLibraryWaitScope m_wait;
};

// Whether this thread holds the process's libjack lock (a CJackClientsScope): then
// nothing may wait for the server.
bool IsJackLockHeld();

// Opens a client on the server that JACK_DEFAULT_SERVER names (or the default one)
// as jack_client_open does, after checking that the server has not gone away in this
// run; then (once) opens the process's watch. Null with JackFailure | JackServerFailed
// in `status` once the server has gone. `status` may be null.
jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status);

// Closes a client that OpenJackClient gave, unless the server has gone away (then it
// is left as it is). Null does nothing.
void CloseJackClient(jack_client_t* client);

// Closes the process's watch unless the server has gone (then nothing is closed); a
// later open or watch opens it again. Also closed while PortAudio opens its client
// (PortAudioSystem.cpp says why). For the end of the process's use of JACK: a
// process that ends with a libjack client open leaves its share of libjack's
// metadata database (in /dev/shm, one per user) locked for good, and after about
// 160 such processes every JACK client of the user is refused that database.
void CloseJackWatch();

// Within a CJackClientsScope: the process's watch client (opened as EJackAsk::Watch
// does, one attempt), for the reads and changes of the server's graph the process
// makes (JackGraph.h); null once the server is known gone or when none answers. The
// server is not asked (a reading is of libjack's shared memory). What it
// reads of the graph is what libjack keeps in shared memory, which lags a change
// until the server's next cycle.
jack_client_t* GetJackWatchClient();

} // namespace Orvel::Audio::IO
