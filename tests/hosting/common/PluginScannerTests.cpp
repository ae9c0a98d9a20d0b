/*
 * Checks the scan list and the path rules by direct calls, then whole scans through the fixture.
 * Most scan tests fill the output folder with a first run, change one thing, such as a time stamp,
 * a list line or the invoker, and run again. They then compare list lines, information files, log
 * messages and journal entries, the last reset in between so that they count the second run only.
 * Log callbacks act in the middle of a run, to look at the lock or to cancel, and results are read
 * after Wait.
 */
#include "tests/hosting/common/PluginScannerFixture.h"

namespace
{
using namespace Orvel::Tests::PluginScannerTest;
namespace fs = std::filesystem;
using namespace Orvel::Tests;
using namespace Orvel::Audio::Hosting;

// Eight lines give six entries. The line with an empty path is dropped, and of the two "/b.so"
// lines the first one wins. Text after a second tab is ignored, a line without a tab gets an empty
// stamp, and the last line counts although no newline ends it.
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
    // fmemopen wants a writable buffer, hence the copy. size() leaves out the terminating null, so
    // the data ends right after "3-3-3".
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

    // An empty or null stamp asks only whether the path is listed, and an empty listed stamp
    // matches whatever is asked. So "/no-tab.so" is unchanged for "1-2-3", while "/missing.so" is
    // not even for "". The carriage return kept in the stamp of "/crlf.so" makes it differ from
    // "1-1-1", so such a module counts as changed.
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
    // A writer that was never opened must report failure instead of writing through a null file.
    ListFileWriter closed;
    EXPECT_FALSE(closed.WriteEntry("/a.so", "1-2-3"));
}

