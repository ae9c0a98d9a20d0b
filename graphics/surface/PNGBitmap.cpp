#include "graphics/surface/PNGBitmap.h"

#include "graphics/surface/CairoGdi.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Orvel::Graphics
{

using namespace WinGdi;

namespace
{

// Where libpng's reads come from: an open file or bytes in memory.
struct CPNGSource
{
    std::FILE* file = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;

    // Bytes not read yet (for a file, up to its end now).
    std::uint64_t Remaining() const
    {
        if (file == nullptr)
            return size - position;
        const long at = std::ftell(file);
        if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
            return UINT64_MAX;
        const long end = std::ftell(file);
        std::fseek(file, at, SEEK_SET);
        return end >= at ? std::uint64_t(end - at) : 0;
    }
};

// Deflate codes a run of 258 bytes in 2 bits at best: compressed data inflate
// to at most this many times their size.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// Everything a decoding holds, outside the frame that libpng's errors jump
// back to, so that the jump skips no destructor and the caller releases
// whatever was made.
struct CPNGDecoding
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    HBITMAP bitmap = nullptr;
    std::vector<png_bytep> rows;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Names the input in messages.
    std::string name;
    Core::IMessageLog* log = nullptr;
};

void Report(const CPNGDecoding& decoding, int level, const char* text)
{
    if (decoding.log == nullptr)
        return;
    const std::string line = decoding.name + ": " + (text != nullptr ? text : "");
    decoding.log->LogMessage(level, line.c_str(), level == 0 ? 0 : 1);
}

// "<before><width> x <height> pixels<after>"; made here, so that no string
// lives in the frame that libpng's errors jump back to.
void ReportSize(const CPNGDecoding& decoding, const char* before, std::uint32_t width, std::uint32_t height,
                const char* after)
{
    const std::string text =
        before + std::to_string(width) + " x " + std::to_string(height) + " pixels" + after;
    Report(decoding, 0, text.c_str());
}

// libpng's errors go to the log and back to the decoding, never to the
// standard streams and never to abort().
[[noreturn]] void OnPNGError(png_structp png, png_const_charp message)
{
    Report(*static_cast<CPNGDecoding*>(png_get_error_ptr(png)), 0, message);
    png_longjmp(png, 1);
}

void OnPNGWarning(png_structp png, png_const_charp message)
{
    Report(*static_cast<CPNGDecoding*>(png_get_error_ptr(png)), 1, message);
}

void ReadFromFile(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<CPNGSource*>(png_get_io_ptr(png));
    if (std::fread(out, 1, count, source->file) != count)
        png_error(png, "the file ends inside the image");
}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* source = static_cast<CPNGSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position)
        png_error(png, "the data end inside the image");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

// Header, transformations, bitmap and pixels. libpng's errors return here
// through setjmp, so this frame holds nothing that needs destroying; false
// on any failure, with what was made left in `decoding` for the caller.
bool DecodeInto(CPNGDecoding& decoding, CPNGSource& source, png_rw_ptr reader)
{
    png_structp png = decoding.png;
    png_infop info = decoding.info;
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_read_fn(png, &source, reader);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colour = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // A crafted header must not make width x height x 4 overflow or ask for
    // gigabytes before a pixel is read.
    const std::uint64_t pixels = std::uint64_t(width) * height;
    if (width == 0 || height == 0 || width > kMaxPNGBitmapSide || height > kMaxPNGBitmapSide ||
        pixels > kMaxPNGBitmapPixels)
    {
        ReportSize(decoding, "an image of ", width, height, " is larger than bitmaps may be");
        return false;
    }
    // Nor may a few bytes claim an image that their data cannot fill: the
    // pixels take at least width x height x bits per pixel of inflated data.
    const std::uint64_t pixelBytes = pixels * png_get_channels(png, info) * std::uint64_t(depth) / 8;
    if (pixelBytes / kMaxInflateRatio > source.Remaining())
    {
        ReportSize(decoding, "the data are too short for an image of ", width, height, "");
        return false;
    }

    // Every pixel comes out as R, G, B, A in four bytes.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != png_size_t(width) * 4)
    {
        Report(decoding, 0, "the image does not decode to four bytes per pixel");
        return false;
    }

    decoding.bitmap = CreateDIBSectionBitmap(Core::C2DSize(int(width), int(height)), 32);
    if (decoding.bitmap == nullptr)
    {
        Report(decoding, 0, "no bitmap can be made for the image");
        return false;
    }
    auto* bits = static_cast<png_bytep>(GetBitmapBits(decoding.bitmap));
    decoding.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        decoding.rows[y] = bits + std::size_t(y) * width * 4;
    png_read_image(png, decoding.rows.data());
    decoding.width = width;
    decoding.height = height;
    return true;
}

