// Both programs with their JACK server killed under them at varied moments: while
// they start and reach JACK, while their sessions run, and while they quit. Each
// round kills one private server under both programs at once; none may crash, one
// that ran on JACK says once that JACK went away, and each runs on in silence and ends
// with 0 on SIGTERM. The test process itself holds no libjack client meanwhile (it
// reads the server through jackd2's tools), so the kills cannot take it down.

#include "tests/programs/ProgramProcessFixture.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

constexpr const char* kJackLost = "The JACK server stopped while the audio engine ran on it";

// Whether the server lists a port of `client` (through jack_lsp, a process of its own,
// given a few seconds: a server that hangs must not hang the test with it). Asked at
// most ten times a second: each jack_lsp is a client that comes and goes, which every
// client of the server, the programs' own, hears of, and a program starts no faster
// for being asked.
bool ListsPortsOf(const std::string& server, const std::string& client)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string command = "timeout 10 jack_lsp -s '" + server + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    std::string listed;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        listed += line;
    pclose(pipe);
    return listed.find(client + ":out_1") != std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// What a program does when the server is killed.
enum class ERole
{
    Starting, // started a moment before, not waited for
    Running,  // its ports are on the server
    Quitting, // asked to quit just before
};

struct SLife
{
    const char* program;
    ERole role;
    std::filesystem::path log;
    std::unique_ptr<CSecondProgram> process;
    std::filesystem::path settings;
};

class X11ProgramJackLoss : public CProgramProcessTest
{
protected:
    // A program with a settings folder of its own for the round, not started yet.
    SLife Plan(const char* program, ERole role, int round)
    {
        const std::string tag = std::to_string(round) + "-" + program;
        return {program, role, std::filesystem::path(ORVEL_TEST_OUTPUT_DIR) / ("jack-loss-" + tag + ".log"),
                nullptr, m_configHome / tag};
    }
    void Begin(SLife& life)
    {
        const std::filesystem::path shared = m_configHome;
        m_configHome = life.settings;
        std::filesystem::create_directories(m_configHome);
        life.process = std::make_unique<CSecondProgram>(Spawn(life.program, true, {}, life.log), SIGKILL);
        m_configHome = shared;
    }
};

// Rounds of both programs, each round killing (now and then stopping) its server at
// another moment of their lives. ORVEL_JACK_LOSS_ROUNDS sets how many (6 by default:
// 12 programs, each role four times; 30 make 60).
TEST_F(X11ProgramJackLoss, NoProgramCrashesWhenItsServerIsKilledAtAnyMoment)
{
    if (std::system("command -v jack_lsp >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jack_lsp (jackd2's tools) is not installed";
    const char* asked = std::getenv("ORVEL_JACK_LOSS_ROUNDS");
    const int rounds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 6;
    int lives = 0;
    for (int round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        CPrivateJackServer server;
        ASSERT_TRUE(server.Start()) << "the private jackd " << server.GetName() << " did not answer";
        // One of each program a round (a second of a kind would not get its JACK name),
        // each in another role, the roles going round.
        constexpr ERole kRoles[] = {ERole::Running, ERole::Quitting, ERole::Starting};
        std::vector<SLife> programs;
        programs.push_back(Plan("Gritbox", kRoles[round % 3], round));
        programs.push_back(Plan("Tidewell", kRoles[(round + 1) % 3], round));
        for (SLife& life : programs)
            if (life.role != ERole::Starting)
                Begin(life);
        for (SLife& life : programs)
        {
            if (life.role == ERole::Starting)
                continue;
            const std::string client = life.program;
            ASSERT_TRUE(WaitFor(
                [&] { return ListsPortsOf(server.GetName(), client) || !life.process->Runs(); }, kWindowWait))
                << life.program << " never reached JACK\n"
                << ReadFile(life.log);
            ASSERT_TRUE(life.process->Runs()) << life.program << " ended\n" << ReadFile(life.log);
        }
        for (SLife& life : programs)
            if (life.role == ERole::Starting)
                Begin(life);
        // 0 to 1.5 s: a starting one is anywhere from its first line to its first
        // blocks; a running one anywhere in or between blocks.
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 389) % 1500));
        for (SLife& life : programs)
            if (life.role == ERole::Quitting)
                kill(life.process->Pid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::milliseconds((round * 97) % 300));
        server.Kill(round % 4 == 3 ? SIGTERM : SIGKILL);

        for (SLife& life : programs)
        {
            lives++;
            const std::string said = life.program;
            if (life.role == ERole::Quitting)
            {
                int status = 0;
                ASSERT_TRUE(life.process->Wait(status)) << said << " did not quit\n" << ReadFile(life.log);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << said << " quit with status " << status << "\n"
                    << ReadFile(life.log);
                EXPECT_LE(Count(ReadFile(life.log), kJackLost), 1u) << ReadFile(life.log);
                continue;
            }
            if (life.role == ERole::Running)
            {
                EXPECT_TRUE(WaitFor(
                    [&] { return Count(ReadFile(life.log), kJackLost) >= 1 || !life.process->Runs(); },
                    kWindowWait))
                    << said << " did not say that JACK went away\n"
                    << ReadFile(life.log);
            }
            EXPECT_TRUE(life.process->Runs()) << said << " ended after the kill\n" << ReadFile(life.log);
        }
        // The ones still running run on in silence, and end with 0 when asked.
        for (SLife& life : programs)
        {
            if (life.role == ERole::Quitting)
                continue;
            if (life.role == ERole::Starting)
            {
                ASSERT_TRUE(
                    WaitFor([&] { return HandlesTermination(life.process->Pid()) || !life.process->Runs(); },
                            kWindowWait))
                    << life.program << " never took SIGTERM over\n"
                    << ReadFile(life.log);
            }
            int status = 0;
            ASSERT_TRUE(life.process->Stop(status)) << life.program << " did not quit\n"
                                                    << ReadFile(life.log);
            const std::string log = ReadFile(life.log);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << life.program << " quit with status " << status << "\n"
                << log;
            const std::size_t told = Count(log, kJackLost);
            if (life.role == ERole::Running)
                EXPECT_EQ(told, 1u) << log;
            else
                EXPECT_LE(told, 1u) << log;
        }
    }
    RecordProperty("programs", lives);
}

} // namespace
} // namespace Orvel::Tests