TEST(PluginScanList, StampsAndModuleNames)
{
    char pattern[] = "/tmp/orvel-stamp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    // The temporary stream closes at the end of this statement, so the five bytes are on file
    // before stat reads the size.
    std::ofstream(root / "x.so") << "12345";
    struct stat status{};
    ASSERT_EQ(stat((root / "x.so").c_str(), &status), 0);
    std::string stamp;
    EXPECT_TRUE(ComputeFileStamp((root / "x.so").c_str(), stamp));
    // Size, status change time and last write time, the times in whole seconds: "12345" gives a
    // stamp that starts with "5-".
    EXPECT_EQ(stamp, "5-" + std::to_string(status.st_ctime) + "-" + std::to_string(status.st_mtime));
    // `stamp` still holds the value from the call above, so this also shows that a failure clears
    // it and leaves no stale stamp behind.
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
    // The ending is compared with its case, and only in the last path component: "/p.so/Bass" is
    // no module. A VST 2 module must be a file and a VST 3 one a folder, and a trailing slash on
    // the folder does not matter.
    const SCase cases[] = {
        {vst2, "/p/Bass.so", false, true},   {vst2, "/p/.so", false, true},      {vst2, "/p/A.SO", false, false},
        {vst2, "/p/a.so.bak", false, false}, {vst2, "/p/Bass.so", true, false},  {vst2, "/p.so/Bass", false, false},
        {vst2, "/p/so", false, false},       {vst3, "/p/X.vst3", true, true},    {vst3, "/p/X.vst3/", true, true},
        {vst3, "/p/X.vst3", false, false},   {vst3, "/p/X.VST3", true, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.format.IsModule(c.path, c.folder), c.module) << c.path << " folder " << c.folder;
    EXPECT_EQ(vst3.GetStampPath("/p/X.vst3"), "/p/X.vst3/Contents/x86_64-linux/X.so");
    // Only the last extension comes off, after the trailing slash: "X.y.vst3/" holds "X.y.so".
    EXPECT_EQ(vst3.GetStampPath("/p/X.y.vst3/"), "/p/X.y.vst3/Contents/x86_64-linux/X.y.so");
    EXPECT_EQ(vst2.GetStampPath("/p/Bass.so"), "/p/Bass.so");
    // The way back from the inner binary to its bundle. A path without the Contents/x86_64-linux
    // layout, such as "/p/.vst3/X.so", comes back as given.
    EXPECT_EQ(vst3.GetListedModule("/p/X.vst3/Contents/x86_64-linux/X.so"), "/p/X.vst3");
    EXPECT_EQ(vst3.GetListedModule("/p/X.vst3"), "/p/X.vst3");
    EXPECT_EQ(vst3.GetListedModule("/p/.vst3/X.so"), "/p/.vst3/X.so");
    EXPECT_EQ(vst2.GetListedModule("/p/X.so"), "/p/X.so");
}

TEST_F(PluginScanner, FirstRunDescribesEveryPluginAndARerunLoadsNothing)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    bool lockedWhileScanning = false;
    // The lock file exists only while a run is under way, so it is looked for from inside the run,
    // when the first format announces itself.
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
    // The line names the bundle folder but carries the stamp of the binary inside, so replacing
    // that binary makes the bundle count as changed.
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), bundle + "\t" + Stamp(m_bundle->path) + "\n");
    // Five files from three modules: the shell gives one for each of its three plug-ins, the other
    // two modules one each.
    EXPECT_EQ(InfoFiles(), (std::vector<std::string>{
                               "VST/Orvel Shells/Shell One [VST].plgnfo", "VST/Orvel Shells/Shell Three [VST].plgnfo",
                               "VST/Orvel Shells/Shell Two [VST].plgnfo", "VST/Orvel Tests/Test Gain [VST].plgnfo",
                               "VST3/Orvel Tests/Test Gain 3 [VST3].plgnfo"}));
    // A lower bound, because the test does not fix how often one scan enters a module.
    EXPECT_GE(m_gain->Entries(), 1);
    EXPECT_GE(m_shell->Entries(), 1);
    EXPECT_GE(m_bundle->Entries(), 1);
    EXPECT_TRUE(m_log.Has("Scanning VST plug-ins"));
    EXPECT_TRUE(m_log.Has("Scanning VST3 plug-ins"));
    EXPECT_TRUE(m_log.Has("Found New: " + gain));
    EXPECT_TRUE(m_log.Has("Scanning " + shell));
    EXPECT_TRUE(m_log.Has("Adding Shell Two"));
    // The effect, the shell and the bundle. "A.SO", "a.so.bak" and the loop link add nothing.
    EXPECT_EQ(m_log.Count("Found New: "), 3);
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");
    EXPECT_EQ(m_log.Count("Error"), 0);

    // Nothing changed: nothing loaded, the same lists, every module skipped as detail.
    const std::string list = ReadWholeFile(Out("scanned-vst.txt"));
    const std::string list3 = ReadWholeFile(Out("scanned-vst3.txt"));
    m_gain->ResetEntries();
    m_shell->ResetEntries();
    m_bundle->ResetEntries();
    // A log of its own, so that the counts below leave out the first run's messages.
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
    // The first time is left out and the second sets the last write time, so the stamp changes
    // although size and content stay the same.
    ASSERT_EQ(utimensat(AT_FDCWD, m_gain->path.c_str(), times, 0), 0);
    CRecordingLog touched;
    ASSERT_TRUE(m_scanner.Start(&touched, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_TRUE(touched.Has("Found New: " + m_gain->path));
    EXPECT_GE(m_gain->Entries(), 1);
    EXPECT_EQ(m_shell->Entries(), 0);
    // The new stamp has to reach the list; with the old one kept, the module would be found new
    // again at each scan.
    EXPECT_NE(ReadWholeFile(Out("scanned-vst.txt")).find(m_gain->path + "\t" + Stamp(m_gain->path) + "\n"),
              std::string::npos);

    // The shell is gone: its line, its three files and its vendor folder go.
    const std::string shell = m_shell->path;
    // Closes the test's own handle before the file is removed. The path was copied out first
    // because it goes with the object.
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
        // Truncating leaves this one line, without a tab, which reads as an empty stamp. The block
        // closes the stream, so the line is written out before the scan reads it.
        std::ofstream list(Out("scanned-vst.txt"), std::ios::binary | std::ios::trunc);
        list << m_gain->path << "\n";
    }
    // A last write time other than the one set above, so a scan that compared stamps would load
    // the module again.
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
    // Stops here if the twin did not load, since the entry counts below would mean nothing.
    ASSERT_GE(twin.Entries(), 0);
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    // Modules are taken in path order: "vst/Acme/Gain.so" comes before "vst/Twin/GainTwin.so" and
    // gets the plain name. The twin's file then adds its module's name, "(GainTwin)".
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
    // Both modules change, so both files are written anew in one run, and each must find its own
    // file again although vendor and name are equal.
    ASSERT_EQ(utimensat(AT_FDCWD, twin.path.c_str(), times, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, m_gain->path.c_str(), times, 0), 0);
    twin.ResetEntries();
    Scan();
    EXPECT_GE(twin.Entries(), 1);
    EXPECT_EQ(modulePath(gainFile), m_gain->path);
    EXPECT_EQ(modulePath(twinFile), twin.path);
    const std::vector<std::string> files = InfoFiles();
    // Still two: the second scan leaves no third file under yet another name.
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
        // The stamp "1-1-1" does not match the effect's file, so this run finds it new, while the
        // shell's line is still valid.
        std::ofstream list(Out("scanned-vst.txt"), std::ios::binary | std::ios::trunc);
        list << before;
    }
    const std::string list3 = ReadWholeFile(Out("scanned-vst3.txt"));
    const auto files = InfoFiles();
    m_gain->ResetEntries();
    CRecordingLog log;
    // Cancels at the first new module, before anything is loaded. The call comes from inside
    // LogMessage with the log's lock held, so Cancel must not log to this same log.
    log.onMessage = [this](const std::string& text)
    {
        if (text.rfind("Found New: ", 0) == 0)
            m_scanner.Cancel();
    };
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    // The old "1-1-1" stays in the list, so the next scan still sees the module as changed and the
    // cancelled work is not lost.
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")), before);
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst3.txt")), list3);
    EXPECT_EQ(InfoFiles(), files);
    EXPECT_EQ(m_gain->Entries(), 0);
    // Cancelling ends the whole run, not just the format being walked.
    EXPECT_FALSE(log.Has("Scanning VST3 plug-ins"));
    EXPECT_EQ(log.Texts().back(), "Scan Cancelled");
    EXPECT_FALSE(fs::exists(Out(".lock")));
}