// c x a / 255 rounded to the nearest whole value, as (c x a + 127) / 255 is,
// without a division.
inline std::uint32_t Premultiplied(std::uint32_t c, std::uint32_t a)
{
    const std::uint32_t t = c * a + 128;
    return (t + (t >> 8)) >> 8;
}

// R, G, B, A bytes become premultiplied B', G', R', A words, in place;
// answers whether every alpha is 255.
bool PremultiplyPixels(std::uint8_t* pixels, std::size_t count)
{
    std::uint32_t opaque = 0xFF;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint8_t* p = pixels + 4 * i;
        const std::uint32_t a = p[3];
        const std::uint32_t word =
            a << 24 | Premultiplied(p[0], a) << 16 | Premultiplied(p[1], a) << 8 | Premultiplied(p[2], a);
        std::memcpy(p, &word, 4);
        opaque &= a;
    }
    return opaque == 0xFF;
}

HBITMAP Decode(CPNGSource& source, png_rw_ptr reader, const char* name, bool* hasTransparency,
               Core::IMessageLog* log)
{
    CPNGDecoding decoding;
    decoding.name = name;
    decoding.log = log;
    png_byte signature[8] = {};
    const bool readable =
        source.file != nullptr ? std::fread(signature, 1, 8, source.file) == 8 : source.size >= 8;
    if (source.file == nullptr && readable)
    {
        std::memcpy(signature, source.data, 8);
        source.position = 8;
    }
    if (!readable || png_sig_cmp(signature, 0, 8) != 0)
    {
        Report(decoding, 0, "not a PNG file");
        return nullptr;
    }
    decoding.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoding, OnPNGError, OnPNGWarning);
    if (decoding.png != nullptr)
        decoding.info = png_create_info_struct(decoding.png);
    if (decoding.info == nullptr)
    {
        png_destroy_read_struct(&decoding.png, nullptr, nullptr);
        Report(decoding, 0, "the PNG decoder cannot be set up");
        return nullptr;
    }
    png_set_sig_bytes(decoding.png, 8);
    const bool decoded = DecodeInto(decoding, source, reader);
    png_destroy_read_struct(&decoding.png, &decoding.info, nullptr);
    if (!decoded)
    {
        if (decoding.bitmap != nullptr)
            DeleteObject(decoding.bitmap);
        return nullptr;
    }
    const bool opaque = PremultiplyPixels(static_cast<std::uint8_t*>(GetBitmapBits(decoding.bitmap)),
                                          std::size_t(decoding.width) * decoding.height);
    if (hasTransparency != nullptr)
        *hasTransparency = !opaque;
    return decoding.bitmap;
}

} // namespace

HBITMAP LoadPNGBitmap(const char* path, bool* hasTransparency, Core::IMessageLog* log)
{
    if (path == nullptr || *path == 0)
    {
        if (log != nullptr)
            log->LogMessage(0, "PNG file: no path given", 0);
        return nullptr;
    }
    CPNGSource source;
    source.file = std::fopen(path, "rb");
    if (source.file == nullptr)
    {
        if (log != nullptr)
            log->LogMessage(0, (std::string(path) + ": the file cannot be opened").c_str(), 0);
        return nullptr;
    }
    HBITMAP bitmap = Decode(source, ReadFromFile, path, hasTransparency, log);
    std::fclose(source.file);
    return bitmap;
}

HBITMAP DecodePNGBitmap(const std::uint8_t* data, std::size_t size, bool* hasTransparency,
                        Core::IMessageLog* log)
{
    CPNGSource source;
    source.data = data;
    source.size = data != nullptr ? size : 0;
    return Decode(source, ReadFromMemory, "PNG data", hasTransparency, log);
}

} // namespace Orvel::Graphics
