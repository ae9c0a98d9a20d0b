// The plug-in scan in a real child process: TestScanChild (tests/hosting/
// plugins) dispatches "--Quillet PluginsScanExec" to the real entry, or, when
// the environment asks, only notes its arguments and ends with given codes or
// waits to be killed. Temporary output and plug-in folders throughout.

#include "hosting/scan/ScanPluginsAction.h"

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/scan/AggregateMessageLog.h"
#include "hosting/scan/InteractivePluginsScanner.h"
#include "tests/core/HandDrivenDoubles.h"
#include "tests/hosting/vst2/TestVstSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel;
using Audio::PluginHost::CScanPluginsAction;
using Orvel::Tests::CHandRunInvoker;

const std::string kScanChild = std::string(ORVEL_TEST_VST_DIR) + "/TestScanChild";

// A file that does not exist reads as an empty string, so callers can poll for the journal before
// the child has written it.
std::string ReadScanFile(const fs::path& path)
{
    std::stringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

// One start of the child: its process id and its arguments after the program.
struct SChildRun
{
    int pid = 0;
    std::vector<std::string> arguments;
    bool gotTerm = false;
};

// Reads the journal line by line. "run 41", then "  --Quillet", then "SIGTERM" gives one run with
// pid 41, the single argument "--Quillet" and gotTerm set. Lines before the first "run " belong to
// no start and are dropped.
std::vector<SChildRun> ReadChildRuns(const fs::path& journal)
{
    std::vector<SChildRun> runs;
    std::stringstream lines(ReadScanFile(journal));
    for (std::string line; std::getline(lines, line);)
    {
        // An argument line is known by its two leading blanks, and only these are cut off, so an
        // empty argument or one with blanks of its own survives.
        if (line.rfind("run ", 0) == 0)
            runs.push_back({std::atoi(line.c_str() + 4), {}, false});
        else if (line == "SIGTERM" && !runs.empty())
            runs.back().gotTerm = true;
        else if (line.rfind("  ", 0) == 0 && !runs.empty())
            runs.back().arguments.push_back(line.substr(2));
    }
    return runs;
}

// The model's "global" object: the host's named objects with the folder preferences.
class CScanGlobal : public Runtime::IDynamicObject
{
public:
    const void* GetConstInterface(const char* id) const override
    {
        // The cast to the interface comes before the change to a void pointer, because the base
        // part need not lie at the start of the metadata object. Any other id, or null, gives
        // null.
        return id != nullptr && std::string(id) == Runtime::TypeIdOf<Runtime::INamedObjectsFactory>()
                   ? static_cast<const Runtime::INamedObjectsFactory*>(&metadata)
                   : nullptr;
    }
    void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
    void AddString(const char* name, const char* text)
    {
        auto* string = metadata.AddWritableString(name, DataModel::Objects::CStringInfo(nullptr));
        // A failed assertion leaves only this function. The test itself goes on without the
        // string.
        ASSERT_NE(string, nullptr);
        string->SetValue(text);
    }
    DataModel::Objects::CMTSharedMetadata metadata;
};

class CScanModel : public AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        // Without a global object each name is unknown, which is how a test gets the missing
        // "global" case.
        return global != nullptr && std::string(identifier) == "global" ? global : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return invoker; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    // Neither pointer is owned. The tests set them to objects on their own stack.
    Runtime::IDynamicObject* global = nullptr;
    System::IThreadInvoker* invoker = nullptr;
};

// Every message with its level and detail; any thread.
class CScanRecordingLog : public Core::IMessageLog
{
public:
    // A null text is kept as an empty one, since a std::string cannot be built from null.
    void LogMessage(int level, const char* text, int detail) override
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_messages.push_back({level, text != nullptr ? text : "", detail});
    }
    struct SMessage
    {
        int level;
        std::string text;
        int detail;
    };
    // Gives a copy made under the lock, so a test can walk through it while another thread is
    // still logging.
    std::vector<SMessage> Messages()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_messages;
    }

private:
    std::mutex m_lock;
    std::vector<SMessage> m_messages;
};

