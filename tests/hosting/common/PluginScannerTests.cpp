#include "hosting/common/PluginScanner.h"

#include "core/files/FileSystem.h"
#include "core/objects/MessageLog.h"
#include "core/timers/MessageLoop.h"
#include "core/threads/Thread.h"
#include "hosting/common/PluginInfoFiles.h"
#include "hosting/common/PluginScanFormat.h"
#include "hosting/vst2/VSTPluginIterator.h"
#include "hosting/vst2/VSTScanFormat.h"
#include "hosting/vst3/VST3ScanFormat.h"
#include "tests/hosting/vst3/TestVst3Adapter.h"
#include "tests/hosting/vst2/TestVstSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace OrvelTests;
using namespace Orvel::Audio::Hosting;
using Orvel::Audio::VSTHost::CVSTPluginIterator;
using Orvel::Audio::VSTHost::CVSTPluginPropertyValueFactory;
using Orvel::Audio::VSTHost::CVSTScanFormat;

std::string ReadWholeFile(const fs::path& path)
{
    std::stringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

std::vector<std::string> SortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every message with its level and detail flag; any thread.
class CRecordingLog : public Orvel::Core::IMessageLog
{
public:
    struct SMessage
    {
        int level;
        std::string text;
        int detail;
    };

    void LogMessage(int level, const char* text, int detail) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back({level, text != nullptr ? text : "", detail});
        if (onMessage)
            onMessage(m_messages.back().text);
    }
    std::vector<SMessage> Messages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const SMessage& m : Messages())
            texts.push_back(m.text);
        return texts;
    }
    bool Has(const std::string& text)
    {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    int Count(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& text : Texts())
            count += text.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }
    // Called with each message, under the log's lock.
    std::function<void(const std::string&)> onMessage;

private:
    std::mutex m_mutex;
    std::vector<SMessage> m_messages;
};

class CRunCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        ++runs;
        threadId = Orvel::System::GetCurrentThreadIdentifier();
    }
    std::atomic<int> runs{0};
    std::atomic<unsigned> threadId{0};
};

// A test effect module copied into the plug-in folders and held loaded by the
// test, so that its journal counts the scanner's loads.
class CPlacedModule
{
public:
    CPlacedModule(const char* effect, const fs::path& target)
    {
        fs::create_directories(target.parent_path());
        fs::copy_file(TestVstPath(effect), target, fs::copy_options::overwrite_existing);
        path = target.string();
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto journal = m_handle != nullptr ? reinterpret_cast<TestVstJournalProc>(dlsym(m_handle, "OrvelTestVstJournal"))
                                           : nullptr;
        m_journal = journal != nullptr ? journal() : nullptr;
    }
    ~CPlacedModule()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    int Entries() const { return m_journal != nullptr ? m_journal->entries : -1; }
    void ResetEntries()
    {
        if (m_journal != nullptr)
            m_journal->entries = 0;
    }

    std::string path;

private:
    void* m_handle = nullptr;
    CTestVstJournal* m_journal = nullptr;
};

// A VST 3 style bundle walked through its inner module, here a VST 2 test
// effect (its descriptions name the inner module, and " 3" marks their names).
class CBundleIterator : public IPluginFactoryIterator
{
public:
    explicit CBundleIterator(const std::string& inner) : m_inner(inner.c_str()) {}
    bool IsEnd() const override { return m_inner.IsEnd(); }
    void End() override { m_inner.End(); }
    void First() override { m_inner.First(); }
    void Next() override { m_inner.Next(); }
    const IAudioPluginPropertyValueFactory& GetCurrent() const override
    {
        const auto& inner = static_cast<const CVSTPluginPropertyValueFactory&>(m_inner.GetCurrent());
        m_current.Set(inner.GetVendor(), std::string(inner.GetName()) + " 3", inner.GetModulePath(),
                      inner.GetPluginID());
        return m_current;
    }

private:
    CVSTPluginIterator m_inner;
    mutable CVSTPluginPropertyValueFactory m_current;
};

class CTestBundleFormat : public CVST3ScanFormatBase
{
public:
    IPluginFactoryIterator* CreateIterator(const char* modulePath) const override
    {
        return new CBundleIterator(GetStampPath(modulePath));
    }
};

// Runs Invoke on the calling thread and refuses every Post; as the invoker
// contract says, a refused owned command is deleted at once.
class CRefusingPostInvoker : public Orvel::System::IThreadInvoker
{
public:
    bool Invoke(Orvel::Core::ICommand* command, bool deleteWhenDone) override
    {
        command->Execute();
        if (deleteWhenDone)
            delete command;
        return true;
    }
    bool Post(Orvel::Core::ICommand* command, bool deleteWhenDone) override
    {
        ++refused;
        if (deleteWhenDone)
            delete command;
        return false;
    }
    bool IsTargetThread() override { return true; }
    int refused = 0;
};

