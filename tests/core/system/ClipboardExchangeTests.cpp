// The blocks in which texts and file lists travel between programs, and the
// text/uri-list form of file lists: what is written has the platform's layout,
// and blocks from other programs are read without leaving their bounds.

#include "core/system/ClipboardExchange.h"
#include "core/files/FileUrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::System;
using ExchangeBytes = std::vector<unsigned char>;

// Builds the 20-byte header that precedes the path list: the list offset in bytes 0 to 3 and the
// wide-character flag in bytes 16 to 19, both low byte first, with zeros between. An offset of 20
// becomes 14 00 00 00, meaning the list follows the header directly.
ExchangeBytes DropFilesHeader(std::uint32_t offset, std::uint32_t wide)
{
    ExchangeBytes block(20, 0);
    for (int i = 0; i < 4; ++i)
    {
        block[i] = static_cast<unsigned char>(offset >> (8 * i));
        block[16 + i] = static_cast<unsigned char>(wide >> (8 * i));
    }
    return block;
}

// Appends each unit low byte first, whatever the host's byte order: U+20AC becomes AC 20. No
// terminator is added, so callers append their own zeros or leave them out on purpose.
void AppendWideUnitsTo(ExchangeBytes& block, const std::u16string& text)
{
    for (char16_t unit : text)
    {
        block.push_back(static_cast<unsigned char>(unit & 0xFF));
        block.push_back(static_cast<unsigned char>(unit >> 8));
    }
}

TEST(FileDropBlock, OnePathHasTheHeaderTheWidePathAndTwoZeros)
{
    // n UTF-16 units (the euro sign is one, the emoji two): 24 + 2n bytes.
    const std::string path = "/d\xE2\x82\xAC/\xF0\x9F\x98\x80.txt";
    const std::u16string wide = u"/d\u20AC/\U0001F600.txt";
    const ExchangeBytes block = BuildFileDropBlock({path});
    // The path has 10 units, so the block is 20 header bytes, 20 path bytes and 4 zero bytes: 44
    // in all.
    ASSERT_EQ(block.size(), 24 + 2 * wide.size());
    ExchangeBytes expected = DropFilesHeader(20, 1);
    AppendWideUnitsTo(expected, wide);
    // Two 16-bit zeros: the first ends the path, the second ends the list.
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(block, expected);

    std::vector<std::string> paths;
    ASSERT_TRUE(ReadFileDropBlock(block.data(), int(block.size()), paths));
    EXPECT_EQ(paths, std::vector<std::string>{path});

    const ExchangeBytes two = BuildFileDropBlock({"/a", "/b c"});
    ASSERT_TRUE(ReadFileDropBlock(two.data(), int(two.size()), paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a", "/b c"}));
    // The last argument limits how many paths are returned. The vector still holds two from the
    // call before, so this also shows that it is replaced, not extended.
    ASSERT_TRUE(ReadFileDropBlock(two.data(), int(two.size()), paths, 1));
    EXPECT_EQ(paths, std::vector<std::string>{"/a"});

    // One unusable path refuses the whole block: "/a" is not written alone when an empty path
    // follows it. In the last entry the byte C3 lacks its continuation byte.
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{}, {""}, {"/a", ""}, {"/bad\xC3("}})
        EXPECT_TRUE(BuildFileDropBlock(refused).empty()) << refused.size();
}

TEST(FileDropBlock, ForeignBlocksAreReadInsideTheirBounds)
{
    // Blocks as other programs may write them, cut where a careless reader
    // would run past the end.
    ExchangeBytes narrow = DropFilesHeader(20, 0);
    for (char c : std::string("/old/caf\xE9.txt"))
        narrow.push_back(static_cast<unsigned char>(c));
    narrow.insert(narrow.end(), {0, '/', 'x', 0, 0});

    ExchangeBytes farList = DropFilesHeader(24, 1);
    // Filler between the header and the list; a reader that assumed offset 20 would take it for
    // path text.
    farList.insert(farList.end(), {9, 9, 9, 9});
    AppendWideUnitsTo(farList, u"/far");
    farList.insert(farList.end(), {0, 0, 0, 0});

    ExchangeBytes wideNoZero = DropFilesHeader(20, 1);
    AppendWideUnitsTo(wideNoZero, u"/cut");
    // Half a unit, which must be dropped without reading the byte that would complete it.
    wideNoZero.push_back('x'); // an odd last byte

    ExchangeBytes narrowNoZero = DropFilesHeader(20, 0);
    narrowNoZero.insert(narrowNoZero.end(), {'/', 'n'});

    ExchangeBytes badSurrogate = DropFilesHeader(20, 1);
    AppendWideUnitsTo(badSurrogate, u"/a");
    // 00 D8 is the high surrogate U+D800, followed by a zero unit instead of its low half. The
    // case expects no paths at all.
    badSurrogate.insert(badSurrogate.end(), {0x00, 0xD8, 0, 0, 0, 0});

    ExchangeBytes emptyList = DropFilesHeader(20, 1);
    emptyList.insert(emptyList.end(), {0, 0});

    const ExchangeBytes shortBlock(19, 0);
    // The offset equals the block size, so not even one byte of list remains.
    const ExchangeBytes offsetAtEnd = DropFilesHeader(20, 1);
    // Adding 20 to this offset in 32 bits wraps round to 4, and as a signed int it is -16, so a
    // bounds check done either way would let it through.
    ExchangeBytes offsetPast = DropFilesHeader(0xFFFFFFF0u, 1);
    offsetPast.insert(offsetPast.end(), {'/', 0, 0, 0});
    ExchangeBytes offsetInHeader = DropFilesHeader(4, 0);
    offsetInHeader.insert(offsetInHeader.end(), {0, 0});

    struct Case
    {
        const char* name;
        // A reference, so the blocks declared above must outlive the table.
        const ExchangeBytes& block;
        bool read;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"8-bit paths copied unchanged", narrow, true, {"/old/caf\xE9.txt", "/x"}},
        {"list offset past a longer header", farList, true, {"/far"}},
        {"wide path without zero ends at the end", wideNoZero, true, {"/cut"}},
        {"8-bit path without zero ends at the end", narrowNoZero, true, {"/n"}},
        {"empty list", emptyList, true, {}},
        {"unpaired surrogate", badSurrogate, false, {}},
        {"under 20 bytes", shortBlock, false, {}},
        {"offset at the end", offsetAtEnd, false, {}},
        {"offset past the end", offsetPast, false, {}},
        {"offset inside the header", offsetInHeader, false, {}},
    };
    for (const Case& c : cases)
    {
        // A copy of exactly the block's size, so that the sanitizer sees any read past it.
        const std::unique_ptr<unsigned char[]> exact(new unsigned char[c.block.size()]);
        std::copy(c.block.begin(), c.block.end(), exact.get());
        // The old entry must be gone after a failed read as well as a successful one.
        std::vector<std::string> paths{"stale"};
        EXPECT_EQ(ReadFileDropBlock(exact.get(), int(c.block.size()), paths), c.read) << c.name;
        EXPECT_EQ(paths, c.paths) << c.name;
    }
    std::vector<std::string> paths;
    // The size of 40 exceeds the header, so only the null pointer can cause the refusal.
    EXPECT_FALSE(ReadFileDropBlock(nullptr, 40, paths));
}

