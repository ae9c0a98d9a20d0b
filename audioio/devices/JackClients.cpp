#include "audioio/devices/JackClients.h"

#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/JackMessages.h"

#include <jack/jack.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Audio::IO
{

namespace
{

// Lock order: the clients' lock before the listeners' lock; a notification takes
// only the listeners' lock, because a thread closing a client (holding the
// clients' lock) may wait for the notification thread to end.
struct SJackClients
{
    std::recursive_mutex lock;
    // The process's watch: open until CloseJackWatch (see the header), on the
    // server named `watchedServer` (JACK_DEFAULT_SERVER then). Also read without
    // the lock, for what is known.
    std::atomic<jack_client_t*> watch{nullptr};
    std::string watchedServer;
    // The process that took the watch's connection: its server (0 when not known).
    pid_t watchedServerPid = 0;
    std::atomic<bool> orphanedStream{false};

    std::mutex listenersLock;
    std::vector<IJackServerGoneListener*> listeners;
};

SJackClients& Clients()
{
    // Never destroyed: libjack's threads may notify during static teardown.
    static SJackClients* clients = new SJackClients;
    return *clients;
}

// How deep this thread holds the clients' lock: a wait for the server is never
// made with it held.
thread_local int t_lockDepth = 0;

class CLocked
{
public:
    CLocked() : m_guard(Clients().lock) { ++t_lockDepth; }
    ~CLocked() { --t_lockDepth; }
    CLocked(const CLocked&) = delete;
    CLocked& operator=(const CLocked&) = delete;

private:
    // From before the lock is taken: its holder may wait on a server that stopped answering.
    System::CLibraryWaitScope m_wait;
    std::lock_guard<std::recursive_mutex> m_guard;
};

// A write to the socket of a server that just went away raises SIGPIPE, which would
// end the program: libjack blocks it only in the thread that first opens a client.
// The process ignores it instead (writes then fail with EPIPE), unless someone set a
// handler of their own.
void IgnorePipeSignal()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       struct sigaction current
                       {
                       };
                       if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
                           signal(SIGPIPE, SIG_IGN);
                   });
}

// The loss is the layer's flag (JackLibraryLayer.h, MarkJackLost), which tells the
// listeners here: once, on the thread that first marked it (the flag already reads lost).
void TellListeners()
{
    SJackClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    for (IJackServerGoneListener* listener : clients.listeners)
        listener->OnJackServerGone();
}

void AskServerIfFree()
{
    GetJackState(EJackAsk::ServerIfFree);
}

// Given to the layer as the process starts, before any client of it can be told of a loss.
const bool g_layerHooked = []
{
    SJackLayerHooks hooks;
    hooks.lossMarked = &TellListeners;
    hooks.askServerIfFree = &AskServerIfFree;
    SetJackLayerHooks(hooks);
    return true;
}();

// The watch asks the server for its own identity: a request that fails as soon as
// libjack knows the server is gone, or when the server's socket has no one behind it.
// With the clients' lock held.
bool WatchAnswers(jack_client_t* watch)
{
    char* uuid = jack_get_uuid_for_client_name(watch, jack_get_client_name(watch));
    if (uuid == nullptr)
        return false;
    jack_free(uuid);
    return true;
}

// The process that listens on the socket of the server JACK_DEFAULT_SERVER names (or
// the default one), asked without libjack: 0 when none listens (the server ended or
// was killed), -1 when it cannot be told.
pid_t ListeningServerPid();

// Whether the server the watch is on still takes connections on its socket: the same
// process listens (not another of its name started since).
bool WatchedServerListens()
{
    const pid_t pid = ListeningServerPid();
    const pid_t watched = Clients().watchedServerPid;
    return pid != 0 && (pid < 0 || watched <= 0 || pid == watched);
}

// With the clients' lock held, after a request of the watch failed: whether that is the
// loss. At once when the watched server no longer takes connections; while it does, the
// watch is asked again for two seconds, and an answer is no loss. Every request failing
// on a server that runs is the loss too: libjack refuses every request of the process
// once any client of it was told that its server went (JackLibraryLayer.h).
bool WatchFailureIsTheLoss(jack_client_t* watch)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;)
    {
        if (IsJackLostThisRun() || !WatchedServerListens() || std::chrono::steady_clock::now() >= giveUp)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (WatchAnswers(watch))
            return false;
    }
}