// Plug-in folders with a plain effect, a shell of three, a bundle and files
// that are no modules; an output folder.
class PluginScanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orvel-scan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_gain = std::make_unique<CPlacedModule>("TestVstGain", m_root / "vst" / "Acme" / "Gain.so");
        m_shell = std::make_unique<CPlacedModule>("TestVstShell", m_root / "vst" / "Shell.so");
        m_bundle = std::make_unique<CPlacedModule>(
            "TestVstGain", m_root / "vst3" / "Bundle.vst3" / "Contents" / "x86_64-linux" / "Bundle.so");
        ASSERT_GE(m_gain->Entries(), 0);
        fs::copy_file(TestVstPath("TestVstGain"), m_root / "vst" / "A.SO");
        fs::copy_file(TestVstPath("TestVstGain"), m_root / "vst" / "a.so.bak");
        // A link back up the tree: the walk must still end.
        fs::create_directory_symlink(m_root / "vst", m_root / "vst" / "Acme" / "loop");
        m_scanner.SetFormats(&m_vst2, &m_vst3);
        m_scanner.SetVSTPluginsPaths((m_root / "vst").c_str());
        m_scanner.SetVST3PluginsPaths((m_root / "vst3").c_str());
    }
    void TearDown() override { fs::remove_all(m_root); }

    void Scan(Orvel::System::IThreadInvoker* invoker = nullptr, Orvel::Core::ICommand* done = nullptr)
    {
        ASSERT_TRUE(m_scanner.Start(&m_log, invoker, done));
        EXPECT_FALSE(m_scanner.Start(&m_log, invoker, done)) << "one run at a time";
        m_scanner.Wait();
    }
    std::string Stamp(const std::string& path)
    {
        std::string stamp;
        EXPECT_TRUE(ComputeFileStamp(path.c_str(), stamp));
        return stamp;
    }
    fs::path Out(const char* relative) const { return m_root / "out" / relative; }
    std::vector<std::string> InfoFiles() const
    {
        std::vector<std::string> files;
        if (fs::exists(m_root / "out" / "Plugins"))
            for (const auto& entry : fs::recursive_directory_iterator(m_root / "out" / "Plugins"))
                if (entry.is_regular_file())
                    files.push_back(fs::relative(entry.path(), m_root / "out" / "Plugins").string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // The module path the information file holds; "(none)" when it does not read.
    std::string DescribedModule(const fs::path& file) const
    {
        PlugDataLoader loader("");
        std::unique_ptr<IAudioPluginPropertyValueFactory> read(loader.LoadPluginInfo(file.c_str()));
        return read != nullptr ? std::string(read->GetModulePath()) : std::string("(none)");
    }
    // The scan list's lines, sorted.
    std::vector<std::string> ListedModules(const char* list) const
    {
        return SortedLines(ReadWholeFile(Out(list)));
    }
    // "Scanning <module>" messages: modules loaded.
    static int ModuleLoads(CRecordingLog& log)
    {
        int loads = 0;
        for (const std::string& text : log.Texts())
        {
            const bool module = text.size() > 5 && (text.compare(text.size() - 3, 3, ".so") == 0 ||
                                                    text.compare(text.size() - 5, 5, ".vst3") == 0);
            loads += text.rfind("Scanning ", 0) == 0 && module ? 1 : 0;
        }
        return loads;
    }

    fs::path m_root;
    std::unique_ptr<CPlacedModule> m_gain;
    std::unique_ptr<CPlacedModule> m_shell;
    std::unique_ptr<CPlacedModule> m_bundle;
    CVSTScanFormat m_vst2;
    CTestBundleFormat m_vst3;
    CRecordingLog m_log;
    CPluginsScanner m_scanner{"/nonexistent"};
};

TEST(PluginScanList, LinesAsACrashMayLeaveThem)
{
    const char text[] = "/b.so\t1-2-3\n"
                        "/a.so\t4-5-6\tignored\n"
                        "/no-tab.so\n"
                        "\t7-8-9\n"
                        "/crlf.so\t1-1-1\r\n"
                        "/b.so\t9-9-9\n"
                        "/\xc3\xa9.so\t2-2-2\n"
                        "/last.so\t3-3-3";
    std::string data(text);
    std::FILE* file = fmemopen(data.data(), data.size(), "rb");
    ASSERT_NE(file, nullptr);
    CScannedList list;
    list.Read(file);
    std::fclose(file);
    const CScannedList::CEntries expected = {{"/a.so", "4-5-6"},    {"/b.so", "1-2-3"},      {"/crlf.so", "1-1-1\r"},
                                             {"/last.so", "3-3-3"}, {"/no-tab.so", ""},        {"/\xc3\xa9.so", "2-2-2"}};
    EXPECT_EQ(list.GetEntries(), expected);
    // Byte order, unsigned: the non-ASCII path sorts last.
    EXPECT_EQ(std::prev(list.GetEntries().end())->first, "/\xc3\xa9.so");

    struct SCase
    {
        const char* path;
        const char* stamp;
        bool unchanged;
    };
    for (SCase c : {SCase{"/a.so", "4-5-6", true}, SCase{"/a.so", "4-5-7", false}, SCase{"/a.so", "", true},
                    SCase{"/a.so", nullptr, true}, SCase{"/no-tab.so", "1-2-3", true},
                    SCase{"/missing.so", "", false}, SCase{nullptr, "1-2-3", false},
                    SCase{"/crlf.so", "1-1-1", false}})
        EXPECT_EQ(list.IsUnchanged(c.path, c.stamp), c.unchanged) << (c.path ? c.path : "null") << " " << (c.stamp ? c.stamp : "null");

    EXPECT_FALSE(list.Load("/nonexistent/list.txt"));
    ListFileWriter closed;
    EXPECT_FALSE(closed.WriteEntry("/a.so", "1-2-3"));
}

TEST(PluginScanList, StampsAndModuleNames)
{
    char pattern[] = "/tmp/orvel-stamp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    std::ofstream(root / "x.so") << "12345";
    struct stat status{};
    ASSERT_EQ(stat((root / "x.so").c_str(), &status), 0);
    std::string stamp;
    EXPECT_TRUE(ComputeFileStamp((root / "x.so").c_str(), stamp));
    EXPECT_EQ(stamp, "5-" + std::to_string(status.st_ctime) + "-" + std::to_string(status.st_mtime));
    EXPECT_FALSE(ComputeFileStamp((root / "missing.so").c_str(), stamp));
    EXPECT_EQ(stamp, "");
    fs::remove_all(root);

    const CVSTScanFormat vst2;
    const CTestBundleFormat vst3;
    struct SCase
    {
        const IPluginScanFormat& format;
        const char* path;
        bool folder;
        bool module;
    };
    const SCase cases[] = {
        {vst2, "/p/Bass.so", false, true},   {vst2, "/p/.so", false, true},      {vst2, "/p/A.SO", false, false},
        {vst2, "/p/a.so.bak", false, false}, {vst2, "/p/Bass.so", true, false},  {vst2, "/p.so/Bass", false, false},
        {vst2, "/p/so", false, false},       {vst3, "/p/X.vst3", true, true},    {vst3, "/p/X.vst3/", true, true},
        {vst3, "/p/X.vst3", false, false},   {vst3, "/p/X.VST3", true, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.format.IsModule(c.path, c.folder), c.module) << c.path << " folder " << c.folder;
    EXPECT_EQ(vst3.GetStampPath("/p/X.vst3"), "/p/X.vst3/Contents/x86_64-linux/X.so");
    EXPECT_EQ(vst3.GetStampPath("/p/X.y.vst3/"), "/p/X.y.vst3/Contents/x86_64-linux/X.y.so");
    EXPECT_EQ(vst2.GetStampPath("/p/Bass.so"), "/p/Bass.so");
    EXPECT_EQ(vst3.GetListedModule("/p/X.vst3/Contents/x86_64-linux/X.so"), "/p/X.vst3");
    EXPECT_EQ(vst3.GetListedModule("/p/X.vst3"), "/p/X.vst3");
    EXPECT_EQ(vst3.GetListedModule("/p/.vst3/X.so"), "/p/.vst3/X.so");
    EXPECT_EQ(vst2.GetListedModule("/p/X.so"), "/p/X.so");
}

TEST_F(PluginScanner, FirstRunDescribesEveryPluginAndARerunLoadsNothing)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    bool lockedWhileScanning = false;
    m_log.onMessage = [&](const std::string& text)
    {
        if (text == "Scanning VST plug-ins")
            lockedWhileScanning = fs::exists(Out(".lock"));
    };
    Scan();
    EXPECT_TRUE(lockedWhileScanning);
    const std::string gain = m_gain->path;
    const std::string shell = m_shell->path;
    const std::string bundle = (m_root / "vst3" / "Bundle.vst3").string();
    EXPECT_FALSE(fs::exists(Out(".lock")));
    // Unchanged lines in walk order, new ones after them in path order: all new here.
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")),
              gain + "\t" + Stamp(gain) + "\n" + shell + "\t" + Stamp(shell) + "\n");
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), bundle + "\t" + Stamp(m_bundle->path) + "\n");
    EXPECT_EQ(InfoFiles(), (std::vector<std::string>{
                               "VST/Orvel Shells/Shell One [VST].plgnfo", "VST/Orvel Shells/Shell Three [VST].plgnfo",
                               "VST/Orvel Shells/Shell Two [VST].plgnfo", "VST/Orvel Tests/Test Gain [VST].plgnfo",
                               "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"}));
    EXPECT_GE(m_gain->Entries(), 1);
    EXPECT_GE(m_shell->Entries(), 1);
    EXPECT_GE(m_bundle->Entries(), 1);
    EXPECT_TRUE(m_log.Has("Scanning VST plug-ins"));
    EXPECT_TRUE(m_log.Has("Scanning VST3 plug-ins"));
    EXPECT_TRUE(m_log.Has("Found New: " + gain));
    EXPECT_TRUE(m_log.Has("Scanning " + shell));
    EXPECT_TRUE(m_log.Has("Adding Shell Two"));
    EXPECT_EQ(m_log.Count("Found New: "), 3);
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");
    EXPECT_EQ(m_log.Count("Error"), 0);

    // Nothing changed: nothing loaded, the same lists, every module skipped as detail.
    const std::string list = ReadWholeFile(Out("scanned-vst.txt"));
    const std::string list3 = ReadWholeFile(Out("scanned-vst3.txt"));
    m_gain->ResetEntries();
    m_shell->ResetEntries();
    m_bundle->ResetEntries();
    CRecordingLog rerun;
    ASSERT_TRUE(m_scanner.Start(&rerun, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_EQ(m_gain->Entries() + m_shell->Entries() + m_bundle->Entries(), 0);
    // The same lines, now all in walk order.
    EXPECT_EQ(SortedLines(ReadWholeFile(Out("scanned-vst.txt"))), SortedLines(list));
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), list3);
    EXPECT_EQ(InfoFiles().size(), 5u);
    int skipped = 0;
    for (const auto& m : rerun.Messages())
        if (m.text == "Skipping " + gain + " (unchanged)" || m.text == "Skipping " + bundle + " (unchanged)")
        {
            EXPECT_EQ(m.detail, 1) << m.text;
            ++skipped;
        }
    EXPECT_EQ(skipped, 2);
    EXPECT_EQ(rerun.Count("Found New: "), 0);
    EXPECT_EQ(rerun.Texts().back(), "Scan Done");
}