TEST(UnicodeTextBlock, TextKeepsItsCharactersAndForeignTextStaysInBounds)
{
    const char* texts[] = {"", "plain", "\xCE\xB1\xCE\xB2 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xE4\xB8\xAD"};
    for (const char* text : texts)
    {
        const ExchangeBytes block = BuildUnicodeTextBlock(text);
        std::u16string wide;
        // Rebuilds units from byte pairs; the i + 1 test keeps the loop from reading past an
        // odd-sized block.
        for (std::size_t i = 0; i + 1 < block.size(); i += 2)
            wide.push_back(char16_t(block[i] | block[i + 1] << 8));
        // Has to be an assertion that stops the test, because back() on an empty string is
        // undefined.
        ASSERT_FALSE(wide.empty());
        EXPECT_EQ(wide.back(), u'\0') << text;
        std::string back;
        ASSERT_TRUE(ReadUnicodeTextBlock(block.data(), int(block.size()), back)) << text;
        EXPECT_EQ(back, text);
    }
    EXPECT_TRUE(BuildUnicodeTextBlock("bad\xFF").empty());

    ExchangeBytes noZero;
    AppendWideUnitsTo(noZero, u"abc");
    noZero.push_back('d');
    std::string text;
    ASSERT_TRUE(ReadUnicodeTextBlock(noZero.data(), int(noZero.size()), text));
    EXPECT_EQ(text, "abc");
    // The low surrogate U+DC00 without a high half before it.
    const ExchangeBytes lone{0x00, 0xDC};
    EXPECT_FALSE(ReadUnicodeTextBlock(lone.data(), int(lone.size()), text));
    // Null with size 0 reads as empty text and succeeds, clearing what the variable held.
    EXPECT_TRUE(ReadUnicodeTextBlock(nullptr, 0, text));
    EXPECT_EQ(text, "");
}

TEST(FileUrls, PathsGoThroughUriListsBothWays)
{
    // Slashes stay as they are, while the space, '%' and ',' are escaped, and the two UTF-8 bytes
    // of the last character become two escapes, %C3%A9.
    const std::vector<std::string> paths{"/a.txt", "/with space/50%,x\xC3\xA9"};
    const std::string list = MakeUriList(paths);
    EXPECT_EQ(list, "file:///a.txt\r\nfile:///with%20space/50%25%2Cx%C3%A9\r\n");
    EXPECT_EQ(ParseUriList(list), paths);

    // What other programs write: LF endings, comments, other forms and schemes.
    const std::string foreign = "# copied\nfile://localhost/l\nfile:/short\nhttp://x/y\nfile://elsewhere/e\n"
                                "\nfile:///bad%2\nfile:///nul%00x\nfile:///ok%41\nFILE:///upper";
    // Four entries remain: the localhost form, the single-slash form, the one where %41 decodes to
    // 'A', and the upper-case scheme. The comment, the blank line, the http address, the other
    // host, the cut escape and the encoded zero byte are skipped without ending the list.
    EXPECT_EQ(ParseUriList(foreign), (std::vector<std::string>{"/l", "/short", "/okA", "/upper"}));
    // The length is explicit because the text contains a zero byte, where construction from a
    // plain pointer would stop: 9 + 1 + 1 + 2 + 9 = 22. The entry with the zero is dropped and the
    // next still read.
    EXPECT_EQ(ParseUriList(std::string("file:///a\0b\r\nfile:///c", 22)), std::vector<std::string>{"/c"});
    // A refused address must leave the output as it was.
    std::string path = "kept";
    EXPECT_FALSE(ParseFileUrl("file://", path));
    EXPECT_FALSE(ParseFileUrl("file:relative", path));
    EXPECT_EQ(path, "kept");
}

} // namespace
