/*
 * Runs real child processes and checks what they were given and how they ended. Most programs are
 * small shell scripts in a temp folder that record their arguments in a file, so an expectation
 * compares text the child itself wrote. One group covers the process object, from launch through
 * waiting and signalling to the reaping of a child whose object is gone; another covers shell
 * commands with captured output. For the desktop helpers a fixture puts recording openers first on
 * PATH, and because those run detached, the tests poll for their record instead of waiting on a
 * process.
 */
#include "core/system/Process.h"

#include "tests/core/TempFolderTest.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace
{

namespace fs = std::filesystem;
using Orvel::System::CProcess;

// A fresh folder under the test temp dir, removed afterwards.
class ProcessFolderTest : public Orvel::Tests::TempFolderTest
{
protected:
    static void WriteScript(const fs::path& path, const std::string& body)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, so the file is closed before a test starts it; Linux refuses
        // to execute a file that is still open for writing. Opening it truncates, which lets a
        // test rewrite the same script.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }

    // Waits (loosely bounded) for a file that a detached program writes.
    static bool WaitForFile(const fs::path& path)
    {
        for (const Orvel::Tests::CDeadline limit; (!fs::exists(path)) && !limit.Passed();)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Asks once more, so a file that appeared during the last sleep before the deadline still
        // counts.
        return fs::exists(path);
    }
};

// Writes its argument count and arguments, one per line, to args.txt beside itself.
const char* const kRecordArgumentsScript = "printf '%s\\n' \"$#\" \"$@\" > \"${0%/*}/args.txt\"\n";

// --- CProcess -----------------------------------------------------------------

using ProcessTest = ProcessFolderTest;

TEST_F(ProcessTest, LaunchPassesProgramPathAndArgumentsWhole)
{
    const fs::path script = m_root / "my tools" / "record args.sh";
    WriteScript(script, kRecordArgumentsScript);
    // The count of 4 includes the trailing nullptr, which is to arrive as an empty string. With
    // the empty third argument, the record therefore ends in two blank lines after the quoted
    // text.
    const char* arguments[] = {"one two", "it's \"quoted\" $HOME; *", "", nullptr};

    std::unique_ptr<CProcess> process(CProcess::Launch(script.c_str(), 4, arguments));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->Wait(10000));
    int exitCode = -1;
    EXPECT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFile(script.parent_path() / "args.txt"), "4\none two\nit's \"quoted\" $HOME; *\n\n\n");
}

TEST_F(ProcessTest, LaunchSearchesPathForBareNamesAndReportsExitCode)
{
    const char* arguments[] = {"-c", "exit 7"};
    std::unique_ptr<CProcess> process(CProcess::Launch("sh", 2, arguments));
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(process->Wait(-1));
    EXPECT_FALSE(process->IsRunning());
    int exitCode = -1;
    EXPECT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 7);
}

TEST_F(ProcessTest, LaunchFailsForProgramsThatCannotStart)
{
    const fs::path notExecutable = m_root / "data.txt";
    std::ofstream(notExecutable) << "echo never\n";
    // An empty name, a missing path, a name not on PATH, a file without the execute bit and a
    // folder. Launch has to report these as null rather than return a process that fails later.
    const std::string programs[] = {"", "/nonexistent/folder/program", "orvel-no-such-program-on-path",
                                    notExecutable.string(), m_root.string()};
    for (const std::string& program : programs)
        EXPECT_EQ(CProcess::Launch(program.c_str(), 0, nullptr), nullptr) << program;
    EXPECT_EQ(CProcess::Launch(nullptr, 0, nullptr), nullptr);
}