TEST_F(PluginScanner, TouchedModulesAreScannedAgainAndDeletedOnesLoseTheirFiles)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    m_gain->ResetEntries();
    m_shell->ResetEntries();
    // A new last write time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_gain->path.c_str(), times, 0), 0);
    CRecordingLog touched;
    ASSERT_TRUE(m_scanner.Start(&touched, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_TRUE(touched.Has("Found New: " + m_gain->path));
    EXPECT_GE(m_gain->Entries(), 1);
    EXPECT_EQ(m_shell->Entries(), 0);
    EXPECT_NE(ReadWholeFile(Out("scanned-vst.txt")).find(m_gain->path + "\t" + Stamp(m_gain->path) + "\n"),
              std::string::npos);

    // The shell is gone: its line, its three files and its vendor folder go.
    const std::string shell = m_shell->path;
    m_shell.reset();
    fs::remove(shell);
    CRecordingLog deleted;
    ASSERT_TRUE(m_scanner.Start(&deleted, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")).find(shell), std::string::npos);
    EXPECT_EQ(InfoFiles(), (std::vector<std::string>{"VST/Orvel Tests/Test Gain [VST].plgnfo",
                                                     "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"}));
    EXPECT_FALSE(fs::exists(Out("Plugins/VST/Orvel Shells")));
    EXPECT_EQ(deleted.Count("Deleting " + Out("Plugins/VST/Orvel Shells/").string()), 3);

    // A line without a stamp keeps its module unchanged for good.
    {
        std::ofstream list(Out("scanned-vst.txt"), std::ios::binary | std::ios::trunc);
        list << m_gain->path << "\n";
    }
    const struct timespec later[2] = {{0, UTIME_OMIT}, {1700000100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m_gain->path.c_str(), later, 0), 0);
    m_gain->ResetEntries();
    CRecordingLog stampless;
    ASSERT_TRUE(m_scanner.Start(&stampless, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_EQ(m_gain->Entries(), 0);
    EXPECT_TRUE(stampless.Has("Skipping " + m_gain->path + " (unchanged)"));
}

TEST_F(PluginScanner, TwoModulesOfOneVendorAndNameKeepAFileEach)
{
    // Another unique ID behind the same vendor and name, as LSP's truncated names give.
    CPlacedModule twin("TestVstGainTwin", m_root / "vst" / "Twin" / "GainTwin.so");
    ASSERT_GE(twin.Entries(), 0);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    const fs::path gainFile = Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo");
    const fs::path twinFile = Out("Plugins/VST/Orvel Tests/Test Gain (GainTwin) [VST].plgnfo");
    PlugDataLoader loader("");
    const auto modulePath = [&](const fs::path& file) {
        std::unique_ptr<IAudioPluginPropertyValueFactory> read(loader.LoadPluginInfo(file.c_str()));
        return read != nullptr ? std::string(read->GetModulePath()) : std::string("(none)");
    };
    EXPECT_EQ(modulePath(gainFile), m_gain->path);
    EXPECT_EQ(modulePath(twinFile), twin.path);

    // Each module scanned again replaces its own file, never the other's.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, twin.path.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, m_gain->path.c_str(), times, 0), 0);
    twin.ResetEntries();
    Scan();
    EXPECT_GE(twin.Entries(), 1);
    EXPECT_EQ(modulePath(gainFile), m_gain->path);
    EXPECT_EQ(modulePath(twinFile), twin.path);
    const std::vector<std::string> files = InfoFiles();
    EXPECT_EQ(std::count_if(files.begin(), files.end(),
                            [](const std::string& f) { return f.rfind("VST/Orvel Tests/", 0) == 0; }),
              2);
}

TEST_F(PluginScanner, CancelDuringTheWalkRestoresTheListByteForByte)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    // The list as a previous run left it, in path order, with a module since changed.
    const std::string before = m_gain->path + "\t1-1-1\n" + m_shell->path + "\t" + Stamp(m_shell->path) + "\n";
    {
        std::ofstream list(Out("scanned-vst.txt"), std::ios::binary | std::ios::trunc);
        list << before;
    }
    const std::string list3 = ReadWholeFile(Out("scanned-vst3.txt"));
    const auto files = InfoFiles();
    m_gain->ResetEntries();
    CRecordingLog log;
    log.onMessage = [this](const std::string& text)
    {
        if (text.rfind("Found New: ", 0) == 0)
            m_scanner.Cancel();
    };
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")), before);
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), list3);
    EXPECT_EQ(InfoFiles(), files);
    EXPECT_EQ(m_gain->Entries(), 0);
    EXPECT_FALSE(log.Has("Scanning VST3 plug-ins"));
    EXPECT_EQ(log.Texts().back(), "Scan Cancelled");
    EXPECT_FALSE(fs::exists(Out(".lock")));
}

TEST_F(PluginScanner, ALockHeldByAnotherProcessLeavesOnlyTheDoneCommand)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const std::string lockPath = Out(".lock").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Holds the lock until the parent writes.
        Orvel::System::CLockFileHandle* lock = Orvel::System::CreateLockFile(lockPath.c_str(), true);
        const char held = lock != nullptr ? 'y' : 'n';
        (void)!write(fromChild[1], &held, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        Orvel::System::CloseFileHandle(lock);
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(fromChild[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    CRunCounter done;
    Scan(nullptr, &done);
    EXPECT_EQ(done.runs.load(), 1);
    EXPECT_TRUE(m_log.Messages().empty());
    EXPECT_FALSE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_EQ(m_gain->Entries(), 0);
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        close(fd);
    // Released: the next run works and leaves no lock behind.
    Scan(nullptr, &done);
    EXPECT_EQ(done.runs.load(), 2);
    EXPECT_TRUE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_FALSE(fs::exists(Out(".lock")));
}

TEST_F(PluginScanner, ModulesLoadOnTheInvokersThreadAndARefusedFollowUpEndsItsModule)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Orvel::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    struct CAskThread : Orvel::Core::ICommand
    {
        void Execute() override { id = Orvel::System::GetCurrentThreadIdentifier(); }
        unsigned id = 0;
    } askThread;
    ASSERT_TRUE(loop.Invoke(&askThread, false));
    const unsigned loopThread = askThread.id;
    std::atomic<unsigned> addingThread{0};
    m_log.onMessage = [&](const std::string& text)
    {
        if (text == "Adding Shell Three")
            addingThread = Orvel::System::GetCurrentThreadIdentifier();
    };
    CRunCounter done;
    ASSERT_TRUE(m_scanner.Start(&m_log, &loop, &done));
    m_scanner.Wait();
    // The done command was posted to the loop: wait for it there.
    CAskThread flush;
    ASSERT_TRUE(loop.Invoke(&flush, false));
    EXPECT_EQ(done.runs.load(), 1);
    EXPECT_EQ(done.threadId.load(), loopThread);
    EXPECT_EQ(addingThread.load(), loopThread);
    EXPECT_EQ(InfoFiles().size(), 5u);
    loop.Stop();

    // A follow-up that the invoker refuses is deleted at once: the module ends
    // after its first plug-in, and the scan goes on with the next module.
    fs::remove_all(m_root / "out");
    CRefusingPostInvoker refusing;
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, &refusing, nullptr));
    m_scanner.Wait();
    EXPECT_EQ(refusing.refused, 1);
    EXPECT_EQ(InfoFiles(), (std::vector<std::string>{"VST/Orvel Shells/Shell One [VST].plgnfo",
                                                     "VST/Orvel Tests/Test Gain [VST].plgnfo",
                                                     "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"}));
    EXPECT_EQ(log.Texts().back(), "Scan Done");
}

TEST_F(PluginScanner, ProblemsAreReportedAndTheOtherFormatStillRuns)
{
    // The VST 2 information folder is a file: that format is skipped.
    fs::create_directories(m_root / "out" / "Plugins");
    std::ofstream(m_root / "out" / "Plugins" / "VST") << "in the way";
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    EXPECT_TRUE(m_log.Has("Error, failed to create directory: " + Out("Plugins/VST").string()));
    EXPECT_FALSE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_TRUE(fs::exists(Out("scanned-vst3.txt")));
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");

    // Empty VST 2 paths: only VST 3 is scanned and the VST 2 list stays untouched.
    fs::remove(m_root / "out" / "Plugins" / "VST");
    std::ofstream(Out("scanned-vst.txt"), std::ios::binary) << "kept\n";
    m_scanner.SetVSTPluginsPaths("");
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_FALSE(log.Has("Scanning VST plug-ins"));
    EXPECT_TRUE(log.Has("Scanning VST3 plug-ins"));
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")), "kept\n");
}

// One module file reached by several paths, as distributions link one suite's
// folder from both /usr/lib/lxvst and /usr/lib/vst.
TEST_F(PluginScanner, AModuleReachedByTwoPathsIsScannedAndListedOnceUnderItsOwnName)
{
    struct SLink
    {
        const char* path;
        const char* target; // relative to the root
        bool hard;
    };
    struct SLayout
    {
        const char* what;
        std::vector<SLink> links;
        const char* vstPaths;
        const char* vst3Paths;
        // What the lists hold (relative to the root), the first path found of each module.
        std::vector<const char*> vstListed;
        const char* vst3Listed;
    };
    const SLayout layouts[] = {
        {"a linked folder",
         {{"lx/Acme", "vst/Acme", false}, {"lx3/Bundle.vst3", "vst3/Bundle.vst3", false}},
         "lx;vst",
         "lx3;vst3",
         {"lx/Acme/Gain.so", "vst/Shell.so"},
         "lx3/Bundle.vst3"},
        {"a linked file",
         {{"vst/Alias.so", "vst/Acme/Gain.so", false}},
         "vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a hard link",
         {{"vst/Hard.so", "vst/Acme/Gain.so", true}},
         "vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a search folder that is a link",
         {{"lxvst", "vst", false}, {"lxvst3", "vst3", false}},
         "lxvst;vst",
         "lxvst3;vst3",
         {"lxvst/Acme/Gain.so", "lxvst/Shell.so"},
         "lxvst3/Bundle.vst3"},
        {"a search folder inside another",
         {},
         "vst/Acme;vst",
         "vst3",
         {"vst/Acme/Gain.so", "vst/Shell.so"},
         "vst3/Bundle.vst3"},
        {"a folder linked from two search folders",
         {{"one/Acme", "vst/Acme", false}, {"two/Acme", "vst/Acme", false}},
         "one;two",
         "vst3",
         {"one/Acme/Gain.so"},
         "vst3/Bundle.vst3"},
    };
    const auto searchPaths = [this](const char* relative)
    {
        std::string joined;
        std::stringstream items(relative);
        for (std::string item; std::getline(items, item, ';');)
            joined += (joined.empty() ? "" : ";") + (m_root / item).string();
        return joined;
    };
    // Without the link back up from Acme, which would reach the whole tree from any Acme.
    fs::remove(m_root / "vst" / "Acme" / "loop");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        for (const SLink& link : layout.links)
        {
            fs::create_directories((m_root / link.path).parent_path());
            if (link.hard)
                fs::create_hard_link(m_root / link.target, m_root / link.path);
            else
                fs::create_symlink(m_root / link.target, m_root / link.path);
        }
        m_scanner.SetVSTPluginsPaths(searchPaths(layout.vstPaths).c_str());
        m_scanner.SetVST3PluginsPaths(searchPaths(layout.vst3Paths).c_str());
        CRecordingLog log;
        ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
        m_scanner.Wait();

        std::vector<std::string> listed;
        for (const char* relative : layout.vstListed)
            listed.push_back((m_root / relative).string() + "\t" + Stamp((m_root / relative).string()));
        EXPECT_EQ(ListedModules("scanned-vst.txt"), listed);
        const std::string bundle = (m_root / layout.vst3Listed).string();
        EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), bundle + "\t" + Stamp(m_bundle->path) + "\n");
        // Each module loaded once, each plug-in under its own name only.
        EXPECT_EQ(ModuleLoads(log), static_cast<int>(listed.size()) + 1);
        std::vector<std::string> infos = {"VST/Orvel Tests/Test Gain [VST].plgnfo",
                                          "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"};
        if (listed.size() > 1)
            infos.insert(infos.begin(), {"VST/Orvel Shells/Shell One [VST].plgnfo",
                                         "VST/Orvel Shells/Shell Three [VST].plgnfo",
                                         "VST/Orvel Shells/Shell Two [VST].plgnfo"});
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo")),
                  (m_root / layout.vstListed[0]).string());
        EXPECT_EQ(DescribedModule(Out("Plugins/VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo")),
                  (m_root / layout.vst3Listed / "Contents/x86_64-linux/Bundle.so").string());
        EXPECT_EQ(log.Texts().back(), "Scan Done");

        // Scanned again: the same, nothing loaded.
        CRecordingLog rerun;
        ASSERT_TRUE(m_scanner.Start(&rerun, nullptr, nullptr));
        m_scanner.Wait();
        EXPECT_EQ(ModuleLoads(rerun), 0);
        EXPECT_EQ(ListedModules("scanned-vst.txt"), listed);
        EXPECT_EQ(InfoFiles(), infos);

        for (const SLink& link : layout.links)
            fs::remove(m_root / link.path);
        fs::remove_all(m_root / "out");
    }
}

