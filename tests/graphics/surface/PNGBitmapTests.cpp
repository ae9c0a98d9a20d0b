// PNG files as premultiplied 32-bit bitmaps: the bytes of every colour type the
// decoder expands (RGBA, RGB, palette with and without tRNS, 16-bit and 1-bit
// grey, interlaced), the transparency report, and null with a logged reason for
// every file that must not load. The fixtures are written with libpng here.

#include "core/strings/Base64Decode.h"
#include "core/objects/MessageLog.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/PNGBitmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Graphics;
using Orvel::CoreUtilities::CMemMessageLog;
using Orvel::WinGdi::HBITMAP;

// One image as libpng writes it: rows packed as the colour type and depth say.
struct CImage
{
    int width = 0;
    int height = 0;
    int colour = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
};

CImage MakeImage(int width, int height, int colour, int depth)
{
    CImage image;
    image.width = width;
    image.height = height;
    image.colour = colour;
    image.depth = depth;
    return image;
}

std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + name;
}

bool WritePNG(const std::string& path, const CImage& image)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.depth, image.colour,
                 image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty())
        png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
    if (!image.paletteAlpha.empty())
        png_set_tRNS(png, info, image.paletteAlpha.data(), int(image.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    const std::size_t rowBytes = image.rows.size() / std::size_t(image.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < image.height; ++y)
        rows.push_back(const_cast<png_bytep>(image.rows.data()) + std::size_t(y) * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// A loaded bitmap's bytes (B', G', R', A per pixel, top row first).
struct CLoaded
{
    int width = 0;
    int height = 0;
    // Left true unless the loader writes it.
    bool hasTransparency = true;
    std::vector<std::uint8_t> bytes;
};

::testing::AssertionResult Load(const CImage& image, const std::string& name, CLoaded& loaded)
{
    const std::string path = TempPath(name);
    if (!WritePNG(path, image))
        return ::testing::AssertionFailure() << "fixture not written";
    HBITMAP bitmap = LoadPNGBitmap(path.c_str(), &loaded.hasTransparency);
    std::remove(path.c_str());
    if (bitmap == nullptr)
        return ::testing::AssertionFailure() << name << " did not load";
    const Orvel::Core::C2DSize size = GetBitmapSize(bitmap);
    loaded.width = size.width;
    loaded.height = size.height;
    const bool depth = GetBitmapBitsPerPixel(bitmap) == 32;
    const auto* bits = static_cast<const std::uint8_t*>(GetBitmapBits(bitmap));
    loaded.bytes.assign(bits, bits + std::size_t(size.width) * std::size_t(size.height) * 4);
    Orvel::WinGdi::DeleteObject(bitmap);
    if (!depth)
        return ::testing::AssertionFailure() << name << " is not a 32-bit bitmap";
    return ::testing::AssertionSuccess();
}

std::vector<std::uint8_t> Pixel(const CLoaded& loaded, int x, int y)
{
    const auto at = loaded.bytes.begin() + (std::ptrdiff_t(y) * loaded.width + x) * 4;
    return {at, at + 4};
}

using Bytes = std::vector<std::uint8_t>;

TEST(PNGBitmap, RGBAPixelsArePremultipliedWithRoundingIntoBGRAWords)
{
    // Row y, column x: colour (x, 255 - x, 200) at alpha y, every product of a
    // colour and an alpha once; the last row holds the documented example.
    CImage image = MakeImage(256, 257, PNG_COLOR_TYPE_RGBA, 8);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.rows.insert(image.rows.end(),
                              {std::uint8_t(x), std::uint8_t(255 - x), std::uint8_t(200), std::uint8_t(y)});
    for (int x = 0; x < 256; ++x)
        image.rows.insert(image.rows.end(), {200, 100, 50, 128});
    CLoaded loaded;
    ASSERT_TRUE(Load(image, "rgba.png", loaded));
    ASSERT_EQ(loaded.width, 256);
    ASSERT_EQ(loaded.height, 257);
    EXPECT_TRUE(loaded.hasTransparency);
    const auto premultiplied = [](int c, int a) { return std::uint8_t((c * a + 127) / 255); };
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(Pixel(loaded, x, y), (Bytes{premultiplied(200, y), premultiplied(255 - x, y),
                                                  premultiplied(x, y), std::uint8_t(y)}))
                << x << ", " << y;
    EXPECT_EQ(Pixel(loaded, 0, 256), (Bytes{25, 50, 100, 128}));
    EXPECT_EQ(Pixel(loaded, 0, 0), (Bytes{0, 0, 0, 0})) << "alpha 0 is all zero bytes";
}

TEST(PNGBitmap, OpaqueRGBKeepsItsColoursTopDownWithAlpha255)
{
    CImage image = MakeImage(3, 2, PNG_COLOR_TYPE_RGB, 8);
    image.rows = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    CLoaded loaded;
    ASSERT_TRUE(Load(image, "rgb.png", loaded));
    EXPECT_FALSE(loaded.hasTransparency);
    EXPECT_EQ(loaded.bytes, (Bytes{30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255,
                                   3,  2,  1,  255, 6,  5,  4,  255, 9,  8,  7,  255}));
}

TEST(PNGBitmap, PaletteAlphaComesFromTheTransparencyChunkOnly)
{
    CImage image = MakeImage(3, 1, PNG_COLOR_TYPE_PALETTE, 8);
    image.palette = {{200, 100, 50}, {0, 0, 255}, {9, 9, 9}};
    image.rows = {0, 1, 0};

    CLoaded plain;
    ASSERT_TRUE(Load(image, "palette.png", plain));
    EXPECT_FALSE(plain.hasTransparency);
    EXPECT_EQ(plain.bytes, (Bytes{50, 100, 200, 255, 255, 0, 0, 255, 50, 100, 200, 255}));

    image.paletteAlpha = {128, 255};
    CLoaded translucent;
    ASSERT_TRUE(Load(image, "palette-trns.png", translucent));
    EXPECT_TRUE(translucent.hasTransparency);
    EXPECT_EQ(translucent.bytes, (Bytes{25, 50, 100, 128, 255, 0, 0, 255, 25, 50, 100, 128}));

    // Only the unused entry 2 is clear: every pixel stays opaque.
    image.paletteAlpha = {255, 255, 0};
    CLoaded unused;
    ASSERT_TRUE(Load(image, "palette-unused.png", unused));
    EXPECT_FALSE(unused.hasTransparency);
}

TEST(PNGBitmap, SixteenBitAndOneBitGreyBecomeEqualEightBitComponents)
{
    // 16-bit: the high byte of each sample.
    CImage wide = MakeImage(2, 1, PNG_COLOR_TYPE_GRAY, 16);
    wide.rows = {0xAB, 0xCD, 0x12, 0x34};
    CLoaded sixteen;
    ASSERT_TRUE(Load(wide, "grey16.png", sixteen));
    EXPECT_FALSE(sixteen.hasTransparency);
    EXPECT_EQ(sixteen.bytes, (Bytes{0xAB, 0xAB, 0xAB, 255, 0x12, 0x12, 0x12, 255}));

    // 1-bit: nine pixels 1,0,1,1,0,0,0,1 | 1 packed high bit first.
    CImage narrow = MakeImage(9, 1, PNG_COLOR_TYPE_GRAY, 1);
    narrow.rows = {0b10110001, 0b10000000};
    CLoaded one;
    ASSERT_TRUE(Load(narrow, "grey1.png", one));
    const int expected[] = {1, 0, 1, 1, 0, 0, 0, 1, 1};
    for (int x = 0; x < 9; ++x)
    {
        const std::uint8_t v = expected[x] != 0 ? 255 : 0;
        EXPECT_EQ(Pixel(one, x, 0), (Bytes{v, v, v, 255})) << x;
    }
}

TEST(PNGBitmap, InterlacedImageLoadsToTheSamePixelsAsItsTwin)
{
    CImage image = MakeImage(13, 11, PNG_COLOR_TYPE_RGBA, 8);
    for (int i = 0; i < 13 * 11; ++i)
        image.rows.insert(image.rows.end(), {std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(255 - i),
                                             std::uint8_t(i % 3 == 0 ? 255 : i)});
    CLoaded progressive;
    CLoaded plain;
    ASSERT_TRUE(Load(image, "plain.png", plain));
    image.interlaced = true;
    ASSERT_TRUE(Load(image, "interlaced.png", progressive));
    EXPECT_EQ(progressive.bytes, plain.bytes);
    EXPECT_EQ(progressive.hasTransparency, plain.hasTransparency);
    EXPECT_TRUE(plain.hasTransparency);
}

// Big-endian 32-bit value.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.insert(out.end(),
               {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A signature and a well-formed IHDR (valid CRC) for an 8-bit RGBA image of
// the given size, then an IDAT chunk of a few bytes: what a crafted file
// claiming a huge image looks like.
std::vector<std::uint8_t> CraftedHeader(std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto chunk = [&file](const char* type, const std::vector<std::uint8_t>& body)
    {
        Put32(file, std::uint32_t(body.size()));
        const std::size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), body.begin(), body.end());
        Put32(file, Crc32(file.data() + start, file.size() - start));
    };
    std::vector<std::uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00});
    return file;
}

