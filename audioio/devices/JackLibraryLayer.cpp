#include "audioio/devices/JackLibraryLayer.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>

#include <link.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Orvel::Audio::IO
{

namespace
{

struct SCounts
{
    std::atomic<unsigned long> failuresTakenAsDone{0};
    std::atomic<unsigned long> opensAfterLoss{0};
    std::atomic<unsigned long> closesAfterLoss{0};
    std::atomic<unsigned long> waitsWoken{0};
    std::atomic<bool> lossFound{false};
};

SCounts& Counts()
{
    // Never destroyed: libjack's threads and PortAudio may close during static teardown.
    static SCounts* counts = new SCounts;
    return *counts;
}

bool LossKnown()
{
    return Counts().lossFound.load(std::memory_order_acquire);
}

// The process's loss of its server, and what the file above the layer gave it.
struct SLoss
{
    std::atomic<bool> lost{false};
    std::atomic<void (*)()> lossMarked{nullptr};
    std::atomic<void (*)()> askServerIfFree{nullptr};
};

SLoss& Loss()
{
    // Never destroyed: libjack's threads may tell a loss during static teardown.
    static SLoss* loss = new SLoss;
    return *loss;
}

template <class TFunction>
TFunction Libjacks(const char* name)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, name));
}

// What libjack is given for a client's shutdown notice, and the callback its caller
// gave (none for the process's own clients).
struct SShutdownRelay
{
    jack_client_t* client = nullptr;
    JackShutdownCallback plain = nullptr;
    JackInfoShutdownCallback informed = nullptr;
    void* arg = nullptr;
    // Stored once the fields are: libjack's thread reads them through it (libjack's own
    // hand-over is one the thread sanitizer cannot see).
    std::atomic<bool> published{false};

    SShutdownRelay() = default;
    SShutdownRelay(const SShutdownRelay& other)
        : client(other.client), plain(other.plain), informed(other.informed), arg(other.arg)
    {
    }
};

// What libjack is given as a client's process callback, and the caller's.
struct SProcessRelay
{
    JackProcessCallback process = nullptr;
    void* arg = nullptr;
    // Set as its client's waits are woken (WakeJackClientWaits): the caller's callback
    // runs no more.
    std::atomic<bool> ended{false};
};

// Kept until their client is closed: libjack may call a relay until then.
struct SShutdownRelays
{
    std::mutex lock;
    std::vector<std::unique_ptr<SShutdownRelay>> relays;
    std::vector<std::pair<jack_client_t*, std::unique_ptr<SProcessRelay>>> processRelays;
};

SShutdownRelays& Relays()
{
    // Never destroyed: libjack's threads may tell a loss during static teardown.
    static SShutdownRelays* relays = new SShutdownRelays;
    return *relays;
}

SShutdownRelay* NewRelay(jack_client_t* client, JackShutdownCallback plain, JackInfoShutdownCallback informed,
                         void* arg)
{
    auto relay = std::make_unique<SShutdownRelay>();
    relay->client = client;
    relay->plain = plain;
    relay->informed = informed;
    relay->arg = arg;
    relay->published.store(true, std::memory_order_release);
    SShutdownRelays& relays = Relays();
    std::lock_guard<std::mutex> guard(relays.lock);
    relays.relays.push_back(std::move(relay));
    return relays.relays.back().get();
}

// After libjack's close of `client` returned: its threads have ended.
void ForgetRelays(jack_client_t* client)
{
    SShutdownRelays& relays = Relays();
    std::lock_guard<std::mutex> guard(relays.lock);
    relays.relays.erase(std::remove_if(relays.relays.begin(), relays.relays.end(),
                                       [client](const auto& relay) { return relay->client == client; }),
                        relays.relays.end());
    relays.processRelays.erase(std::remove_if(relays.processRelays.begin(), relays.processRelays.end(),
                                              [client](const auto& relay) { return relay.first == client; }),
                               relays.processRelays.end());
}

// The loss is the process's before anyone's callback runs. libjack cancels this
// thread asynchronously when it closes the client (as it does to every client at the
// next open after the loss): the mark must not be cut off half-way, holding a lock.
void MarkTheLoss()
{
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    MarkJackLost();
    pthread_setcancelstate(previous, nullptr);
}

