// Folder lists: splitting a ';' list, resolving a relative path in it, finding
// the folder that contains a path; and the visited-folder set of link-following walks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/FolderList.h"
#include "core/VisitedFolders.h"
#include "tests/core/TempFolderTest.h"

namespace
{

using namespace Orvel;
namespace fs = std::filesystem;

using FolderList = OrvelTest::TempFolderTest;

TEST_F(FolderList, SplitAndResolve)
{
    std::vector<std::string> roots;
    // Each call appends to `roots`, so the one check below covers all three. Here the empty
    // entries vanish, and the doubled slash, the trailing slash and the "." step are cleaned away,
    // leaving "/a/b" and "c/d".
    Core::SplitFolderList(roots, "/a//b/;;c/./d;", ';');
    Core::SplitFolderList(roots, nullptr, ';');
    // Backslashes count as folder separators, and an entry that is only "." adds nothing.
    Core::SplitFolderList(roots, "\\e\\f:.", ':');
    EXPECT_EQ(roots, (std::vector<std::string>{"/a/b", "c/d", "/e/f"}));

    const std::string one = (m_root / "one").lexically_normal().string();
    const std::string two = (m_root / "two").lexically_normal().string();
    // Only `two` gets an "x", so a lookup that needs an existing path must pass over `one`.
    fs::create_directories(two + "/x");
    const std::vector<std::string> both{one, two};
    struct SCase
    {
        std::string path;
        bool mustExist;
        // An index into the list to try before the others; -1 for none.
        int preferred;
        int index;
        std::string result;
    };
    // "x" that must exist gives index 1; when it need not exist, the first folder wins with 0,
    // unless 1 is preferred. The preferred index 5 is past the end and is ignored. An absolute
    // path or one found nowhere gives -1 and stays unchanged.
    const SCase cases[] = {
        {"x", true, -1, 1, two + "/x"}, {"x", false, -1, 0, one + "/x"}, {"x", false, 1, 1, two + "/x"},
        {"y", true, -1, -1, "y"},       {"/abs", false, 0, -1, "/abs"},  {"x", true, 5, 1, two + "/x"},
    };
    for (const SCase& c : cases)
    {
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
    // "/B/presets" has to stand before "/B": both contain "/B/presets/sub/file", and the order
    // decides which index comes back.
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
        {"/A", -1, "/A"},                   // a folder does not contain itself
        {"/C//y/", -1, "/C//y/"},           // not contained: left exactly as given
        {"/A//sub/./f", 0, "sub/f"},
    };
    for (const SCase& c : cases)
    {
        // The call rewrites its argument to the part below the folder, so it gets a copy.
        std::string path = c.path;
        EXPECT_EQ(Core::FindContainingFolderIndex(roots, path), c.index) << c.path;
        EXPECT_EQ(path, c.result) << c.path;
    }

    EXPECT_STREQ(Core::GetFolderListEntry(roots, 1), "/B/presets");
    // An index outside the list, below or above, falls back to the first entry; only an empty list
    // gives null.
    EXPECT_STREQ(Core::GetFolderListEntry(roots, -1), "/A");
    EXPECT_STREQ(Core::GetFolderListEntry(roots, 3), "/A");
    EXPECT_EQ(Core::GetFolderListEntry({}, 0), nullptr);
}

TEST_F(FolderList, VisitedFoldersEndLinkCycles)
{
    fs::create_directories(m_root / "a" / "b");
    // "up" leads back to "a", so a walk that follows links would go a/b/up/b/up without end.
    fs::create_directory_symlink(m_root / "a", m_root / "a" / "b" / "up");
    std::ofstream(m_root / "file").put('x');

    Core::CVisitedFolders visited;
    // The order matters: "up" is refused below only because "a" has been entered here.
    EXPECT_TRUE(visited.Enter((m_root / "a").string()));
    EXPECT_TRUE(visited.Enter((m_root / "a" / "b").string()));
    EXPECT_FALSE(visited.Enter((m_root / "a" / "b" / "up").string())) << "a link back up is the same folder";
    EXPECT_FALSE(visited.Enter((m_root / "a").string()));
    EXPECT_FALSE(visited.Enter((m_root / "file").string())) << "a file is no folder";
    EXPECT_FALSE(visited.Enter((m_root / "missing").string()));
}

} // namespace
