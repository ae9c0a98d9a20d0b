// Both programs started beside another program's JACK client that comes and goes: one
// that opens and closes a client every 10 ms, and a graph poller (a client every
// 100 ms that reads every connection). Each start plays (its ports connected, a tone
// through) and ends with 0 on SIGTERM. Each start gets a private server of its own,
// as a session manager starts a studio. And SIGTERM ends a start held by a server that
// stopped answering.

#include "tests/programs/ProgramProcessFixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Orvel::Tests
{
namespace
{

struct SStartCase
{
    const char* program;
    // JackNeighbour's mode.
    const char* neighbour;
};

const SStartCase kStartCases[] = {
    {"Gritbox", "churn"},
    {"Gritbox", "poll"},
    {"Tidewell", "churn"},
    {"Tidewell", "poll"},
};

// How a start went.
struct STally
{
    int plays = 0;
    int silent = 0;
    int hung = 0;
    int badExit = 0;
};

class X11ProgramJackStart : public CProgramProcessTest
{
protected:
    // One start of `c.program` beside its neighbour, on a fresh server, to its quit.
    void StartOnce(const SStartCase& c, int round, STally& tally)
    {
        CPrivateJackServer server("orvel-start-" + std::to_string(getpid()));
        ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
        CSecondProgram neighbour(StartChild({ORVEL_JACK_NEIGHBOUR, c.neighbour}, {"/dev/null"}), SIGKILL);
        ASSERT_GT(neighbour.Pid(), 0);

        const bool gritbox = std::string(c.program) == "Gritbox";
        const std::filesystem::path shared = m_configHome;
        m_configHome = shared / (std::string(c.program) + "-" + c.neighbour + "-" + std::to_string(round));
        std::filesystem::create_directories(m_configHome);
        std::vector<std::string> arguments;
        int port = 0;
        if (!gritbox)
        {
            port = Audio::Network::Testing::UnusedPort();
            ASSERT_GT(port, 0);
            const std::filesystem::path preset = m_configHome / "receive.preset";
            ASSERT_TRUE(WriteReceiverPreset(preset, port));
            arguments.push_back(preset.string());
        }
        Start(c.program, true, arguments);
        m_configHome = shared;

        // The preset argument loads once the first-run question is gone.
        if (!CloseQuestion())
        {
            tally.hung++;
            ADD_FAILURE() << c.program << " beside " << c.neighbour << ", start " << round
                          << ": no first-run question\n"
                          << Log();
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
            m_child = 0;
            return;
        }
        CToneProbe probe;
        ASSERT_TRUE(probe.IsOpen());
        const bool ported =
            WaitFor([&] { return (gritbox ? probe.ConnectTo(c.program) : probe.ListenTo(c.program)) || !Running(); },
                    kWindowWait) &&
            Running();
        double fundamental = 0.0;
        if (ported)
        {
            std::unique_ptr<CToneSender> sender;
            if (!gritbox)
                sender = std::make_unique<CToneSender>(port, 2, CToneProbe::kFrequency);
            fundamental = probe.RecordUntilTone([&] { return Running(); }, kWindowWait).fundamental;
        }
        if (fundamental > 100.0)
            tally.plays++;
        else
        {
            tally.silent++;
            ADD_FAILURE() << c.program << " beside " << c.neighbour << ", start " << round
                          << (ported ? ": no tone came through" : ": its ports never connected") << "\n"
                          << Log();
        }
        if (!Running())
            return;
        kill(m_child, SIGTERM);
        const int exit = WaitForExit();
        if (exit < 0)
            tally.hung++;
        else if (exit != 0)
            tally.badExit++;
        EXPECT_EQ(exit, 0) << c.program << " beside " << c.neighbour << ", start " << round << "\n" << Log();
    }
};

// ORVEL_JACK_START_ROUNDS sets the starts of each case (2 by default).
TEST_F(X11ProgramJackStart, EachProgramPlaysBesideClientsThatComeAndGoAndQuitsOnSigterm)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    // The preset writer's user folders go below the test's folder, not the user's.
    setenv("XDG_CONFIG_HOME", (m_configHome / "writer" / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (m_configHome / "writer" / "docs").c_str(), 1);
    const char* asked = std::getenv("ORVEL_JACK_START_ROUNDS");
    const int rounds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 2;
    for (const SStartCase& c : kStartCases)
    {
        STally tally;
        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE(std::string(c.program) + " beside " + c.neighbour + ", start " + std::to_string(round));
            StartOnce(c, round, tally);
        }
        std::printf("%s beside %s: %d starts, %d played, %d silent, %d hung, %d other exits\n", c.program,
                    c.neighbour, rounds, tally.plays, tally.silent, tally.hung, tally.badExit);
        EXPECT_EQ(tally.plays, rounds) << c.program << " beside " << c.neighbour;
    }
}

// When the server stops answering (SIGSTOP): before the program reaches it, so that
// its first opens wait; or once its window shows, so that what it asks the server next
// waits (its readings of the graph, its quit's close).
struct SStopCase
{
    const char* program;
    bool onceShown;
};

const SStopCase kStopCases[] = {
    {"Gritbox", false},
    {"Gritbox", true},
    {"Tidewell", false},
    {"Tidewell", true},
};

// A server that stops answering while a program starts holds the program's waits on it
// for as long as it is stopped. SIGTERM ends the program all the same: in order, or,
// while its GUI thread is held in such a wait, with 128 + SIGTERM and a line that says so.
TEST_F(X11ProgramJackStart, SigtermEndsAStartThatWaitsOnAServerThatStoppedAnswering)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    // One name for every case: a stopped jackd that runs again after its clients' process
    // ended may end without freeing its entry in JACK's table of servers (a handful per
    // machine), and the next server of its name frees it; the last one runs no program.
    CPrivateJackServer server("orvel-stopped-" + std::to_string(getpid()));
    for (const SStopCase& c : kStopCases)
    {
        SCOPED_TRACE(std::string(c.program) + (c.onceShown ? ", stopped once its window shows" : ", stopped before"));
        ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
        // A stopped server ends only once it runs again.
        struct SResume
        {
            pid_t pid;
            ~SResume() { kill(pid, SIGCONT); }
        } resume{server.GetPid()};
        if (!c.onceShown)
            kill(server.GetPid(), SIGSTOP);
        Start(c.program);
        if (c.onceShown)
        {
            ASSERT_NE(WaitForWindow(c.program), 0u) << "no editor window\n" << Log();
            kill(server.GetPid(), SIGSTOP);
        }
        ASSERT_TRUE(WaitFor([&] { return HandlesTermination(m_child) || !Running(); }, kWindowWait)) << Log();
        ASSERT_TRUE(Running()) << Log();
        kill(m_child, SIGTERM);
        const int exit = WaitForExit();
        EXPECT_TRUE(exit == 0 || exit == 128 + SIGTERM)
            << c.program << " did not end on SIGTERM beside a stopped server (" << exit << ")\n"
            << Log();
        if (exit == 128 + SIGTERM)
        {
            EXPECT_NE(Log().find("the quit waits for an audio library that does not answer"), std::string::npos)
                << Log();
        }
    }
    EXPECT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
}

} // namespace
} // namespace Orvel::Tests
