// A JACK server that goes away under the audio system (stopped, killed, at any
// moment of its work): the process ends cleanly, its sessions end at once and say
// so, and nothing of libjack is asked of a client after the loss. Each case runs in
// a process of its own with a private jackd.

#include "audioio/devices/JackGraph.h"
#include "audioio/devices/JackLatency.h"
#include "audioio/devices/JackLibraryLayer.h"
#include "audioio/devices/JackPortNames.h"
#include "audioio/devices/PortAudioSession.h"
#include "audioio/devices/PortAudioSystem.h"
#include "tests/audioio/devices/PortAudioTestSupport.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/PrivateJackServer.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Tests::PortAudio;
using Orvel::Tests::WaitFor;

// A server that turns a client away still runs: were it taken for gone, the audio
// system's termination would leave PortAudio running on purpose, and the next Init
// in the process would list the old server's devices. A stopped server has gone.
// Run it alone (--gtest_also_run_disabled_tests): a full server also fills most of
// the JACK registry that every server and client on the machine shares, so tests
// beside it would find their clients refused.
TEST(PortAudioSystem, DISABLED_AServerThatRefusesOneMoreClientStillRuns)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    const char* previous = std::getenv("JACK_DEFAULT_SERVER");
    const std::string saved = previous ? previous : "";
    const std::string name = "orvel-full-" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
    const pid_t server = StartPrivateJackServer(name);
    ASSERT_GT(server, 0);
    ASSERT_TRUE(WaitFor([] { return ServerAnswers(); }, std::chrono::seconds(60)));

    // Filled up to the server's own limit on clients (a few hundred).
    std::vector<jack_client_t*> clients;
    jack_status_t refusal{};
    for (int i = 0; i < 2000; ++i)
    {
        jack_status_t status{};
        jack_client_t* client =
            jack_client_open(("orvel-filler-" + std::to_string(i)).c_str(), JackNoStartServer, &status);
        if (client == nullptr)
        {
            refusal = status;
            break;
        }
        clients.push_back(client);
    }
    EXPECT_NE(refusal & JackFailure, 0) << "no limit reached with " << clients.size() << " clients";
    EXPECT_EQ(refusal & JackServerFailed, 0);
    EXPECT_TRUE(ServerAnswers());

    for (jack_client_t* client : clients)
        jack_client_close(client);
    // Stopped, not killed: the server takes its entries out of the registry.
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_FALSE(ServerAnswers());
    if (previous)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

