/*
 * Checks the bridge between GDI device contexts and cairo: loading bitmap files, making DIB
 * sections, drawing through a context made for a DC, carrying a clip or origin from cairo back to
 * a DC, and saving as PNG. Making a context takes the DC's viewport origin and clip into cairo, so
 * both are set on the DC first; the context or surface is destroyed, detached or flushed before
 * the pixels are read. SDibDC and SBufferPartDC give the tests memory DCs whose pixels can be
 * examined directly, the second over a buffer the test owns.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/surface/AdaptedSurface.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using namespace Orvel::WinGdi;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;

namespace
{

// A one-pixel BMP file of the given depth written to a temporary folder.
std::string WriteBmp(const char* name, int bpp, std::vector<std::uint8_t> pixel)
{
    std::vector<std::uint8_t> out;
    // BMP fields are little-endian: u16 emits the low byte first and u32 its low half first, so 54
    // is written as the bytes 0x36, 0, 0, 0.
    auto u16 = [&](std::uint32_t v) { out.push_back(std::uint8_t(v)), out.push_back(std::uint8_t(v >> 8)); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const std::uint32_t palette = bpp == 8 ? 256 * 4 : 0;
    pixel.resize(4, 0); // one row, padded
    out.push_back('B'), out.push_back('M');
    // File size, a reserved zero and the pixel offset. The two headers take 14 + 40 = 54 bytes; at
    // 8 bits the palette adds 1024, so the pixels start at 1078 and the file has 1082 bytes. The
    // offset is the field at byte 10.
    u32(54 + palette + 4), u32(0), u32(54 + palette);
    u32(40), u32(1), u32(1), u16(1), u16(std::uint32_t(bpp)), u32(0), u32(4), u32(0), u32(0), u32(0), u32(0);
    for (std::uint32_t i = 0; i < palette / 4; ++i)
        u32(i * 0x010101);
    out.insert(out.end(), pixel.begin(), pixel.end());
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return path;
}

// Returns the bounds of the DC's clip in device pixels. GetClipRgn fills an existing region, which
// is why one is created first, and returns 1 if the DC has a clip; without one the box stays at
// zeros, so an empty clip and none look alike.
RECT ClipBox(HDC dc)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetClipRgn(dc, region) == 1)
        GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
}

// A memory DC over a 32-bit DIB of its own.
struct SDibDC
{
    SDibDC(int width, int height) : bitmap(CreateDIBSectionBitmap(C2DSize(width, height), 32))
    {
        old = SelectObject(dc, bitmap);
    }
    ~SDibDC()
    {
        // Selecting the old object back comes first, because a bitmap still selected in a DC is
        // not free to be deleted; the DC and then the bitmap follow.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::uint32_t Pixel(int x, int y) const
    {
        const C2DSize size = GetBitmapSize(bitmap);
        return static_cast<const std::uint32_t*>(GetBitmapBits(bitmap))[y * size.width + x];
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old = nullptr;
};

// A memory DC over part of a wider pixel buffer, as a window's DC views its top-level's
// back buffer.
struct SBufferPartDC
{
    // The bitmap starts inside the caller's buffer and steps by the whole buffer's row: in a
    // buffer 16 wide, part (4, 4) starts at word 4 * 16 + 4 = 68 and the next row is 64 bytes on.
    // The buffer has to outlive this object and must not be reallocated meanwhile.
    SBufferPartDC(std::vector<std::uint32_t>& pixels, int bufferWidth, int x, int y, int width, int height)
        : bitmap(CreateBitmapOverMemory(width, height, bufferWidth * 4,
                                        pixels.data() + std::size_t(y) * std::size_t(bufferWidth) + std::size_t(x)))
    {
        old = SelectObject(dc, bitmap);
    }
    ~SBufferPartDC()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old = nullptr;
};

TEST(BitmapFiles, ThirtyTwoBitFilesArePremultipliedAndOthersBecomeOpaque)
{
    struct Case
    {
        const char* name;
        int bpp;
        std::vector<std::uint8_t> pixel; // as stored: B G R (A)
        int depth;
        bool alpha;
        std::uint32_t word; // what the loaded bitmap holds
    };
    // Premultiplying by alpha 128 turns red 255 into 128 (0x80) and green 100 into 50 (0x32),
    // hence 0x80803200. The 24-bit file becomes 32 bits deep with alpha 0xFF, and the 8-bit file
    // keeps its index 200 unchanged.
    const Case cases[] = {
        {"a32.bmp", 32, {0, 100, 255, 128}, 32, true, 0x80803200},
        {"a24.bmp", 24, {0, 100, 255}, 32, false, 0xFFFF6400},
        {"a8.bmp", 8, {200}, 8, false, 200},
    };
    for (const Case& c : cases)
    {
        const std::string path = WriteBmp(c.name, c.bpp, c.pixel);
        // Starts as the opposite of the expected value, so a loader that does not write the flag
        // fails.
        bool hasAlpha = !c.alpha;
        HBITMAP bitmap = LoadBitmapFile(path.c_str(), &hasAlpha);
        ASSERT_NE(nullptr, bitmap) << c.name;
        EXPECT_EQ(c.depth, GetBitmapBitsPerPixel(bitmap)) << c.name;
        EXPECT_EQ(c.alpha, hasAlpha) << c.name;
        const auto* bits = static_cast<const std::uint8_t*>(GetBitmapBits(bitmap));
        const std::uint32_t word = c.depth == 32 ? *reinterpret_cast<const std::uint32_t*>(bits) : bits[0];
        EXPECT_EQ(c.word, word) << c.name;
        DeleteObject(bitmap);
        std::remove(path.c_str());
    }
    bool untouched = true;
    EXPECT_EQ(nullptr, LoadBitmapFile("", &untouched));
    EXPECT_EQ(nullptr, LoadBitmapFile("/nonexistent.bmp", &untouched));
    const std::string cut = WriteBmp("cut.bmp", 24, {1, 2, 3});
    std::FILE* file = std::fopen(cut.c_str(), "r+b");
    // Byte 10 is the low byte of the pixel offset. The write changes 54 to 255 in a file of 58
    // bytes, so the loader must check the offset before it reads pixels.
    std::fseek(file, 10, SEEK_SET);
    std::fputc(0xFF, file); // pixel offset past the end
    std::fclose(file);
    EXPECT_EQ(nullptr, LoadBitmapFile(cut.c_str(), &untouched));
    std::remove(cut.c_str());
}

// Files named ".png" in any case go through the PNG decoder; one that is not a
// PNG inside gives null rather than being tried as a BMP.
TEST(BitmapFiles, PNGNamedFilesLoadThroughThePNGDecoder)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 1);
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    // Cairo wants a flush before its image memory is written directly and a mark_dirty afterwards,
    // so that later cairo calls see the new words.
    cairo_surface_flush(image);
    data[0] = 0xFF643219; // opaque R 100, G 50, B 25
    data[1] = 0x00000000; // transparent
    cairo_surface_mark_dirty(image);
    for (const char* name : {"p.png", "p.PNG"})
    {
        const std::string path = ::testing::TempDir() + name;
        ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(image, path.c_str()));
        bool hasAlpha = false;
        HBITMAP bitmap = LoadBitmapFile(path.c_str(), &hasAlpha);
        ASSERT_NE(nullptr, bitmap) << name;
        EXPECT_TRUE(hasAlpha) << name;
        EXPECT_EQ(32, GetBitmapBitsPerPixel(bitmap));
        const auto* words = static_cast<const std::uint32_t*>(GetBitmapBits(bitmap));
        EXPECT_EQ(0xFF643219u, words[0]) << name;
        EXPECT_EQ(0u, words[1]) << name;
        DeleteObject(bitmap);
        std::remove(path.c_str());
    }
    cairo_surface_destroy(image);
    const std::string bmp = WriteBmp("a24.bmp", 24, {0, 100, 255});
    const std::string disguised = ::testing::TempDir() + "bmp.png";
    std::rename(bmp.c_str(), disguised.c_str());
    bool untouched = true;
    EXPECT_EQ(nullptr, LoadBitmapFile(disguised.c_str(), &untouched));
    std::remove(disguised.c_str());
}

TEST(DibSections, SizesDepthsAndPalettes)
{
    EXPECT_EQ(nullptr, CreateDIBSectionBitmap(C2DSize(0, 4), 32));
    HBITMAP grey = CreateDIBSectionBitmap(C2DSize(2, 2), 8);
    RGBQUAD palette[256];
    // An 8-bit section comes with a grey ramp of 256 entries, so a stored byte is also its
    // brightness.
    ASSERT_EQ(256u, GetBitmapColorTable(grey, 256, palette));
    EXPECT_EQ(200, palette[200].rgbRed);
    EXPECT_EQ(200, palette[200].rgbBlue);
    DeleteObject(grey);

    // A 24-bit section has no direct cairo surface, but can be read through a DC.
    CDIBBitmap rgb(C2DSize(2, 2), 24);
    EXPECT_EQ(nullptr, CreateCairoSurfaceForHandle(rgb.GetHandle()));
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(rgb);
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(2, cairo_image_surface_get_width(surface));
    cairo_surface_destroy(surface);
}

TEST(DeviceContextDrawing, ContextCarriesTheDCOriginAndClip)
{
    SDibDC target(40, 40);
    SetViewportOrgEx(target.dc, 10, 20, nullptr);
    // The rectangle is read relative to the viewport origin, so the origin has to be set first.
    IntersectClipRect(target.dc, 0, 0, 5, 5); // device (10, 20)-(15, 25)
    cairo_t* cr = CreateCairoContextForDC(target.dc);
    ASSERT_NE(nullptr, cr);
    POINT origin;
    GetViewportOrgEx(target.dc, &origin);
    EXPECT_EQ((POINT{0, 0}), origin) << "the origin moved into the context";
    EXPECT_EQ(target.dc, GetCairoContextDC(cr));
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    // Destroying the context finishes its drawing; the pixels are read after that. The right and
    // bottom edges are exclusive, so the clip's last pixel is (14, 24).
    cairo_destroy(cr);
    EXPECT_EQ(0xFFFF0000u, target.Pixel(10, 20)) << "user (0, 0) at device (10, 20)";
    EXPECT_EQ(0xFFFF0000u, target.Pixel(14, 24));
    EXPECT_EQ(0u, target.Pixel(15, 20)) << "outside the DC's clip";
    EXPECT_EQ(0u, target.Pixel(9, 20));
}

TEST(DeviceContextDrawing, CairoClipGoesIntoTheDCScaledAndRounded)
{
    SDibDC target(40, 40);
    SetViewportOrgEx(target.dc, 5, 5, nullptr);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(image);
    cairo_scale(cr, 2, 2);
    struct Case
    {
        double x, y, width, height;
        RECT expected;
    };
    const Case cases[] = {
        // Device (3, 2)-(9, 6), offset by the DC origin (5, 5).
        {1.5, 1, 3, 2, {8, 7, 14, 11}},
        // Device (2.5, 2)-(8.5, 6): cairo reports clips that do not fall on whole device
        // pixels by their extents, widened to the pixels they touch, (2, 2)-(9, 6).
        {1.25, 1, 3, 2, {7, 7, 14, 11}},
    };
    for (const Case& c : cases)
    {
        // cairo_clip narrows the current clip, so without the reset the second case would be cut
        // down to what it shares with the first. SelectCairoClipIntoDC in turn has to replace the
        // DC's clip: the second box begins at 7, left of the first one's 8.
        cairo_reset_clip(cr);
        cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        cairo_clip(cr);
        SelectCairoClipIntoDC(cr, target.dc);
        EXPECT_EQ(c.expected, ClipBox(target.dc)) << c.x;
    }

    cairo_reset_clip(cr);
    cairo_arc(cr, 10, 10, 4, 0, 2 * M_PI);
    cairo_clip(cr);
    SelectCairoClipIntoDC(cr, target.dc);
    EXPECT_EQ((RECT{5 + 12, 5 + 12, 5 + 28, 5 + 28}), ClipBox(target.dc))
        << "a circle gives its bounding box";

    // Drops the scale so that the translation is the whole matrix. Halves round away from zero:
    // 3.5 adds 4 and -2.5 takes 3 from the DC's origin of (5, 5), giving (9, 2).
    cairo_identity_matrix(cr);
    cairo_translate(cr, 3.5, -2.5);
    OffsetDCOriginFromCairo(cr, target.dc);
    POINT origin;
    GetViewportOrgEx(target.dc, &origin);
    EXPECT_EQ((POINT{5 + 4, 5 - 3}), origin);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

TEST(DeviceContextDrawing, AdaptedSurfaceDrawsWhereGdiWouldAndHandsTheDCBack)
{
    SDibDC target(60, 60);
    SetViewportOrgEx(target.dc, 15, 40, nullptr);
    // The saved state holds the origin (15, 40), which the surface takes out of the DC.
    // Win32RestoreDC brings it back, but has to wait until DetachDC has returned the DC.
    ASSERT_EQ(1, Win32SaveDC(target.dc));
    std::unique_ptr<IAdaptedDrawSurface> surface(CreateAdaptedSurfaceForDC(target.dc));
    ASSERT_NE(nullptr, surface);
    surface->GetSource().SetRGB(0, 0, 1);
    surface->GetPath().Rectangle(0, 0, 2, 2);
    surface->FillPath();
    EXPECT_EQ(target.dc, surface->DetachDC());
    EXPECT_EQ(nullptr, surface->DetachDC());
    EXPECT_FALSE(surface->HasError());
    surface->Paint(); // no context any more: nothing happens
    Win32RestoreDC(target.dc);
    EXPECT_EQ((C2DPoint{15, 40}), GetViewportOrigin(target.dc));
    EXPECT_EQ(0xFF0000FFu, target.Pixel(15, 40));
    EXPECT_EQ(0xFF0000FFu, target.Pixel(16, 41));
    EXPECT_EQ(0u, target.Pixel(17, 40));

    // GDI output after the hand-back is not overwritten when the surface goes.
    SetPixel(target.dc, 0, 0, RGB(0, 255, 0));
    surface.reset();
    EXPECT_EQ(RGB(0, 255, 0), GetPixel(target.dc, 0, 0));
    EXPECT_EQ(nullptr, CreateAdaptedSurfaceForDC(nullptr));
}

TEST(DeviceContextDrawing, ContextsOverTheSamePixelsNameTheDCTheyWereMadeFor)
{
    std::vector<std::uint32_t> pixels(16 * 16, 0);
    // Frame after frame a new DC views the same part of the buffer, as windows are painted.
    for (int frame = 0; frame < 3; ++frame)
    {
        SBufferPartDC part(pixels, 16, 4, 4, 12, 12);
        // The clip is 6 wide and 1 high from the part's corner, so in the buffer it covers row 4,
        // columns 4 to 9. The checks below look at both ends of it and at pixels just left, right
        // and below.
        IntersectClipRect(part.dc, 0, 0, 6, 1);
        cairo_t* cr = CreateCairoContextForDC(part.dc);
        ASSERT_NE(nullptr, cr);
        EXPECT_EQ(part.dc, GetCairoContextDC(cr)) << frame;

        // Another DC over the same pixels while the first context is still drawing.
        SBufferPartDC other(pixels, 16, 4, 4, 12, 12);
        // Both contexts lie over the same memory, so the DC cannot be looked up by pixel address;
        // each context has to be tied to its own.
        cairo_t* second = CreateCairoContextForDC(other.dc);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(other.dc, GetCairoContextDC(second)) << frame;
        EXPECT_EQ(part.dc, GetCairoContextDC(cr)) << "still the first DC's context, frame " << frame;
        cairo_destroy(second);

        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(0xFFFF0000u, pixels[4 * 16 + 4]) << frame;
        EXPECT_EQ(0xFFFF0000u, pixels[4 * 16 + 9]) << frame;
        EXPECT_EQ(0u, pixels[4 * 16 + 10]) << "the clip of frame " << frame;
        EXPECT_EQ(0u, pixels[5 * 16 + 4]) << "the clip of frame " << frame;
        EXPECT_EQ(0u, pixels[4 * 16 + 3]) << "left of the part, frame " << frame;
        std::fill(pixels.begin(), pixels.end(), 0u);
    }
}

TEST(DeviceContextDrawing, ContextKeepsToTheWindowingLayersAreaEvenWhenItIsEmpty)
{
    struct Case
    {
        RECT system;
        std::uint32_t inside; // pixel (2, 2)
        std::uint32_t outside; // pixel (7, 7)
    };
    // An empty area must be told apart from no area at all: here it means that nothing may be
    // painted.
    const Case cases[] = {
        {{0, 0, 5, 5}, 0xFFFF0000u, 0u},
        {{0, 0, 0, 0}, 0u, 0u}, // a window with nothing to show paints nothing
    };
    for (const Case& c : cases)
    {
        SDibDC target(8, 8);
        HRGN system = CreateRectRgn(c.system.left, c.system.top, c.system.right, c.system.bottom);
        SetDCSystemRegion(target.dc, system);
        DeleteObject(system);
        cairo_t* cr = CreateCairoContextForDC(target.dc);
        ASSERT_NE(nullptr, cr);
        cairo_set_source_rgb(cr, 1, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        EXPECT_EQ(c.inside, target.Pixel(2, 2)) << c.system.right;
        EXPECT_EQ(c.outside, target.Pixel(7, 7)) << c.system.right;
    }
}

TEST(DeviceContextDrawing, LowDepthBitmapsAreDrawnThroughTheirDC)
{
    CDIBBitmap grey(C2DSize(4, 4), 8);
    std::unique_ptr<IDrawSurface> surface(grey.CreateDrawSurface());
    ASSERT_NE(nullptr, surface);
    surface->GetSource().SetRGB(1, 1, 1);
    surface->GetPath().Rectangle(0, 0, 2, 4);
    surface->FillPath();
    // Without the flush the 8-bit pixels need not hold the result yet, as the surface is still
    // alive.
    surface->Flush();
    const auto* bytes = static_cast<const std::uint8_t*>(grey.GetBits());
    EXPECT_EQ(255, bytes[0]) << "flushed into the 8-bit pixels";
    EXPECT_EQ(0, bytes[3]);
}

TEST(DeviceContextDrawing, BitmapViewOfASurfaceOverADibIsAnAdapterThatLeavesTheHandle)
{
    SDibDC target(3, 3);
    cairo_t* cr = CreateCairoContextForDC(target.dc);
    std::unique_ptr<IBitmap> view(CreateBitmapForCairoContext(cr));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(target.bitmap, view->GetHandle());
    view.reset();
    EXPECT_NE(nullptr, LookupGdiObject(target.bitmap)) << "the view does not own the DIB";
    cairo_destroy(cr);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    std::unique_ptr<IBitmap> plain(CreateBitmapForCairoSurface(image));
    // A plain image surface has no GDI object behind it, so the handle is null while the depth is
    // still known. A recording surface has no pixel buffer, so it gets no bitmap.
    EXPECT_EQ(nullptr, plain->GetHandle());
    EXPECT_EQ(32, plain->GetBitsPerPixel());
    cairo_surface_destroy(image);
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    EXPECT_EQ(nullptr, CreateBitmapForCairoSurface(recording));
    cairo_surface_destroy(recording);
}

TEST(DeviceContextDrawing, PngWrittenFromABitmapReadsBack)
{
    CDIBBitmap bitmap(C2DSize(3, 2), 32);
    SetWord(bitmap, 2, 1, 0xFF10A0F0);
    // PNG stores colours without premultiplication, so this word is converted twice: red 64 at
    // alpha 128 is saved as about 128, and 128 × 128 / 255 rounds to 64 again on reading.
    SetWord(bitmap, 0, 0, 0x80400000); // half-transparent, premultiplied
    const std::string path = ::testing::TempDir() + "bitmap.png";
    ASSERT_TRUE(SaveBitmapAsPNG(bitmap, path.c_str()));
    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_status(read));
    EXPECT_EQ(3, cairo_image_surface_get_width(read));
    const auto* data = cairo_image_surface_get_data(read);
    const int stride = cairo_image_surface_get_stride(read);
    EXPECT_EQ(0xFF10A0F0u, reinterpret_cast<const std::uint32_t*>(data + stride)[2]);
    EXPECT_EQ(0x80400000u, reinterpret_cast<const std::uint32_t*>(data)[0]);
    cairo_surface_destroy(read);
    std::remove(path.c_str());

    CDIBBitmap empty(C2DSize(0, 0), 32);
    EXPECT_FALSE(SaveBitmapAsPNG(empty, path.c_str()));
    EXPECT_FALSE(SaveBitmapAsPNG(bitmap, "/nonexistent-folder/x.png"));
}

TEST(GdiWrappers, RegionsAndDCsThroughTheSmallHelpers)
{
    HRGN empty = CreateRectRgn(3, 3, 3, 9);
    HRGN full = CreateRectRgn(0, 0, 2, 2);
    EXPECT_TRUE(IsRegionEmpty(empty));
    EXPECT_FALSE(IsRegionEmpty(full));
    DeleteGDIObject(empty);
    EXPECT_TRUE(IsRegionEmpty(empty)) << "a deleted region reads as empty";
    DeleteGDIObject(full);
    DeleteGDIObject(nullptr);

    SDibDC target(10, 10);
    // The origin moves the rectangle set next: its corners (1, 1) and (3, 3) become device (3, 4)
    // and (5, 6).
    OffsetViewportOrigin(target.dc, 2, 3);
    IntersectClipRectangle(target.dc, C2DRectangle(1, 1, 2, 2));
    EXPECT_EQ((RECT{3, 4, 5, 6}), ClipBox(target.dc));

    // BlitBitmap copies a part of a bitmap through a DC of its own.
    CDIBBitmap source(C2DSize(4, 4), 32);
    SetWord(source, 2, 3, 0xFF00FF00);
    SDibDC copy(10, 10);
    SetViewportOrgEx(copy.dc, 0, 0, nullptr);
    // Source point, target point, size: the green pixel at (2, 3) goes to (7, 8), and its right
    // neighbour to (8, 8).
    BlitBitmap(copy.dc, source.GetHandle(), C2DPoint(2, 3), C2DPoint(7, 8), C2DSize(2, 1));
    EXPECT_EQ(0xFF00FF00u, copy.Pixel(7, 8));
    EXPECT_EQ(0u, copy.Pixel(7, 7));
    std::unique_ptr<IDrawSurface> drawing(source.CreateDrawSurface());
    EXPECT_NE(nullptr, GetCairoContextDC(static_cast<cairo_t*>(drawing->GetInterface(kCairoContextTypeId))))
        << "the blit's DC gave the bitmap back, so a drawing DC can select it";

    // Being static, it can be used in the lambda without a capture, so the lambda can serve as a
    // plain function pointer.
    static int released = 0;
    HDC windowDC = CreateCompatibleDC(nullptr);
    // The window handle is just a non-null value. A DC with a window must go back through the
    // callback, and one without is deleted directly, as the last check shows.
    SetDCWindow(windowDC, reinterpret_cast<HWND>(1),
                [](HWND, HDC dc)
                {
                    ++released;
                    return DeleteDC(dc);
                });
    ReleaseOrDeleteDC(windowDC);
    EXPECT_EQ(1, released);
    HDC memory = CreateCompatibleDC(nullptr);
    ReleaseOrDeleteDC(memory);
    EXPECT_EQ(nullptr, LookupGdiObject(memory));
}

} // namespace