// With the clients' lock held: false once the server is known gone. `decides`: the
// check comes before an open or close of ours is decided (JackLibraryLayer.h counts
// what reaches libjack after such a finding); not so for the check after a failure
// that the layer took as done, which may come in the middle of PortAudio's clean-up.
bool CheckLocked(bool decides = true)
{
    SJackClients& clients = Clients();
    jack_client_t* watch = clients.watch.load(std::memory_order_acquire);
    if (!IsJackLostThisRun() && (watch == nullptr || WatchAnswers(watch) || !WatchFailureIsTheLoss(watch)))
        return true;
    MarkJackLost();
    if (decides)
        NoteJackLossFoundUnderLock();
    return false;
}

std::string NamedServer()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr ? name : "";
}

// With the clients' lock held, after a failed open: the watch answered before it, so
// a failure to reach the watched server is its loss when the server no longer takes
// connections (then libjack may have freed every client in that open, the watch's
// too, which must not be asked again). While the same server listens, the open was
// turned away, which is asked again (IsJackRefusal).
void NoteFailedOpenLocked(jack_status_t status)
{
    SJackClients& clients = Clients();
    if ((status & JackServerFailed) != 0 && clients.watch.load() != nullptr &&
        NamedServer() == clients.watchedServer && !WatchedServerListens())
        MarkJackLost();
}

void PrepareOpen()
{
    InstallJackMessageHandler();
    IgnorePipeSignal();
}

// With the clients' lock held, the server known to answer. What the open said.
jack_status_t OpenWatchLocked()
{
    SJackClients& clients = Clients();
    if (clients.watch.load() != nullptr)
        return jack_status_t(0);
    PrepareOpen();
    jack_status_t status{};
    jack_client_t* watch = OpenLibjackClient("orvel-server-watch", JackNoStartServer, &status);
    if (watch == nullptr)
        return status;
    TellLossOnShutdown(watch);
    clients.watchedServer = NamedServer();
    clients.watchedServerPid = std::max(ListeningServerPid(), pid_t(0));
    clients.watch.store(watch, std::memory_order_release);
    // A loss between the open and the line above went unnoticed by the notification.
    CheckLocked();
    return status;
}

EJackReach ReachKnown()
{
    const SJackClients& clients = Clients();
    if (IsJackLostThisRun())
        return EJackReach::LostThisRun;
    return clients.watch.load(std::memory_order_acquire) != nullptr ? EJackReach::Answers
                                                                    : EJackReach::Unreached;
}

// One attempt to open the watch under the lock: whether to try again (a running
// server turned it away).
bool TryWatchOnce()
{
    CLocked locked;
    if (!CheckLocked() || Clients().watch.load() != nullptr)
        return false;
    const jack_status_t status = OpenWatchLocked();
    return Clients().watch.load() == nullptr && IsJackRefusal(status);
}

// A server turns a new client away while it cannot tell one of its clients about it
// (one whose process has just ended, or is stopped): that passes once the server has
// seen to that client, so a refusal by a running server is tried again for a while,
// with the lock let go in between.
void OpenWatch()
{
    if (t_lockDepth > 0)
    {
        TryWatchOnce();
        return;
    }
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TryWatchOnce() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

} // namespace

SJackState GetJackState(EJackAsk ask)
{
    switch (ask)
    {
    case EJackAsk::Known:
        break;
    case EJackAsk::Server:
    {
        CLocked locked;
        CheckLocked();
        break;
    }
    case EJackAsk::ServerIfFree:
    {
        std::unique_lock<std::recursive_mutex> guard(Clients().lock, std::try_to_lock);
        if (guard.owns_lock())
        {
            ++t_lockDepth;
            CheckLocked(false);
            --t_lockDepth;
        }
        break;
    }
    case EJackAsk::Watch:
        OpenWatch();
        {
            CLocked locked;
            CheckLocked();
        }
        break;
    }
    SJackState state;
    state.server = ReachKnown();
    state.orphanedStream = Clients().orphanedStream.load(std::memory_order_acquire);
    return state;
}

