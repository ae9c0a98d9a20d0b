// The process fixture's own promises: a test process that dies mid-run, with no chance
// to clean up (SIGKILL, as a crash ends it), takes its private jackd and the program it
// started with it; a child starts with the environment and descriptors it was given.

#include "tests/programs/ProgramProcessFixture.h"

#include "tests/common/ChildProcess.h"
#include "tests/common/WaitFor.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Orvel::Tests
{
namespace
{

using X11ProgramProcessEnd = CProgramProcessTest;

// Reads the two pids the test process writes (0 for a jackd that did not answer).
bool ReadPids(int fd, std::array<pid_t, 2>& pids)
{
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(pids.data());
    return WaitFor(
               [&]
               {
                   pollfd ready{fd, POLLIN, 0};
                   if (poll(&ready, 1, 100) == 1)
                   {
                       const ssize_t n = read(fd, bytes + got, sizeof(pids) - got);
                       if (n <= 0)
                           return true;
                       got += std::size_t(n);
                   }
                   return got == sizeof(pids);
               },
               kWindowWait) &&
           got == sizeof(pids);
}

TEST_F(X11ProgramProcessEnd, ATestProcessKilledMidRunLeavesNoJackServerOrProgramBehind)
{
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jackd is not installed";
    // The test process's orphans come to this process, which can then reap them and
    // read what ended them.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct SSubreaper
    {
        ~SSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } subreaper;
    int pipeFds[2];
    // Not inherited by the jackd and the program, which would keep it open.
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t testProcess = fork();
    ASSERT_GE(testProcess, 0);
    if (testProcess == 0)
    {
        // A test process as the fixture runs one: a private jackd, and Gritbox on it.
        close(pipeFds[0]);
        CPrivateJackServer server;
        std::array<pid_t, 2> pids{0, 0};
        if (server.Start())
        {
            pids[0] = server.GetPid();
            pids[1] = Spawn("Gritbox", true, {}, m_configHome / "killed-test-process.log");
        }
        (void)!write(pipeFds[1], pids.data(), sizeof(pids));
        for (;;)
            pause();
    }
    close(pipeFds[1]);
    std::array<pid_t, 2> pids{0, 0};
    const bool told = ReadPids(pipeFds[0], pids);
    close(pipeFds[0]);
    const auto endTestProcess = [&]
    {
        kill(testProcess, SIGKILL);
        waitpid(testProcess, nullptr, 0);
    };
    if (!told || pids[0] <= 0 || pids[1] <= 0)
        endTestProcess();
    ASSERT_TRUE(told) << "the test process said nothing";
    ASSERT_GT(pids[0], 0) << "the test process's private jackd did not answer";
    ASSERT_GT(pids[1], 0) << "the test process did not start Gritbox";

    // Mid-run: Gritbox is up on the private server, its first-run question open.
    const bool up = WaitFor([&] { return FindWindowByTitle(m_display, kQuestion) != 0; }, kWindowWait);
    endTestProcess();
    EXPECT_TRUE(up) << "Gritbox showed no window\n" << ReadFile(m_configHome / "killed-test-process.log");

    const struct
    {
        const char* name;
        pid_t pid;
        int signal;
    } children[] = {{"the private jackd", pids[0], SIGTERM}, {"Gritbox", pids[1], SIGKILL}};
    for (const auto& child : children)
    {
        int status = 0;
        const bool ended =
            WaitFor([&] { return waitpid(child.pid, &status, WNOHANG) == child.pid; }, kExitWait);
        if (!ended)
        {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
        }
        EXPECT_TRUE(ended) << child.name << " outlived the test process that started it";
        if (!ended)
            continue;
        // jackd ends its clients and itself on SIGTERM, and may exit with a status of its own.
        const bool byItsSignal = WIFSIGNALED(status) && WTERMSIG(status) == child.signal;
        EXPECT_TRUE(byItsSignal || (child.signal == SIGTERM && WIFEXITED(status)))
            << child.name << ": " << status;
    }
}

// What a child is to differ in is data: a set and a removed variable of the test's
// environment, a later entry over an earlier one, a descriptor of the test under the
// number the child reads, and a program found on PATH; everything else it inherits.
TEST(ChildProcess, TheChildGetsTheEnvironmentAndDescriptorsItWasGiven)
{
    setenv("ORVEL_CHILD_KEPT", "kept", 1);
    setenv("ORVEL_CHILD_REMOVED", "there", 1);
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    SChildSetUp setUp;
    setUp.environment = {"ORVEL_CHILD_SET=first", "ORVEL_CHILD_REMOVED", "ORVEL_CHILD_SET=second"};
    setUp.descriptors = {{pipeFds[1], 9}};
    const pid_t child = StartChild(
        {"sh", "-c",
         "printf '%s|%s|%s' \"$ORVEL_CHILD_KEPT\" \"${ORVEL_CHILD_REMOVED-unset}\" \"$ORVEL_CHILD_SET\" >&9"},
        setUp);
    close(pipeFds[1]);
    unsetenv("ORVEL_CHILD_KEPT");
    unsetenv("ORVEL_CHILD_REMOVED");
    ASSERT_GT(child, 0);
    std::string said;
    char chunk[64];
    for (ssize_t n = 0; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, "kept|unset|second");
}

} // namespace
} // namespace Orvel::Tests
