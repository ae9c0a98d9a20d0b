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

// Between fork and exec the child runs nothing but async-signal-safe calls: a test
// process has threads (gtest's, JACK's, X's), and one of them may hold the allocator's
// or the environment's lock at the fork, which the child would then wait on for ever.
// So what the child is to differ in (its environment, its descriptors, its output) is
// given as data and made ready before the fork; the child only moves descriptors and
// calls execve.

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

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
    // How the child's environment differs from the test's: "NAME=value" sets NAME,
    // a bare "NAME" removes it; later entries win.
    std::vector<std::string> environment{};
    // Descriptors of the test that the child gets under another number: {the test's,
    // the child's}. The child's copy stays open across exec.
    std::vector<std::pair<int, int>> descriptors{};
};

namespace Detail
{

// The test's environment with `changes` applied (see SChildSetUp::environment).
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        result.emplace_back(*entry);
    for (const std::string& change : changes)
    {
        const std::string prefix = change.substr(0, change.find('=')) + "=";
        std::erase_if(result,
                      [&](const std::string& entry) { return entry.compare(0, prefix.size(), prefix) == 0; });
        if (change.find('=') != std::string::npos)
            result.push_back(change);
    }
    return result;
}

// The file execvp would run for `program`, searched on the child's PATH before the
// fork (a name with a slash stands as it is; one not found too, and exec fails).
inline std::string FindProgram(const std::string& program, const std::vector<std::string>& environment)
{
    if (program.find('/') != std::string::npos)
        return program;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& entry : environment)
        if (entry.compare(0, 5, "PATH=") == 0)
            path = entry.substr(5);
    std::size_t begin = 0;
    while (begin <= path.size())
    {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        const std::string folder = end > begin ? path.substr(begin, end - begin) : ".";
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        begin = end + 1;
    }
    return program;
}

inline std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& string : strings)
        pointers.push_back(const_cast<char*>(string.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace Detail

// Starts `argv` (found on PATH unless it names a path) in a child process that ends
// with the caller; its pid, or -1 when fork failed. The caller reaps it.
inline pid_t StartChild(const std::vector<std::string>& argv, const SChildSetUp& setUp = {})
{
    if (argv.empty())
        return -1;
    // Everything the child needs, made before the fork.
    const std::vector<std::string> environment = Detail::ChildEnvironment(setUp.environment);
    const std::string program = Detail::FindProgram(argv[0], environment);
    std::vector<char*> args = Detail::Pointers(argv);
    std::vector<char*> envp = Detail::Pointers(environment);
    const char* output = setUp.output.empty() ? nullptr : setUp.output.c_str();
    const std::pair<int, int>* moves = setUp.descriptors.data();
    const std::size_t moveCount = setUp.descriptors.size();
    const int endSignal = setUp.endSignal;

    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child != 0)
        return child;
    // The parent may have ended between fork and prctl: then nothing would signal
    // this process any more, and it must not start.
    if (prctl(PR_SET_PDEATHSIG, endSignal) != 0 || getppid() != parent)
        _exit(127);
    if (output != nullptr)
    {
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out >= 0)
        {
            dup2(out, 1);
            dup2(out, 2);
        }
    }
    for (std::size_t i = 0; i < moveCount; ++i)
    {
        if (moves[i].first == moves[i].second)
            fcntl(moves[i].second, F_SETFD, 0);
        else
            dup2(moves[i].first, moves[i].second);
    }
    execve(program.c_str(), args.data(), envp.data());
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