// Gives each test its own folder and a cleared environment. The child inherits the environment of
// this process, so the variables set here and in the tests are what steer it.
class ScanPluginsAction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-scanaction-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_journal = m_root / "journal.txt";
        for (const char* name : {"ORVEL_SCAN_CHILD_JOURNAL", "ORVEL_SCAN_CHILD_CODES", "ORVEL_SCAN_CHILD_HANG",
                                 "HOME", "VST_PATH", "LXVST_PATH"})
        {
            // Copied before unsetenv, which may end the life of the text getenv returned. A
            // variable that was not set gets no entry, and TearDown then unsets it again.
            if (const char* old = std::getenv(name))
                m_oldEnvironment[name] = old;
            unsetenv(name);
        }
        // The child's default VST 3 folders lie under its home: keep them empty.
        fs::create_directories(m_root / "home");
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("ORVEL_SCAN_CHILD_JOURNAL", m_journal.c_str(), 1);
        m_action.SetMessageLog(&m_log);
    }
    void TearDown() override
    {
        // The child must be gone before its folder is removed, or it could go on writing there.
        m_action.Stop();
        for (const char* name : {"ORVEL_SCAN_CHILD_JOURNAL", "ORVEL_SCAN_CHILD_CODES", "ORVEL_SCAN_CHILD_HANG",
                                 "HOME", "VST_PATH", "LXVST_PATH"})
        {
            const auto old = m_oldEnvironment.find(name);
            if (old != m_oldEnvironment.end())
                setenv(name, old->second.c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(m_root);
    }
    // Sets up the real child program, runs one whole scan and waits up to two minutes for it. A
    // timeout ends only this helper, and the checks that follow in the test still run.
    void RunScan(const std::string& outputFolder)
    {
        m_action.SetOutputFolderSetting(outputFolder.c_str());
        m_action.SetChildProgram(kScanChild.c_str(), "--Quillet");
        m_action.Execute();
        ASSERT_TRUE(m_action.WaitDone(120000));
    }

    fs::path m_root;
    fs::path m_journal;
    std::map<std::string, std::string> m_oldEnvironment;
    CScanRecordingLog m_log;
    // Declared after the log, so it is destroyed first and does not outlive the log it was given.
    CScanPluginsAction m_action;
};

TEST_F(ScanPluginsAction, TheChildGetsTheSwitchTheEntryTheFolderAndThePreferredFolderList)
{
    // With codes set the child does no scan. It notes its arguments and ends with 0, which
    // finishes the action after one start.
    setenv("ORVEL_SCAN_CHILD_CODES", "0", 1);
    // Without a preference (or with an empty one) the system's folders that
    // exist: the environment's lists first, a missing folder left out.
    fs::create_directories(m_root / "lx");
    fs::create_directories(m_root / "vst2");
    setenv("LXVST_PATH", (m_root / "lx").c_str(), 1);
    // The missing folder stands first in the list, so the expected text shows that it is skipped
    // and the one after it is still taken.
    setenv("VST_PATH", ((m_root / "missing").string() + ":" + (m_root / "vst2").string()).c_str(), 1);
    // LXVST_PATH comes before VST_PATH. The variables separate folders with a colon, the child's
    // argument with a semicolon.
    const std::string defaults = (m_root / "lx").string() + ";" + (m_root / "vst2").string();
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> strings;
        std::string expectedFolders; // the defaults: their beginning
        bool defaults;
    };
    // The x64 list wins over the single path, the single path counts when it is alone, and an
    // empty preference is the same as none. Preferred folders are passed on as written: "/old" is
    // expected although nothing here creates it.
    const SCase cases[] = {
        {{{"vst_plugins_path", "/old"}, {"vst_plugins_paths_x64", "/a b;/c"}}, "/a b;/c", false},
        {{{"vst_plugins_path", "/old"}}, "/old", false},
        {{}, defaults, true},
        {{{"vst_plugins_path", ""}}, defaults, true},
    };
    for (const SCase& c : cases)
    {
        // The child's journal would otherwise still hold the runs of the case before, and the
        // count of one run would fail.
        fs::remove(m_journal);
        CScanGlobal global;
        for (const auto& [name, text] : c.strings)
            global.AddString(name, text);
        CScanModel model;
        model.global = &global;
        EXPECT_TRUE(m_action.Connect(model));
        // A folder with a blank and a doubled separator arrives as one normalised word.
        RunScan((m_root / "out put").string() + "//x");
        // The global object and the model end with this pass of the loop, so the action has to let
        // go of them first.
        m_action.Disconnect();
        const std::vector<SChildRun> runs = ReadChildRuns(m_journal);
        ASSERT_EQ(runs.size(), 1u) << c.expectedFolders;
        // The switch, the entry's name, the output folder and the folder list. The list is one
        // argument, even with the blank in "/a b;/c".
        ASSERT_EQ(runs[0].arguments.size(), 4u);
        EXPECT_EQ(std::vector<std::string>(runs[0].arguments.begin(), runs[0].arguments.begin() + 3),
                  (std::vector<std::string>{"--Quillet", "PluginsScanExec", (m_root / "out put" / "x").string()}));
        const std::string& folders = runs[0].arguments[3];
        if (!c.defaults)
            EXPECT_EQ(folders, c.expectedFolders);
        else
        {
            // Then the system's own (/usr/lib/vst and the like), where they exist.
            EXPECT_EQ(folders.substr(0, c.expectedFolders.size()), c.expectedFolders) << folders;
            EXPECT_EQ(folders.find("missing"), std::string::npos) << folders;
        }
    }
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(ScanPluginsAction, FailingChildrenAreStartedAgainUntilOneSucceedsOrNoProgressIsMade)
{
    struct SCase
    {
        const char* codes;
        std::size_t expectedRuns;
        bool expectError;
    };
    // Each start takes the next code. "3,3,0" fails twice and succeeds on the third run, with no
    // message. The single "3" holds for each start, so the action gives up after three runs and
    // logs one error.
    const SCase cases[] = {
        {"3,3,0", 3u, false},
        // Always failing without touching the scan lists: stopped after three runs.
        {"3", 3u, true},
    };
    for (const SCase& c : cases)
    {
        fs::remove(m_journal);
        setenv("ORVEL_SCAN_CHILD_CODES", c.codes, 1);
        // The log is shared by both cases, so each one counts only what it adds itself.
        const std::size_t messagesBefore = m_log.Messages().size();
        RunScan((m_root / "out").string());
        EXPECT_TRUE(m_action.IsDone());
        EXPECT_EQ(ReadChildRuns(m_journal).size(), c.expectedRuns) << c.codes;
        const auto messages = m_log.Messages();
        ASSERT_EQ(messages.size(), messagesBefore + (c.expectError ? 1u : 0u)) << c.codes;
        if (c.expectError)
        {
            EXPECT_EQ(messages.back().level, 0);
            EXPECT_NE(messages.back().text.find("exit code 3"), std::string::npos) << messages.back().text;
        }
    }
}

TEST_F(ScanPluginsAction, AChildThatCannotStartIsReportedOnTheModelsThread)
{
    // Runs posted work only when RunAll is called, which makes the moment of delivery visible to
    // the test.
    CHandRunInvoker invoker;
    CScanModel model;
    model.invoker = &invoker;
    // Without "global" Connect says so, and the scan still runs.
    EXPECT_FALSE(m_action.Connect(model));
    ASSERT_EQ(m_log.Messages().size(), 1u);
    EXPECT_EQ(m_log.Messages()[0].text, "global: Unknown identifier (object does not exist).");
    m_action.SetOutputFolderSetting((m_root / "out").c_str());
    m_action.SetChildProgram((m_root / "missing-program").c_str(), "--Quillet");
    m_action.Execute();
    ASSERT_TRUE(m_action.WaitDone(10000));
    // The scan has ended, but its error still waits in the invoker: the count stays at the one
    // message from Connect until RunAll runs the one posted call.
    EXPECT_EQ(m_log.Messages().size(), 1u);
    EXPECT_EQ(invoker.RunAll(), 1);
    m_action.Disconnect();
    const auto messages = m_log.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].level, 0);
    EXPECT_NE(messages[1].text.find("missing-program"), std::string::npos);
}

