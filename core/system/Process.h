#pragma once

#include <mutex>
#include <string>

// Child processes and the shell: starting a program and watching it, running a
// command line through /bin/sh, and handing documents, folders and URLs to the
// desktop's opener. Arguments always reach programs as separate argv entries,
// so no text given here is ever interpreted by a shell, except the command of
// RunShellCommand, whose purpose that is.
//
// Started children get stdin from /dev/null, their own process group, default
// signal dispositions and no open descriptor of ours beyond stdin/out/err.
namespace Orvel::System
{

// A started child process. Made only by Launch; deleted by its user. One
// thread may wait for it while another asks it to close or kills it: the exit
// status is collected under a lock, and a signal is sent only while the
// process has not been reaped (so its id cannot have been reused).
class CProcess
{
public:
    // The exit code reported while the process runs; no exit status (0-255) or
    // signal code (129-192) can take this value.
    static constexpr int kStillActive = 259;

    // Starts `program` with `argc` arguments from `argv` (none when argv is null;
    // a null entry counts as ""). A program without '/' is searched for on PATH,
    // any other is used as given. stdout and stderr are shared with this process.
    // Null when the program cannot be started (missing, not executable, ...).
    static CProcess* Launch(const char* program, int argc, const char* const* argv);

    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // Does not end the process. When it is still running it is reaped in the
    // background once it ends, so it never stays a zombie.
    virtual ~CProcess();

    virtual bool IsRunning();
    // Asks the process to end (SIGTERM). True when the request was delivered;
    // false when the process has already ended or the signal cannot be sent.
    virtual bool RequestClose();
    // Ends the process (SIGKILL, reported by GetExitCode as 128 + 9) without
    // waiting for it. True when the signal was delivered; false when the process
    // has already ended or the signal cannot be sent.
    virtual bool Kill();
    // Waits up to `timeoutMs` milliseconds (negative: no limit) for the process
    // to end; true when it has ended.
    virtual bool Wait(int timeoutMs);
    // Writes 0, then the exit code: the exit status of a process that exited,
    // 128 + the signal number for one ended by a signal, kStillActive for one
    // still running. False (leaving 0) when the status cannot be known (someone
    // else reaped the process).
    virtual bool GetExitCode(int* exitCode);

    int GetProcessId() const { return m_pid; }

private:
    CProcess(int pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {}

    // Collects the exit status when the process has ended; true once it has.
    bool Reap();
    // The same with m_lock held.
    bool ReapLocked();
    // Sends `signal` unless the process has been reaped.
    bool SendSignal(int signal);

    int m_pid = -1;
    int m_pidFd = -1;       // process descriptor for waiting; -1 when the kernel has none
    bool m_ended = false;   // reaped (or lost to another reaper)
    bool m_statusKnown = false;
    int m_exitCode = 0;
    std::mutex m_lock;
};

// Runs `command` with /bin/sh -c and waits for it to end. With `output`, the
// string is emptied and receives everything the command writes to stdout and
// stderr (one pipe, so in the order written); without it both are discarded.
// stdin is /dev/null. Returns the exit code (128 + signal when killed by one),
// or minus an errno value when the command cannot be run or its status cannot
// be read (-EINVAL for a null command).
int RunShellCommand(const char* command, std::string* output);

// Opens `target` with `program`, or with xdg-open when `program` is null or
// empty; the target is the program's only argument (none when it is empty).
// Does not wait for the program, which runs in its own session with output
// discarded. True when the program could be started; false also when both
// target and program are empty.
bool OpenWithShell(const char* target, const char* program);

// Whether `target` may go to the desktop's handler when it comes from outside
// the program (a skin, a script, a network answer): null when it may, else
// why not. Allowed are http:, https:, mailto: and file: URLs and existing
// regular files without execute permission; empty text and text starting with
// '-' (which the handler would read as an option) are refused.
const char* CheckDesktopTarget(const char* target);

// Shows `path` (a relative path counts from the current folder) in the file
// manager: an existing file is shown selected through the desktop's
// org.freedesktop.FileManager1 service (dbus-send, waiting up to a second);
// otherwise, or without that service, the folder that contains the path is
// opened with xdg-open.
bool RevealInExplorer(const char* path);

// Shows `path` in the file manager the way a user expects: a folder is opened
// (xdg-open), anything else is shown inside its folder (RevealInExplorer). A
// relative path starting with '-' goes as "./-...", so that no program reads
// it as an option. False for a null or empty path and when nothing could be started.
bool ShowPathInFileManager(const char* path);

} // namespace Orvel::System
