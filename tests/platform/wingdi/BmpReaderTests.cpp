/*
 * Feeds ReadBmp with BMP files assembled in memory and checks either the bitmap it returns or its
 * refusal. SBmp holds the fields of a file and Bytes lays them out without checking them, so a
 * test can build broken files as readily as sound ones. Good bitmaps are examined through Pixel,
 * Info or their raw bits; bad input must give null. The last test goes through the file system and
 * LoadImageW instead. A bitmap that comes back belongs to the test, which has to delete it.
 */
#include "platform/wingdi/BmpReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Orvel::WinGdi;

namespace
{

// A BMP file built byte by byte, so each test states exactly what the file holds.
struct SBmp
{
    std::int32_t width = 2;
    std::int32_t height = 2;
    int bpp = 24;
    std::uint32_t compression = BI_RGB;
    std::vector<std::uint32_t> palette; // 0x00RRGGBB
    std::vector<std::uint32_t> masks;   // after a 40-byte header
    std::vector<std::uint8_t> pixels;   // rows as stored, padded by the test

    // Writes the 14-byte file header, the 40-byte info header, the masks, the palette and the
    // pixels, in that order. Sizes and offsets are computed from the vectors, while width, height
    // and depth are taken as given and may contradict them.
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> out;
        // BMP numbers are little-endian: the low byte goes first, and u32 sends its low half first
        // through u16.
        auto u16 = [&](std::uint32_t v)
        { out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8)); };
        auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
        // Masks and palette entries take 4 bytes each. TwoByTwo24 has neither, so its pixels start
        // at 54 and the file is 54 + 16 = 70 bytes long.
        const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(masks.size() + palette.size());
        out.push_back('B'), out.push_back('M');
        u32(offset + std::uint32_t(pixels.size()));
        u32(0);
        u32(offset);
        u32(40), u32(std::uint32_t(width)), u32(std::uint32_t(height)), u16(1), u16(std::uint32_t(bpp));
        u32(compression), u32(std::uint32_t(pixels.size())), u32(2835), u32(2835),
            u32(std::uint32_t(palette.size())), u32(0);
        for (std::uint32_t m : masks)
            u32(m);
        // An entry 0x00RRGGBB written low byte first comes out as blue, green, red, zero, which is
        // the order a BMP palette uses.
        for (std::uint32_t c : palette)
            u32(c);
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

// Selects the bitmap into a temporary DC to read one pixel, so it must not be selected in another
// DC at the time. A COLORREF holds red in its low byte; the result is turned round to 0x00RRGGBB
// to match the tables in the tests.
std::uint32_t Pixel(HBITMAP bitmap, int x, int y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const COLORREF c = GetPixel(dc, x, y);
    // The bitmap has to leave the DC again, or the next Pixel call and the final DeleteObject
    // would be refused.
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::uint32_t(GetRValue(c)) << 16 | std::uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

BITMAP Info(HBITMAP bitmap)
{
    BITMAP info;
    EXPECT_EQ(int(sizeof info), GetObject(bitmap, sizeof info, &info));
    return info;
}

// 2 × 2, 24 bits, bottom-up as most files are: the first stored row is the bottom one.
SBmp TwoByTwo24()
{
    SBmp bmp;
    // Pixels are stored blue, green, red. A row of two takes 6 bytes and is padded to 8, as rows
    // end on a multiple of 4 bytes.
    bmp.pixels = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,  // bottom: red, green
                  0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, 0, 0}; // top: blue, (0x30, 0x20, 0x10)
    return bmp;
}