TEST_F(ProcessTest, WaitTimesOutWhileRunningAndKillIsReported)
{
    const char* arguments[] = {"30"};
    std::unique_ptr<CProcess> process(CProcess::Launch("sleep", 1, arguments));
    ASSERT_NE(process, nullptr);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(process->Wait(100));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 10 ms for timer rounding. The upper one is far below the child's 30
    // seconds, so a Wait that ignored its timeout and waited for the exit would fail here.
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(process->Wait(0));
    EXPECT_TRUE(process->IsRunning());
    int exitCode = -1;
    // Asking for the code of a running child succeeds and yields a marker value, so callers must
    // compare with kStillActive before taking it as an exit code.
    EXPECT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, CProcess::kStillActive);

    EXPECT_TRUE(process->Kill());
    ASSERT_TRUE(process->Wait(10000));
    EXPECT_TRUE(process->GetExitCode(&exitCode));
    // Death by a signal is reported the way shells do it, as 128 plus the signal number: 128 + 9 =
    // 137 here, and 128 + 15 = 143 for SIGTERM.
    EXPECT_EQ(exitCode, 128 + SIGKILL);

    // Nothing left to signal once it has ended.
    EXPECT_FALSE(process->Kill());
    EXPECT_FALSE(process->RequestClose());
}

TEST_F(ProcessTest, RequestCloseEndsChildWithSigterm)
{
    const char* arguments[] = {"30"};
    std::unique_ptr<CProcess> process(CProcess::Launch("sleep", 1, arguments));
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->RequestClose());
    ASSERT_TRUE(process->Wait(10000));
    int exitCode = -1;
    EXPECT_TRUE(process->GetExitCode(&exitCode));
    EXPECT_EQ(exitCode, 128 + SIGTERM);
}

TEST_F(ProcessTest, DestructionLeavesChildRunningAndReapsItLater)
{
    const char* arguments[] = {"30"};
    CProcess* process = CProcess::Launch("sleep", 1, arguments);
    ASSERT_NE(process, nullptr);
    // Taken before the delete, as the pid is the test's one handle on the child afterwards.
    const pid_t pid = process->GetProcessId();
    delete process;

    ASSERT_EQ(kill(pid, 0), 0) << "the child must outlive its object";
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    // A zombie still accepts signal 0; only a reaped child is gone.
    bool gone = false;
    for (const Orvel::Tests::CDeadline limit; (!gone) && !limit.Passed();)
    {
        // ESRCH means no such process. The test never waits for the child itself, so the code
        // under test has to reap it.
        gone = kill(pid, 0) != 0 && errno == ESRCH;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone);
}

// --- RunShellCommand ----------------------------------------------------------

TEST(RunShellCommandTest, CapturesStdoutAndStderrInWrittenOrder)
{
    std::string output = "left over";
    // The order across both streams survives only if they share one destination; with a pipe for
    // each, the reader could not tell whether err1 or out2 came first.
    EXPECT_EQ(Orvel::System::RunShellCommand("echo out1; echo err1 >&2; echo out2; echo err2 >&2; exit 3", &output), 3);
    EXPECT_EQ(output, "out1\nerr1\nout2\nerr2\n");
}

TEST(RunShellCommandTest, CapturesOutputLargerThanThePipeHolds)
{
    std::string output;
    // A pipe holds 64 KiB by default on Linux, so the child blocks in its write until someone
    // reads. Waiting for the exit before draining the output would hang here.
    EXPECT_EQ(Orvel::System::RunShellCommand("head -c 300000 /dev/zero | tr '\\0' x", &output), 0);
    EXPECT_EQ(output, std::string(300000, 'x'));
}

TEST(RunShellCommandTest, ReturnsExitCodes)
{
    struct Case
    {
        const char* command;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 42", 42},
        {"echo noise; echo more >&2; exit 5", 5},
        {"kill -9 $$", 128 + SIGKILL},
        {"orvel-no-such-command-anywhere", 127},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Orvel::System::RunShellCommand(c.command, nullptr), c.exitCode) << c.command;
        std::string output;
        EXPECT_EQ(Orvel::System::RunShellCommand(c.command, &output), c.exitCode) << c.command;
    }
    // Negative, so it cannot be confused with an exit status, which lies between 0 and 255.
    EXPECT_EQ(Orvel::System::RunShellCommand(nullptr, nullptr), -EINVAL);
}

TEST(RunShellCommandTest, StandardInputIsEmpty)
{
    std::string output;
    // wc reads until end of input; a child that inherited an open terminal would wait for typing
    // instead of printing 0.
    EXPECT_EQ(Orvel::System::RunShellCommand("wc -c", &output), 0);
    EXPECT_EQ(output, "0\n");
}

// --- OpenWithShell and RevealInExplorer ----------------------------------------

