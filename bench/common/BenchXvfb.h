#pragma once

// An Xvfb server for the benchmarks that start the programs as processes: on a
// display number it picks itself, named by DISPLAY for what starts after it, with an
// X connection of the caller's own that ignores windows gone between finding and
// reading them.

#include "bench/common/BenchProcesses.h"
#include "tests/programs/ProgramProcessSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Orvel::Bench
{

// Xvfb on a display number it picks itself; DISPLAY names it for the programs.
class CXServer
{
public:
    CXServer()
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], 9);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", "9", "-screen", "0", "1920x1080x24",
                                              "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const bool spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipe[1]);
        char number[16] = {};
        if (spawned && read(pipe[0], number, sizeof number - 1) > 0)
        {
            const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));
            setenv("DISPLAY", display.c_str(), 1);
            m_display = XOpenDisplay(display.c_str());
            XSetErrorHandler(&Tests::IgnoreXError);
        }
        close(pipe[0]);
    }
    ~CXServer()
    {
        if (m_display != nullptr)
            XCloseDisplay(m_display);
        Finish(m_pid);
    }
    Display* GetDisplay() const { return m_display; }

private:
    pid_t m_pid = -1;
    Display* m_display = nullptr;
};

} // namespace Orvel::Bench