// A copy is another file, whatever it holds: both modules stay, the later one
// under its module's name.
TEST_F(PluginScanner, TwoCopiesOfOneModuleAreTwoModules)
{
    CPlacedModule copy("TestVstGain", m_root / "other" / "Acme" / "Gain.so");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVSTPluginsPaths(((m_root / "vst").string() + ";" + (m_root / "other").string()).c_str());
    Scan();
    EXPECT_EQ(ListedModules("scanned-vst.txt"),
              (std::vector<std::string>{copy.path + "\t" + Stamp(copy.path),
                                        m_gain->path + "\t" + Stamp(m_gain->path),
                                        m_shell->path + "\t" + Stamp(m_shell->path)}));
    // Loaded in path order: the copy ("other/...") first.
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo")), copy.path);
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain (Gain) [VST].plgnfo")), m_gain->path);
    EXPECT_EQ(InfoFiles().size(), 6u);
}

// What an earlier scan left when it listed one module by two paths, and the
// links changing between scans: one list line and one description each time,
// under the plug-in's own name.
TEST_F(PluginScanner, DescriptionsFollowTheLinksFromScanToScan)
{
    const fs::path linked = m_root / "lx" / "Acme";
    const std::string byLink = (linked / "Gain.so").string();
    const std::string gainFile = Out("Plugins/VST/Orvel Tests/Test Gain [VST].plgnfo").string();
    const std::string qualified = Out("Plugins/VST/Orvel Tests/Test Gain (Gain) [VST].plgnfo").string();
    const std::vector<std::string> infos = {
        "VST/Orvel Shells/Shell One [VST].plgnfo", "VST/Orvel Shells/Shell Three [VST].plgnfo",
        "VST/Orvel Shells/Shell Two [VST].plgnfo", "VST/Orvel Tests/Test Gain [VST].plgnfo",
        "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"};
    // The description of Test Gain at `modulePath`, written as a scan does, into `file`.
    const auto describe = [this](const std::string& modulePath, const std::string& file)
    {
        const fs::path scratch = m_root / "scratch";
        PlugDataSaver saver(scratch.c_str());
        saver.SetSuffix(" [VST]");
        saver.Execute(CVSTPluginPropertyValueFactory("Orvel Tests", "Test Gain", modulePath, 0));
        ASSERT_TRUE(saver.HasWritten());
        fs::rename(scratch / "Orvel Tests" / "Test Gain [VST].plgnfo", file);
        fs::remove_all(scratch);
    };
    fs::remove(m_root / "vst" / "Acme" / "loop");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    for (const bool plainByLink : {true, false})
    {
        SCOPED_TRACE(plainByLink ? "the plain name held by the path found first"
                                 : "the plain name held by the path passed over");
        fs::remove_all(m_root / "out");
        fs::create_directories(linked.parent_path());
        fs::create_symlink(m_root / "vst" / "Acme", linked);
        m_scanner.SetVSTPluginsPaths((m_root / "vst").c_str());
        Scan();
        // As a scan that compared paths as written left it: both paths listed
        // and described, the second one under its module's name.
        std::ofstream(Out("scanned-vst.txt"), std::ios::binary | std::ios::app)
            << byLink << "\t" << Stamp(byLink) << "\n";
        describe(plainByLink ? byLink : m_gain->path, gainFile);
        describe(plainByLink ? m_gain->path : byLink, qualified);

        const std::string shellLine = m_shell->path + "\t" + Stamp(m_shell->path);
        m_scanner.SetVSTPluginsPaths(((m_root / "lx").string() + ";" + (m_root / "vst").string()).c_str());
        m_gain->ResetEntries();
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{byLink + "\t" + Stamp(byLink), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), byLink);
        // Described afresh: its old files may have had either name.
        EXPECT_GE(m_gain->Entries(), 1);

        // The link gone: the module by its remaining path, under the same name.
        fs::remove(linked);
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{m_gain->path + "\t" + Stamp(m_gain->path), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), m_gain->path);

        // The link back: the first path found again.
        fs::create_symlink(m_root / "vst" / "Acme", linked);
        Scan();
        EXPECT_EQ(ListedModules("scanned-vst.txt"),
                  (std::vector<std::string>{byLink + "\t" + Stamp(byLink), shellLine}));
        EXPECT_EQ(InfoFiles(), infos);
        EXPECT_EQ(DescribedModule(gainFile), byLink);
        fs::remove(linked);
    }
}

