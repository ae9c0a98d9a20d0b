/*
 * Checks the bitmap, image view, adapter and offscreen classes, partly by writing pixels through
 * one route and reading them back through another: raw bits, pixel access, GDI calls or a cairo
 * drawing surface. Order matters in several tests: a drawing surface has to let go of a bitmap
 * before another DC selects it, and a GDI object count taken before the first allocation is
 * compared with the count after the last release. The sharing tests delete the first object on
 * purpose while another still holds the pixels.
 */
#include "tests/graphics/GraphicsTestSupport.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/surface/Image.h"
#include "graphics/surface/PixelAccess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Orvel::Graphics;
using namespace Orvel::Graphics::Testing;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DSize;
namespace WinGdi = Orvel::WinGdi;

namespace
{

C2DSize BitmapSizeOf(const IBitmap& bitmap)
{
    C2DSize size;
    bitmap.GetSize(&size);
    return size;
}

TEST(Bitmaps, RowsArePaddedAndClearCoversThemExactly)
{
    // A 24-bit row of 3 pixels takes 9 bytes and is rounded up to a multiple of 4, so 12. Two rows
    // make 24 bytes, the length used for the fill and the check below.
    CDIBBitmap bitmap(C2DSize(3, 2), 24);
    ASSERT_NE(nullptr, bitmap.GetHandle());
    WinGdi::BITMAP info;
    WinGdi::GetObject(bitmap.GetHandle(), sizeof info, &info);
    EXPECT_EQ(12, info.bmWidthBytes) << "3 × 3 bytes padded to 12";
    auto* bytes = static_cast<std::uint8_t*>(bitmap.GetBits());
    // The fill covers the padding too, bytes 9 to 11 and 21 to 23. Clearing just the 9 pixel bytes
    // of a row would leave 0xAB there and fail the loop.
    std::memset(bytes, 0xAB, 24);
    bitmap.Clear();
    for (int i = 0; i < 24; ++i)
        ASSERT_EQ(0, bytes[i]) << i;

    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    ASSERT_NE(nullptr, access);
    access->SetPixel(C2DPoint(2, 1), CColor{10, 20, 30});
    EXPECT_EQ(30, bytes[12 + 6]) << "blue first, at row 1 column 2";
    EXPECT_EQ(20, bytes[12 + 7]);
    EXPECT_EQ(10, bytes[12 + 8]);
}

TEST(Bitmaps, PixelAccessStoresEachDepthInItsOwnForm)
{
    struct Case
    {
        int depth;
        CColor written;
        CColor read;
    };
    // At 16 bits each channel keeps its top five bits and the read puts zeros below them: 255
    // gives 31 and comes back as 248, 128 gives 16 and stays 128, 7 gives 0. At 8 bits one grey
    // value is stored, so the three channels come back equal.
    const Case cases[] = {
        {32, {1, 2, 3}, {1, 2, 3}},
        {24, {1, 2, 3}, {1, 2, 3}},
        {16, {255, 128, 7}, {248, 128, 0}},
        {8, {30, 60, 90}, {60, 60, 60}},
        {1, {200, 190, 180}, {255, 255, 255}}, // through GDI: the nearest of black and white
    };
    for (const Case& c : cases)
    {
        CDIBBitmap bitmap(C2DSize(3, 3), c.depth);
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        ASSERT_NE(nullptr, access) << c.depth;
        access->SetPixel(C2DPoint(1, 2), c.written);
        CColor read;
        EXPECT_EQ(c.read, *access->GetPixel(&read, C2DPoint(1, 2))) << c.depth;
        CColor corner;
        EXPECT_EQ((CColor{0, 0, 0}), *access->GetPixel(&corner, C2DPoint(0, 0))) << c.depth;
    }

    // The byte forms: 8 bits keep the weighted grey; 32 bits become opaque.
    CDIBBitmap grey(C2DSize(1, 1), 8);
    std::unique_ptr<IRGBPixelAccess>(grey.CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor{30, 60, 90});
    EXPECT_EQ(60, *static_cast<std::uint8_t*>(grey.GetBits()));
    CDIBBitmap colour(C2DSize(1, 1), 32);
    // The old top byte 0x12 is neither 0 nor 0xFF, so the 0xFF expected afterwards must come from
    // SetPixel and cannot be left over from before.
    SetWord(colour, 0, 0, 0x12000000);
    std::unique_ptr<IRGBPixelAccess>(colour.CreatePixelAccess())->SetPixel(C2DPoint(0, 0), CColor{1, 2, 3});
    EXPECT_EQ(0xFF010203u, Word(colour, 0, 0));
}

TEST(Bitmaps, SixteenBitRowsAreTopDownLikeEveryOtherDepth)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 16);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    // Red 248 is 31 in five bits and sits in bits 10 to 14: 31 << 10 is 0x7C00.
    access->SetPixel(C2DPoint(0, 0), CColor{248, 0, 0});
    // The pixel lies in the first row in memory, where GDI and cairo find it too.
    std::uint16_t first;
    std::memcpy(&first, bitmap.GetBits(), 2);
    EXPECT_EQ(0x7C00, first);
    WinGdi::HDC dc = WinGdi::CreateCompatibleDC(nullptr);
    WinGdi::HGDIOBJ old = WinGdi::SelectObject(dc, bitmap.GetHandle());
    EXPECT_EQ(WinGdi::RGB(248, 0, 0), WinGdi::GetPixel(dc, 0, 0));
    WinGdi::SelectObject(dc, old);
    WinGdi::DeleteDC(dc);
}

