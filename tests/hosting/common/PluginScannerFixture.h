/*
 * Builds a fresh plug-in tree under /tmp for a test, scans it and reads back what the run left
 * behind. SetUp copies loadable test effects into the tree and keeps each open in the test
 * process, so a module's journal shows whether a later scan entered it. Runs report to a
 * CRecordingLog, whose messages the helpers search and count, while InfoFiles, ListedModules and
 * DescribedModule look at the output folder. SetUp sets the formats and search paths but no output
 * folder, so a test names one before its first scan.
 */
#pragma once

// The scanner tests' fixture: test modules placed in a temporary tree, a scanner
// over it, and what its runs log and write.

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

namespace Orvel::Tests::PluginScannerTest
{
namespace fs = std::filesystem;
using namespace Orvel::Tests;
using namespace Orvel::Audio::Hosting;
using Orvel::Audio::VSTHost::CVSTPluginIterator;
using Orvel::Audio::VSTHost::CVSTPluginPropertyValueFactory;
using Orvel::Audio::VSTHost::CVSTScanFormat;

// A file that cannot be opened gives an empty string, the same as an empty file, so a test that
// must tell them apart also checks that the file exists. Binary mode keeps the bytes exact for
// comparisons.
inline std::string ReadWholeFile(const fs::path& path)
{
    std::stringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

// "b\na\n" gives {"a", "b"}: the final newline adds no empty line. Duplicates stay, so a module
// listed twice still shows.
inline std::vector<std::string> SortedLines(const std::string& text)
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

    // Null text is stored and passed on as an empty string. The mutex is not recursive, so a
    // callback that calls Messages, Texts, Has or Count on this same log would deadlock.
    void LogMessage(int level, const char* text, int detail) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_messages.push_back({level, text != nullptr ? text : "", detail});
        if (onMessage)
            onMessage(m_messages.back().text);
    }
    // Returns a copy taken under the lock, so a caller can walk it while a scan thread still adds
    // messages.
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
    // Matches the whole text, where Count matches only a beginning.
    bool Has(const std::string& text)
    {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    int Count(const std::string& prefix)
    {
        int count = 0;
        // rfind from position 0 can match only at the start, so a prefix further inside the text
        // does not count.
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

// The fields are atomic because Execute may run on another thread than the test that reads them.
class CRunCounter : public Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        // The count goes up before the thread id is stored, so runs == 1 alone does not prove that
        // threadId is set. Wait for the executing thread first.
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
    // A failed dlopen or a missing journal symbol does not throw; it leaves m_journal null, which
    // callers detect by Entries() returning -1.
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
    // Here -1 means no journal, while 0 means a loaded module with no entries counted since the
    // last reset.
    int Entries() const { return m_journal != nullptr ? m_journal->entries : -1; }
    // Called between two scans, so that the next count belongs to the second scan alone.
    void ResetEntries()
    {
        if (m_journal != nullptr)
            m_journal->entries = 0;
    }

    // Spelled exactly as given to dlopen; tests compare it with list lines and log messages, so
    // another spelling of the same file would not match.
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
    // Rebuilds m_current on each call, so the returned reference shows the new plug-in once
    // GetCurrent is called again after Next. "Test Gain" comes out as "Test Gain 3". The cast
    // holds because m_inner is a CVSTPluginIterator, whose items the test takes to be of this
    // type.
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

// Replaces only the iterator; the module, stamp path and listed path rules under test are those of
// CVST3ScanFormatBase.
class CTestBundleFormat : public CVST3ScanFormatBase
{
public:
    IPluginFactoryIterator* CreateIterator(const char* modulePath) const override
    {
        // Takes the bundle folder's path and opens the binary inside it: "/p/X.vst3" becomes
        // "/p/X.vst3/Contents/x86_64-linux/X.so".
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
    // After false the command may already be deleted, so the caller must not touch it again.
    bool Post(Orvel::Core::ICommand* command, bool deleteWhenDone) override
    {
        ++refused;
        if (deleteWhenDone)
            delete command;
        return false;
    }
    // True on any thread, which fits Invoke running the command on its caller's.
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
        // mkdtemp replaces the six X in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/orvel-scan-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_gain = std::make_unique<CPlacedModule>("TestVstGain", m_root / "vst" / "Acme" / "Gain.so");
        m_shell = std::make_unique<CPlacedModule>("TestVstShell", m_root / "vst" / "Shell.so");
        // The binary must be named after the bundle and lie in this inner folder, since that is
        // where the format looks for it.
        m_bundle = std::make_unique<CPlacedModule>(
            "TestVstGain", m_root / "vst3" / "Bundle.vst3" / "Contents" / "x86_64-linux" / "Bundle.so");
        ASSERT_GE(m_gain->Entries(), 0);
        // Both extra files are real, loadable effects under names that do not end in ".so"
        // exactly, so a looser name check would show up as extra modules.
        fs::copy_file(TestVstPath("TestVstGain"), m_root / "vst" / "A.SO");
        fs::copy_file(TestVstPath("TestVstGain"), m_root / "vst" / "a.so.bak");
        // A link back up the tree: the walk must still end.
        fs::create_directory_symlink(m_root / "vst", m_root / "vst" / "Acme" / "loop");
        m_scanner.SetFormats(&m_vst2, &m_vst3);
        m_scanner.SetVSTPluginsPaths((m_root / "vst").c_str());
        m_scanner.SetVST3PluginsPaths((m_root / "vst3").c_str());
    }
    // remove_all deletes the links themselves without following them, so the loop link does no
    // harm here.
    void TearDown() override { fs::remove_all(m_root); }

    // Runs a whole scan and returns when it has ended. The refused second Start must not run
    // `done` either, which is why tests can expect one run per call. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Scan(Orvel::System::IThreadInvoker* invoker = nullptr, Orvel::Core::ICommand* done = nullptr)
    {
        ASSERT_TRUE(m_scanner.Start(&m_log, invoker, done));
        EXPECT_FALSE(m_scanner.Start(&m_log, invoker, done)) << "one run at a time";
        m_scanner.Wait();
    }
    // Reads the file as it is now, so call it after changing a module to get the stamp a new scan
    // should list.
    std::string Stamp(const std::string& path)
    {
        std::string stamp;
        EXPECT_TRUE(ComputeFileStamp(path.c_str(), stamp));
        return stamp;
    }
    fs::path Out(const char* relative) const { return m_root / "out" / relative; }
    // Paths relative to "Plugins", such as "VST/Orvel Tests/Test Gain [VST].plgnfo"; empty when
    // the folder does not exist. Sorted because directory iteration has no fixed order.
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
            // The ending matters because "Scanning VST plug-ins" starts the same way but names no
            // module. The size check keeps both subtractions from wrapping below zero.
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
    // The formats and the log are declared before m_scanner, which gets their addresses, so they
    // are destroyed after it.
    CVSTScanFormat m_vst2;
    CTestBundleFormat m_vst3;
    CRecordingLog m_log;
    CPluginsScanner m_scanner{"/nonexistent"};
};

} // namespace Orvel::Tests::PluginScannerTest