void RelayPlainShutdown(void* arg)
{
    MarkTheLoss();
    const auto* relay = static_cast<const SShutdownRelay*>(arg);
    relay->published.load(std::memory_order_acquire);
    if (relay->plain != nullptr)
        relay->plain(relay->arg);
}

void RelayInformedShutdown(jack_status_t code, const char* reason, void* arg)
{
    MarkTheLoss();
    const auto* relay = static_cast<const SShutdownRelay*>(arg);
    relay->published.load(std::memory_order_acquire);
    if (relay->informed != nullptr)
        relay->informed(code, reason, relay->arg);
}

SProcessRelay* NewProcessRelay(jack_client_t* client, JackProcessCallback process, void* arg)
{
    auto relay = std::make_unique<SProcessRelay>();
    relay->process = process;
    relay->arg = arg;
    // Read through it on libjack's real-time thread (RelayProcess).
    relay->ended.store(false, std::memory_order_release);
    SShutdownRelays& relays = Relays();
    std::lock_guard<std::mutex> guard(relays.lock);
    relays.processRelays.emplace_back(client, std::move(relay));
    return relays.processRelays.back().second.get();
}

// Once the loss is the process's, a client's process callback runs no more: a cycle
// that libjack's real-time thread runs late, after the server went, would meet what
// the loss already undid (PortAudio frees a stream whose open the loss cut short while
// it is still queued for that callback). What is known only: no lock, no wait.
int RelayProcess(jack_nframes_t frames, void* arg)
{
    const auto* relay = static_cast<const SProcessRelay*>(arg);
    if (IsJackLostThisRun() || relay->ended.load(std::memory_order_acquire))
        return 0;
    return relay->process != nullptr ? relay->process(frames, relay->arg) : 0;
}

auto LibjacksOnInfoShutdown()
{
    static const auto libjacks =
        Libjacks<void (*)(jack_client_t*, JackInfoShutdownCallback, void*)>("jack_on_info_shutdown");
    return libjacks;
}

// The clients of the process that are active (a CJackPortsLeavingScope activates
// again only a client that was).
struct SActivity
{
    std::mutex lock;
    std::vector<jack_client_t*> active;
};

SActivity& Activity()
{
    // Never destroyed: PortAudio may close its streams during static teardown.
    static SActivity* activity = new SActivity;
    return *activity;
}

void NoteActive(jack_client_t* client, bool active)
{
    SActivity& activity = Activity();
    std::lock_guard<std::mutex> guard(activity.lock);
    auto& clients = activity.active;
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
    if (active)
        clients.push_back(client);
}

bool IsActive(jack_client_t* client)
{
    SActivity& activity = Activity();
    std::lock_guard<std::mutex> guard(activity.lock);
    return std::find(activity.active.begin(), activity.active.end(), client) != activity.active.end();
}

// The real-time threads of the process's clients, as the thread that activates a
// client marks them: while its jack_activate runs, the client's thread is the one
// libjack names (jack_client_thread_id: libjack keeps the thread's handle as it
// creates it, before the thread runs); once the activation returned, the one noted
// then. Until the client deactivates or closes, which ends that thread.
struct SRealTimeThreads
{
    std::mutex lock;
    std::vector<jack_client_t*> activating;
    std::vector<std::pair<jack_client_t*, pthread_t>> running;
};

SRealTimeThreads& RealTimeThreads()
{
    // Never destroyed: libjack's threads may start during static teardown.
    static SRealTimeThreads* threads = new SRealTimeThreads;
    return *threads;
}

void BeginActivation(jack_client_t* client)
{
    SRealTimeThreads& threads = RealTimeThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    threads.activating.push_back(client);
}

void ForgetRealTimeThreadLocked(SRealTimeThreads& threads, jack_client_t* client)
{
    threads.running.erase(std::remove_if(threads.running.begin(), threads.running.end(),
                                         [client](const auto& entry) { return entry.first == client; }),
                          threads.running.end());
}