TEST(BmpReader, ReadsEachDepthIntoTopDownRows)
{
    SBmp b24 = TwoByTwo24();

    SBmp b32;
    b32.bpp = 32;
    // With the default width of 2 this is a single row. Its first pixel, 00 64 FF 80, reads as
    // 0xFF6400; the fourth byte does not show in the colour.
    b32.height = -1; // top-down file
    b32.pixels = {0x00, 0x64, 0xFF, 0x80, 0x01, 0x02, 0x03, 0x04};

    SBmp b8;
    b8.bpp = 8;
    b8.height = 1;
    b8.palette = {0x000000, 0x112233, 0xABCDEF};
    // Two indices and two bytes of padding: entry 2, then entry 1.
    b8.pixels = {2, 1, 0, 0};

    SBmp b4;
    b4.bpp = 4;
    b4.height = 1;
    b4.width = 3;
    b4.palette = {0x000000, 0xFF0000, 0x00FF00};
    // The high half of a byte is the left pixel, so 0x12 gives entries 1 and 2, and the next
    // byte's high half gives entry 0.
    b4.pixels = {0x12, 0x00, 0, 0};

    SBmp b1;
    b1.bpp = 1;
    b1.width = 3;
    b1.height = 1;
    b1.palette = {0x000000, 0xFFFFFF};
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000, so three pixels read white, black,
    // white.
    b1.pixels = {0xA0, 0, 0, 0};

    SBmp b565;
    b565.bpp = 16;
    b565.height = 1;
    b565.compression = BI_BITFIELDS;
    b565.masks = {0xF800, 0x07E0, 0x001F};
    // The words are 0xF800 and 0x07E0 with the low byte first. Full green is expected back as
    // 0xF8, five bits shifted up by three, and not as the 0xFC that six bits would give.
    b565.pixels = {0x00, 0xF8, 0xE0, 0x07}; // pure red, pure green

    struct Case
    {
        const char* name;
        SBmp bmp;
        // The depth of the bitmap made, not of the file: 4-bit files are expected to come back
        // with 8 bits per pixel.
        int depth;
        std::vector<std::uint32_t> rgb; // row by row, top first
    };
    const Case cases[] = {
        {"24-bit bottom-up", b24, 24, {0x0000FF, 0x302010, 0xFF0000, 0x00FF00}},
        {"32-bit top-down", b32, 32, {0xFF6400, 0x030201}},
        {"8-bit palette", b8, 8, {0xABCDEF, 0x112233}},
        {"4-bit palette", b4, 8, {0xFF0000, 0x00FF00, 0x000000}},
        {"1-bit", b1, 1, {0xFFFFFF, 0x000000, 0xFFFFFF}},
        {"16-bit 5-6-5 fields", b565, 16, {0xF80000, 0x00F800}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = c.bmp.Bytes();
        HBITMAP bitmap = ReadBmp(bytes.data(), bytes.size());
        ASSERT_NE(nullptr, bitmap);
        const BITMAP info = Info(bitmap);
        EXPECT_EQ(c.depth, info.bmBitsPixel);
        EXPECT_NE(nullptr, info.bmBits);
        // The index runs along the rows from the top: with a width of 2, entry 3 is pixel (1, 1).
        for (std::size_t i = 0; i < c.rgb.size(); ++i)
            EXPECT_EQ(c.rgb[i], Pixel(bitmap, int(i % info.bmWidth), int(i / info.bmWidth))) << "pixel " << i;
        // Deletion also confirms that no DC still holds the bitmap.
        EXPECT_TRUE(DeleteObject(bitmap));
    }
}

TEST(BmpReader, KeepsTheAlphaByteOf32BitPixels)
{
    SBmp bmp;
    bmp.bpp = 32;
    bmp.width = 1;
    bmp.height = 1;
    bmp.pixels = {0x00, 0x64, 0xFF, 0x80};
    const auto bytes = bmp.Bytes();
    HBITMAP bitmap = ReadBmp(bytes.data(), bytes.size());
    ASSERT_NE(nullptr, bitmap);
    std::uint32_t word;
    // Pixel drops the alpha byte, so this test reads the stored word itself. The bytes 00 64 FF 80
    // form 0x80FF6400 on a little-endian machine.
    std::memcpy(&word, Info(bitmap).bmBits, 4);
    EXPECT_EQ(0x80FF6400u, word);
    DeleteObject(bitmap);
}

TEST(BmpReader, RefusesMalformedFiles)
{
    const std::vector<std::uint8_t> good = TwoByTwo24().Bytes();
    // Overwrites bytes of the good file in place, without changing its length. The offsets used
    // below are 0 for the magic, 10 for the pixel offset, 14 for the info header's size, 26 for
    // the planes and 28 for the depth.
    auto patched = [&](std::size_t at, std::vector<std::uint8_t> with)
    {
        std::vector<std::uint8_t> bytes = good;
        std::copy(with.begin(), with.end(), bytes.begin() + std::ptrdiff_t(at));
        return bytes;
    };
    // Changes the fields before the file is laid out, so the offset and file size still agree with
    // the palette, masks and pixels.
    auto bmp = [](auto change)
    {
        SBmp b = TwoByTwo24();
        change(b);
        return b.Bytes();
    };
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"file header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 14)},
        {"info header cut", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"wrong magic", patched(0, {'M', 'B'})},
        {"unknown header size", patched(14, {41, 0, 0, 0})},
        {"header size past the end", patched(14, {124, 0, 0, 0})},
        {"pixel offset inside the headers", patched(10, {20, 0, 0, 0})},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"pixel data one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"zero width", bmp([](SBmp& b) { b.width = 0; })},
        {"side above 32767", bmp([](SBmp& b) { b.width = 32768; })},
        {"most negative height", bmp([](SBmp& b) { b.height = INT32_MIN; })},
        // 32767 × 32767 × 32 bits would need 4 GiB: refused as truncated, nothing allocated.
        {"huge image, tiny file", bmp(
                                      [](SBmp& b)
                                      {
                                          b.width = 32767;
                                          b.height = 32767;
                                          b.bpp = 32;
                                      })},
        {"two planes", patched(26, {2, 0})},
        {"unsupported depth", patched(28, {2, 0})},
        {"run-length compression", bmp(
                                       [](SBmp& b)
                                       {
                                           b.bpp = 8;
                                           b.compression = 1;
                                           b.palette = {0, 0};
                                       })},
        {"more colours than the depth holds", bmp(
                                                  [](SBmp& b)
                                                  {
                                                      // One bit can address two colours, so a third
                                                      // palette entry must be refused.
                                                      b.bpp = 1;
                                                      b.palette.assign(3, 0);
                                                  })},
        {"scattered colour mask", bmp(
                                      [](SBmp& b)
                                      {
                                          b.bpp = 32;
                                          b.compression = BI_BITFIELDS;
                                          // The red mask covers bits 12-15 and 20-23 with a gap
                                          // between them; it also shares bits 12-15 with the green
                                          // one.
                                          b.masks = {0x00F0F000, 0x0000FF00, 0x000000FF};
                                          // Enough pixel data for 2 x 2 at 4 bytes each, so the
                                          // file cannot be refused for being short.
                                          b.pixels.assign(16, 0);
                                      })},
    };
    // The count is taken before the first read and compared after the last, so a bitmap created
    // and then abandoned on any refusal path shows up as a difference.
    const std::size_t before = GetGdiObjectCount();
    for (const Case& c : cases)
        EXPECT_EQ(nullptr, ReadBmp(c.bytes.data(), c.bytes.size())) << c.name;
    EXPECT_EQ(before, GetGdiObjectCount());
}

