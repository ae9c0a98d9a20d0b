#include "audioio/devices/JackClients.h"

#include "audioio/devices/JackMessages.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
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
    // server named `watchedServer` (JACK_DEFAULT_SERVER then).
    jack_client_t* watch = nullptr;
    std::string watchedServer;
    std::atomic<bool> gone{false};

    std::mutex listenersLock;
    std::vector<IJackServerGoneListener*> listeners;
};

SJackClients& Clients()
{
    // Never destroyed: libjack's threads may notify during static teardown.
    static SJackClients* clients = new SJackClients;
    return *clients;
}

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

void NotifyGone()
{
    SJackClients& clients = Clients();
    if (clients.gone.exchange(true, std::memory_order_acq_rel))
        return;
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    for (IJackServerGoneListener* listener : clients.listeners)
        listener->OnJackServerGone();
}

void OnWatchShutdown(jack_status_t, const char*, void*)
{
    // libjack cancels this thread asynchronously when it closes the watch (as it does
    // to every client at the next open after the loss): the notification must not be
    // cut off half-way, holding a lock or half through an allocation.
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    NotifyGone();
    pthread_setcancelstate(previous, nullptr);
}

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

// With the clients' lock held: false once the server is known gone.
bool CheckLocked()
{
    SJackClients& clients = Clients();
    if (clients.gone.load(std::memory_order_acquire))
        return false;
    if (clients.watch != nullptr && !WatchAnswers(clients.watch))
    {
        NotifyGone();
        return false;
    }
    return true;
}

std::string NamedServer()
{
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name != nullptr ? name : "";
}

// With the clients' lock held, after a failed open: the watch answered before it, so
// a failure to reach the watched server means it went away meanwhile, and libjack may
// have freed every client in that open, the watch's too, which must not be asked again.
void NoteFailedOpenLocked(jack_status_t status)
{
    SJackClients& clients = Clients();
    if ((status & JackServerFailed) != 0 && clients.watch != nullptr &&
        NamedServer() == clients.watchedServer)
        NotifyGone();
}

// With the clients' lock held, the server known to answer.
void OpenWatchLocked()
{
    SJackClients& clients = Clients();
    if (clients.watch != nullptr)
        return;
    jack_status_t status{};
    jack_client_t* watch = jack_client_open("orvel-server-watch", JackNoStartServer, &status);
    if (watch == nullptr)
        return;
    jack_on_info_shutdown(watch, &OnWatchShutdown, nullptr);
    clients.watch = watch;
    clients.watchedServer = NamedServer();
    // A loss between the open and the line above went unnoticed by the notification.
    CheckLocked();
}

} // namespace

CJackClientsScope::CJackClientsScope()
{
    Clients().lock.lock();
}

CJackClientsScope::~CJackClientsScope()
{
    Clients().lock.unlock();
}

jack_client_t* OpenJackClient(const char* name, jack_options_t options, jack_status_t* status)
{
    jack_status_t ignored{};
    jack_status_t& said = status != nullptr ? *status : ignored;
    said = jack_status_t(0);
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    if (!CheckLocked())
    {
        said = jack_status_t(JackFailure | JackServerFailed);
        return nullptr;
    }
    InstallJackMessageHandler();
    IgnorePipeSignal();
    jack_client_t* client = jack_client_open(name, options, &said);
    if (client != nullptr)
        OpenWatchLocked();
    else
        NoteFailedOpenLocked(said);
    return client;
}

void CloseJackClient(jack_client_t* client)
{
    if (client == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    if (!CheckLocked())
        return;
    jack_client_close(client);
}

bool HasJackServerGone()
{
    return Clients().gone.load(std::memory_order_acquire);
}

bool CheckJackServer()
{
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    return CheckLocked();
}

void CheckJackServerIfFree()
{
    std::unique_lock<std::recursive_mutex> guard(Clients().lock, std::try_to_lock);
    if (guard.owns_lock())
        CheckLocked();
}

bool WatchJackServer()
{
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    if (!CheckLocked())
        return false;
    if (Clients().watch == nullptr)
    {
        InstallJackMessageHandler();
        IgnorePipeSignal();
        OpenWatchLocked();
    }
    return Clients().watch != nullptr && !HasJackServerGone();
}

void CloseJackWatch()
{
    SJackClients& clients = Clients();
    std::lock_guard<std::recursive_mutex> guard(clients.lock);
    if (clients.watch == nullptr || !CheckLocked())
        return;
    jack_client_close(clients.watch);
    clients.watch = nullptr;
}

jack_client_t* GetJackWatchClient()
{
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    return WatchJackServer() ? Clients().watch : nullptr;
}

void NoteJackServerGone()
{
    NotifyGone();
}

bool AddJackServerGoneListener(IJackServerGoneListener* listener)
{
    SJackClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    // Under the listeners' lock: a loss either is seen here, or its notification
    // (which takes the lock after marking the loss) finds the listener added.
    if (clients.gone.load(std::memory_order_acquire))
        return false;
    clients.listeners.push_back(listener);
    return true;
}

void RemoveJackServerGoneListener(IJackServerGoneListener* listener)
{
    SJackClients& clients = Clients();
    std::lock_guard<std::mutex> guard(clients.listenersLock);
    clients.listeners.erase(std::remove(clients.listeners.begin(), clients.listeners.end(), listener),
                            clients.listeners.end());
}

} // namespace Orvel::Audio::IO

// PortAudio's JACK back end asserts that its ports unregister when a stream closes or
// fails to open, and that its client deactivates and closes when its start fails or
// it ends. Against a server that goes away in the middle they cannot, and the
// assertion would end the program. PortAudio's calls reach these definitions first
// (the program's own symbols come before libjack's). What fails is gone with its
// server, or libjack failed otherwise and leaves it where the server keeps it; either
// way PortAudio's clean-up goes on: such a failure counts as done, and a server that
// no longer answers is taken for gone.
namespace
{
template <class TFunction>
TFunction Libjacks(const char* name)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

int TakenAsDone(int result)
{
    if (result != 0)
        // Not waiting for the clients' lock: its holder may be waiting for this thread.
        Orvel::Audio::IO::CheckJackServerIfFree();
    return 0;
}
} // namespace

extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    return libjacks != nullptr ? TakenAsDone(libjacks(client, port)) : -1;
}

extern "C" int jack_deactivate(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_deactivate");
    return libjacks != nullptr ? TakenAsDone(libjacks(client)) : -1;
}

extern "C" int jack_client_close(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_client_close");
    return libjacks != nullptr ? TakenAsDone(libjacks(client)) : -1;
}
