/*
 * Checks the path helpers on plain text, mostly with tables of input and expected output; no test
 * creates a file or folder. Most helpers edit a path in place, so a row builds a fresh vector or
 * buffer, makes the call and compares the whole text afterwards, often together with the returned
 * flag. The helpers that read parts of a path return a new array instead, which the test takes
 * over and frees. The tests share no state and can run in any order.
 */
#include "core/files/Paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Orvel::Core;

namespace
{

// Builds the string from the stored length, not up to the first null character, so stray
// characters after a terminator would show up as a mismatch.
std::string Text(const TDynamicVector<char>& path)
{
    return std::string(path.GetString(), static_cast<size_t>(path.GetLength()));
}

// Takes ownership of an array that must come from new[], because the holder releases it with
// delete[]. Null turns into "<null>", which no row expects, so a getter that returned null instead
// of an empty string would fail.
std::string Take(char* owned)
{
    std::unique_ptr<char[]> holder(owned);
    return holder ? std::string(holder.get()) : std::string("<null>");
}

struct PathCase
{
    const char* input;
    const char* expected;
};

} // namespace

TEST(NormalizePath, KeepsTheRootAndResolvesDots)
{
    // In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it
    // is kept and gives "../b". After a leading separator such a ".." is dropped instead. A path
    // that cancels out completely becomes empty, not ".". "C:" is treated as an ordinary
    // component.
    const PathCase cases[] = {
        {"", ""},
        {"/", "/"},
        {"///", "/"},
        {"\\", "/"},
        {"/dir/file", "/dir/file"},
        {"/dir/f.txt", "/dir/f.txt"},
        {"//a//b/", "/a/b"},
        {"a//b", "a/b"},
        {"a\\b\\\\c\\", "a/b/c"},
        {"\\data\\skins\\x.xml", "/data/skins/x.xml"},
        {"a/./b/../c/", "a/c"},
        {"./a/.", "a"},
        {"a/..", ""},
        {".", ""},
        // Never above the root.
        {"/..", "/"},
        {"/../x", "/x"},
        {"/a/../../x", "/x"},
        // Relative paths keep what they cannot resolve.
        {"..", ".."},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {"a/b/../../..", ".."},
        {"C:/x/../y", "C:/y"},
        {"..a/b..", "..a/b.."},
    };
    for (const PathCase& c : cases)
    {
        TDynamicVector<char> path(c.input);
        NormalizePath(path);
        EXPECT_EQ(Text(path), c.expected) << "input: " << c.input;
    }
}

TEST(IsAbsolutePath, OnlyALeadingSeparatorMakesAPathAbsolute)
{
    EXPECT_TRUE(IsAbsolutePath(TDynamicVector<char>("/")));
    EXPECT_TRUE(IsAbsolutePath(TDynamicVector<char>("/a")));
    EXPECT_TRUE(IsAbsolutePath(TDynamicVector<char>("\\a")));
    // A drive prefix does not count as a root here, so such a path would be joined to a base like
    // any relative one.
    EXPECT_FALSE(IsAbsolutePath(TDynamicVector<char>("C:/x")));
    EXPECT_FALSE(IsAbsolutePath(TDynamicVector<char>("a/b")));
    EXPECT_FALSE(IsAbsolutePath(TDynamicVector<char>("")));
    EXPECT_FALSE(IsAbsolutePath(TDynamicVector<char>()));
}

TEST(MakePathAbsolute, JoinsRelativePathsToTheNormalisedBase)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
        bool result;
    };
    // The flag tells whether the path was relative, not whether a base was added: "x" with an
    // empty or null base still returns true. An absolute path returns false but is normalised all
    // the same, so "/etc//x/" becomes "/etc/x".
    const Case cases[] = {
        {"skins/x.xml", "/home/u/data/", "/home/u/data/skins/x.xml", true},
        {"./skins\\x.xml", "\\home\\u", "/home/u/skins/x.xml", true},
        {"x", "/", "/x", true},
        // The join is not normalised again.
        {"../x", "/a/b", "/a/b/../x", true},
        {"x", "", "x", true},
        {"x", nullptr, "x", true},
        {"/etc//x/", "/home", "/etc/x", false},
        {"\\etc\\x", "/home", "/etc/x", false},
    };
    for (const Case& c : cases)
    {
        TDynamicVector<char> path(c.path);
        EXPECT_EQ(MakePathAbsolute(path, c.base), c.result) << c.path;
        EXPECT_EQ(Text(path), c.expected) << c.path;
    }
}

