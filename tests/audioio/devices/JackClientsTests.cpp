// The process's own libjack clients on a private jackd: what a reading opens, what
// the audio system leaves open when it ends, and the layer the process puts in front
// of libjack (JackLibraryLayer.h). The cases with a server run in a process of their
// own (a death test, the test program started again), each with its own server, and
// say on stderr why they failed, where the failure shows it.

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackLatency.h"
#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/audioio/devices/PortAudioTestSupport.h"
#include "tests/common/PrivateJackServer.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Tests::PortAudio;
using Orvel::Tests::CPrivateJackServer;
using Orvel::Tests::WaitFor;

// A case's failure: its reason on stderr (the death test's failure shows it), exit 1.
int Failed(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

// A private server of the case's own, named after `tag` and the process.
struct SCaseServer
{
    explicit SCaseServer(const char* tag) : server(std::string("orvel-") + tag + "-" + std::to_string(getpid()))
    {
        started = server.Start();
    }
    CPrivateJackServer server;
    bool started = false;
};

#define RUN_ALONE(run)                                                                                       \
    if (std::system("command -v jackd >/dev/null 2>&1 && command -v jack_wait >/dev/null 2>&1") != 0)       \
        GTEST_SKIP() << "jackd or jack_wait is not installed";                                               \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                                          \
    EXPECT_EXIT(std::_Exit(run), ::testing::ExitedWithCode(0), "")

// A client of the test's own whose process callback counts its cycles: the server's
// own clock, by which a client that runs none is told from one that runs late.
class CCountingClient
{
public:
    explicit CCountingClient(const std::string& name)
        : m_client(jack_client_open(name.c_str(), JackNoStartServer, nullptr))
    {
        if (m_client != nullptr)
            jack_set_process_callback(m_client, &Count, this);
    }
    ~CCountingClient()
    {
        if (m_client != nullptr)
            jack_client_close(m_client);
    }
    CCountingClient(const CCountingClient&) = delete;
    CCountingClient& operator=(const CCountingClient&) = delete;

    jack_client_t* Get() const { return m_client; }
    // Active, and its first cycle ran.
    bool Activate() { return m_client != nullptr && jack_activate(m_client) == 0 && RunsMore(1); }
    long Cycles() const { return m_cycles.load(); }
    // Whether it runs `count` more cycles (within a minute).
    bool RunsMore(long count)
    {
        const long from = Cycles();
        return WaitFor([&] { return Cycles() >= from + count; }, std::chrono::seconds(60));
    }

private:
    static int Count(jack_nframes_t, void* self)
    {
        static_cast<CCountingClient*>(self)->m_cycles.fetch_add(1);
        return 0;
    }

    jack_client_t* m_client;
    std::atomic<long> m_cycles{0};
};

// How many cycles a client that ran would have run meanwhile: plenty, and still few
// enough for a loaded machine.
constexpr long kCyclesMeanwhile = 20;

// The latency that a status line reads several times a second: a reading opens no
// helper client (each one an open and a close that the server tells every client of),
// and a new connection's figure is seen. On a server of its own, so that no other
// process's helpers are counted.
int LatencyReadingsOnAPrivateServer()
{
    SCaseServer jackd("latency");
    if (!jackd.started || !ServerAnswers())
        return Failed("the private jackd did not answer");
    const std::string subjectName = "orvel-latency-subject";
    jack_status_t status{};
    jack_client_t* subject = jack_client_open(subjectName.c_str(), JackNoStartServer, &status);
    jack_client_t* peer = jack_client_open("orvel-latency-peer", JackNoStartServer, &status);
    if (subject == nullptr || peer == nullptr)
        return Failed("the test's clients did not open");
    // Every client that registers, as the subject hears of them, in order.
    struct SSeen
    {
        std::mutex lock;
        std::vector<std::string> names;
    } seen;
    jack_set_client_registration_callback(
        subject,
        [](const char* name, int registered, void* context)
        {
            auto* record = static_cast<SSeen*>(context);
            std::lock_guard<std::mutex> guard(record->lock);
            if (registered != 0)
                record->names.emplace_back(name);
        },
        &seen);
    jack_port_t* in = jack_port_register(subject, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_port_t* near = jack_port_register(peer, "near", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_port_t* far = jack_port_register(peer, "far", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    if (in == nullptr || near == nullptr || far == nullptr)
        return Failed("the test's ports did not register");
    jack_latency_range_t range{100, 100};
    jack_port_set_latency_range(near, JackCaptureLatency, &range);
    range = {300, 300};
    jack_port_set_latency_range(far, JackCaptureLatency, &range);
    if (jack_activate(subject) != 0 || jack_activate(peer) != 0 ||
        jack_connect(peer, jack_port_name(near), jack_port_name(in)) != 0)
        return Failed("the test's clients did not connect");
    const auto reads = [&](unsigned frames)
    {
        return WaitFor([&] { return IO::GetJackPortsLatency(subjectName.c_str(), true) == frames; },
                       std::chrono::seconds(60));
    };

    // A fence: the subject hears of clients in the order they came, so once it heard of
    // this one it heard of every helper opened before it.
    int fences = 0;
    const auto helpersSinceFence = [&]
    {
        const std::string name = "orvel-latency-fence-" + std::to_string(++fences);
        jack_client_t* marker = jack_client_open(name.c_str(), JackNoStartServer, &status);
        if (marker == nullptr)
            return -1;
        jack_client_close(marker);
        int helpers = -1;
        WaitFor(
            [&]
            {
                std::lock_guard<std::mutex> guard(seen.lock);
                const auto at = std::find(seen.names.begin(), seen.names.end(), name);
                if (at == seen.names.end())
                    return false;
                helpers = int(std::count_if(seen.names.begin(), at,
                                            [](const std::string& n)
                                            { return n.rfind("orvel-port-names", 0) == 0; }));
                seen.names.erase(seen.names.begin(), at + 1);
                return true;
            },
            std::chrono::seconds(60));
        return helpers;
    };
    if (helpersSinceFence() < 0)
        return Failed("the subject never heard of the first fence");
    if (!reads(100))
        return Failed("the first connection's latency was not read");
    for (int reading = 0; reading < 20; ++reading)
        if (IO::GetJackPortsLatency(subjectName.c_str(), true) != 100u)
            return Failed("a reading of the unchanged graph changed");
    if (const int helpers = helpersSinceFence(); helpers != 0)
        return Failed(helpers < 0 ? "the subject never heard of the second fence"
                                  : "a reading opened a client of its own");

    if (jack_disconnect(peer, jack_port_name(near), jack_port_name(in)) != 0 ||
        jack_connect(peer, jack_port_name(far), jack_port_name(in)) != 0)
        return Failed("the test's clients did not reconnect");
    if (!reads(300))
        return Failed("the new connection was not seen");
    jack_client_close(peer);
    jack_client_close(subject);
    // No client left open at the end (see the next test).
    IO::CloseJackWatch();
    return 0;
}

TEST(PortAudioSystemDeathTest, ALatencyReadingOpensNoClientAndSeesANewConnection)
{
    RUN_ALONE(LatencyReadingsOnAPrivateServer());
}

// A process that ends with a client of libjack open leaves its lock in libjack's
// metadata database (/dev/shm) behind for good; after about 160 such processes no
// JACK client of the user gets that database. Once the audio system has ended, the
// process holds no client on the server: neither PortAudio's nor the watch.
int ClientsLeftOnAPrivateServer()
{
    SCaseServer jackd("ended");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    jack_status_t status{};
    jack_client_t* observer = jack_client_open("orvel-observer", JackNoStartServer, &status);
    if (observer == nullptr)
        return Failed("the observer did not open");
    const auto holds = [&](const std::string& name)
    {
        char* uuid = jack_get_uuid_for_client_name(observer, name.c_str());
        jack_free(uuid);
        return uuid != nullptr;
    };
    std::string portAudio;
    {
        CAudioSystem system;
        if (!system.Init() || FindJackDevice(system) == nullptr)
            return Failed("PortAudio did not list the private server");
        // What the Preferences' status lines read.
        IO::GetJackPortsLatency("PortAudio", true);
        const char* name = nullptr;
        if (PaJack_GetClientName(&name) == paNoError && name != nullptr)
            portAudio = name;
        if (portAudio.empty() || !holds(portAudio) || !holds("orvel-server-watch"))
            return Failed("the audio system's clients were not seen");
        if (!system.Terminate())
            return Failed("the audio system did not end");
    }
    if (holds("orvel-server-watch"))
        return Failed("the watch client outlived the audio system");
    if (holds(portAudio))
        return Failed("PortAudio's client outlived the audio system");
    jack_client_close(observer);
    return 0;
}

TEST(PortAudioSystemDeathTest, AnEndedAudioSystemLeavesNoJackClientOpen)
{
    RUN_ALONE(ClientsLeftOnAPrivateServer());
}

// Each definition of the layer is the one the process's dynamic linker gives out under
// its name, which is how a shared library (PortAudio, libjack's own threads for
// pthread_setcanceltype, a hosted plug-in) binds it; a build that dropped a
// definition's object, or kept it out of the program's exported symbols, would leave
// such callers on libjack's (or the C library's) own, while a direct call from this
// program still reached the layer. And the three that answer a failure as done do so:
// libjack's own answer -1 for a client that is null.
TEST(JackLibraryLayer, ItsDefinitionsStandForLibjacksInTheProcess)
{
    struct SDefinition
    {
        const char* name;
        void* layers;
    };
    const SDefinition definitions[] = {
        {"jack_port_unregister", reinterpret_cast<void*>(&jack_port_unregister)},
        {"jack_deactivate", reinterpret_cast<void*>(&jack_deactivate)},
        {"jack_client_close", reinterpret_cast<void*>(&jack_client_close)},
        {"jack_on_shutdown", reinterpret_cast<void*>(&jack_on_shutdown)},
        {"jack_on_info_shutdown", reinterpret_cast<void*>(&jack_on_info_shutdown)},
        {"jack_set_process_callback", reinterpret_cast<void*>(&jack_set_process_callback)},
        {"jack_activate", reinterpret_cast<void*>(&jack_activate)},
        {"pthread_setcanceltype", reinterpret_cast<void*>(&pthread_setcanceltype)},
        {"close", reinterpret_cast<void*>(&close)},
    };
    for (const SDefinition& definition : definitions)
    {
        void* given = dlsym(RTLD_DEFAULT, definition.name);
        EXPECT_EQ(given, definition.layers) << definition.name << " is not the layer's for a shared library";
        EXPECT_NE(given, dlsym(RTLD_NEXT, definition.name)) << definition.name << " is the library's own";
    }
    const IO::SJackLayerCounts before = IO::GetJackLayerCounts();
    EXPECT_EQ(jack_port_unregister(nullptr, nullptr), 0);
    EXPECT_EQ(jack_deactivate(nullptr), 0);
    EXPECT_EQ(jack_client_close(nullptr), 0);
    EXPECT_EQ(IO::GetJackLayerCounts().failuresTakenAsDone, before.failuresTakenAsDone + 3);
}

// A client closed through the process-wide jack_client_close after the loss of its
// server is counted: the count that the loss tests expect to stay 0 sees such a
// close, wherever in the process it comes from.
int CloseAfterTheLossOnAPrivateServer()
{
    SCaseServer jackd("layer");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    jack_client_t* held = IO::OpenJackClient("orvel-layer-held", JackNoStartServer, nullptr);
    if (held == nullptr || !ServerAnswers())
        return Failed("the held client did not open");
    jackd.server.Kill(SIGKILL);
    if (!WaitFor([] { return IO::GetJackState(IO::EJackAsk::Server).server == IO::EJackReach::LostThisRun; },
                 std::chrono::seconds(60)))
        return Failed("the loss of the killed server was not learnt");
    if (IO::GetJackLayerCounts().closesAfterLoss != 0 || IO::GetJackLayerCounts().opensAfterLoss != 0)
        return Failed("a client was opened or closed after the loss before the test closed one");
    // What CloseJackClient never does, done by hand.
    jack_client_close(held);
    if (IO::GetJackLayerCounts().closesAfterLoss != 1)
        return Failed("the close after the loss was not counted");
    return 0;
}

TEST(JackLibraryLayerDeathTest, CountsAClientClosedAfterTheLoss)
{
    RUN_ALONE(CloseAfterTheLossOnAPrivateServer());
}

// A stopping server tells its clients one by one and answers requests meanwhile, and
// once any client of the process was told, libjack frees every client of the process
// at the next open. So the first client told stops the process's opens, whichever it
// is: here one opened straight through libjack, beside no watch (nothing else of the
// process would learn the loss), finds the loss known as its own callback runs.
std::atomic<int> g_toldInShutdown{0};

void NoteWhatTheProcessKnew(void*)
{
    const bool known = IO::GetJackState().server == IO::EJackReach::LostThisRun;
    g_toldInShutdown = known ? 1 : 2;
}

int LossKnownInAnotherClientsShutdown(int signal)
{
    SCaseServer jackd("relay");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    jack_client_t* own = jack_client_open("orvel-relay-own", JackNoStartServer, nullptr);
    if (own == nullptr)
        return Failed("the test's client did not open");
    jack_on_shutdown(own, &NoteWhatTheProcessKnew, nullptr);
    if (IO::GetJackState().server != IO::EJackReach::Unreached)
        return Failed("the process reached the server before the test's client was told");
    jackd.server.Kill(signal);
    if (!WaitFor([] { return g_toldInShutdown.load() != 0; }, std::chrono::seconds(60)))
        return Failed("the test's client was never told of the shutdown");
    if (g_toldInShutdown.load() != 1)
        return Failed("the client's shutdown callback ran before the loss was the process's");
    if (IO::GetJackState().server != IO::EJackReach::LostThisRun)
        return Failed("the loss was not the process's after the notice");
    // No other open came after the loss: the client is still libjack's to close.
    jack_client_close(own);
    return 0;
}

TEST(JackLibraryLayerDeathTest, AnyClientsShutdownNoticeMakesTheLossTheProcesss)
{
    // Stopped (the server tells its clients) and killed (they find it gone).
    RUN_ALONE(LossKnownInAnotherClientsShutdown(SIGTERM));
    EXPECT_EXIT(std::_Exit(LossKnownInAnotherClientsShutdown(SIGKILL)), ::testing::ExitedWithCode(0), "");
}

// The same beside a second server, whichever of the two stops: the process's audio (a
// client through OpenJackClient, and so the watch) on one, a client opened straight
// through libjack on the other (as a hosted plug-in's on a second jackd is). A loss on
// the other server is the process's as well, because libjack keeps one "the server
// runs" state for the whole process: once any client was told that its server went,
// libjack refuses every request of every client of the process, the audio's on the
// server that still runs too (the case shows it), and frees them all at the next open.
int LossKnownOnEitherOfTwoServers(bool theAudiosServerStops)
{
    // Two servers at once: where it may, beside no other in JACK's table of servers.
    Orvel::Tests::GiveThisProcessItsOwnDevShm();
    SCaseServer other("two-other");
    // Made last, so that JACK_DEFAULT_SERVER names it: the process's own clients open there.
    SCaseServer audios("two-audio");
    if (!audios.started || !other.started)
        return Failed("the private jackds did not answer");
    jack_status_t status{};
    const auto openOnOther = [&](const std::string& name)
    {
        return jack_client_open(name.c_str(), jack_options_t(JackServerName | JackNoStartServer), &status,
                                other.server.GetName().c_str());
    };
    // libjack keeps one table of the process's clients (their wake-ups too) by each one's
    // number on its own server: the other server's client gets a number that none of the
    // audio server's clients has.
    std::vector<jack_client_t*> fillers;
    for (int k = 0; k < 3; ++k)
        fillers.push_back(openOnOther("orvel-two-filler-" + std::to_string(k)));
    jack_client_t* onOther = openOnOther("orvel-two-plain");
    for (jack_client_t* filler : fillers)
        if (filler != nullptr)
            jack_client_close(filler);
    jack_client_t* audio = IO::OpenJackClient("orvel-two-audio", JackNoStartServer, nullptr);
    jack_client_t* beside = jack_client_open("orvel-two-beside", JackNoStartServer, &status);
    if (std::count(fillers.begin(), fillers.end(), nullptr) != 0 || onOther == nullptr || audio == nullptr ||
        beside == nullptr)
        return Failed("the test's clients did not open");
    if (IO::GetJackState(IO::EJackAsk::Server).server != IO::EJackReach::Answers)
        return Failed("the process's watch did not answer on the audio's server");
    jack_on_shutdown(theAudiosServerStops ? beside : onOther, &NoteWhatTheProcessKnew, nullptr);
    (theAudiosServerStops ? audios : other).server.Kill(SIGTERM);
    if (!WaitFor([] { return g_toldInShutdown.load() != 0; }, std::chrono::seconds(60)))
        return Failed("the stopped server's client was never told of the shutdown");
    if (g_toldInShutdown.load() != 1)
        return Failed(theAudiosServerStops
                          ? "the audio server's client was told before the loss was the process's"
                          : "the other server's client was told before the loss was the process's");
    if (theAudiosServerStops)
        return 0;
    // Why: the audio's server still runs (asked from a process of its own), and libjack
    // serves none of this process's requests on it.
    if (!Orvel::Tests::JackServerAnswers(audios.server.GetName()))
        return Failed("the audio's server stopped with the other one");
    char* uuid = jack_get_uuid_for_client_name(audio, jack_get_client_name(audio));
    jack_free(uuid);
    if (uuid != nullptr)
        return Failed("libjack still serves the audio's client after the other server stopped: the loss of "
                      "another server need not be the process's");
    return 0;
}

TEST(JackLibraryLayerDeathTest, AShutdownNoticeOnEitherOfTwoServersMakesTheLossTheProcesss)
{
    RUN_ALONE(LossKnownOnEitherOfTwoServers(false));
    EXPECT_EXIT(std::_Exit(LossKnownOnEitherOfTwoServers(true)), ::testing::ExitedWithCode(0), "");
}

// A client's notification thread is cancelled (as its client closes) only where it
// may be: cut off anywhere, it could leave libjack's lock held and every later libjack
// call of the process waiting. The real-time thread stays cancellable anywhere, or a
// real-time client's deactivation would wait for ever. Which thread is which is the
// thread's own: a notification thread that libjack starts for one client while another
// thread's activation of another client is under way is still a notification thread
// (the activation is held there by its server, stopped meanwhile; the other client is
// on a second server). Each thread says its own type.
std::atomic<int> g_notificationCancelType{-1};
std::atomic<int> g_realTimeCancelType{-1};
std::atomic<bool> g_realTimeThreadStarted{false};

int CancelTypeOfThisThread()
{
    int type = -1;
    pthread_setcanceltype(PTHREAD_CANCEL_DEFERRED, &type);
    pthread_setcanceltype(type, nullptr);
    return type;
}

void SayNotificationCancelType(jack_port_id_t, int, void*)
{
    g_notificationCancelType = CancelTypeOfThisThread();
}

int SayRealTimeCancelType(jack_nframes_t, void*)
{
    if (g_realTimeCancelType.load() == -1)
        g_realTimeCancelType = CancelTypeOfThisThread();
    return 0;
}

const char* CancelTypeName(int type)
{
    return type == PTHREAD_CANCEL_DEFERRED ? "deferred" : type == PTHREAD_CANCEL_ASYNCHRONOUS ? "asynchronous"
                                                                                                : "unknown";
}

int CancelTypesOfLibjacksThreads()
{
    // Two servers at once: where it may, beside no other in JACK's table of servers.
    Orvel::Tests::GiveThisProcessItsOwnDevShm();
    SCaseServer activated("cancel-activated");
    SCaseServer other("cancel-other");
    if (!activated.started || !other.started)
        return Failed("the private jackds did not answer");
    jack_status_t status{};
    jack_client_t* activating = jack_client_open("orvel-cancel-activating", JackServerName, &status,
                                                 activated.server.GetName().c_str());
    if (activating == nullptr)
        return Failed("the activated client did not open");
    jack_set_process_callback(activating, &SayRealTimeCancelType, nullptr);
    jack_set_thread_init_callback(
        activating, [](void*) { g_realTimeThreadStarted = true; }, nullptr);
    // The activation starts the client's real-time thread, then waits for its stopped server.
    kill(activated.server.GetPid(), SIGSTOP);
    std::atomic<int> activation{-1};
    std::thread activator([&] { activation = jack_activate(activating); });
    const bool underWay = WaitFor([] { return g_realTimeThreadStarted.load(); }, std::chrono::seconds(60));
    jack_client_t* notified = nullptr;
    if (underWay)
        notified = jack_client_open("orvel-cancel-notified", JackServerName, &status, other.server.GetName().c_str());
    bool told = false;
    if (notified != nullptr)
    {
        jack_set_port_registration_callback(notified, &SayNotificationCancelType, nullptr);
        told = jack_activate(notified) == 0 &&
               jack_port_register(notified, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0) != nullptr &&
               WaitFor([] { return g_notificationCancelType.load() != -1; }, std::chrono::seconds(60));
    }
    kill(activated.server.GetPid(), SIGCONT);
    activator.join();
    const bool ran = activation.load() == 0 &&
                     WaitFor([] { return g_realTimeCancelType.load() != -1; }, std::chrono::seconds(60));
    // Said before any close: a notification thread cancelled anywhere may hold up the
    // close for ever.
    if (!underWay)
        return Failed("the activation never started the client's real-time thread");
    if (!told)
        return Failed("the other client's notification thread never said its cancel type");
    if (!ran)
        return Failed("the activated client never ran a cycle");
    if (g_notificationCancelType.load() != PTHREAD_CANCEL_DEFERRED)
        return Failed(std::string("a notification thread started during another's activation is cancelled ") +
                      CancelTypeName(g_notificationCancelType.load()) + "ly, not deferred");
    if (g_realTimeCancelType.load() != PTHREAD_CANCEL_ASYNCHRONOUS)
        return Failed(std::string("the real-time thread is cancelled ") +
                      CancelTypeName(g_realTimeCancelType.load()) + "ly, not anywhere");
    // Left to the process's end, which closes nothing: libjack cancels the real-time
    // thread anywhere as the client closes, and under the address sanitizer that cut
    // it off in the sanitizer's own bookkeeping of threads now and then, so that the
    // close waited for ever.
    return 0;
}

TEST(JackLibraryLayerDeathTest, LibjacksNotificationThreadsAreCancelledOnlyWhereTheyWait)
{
    RUN_ALONE(CancelTypesOfLibjacksThreads());
}

// libjack handles a notification under a lock of the process's and closes a file there
// as clients come and go, with nothing that lets the lock go if the thread is cancelled
// in that close; a client's close cancels its notification thread. So a close on
// libjack's notification thread with a cancel pending returns: the cancel acts at the
// thread's next wait. The callback says which of the two ends it met.
std::atomic<bool> g_cancelPending{false};
std::atomic<bool> g_closeReturned{false};
std::atomic<bool> g_cutOffInClose{false};

void CloseWithACancelPending(jack_port_id_t, int, void*)
{
    if (g_cancelPending.exchange(true))
        return;
    pthread_cleanup_push([](void*) { g_cutOffInClose = true; }, nullptr);
    pthread_cancel(pthread_self());
    close(-1);
    g_closeReturned = true;
    pthread_cleanup_pop(0);
}

int CloseOnANotificationThreadWithACancelPending()
{
    SCaseServer jackd("close-cancel");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open("orvel-close-cancel", JackServerName, &status, jackd.server.GetName().c_str());
    if (client == nullptr)
        return Failed("the client did not open");
    jack_set_port_registration_callback(client, &CloseWithACancelPending, nullptr);
    if (jack_activate(client) != 0 ||
        jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0) == nullptr)
        return Failed("the client did not run");
    if (!WaitFor([] { return g_closeReturned.load() || g_cutOffInClose.load(); }, std::chrono::seconds(60)))
        return Failed("no notification reached the client's thread");
    if (g_cutOffInClose.load())
        return Failed("libjack's notification thread was cancelled in a close");
    // Left to the process's end: the client's notification thread is cancelled at its
    // next wait, and the server's notices to the client go unanswered from then on.
    return 0;
}

TEST(JackLibraryLayerDeathTest, LibjacksNotificationThreadsAreNotCancelledInAClose)
{
    RUN_ALONE(CloseOnANotificationThreadWithACancelPending());
}

// Within the layer's ports-leaving scope, the first port that the scope's thread takes
// out of the active client the scope names goes with that client deactivated (libjack's
// thread then walks none of its ports for latencies): it runs no cycle while a client
// beside it runs many, and runs again after the scope with its other port kept. A port
// of another client, or one another thread takes out meanwhile (a hosted plug-in's
// client), leaves its client running.
int PortsLeaveOnlyThePortAudioClientOfTheClosingThread()
{
    SCaseServer jackd("leaving");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    struct SCase
    {
        const char* what;
        bool portOfTheNamedClient;
        bool onTheScopesThread;
        bool deactivated;
    };
    const SCase cases[] = {
        {"the named client's port, on the scope's thread", true, true, true},
        {"another client's port, on the scope's thread", false, true, false},
        {"the named client's port, on another thread", true, false, false},
    };
    CCountingClient beside("orvel-leaving-beside");
    if (!beside.Activate())
        return Failed("the client beside did not run");
    int index = 0;
    for (const SCase& c : cases)
    {
        const std::string tag = std::to_string(++index);
        CCountingClient named("orvel-leaving-named-" + tag);
        CCountingClient other("orvel-leaving-other-" + tag);
        jack_port_t* namedPorts[2] = {};
        jack_port_t* otherPort = nullptr;
        if (named.Get() != nullptr && other.Get() != nullptr)
        {
            namedPorts[0] = jack_port_register(named.Get(), "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            namedPorts[1] = jack_port_register(named.Get(), "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
            otherPort = jack_port_register(other.Get(), "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        if (namedPorts[0] == nullptr || namedPorts[1] == nullptr || otherPort == nullptr || !named.Activate() ||
            !other.Activate())
            return Failed(std::string(c.what) + ": the test's clients did not run");
        CCountingClient& target = c.portOfTheNamedClient ? named : other;
        jack_port_t* port = c.portOfTheNamedClient ? namedPorts[0] : otherPort;
        long atTheLeaving = 0;
        bool ranMeanwhile = false;
        bool otherRan = false;
        {
            IO::CJackPortsLeavingScope leaving(jack_get_client_name(named.Get()));
            if (c.onTheScopesThread)
                jack_port_unregister(target.Get(), port);
            else
                std::thread([&] { jack_port_unregister(target.Get(), port); }).join();
            atTheLeaving = target.Cycles();
            if (!beside.RunsMore(kCyclesMeanwhile))
                return Failed(std::string(c.what) + ": the client beside stopped running");
            ranMeanwhile = target.Cycles() != atTheLeaving;
            otherRan = (c.portOfTheNamedClient ? other : named).RunsMore(1);
        }
        if (!otherRan)
            return Failed(std::string(c.what) + ": a client whose port stayed stopped running");
        if (c.deactivated && ranMeanwhile)
            return Failed(std::string(c.what) + ": the client ran while its port left");
        if (!c.deactivated && !ranMeanwhile)
            return Failed(std::string(c.what) + ": the client was deactivated, though the scope is not for it");
        if (!target.RunsMore(1))
            return Failed(std::string(c.what) + ": the client does not run after the scope");
        const std::string kept = std::string(jack_get_client_name(named.Get())) + ":in_2";
        if (jack_port_by_name(named.Get(), kept.c_str()) == nullptr)
            return Failed(std::string(c.what) + ": the named client's other port went too");
    }
    return 0;
}

TEST(JackLibraryLayerDeathTest, APortLeavesOnlyTheNamedClientDeactivatedAndOnlyOnTheScopesThread)
{
    RUN_ALONE(PortsLeaveOnlyThePortAudioClientOfTheClosingThread());
}

// Once the loss is the process's, no process callback of a client runs: a cycle that
// libjack's real-time thread runs late, after the server went, must not reach what the
// loss undid (PortAudio's stream freed while still queued for that callback). No
// callback of the process runs any more, so the server's own cycles are counted by its
// frame time.
int NoCycleAfterTheLoss()
{
    SCaseServer jackd("no-cycle");
    if (!jackd.started)
        return Failed("the private jackd did not answer");
    CCountingClient client("orvel-no-cycle");
    if (!client.Activate())
        return Failed("the test's client did not run");
    // The server runs on: only the process takes it for gone.
    IO::NoteJackServerGone();
    const long atTheLoss = client.Cycles();
    const jack_nframes_t period = jack_get_buffer_size(client.Get());
    const jack_nframes_t from = jack_last_frame_time(client.Get());
    if (!WaitFor([&] { return jack_last_frame_time(client.Get()) - from >= kCyclesMeanwhile * period; },
                 std::chrono::seconds(60)))
        return Failed("the server ran no more cycles");
    // One cycle may have been under way as the loss was noted.
    if (client.Cycles() > atTheLoss + 1)
        return Failed("the client's process callback ran " + std::to_string(client.Cycles() - atTheLoss) +
                      " times after the loss");
    return 0;
}

TEST(JackLibraryLayerDeathTest, NoProcessCallbackRunsOnceTheLossIsTheProcesss)
{
    RUN_ALONE(NoCycleAfterTheLoss());
}

} // namespace
