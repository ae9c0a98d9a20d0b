/*
 * Checks file operations, directory walkers and lock files on a real file system inside the
 * temporary folder that the fixture provides. Tests build a small tree with std::filesystem, call
 * the function under test, and look at the result again through std::filesystem, so the code does
 * not vouch for itself. Symbolic links get special care, because some functions follow them and
 * others must not. Where a second process matters, for permissions or for locks, the test forks a
 * child and reads the answer from its exit code or a pipe.
 */
#include "core/files/DirectoryWalker.h"
#include "core/files/FileSystem.h"

#include "tests/core/TempFolderTest.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Orvel::System;

// Adds two helpers to the temporary folder m_root of the base class. The test suites below are
// aliases of this fixture.
class FileSystemFolderTest : public Orvel::Tests::TempFolderTest
{
protected:
    // Creates missing parents first, since ofstream makes no folders. An existing file is emptied
    // and rewritten.
    static void Touch(const fs::path& path, const std::string& content = "x")
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }

    // Returns the string by value, so a c_str() taken from the result is valid only until the end
    // of the full expression.
    std::string P(const char* relative) const { return (m_root / relative).string(); }
};

// --- Single operations --------------------------------------------------------

using FileSystemTest = FileSystemFolderTest;

TEST_F(FileSystemTest, ExistenceAndFolderTests)
{
    Touch(m_root / "file.txt");
    fs::create_directories(m_root / "dir");
    // Links are followed: one to a folder counts as an existing folder, while one with a missing
    // target counts as nothing at all.
    fs::create_directory_symlink(m_root / "dir", m_root / "dirlink");
    fs::create_symlink(m_root / "missing", m_root / "dangling");

    struct Case
    {
        const char* name;
        bool exists;
        bool isFolder;
    };
    const Case cases[] = {
        {"file.txt", true, false}, {"dir", true, true},      {"dirlink", true, true},
        {"dangling", false, false}, {"missing", false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PathExists(P(c.name).c_str()), c.exists) << c.name;
        EXPECT_EQ(IsDirectoryPath(P(c.name).c_str()), c.isFolder) << c.name;
    }
    EXPECT_FALSE(PathExists(nullptr));
    EXPECT_FALSE(IsDirectoryPath(nullptr));
}

TEST_F(FileSystemTest, SingleFolderAndFileOperations)
{
    Touch(m_root / "file.txt");
    Touch(m_root / "full" / "inside.txt");

    // The steps build on each other. The folder made here is removed again below, and file.txt
    // serves as an obstacle before it is deleted.
    EXPECT_TRUE(EnsureDirectoryExists(P("new").c_str()));
    EXPECT_TRUE(IsDirectoryPath(P("new").c_str()));
    EXPECT_TRUE(EnsureDirectoryExists(P("new").c_str())) << "an existing folder is fine";
    EXPECT_FALSE(EnsureDirectoryExists(P("file.txt").c_str())) << "a file is in the way";
    // Only the last folder of a path is created, so a missing parent makes the call fail.
    EXPECT_FALSE(EnsureDirectoryExists(P("no/parent").c_str()));

    EXPECT_FALSE(DeleteEmptyDirectory(P("full").c_str()));
    EXPECT_TRUE(DeleteEmptyDirectory(P("new").c_str()));
    EXPECT_FALSE(PathExists(P("new").c_str()));

    EXPECT_FALSE(DeleteFilePath(P("full").c_str())) << "not for folders";
    EXPECT_TRUE(DeleteFilePath(P("file.txt").c_str()));
    // The file is already gone, and deleting nothing is reported as a failure.
    EXPECT_FALSE(DeleteFilePath(P("file.txt").c_str()));
}