TEST(MakePathRelative, StripsTheBaseFolderCaseSensitively)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
        bool result;
    };
    // False has two meanings. A path outside the base keeps its full, normalised text, while a
    // path equal to the base becomes empty. The match must end at a component boundary, so
    // "/Database/x" is not inside "/Data". A base of "." normalises to nothing and behaves like an
    // empty one.
    const Case cases[] = {
        {"/Data/Skins/x.xml", "/Data", "Skins/x.xml", true},
        {"/Data/Skins/x.xml", "/Data/", "Skins/x.xml", true},
        {"\\Data\\.\\Skins\\x.xml", "\\Data\\", "Skins/x.xml", true},
        {"/Data/Skins/x.xml", "/data", "/Data/Skins/x.xml", false},
        {"/Data", "/Data/", "", false},
        {"/Data/", "/Data", "", false},
        {"/Database/x", "/Data", "/Database/x", false},
        {"/a/b", "/", "a/b", true},
        {"/", "/", "", false},
        {"a/b/c", "a", "b/c", true},
        {"//Data//x", "/Data", "x", true},
        {"/Data/x", "", "/Data/x", false},
        {"/Data//x", nullptr, "/Data/x", false},
        {"/Data/x", ".", "/Data/x", false},
    };
    for (const Case& c : cases)
    {
        TDynamicVector<char> path(c.path);
        EXPECT_EQ(MakePathRelative(path, c.base), c.result) << c.path << " to " << (c.base ? c.base : "(null)");
        EXPECT_EQ(Text(path), c.expected) << c.path << " to " << (c.base ? c.base : "(null)");
    }
}

TEST(MakeParentPath, StopsAtTheRootAndClimbsRelativePaths)
{
    // The path is normalised first, then loses its last component. A single relative component
    // gets "/.." appended instead, and ".." grows to "../..". Climbing an absolute path therefore
    // settles at "/", but a relative one never settles, so a loop that waits for the text to stop
    // changing would not end.
    const PathCase cases[] = {
        {"/a/b", "/a"},
        {"/a/b/", "/a"},
        {"/a", "/"},
        {"/", "/"},
        {"/..", "/"},
        {"a/b", "a"},
        {"a", "a/.."},
        {"", ".."},
        {"../x", ".."},
        {"..", "../.."},
        {"../..", "../../.."},
        {"\\a\\b\\c", "/a/b"},
    };
    for (const PathCase& c : cases)
    {
        TDynamicVector<char> path(c.input);
        MakeParentPath(path);
        EXPECT_EQ(Text(path), c.expected) << "input: " << c.input;
    }
}

TEST(PathJoining, AddsOneSeparatorOnlyWhereNeeded)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* withComponent;
        const char* withSeparator;
        const char* trimmed;
    };
    // Neither append function normalises: "a\\" already ends in a separator and keeps it. An empty
    // path gets no separator, since that would turn the relative "b" into the absolute "/b".
    // Trimming leaves one separator of "///" so that the root survives.
    const Case cases[] = {
        {"/a", "b.txt", "/a/b.txt", "/a/", "/a"},
        {"/a/", "b", "/a/b", "/a/", "/a"},
        {"a\\", "b", "a\\b", "a\\", "a"},
        {"", "b", "b", "", ""},
        {"/", "b", "/b", "/", "/"},
        {"///", "b", "///b", "///", "/"},
        {"/a//\\", "b", "/a//\\b", "/a//\\", "/a"},
        {"a", nullptr, "a/", "a/", "a"},
    };
    for (const Case& c : cases)
    {
        TDynamicVector<char> joined(c.path);
        AppendPathComponent(joined, c.name);
        EXPECT_EQ(Text(joined), c.withComponent) << c.path;

        TDynamicVector<char> separated(c.path);
        AppendPathSeparator(separated);
        EXPECT_EQ(Text(separated), c.withSeparator) << c.path;

        TDynamicVector<char> trimmed(c.path);
        TrimTrailingSeparators(trimmed);
        EXPECT_EQ(Text(trimmed), c.trimmed) << c.path;
    }
}