TEST(Bitmaps, EmptyBitmapsHaveNoHandleSizeOrSurface)
{
    // One zero side is enough to make the bitmap empty: the size reads as (0, 0), not (0, 5),
    // while the requested depth is still remembered.
    CDIBBitmap bitmap(C2DSize(0, 5), 32);
    EXPECT_EQ(nullptr, bitmap.GetHandle());
    EXPECT_EQ(32, bitmap.GetBitsPerPixel());
    EXPECT_EQ(C2DSize(0, 0), BitmapSizeOf(bitmap));
    EXPECT_EQ(nullptr, bitmap.GetBits());
    EXPECT_EQ(nullptr, bitmap.CreateDrawSurface());
    EXPECT_EQ(nullptr, bitmap.CreatePixelAccess());
    bitmap.Clear(); // nothing to clear, nothing happens
}

TEST(Bitmaps, ResizeKeepsEqualSizesAndEmptiesOnNonPositiveOnes)
{
    CDIBBitmap bitmap(C2DSize(2, 2), 32);
    SetWord(bitmap, 1, 1, 0xFF123456);
    // An unchanged handle shows that a resize to the same size leaves the DIB section alone; the
    // pixel check by itself could not tell this from a copy.
    WinGdi::HBITMAP before = bitmap.GetHandle();
    bitmap.Resize(C2DSize(2, 2));
    EXPECT_EQ(before, bitmap.GetHandle());
    EXPECT_EQ(0xFF123456u, Word(bitmap, 1, 1)) << "same size keeps the pixels";

    bitmap.Resize(C2DSize(4, 3));
    EXPECT_EQ(C2DSize(4, 3), BitmapSizeOf(bitmap));
    EXPECT_EQ(32, bitmap.GetBitsPerPixel());
    EXPECT_EQ(0u, Word(bitmap, 1, 1)) << "a new size starts blank";

    bitmap.Resize(C2DSize(0, 0));
    EXPECT_EQ(nullptr, bitmap.GetHandle());
    EXPECT_EQ(32, bitmap.GetBitsPerPixel()) << "the depth survives an empty bitmap";
    bitmap.Resize(C2DSize(1, 1));
    EXPECT_EQ(32, bitmap.GetBitsPerPixel());
}

TEST(Bitmaps, SharedPixelsLiveAsLongAsTheLastBitmapObject)
{
    // Taken before the first bitmap exists, so that the same count at the end means the shared DIB
    // section was freed with its last sharer.
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    auto* first = new CDIBBitmap(C2DSize(2, 1), 32);
    SetWord(*first, 0, 0, 0xFFABCDEF);
    std::unique_ptr<ISharedBitmap> second(first->Share());
    EXPECT_EQ(2, first->GetShareCount());
    EXPECT_EQ(first->GetBits(), second->GetBits());
    delete first;
    EXPECT_EQ(1, second->GetShareCount());
    EXPECT_EQ(0xFFABCDEFu, Word(*second, 0, 0));
    std::unique_ptr<IDrawSurface> surface(second->CreateDrawSurface());
    ASSERT_NE(nullptr, surface);
    surface->GetSource().SetRGB(0, 0, 1);
    surface->Paint();
    // The surface goes before the pixels are read and before the bitmap is released, so its
    // drawing is finished and it holds nothing that would upset the object count.
    surface.reset();
    EXPECT_EQ(0xFF0000FFu, Word(*second, 1, 0)) << "the survivor still draws";
    second.reset();
    EXPECT_EQ(objects, WinGdi::GetGdiObjectCount()) << "the DIB section went with the last object";
}

TEST(Bitmaps, ImageViewsShareTheHandleWithTheBitmaps)
{
    const std::size_t objects = WinGdi::GetGdiObjectCount();
    auto* bitmap = new CDIBBitmap(C2DSize(3, 2), 32);
    std::unique_ptr<ISharedImage> view(bitmap->CreateImage());
    EXPECT_EQ(bitmap->GetHandle(), view->GetHandle());
    EXPECT_EQ(C2DSize(3, 2), view->GetSize());
    EXPECT_EQ(32, view->GetBitsPerPixel());
    EXPECT_EQ(2, bitmap->GetShareCount());
    delete bitmap;
    std::unique_ptr<ISharedImage> second(view->Share());
    EXPECT_EQ(2, second->GetShareCount());
    view.reset();
    EXPECT_EQ(C2DSize(3, 2), second->GetSize()) << "the last view keeps the handle";
    second.reset();
    EXPECT_EQ(objects, WinGdi::GetGdiObjectCount());

    CSharedImage none(static_cast<WinGdi::HBITMAP>(nullptr));
    EXPECT_EQ(C2DSize(0, 0), none.GetSize());
    EXPECT_EQ(0, none.GetBitsPerPixel());
}