// A program whose server is stopped under it (jackd killed, the session ended)
// still ends its audio system cleanly instead of crashing as it shuts down.
TEST(PortAudioSystemDeathTest, EndsWhenItsJackServerHasGoneAway)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string name = "orvel-gone-" + std::to_string(getpid());
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            const pid_t server = StartPrivateJackServer(name);
            if (server < 0 || !WaitFor([] { return ServerAnswers(); }, std::chrono::seconds(60)))
            {
                std::fprintf(stderr, "the private jackd did not start\n");
                std::_Exit(3);
            }
            CAudioSystem system;
            if (!system.Init() || FindJackDevice(system) == nullptr)
            {
                std::fprintf(stderr, "PortAudio did not list the private server\n");
                std::_Exit(4);
            }
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            const bool ended = system.Terminate();
            std::exit(ended && !system.IsInitialized() && FindJackDevice(system) == nullptr ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// jackd killed under a running stream: the session tells its events callback once,
// no longer runs, stops, aborts and is deleted without waiting for a callback that
// never comes (PortAudio's own stop would wait about ten minutes), and the audio
// system then ends without terminating PortAudio, which the orphaned stream holds.
// Each step that could hang is watched: a step that never ends fails the test.
TEST(PortAudioSystemDeathTest, ASessionWhoseJackServerIsKilledEndsAtOnceAndSaysSo)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atomic<int> step{0};
            std::atomic<bool> finished{false};
            std::thread watchdog(
                [&]
                {
                    if (!WaitFor([&] { return finished.load(); }, std::chrono::seconds(300)))
                    {
                        std::fprintf(stderr, "stuck at step %d\n", step.load());
                        std::_Exit(10 + step.load());
                    }
                });
            const std::string name = "orvel-killed-" + std::to_string(getpid());
            setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
            const pid_t server = StartPrivateJackServer(name);
            if (server < 0 || !WaitFor([] { return ServerAnswers(); }, std::chrono::seconds(60)))
                std::_Exit(3);
            CAudioSystem system;
            IO::IAudioDevice* device = system.Init() ? FindJackDevice(system) : nullptr;
            if (device == nullptr)
                std::_Exit(4);
            std::unique_ptr<IO::IAudioSession> session(device->OpenSession(48000.0, 256, 2, 2));
            CCountingEvents events;
            if (session == nullptr)
                std::_Exit(5);
            session->SetEventsCallback(&events);
            if (!session->Start() || !session->IsRunning() || IO::GetJackState().orphanedStream)
                std::_Exit(6);
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
            step = 1;
            if (!WaitFor([&] { return events.resets.load() >= 1; }))
                std::_Exit(7);
            if (session->IsRunning())
                std::_Exit(8);
            step = 2;
            const bool stopped = session->Stop();
            const bool aborted = session->Abort();
            step = 3;
            session.reset();
            step = 4;
            // With a server again (which also frees the killed one's entry in JACK's
            // table of servers), PortAudio's dead client is not asked to open anything:
            // libjack would crash registering its ports.
            // Asked in a process of its own: this one opens no client after the loss.
            const pid_t again = StartPrivateJackServer(name);
            if (again < 0 || !WaitForPrivateServer(name))
                std::_Exit(9);
            step = 5;
            std::unique_ptr<IO::IAudioSession> refused(device->OpenSession(48000.0, 256, 2, 2));
            const std::string why = dynamic_cast<CAudioSubSystem*>(device->GetSubSystem())->GetLastError();
            kill(again, SIGTERM);
            waitpid(again, nullptr, 0);
            step = 6;
            const bool ended = system.Terminate();
            finished = true;
            watchdog.join();
            if (refused != nullptr || why.find("lost its server") == std::string::npos)
                std::_Exit(20);
            std::exit(stopped && aborted && events.resets.load() == 1 && IO::GetJackState().orphanedStream &&
                              ended
                          ? 0
                          : 21);
        },
        ::testing::ExitedWithCode(0), "");
}

// The end of a round's log: a failure's cause is said last, and the failures of many
// rounds must still fit in what a test log shows.
std::string ReadRoundLog(const std::string& path, std::size_t most = 4000)
{
    std::ifstream in(path);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return said.size() > most ? "..." + said.substr(said.size() - most) : said;
}