TEST(PathJoining, ToForwardSlashesTurnsEveryBackslash)
{
    // Only the character changes. The trailing separator stays, unlike with NormalizePath.
    TDynamicVector<char> path("\\a\\b/c\\");
    ToForwardSlashes(path);
    EXPECT_EQ(Text(path), "/a/b/c/");

    TDynamicVector<char> empty;
    ToForwardSlashes(empty);
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST(PathParts, ReadTheLastComponent)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* fileName;
        const char* fileTitle;
        const char* directory;
    };
    // For "/a/b/x.txt", directory, title and extension put together give the path again. That
    // fails with trailing separators: "/a/dir.d//" still yields the name "dir.d" and title "dir",
    // but has no extension and its directory is the whole text. In ".hidden" the leading dot
    // starts the extension, which leaves the title empty.
    const Case cases[] = {
        {"/a/b/x.txt", ".txt", "x.txt", "x", "/a/b/"},
        {"x.tar.gz", ".gz", "x.tar.gz", "x.tar", ""},
        {"/a.b/c", "", "c", "c", "/a.b/"},
        {"C:\\a.b\\c", "", "c", "c", "C:\\a.b\\"},
        {"/a/dir/", "", "dir", "dir", "/a/dir/"},
        {"/a/dir.d//", "", "dir.d", "dir", "/a/dir.d//"},
        {"/x", "", "x", "x", "/"},
        {"/", "", "", "", "/"},
        {"//\\", "", "", "", "//\\"},
        {"name.", ".", "name.", "name", ""},
        {".hidden", ".hidden", ".hidden", "", ""},
        {"", "", "", "", ""},
        {nullptr, "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        const char* label = c.path ? c.path : "(null)";
        EXPECT_EQ(Take(GetPathExtension(c.path)), c.extension) << label;
        EXPECT_EQ(Take(GetPathFileName(c.path)), c.fileName) << label;
        EXPECT_EQ(Take(GetPathFileTitle(c.path)), c.fileTitle) << label;
        EXPECT_EQ(Take(GetPathDirectory(c.path)), c.directory) << label;
    }
}

TEST(PathParts, InsertBeforeExtensionUsesTheLastDotOfTheLastComponent)
{
    // Without a dot in the last component nothing is inserted, not even at the end, so "name"
    // comes back unchanged. A caller that needs a distinct name must handle that case itself.
    const PathCase cases[] = {
        {"/p/preset.xml", "/p/preset (2).xml"},
        {"x.tar.gz", "x.tar (2).gz"},
        {"/a.b/c", "/a.b/c"},
        {"C:\\a.b\\c", "C:\\a.b\\c"},
        {"name", "name"},
        {"", ""},
    };
    for (const PathCase& c : cases)
    {
        TDynamicVector<char> path(c.input);
        InsertBeforeExtension(path, " (2)");
        EXPECT_EQ(Text(path), c.expected) << "input: " << c.input;
    }
}

TEST(SanitizeFileName, ReplacesTheNineReservedCharacters)
{
    struct Case
    {
        const char* name;
        char replacement;
        const char* expected;
        bool result;
    };
    // The result is true when at least one character other than the replacement remains. "__"
    // therefore fails although nothing was replaced in it. A '\0' replacement cuts the name at the
    // first reserved character: "ab:cd" becomes "ab", and ":cd" becomes empty and fails.
    const Case cases[] = {
        {"a/b", '_', "a_b", true},
        {"\\/\"*?<>:|", '-', "---------", false},
        {"?:?", '_', "___", false},
        {"x\\y/z\"w*v?u<t>s:r|q", '_', "x_y_z_w_v_u_t_s_r_q", true},
        {"plain name.xml", '_', "plain name.xml", true},
        {"__", '_', "__", false},
        {"ab:cd", '\0', "ab", true},
        {":cd", '\0', "", false},
        {"", '_', "", false},
    };
    for (const Case& c : cases)
    {
        // Replacement is one character for one, so the name never outgrows its buffer. The copy
        // below does not check the size, so a row's name must stay below 64 characters to leave
        // room for the terminator.
        char buffer[64];
        std::strcpy(buffer, c.name);
        EXPECT_EQ(SanitizeFileName(buffer, c.replacement), c.result) << c.name;
        EXPECT_STREQ(buffer, c.expected) << c.name;
    }
    EXPECT_FALSE(SanitizeFileName(nullptr, '_'));
}
