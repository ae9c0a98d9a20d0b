// Folder lists: splitting a ';' list, resolving a relative path in it, finding
// the folder that contains a path; and the visited-folder set of link-following walks.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "core/files/FileSystem.h"
#include "core/files/FolderList.h"
#include "core/files/VisitedFolders.h"
#include "tests/core/TempFolderTest.h"

namespace
{

using namespace Orvel;
namespace fs = std::filesystem;

using FolderList = Orvel::Tests::TempFolderTest;

TEST_F(FolderList, SplitAndResolve)
{
    std::vector<std::string> roots;
    // All three calls append to the same vector, so the splitter adds to what is there and a null
    // list adds nothing. Each piece is normalised before it is stored: "c/./d" becomes "c/d", and
    // in the third call, split at ':', the "." normalises to nothing and is dropped just like an
    // empty piece.
    Core::SplitFolderList(roots, "/a//b/;;c/./d;", ';');
    Core::SplitFolderList(roots, nullptr, ';');
    Core::SplitFolderList(roots, "\\e\\f:.", ':');
    EXPECT_EQ(roots, (std::vector<std::string>{"/a/b", "c/d", "/e/f"}));

    const std::string one = (m_root / "one").lexically_normal().string();
    const std::string two = (m_root / "two").lexically_normal().string();
    // Only two/x is created and the folder one never is. That is what separates a lookup that must
    // find an existing file from one that simply joins the path to a folder.
    fs::create_directories(two + "/x");
    const std::vector<std::string> both{one, two};
    struct SCase
    {
        std::string path;
        bool mustExist;
        int preferred;
        int index;
        std::string result;
    };
    // With mustExist, "x" skips one and resolves in two. Without it the first folder is taken
    // unchecked, unless a valid preferred index names another. Preferred 5 is out of range and
    // falls back to the normal search. "/abs" is already absolute, so it gives -1 and stays as
    // written even though nothing has to exist.
    const SCase cases[] = {
        {"x", true, -1, 1, two + "/x"}, {"x", false, -1, 0, one + "/x"}, {"x", false, 1, 1, two + "/x"},
        {"y", true, -1, -1, "y"},       {"/abs", false, 0, -1, "/abs"},  {"x", true, 5, 1, two + "/x"},
    };
    for (const SCase& c : cases)
    {
        // The lookup rewrites its argument on success, so each row works on a copy and the
        // untouched c.path labels a failure.
        std::string path = c.path;
        EXPECT_EQ(Core::ResolvePathInFolderList(both, path, c.mustExist, c.preferred), c.index) << c.path;
        EXPECT_EQ(path, c.result) << c.path;
    }
    std::string path = "x";
    EXPECT_EQ(Core::ResolvePathInFolderList({}, path, false, 0), -1);
    EXPECT_EQ(path, "x") << "an empty list leaves the path as written";
}

TEST(FolderListLookup, ContainingFolderAndEntry)
{
    // The order matters: "/B/presets" stands before its parent "/B". With the two swapped,
    // "/B/presets/sub/file" would match "/B" first and leave "presets/sub/file".
    const std::vector<std::string> roots{"/A", "/B/presets", "/B"};
    struct SCase
    {
        std::string path;
        int index;
        std::string result;
    };
    const SCase cases[] = {
        {"/A/x.preset", 0, "x.preset"},
        {"/B/presets/sub/file", 1, "sub/file"}, // the first containing folder wins
        {"/B/other/file", 2, "other/file"},
        {"/AB/x", -1, "/AB/x"},             // a name prefix is not a folder prefix
        {"/a/x.preset", -1, "/a/x.preset"}, // Linux file names are case-sensitive
        {"/A", 0, ""},                      // a folder contains itself: nothing is left
        {"/B/presets/", 1, ""},
        {"", -1, ""},
        {"/C//y/", -1, "/C//y/"},           // not contained: left exactly as given
        {"/A//sub/./f", 0, "sub/f"},
    };
    for (const SCase& c : cases)
    {
        std::string path = c.path;
        EXPECT_EQ(Core::FindContainingFolderIndex(roots, path), c.index) << c.path;
        EXPECT_EQ(path, c.result) << c.path;
    }

    // The value is truncated toward zero, so 1.9 gives 1 and -0.5 gives 0, a valid index. NaN and
    // 1e300 have no int value, and casting them directly would be undefined behaviour, so they
    // must map to -1.
    const std::pair<double, int> indexes[] = {{1.9, 1}, {-0.5, 0}, {-1.2, -1}, {std::numeric_limits<double>::quiet_NaN(), -1}, {1e300, -1}, {2.0, 2}};
    for (const auto& [value, index] : indexes)
        EXPECT_EQ(Core::FolderIndexFromValue(value), index) << value;

    // An index outside the list falls back to the first entry instead of failing. Null comes back
    // only when the list has no entry to fall back to, so a caller with a possibly empty list has
    // to check for it.
    EXPECT_STREQ(Core::GetFolderListEntry(roots, 1), "/B/presets");
    EXPECT_STREQ(Core::GetFolderListEntry(roots, -1), "/A");
    EXPECT_STREQ(Core::GetFolderListEntry(roots, 3), "/A");
    EXPECT_EQ(Core::GetFolderListEntry({}, 0), nullptr);
}

// The folder-list forms that the plug-in slot relies on, on this system's
// paths: empty pieces and ".." dropped, a relative preset found only where it
// exists, a moved module found by name, a path made relative case-sensitively.
TEST_F(FolderList, SlotFolderListForms)
{
    std::vector<std::string> parsed;
    Core::SplitFolderList(parsed, "/a;;/d/b/../c;", ';');
    EXPECT_EQ(parsed, (std::vector<std::string>{"/a", "/d/c"}));

    const std::string u = (m_root / "u").string(), f = (m_root / "f").string();
    fs::create_directories(u);
    fs::create_directories(f + "/presets");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so it is on disk before the lookup runs.
    std::ofstream(f + "/presets/x.preset").put('x');
    std::string preset = "presets/x.preset";
    // Preferred index 0 names u, which has no such preset. Because the file must exist, the
    // preference yields and f is returned.
    EXPECT_EQ(Core::ResolvePathInFolderList({u, f}, preset, true, 0), 1);
    EXPECT_EQ(preset, f + "/presets/x.preset");

    const std::string v = (m_root / "v").string(), w = (m_root / "w").string();
    fs::create_directories(v + "/a");
    fs::create_directories(w + "/b/c");
    std::ofstream(w + "/b/c/p.so").put('x');
    // This path does not exist. Only its last component, p.so, is used for the search, which
    // descends through v without a hit and then finds the file two levels below w.
    std::string module = v + "/a/p.so";
    EXPECT_EQ(Core::FindFileInFolderList({v, w}, module, 0), 1);
    EXPECT_EQ(module, w + "/b/c/p.so");

    const std::pair<std::vector<std::string>, int> containing[] = {{{"/g", "/f"}, 1}, {{"/g", "/F"}, -1}};
    for (const auto& [folders, index] : containing)
    {
        std::string path = "/f/sub/x";
        EXPECT_EQ(Core::FindContainingFolderIndex(folders, path), index) << folders[1];
        EXPECT_EQ(path, index == 1 ? "sub/x" : "/f/sub/x") << folders[1];
    }
}

// Accepts names that begin with a prefix; counts what it was asked.
class CPrefixChecker : public System::IFileSearchFilter
{
public:
    explicit CPrefixChecker(std::string prefix) : m_prefix(std::move(prefix)) {}
    bool AcceptsFile(const char*, const char* name) override
    {
        ++asked;
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a plain prefix test.
        return std::string(name).rfind(m_prefix, 0) == 0;
    }
    // Public so that a test can prove the search really consulted the filter.
    int asked = 0;

private:
    std::string m_prefix;
};

TEST_F(FolderList, FindFileInFoldersPrefersTheGivenFolderAndTakesAChecker)
{
    const std::string one = (m_root / "one").string(), two = (m_root / "two").string();
    fs::create_directories(one + "/deep/er");
    fs::create_directories(two);
    // q.so lies two levels down in one and at the top of two. Without a preference the deeper copy
    // still wins, so folder order counts for more than depth.
    std::ofstream(one + "/deep/er/q.so").put('x');
    std::ofstream(two + "/q.so").put('x');
    std::ofstream(two + "/Bass2.so").put('x');
    const std::vector<std::string> folders{one, two};
    struct SCase
    {
        std::string path;
        int preferred;
        const char* prefix; // a checker accepting this prefix, or none
        int index;
        std::string result;
    };
    const SCase cases[] = {
        {"/gone/q.so", -1, nullptr, 0, one + "/deep/er/q.so"},
        {"/gone/q.so", 1, nullptr, 1, two + "/q.so"},
        {"/gone/q.so", 7, nullptr, 0, one + "/deep/er/q.so"}, // an invalid preference is ignored
        {"/gone/Bass.so", -1, "Bass", 1, two + "/Bass2.so"},  // the checker decides, not the name
        {"/gone/Bass.so", -1, nullptr, -1, "/gone/Bass.so"},
        {"/gone/none.so", 0, "zzz", -1, "/gone/none.so"},
        {"/", -1, nullptr, -1, "/"}, // no file name
    };
    for (const SCase& c : cases)
    {
        std::string path = c.path;
        // A new checker for each row starts its count at zero. The test keeps ownership and lends
        // a raw pointer; a null one makes the search compare the file name itself.
        std::unique_ptr<CPrefixChecker> checker = c.prefix != nullptr ? std::make_unique<CPrefixChecker>(c.prefix)
                                                                       : nullptr;
        EXPECT_EQ(Core::FindFileInFolderList(folders, path, c.preferred, checker.get()), c.index) << c.path;
        EXPECT_EQ(path, c.result) << c.path;
        if (checker != nullptr)
        {
            // This holds for the "zzz" row too: it finds nothing because the checker refused the
            // names offered, not because the search skipped it.
            EXPECT_GT(checker->asked, 0) << c.path;
        }
    }
    std::string path = "q.so";
    EXPECT_EQ(Core::FindFileInFolderList({}, path, 0), -1);
    EXPECT_EQ(path, "q.so");
}

TEST_F(FolderList, VisitedFoldersEndLinkCycles)
{
    fs::create_directories(m_root / "a" / "b");
    // The link makes a/b/up lead back to a, so a walk that follows links could descend through
    // a/b/up/b/up without end.
    fs::create_directory_symlink(m_root / "a", m_root / "a" / "b" / "up");
    std::ofstream(m_root / "file").put('x');

    Core::CVisitedFolders visited;
    // Enter returns true only the first time a folder is seen, so a walk may descend only on true.
    // The folder a must be entered before its link, or the link would count as the first visit.
    EXPECT_TRUE(visited.Enter((m_root / "a").string()));
    EXPECT_TRUE(visited.Enter((m_root / "a" / "b").string()));
    EXPECT_FALSE(visited.Enter((m_root / "a" / "b" / "up").string())) << "a link back up is the same folder";
    EXPECT_FALSE(visited.Enter((m_root / "a").string()));
    EXPECT_FALSE(visited.Enter((m_root / "file").string())) << "a file is no folder";
    EXPECT_FALSE(visited.Enter((m_root / "missing").string()));
}

TEST_F(FolderList, FileIdentitiesAreEqualExactlyForOneFileReachedTwice)
{
    fs::create_directories(m_root / "suite");
    std::ofstream(m_root / "suite" / "m.so").put('x');
    // The copy has the same bytes but is a file of its own, while the hard link below is a second
    // name for the original. Identity must tell these two apart.
    fs::copy_file(m_root / "suite" / "m.so", m_root / "copy.so");
    fs::create_symlink(m_root / "suite" / "m.so", m_root / "link.so");
    fs::create_hard_link(m_root / "suite" / "m.so", m_root / "hard.so");
    fs::create_directory_symlink(m_root / "suite", m_root / "suite-link");
    fs::create_symlink(m_root / "missing.so", m_root / "dangling.so");
    // A symbolic link may be created before its target exists, which lets these two point at each
    // other. Following either one never reaches a file.
    fs::create_symlink(m_root / "loop-b.so", m_root / "loop-a.so");
    fs::create_symlink(m_root / "loop-a.so", m_root / "loop-b.so");

    Core::CFileIdentity module;
    // Starts as true so that the false expected below can only come from the call. The last check
    // relies on the reverse, since the flag is false by then.
    bool folder = true;
    ASSERT_TRUE(Core::GetFileIdentity((m_root / "suite" / "m.so").string(), module, &folder));
    EXPECT_FALSE(folder);
    struct SCase
    {
        const char* relative;
        bool reached;
        bool same;
    };
    const SCase cases[] = {
        {"link.so", true, true},         {"hard.so", true, true},
        {"suite-link/m.so", true, true}, {"suite/../suite/m.so", true, true},
        {"copy.so", true, false},        {"suite", true, false},
        {"dangling.so", false, false},   {"loop-a.so", false, false},
        {"missing.so", false, false},
    };
    for (const SCase& c : cases)
    {
        Core::CFileIdentity identity;
        EXPECT_EQ(Core::GetFileIdentity((m_root / c.relative).string(), identity), c.reached) << c.relative;
        // A path that cannot be reached yields no identity, so the comparison is made only after a
        // successful call.
        if (c.reached)
        {
            EXPECT_EQ(identity == module, c.same) << c.relative;
        }
    }
    // Overwrites module, so this must stay after the loop that compares against it. The link is
    // followed, hence the flag reports the folder it leads to.
    ASSERT_TRUE(Core::GetFileIdentity((m_root / "suite-link").string(), module, &folder));
    EXPECT_TRUE(folder);
}

} // namespace