void NoteJackServerGone()
{
    MarkJackLost();
}

namespace
{
pid_t ListeningServerPid()
{
    // jackd's request socket, where this system's jackd2 keeps it (its tmpdir).
    std::string server = NamedServer();
    if (server.empty())
        server = "default";
    const std::string path = "/dev/shm/jack_" + server + "_" + std::to_string(getuid()) + "_0";
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path)
        return 0;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    pid_t pid = -1;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0)
            pid = peer.pid;
    }
    else if (errno == ECONNREFUSED || errno == ENOENT)
        pid = 0;
    close(socket);
    return pid;
}
} // namespace

bool IsJackServerListening()
{
    return ListeningServerPid() != 0;
}

bool IsJackRefusal(jack_status_t status)
{
    return (status & JackFailure) != 0 && !IsJackLostThisRun() &&
           ((status & JackServerFailed) == 0 || IsJackServerListening());
}

void NoteJackStreamOrphaned()
{
    Clients().orphanedStream.store(true, std::memory_order_release);
}

bool CJackLossSubscription::Subscribe()
{
    Cancel();
    if (GetJackState(EJackAsk::Watch).server != EJackReach::Answers)
        return false;
    SJackClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    // Under the listeners' lock: a loss either is seen here, or its notification
    // (which takes the lock after marking the loss) finds the listener added.
    if (IsJackLostThisRun())
        return false;
    clients.listeners.push_back(&m_listener);
    m_subscribed = true;
    return true;
}

void CJackLossSubscription::Cancel()
{
    if (!m_subscribed)
        return;
    SJackClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    clients.listeners.erase(std::remove(clients.listeners.begin(), clients.listeners.end(), &m_listener),
                            clients.listeners.end());
    m_subscribed = false;
}

CJackClientsScope::CJackClientsScope()
{
    Clients().lock.lock();
    ++t_lockDepth;
}

CJackClientsScope::~CJackClientsScope()
{
    --t_lockDepth;
    Clients().lock.unlock();
}

bool IsJackLockHeld()
{
    return t_lockDepth > 0;
}

jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status)
{
    jack_status_t ignored{};
    jack_status_t& said = status != nullptr ? *status : ignored;
    said = jack_status_t(0);
    CLocked locked;
    if (!CheckLocked())
    {
        said = jack_status_t(JackFailure | JackServerFailed);
        return nullptr;
    }
    PrepareOpen();
    jack_client_t* client = OpenLibjackClient(name, options, &said);
    if (client != nullptr)
    {
        TellLossOnShutdown(client);
        OpenWatchLocked();
    }
    else
        NoteFailedOpenLocked(said);
    return client;
}

void CloseJackClient(jack_client_t* client)
{
    if (client == nullptr)
        return;
    CLocked locked;
    if (!CheckLocked())
        return;
    jack_client_close(client);
}

void CloseJackWatch()
{
    SJackClients& clients = Clients();
    CLocked locked;
    if (clients.watch.load() == nullptr || !CheckLocked())
        return;
    // Cleared first: a failed close asks the server again (JackLibraryLayer.h), and
    // must not reach back into the client being closed.
    jack_client_t* watch = clients.watch.exchange(nullptr, std::memory_order_acq_rel);
    clients.watchedServer.clear();
    jack_client_close(watch);
}

jack_client_t* GetJackWatchClient()
{
    CLocked locked;
    if (ReachKnown() == EJackReach::Unreached)
        TryWatchOnce();
    // No request: a reading is of libjack's shared memory, and a busy server (a period
    // change told to a crowd of clients) answers a request only when it is done, which
    // held the window's thread for as long. The watch stays valid until the loss is
    // marked: libjack frees it only in an open after the loss, and every open of ours
    // checks the server first, under this lock.
    if (IsJackLostThisRun())
        return nullptr;
    return Clients().watch.load();
}

} // namespace Orvel::Audio::IO
