#include "core/system/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/FileUrls.h"
#include "core/files/Paths.h"
#include "core/files/ShellFolders.h"

extern char** environ;

namespace Orvel::System
{
namespace
{

struct SpawnOptions
{
    int outputFd = -1;          // receives stdout and stderr when >= 0
    bool discardOutput = false; // stdout and stderr to /dev/null (when no outputFd)
    bool newSession = false;    // fully detached: own session, not only own group
};

// Starts `file` (searched on PATH when it has no '/') with `arguments` (argv[0]
// included). Returns 0 or an errno value.
int Spawn(const char* file, const std::vector<const char*>& arguments, const SpawnOptions& options, pid_t& pid)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const char* argument : arguments)
        argv.push_back(const_cast<char*>(argument)); // exec does not write them
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (const int error = posix_spawn_file_actions_init(&actions))
        return error;
    posix_spawnattr_t attributes;
    if (const int error = posix_spawnattr_init(&attributes))
    {
        posix_spawn_file_actions_destroy(&actions);
        return error;
    }

    int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!error && options.outputFd >= 0)
    {
        error = posix_spawn_file_actions_adddup2(&actions, options.outputFd, STDOUT_FILENO);
        if (!error)
            error = posix_spawn_file_actions_adddup2(&actions, options.outputFd, STDERR_FILENO);
    }
    else if (!error && options.discardOutput)
    {
        error = posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (!error)
            error = posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // Descriptors opened without O_CLOEXEC elsewhere in the program stay ours.
    if (!error)
        error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    if (!error)
        error = posix_spawnattr_setsigmask(&attributes, &noSignals);
    if (!error)
        error = posix_spawnattr_setsigdefault(&attributes, &allSignals);
    if (!error && !options.newSession)
        error = posix_spawnattr_setpgroup(&attributes, 0);
    if (!error)
        error = posix_spawnattr_setflags(&attributes, static_cast<short>(POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                                         (options.newSession ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP)));
    if (!error)
        error = posix_spawnp(&pid, file, &actions, &attributes, argv.data(), environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Waits for `pid` without a time limit; returns the waitpid result.
pid_t WaitForExit(pid_t pid, int& status)
{
    pid_t result;
    do
        result = waitpid(pid, &status, 0);
    while (result < 0 && errno == EINTR);
    return result;
}

// Collects the status of a child nobody waits for, once it ends.
void ReapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        WaitForExit(pid, status);
    }).detach();
}

int ExitCodeFromStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 0;
}

// A descriptor that becomes readable when the process ends; -1 when the kernel
// offers none (waiting then polls).
int OpenProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

CProcess* CProcess::Launch(const char* program, int argc, const char* const* argv)
{
    if (!program || !*program)
        return nullptr;
    std::vector<const char*> arguments{program};
    if (argv)
        for (int i = 0; i < argc; ++i)
            arguments.push_back(argv[i] ? argv[i] : "");

    pid_t pid = -1;
    if (Spawn(program, arguments, SpawnOptions{}, pid) != 0)
        return nullptr;
    return new CProcess(pid, OpenProcessDescriptor(pid));
}

CProcess::~CProcess()
{
    if (!Reap())
        ReapInBackground(m_pid);
    if (m_pidFd >= 0)
        close(m_pidFd);
}

bool CProcess::Reap()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return ReapLocked();
}

bool CProcess::ReapLocked()
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t result;
    do
        result = waitpid(m_pid, &status, WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    m_ended = true;
    m_statusKnown = result == m_pid;
    if (m_statusKnown)
        m_exitCode = ExitCodeFromStatus(status);
    return true;
}

bool CProcess::IsRunning()
{
    return !Reap();
}

// Until the process is reaped its id cannot be reused, so the signal reaches it.
bool CProcess::RequestClose()
{
    return SendSignal(SIGTERM);
}

bool CProcess::Kill()
{
    return SendSignal(SIGKILL);
}

bool CProcess::SendSignal(int signal)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return !ReapLocked() && kill(m_pid, signal) == 0;
}

bool CProcess::Wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return static_cast<int>(std::max<long long>(left, 0));
    };

    int pollIntervalMs = 1;
    while (!Reap())
    {
        if (timeoutMs >= 0 && remainingMs() == 0)
            return false;
        if (m_pidFd >= 0)
        {
            pollfd descriptor{m_pidFd, POLLIN, 0};
            poll(&descriptor, 1, timeoutMs < 0 ? -1 : remainingMs());
        }
        else
        {
            const int sleepMs = timeoutMs < 0 ? pollIntervalMs : std::min(pollIntervalMs, remainingMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
            pollIntervalMs = std::min(pollIntervalMs * 2, 10);
        }
    }
    return true;
}