// Links to nothing and link loops: no module, no duplicate, and the scan ends;
// a link whose module comes later is found then.
TEST_F(PluginScanner, DanglingLinksAndLinkLoopsGiveNoModule)
{
    const fs::path vst = m_root / "vst";
    fs::create_symlink(m_root / "later" / "Later.so", vst / "Dangling.so");
    fs::create_symlink(vst / "LoopB.so", vst / "LoopA.so");
    fs::create_symlink(vst / "LoopA.so", vst / "LoopB.so");
    fs::create_symlink(m_root / "nowhere", vst / "DanglingFolder");
    fs::create_directory_symlink(vst, vst / "Up");
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    EXPECT_EQ(ListedModules("scanned-vst.txt"),
              (std::vector<std::string>{m_gain->path + "\t" + Stamp(m_gain->path),
                                        m_shell->path + "\t" + Stamp(m_shell->path)}));
    EXPECT_EQ(InfoFiles().size(), 5u);
    EXPECT_TRUE(m_log.Has("Skipping " + (vst / "Dangling.so").string() + " (no such file)"));
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");

    // Not listed, so not skipped for good: found and scanned once it is there.
    CPlacedModule later("TestVstGainTwin", m_root / "later" / "Later.so");
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_TRUE(log.Has("Found New: " + (vst / "Dangling.so").string()));
    EXPECT_GE(later.Entries(), 1);
    EXPECT_EQ(DescribedModule(Out("Plugins/VST/Orvel Tests/Test Gain (Dangling) [VST].plgnfo")),
              (vst / "Dangling.so").string());
}

