// The process's own libjack clients on a private jackd: what a reading opens, what
// the audio system leaves open when it ends, and the layer the process puts in front
// of libjack (JackLibraryLayer.h).

#include "audioio/devices/JackClients.h"
#include "audioio/devices/JackLatency.h"
#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/audioio/devices/PortAudioTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <pa_jack.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
using Orvel::Tests::WaitFor;

// The latency that a status line reads several times a second: a reading opens no
// helper client (each one an open and a close that the server tells every client of),
// and a new connection's figure is seen. On a server of its own, so that no other
// process's helpers are counted; the child's exit code says which step failed.
int LatencyReadingsOnAPrivateServer()
{
    const std::string tag = std::to_string(getpid());
    const std::string server = "orvel-latency-" + tag;
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server) || !ServerAnswers())
        return 3;
    const auto fail = [&](int code, const char* what)
    {
        std::fprintf(stderr, "%s\n", what);
        kill(jackd, SIGTERM);
        waitpid(jackd, nullptr, 0);
        return code;
    };
    const std::string subjectName = "orvel-latency-subject";
    jack_status_t status{};
    jack_client_t* subject = jack_client_open(subjectName.c_str(), JackNoStartServer, &status);
    jack_client_t* peer = jack_client_open("orvel-latency-peer", JackNoStartServer, &status);
    if (subject == nullptr || peer == nullptr)
        return fail(4, "the test's clients did not open");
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
        return fail(5, "the test's ports did not register");
    jack_latency_range_t range{100, 100};
    jack_port_set_latency_range(near, JackCaptureLatency, &range);
    range = {300, 300};
    jack_port_set_latency_range(far, JackCaptureLatency, &range);
    if (jack_activate(subject) != 0 || jack_activate(peer) != 0 ||
        jack_connect(peer, jack_port_name(near), jack_port_name(in)) != 0)
        return fail(6, "the test's clients did not connect");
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
        return fail(7, "the subject never heard of the first fence");
    if (!reads(100))
        return fail(8, "the first connection's latency was not read");
    for (int reading = 0; reading < 20; ++reading)
        if (IO::GetJackPortsLatency(subjectName.c_str(), true) != 100u)
            return fail(9, "a reading of the unchanged graph changed");
    if (const int helpers = helpersSinceFence(); helpers != 0)
        return fail(10, helpers < 0 ? "the subject never heard of the second fence"
                                    : "a reading opened a client of its own");

    if (jack_disconnect(peer, jack_port_name(near), jack_port_name(in)) != 0 ||
        jack_connect(peer, jack_port_name(far), jack_port_name(in)) != 0)
        return fail(11, "the test's clients did not reconnect");
    if (!reads(300))
        return fail(12, "the new connection was not seen");
    jack_client_close(peer);
    jack_client_close(subject);
    // No client left open at the end (see the next test).
    IO::CloseJackWatch();
    kill(jackd, SIGTERM);
    waitpid(jackd, nullptr, 0);
    return 0;
}

TEST(PortAudioSystemDeathTest, ALatencyReadingOpensNoClientAndSeesANewConnection)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(LatencyReadingsOnAPrivateServer()), ::testing::ExitedWithCode(0), "");
}

// A process that ends with a client of libjack open leaves its lock in libjack's
// metadata database (/dev/shm) behind for good; after about 160 such processes no
// JACK client of the user gets that database. Once the audio system has ended, the
// process holds no client on the server: neither PortAudio's nor the watch.
int ClientsLeftOnAPrivateServer()
{
    const std::string server = "orvel-ended-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    const auto end = [&](int code, const char* what)
    {
        if (what != nullptr)
            std::fprintf(stderr, "%s\n", what);
        kill(jackd, SIGTERM);
        waitpid(jackd, nullptr, 0);
        return code;
    };
    jack_status_t status{};
    jack_client_t* observer = jack_client_open("orvel-observer", JackNoStartServer, &status);
    if (observer == nullptr)
        return end(4, "the observer did not open");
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
            return end(5, "PortAudio did not list the private server");
        // What the Preferences' status lines read.
        IO::GetJackPortsLatency("PortAudio", true);
        const char* name = nullptr;
        if (PaJack_GetClientName(&name) == paNoError && name != nullptr)
            portAudio = name;
        if (portAudio.empty() || !holds(portAudio) || !holds("orvel-server-watch"))
            return end(6, "the audio system's clients were not seen");
        if (!system.Terminate())
            return end(7, "the audio system did not end");
    }
    if (holds("orvel-server-watch"))
        return end(8, "the watch client outlived the audio system");
    if (holds(portAudio))
        return end(9, "PortAudio's client outlived the audio system");
    jack_client_close(observer);
    return end(0, nullptr);
}