TEST_F(ScanPluginsAction, StopClosesThenKillsTheChildAndStartsNothingMore)
{
    setenv("ORVEL_SCAN_CHILD_HANG", "1", 1);
    m_action.SetOutputFolderSetting((m_root / "out").c_str());
    m_action.SetChildProgram(kScanChild.c_str(), "--Quillet");
    m_action.Execute();
    // The child is up once it has noted its start.
    for (const Orvel::Tests::CDeadline limit; (ReadChildRuns(m_journal).empty()) && !limit.Passed();)
        usleep(10000);
    ASSERT_EQ(ReadChildRuns(m_journal).size(), 1u);
    EXPECT_FALSE(m_action.IsDone());
    m_action.Stop();
    EXPECT_TRUE(m_action.IsDone());
    // Gives a child started by mistake after Stop the time to note itself. Without the wait the
    // check for a single run could pass too early.
    usleep(200000);
    const std::vector<SChildRun> runs = ReadChildRuns(m_journal);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].gotTerm);
    // Killed and reaped: the process is gone.
    EXPECT_EQ(kill(runs[0].pid, 0), -1);
    EXPECT_TRUE(m_log.Messages().empty());
}

// The real scan in the child ----------------------------------------------------------------------

TEST_F(ScanPluginsAction, AModuleThatCrashesTheChildIsPassedOnRestartAndTheScanCompletes)
{
    const fs::path plugins = m_root / "vst";
    fs::create_directories(plugins);
    // One module that brings the child down and one that scans well, so the test sees both the
    // restart and a real result after it.
    for (const char* module : {"TestVstCrash", "TestVstGain"})
        fs::copy_file(Orvel::Tests::TestVstPath(module), plugins / (std::string(module) + ".so"));
    CScanGlobal global;
    global.AddString("vst_plugins_path", plugins.c_str());
    CScanModel model;
    model.global = &global;
    ASSERT_TRUE(m_action.Connect(model));
    const fs::path out = m_root / "out";
    RunScan(out.string());

    // One start crashed on the bad module, the next one finished.
    const std::vector<SChildRun> runs = ReadChildRuns(m_journal);
    EXPECT_EQ(runs.size(), 2u);
    // The crashed module is on the list as well as the good one. That entry lets the second run
    // pass it by instead of crashing again.
    const std::string list = ReadScanFile(out / "scanned-vst.txt");
    EXPECT_NE(list.find("TestVstCrash.so"), std::string::npos) << list;
    EXPECT_NE(list.find("TestVstGain.so"), std::string::npos) << list;
    // The good module got its own file, sorted by format and vendor, so the scan did more than
    // just step over the bad one.
    EXPECT_TRUE(fs::exists(out / "Plugins" / "VST" / "Orvel Tests" / "Test Gain [VST].plgnfo"));
    // The first run was cut off by the crash, yet no lock may remain once the second has finished.
    EXPECT_FALSE(fs::exists(out / ".lock"));
    // The second run's log replaced the first's and ends with the scan's end.
    const std::string log = ReadScanFile(out / "last-scan.log");
    EXPECT_NE(log.find("Scan Done"), std::string::npos) << log;
    EXPECT_TRUE(m_log.Messages().empty());
}