// A copy of a test bundle with a link beside it, in a folder searched before
// the one holding another copy of the same name (as ~/.vst3 before
// /usr/lib/vst3, the plug-in folders the descriptions' paths are stored
// against): each layout scanned twice gives the same list lines and
// descriptions the second time, one description per listed module. The link
// and the copy it leads to are one module, listed by the link (found first).
TEST_F(PluginScanner, ASecondScanOfCopiesAndLinksChangesNothing)
{
    struct SLayout
    {
        const char* name;
        bool link;
        bool removeCopy;
        bool removeLink;
        std::size_t modules; // the VST 3 list's lines, and its descriptions
        bool byName = false; // the descriptions name their modules as older scans did, relative to the folders
    };
    const SLayout layouts[] = {{"copy plus link beside it", true, false, false, 2},
                               {"copy removed", true, true, false, 1},
                               {"link removed", true, false, true, 2},
                               {"a copy without a link removed", false, true, false, 1},
                               {"descriptions by name, copy plus link beside it", true, false, false, 2, true}};
    const fs::path home = m_root / "home3";
    const fs::path system = m_root / "system3";
    const fs::path source = fs::path(ORVEL_TEST_VST3_DIR) / "TestVst3Scanned.vst3";
    const char* oldFolders = std::getenv("VST3_PATH");
    const std::string keptFolders = oldFolders != nullptr ? oldFolders : "";
    const std::string folders = home.string() + ":" + system.string();
    ASSERT_EQ(setenv("VST3_PATH", folders.c_str(), 1), 0);
    const auto vst3Infos = [this] {
        std::vector<std::string> infos;
        for (const std::string& file : InfoFiles())
            if (file.rfind("VST3/", 0) == 0)
                infos.push_back(file + " -> " + DescribedModule(Out(("Plugins/" + file).c_str())));
        return infos;
    };
    Orvel::Audio::VST3Host::CVST3ScanFormat vst3;
    m_scanner.SetFormats(&m_vst2, &vst3);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVST3PluginsPaths((home.string() + ";" + system.string()).c_str());
    for (const SLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        fs::remove_all(m_root / "out");
        fs::remove_all(home);
        fs::remove_all(system);
        fs::create_directories(home);
        fs::create_directories(system);
        fs::copy(source, home / source.filename(), fs::copy_options::recursive);
        fs::copy(source, system / source.filename(), fs::copy_options::recursive);
        if (layout.link)
            fs::create_directory_symlink(home / source.filename(), home / "ALink.vst3");
        Scan();
        if (layout.byName)
            for (const std::string& file : InfoFiles())
            {
                const fs::path info = Out(("Plugins/" + file).c_str());
                std::string text = ReadWholeFile(info);
                for (const fs::path& folder : {home, system})
                    for (std::size_t at; (at = text.find(folder.string() + "/")) != std::string::npos;)
                        text.erase(at, folder.string().size() + 1);
                std::ofstream(info, std::ios::binary | std::ios::trunc) << text;
            }
        if (layout.removeCopy)
            fs::remove_all(home / source.filename());
        if (layout.removeLink)
            fs::remove(home / "ALink.vst3");
        for (int pass = 0; pass < 2; ++pass)
        {
            SCOPED_TRACE(pass == 0 ? "the scan after the change" : "the scan after that");
            CRecordingLog log;
            const std::vector<std::string> lines = ListedModules("scanned-vst3.txt");
            const std::vector<std::string> infos = vst3Infos();
            ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
            m_scanner.Wait();
            EXPECT_EQ(ListedModules("scanned-vst3.txt").size(), layout.modules);
            EXPECT_EQ(vst3Infos().size(), layout.modules) << testing::PrintToString(vst3Infos());
            if (layout.link && layout.removeCopy)
                EXPECT_TRUE(log.Has("Skipping " + (home / "ALink.vst3").string() + " (no such file)"));
            if (pass == 1)
            {
                EXPECT_EQ(ListedModules("scanned-vst3.txt"), lines);
                EXPECT_EQ(vst3Infos(), infos);
                for (const std::string& text : log.Texts())
                    EXPECT_NE(text.rfind("Deleting ", 0), 0u) << text;
            }
        }
    }
    if (oldFolders != nullptr)
        setenv("VST3_PATH", keptFolders.c_str(), 1);
    else
        unsetenv("VST3_PATH");
}