// Whatever libjack answered: a thread it started late (its start waits a second at
// most for the thread) is the client's all the same.
void EndActivation(jack_client_t* client)
{
    SRealTimeThreads& threads = RealTimeThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    ForgetRealTimeThreadLocked(threads, client);
    if (const pthread_t thread = jack_client_thread_id(client); thread != pthread_t())
        threads.running.emplace_back(client, thread);
    threads.activating.erase(std::find(threads.activating.begin(), threads.activating.end(), client));
}

// After libjack deactivated or closed `client`: its real-time thread has ended, and
// a later thread may get its handle.
void ForgetRealTimeThread(jack_client_t* client)
{
    SRealTimeThreads& threads = RealTimeThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    ForgetRealTimeThreadLocked(threads, client);
}

bool IsRealTimeThread(pthread_t thread)
{
    SRealTimeThreads& threads = RealTimeThreads();
    std::lock_guard<std::mutex> guard(threads.lock);
    return std::any_of(threads.running.begin(), threads.running.end(),
                       [thread](const auto& entry) { return pthread_equal(entry.second, thread) != 0; }) ||
           std::any_of(threads.activating.begin(), threads.activating.end(),
                       [thread](jack_client_t* client)
                       { return pthread_equal(jack_client_thread_id(client), thread) != 0; });
}

// Whether `address` lies in libjack's code: the executable segments of the object
// that holds libjack's jack_client_open, found once.
struct SCodeRange
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct SCodeSearch
{
    std::uintptr_t inside = 0;
    std::vector<SCodeRange> code;
};

int FindCodeAround(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<SCodeSearch*>(data);
    std::vector<SCodeRange> code;
    bool holds = false;
    for (int k = 0; k < info->dlpi_phnum; ++k)
        if (info->dlpi_phdr[k].p_type == PT_LOAD && (info->dlpi_phdr[k].p_flags & PF_X) != 0)
        {
            const std::uintptr_t begin = info->dlpi_addr + info->dlpi_phdr[k].p_vaddr;
            code.push_back({begin, begin + info->dlpi_phdr[k].p_memsz});
            holds = holds || (search->inside >= begin && search->inside < code.back().end);
        }
    if (!holds)
        return 0;
    search->code = std::move(code);
    return 1;
}

bool IsLibjacksCode(const void* address)
{
    static const std::vector<SCodeRange> code = []
    {
        SCodeSearch search;
        search.inside = reinterpret_cast<std::uintptr_t>(dlsym(RTLD_NEXT, "jack_client_open"));
        if (search.inside != 0)
            dl_iterate_phdr(&FindCodeAround, &search);
        return search.code;
    }();
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    return std::any_of(code.begin(), code.end(),
                       [at](const SCodeRange& range) { return at >= range.begin && at < range.end; });
}

// This thread's CJackPortsLeavingScope, innermost first.
thread_local CJackPortsLeavingScope* t_leaving = nullptr;

} // namespace

CJackPortsLeavingScope::CJackPortsLeavingScope(const char* clientName)
    : m_clientName(clientName != nullptr ? clientName : ""), m_outer(t_leaving)
{
    t_leaving = this;
}

CJackPortsLeavingScope::~CJackPortsLeavingScope()
{
    t_leaving = m_outer;
    // Not after the loss: libjack may have freed the client.
    if (m_deactivated != nullptr && !IsJackLostThisRun())
        jack_activate(m_deactivated);
}

bool CJackPortsLeavingScope::DeactivatesBeforeLeaving(jack_client_t* client)
{
    CJackPortsLeavingScope* scope = t_leaving;
    if (scope == nullptr || scope->m_deactivated != nullptr || scope->m_clientName.empty() || client == nullptr ||
        !IsActive(client))
        return false;
    const char* name = jack_get_client_name(client);
    if (name == nullptr || scope->m_clientName != name)
        return false;
    scope->m_deactivated = client;
    return true;
}

void TellLossOnShutdown(jack_client_t* client)
{
    if (client != nullptr && LibjacksOnInfoShutdown() != nullptr)
        LibjacksOnInfoShutdown()(client, &RelayInformedShutdown, NewRelay(client, nullptr, nullptr, nullptr));
}