TEST(Bitmaps, AdapterCanLeaveItsHandleAlive)
{
    WinGdi::HBITMAP handle = nullptr;
    {
        CDIBBitmap owner(C2DSize(1, 1), 32);
        CBitmapAdapter adapter(owner.GetHandle());
        // Locals are destroyed in reverse order, so the adapter goes first. Without
        // ReleaseOwnership it would delete the handle that owner still has to delete.
        adapter.ReleaseOwnership();
        handle = owner.GetHandle();
    }
    EXPECT_EQ(nullptr, WinGdi::LookupGdiObject(handle)) << "deleted once, by its owner";

    WinGdi::HDC display = WinGdi::CreateDisplayDC();
    auto* detached = new CBitmapAdapter(WinGdi::CreateCompatibleBitmap(display, 1, 1));
    WinGdi::DeleteDC(display);
    // DetachHandle passes the handle to the caller: it survives the adapter, and the test has to
    // delete it itself.
    WinGdi::HBITMAP taken = detached->DetachHandle();
    delete detached;
    EXPECT_NE(nullptr, WinGdi::LookupGdiObject(taken));
    EXPECT_TRUE(WinGdi::DeleteObject(taken));
}

TEST(Bitmaps, CairoBitmapsReportTheirFormat)
{
    struct Case
    {
        cairo_format_t format;
        int depth;
        bool access;
    };
    // RGB24 reports 24 although cairo stores its pixels in 32-bit words, so the depth alone does
    // not give the bytes per pixel. A1 is the format without pixel access.
    const Case cases[] = {
        {CAIRO_FORMAT_ARGB32, 32, true}, {CAIRO_FORMAT_RGB24, 24, true},     {CAIRO_FORMAT_A8, 8, true},
        {CAIRO_FORMAT_A1, 1, false},     {CAIRO_FORMAT_RGB16_565, 16, true},
    };
    for (const Case& c : cases)
    {
        cairo_surface_t* surface = cairo_image_surface_create(c.format, 5, 4);
        CCairoBitmap bitmap(surface);
        cairo_surface_destroy(surface); // the bitmap holds its own reference
        EXPECT_EQ(c.depth, bitmap.GetBitsPerPixel());
        EXPECT_EQ(C2DSize(5, 4), BitmapSizeOf(bitmap));
        std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
        EXPECT_EQ(c.access, access != nullptr) << c.depth;
    }
}

TEST(Bitmaps, CairoRgb24PixelsAreWordsForPixelAccessAndClear)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
    CCairoBitmap bitmap(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::unique_ptr<IRGBPixelAccess> access(bitmap.CreatePixelAccess());
    CColor read;
    EXPECT_EQ((CColor{255, 0, 0}), *access->GetPixel(&read, C2DPoint(2, 1)));
    // Pixel (2, 1) is the last word of its row. Counting 3 bytes per pixel would clear 9 of the 12
    // bytes and, on a little-endian machine, leave the red byte at offset 10 untouched.
    bitmap.Clear();
    EXPECT_EQ((CColor{0, 0, 0}), *access->GetPixel(&read, C2DPoint(2, 1))) << "the whole last row cleared";
    cairo_surface_destroy(surface);
}

TEST(Offscreens, DeviceDependentBitmapsDrawThroughAMemoryDC)
{
    CDDBOffscreen offscreen(C2DSize(4, 3), nullptr);
    ASSERT_NE(nullptr, offscreen.GetHandle());
    C2DSize size;
    EXPECT_EQ(C2DSize(4, 3), *offscreen.GetSize(&size));
    std::unique_ptr<IDrawSurface> surface(offscreen.CreateDrawSurface(nullptr));
    ASSERT_NE(nullptr, surface);
    surface->GetSource().SetRGB(0, 1, 0);
    surface->Paint();
    // A bitmap can be selected into one DC at a time, so the drawing surface has to release it
    // before the test selects it into a DC of its own.
    surface.reset();
    WinGdi::HDC dc = WinGdi::CreateCompatibleDC(nullptr);
    WinGdi::HGDIOBJ old = WinGdi::SelectObject(dc, offscreen.GetHandle());
    EXPECT_EQ(WinGdi::RGB(0, 255, 0), WinGdi::GetPixel(dc, 3, 2));
    WinGdi::SelectObject(dc, old);
    WinGdi::DeleteDC(dc);

    CDDBOffscreen empty(C2DSize(0, 3), nullptr);
    EXPECT_EQ(nullptr, empty.GetHandle());
    EXPECT_EQ(nullptr, empty.CreateDrawSurface(nullptr));
}

} // namespace