// Puts a recording xdg-open (and the same script as "recorder") first on PATH.
class OpenWithShellTest : public ProcessFolderTest
{
protected:
    void SetUp() override
    {
        ProcessFolderTest::SetUp();
        m_bin = m_root / "bin";
        // The record is written under a temporary name and then renamed. A rename within one
        // folder is atomic, so a test that polls for opened.txt cannot read it half written.
        const std::string script = "printf '%s\\n' \"$#\" \"$@\" > \"${0%/*}/../opened.tmp\"\n"
                                   "mv \"${0%/*}/../opened.tmp\" \"${0%/*}/../opened.txt\"\n";
        WriteScript(m_bin / "xdg-open", script);
        WriteScript(m_bin / "recorder", script);
        const char* path = std::getenv("PATH");
        // Copied into a string because the setenv below may invalidate the pointer from getenv.
        m_savedPath = path ? path : "/usr/bin:/bin";
        setenv("PATH", (m_bin.string() + ":" + m_savedPath).c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", m_savedPath.c_str(), 1);
        ProcessFolderTest::TearDown();
    }

    // What the opener received, once it has run.
    std::string Opened()
    {
        const fs::path record = m_root / "opened.txt";
        // A real record starts with an argument count, so this text matches no expectation and
        // shows up readably in the failure.
        return WaitForFile(record) ? ReadFile(record) : "(opener never ran)";
    }

    fs::path m_bin;
    std::string m_savedPath;
};

TEST_F(OpenWithShellTest, TargetReachesXdgOpenAsOneArgument)
{
    // Spaces, quotes, a command substitution and a wildcard would be altered by a shell. The
    // leading 1 in the record shows that the text arrived as one argument.
    const std::string target = (m_root / "a folder" / "it's \"odd\" $(touch x); *.txt").string();
    ASSERT_TRUE(Orvel::System::OpenWithShell(target.c_str(), ""));
    EXPECT_EQ(Opened(), "1\n" + target + "\n");
}

TEST_F(OpenWithShellTest, GivenProgramReceivesTarget)
{
    const std::string recorder = (m_bin / "recorder").string();
    ASSERT_TRUE(Orvel::System::OpenWithShell("https://example.org/a b?c=d&e", recorder.c_str()));
    EXPECT_EQ(Opened(), "1\nhttps://example.org/a b?c=d&e\n");
}

TEST_F(OpenWithShellTest, GivenProgramWithEmptyTargetGetsNoArgument)
{
    // The bare name is looked up on PATH. An empty target is dropped rather than passed as an
    // empty argument, which would have been recorded as 1 and a blank line.
    ASSERT_TRUE(Orvel::System::OpenWithShell("", "recorder"));
    EXPECT_EQ(Opened(), "0\n");
}

TEST_F(OpenWithShellTest, FailsWhenNothingCanBeStarted)
{
    EXPECT_FALSE(Orvel::System::OpenWithShell("file.txt", "/nonexistent/viewer"));
    EXPECT_FALSE(Orvel::System::OpenWithShell("", ""));
    EXPECT_FALSE(Orvel::System::OpenWithShell(nullptr, nullptr));
}

TEST_F(OpenWithShellTest, RevealOpensTheContainingFolder)
{
    const fs::path file = m_root / "x" / "y" / "file name.txt";
    ASSERT_TRUE(Orvel::System::RevealInExplorer(file.c_str()));
    EXPECT_EQ(Opened(), "1\n" + (m_root / "x" / "y").string() + "\n");
    EXPECT_FALSE(Orvel::System::RevealInExplorer(""));
}

TEST_F(OpenWithShellTest, RevealShowsAnExistingFileThroughTheFileManagerElseItsFolder)
{
    const fs::path folder = m_root / "a, b";
    fs::create_directories(folder);
    // Both names need escaping in the file URL: the accented letter becomes its UTF-8 bytes
    // %C3%A9, a space %20 and the folder's comma %2C. The comma matters because dbus-send
    // separates array elements by commas.
    const fs::path file = folder / "n\u00e9 x.txt";
    std::ofstream(file) << "x";
    // A file manager that answers (exit 0) or is not there (exit 1).
    for (const int exitCode : {0, 1})
    {
        // A record left from the previous round would satisfy both the existence check and the
        // wait.
        fs::remove(m_root / "opened.txt");
        WriteScript(m_bin / "dbus-send", "printf '%s\\n' \"$@\" > \"${0%/*}/../shown.txt\"\nexit " +
                                             std::to_string(exitCode) + "\n");
        ASSERT_TRUE(Orvel::System::RevealInExplorer(file.c_str()));
        // Read without polling: RevealInExplorer has to know the exit code of dbus-send before it
        // chooses a route, so the record is complete when it returns.
        const std::string shown = ReadFile(m_root / "shown.txt");
        EXPECT_NE(shown.find("org.freedesktop.FileManager1.ShowItems\narray:string:file://" + m_root.string() +
                             "/a%2C%20b/n%C3%A9%20x.txt\nstring:\n"),
                  std::string::npos)
            << shown;
        if (exitCode == 0)
            EXPECT_FALSE(fs::exists(m_root / "opened.txt"));
        else
            EXPECT_EQ(Opened(), "1\n" + folder.string() + "\n");
    }
    // A folder is never sent to the file manager's ShowItems: its parent opens.
    fs::remove(m_root / "shown.txt");
    fs::remove(m_root / "opened.txt");
    ASSERT_TRUE(Orvel::System::RevealInExplorer(folder.c_str()));
    EXPECT_EQ(Opened(), "1\n" + m_root.string() + "\n");
    EXPECT_FALSE(fs::exists(m_root / "shown.txt"));
}

TEST_F(OpenWithShellTest, ShowPathOpensFoldersAndRevealsTheRest)
{
    const fs::path folder = m_root / "-folder";
    fs::create_directories(folder);
    WriteScript(m_bin / "dbus-send", "exit 1\n");
    ASSERT_TRUE(fs::current_path() != m_root);
    const fs::path previous = fs::current_path();
    // The working directory belongs to the whole process, so it is put back below before TearDown
    // removes the folder. The checks in the loop are EXPECTs, which do not leave the test before
    // that.
    fs::current_path(m_root);
    struct SCase
    {
        std::string path;
        std::string opened;
    };
    const SCase cases[] = {
        {folder.string(), "1\n" + folder.string() + "\n"},
        {"-folder", "1\n./-folder\n"}, // never an option
        {(folder / "missing.txt").string(), "1\n" + folder.string() + "\n"},
    };
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(Orvel::System::ShowPathInFileManager(c.path.c_str())) << c.path;
        EXPECT_EQ(Opened(), c.opened) << c.path;
        fs::remove(m_root / "opened.txt");
    }
    fs::current_path(previous);
    EXPECT_FALSE(Orvel::System::ShowPathInFileManager(""));
    EXPECT_FALSE(Orvel::System::ShowPathInFileManager(nullptr));
}