// The file is 14 + 40 + 8 + 8 = 70 bytes, so lengths 0 to 69 are tried. The last byte is row
// padding, which means even a cut that loses no pixel is refused. The whole file also shows that
// an 8-bit palette may have fewer than 256 entries.
TEST(BmpReader, EveryCutOfAFileIsRefusedAndOnlyTheWholeFileReads)
{
    SBmp bmp;
    bmp.bpp = 8;
    bmp.width = 3;
    bmp.height = 2;
    bmp.palette = {0x000000, 0xFFFFFF};
    bmp.pixels = {0, 1, 0, 0, 1, 0, 1, 0};
    const auto bytes = bmp.Bytes();
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_EQ(nullptr, ReadBmp(bytes.data(), length)) << "cut at " << length;
    HBITMAP whole = ReadBmp(bytes.data(), bytes.size());
    EXPECT_NE(nullptr, whole);
    DeleteObject(whole);
}

TEST(BmpReader, LoadImageReadsAFileByItsUtf16Path)
{
    // The file is created under the UTF-8 bytes of the name, C3 A9, and opened below through
    // U+00E9, so the load succeeds only if the path is converted properly.
    const std::string path = testing::TempDir() + "wingdi-\xC3\xA9.bmp";
    const auto bytes = TwoByTwo24().Bytes();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    std::u16string wide;
    // Widening byte by byte is right for ASCII only, so the temporary directory's path has to be
    // plain ASCII.
    for (char c : testing::TempDir() + "wingdi-")
        wide.push_back(char16_t(static_cast<unsigned char>(c)));
    wide += u"\u00E9.bmp";

    HGDIOBJ loaded =
        LoadImageW(nullptr, wide.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(nullptr, loaded);
    // The top left pixel is blue, which also shows that the bottom-up rows were turned over.
    EXPECT_EQ(0x0000FFu, Pixel(static_cast<HBITMAP>(loaded), 0, 0));
    DeleteObject(loaded);
    EXPECT_EQ(nullptr, LoadImageW(nullptr, u"/nonexistent/x.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    std::remove(path.c_str());
}

} // namespace