bool CProcess::GetExitCode(int* exitCode)
{
    *exitCode = 0;
    if (!Reap())
    {
        *exitCode = kStillActive;
        return true;
    }
    if (!m_statusKnown)
        return false;
    *exitCode = m_exitCode;
    return true;
}

int RunShellCommand(const char* command, std::string* output)
{
    if (!command)
        return -EINVAL;
    if (output)
        output->clear();

    int pipeFds[2] = {-1, -1};
    if (output && pipe2(pipeFds, O_CLOEXEC) != 0)
        return -errno;

    SpawnOptions options;
    options.outputFd = pipeFds[1];
    options.discardOutput = !output;
    pid_t pid = -1;
    const int error = Spawn("/bin/sh", {"sh", "-c", command}, options, pid);
    if (output)
        close(pipeFds[1]);
    if (error)
    {
        if (output)
            close(pipeFds[0]);
        return -error;
    }

    if (output)
    {
        // Read until the command (and whatever inherited the pipe) closes it,
        // before waiting, so a full pipe never stalls the command.
        char chunk[1024];
        for (;;)
        {
            const ssize_t count = read(pipeFds[0], chunk, sizeof chunk);
            if (count > 0)
                output->append(chunk, static_cast<std::size_t>(count));
            else if (count == 0 || errno != EINTR)
                break;
        }
        close(pipeFds[0]);
    }

    int status = 0;
    if (WaitForExit(pid, status) != pid)
        return -errno;
    return ExitCodeFromStatus(status);
}

bool OpenWithShell(const char* target, const char* program)
{
    const bool hasTarget = target && *target;
    const bool hasProgram = program && *program;
    if (!hasTarget && !hasProgram)
        return false;

    const char* file = hasProgram ? program : "xdg-open";
    std::vector<const char*> arguments{file};
    if (hasTarget)
        arguments.push_back(target);

    SpawnOptions options;
    options.discardOutput = true;
    options.newSession = true;
    pid_t pid = -1;
    if (Spawn(file, arguments, options, pid) != 0)
        return false;
    ReapInBackground(pid);
    return true;
}

const char* CheckDesktopTarget(const char* target)
{
    if (target == nullptr || target[0] == '\0')
        return "empty target";
    if (target[0] == '-')
        return "target starts with '-'";
    static const char* const kSchemes[] = {"http://", "https://", "mailto:", "file://"};
    for (const char* scheme : kSchemes)
        if (strncasecmp(target, scheme, strlen(scheme)) == 0)
            return nullptr;
    struct stat info{};
    if (stat(target, &info) != 0)
        return "neither an allowed URL nor an existing file";
    if (!S_ISREG(info.st_mode))
        return "not a regular file";
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return "executable file";
    return nullptr;
}

namespace
{

// Asks the desktop's file manager to show the item selected (the
// org.freedesktop.FileManager1 ShowItems call, through dbus-send); false when
// there is no such service or no answer within a second.
bool ShowItemInFileManager(const char* absolute)
{
    const std::string item = "array:string:" + MakeFileUrl(absolute);
    const std::vector<const char*> arguments{"dbus-send",
                                             "--session",
                                             "--print-reply",
                                             "--reply-timeout=1000",
                                             "--dest=org.freedesktop.FileManager1",
                                             "--type=method_call",
                                             "/org/freedesktop/FileManager1",
                                             "org.freedesktop.FileManager1.ShowItems",
                                             item.c_str(),
                                             "string:"};
    SpawnOptions options;
    options.discardOutput = true;
    pid_t pid = -1;
    if (Spawn("dbus-send", arguments, options, pid) != 0)
        return false;
    int status = 0;
    return WaitForExit(pid, status) == pid && ExitCodeFromStatus(status) == 0;
}

} // namespace

bool RevealInExplorer(const char* path)
{
    if (!path || !*path)
        return false;
    char* absolute = GetAbsolutePathName(path);
    if (!absolute)
        return false;
    Core::CCharString folder;
    folder.AttachString(absolute);
    struct stat info{};
    if (stat(folder.GetString(), &info) == 0 && !S_ISDIR(info.st_mode) && ShowItemInFileManager(folder.GetString()))
        return true;
    Core::MakeParentPath(folder);
    return OpenWithShell(folder.GetString(), nullptr);
}

bool ShowPathInFileManager(const char* path)
{
    if (path == nullptr || *path == '\0')
        return false;
    std::string target(path);
    if (target[0] == '-')
        target = "./" + target;
    if (IsDirectoryPath(target.c_str()))
        return OpenWithShell(target.c_str(), nullptr);
    return RevealInExplorer(target.c_str());
}

} // namespace Orvel::System
