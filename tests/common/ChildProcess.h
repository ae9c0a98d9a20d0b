#pragma once

// The processes a test starts (a private JACK or X server, a program, a JACK client of
// its own) end with the test process, however it ends: a failed assertion runs the
// test's own clean-up, but a crash or a SIGKILL runs none, and a server or program
// left running would hold its ports, its entry in JACK's table of servers and a core.
// Each child asks the kernel for a signal when its parent goes (PR_SET_PDEATHSIG).
//
// That signal comes when the thread that started the child ends, not only the
// process: start children from the test's own thread (as gtest runs it), never from
// a thread that ends before them.

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace Orvel::Tests
{

struct SChildSetUp
{
    // Where the child's stdout and stderr go (empty: the test's own).
    std::string output;
    // What the child gets when the test process ends: SIGKILL, or SIGTERM for a
    // server that must leave its shared state clean (a jackd killed outright keeps
    // its entry in JACK's table of servers).
    int endSignal = SIGKILL;
    // Runs in the child before the program starts (environment, descriptors); only
    // what is safe between fork and exec.
    std::function<void()> prepare;
};

// Starts `argv` (found on PATH unless it names a path) in a child process that ends
// with the caller; its pid, or -1 when fork failed. The caller reaps it.
inline pid_t StartChild(const std::vector<std::string>& argv, const SChildSetUp& setUp = {})
{
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    // The parent may have ended between fork and prctl: then nothing would signal
    // this process any more, and it must not start.
    if (prctl(PR_SET_PDEATHSIG, setUp.endSignal) != 0 || getppid() != parent)
        _exit(127);
    if (!setUp.output.empty())
    {
        const int out = open(setUp.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0)
        {
            dup2(out, 1);
            dup2(out, 2);
        }
    }
    if (setUp.prepare)
        setUp.prepare();
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Every thread's stack of a running child, as gdb shows them: what a program that
// outlived its quit was waiting for, for the test's failure message. gdb attaches as a
// sibling (allowed where ptrace is not limited to ancestors); what it says otherwise
// (not installed, not permitted) is the text.
inline std::string ThreadStacks(pid_t pid)
{
    const std::string command = "timeout 120 gdb -nx -batch -p " + std::to_string(pid) +
                                " -ex 'thread apply all bt 30' 2>&1";
    std::string stacks;
    if (FILE* gdb = popen(command.c_str(), "r"))
    {
        std::array<char, 4096> chunk{};
        while (std::size_t got = std::fread(chunk.data(), 1, chunk.size(), gdb))
            stacks.append(chunk.data(), got);
        const int status = pclose(gdb);
        if (status != 0 && stacks.empty())
            stacks = "gdb could not show the threads of " + std::to_string(pid);
    }
    return "threads of " + std::to_string(pid) + ":\n" + stacks;
}

} // namespace Orvel::Tests