// Found by fuzzing, with its chunk CRCs made to match as the fuzz target
// does: 64 bytes claiming 17920 x 16386 palette pixels.
constexpr const char* kFuzzedHugePalette =
    "iVBORw0KGgoAAAANSUhEUgAARgAAAEACCAMAAAA7a4v+AAAACVBMVEXIZDEA/2D/EoAAX7+mABEAD0lEQVRCgg==";

std::vector<std::uint8_t> Base64(const char* text)
{
    std::vector<std::uint8_t> bytes(Orvel::Core::Base64DecodedSize(text, std::strlen(text)));
    bytes.resize(Orvel::Core::Base64DecodeInto(bytes.data(), text));
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(PNGBitmap, FilesThatMustNotLoadGiveNullAndALoggedReason)
{
    CImage image = MakeImage(64, 64, PNG_COLOR_TYPE_RGB, 8);
    for (int i = 0; i < 64 * 64 * 3; ++i)
        image.rows.push_back(std::uint8_t(i * 31 + i / 7));
    const std::string whole = TempPath("whole.png");
    ASSERT_TRUE(WritePNG(whole, image));
    std::ifstream in(whole, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), 100u);
    // Wide enough that its size in words outgrows a short string's own buffer:
    // an error inside its pixels jumps back past whatever the decoder holds,
    // and must leave nothing allocated behind.
    CImage wide = MakeImage(1000, 10, PNG_COLOR_TYPE_RGB, 8);
    for (int i = 0; i < 1000 * 10 * 3; ++i)
        wide.rows.push_back(std::uint8_t(i * 131 + i / 13));
    const std::string widePath = TempPath("wide-whole.png");
    ASSERT_TRUE(WritePNG(widePath, wide));
    std::ifstream wideIn(widePath, std::ios::binary);
    const std::vector<std::uint8_t> wideBytes{std::istreambuf_iterator<char>(wideIn), {}};
    std::remove(widePath.c_str());

    struct CCase
    {
        const char* name;
        std::vector<std::uint8_t> content;
        // Part of the logged message that says why.
        const char* reason;
    };
    const CCase cases[] = {
        {"text.png", {'h', 'e', 'l', 'l', 'o', ' ', 'P', 'N', 'G', '\n'}, "not a PNG file"},
        {"short.png", {0x89, 'P', 'N'}, "not a PNG file"},
        {"truncated.png", {bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)}, "ends inside"},
        {"cut-wide.png", {wideBytes.begin(), wideBytes.begin() + std::ptrdiff_t(wideBytes.size() / 2)},
         "ends inside"},
        {"wide.png", CraftedHeader(kMaxPNGBitmapSide + 1, 1), "larger than bitmaps may be"},
        {"tall.png", CraftedHeader(1, 40000), "larger than bitmaps may be"},
        {"both.png", CraftedHeader(30000, 20000), "larger than bitmaps may be"},
        // Each side allowed, but more pixels than kMaxPNGBitmapPixels.
        {"huge.png", CraftedHeader(kMaxPNGBitmapSide, 4097), "larger than bitmaps may be"},
        {"product.png", CraftedHeader(0xFFFFFFFF / 4, 0xFFFFFFFF / 4), ""},
        // Within the bounds, but a few bytes cannot inflate to 64 MiB of pixels.
        {"claims.png", CraftedHeader(4096, 4096), "too short for an image of 4096 x 4096 pixels"},
        {"fuzzed.png", Base64(kFuzzedHugePalette), "an image of 17920 x 16386 pixels is larger"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath(c.name);
        WriteBytes(path, c.content);
        CMemMessageLog log;
        bool hasTransparency = true;
        EXPECT_EQ(LoadPNGBitmap(path.c_str(), &hasTransparency, &log), nullptr);
        EXPECT_TRUE(hasTransparency) << "left alone without a bitmap";
        ASSERT_GE(log.GetLevelCount(0), 1);
        EXPECT_NE(std::string(log.GetText(0)).find(c.reason), std::string::npos) << log.GetText(0);
        EXPECT_EQ(std::string(log.GetText(0)).rfind(path, 0), 0u) << "names the file";

        CMemMessageLog memoryLog;
        EXPECT_EQ(DecodePNGBitmap(c.content.data(), c.content.size(), nullptr, &memoryLog), nullptr);
        EXPECT_GE(memoryLog.GetLevelCount(0), 1);
        std::remove(path.c_str());
    }

    CMemMessageLog log;
    EXPECT_EQ(LoadPNGBitmap(TempPath("no-such-file.png").c_str(), nullptr, &log), nullptr);
    EXPECT_EQ(LoadPNGBitmap("", nullptr, &log), nullptr);
    EXPECT_EQ(LoadPNGBitmap(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.GetLevelCount(0), 2);

    // The whole file loads, from the file and from memory alike.
    bool hasTransparency = true;
    HBITMAP fromFile = LoadPNGBitmap(whole.c_str(), &hasTransparency);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_FALSE(hasTransparency);
    HBITMAP fromMemory = DecodePNGBitmap(bytes.data(), bytes.size(), nullptr);
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(0, std::memcmp(GetBitmapBits(fromFile), GetBitmapBits(fromMemory), 64 * 64 * 4));
    Orvel::WinGdi::DeleteObject(fromFile);
    Orvel::WinGdi::DeleteObject(fromMemory);
    std::remove(whole.c_str());
}

// The bound on what a file's data can fill must not refuse a real file that
// compresses about as well as deflate can: 2048 x 2048 pixels of one-bit zeros.
TEST(PNGBitmap, AnImageThatCompressesAsFarAsDeflateGoesStillLoads)
{
    CImage image = MakeImage(2048, 2048, PNG_COLOR_TYPE_GRAY, 1);
    image.rows.assign(2048 * 2048 / 8, 0);
    const std::string path = TempPath("zeros.png");
    ASSERT_TRUE(WritePNG(path, image));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::remove(path.c_str());
    ASSERT_LT(bytes.size(), image.rows.size() / 500) << "packs beyond 500:1";

    CMemMessageLog log;
    HBITMAP bitmap = DecodePNGBitmap(bytes.data(), bytes.size(), nullptr, &log);
    ASSERT_NE(bitmap, nullptr) << (log.GetCount() > 0 ? log.GetText(0) : "");
    EXPECT_EQ(GetBitmapSize(bitmap).width, 2048);
    Orvel::WinGdi::DeleteObject(bitmap);
}

} // namespace