TEST_F(FileSystemTest, CreateFolderRecursiveCreatesMissingParents)
{
    fs::create_directories(m_root / "a");
    Touch(m_root / "file.txt");

    EXPECT_TRUE(CreateFolderRecursive(P("a/b/c").c_str()));
    EXPECT_TRUE(fs::is_directory(m_root / "a/b/c"));
    // The backslash counts as a separator, and doubled and trailing slashes are dropped, so this
    // path becomes m/n/o.
    EXPECT_TRUE(CreateFolderRecursive(P("m\\n//o/").c_str())) << "normalised first";
    EXPECT_TRUE(fs::is_directory(m_root / "m/n/o"));
    EXPECT_TRUE(CreateFolderRecursive(P("file.txt").c_str())) << "anything existing counts";
    EXPECT_TRUE(fs::is_regular_file(m_root / "file.txt"));
    // A regular file cannot be a parent folder, so the call must fail here.
    EXPECT_FALSE(CreateFolderRecursive(P("file.txt/sub/deeper").c_str()));
    EXPECT_FALSE(CreateFolderRecursive(""));
    EXPECT_FALSE(CreateFolderRecursive(nullptr));
}

TEST_F(FileSystemTest, DeleteFolderRecursiveRemovesLinksNotWhatTheyPointTo)
{
    Touch(m_root / "outside" / "keep.txt");
    Touch(m_root / "outside" / "sub" / "keep too.txt");
    Touch(m_root / "tree" / "a.txt");
    Touch(m_root / "tree" / "sub" / "deeper" / "b.txt");
    fs::create_directory_symlink(m_root / "outside", m_root / "tree" / "folder link");
    // The relative target is resolved from the folder that holds the link, so from tree/sub it
    // leads to the outside folder next to tree.
    fs::create_directory_symlink("../../outside", m_root / "tree" / "sub" / "relative link");
    fs::create_symlink(m_root / "outside" / "keep.txt", m_root / "tree" / "sub" / "file link");
    fs::create_symlink(m_root / "nowhere", m_root / "tree" / "dangling");

    EXPECT_TRUE(DeleteFolderRecursive(P("tree").c_str()));
    // symlink_status looks at the entry itself. A plain exists would follow a link and miss one
    // left behind with a missing target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "tree")));
    EXPECT_EQ(ReadFile(m_root / "outside" / "keep.txt"), "x");
    EXPECT_TRUE(fs::exists(m_root / "outside" / "sub" / "keep too.txt"));
}

TEST_F(FileSystemTest, DeleteFolderRecursiveOfLinkOrFileOrNothing)
{
    Touch(m_root / "outside" / "keep.txt");
    Touch(m_root / "file.txt");
    fs::create_directory_symlink(m_root / "outside", m_root / "link");

    // A link given as the start path is removed itself and counts as success, with its target left
    // alone. A regular file is refused and stays.
    EXPECT_TRUE(DeleteFolderRecursive(P("link").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root / "link")));
    EXPECT_TRUE(fs::exists(m_root / "outside" / "keep.txt"));

    EXPECT_FALSE(DeleteFolderRecursive(P("file.txt").c_str()));
    EXPECT_TRUE(fs::exists(m_root / "file.txt"));
    EXPECT_FALSE(DeleteFolderRecursive(P("missing").c_str()));
    EXPECT_FALSE(DeleteFolderRecursive(nullptr));
}

// Root may delete anything, so the deletion runs in a child process that drops
// to the unprivileged "nobody" user when the tests run as root.
TEST_F(FileSystemTest, DeleteFolderRecursiveDeletesWhatItCanAndReportsFailure)
{
    const fs::path tree = m_root / "tree";
    Touch(tree / "a.txt");
    Touch(tree / "sub" / "b.txt");
    Touch(tree / "locked" / "keep.txt");
    // The folders are opened to everyone so that the unprivileged child can enter them and delete
    // from them.
    fs::permissions(m_root, fs::perms::all);
    fs::permissions(tree, fs::perms::all);
    fs::permissions(tree / "sub", fs::perms::all);
    // Without write permission on the folder its entries can be listed but not removed, so
    // keep.txt blocks the deletion of locked and of tree above it.
    fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group has to change first, because after setuid the process no longer has the right
        // to do it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        // A parent folder that this user cannot enter would make the deletion fail for the wrong
        // reason, so it ends with a code of its own.
        if (access(tree.c_str(), W_OK | X_OK) != 0)
            _exit(11);
        // The exit code is 1 if the deletion claimed success and 0 if it reported failure; 10 and
        // above mean the setup was not possible. _exit skips the cleanup that belongs to the
        // parent process.
        _exit(DeleteFolderRecursive(tree.c_str()) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Write permission comes back before the checks that can end the test early, so that the
    // temporary folder can be removed.
    fs::permissions(tree / "locked", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) >= 10)
        GTEST_SKIP() << "no unprivileged user can reach the test folder here";

    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed deletion must make the result false";
    EXPECT_FALSE(fs::exists(tree / "a.txt"));
    EXPECT_FALSE(fs::exists(tree / "sub"));
    EXPECT_TRUE(fs::exists(tree / "locked" / "keep.txt"));
    EXPECT_TRUE(fs::is_directory(tree));
}

