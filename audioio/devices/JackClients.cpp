#include "audioio/devices/JackClients.h"

#include "audioio/devices/JackMessages.h"

#include <jack/jack.h>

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
    // The process's watch: opened once, never closed (see the header), on the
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

// Keeps the SIGPIPE of a write to a dead server's socket off this thread: blocked
// for the scope, and one raised meanwhile is taken before the mask is put back.
class CNoPipeSignal
{
public:
    CNoPipeSignal()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~CNoPipeSignal()
    {
        if (sigismember(&m_previous, SIGPIPE) == 1)
            return;
        const timespec now{};
        while (sigtimedwait(&m_pipe, nullptr, &now) == SIGPIPE)
        {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CNoPipeSignal(const CNoPipeSignal&) = delete;
    CNoPipeSignal& operator=(const CNoPipeSignal&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
};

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
    CNoPipeSignal noPipe;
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
    CNoPipeSignal noPipe;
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
    CNoPipeSignal noPipe;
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
    CNoPipeSignal noPipe;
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

bool WatchJackServer()
{
    std::lock_guard<std::recursive_mutex> guard(Clients().lock);
    if (!CheckLocked())
        return false;
    if (Clients().watch == nullptr)
    {
        InstallJackMessageHandler();
        OpenWatchLocked();
    }
    return Clients().watch != nullptr && !HasJackServerGone();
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