SJackLayerCounts GetJackLayerCounts()
{
    const SCounts& counts = Counts();
    SJackLayerCounts said;
    said.failuresTakenAsDone = counts.failuresTakenAsDone.load();
    said.opensAfterLoss = counts.opensAfterLoss.load();
    said.closesAfterLoss = counts.closesAfterLoss.load();
    said.waitsWoken = counts.waitsWoken.load();
    return said;
}

bool IsJackLostThisRun()
{
    return Loss().lost.load(std::memory_order_acquire);
}

void MarkJackLost()
{
    SLoss& loss = Loss();
    if (loss.lost.exchange(true, std::memory_order_acq_rel))
        return;
    if (void (*told)() = loss.lossMarked.load(std::memory_order_acquire))
        told();
}

void SetJackLayerHooks(const SJackLayerHooks& hooks)
{
    SLoss& loss = Loss();
    loss.lossMarked.store(hooks.lossMarked, std::memory_order_release);
    loss.askServerIfFree.store(hooks.askServerIfFree, std::memory_order_release);
}

void NoteJackLossFoundUnderLock()
{
    Counts().lossFound.store(true, std::memory_order_release);
}

int WakeJackClientWaits(const char* clientName)
{
    if (clientName == nullptr)
        return 0;
    // Copied out: a callback may close a client, which forgets its relays.
    std::vector<SShutdownRelay> woken;
    {
        SShutdownRelays& relays = Relays();
        std::lock_guard<std::mutex> guard(relays.lock);
        // First, as after a loss: a cycle that the client runs late, once its thread
        // runs again, would meet what the woken callers undid (PortAudio frees a stream
        // whose open the wake cut short while the stream is still queued for the callback).
        for (const auto& [client, relay] : relays.processRelays)
            if (const char* name = jack_get_client_name(client); name != nullptr && std::string(name) == clientName)
                relay->ended.store(true, std::memory_order_release);
        for (const auto& relay : relays.relays)
        {
            const char* name = jack_get_client_name(relay->client);
            if ((relay->plain != nullptr || relay->informed != nullptr) && name != nullptr &&
                std::string(name) == clientName)
                woken.push_back(*relay);
        }
    }
    for (const SShutdownRelay& relay : woken)
    {
        if (relay.plain != nullptr)
            relay.plain(relay.arg);
        else
            relay.informed(JackFailure, "the server ran no cycle of the client in time", relay.arg);
        Counts().waitsWoken.fetch_add(1);
    }
    return int(woken.size());
}

jack_client_t* OpenLibjackClient(const char* name, jack_options_t options, jack_status_t* status)
{
    if (LossKnown())
        Counts().opensAfterLoss.fetch_add(1);
    return jack_client_open(name, options, status);
}

} // namespace Orvel::Audio::IO

namespace
{
using Orvel::Audio::IO::Libjacks;

int TakenAsDone(int result)
{
    using namespace Orvel::Audio::IO;
    if (result == 0)
        return 0;
    Counts().failuresTakenAsDone.fetch_add(1);
    // Not waiting for the clients' lock: its holder may be waiting for this thread.
    if (void (*ask)() = Loss().askServerIfFree.load(std::memory_order_acquire))
        ask();
    return 0;
}
} // namespace

extern "C" int jack_port_unregister(jack_client_t* client, jack_port_t* port)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*, jack_port_t*)>("jack_port_unregister");
    if (libjacks == nullptr)
        return -1;
    // libjack's notification thread walks an active client's ports while it works out
    // latencies, and the port taken out of the list meanwhile crashes it. Deactivated,
    // the client is in no latency round of the server (the deactivation waits for the
    // one in progress), and its thread walks nothing.
    if (Orvel::Audio::IO::CJackPortsLeavingScope::DeactivatesBeforeLeaving(client))
        jack_deactivate(client);
    return TakenAsDone(libjacks(client, port));
}

extern "C" int jack_deactivate(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_deactivate");
    if (libjacks == nullptr)
        return -1;
    Orvel::Audio::IO::NoteActive(client, false);
    const int result = libjacks(client);
    Orvel::Audio::IO::ForgetRealTimeThread(client);
    return TakenAsDone(result);
}

