#pragma once

// A jackd of the caller's own, for the tests and the benchmarks that need a server
// no one else uses: the dummy driver under a private name, started as a child that
// ends with the caller (tests/common/ChildProcess.h). It gets SIGTERM then, not
// SIGKILL: a jackd killed outright keeps its entry in JACK's table of servers (a
// handful per machine) until a server of the same name starts.
//
// Whether it answers is asked through jackd2's jack_wait, a process of its own: a
// libjack client of the caller's would share libjack's fate when the server is
// killed under it.

#include "tests/common/ChildProcess.h"
#include "tests/common/WaitFor.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Orvel::Tests
{

struct SJackServerSettings
{
    int rate = 48000;
    int frames = 256;
    // Real-time scheduling (jackd -R); off: --no-realtime.
    bool realtime = false;
    // Microseconds the dummy driver waits between cycles (its -w); 0: its own default.
    int cycleMicroseconds = 0;
    // Where jackd's output goes (empty: the caller's own).
    std::string output = "/dev/null";
    // How jackd's environment differs from the caller's (SChildSetUp::environment).
    std::vector<std::string> environment{};
};

// Gives the calling process a /dev/shm of its own (a mount namespace with a tmpfs
// there), where libjack and jackd keep JACK's machine-wide table of servers (a
// handful, for every user) and each server's shared state: servers it starts from
// then on neither fill the machine's table nor meet what a server killed elsewhere
// left locked. For a process of its own that a test starts (a death test, the test
// program started again), never the test process itself, which keeps the mount for
// good. As root only; whether it has one.
inline bool GiveThisProcessItsOwnDevShm()
{
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") == 0;
}

// Starts jackd under `name`; its pid, or -1 when it could not be started.
inline pid_t StartJackServer(const std::string& name, const SJackServerSettings& settings = {})
{
    std::vector<std::string> argv{"jackd", "-n", name, settings.realtime ? "-R" : "--no-realtime"};
    argv.insert(argv.end(),
                {"-d", "dummy", "-r", std::to_string(settings.rate), "-p", std::to_string(settings.frames)});
    if (settings.cycleMicroseconds > 0)
        argv.insert(argv.end(), {"-w", std::to_string(settings.cycleMicroseconds)});
    return StartChild(argv, {settings.output, SIGTERM, settings.environment, {}});
}

// Whether the server `name` runs and takes clients, at this moment.
inline bool JackServerAnswers(const std::string& name)
{
    const std::string command = "jack_wait -s '" + name + "' -c 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read && std::strncmp(line, "running", 7) == 0;
}

// Waits until the server `name` takes clients, for up to `limit`; whether it did.
// jack_wait waits for a server still starting, but gives up at once when a running
// server turns its client away (a loaded server whose notifications time out does,
// for a while): it is asked again then.
inline bool WaitForJackServer(const std::string& name, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Bounded from outside as well: a jack_wait that hangs in libjack (a metadata
        // database left locked by a server killed in the middle of a change) must not
        // hang the test.
        const std::string command = "timeout -k 5 " + std::to_string(left.count() + 5) + " jack_wait -s '" +
                                    name + "' -w -t " + std::to_string(left.count()) + " >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// A private server the caller may kill and start again. While the object lives
// JACK_DEFAULT_SERVER names it, so that programs and clients started meanwhile reach
// it; the previous value is put back afterwards.
class CPrivateJackServer
{
public:
    // `name` empty: "orvel-private-<pid>".
    explicit CPrivateJackServer(std::string name = {}, SJackServerSettings settings = {})
        : m_name(name.empty() ? "orvel-private-" + std::to_string(getpid()) : std::move(name)),
          m_settings(std::move(settings))
    {
        if (const char* previous = std::getenv("JACK_DEFAULT_SERVER"))
        {
            m_previous = previous;
            m_hadPrevious = true;
        }
        setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
    }
    ~CPrivateJackServer()
    {
        // A killed server's entry stays in the table until one of its name starts:
        // one starts and ends in order.
        if (m_pid <= 0 && m_killed)
            Start();
        Kill(SIGTERM);
        if (m_hadPrevious)
            setenv("JACK_DEFAULT_SERVER", m_previous.c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    CPrivateJackServer(const CPrivateJackServer&) = delete;
    CPrivateJackServer& operator=(const CPrivateJackServer&) = delete;

    // Starts the server (a running one is stopped first) and waits until it takes
    // clients, for up to `limit`; false when it does not answer or ends.
    bool Start(std::chrono::milliseconds limit = std::chrono::seconds(90))
    {
        Kill(SIGTERM);
        m_pid = StartJackServer(m_name, m_settings);
        return m_pid > 0 && WaitFor([&] { return JackServerAnswers(m_name) || !Alive(); }, limit) && Alive();
    }
    // Ends the server with `signal` (SIGKILL: as a crash ends it) and reaps it.
    void Kill(int signal)
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, signal);
        waitpid(m_pid, nullptr, 0);
        m_pid = 0;
        m_killed = signal == SIGKILL;
    }
    const std::string& GetName() const { return m_name; }
    pid_t GetPid() const { return m_pid; }

private:
    bool Alive() const { return m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; }

    std::string m_name;
    SJackServerSettings m_settings;
    std::string m_previous;
    bool m_hadPrevious = false;
    bool m_killed = false;
    pid_t m_pid = 0;
};

} // namespace Orvel::Tests