// What one child does while its server is killed under it: the audio system starts,
// sessions open, start, run a few blocks, stop and close in a loop, while another
// thread keeps asking the server what the preferences ask (whether it runs, its
// period, a client's latency and port names) through the process's watch. Exits 0 once the loss was learnt
// and everything ended cleanly, without a libjack client opened or closed after it (the client it held across
// the loss is closed and one more opened through JackClients.h: both must stay away from libjack); a crash, a
// hang (the watchdog), a loss never learnt or a libjack call after it is another exit.
[[noreturn]] void LoseTheServerWhileBusy(unsigned seed)
{
    std::atomic<bool> finished{false};
    std::thread watchdog(
        [&]
        {
            if (!WaitFor([&] { return finished.load(); }, std::chrono::seconds(240)))
            {
                // Not through stdio: a stuck thread may hold its lock.
                const char said[] = "hung after the server was killed\n";
                [[maybe_unused]] const ssize_t written = write(2, said, sizeof said - 1);
                std::_Exit(10);
            }
        });
    std::atomic<bool> stopAsking{false};
    std::thread asking(
        [&]
        {
            while (!stopAsking.load())
            {
                ServerAnswers();
                IO::GetJackBufferSize();
                IO::GetJackPortsLatency("PortAudio", true);
                IO::NameJackPortsByChannel("PortAudio");
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    int sessions = 0;
    {
        CAudioSystem system;
        IO::IAudioDevice* device = system.Init() ? FindJackDevice(system) : nullptr;
        CCountingEvents events;
        // Until the loss is known and a few more rounds after it (which must refuse
        // JACK at once): the restart after a reset opens a session again in the same way.
        // A client of ours held across the loss, as a program holds its own.
        jack_client_t* held = nullptr;
        for (int after = 0; after < 3 && sessions < 100000;)
        {
            if (held == nullptr && device != nullptr && !ServerLost())
                held = IO::OpenJackClient("orvel-held", JackNoStartServer, nullptr);
            if (ServerLost() || device == nullptr)
                ++after;
            std::unique_ptr<IO::IAudioSession> session(
                device != nullptr ? device->OpenSession(48000.0, 256, 2, 2) : nullptr);
            ++sessions;
            if (session == nullptr)
            {
                IO::GetJackState(IO::EJackAsk::Server);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            session->SetEventsCallback(&events);
            if (session->Start())
                std::this_thread::sleep_for(
                    std::chrono::microseconds((seed * 7919u + sessions * 104729u) % 20000u));
            // Sometimes deleted while it runs, as a program that quits does.
            if ((seed + unsigned(sessions)) % 3 != 0)
                session->Stop();
            session.reset();
        }
        stopAsking = true;
        asking.join();
        if (!ServerLost() && device != nullptr)
            std::_Exit(11);
        // After the loss no client is closed (libjack may have freed it) and none opened
        // (libjack would free every client of the process): the layer sees both.
        if (IO::GetJackState(IO::EJackAsk::Server).server == IO::EJackReach::LostThisRun)
        {
            IO::CloseJackClient(held);
            if (IO::OpenJackClient("orvel-after-loss", JackNoStartServer, nullptr) != nullptr)
                std::_Exit(14);
            const IO::SJackLayerCounts counts = IO::GetJackLayerCounts();
            if (counts.opensAfterLoss != 0 || counts.closesAfterLoss != 0)
            {
                std::fprintf(stderr, "after the loss libjack was asked to open %lu and close %lu clients\n",
                             counts.opensAfterLoss, counts.closesAfterLoss);
                std::_Exit(15);
            }
        }
        if (events.resets.load() > 1)
        {
            std::fprintf(stderr, "the loss was told %d times\n", events.resets.load());
            std::_Exit(12);
        }
        if (!system.Terminate())
            std::_Exit(13);
    }
    finished = true;
    watchdog.join();
    std::_Exit(0);
}

// The rounds run in a process of their own, the test program started again with its
// role given in its environment (tests/common/ChildProcess.h: nothing of the audio
// system runs in a child that was only forked); each round is one more such process.
constexpr const char* kRole = "ORVEL_JACK_LOSS_ROLE";
constexpr const char* kSeed = "ORVEL_JACK_LOSS_SEED";
constexpr const char* kReport = "ORVEL_JACK_LOSS_REPORT";
constexpr const char* kTestName = "JackServerLoss.AKillAtAnyMomentNeverCrashesTheAudioSystem";

std::string ThisProgram()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// This test again, in a child whose environment differs by `environment`, its output into `output`.
pid_t StartThisTestAgain(const std::string& output, std::vector<std::string> environment)
{
    Orvel::Tests::SChildSetUp setUp;
    setUp.output = output;
    setUp.environment = std::move(environment);
    return Orvel::Tests::StartChild({ThisProgram(), std::string("--gtest_filter=") + kTestName}, setUp);
}

// A child's end, as a round's failure says it.
std::string HowItEnded(int status)
{
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

// The rounds' process: the rounds kill jackd in the middle of its work, now and then
// while it updates its metadata database (Berkeley DB under /dev/shm, one for every
// JACK process of the user): killed holding that database's lock, it leaves every later
// JACK server and client of the user waiting for ever. So this process takes a
// /dev/shm of its own where it may (as root; else the machine's), and removes the
// database a killed server left before the next one starts. Each round starts a
// private jackd and a round process (before the server answers or after), and kills
// or stops the server at another moment. Writes the number of rounds that survived
// and what the others said into `report`; exits 0 once all rounds ran.
[[noreturn]] void RunTheRounds(const std::string& report)
{
    const char* asked = std::getenv("ORVEL_JACK_LOSS_ROUNDS");
    const int rounds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 60;
    const bool ownDevShm = Orvel::Tests::GiveThisProcessItsOwnDevShm();
    std::string failures;
    // What a stopped jackd removes as it ends, and a killed one leaves (in the rounds' own /dev/shm only).
    const std::string metadata = "/dev/shm/jack_db-" + std::to_string(getuid());
    const std::string folder = std::filesystem::path(report).parent_path().string();
    const std::string name = "orvel-loss-" + std::to_string(getpid());
    int survived = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const std::string roundLog = folder + "/" + std::to_string(round);
        const pid_t server = StartPrivateJackServer(name, roundLog + ".jackd");
        // A third of the rounds start the child before the server answers.
        const bool early = round % 3 == 0;
        if (server <= 0 || (!early && !WaitForPrivateServer(name)))
        {
            failures += "\nround " + std::to_string(round) + ": the private jackd " + name + " did not start";
            break;
        }
        const pid_t child = StartThisTestAgain(
            roundLog, {std::string(kRole) + "=round", std::string(kSeed) + "=" + std::to_string(round),
                       "JACK_DEFAULT_SERVER=" + name});
        if (early)
            WaitForPrivateServer(name);
        // 0 to 1.5 s after the start: before PortAudio reaches the server, while
        // sessions come and go, or while they run.
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 977) % 1500));
        // Stopped now and then rather than killed: the server then tells its clients.
        kill(server, round % 5 == 4 ? SIGTERM : SIGKILL);
        waitpid(server, nullptr, 0);
        int status = 0;
        if (child <= 0 || waitpid(child, &status, 0) != child)
            status = 127 << 8;
        // A server killed while it updated that database leaves it locked, and the
        // next one would wait for ever as it opens it.
        if (ownDevShm)
            std::filesystem::remove_all(metadata);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            ++survived;
        else
            failures += "\nround " + std::to_string(round) + ": " + HowItEnded(status) + ", it said:\n" +
                        ReadRoundLog(roundLog) + "\nits server said:\n" + ReadRoundLog(roundLog + ".jackd", 600);
    }
    // A last server of the same name takes the killed ones' entry out of JACK's table.
    FreeKilledServersEntry(name);
    std::ofstream(report) << survived << " " << rounds << " " << ownDevShm << "\n" << failures;
    std::_Exit(0);
}

// The JACK server killed (or stopped) at any moment of a busy audio system (starting,
// opening, running, stopping or closing a session, a helper client open) never crashes
// nor hangs the process, and the loss is learnt.
TEST(JackServerLoss, AKillAtAnyMomentNeverCrashesTheAudioSystem)
{
    if (const char* role = std::getenv(kRole))
    {
        if (std::string(role) == "round")
            LoseTheServerWhileBusy(unsigned(std::atoi(std::getenv(kSeed) != nullptr ? std::getenv(kSeed) : "0")));
        RunTheRounds(std::getenv(kReport) != nullptr ? std::getenv(kReport) : "");
    }
    if (std::system("command -v jackd >/dev/null 2>&1 && command -v jack_wait >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd or jack_wait is not installed";
    char folder[] = "/tmp/orvel-jack-loss-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string report = std::string(folder) + "/report";
    const pid_t rounds =
        StartThisTestAgain(std::string(folder) + "/rounds", {std::string(kRole) + "=rounds",
                                                             std::string(kReport) + "=" + report});
    ASSERT_GT(rounds, 0);
    int status = 0;
    ASSERT_EQ(waitpid(rounds, &status, 0), rounds);
    std::ifstream said(report);
    int survived = -1;
    int ran = -1;
    bool ownDevShm = false;
    said >> survived >> ran >> ownDevShm;
    const std::string failures((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    const std::string roundsSaid = ReadRoundLog(std::string(folder) + "/rounds");
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && ran > 0)
        << "the rounds' process ended with " << HowItEnded(status) << " before it reported; it said:\n"
        << roundsSaid;
    if (!ownDevShm)
        std::fprintf(stderr, "the rounds shared the machine's /dev/shm (no mount namespace of their own)\n");
    EXPECT_EQ(survived, ran) << failures;
}

} // namespace