TEST_F(ScanPluginsAction, TheEntryChecksItsArgumentsAndSendsDetailOnlyToTheFile)
{
    const fs::path out = m_root / "entry";
    const std::string folder = out.string();
    // Nothing happens without the entry's name at index 1 or without a folder.
    const std::vector<std::vector<const char*>> refused = {
        {"prog", "Other", folder.c_str(), ""},
        {"prog", "pluginsscanexec", folder.c_str()},
        {"prog", "PluginsScanExec"},
        {"prog"},
    };
    for (const auto& arguments : refused)
    {
        std::vector<const char*> words = arguments;
        EXPECT_EQ(PluginsScanExec(static_cast<int>(words.size()), words.data()), 0);
        // The return value is 0 in each case, so the absent output folder is the real proof that
        // nothing ran.
        EXPECT_FALSE(fs::exists(out)) << words.size();
    }
    // A count of 3 with no argument array must be refused before any element is read.
    EXPECT_EQ(PluginsScanExec(3, nullptr), 0);

    // A message of detail 1 reaches the file, not the progress window.
    Audio::PluginHost::CInteractivePluginsScanner scanner;
    // The folder does not exist yet, as the checks above have shown, so reading the file back also
    // proves that it was created on the way.
    scanner.SetFileLog((out / "last-scan.log").c_str());
    scanner.GetLog().LogMessage(2, "Shown", 0);
    scanner.GetLog().LogMessage(2, "Module details", 1);
    // The detailed message was logged last. If it had reached the progress log, it would be the
    // latest text there.
    EXPECT_EQ(scanner.GetProgressLog().GetLatestText(), "Shown");
    EXPECT_EQ(ReadScanFile(out / "last-scan.log"), "Shown\nModule details\n");
}

TEST(ScanChildProgram, TheProgramThatHoldsTheScanCodeIsTheChild)
{
    // The scan code is linked into this test program, as into the programs.
    const Audio::PluginHost::SScanChildProgram child = Audio::PluginHost::FindScanChildProgram();
    // The link names the running binary, here the test program itself.
    EXPECT_EQ(child.program, fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(child.firstArgument, "--Quillet");
}

} // namespace