extern "C" int jack_client_close(jack_client_t* client)
{
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_client_close");
    if (client != nullptr && Orvel::Audio::IO::LossKnown())
        Orvel::Audio::IO::Counts().closesAfterLoss.fetch_add(1);
    if (libjacks == nullptr)
        return -1;
    Orvel::Audio::IO::NoteActive(client, false);
    const int result = libjacks(client);
    Orvel::Audio::IO::ForgetRealTimeThread(client);
    Orvel::Audio::IO::ForgetRelays(client);
    return TakenAsDone(result);
}

extern "C" int jack_activate(jack_client_t* client)
{
    using namespace Orvel::Audio::IO;
    static const auto libjacks = Libjacks<int (*)(jack_client_t*)>("jack_activate");
    if (libjacks == nullptr)
        return -1;
    BeginActivation(client);
    const int result = libjacks(client);
    EndActivation(client);
    if (result == 0)
        NoteActive(client, true);
    return result;
}

namespace
{
// Whether this thread is one of libjack's that pthread_setcanceltype below keeps from
// being cancelled anywhere.
thread_local bool t_cancelledOnlyWhereItWaits = false;
} // namespace

// libjack makes each thread it starts cancellable anywhere, and cancels a client's
// notification thread when the client closes. Every notification is handled under one
// process-wide lock of libjack's: a thread cut off there leaves it held for good, and
// the close, then every libjack call of the process, waits for it. So a thread of
// libjack's that is no client's real-time thread (JackLibraryLayer.h) is cancelled only
// at a cancellation point instead, and close below is none for it: it is cancelled
// where it waits for the server's next notification or answers one. A real-time thread
// stays as libjack makes it: it waits where no cancellation point is, and libjack
// cancels it when a real-time client deactivates.
extern "C" int pthread_setcanceltype(int type, int* oldtype)
{
    using namespace Orvel::Audio::IO;
    static const auto libcs = Libjacks<int (*)(int, int*)>("pthread_setcanceltype");
    if (libcs == nullptr)
        return ENOSYS;
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS && IsLibjacksCode(__builtin_return_address(0)) &&
        !IsRealTimeThread(pthread_self()))
    {
        type = PTHREAD_CANCEL_DEFERRED;
        t_cancelledOnlyWhereItWaits = true;
    }
    return libcs(type, oldtype);
}

// Under that lock libjack closes a file: as it takes in the wake-up of a client that
// came, and as it lets go of one that left. It unwinds nothing there, so a notification
// thread cancelled in that close would keep the lock (a client that opens and closes
// every few milliseconds beside a program that closes its watch shows it: the close
// and the program's quit then wait for ever). On libjack's threads close holds a
// cancellation off; it acts at the thread's next wait, with the lock let go.
extern "C" int close(int fd)
{
    static const auto libcs = Libjacks<int (*)(int)>("close");
    if (libcs == nullptr)
        return int(syscall(SYS_close, fd));
    if (!t_cancelledOnlyWhereItWaits)
        return libcs(fd);
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    const int result = libcs(fd);
    const int error = errno;
    pthread_setcancelstate(previous, nullptr);
    errno = error;
    return result;
}

extern "C" int jack_set_process_callback(jack_client_t* client, JackProcessCallback process, void* arg)
{
    using namespace Orvel::Audio::IO;
    static const auto libjacks =
        Libjacks<int (*)(jack_client_t*, JackProcessCallback, void*)>("jack_set_process_callback");
    if (libjacks == nullptr)
        return -1;
    return libjacks(client, &RelayProcess, NewProcessRelay(client, process, arg));
}

extern "C" void jack_on_shutdown(jack_client_t* client, JackShutdownCallback function, void* arg)
{
    using namespace Orvel::Audio::IO;
    static const auto libjacks =
        Libjacks<void (*)(jack_client_t*, JackShutdownCallback, void*)>("jack_on_shutdown");
    if (libjacks != nullptr)
        libjacks(client, &RelayPlainShutdown, NewRelay(client, function, nullptr, arg));
}

extern "C" void jack_on_info_shutdown(jack_client_t* client, JackInfoShutdownCallback function, void* arg)
{
    using namespace Orvel::Audio::IO;
    if (LibjacksOnInfoShutdown() != nullptr)
        LibjacksOnInfoShutdown()(client, &RelayInformedShutdown, NewRelay(client, nullptr, function, arg));
}