// --- FindFileRecursive --------------------------------------------------------

// Accepts names with a given ending and remembers the folders it was asked about.
// --- Whole-file replacement ----------------------------------------------------

TEST_F(FileSystemTest, ProtectedFoldersAreTheRootAndTheHomeFolderWithWhatHoldsIt)
{
    const std::filesystem::path home = m_root / "users" / "me";
    std::filesystem::create_directories(home / "music");
    std::filesystem::create_directory_symlink(home, m_root / "link-to-home");
    const char* saved = std::getenv("HOME");
    // The value is copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = saved != nullptr ? saved : "";
    // The trailing slash checks that HOME is tidied before it is compared.
    setenv("HOME", (home.string() + "/").c_str(), 1);
    struct SCase
    {
        std::string path;
        bool isProtected;
    };
    // Paths are compared by where they lead and not by their spelling: dots, doubled slashes and
    // the link to the home folder all resolve first. The folders above the home folder are
    // protected as well, while one inside it, such as music, is not. Going into a missing folder
    // and back up still counts as the home folder.
    const SCase cases[] = {
        {"/", true},
        {"//", true},
        {"/./", true},
        {"/..", true},
        {"/tmp/../", true},
        {home.string(), true},
        {home.string() + "//", true},
        {(home / "music" / "..").string(), true},
        {(m_root / "link-to-home").string(), true},
        {(m_root / "users").string(), true},
        {m_root.string(), true},
        {(home / "music").string(), false},
        {(home / "missing" / "..").string(), true},
        {(m_root / "other").string(), false},
        {"", false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IsProtectedFolder(c.path.c_str()), c.isProtected) << c.path;
    EXPECT_FALSE(IsProtectedFolder(nullptr));
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(FileSystemTest, FileReplacementKeepsThePreviousFileUntilItCommits)
{
    const std::string path = P("settings.xml");
    Touch(path, "old");
    // Owner-only permissions differ from the usual default for new files, so the check further
    // down shows that they were carried over.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    {
        // The inner block ends without a commit, so the destructor has to discard the written
        // data.
        CFileReplacement abandoned(path.c_str());
        ASSERT_GE(abandoned.GetDescriptor(), 0);
        ASSERT_EQ(write(abandoned.GetDescriptor(), "new", 3), 3);
    }
    EXPECT_EQ(ReadFile(path), "old") << "a replacement that is not committed changes nothing";

    EXPECT_TRUE(ReplaceFileContent(path.c_str(), "new", 3));
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << "the replaced file's permissions are kept";
    // A length of 0 is valid and creates an empty file where none existed.
    EXPECT_TRUE(ReplaceFileContent(P("fresh.txt").c_str(), "", 0));
    EXPECT_EQ(ReadFile(P("fresh.txt")), "");

    // Nothing can be made in a missing folder, and nothing is left behind anywhere.
    EXPECT_FALSE(ReplaceFileContent(P("missing/x.txt").c_str(), "x", 1));
    // Only settings.xml and fresh.txt may be left; the iterator does not report the dot entries.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_root))
        ++entries;
    EXPECT_EQ(entries, 2) << "no temporary file stays beside the replaced ones";
}

class EndingFilter : public IFileSearchFilter
{
public:
    explicit EndingFilter(std::string ending) : m_ending(std::move(ending)) {}

    bool AcceptsFile(const char* folder, const char* name) override
    {
        // The folder is noted before the name is judged, so refused names are remembered too. A
        // name found in two folders keeps the later one.
        m_folderOf[name] = folder;
        const std::string text = name;
        // The size check must come first. For a name shorter than the ending the subtraction would
        // wrap around, and compare would throw. For song.preset and .preset it compares 7
        // characters from position 11 - 7 = 4.
        return text.size() >= m_ending.size() && text.compare(text.size() - m_ending.size(), m_ending.size(), m_ending) == 0;
    }

    std::map<std::string, std::string> m_folderOf;

private:
    std::string m_ending;
};

// Takes over an array allocated with new[] and frees it after copying. Null becomes a visible
// text, so a failed search shows up in the comparison and does not crash.
std::string TakeString(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string("(null)");
}

TEST_F(FileSystemTest, FindFileRecursiveSearchesTheTree)
{
    const fs::path top = m_root / "top";
    Touch(top / "readme.txt");
    Touch(top / "a" / "deep" / "target.txt");
    Touch(top / "b" / "song.preset");
    Touch(m_root / "elsewhere" / "far.txt");
    fs::create_directory_symlink(m_root / "elsewhere", top / "linked");
    // This link leads back to the top, so a search that follows links without watching for cycles
    // would go round and round.
    fs::create_directory_symlink(top, top / "a" / "loop");

    char* found = nullptr;
    EXPECT_TRUE(FindFileRecursive(top.c_str(), "target.txt", &found));
    EXPECT_EQ(TakeString(found), (top / "a" / "deep" / "target.txt").string());
    EXPECT_TRUE(FindFileRecursive(top.c_str(), "far.txt", &found)) << "linked folders are searched";
    // The path names the link that was walked through and not the folder it points to.
    EXPECT_EQ(TakeString(found), (top / "linked" / "far.txt").string());

    // A pointer that is not null goes in, so the null afterwards proves that a failed search
    // clears the result.
    char placeholder = 0;
    found = &placeholder;
    EXPECT_FALSE(FindFileRecursive(top.c_str(), "Target.txt", &found)) << "names compare case-sensitively";
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(FindFileRecursive(P("missing").c_str(), "target.txt", &found));
    EXPECT_EQ(found, nullptr);

    EndingFilter filter(".preset");
    // With no name given, the filter alone decides which file matches.
    EXPECT_TRUE(FindFileRecursive(top.c_str(), nullptr, &found, &filter));
    EXPECT_EQ(TakeString(found), (top / "b" / "song.preset").string());
    EXPECT_EQ(filter.m_folderOf["song.preset"], (top / "b").string());
    EXPECT_EQ(filter.m_folderOf.count("b"), 0u) << "folders are not offered to the filter";
}

// --- Directory walkers --------------------------------------------------------

using DirectoryWalkerTest = FileSystemFolderTest;

TEST_F(DirectoryWalkerTest, WalkerListsEveryEntryWithItsFolderFlag)
{
    Touch(m_root / "file.txt");
    fs::create_directories(m_root / "dir");
    fs::create_directory_symlink(m_root / "dir", m_root / "dirlink");

    const std::string withSlash = m_root.string() + "/";
    CDirectoryWalker walker(withSlash.c_str());
    EXPECT_TRUE(walker.IsEnd()) << "a new walker is at its end";
    std::map<std::string, bool> entries;
    // First has to be called before reading, since a new walker has no current entry. The map
    // makes the check independent of the order in which the system lists the folder.
    for (walker.First(); !walker.IsEnd(); walker.Next())
        entries[walker.GetCurrent()] = walker.IsCurrentDirectory();
    // The dot entries are reported like any others, so callers that descend into folders must skip
    // them. A link to a folder has the folder flag set.
    const std::map<std::string, bool> expected = {
        {".", true}, {"..", true}, {"dir", true}, {"dirlink", true}, {"file.txt", false}};
    EXPECT_EQ(entries, expected);

    walker.First();
    EXPECT_FALSE(walker.IsDone());
    walker.End();
    EXPECT_TRUE(walker.IsDone());
    // Next at the end must leave the walker there.
    walker.Next();
    EXPECT_TRUE(walker.IsDone());

    CDirectoryWalker missing(P("missing").c_str());
    missing.First();
    EXPECT_TRUE(missing.IsEnd());
}

// Returns the names in the order of the walk, which is what the sorting tests compare. A folder
// that cannot be read gives an empty list.
std::vector<std::string> SortedNames(const char* folder, int mode)
{
    CSortedDirectoryWalker walker(folder, mode);
    std::vector<std::string> names;
    for (walker.First(); !walker.IsEnd(); walker.Next())
        names.push_back(walker.GetCurrent());
    return names;
}

TEST_F(DirectoryWalkerTest, SortedWalkerOrdersByNameOrByTitle)
{
    for (const char* name : {"song.preset", "a.txt", "song 2.preset", "B.txt"})
        Touch(m_root / name);
    fs::create_directories(m_root / "Zdir.d");

    // Names are compared by bytes, so capitals come before small letters, and the space in "song
    // 2.preset" sorts before the dot in "song.preset". By title, "song" is the start of "song 2"
    // and therefore comes first.
    const std::vector<std::string> byName = {".", "..", "B.txt", "Zdir.d", "a.txt", "song 2.preset", "song.preset"};
    const std::vector<std::string> byTitle = {".", "..", "B.txt", "Zdir.d", "a.txt", "song.preset", "song 2.preset"};
    EXPECT_EQ(SortedNames(m_root.c_str(), CSortedDirectoryWalker::kSortByName), byName);
    EXPECT_EQ(SortedNames(m_root.c_str(), 7), byName) << "every mode but 1 sorts by name";
    EXPECT_EQ(SortedNames(m_root.c_str(), CSortedDirectoryWalker::kSortByTitle), byTitle);
    EXPECT_TRUE(SortedNames(P("missing").c_str(), 0).empty());
}

TEST_F(DirectoryWalkerTest, SortedWalkerReportsFoldersAndRereadsOnRewind)
{
    fs::create_directories(m_root / "b folder");
    Touch(m_root / "c.txt");

    CSortedDirectoryWalker walker(m_root.c_str(), 0);
    EXPECT_TRUE(walker.IsEnd()) << "nothing is read before Rewind";
    walker.Rewind();
    std::map<std::string, bool> folders;
    for (; !walker.IsEnd(); walker.Next())
        folders[walker.GetCurrentPath()] = walker.IsCurrentFolder();
    EXPECT_EQ(folders, (std::map<std::string, bool>{{".", true}, {"..", true}, {"b folder", true}, {"c.txt", false}}));

    // The file is added while the walker exists. Only a fresh read on Rewind can show it, and
    // after the two dot entries it sorts ahead of "b folder".
    Touch(m_root / "a.txt");
    walker.Rewind();
    ASSERT_FALSE(walker.IsEnd());
    walker.Next();
    walker.Next();
    EXPECT_STREQ(walker.GetCurrent(), "a.txt");
    walker.End();
    EXPECT_TRUE(walker.IsEnd());
}

TEST(CompareNamesByTitleTest, OrdersByTitleThenEarlierDot)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool aFirst;
        bool bFirst;
    };
    // A title is the part before the last dot, so "a.b.c" has the title "a.b". Two false flags
    // mean that the names are equivalent, which a sort needs from its comparison when neither goes
    // first. In the last row the byte 0xC3 is 195 and sorts after z, 122; as a signed char it
    // would be negative and come first.
    const Case cases[] = {
        {"song.preset", "song 2.preset", true, false}, // equal up to the earlier dot, which wins
        {"B.txt", "a.txt", true, false},               // byte order
        {"x.a", "x.b", false, false},                  // same title: neither first
        {"a.b.c", "a.c", false, true},                 // titles "a.b" and "a": the shorter first
        {"abc", "abd", true, false},                   // no dot: whole names
        {"same", "same", false, false},
        {"\xC3\xA9.txt", "z.txt", false, true},        // bytes compare unsigned
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CompareNamesByTitle(c.a, c.b), c.aFirst) << c.a << " / " << c.b;
        EXPECT_EQ(CompareNamesByTitle(c.b, c.a), c.bFirst) << c.b << " / " << c.a;
    }
}