TEST(DesktopTarget, OnlyWebMailAndFileUrlsAndPlainFilesPass)
{
    const fs::path folder = fs::temp_directory_path() / ("orvel_desktop_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path document = folder / "manual.pdf";
    const fs::path program = folder / "run.sh";
    std::ofstream(document) << "%PDF";
    std::ofstream(program) << "#!/bin/sh\n";
    fs::permissions(program, fs::perms::owner_all);
    struct SCase
    {
        std::string target;
        bool allowed;
    };
    // The scheme is matched without regard to case. The file URL passes although nothing here
    // creates its target, while plain paths to an executable script, a folder and a missing file
    // are refused.
    const SCase cases[] = {
        {"", false},
        {"-e", false},
        {"--help", false},
        {"http://example.org/", true},
        {"HTTPS://example.org/x?y", true},
        {"mailto:someone@example.org", true},
        {"file:///tmp/a b.txt", true},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {document.string(), true},
        {program.string(), false},
        {folder.string(), false},
        {(folder / "missing.pdf").string(), false},
    };
    // A null result means the target may be opened; anything else is a refusal.
    for (const SCase& c : cases)
        EXPECT_EQ(c.allowed, Orvel::System::CheckDesktopTarget(c.target.c_str()) == nullptr) << c.target;
    EXPECT_NE(nullptr, Orvel::System::CheckDesktopTarget(nullptr));
    fs::remove_all(folder);
}

} // namespace