TEST(PortAudioSystemDeathTest, AnEndedAudioSystemLeavesNoJackClientOpen)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(ClientsLeftOnAPrivateServer()), ::testing::ExitedWithCode(0), "");
}

// The three functions the layer defines for the process answer a failure as done
// and count it: were the definitions not in effect (a build that dropped their
// object, or libjack's symbols bound first), libjack's own would answer -1 for a
// client that is null.
TEST(JackLibraryLayer, ItsDefinitionsStandForLibjacksInTheProcess)
{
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
    const std::string server = "orvel-layer-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    jack_client_t* held = IO::OpenJackClient("orvel-layer-held", JackNoStartServer, nullptr);
    if (held == nullptr || !ServerAnswers())
    {
        kill(jackd, SIGTERM);
        waitpid(jackd, nullptr, 0);
        return 4;
    }
    kill(jackd, SIGKILL);
    waitpid(jackd, nullptr, 0);
    if (!WaitFor([] { return IO::GetJackState(IO::EJackAsk::Server).server == IO::EJackReach::LostThisRun; },
                 std::chrono::seconds(60)))
        return 5;
    if (IO::GetJackLayerCounts().closesAfterLoss != 0 || IO::GetJackLayerCounts().opensAfterLoss != 0)
        return 6;
    // What CloseJackClient never does, done by hand.
    jack_client_close(held);
    const int said = IO::GetJackLayerCounts().closesAfterLoss == 1 ? 0 : 7;
    FreeKilledServersEntry(server);
    return said;
}

TEST(JackLibraryLayerDeathTest, CountsAClientClosedAfterTheLoss)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(CloseAfterTheLossOnAPrivateServer()), ::testing::ExitedWithCode(0), "");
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
    const std::string server = "orvel-relay-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    jack_client_t* own = jack_client_open("orvel-relay-own", JackNoStartServer, nullptr);
    if (own == nullptr)
        return 4;
    jack_on_shutdown(own, &NoteWhatTheProcessKnew, nullptr);
    if (IO::GetJackState().server != IO::EJackReach::Unreached)
        return 5;
    kill(jackd, signal);
    waitpid(jackd, nullptr, 0);
    if (!WaitFor([] { return g_toldInShutdown.load() != 0; }, std::chrono::seconds(60)))
        return 6;
    const int said =
        g_toldInShutdown.load() == 1 && IO::GetJackState().server == IO::EJackReach::LostThisRun ? 0 : 7;
    // No other open came after the loss: the client is still libjack's to close.
    jack_client_close(own);
    FreeKilledServersEntry(server);
    return said;
}

TEST(JackLibraryLayerDeathTest, AnyClientsShutdownNoticeMakesTheLossTheProcesss)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Stopped (the server tells its clients) and killed (they find it gone).
    EXPECT_EXIT(std::_Exit(LossKnownInAnotherClientsShutdown(SIGTERM)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(LossKnownInAnotherClientsShutdown(SIGKILL)), ::testing::ExitedWithCode(0), "");
}

// A client's notification thread is cancelled (as its client closes) only where it
// may be: cut off anywhere, it could leave libjack's lock held and every later libjack
// call of the process waiting. The real-time thread stays cancellable anywhere, or a
// real-time client's deactivation would wait for ever. Each thread says its own type.
std::atomic<int> g_notificationCancelType{-1};
std::atomic<int> g_realTimeCancelType{-1};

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

int CancelTypesOfLibjacksThreads()
{
    const std::string server = "orvel-cancel-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    int said = 4;
    if (jack_client_t* client = jack_client_open("orvel-cancel", JackNoStartServer, nullptr))
    {
        jack_set_port_registration_callback(client, &SayNotificationCancelType, nullptr);
        jack_set_process_callback(client, &SayRealTimeCancelType, nullptr);
        said = 5;
        if (jack_activate(client) == 0 &&
            jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0) != nullptr &&
            WaitFor([] { return g_notificationCancelType.load() != -1 && g_realTimeCancelType.load() != -1; },
                    std::chrono::seconds(60)))
            said = g_notificationCancelType.load() == PTHREAD_CANCEL_DEFERRED &&
                           g_realTimeCancelType.load() == PTHREAD_CANCEL_ASYNCHRONOUS
                       ? 0
                       : 6;
        jack_client_close(client);
    }
    kill(jackd, SIGTERM);
    waitpid(jackd, nullptr, 0);
    return said;
}