TEST_F(PluginScanner, ALockHeldByAnotherProcessLeavesOnlyTheDoneCommand)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    // One pipe for each direction: the child reports that it holds the lock, and the parent says
    // when to let go.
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
        // The child cannot report through gtest assertions, so it sends 'y' or 'n' and the parent
        // asserts on that.
        const char held = lock != nullptr ? 'y' : 'n';
        (void)!write(fromChild[1], &held, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        Orvel::System::CloseFileHandle(lock);
        // Ends the child without returning into gtest, which would otherwise run TearDown and the
        // remaining tests a second time and remove the parent's tree.
        _exit(0);
    }
    char held = 0;
    // Blocks until the child has answered, so the scan cannot start before the lock is held.
    ASSERT_EQ(read(fromChild[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    CRunCounter done;
    // Start still returns true here, as Scan asserts. The busy lock shows only in a run that logs
    // nothing, writes nothing and still runs the done command.
    Scan(nullptr, &done);
    EXPECT_EQ(done.runs.load(), 1);
    EXPECT_TRUE(m_log.Messages().empty());
    EXPECT_FALSE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_EQ(m_gain->Entries(), 0);
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    int status = 0;
    // Waits for the child to exit, by which time it has closed the lock, so the next scan cannot
    // meet it still held.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        close(fd);
    // Released: the next run works and leaves no lock behind.
    Scan(nullptr, &done);
    // The counter is shared by both scans, so 2 means one run for each.
    EXPECT_EQ(done.runs.load(), 2);
    EXPECT_TRUE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_FALSE(fs::exists(Out(".lock")));
}

TEST_F(PluginScanner, ModulesLoadOnTheInvokersThreadAndARefusedFollowUpEndsItsModule)
{
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Orvel::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    // Invoke returns after Execute has run, so the id can be read right away. The commands live on
    // the stack, hence false for deleteWhenDone.
    struct CAskThread : Orvel::Core::ICommand
    {
        void Execute() override { id = Orvel::System::GetCurrentThreadIdentifier(); }
        unsigned id = 0;
    } askThread;
    ASSERT_TRUE(loop.Invoke(&askThread, false));
    const unsigned loopThread = askThread.id;
    std::atomic<unsigned> addingThread{0};
    // The third plug-in of the shell is reached by posted follow-ups, so this checks their thread
    // and not only that of the first load.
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
    // The output folder is gone, so no module counts as unchanged and all three are loaded again.
    CRefusingPostInvoker refusing;
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, &refusing, nullptr));
    m_scanner.Wait();
    // Only the shell has a second plug-in to post for, and its first refusal ends it, so "Shell
    // Two" and "Shell Three" get no files. The other modules hold one plug-in each and post
    // nothing.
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
    // A plain file with the folder's name makes creating the directory fail whatever the user's
    // rights are.
    std::ofstream(m_root / "out" / "Plugins" / "VST") << "in the way";
    m_scanner.SetOutputFolder((m_root / "out").c_str());
    Scan();
    EXPECT_TRUE(m_log.Has("Error, failed to create directory: " + Out("Plugins/VST").string()));
    // No list is written for the skipped format, so its modules are not taken as scanned by a
    // later run.
    EXPECT_FALSE(fs::exists(Out("scanned-vst.txt")));
    EXPECT_TRUE(fs::exists(Out("scanned-vst3.txt")));
    EXPECT_EQ(m_log.Texts().back(), "Scan Done");

    // Empty VST 2 paths: only VST 3 is scanned and the VST 2 list stays untouched.
    fs::remove(m_root / "out" / "Plugins" / "VST");
    // "kept" names no module in the tree, so a VST 2 run would drop the line. Finding it unchanged
    // shows that the list was not rewritten.
    std::ofstream(Out("scanned-vst.txt"), std::ios::binary) << "kept\n";
    m_scanner.SetVSTPluginsPaths("");
    CRecordingLog log;
    ASSERT_TRUE(m_scanner.Start(&log, nullptr, nullptr));
    m_scanner.Wait();
    EXPECT_FALSE(log.Has("Scanning VST plug-ins"));
    EXPECT_TRUE(log.Has("Scanning VST3 plug-ins"));
    EXPECT_EQ(ReadWholeFile(Out("scanned-vst.txt")), "kept\n");
}

} // namespace