// --- Lock files ---------------------------------------------------------------

using LockFileTest = FileSystemFolderTest;

// Forks a child that tries to take the lock; true when it got it.
bool ChildCanTakeLock(const std::string& path)
{
    const pid_t child = fork();
    // The answer travels in the exit code, 1 for a lock that was taken. _exit keeps the child from
    // running the test program's own cleanup.
    if (child == 0)
        _exit(CreateLockFile(path.c_str(), false) ? 1 : 0);
    int status = 0;
    // child > 0 is tested first, because waitpid with -1 would wait for any child. A failed fork
    // gives false.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(LockFileTest, HeldLockIsExclusiveAndFileGoesWhenClosed)
{
    const std::string path = P("scan/locks/plugins.lock");
    // The folders scan/locks do not exist yet, and passing true has them created.
    CLockFileHandle* held = CreateLockFile(path.c_str(), true);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(fs::is_regular_file(path));
    // Writes into the file while the lock is held, so that a refused attempt that emptied it would
    // be noticed.
    std::ofstream(path) << "holder's data";

    EXPECT_EQ(CreateLockFile(path.c_str(), false), nullptr) << "refused within this process";
    EXPECT_FALSE(ChildCanTakeLock(path)) << "refused to another process";
    EXPECT_EQ(ReadFile(path), "holder's data") << "a refused caller must not empty the holder's file";

    CloseFileHandle(held);
    EXPECT_FALSE(fs::exists(path));

    // Closing must free the lock as well as remove the file, so the same path can be locked again.
    // Its folder exists by now, which is why false is enough.
    CLockFileHandle* next = CreateLockFile(path.c_str(), false);
    EXPECT_NE(next, nullptr);
    CloseFileHandle(next);
    CloseFileHandle(nullptr);
}

TEST_F(LockFileTest, LockOfAKilledHolderCanBeTakenOver)
{
    const std::string path = P("plugins.lock");
    // The child reports through this pipe after its attempt, so the parent does not go on before
    // the lock is really held.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        const char got = CreateLockFile(path.c_str(), false) ? 'y' : 'n';
        if (write(ready[1], &got, 1) != 1)
            _exit(2);
        // Keeps the process and its lock alive until it is killed; pause returns after a handled
        // signal, hence the loop.
        for (;;)
            pause();
    }
    // With the parent's write end closed, read returns 0 if the child dies without reporting.
    // Otherwise it would wait forever.
    close(ready[1]);
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    close(ready[0]);
    ASSERT_EQ(got, 'y');

    EXPECT_EQ(CreateLockFile(path.c_str(), false), nullptr);
    std::ofstream(path) << "left by the holder";
    // SIGKILL cannot be caught, so the holder gets no chance to remove its file. What stays behind
    // is a file with content but without a lock.
    kill(holder, SIGKILL);
    int status = 0;
    // Waiting makes sure that the holder is really gone before the lock is tried again.
    ASSERT_EQ(waitpid(holder, &status, 0), holder);

    CLockFileHandle* takenOver = CreateLockFile(path.c_str(), false);
    ASSERT_NE(takenOver, nullptr) << "a dead holder's lock is free";
    EXPECT_EQ(fs::file_size(path), 0u) << "emptied once locked";
    CloseFileHandle(takenOver);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LockFileTest, CreateLockFileFailsWhereNoFileCanBeMade)
{
    // With false the missing parents are not created, and the failed call leaves no folder behind.
    EXPECT_EQ(CreateLockFile(P("missing/folder/x.lock").c_str(), false), nullptr);
    EXPECT_FALSE(fs::exists(m_root / "missing"));

    Touch(m_root / "target.txt", "precious");
    // Following the link would lock the target file and empty it, so its content is checked after
    // the refusal.
    fs::create_symlink(m_root / "target.txt", m_root / "link.lock");
    EXPECT_EQ(CreateLockFile(P("link.lock").c_str(), false), nullptr) << "a link at the path is refused";
    EXPECT_EQ(ReadFile(m_root / "target.txt"), "precious");

    // Even with permission to create folders, an empty or null path yields no lock.
    EXPECT_EQ(CreateLockFile("", true), nullptr);
    EXPECT_EQ(CreateLockFile(nullptr, true), nullptr);
}

} // namespace