// Only the folder of a link is searched, and the bundle it leads to lies
// outside every searched folder: the bundle is listed, described and loaded by
// the link's path, whose name is not the name of the binary inside.
TEST_F(PluginScanner, ABundleLinkedFromOutsideTheFoldersIsListedAndLoadsByTheLinksPath)
{
    Orvel::WinUi::Testing::UseMemoryBackend();
    const fs::path links = m_root / "links3";
    fs::create_directories(links);
    const fs::path link = links / "Linked.vst3";
    fs::create_directory_symlink(OrvelTests::TestVst3BundlePath("TestVst3Scanned"), link);
    Orvel::Audio::VST3Host::CVST3ScanFormat vst3;
    m_scanner.SetFormats(&m_vst2, &vst3);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    m_scanner.SetVST3PluginsPaths(links.c_str());
    Scan();
    const std::string binary = OrvelTests::TestVst3BinaryPath("TestVst3Scanned");
    EXPECT_EQ(ListedModules("scanned-vst3.txt"), (std::vector<std::string>{link.string() + "\t" + Stamp(binary)}));
    EXPECT_EQ(DescribedModule(Out("Plugins/VST3/Orvel Test Factory/Test VST3 Plug-in [VST3].plgnfo")), link.string());
    std::unique_ptr<Orvel::Audio::VST3Host::CVST3PluginAdapter> loaded(
        Orvel::Audio::VST3Host::CVST3PluginAdapter::Load(link.c_str(), OrvelTests::TestVst3ClassId(0x32)));
    EXPECT_NE(loaded, nullptr) << "loaded by " << link;
}

} // namespace