TEST(JackLibraryLayerDeathTest, LibjacksNotificationThreadsAreCancelledOnlyWhereTheyWait)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(CancelTypesOfLibjacksThreads()), ::testing::ExitedWithCode(0), "");
}

// A port taken out of an active client while the layer's ports-leaving scope lives
// goes with the client deactivated (libjack's thread then walks none of its ports for
// latencies), and the client is active again after the scope: its process callback
// stops before the port goes and runs again afterwards.
std::atomic<long> g_cycles{0};

int CountCycle(jack_nframes_t, void*)
{
    g_cycles.fetch_add(1);
    return 0;
}

int PortLeavesAnInactiveClient()
{
    const std::string server = "orvel-leaving-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    int said = 4;
    jack_client_t* client = jack_client_open("orvel-leaving", JackNoStartServer, nullptr);
    jack_port_t* first =
        client ? jack_port_register(client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0) : nullptr;
    jack_port_t* second =
        client ? jack_port_register(client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0) : nullptr;
    if (client != nullptr && first != nullptr && second != nullptr)
    {
        jack_set_process_callback(client, &CountCycle, nullptr);
        said = 5;
        if (jack_activate(client) == 0 &&
            WaitFor([] { return g_cycles.load() > 0; }, std::chrono::seconds(60)))
        {
            long whileLeaving = 0;
            bool stayedStill = true;
            {
                IO::CJackPortsLeavingScope leaving;
                jack_port_unregister(client, first);
                // Deactivated before the port went: no cycle of its comes while the scope lives.
                whileLeaving = g_cycles.load();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                stayedStill = g_cycles.load() == whileLeaving;
            }
            const bool runsAgain =
                WaitFor([&] { return g_cycles.load() > whileLeaving; }, std::chrono::seconds(60));
            const bool portKept =
                jack_port_by_name(client, (std::string(jack_get_client_name(client)) + ":in_2").c_str()) !=
                nullptr;
            said = !stayedStill ? 6 : !runsAgain ? 7 : !portKept ? 8 : 0;
        }
        jack_client_close(client);
    }
    kill(jackd, SIGTERM);
    waitpid(jackd, nullptr, 0);
    return said;
}

TEST(JackLibraryLayerDeathTest, APortLeavesItsClientDeactivatedWithinTheLeavingScope)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(PortLeavesAnInactiveClient()), ::testing::ExitedWithCode(0), "");
}

// Once the loss is the process's, no process callback of a client runs: a cycle that
// libjack's real-time thread runs late, after the server went, must not reach what the
// loss undid (PortAudio's stream freed while still queued for that callback).
int NoCycleAfterTheLoss()
{
    const std::string server = "orvel-no-cycle-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    const pid_t jackd = StartPrivateJackServer(server);
    if (jackd < 0 || !WaitForPrivateServer(server))
        return 3;
    int said = 4;
    if (jack_client_t* client = jack_client_open("orvel-no-cycle", JackNoStartServer, nullptr))
    {
        jack_set_process_callback(client, &CountCycle, nullptr);
        said = 5;
        if (jack_activate(client) == 0 &&
            WaitFor([] { return g_cycles.load() > 0; }, std::chrono::seconds(60)))
        {
            // The server runs on: only the process takes it for gone.
            IO::NoteJackServerGone();
            const long atTheLoss = g_cycles.load();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // One cycle may have been under way as the loss was noted.
            said = g_cycles.load() <= atTheLoss + 1 ? 0 : 6;
        }
        jack_client_close(client);
    }
    kill(jackd, SIGTERM);
    waitpid(jackd, nullptr, 0);
    return said;
}

TEST(JackLibraryLayerDeathTest, NoProcessCallbackRunsOnceTheLossIsTheProcesss)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(NoCycleAfterTheLoss()), ::testing::ExitedWithCode(0), "");
}

} // namespace
