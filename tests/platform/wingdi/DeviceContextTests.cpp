/*
 * Exercises the regions, handles, device contexts, brushes and cairo surfaces of the WinGdi layer
 * and compares them with exact values or with a simple model worked out in the test. MakeDib and
 * SMemoryDC supply bitmaps whose memory the test can read, so drawing goes in through a DC and is
 * checked with GetPixel or in the raw words. Logical coordinates are shifted by the viewport
 * origin and then limited by the clip and the system region, both kept in device coordinates.
 * Tests own the objects they create, and a bitmap must leave its DC before it can be deleted.
 */
#include "platform/wingdi/CairoDC.h"
#include "platform/wingdi/RectsRegion.h"
#include "platform/wingdi/WindowDCs.h"
#include "platform/wingdi/wingdi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

namespace Orvel::WinGdi
{
// Readable failure messages.
static std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
} // namespace Orvel::WinGdi

using namespace Orvel::WinGdi;

namespace
{

// Makes a bitmap whose pixels the test can address through bits. The height is negated to get
// top-down rows, so pixel (x, y) of a 32-bit bitmap is word y * width + x.
HBITMAP MakeDib(int width, int height, int bpp, void** bits = nullptr)
{
    // BITMAPINFO already has room for one colour, so 255 more make the 256 that an 8-bit bitmap
    // can use.
    std::vector<unsigned char> storage(sizeof(BITMAPINFO) + 255 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bpp);
    // Entry i is the grey (i, i, i), so in 8-bit bitmaps the index stored for a pixel is also its
    // brightness.
    for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, bits, nullptr, 0);
}

RECT Box(HRGN region)
{
    RECT box;
    GetRgnBox(region, &box);
    return box;
}

// A memory DC with a bitmap of its own, both freed at the end of the test.
struct SMemoryDC
{
    // The bitmap is created in the initialiser list and selected in the body, after which drawing
    // through dc appears in bits.
    explicit SMemoryDC(int width, int height, int bpp = 32) : bitmap(MakeDib(width, height, bpp, &bits))
    {
        old = SelectObject(dc, bitmap);
    }
    ~SMemoryDC()
    {
        // The first bitmap goes back before anything is freed, because DeleteObject refuses a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // Must be declared before bitmap. Members are initialised in this order, and MakeDib writes
    // the pixel address here while bitmap is being set; declared later, this initialiser would
    // overwrite it with null.
    void* bits = nullptr;
    HBITMAP bitmap;
    HGDIOBJ old = nullptr;
};

TEST(Regions, CombineOperationsGiveTheExpectedShapes)
{
    struct Case
    {
        int mode;
        int complexity;
        RECT box;
        // The number of rectangles after the region is cut into horizontal bands. The union has
        // three bands: (0, 0, 10, 5), (0, 5, 15, 10) and (5, 10, 15, 15). The symmetric difference
        // loses the overlap, so its middle band splits in two and gives four.
        int rectangles;
    };
    // a = (0, 0, 10, 10), b = (5, 5, 15, 15)
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 1},   {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 3},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 2}, {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 4},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, 1},
    };
    for (const Case& c : cases)
    {
        HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15),
             out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.complexity, CombineRgn(out, a, b, c.mode)) << c.mode;
        EXPECT_EQ(c.box, Box(out)) << c.mode;
        // With no buffer the call answers the size needed; the second call must then fill exactly
        // that many bytes.
        const DWORD size = GetRegionData(out, 0, nullptr);
        std::vector<char> data(size);
        ASSERT_EQ(size, GetRegionData(out, size, reinterpret_cast<RGNDATA*>(data.data())));
        EXPECT_EQ(DWORD(c.rectangles), reinterpret_cast<RGNDATA*>(data.data())->rdh.nCount) << c.mode;
        for (HRGN r : {a, b, out})
            DeleteObject(r);
    }
}

TEST(Regions, ARegionOfManyRectanglesIsTheirUnion)
{
    // Each list against the region that adding its rectangles one by one makes.
    const std::vector<std::vector<RECT>> lists = {
        {},
        {{0, 0, 10, 10}},
        {{20, 0, 30, 10}, {0, 0, 10, 10}, {5, 5, 25, 8}},   // unordered and overlapping
        {{0, 0, 10, 10}, {0, 0, 10, 10}, {3, 3, 3, 9}},     // a duplicate and an empty one
        {{10, 10, 0, 0}, {40, 5, 30, 0}},                   // corners in any order
        {{0, 0, 50, 70}, {52, 0, 100, 70}, {0, 72, 50, 140}}, // a grid with gaps
    };
    for (const std::vector<RECT>& list : lists)
    {
        // Starts empty and grows by one union at a time, which is the slow but plain way to the
        // same region.
        HRGN expected = CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : list)
        {
            HRGN one = CreateRectRgn(r.left, r.top, r.right, r.bottom);
            CombineRgn(expected, expected, one, RGN_OR);
            DeleteObject(one);
        }
        // For the empty list this must still return a region, one with nothing in it, and not
        // null.
        HRGN made = CreateRectsRgn(list.data(), int(list.size()));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(EqualRgn(made, expected)) << list.size() << " rectangles: " << Box(made) << " against "
                                              << Box(expected);
        DeleteObject(made);
        DeleteObject(expected);
    }
}

TEST(Regions, CombiningWithARectangleInPlaceMatchesCombiningWithItsRegion)
{
    // Each start region with each rectangle and mode, against CombineRgn with a region
    // made of the rectangle.
    const std::vector<std::vector<RECT>> starts = {{}, {{0, 0, 10, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}};
    const RECT rectangles[] = {{5, 5, 25, 8}, {10, 10, 0, 0} /* corners in any order */, {3, 3, 3, 9} /* empty */,
                               {-40, -40, -30, -30} /* apart */};
    // Three starts, four rectangles and three modes make 36 combinations. Both the resulting shape
    // and the returned complexity must agree.
    for (const std::vector<RECT>& start : starts)
        for (const RECT& r : rectangles)
            for (int mode : {RGN_AND, RGN_OR, RGN_DIFF})
            {
                HRGN expected = CreateRectsRgn(start.data(), int(start.size()));
                HRGN other = CreateRectRgn(r.left, r.top, r.right, r.bottom);
                const int kind = CombineRgn(expected, expected, other, mode);
                HRGN made = CreateRectsRgn(start.data(), int(start.size()));
                EXPECT_EQ(kind, CombineRgnWithRect(made, r, mode)) << mode;
                EXPECT_TRUE(EqualRgn(made, expected)) << "mode " << mode << ", " << start.size() << " rectangles";
                for (HRGN region : {expected, other, made})
                    DeleteObject(region);
            }
    // XOR is outside the modes the shortcut takes, and a refusal must not touch the region.
    HRGN region = CreateRectRgn(0, 0, 10, 10);
    EXPECT_EQ(ERROR, CombineRgnWithRect(region, RECT{0, 0, 5, 5}, RGN_XOR)) << "not a mode it takes";
    EXPECT_EQ(RECT({0, 0, 10, 10}), Box(region)) << "left as it was";
    DeleteObject(region);
    // The handle's value is still in the variable, but the object behind it is gone, so the call
    // has to report an error.
    EXPECT_EQ(ERROR, CombineRgnWithRect(region, RECT{0, 0, 5, 5}, RGN_OR)) << "a deleted region";
}

TEST(Handles, StaleAndForeignHandlesAreRefused)
{
    HRGN region = CreateRectRgn(0, 0, 1, 1);
    ASSERT_TRUE(DeleteObject(region));
    EXPECT_FALSE(DeleteObject(region));
    RECT box;
    EXPECT_EQ(ERROR, GetRgnBox(region, &box));
    // The address of a local variable stands for a pointer that did not come from this layer. It
    // must be turned down as an object and as a DC.
    int local = 0;
    EXPECT_EQ(0, GetObject(&local, sizeof local, &local));
    EXPECT_EQ(nullptr, SelectObject(reinterpret_cast<HDC>(&local), nullptr));
}

TEST(Handles, AHandleFoundBeforeItsDeletionIsRefusedAfterwardsOnEveryThread)
{
    // Each round looks a region up (so its thread remembers it), deletes it here or on
    // another thread, and then creates objects that may take over the freed address.
    for (const bool deleteElsewhere : {false, true})
    {
        SCOPED_TRACE(deleteElsewhere ? "deleted on another thread" : "deleted on this thread");
        for (int round = 0; round < 64; ++round)
        {
            HRGN region = CreateRectRgn(0, 0, 4, 4);
            RECT box;
            ASSERT_EQ(SIMPLEREGION, GetRgnBox(region, &box));
            // The join makes sure the deletion has finished before the objects below are created,
            // so they can take over the address.
            if (deleteElsewhere)
                std::thread([region] { EXPECT_TRUE(DeleteObject(region)); }).join();
            else
                ASSERT_TRUE(DeleteObject(region));
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            HRGN next = CreateRectRgn(1, 1, 3, 3);
            // Whether an address is reused is up to the allocator, so all three outcomes are
            // accepted if they are consistent. A brush at the old address must not pass for a
            // region, a new region there must answer with its own box, and an address nobody took
            // over must be refused.
            const void* reusedByBrush = brush;
            if (reusedByBrush == static_cast<const void*>(region))
                EXPECT_EQ(ERROR, GetRgnBox(region, &box)) << "a brush answered as a region";
            else if (static_cast<const void*>(next) == static_cast<const void*>(region))
            {
                ASSERT_EQ(SIMPLEREGION, GetRgnBox(region, &box));
                // The deleted region began at 0 and the new one begins at 1, so a remembered old
                // answer would show here.
                EXPECT_EQ(1, box.left) << "the deleted region's box came back";
            }
            else
                EXPECT_EQ(ERROR, GetRgnBox(region, &box));
            DeleteObject(next);
            DeleteObject(brush);
        }
    }
}

TEST(DeviceContexts, BitmapsBelongToOneDCAndOutliveTheirSelection)
{
    HBITMAP bitmap = MakeDib(4, 4, 32);
    HDC first = CreateCompatibleDC(nullptr), second = CreateCompatibleDC(nullptr);
    // The return value is the bitmap the DC started with. It is kept so that it can be put back,
    // which is how the first DC lets go of the new one.
    HGDIOBJ stock = SelectObject(first, bitmap);
    ASSERT_NE(nullptr, stock);
    // A bitmap can be selected into one DC at a time; the second DC is refused and keeps its own.
    EXPECT_EQ(nullptr, SelectObject(second, bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)) << "still selected";
    EXPECT_FALSE(DeleteObject(stock)) << "stock bitmaps stay";
    EXPECT_EQ(bitmap, SelectObject(first, stock));
    EXPECT_NE(nullptr, SelectObject(second, bitmap));
    DeleteDC(second); // deleting the DC releases the selection
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(first);
}

TEST(DeviceContexts, CompatibleBitmapsFollowTheDC)
{
    // A new memory DC holds a one-bit bitmap until another is selected, so bitmaps compatible with
    // it have depth 1. The display DC gives 32.
    HDC fresh = CreateCompatibleDC(nullptr);
    HDC display = CreateDisplayDC();
    struct Case
    {
        HDC dc;
        int depth;
    };
    for (const Case& c : {Case{fresh, 1}, Case{display, 32}})
    {
        HBITMAP bitmap = CreateCompatibleBitmap(c.dc, 3, 2);
        BITMAP info;
        ASSERT_EQ(int(sizeof info), GetObject(bitmap, sizeof info, &info));
        EXPECT_EQ(c.depth, info.bmBitsPixel);
        EXPECT_EQ(nullptr, info.bmBits) << "device-dependent pixels are not addressable";
        DeleteObject(bitmap);
    }
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(display, 0, 5));
    DeleteDC(fresh);
    DeleteDC(display);
}

TEST(DeviceContexts, ClipRectanglesAreLogicalAndClipRegionsDevice)
{
    SMemoryDC m(50, 50);
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when the DC has no clip and 1 when it has one; in the first case the
    // region passed in is not the clip.
    EXPECT_EQ(0, GetClipRgn(m.dc, clip));
    SetViewportOrgEx(m.dc, 10, 20, nullptr);
    // Given in logical units. With the origin at (10, 20) the rectangle (0, 0, 5, 5) becomes
    // device (10, 20, 15, 25), which GetClipRgn reports, while GetClipBox turns it back to logical
    // units.
    IntersectClipRect(m.dc, 0, 0, 5, 5);
    ASSERT_EQ(1, GetClipRgn(m.dc, clip));
    EXPECT_EQ((RECT{10, 20, 15, 25}), Box(clip));
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetClipBox(m.dc, &box));
    EXPECT_EQ((RECT{0, 0, 5, 5}), box);

    // Writes outside the clip are dropped.
    EXPECT_NE(CLR_INVALID, SetPixel(m.dc, 1, 1, RGB(1, 2, 3)));
    // Logical (6, 1) is device (16, 21), one column past the clip's last column, 14, and its
    // neighbour.
    EXPECT_EQ(CLR_INVALID, SetPixel(m.dc, 6, 1, RGB(1, 2, 3)));
    DeleteObject(clip);
}

TEST(DeviceContexts, CoordinatesAtTheIntLimitsStayDefined)
{
    SMemoryDC m(8, 8);
    SetViewportOrgEx(m.dc, 10, -10, nullptr);
    // Added as plain ints, 10 + INT_MAX and -10 + INT_MIN would overflow, which is undefined in
    // C++. The sums have to stop at the limits.
    OffsetViewportOrgEx(m.dc, INT_MAX, INT_MIN, nullptr);
    POINT origin;
    GetViewportOrgEx(m.dc, &origin);
    EXPECT_EQ((POINT{INT_MAX, INT_MIN}), origin) << "saturated";
    EXPECT_EQ(CLR_INVALID, GetPixel(m.dc, INT_MAX, INT_MAX));
    SetViewportOrgEx(m.dc, 10, 10, nullptr);
    // Adding the origin to these corners would overflow as well. The clip must still cover the
    // whole bitmap: device 0 to 8 less the origin of 10 gives -10 to -2.
    IntersectClipRect(m.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetClipBox(m.dc, &box));
    EXPECT_EQ((RECT{-10, -10, -2, -2}), box) << "the whole bitmap, in logical coordinates";
    // The corners are pulled in rather than refused. The right edge comes out as 0x3FFFFFFF, which
    // is 2^30 - 1.
    HRGN huge = CreateRectRgn(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    RECT hugeBox;
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(huge, &hugeBox));
    EXPECT_EQ(0x3FFFFFFF, hugeBox.right) << "regions are kept within ±2^30";
    DeleteObject(huge);
}

TEST(DeviceContexts, RestoreDCBringsBackOriginClipAndBitmap)
{
    SMemoryDC m(20, 20);
    HBITMAP other = MakeDib(2, 2, 32);
    // SaveDC returns the depth of the stack after the push, so the two calls give 1 and 2.
    ASSERT_EQ(1, SaveDC(m.dc));
    SetViewportOrgEx(m.dc, 3, 4, nullptr);
    IntersectClipRect(m.dc, 0, 0, 1, 1);
    ASSERT_EQ(2, SaveDC(m.dc));
    SelectObject(m.dc, other);
    OffsetViewportOrgEx(m.dc, 1, 1, nullptr);

    // A negative number counts back from the newest state. This undoes the second bitmap and the
    // extra offset of (1, 1), but keeps the origin (3, 4) and the clip set before the second save.
    EXPECT_TRUE(RestoreDC(m.dc, -1));
    POINT origin;
    GetViewportOrgEx(m.dc, &origin);
    EXPECT_EQ(3, origin.x);
    EXPECT_EQ(m.bitmap, GetCurrentObject(m.dc, OBJ_BITMAP));
    EXPECT_TRUE(DeleteObject(other)) << "no longer selected after the restore";

    // A positive number names a level. Going back to level 1 also uses it up, so the stack is
    // empty and the later RestoreDC fails.
    EXPECT_TRUE(RestoreDC(m.dc, 1));
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(0, GetClipRgn(m.dc, clip));
    GetViewportOrgEx(m.dc, &origin);
    EXPECT_EQ(0, origin.x);
    EXPECT_FALSE(RestoreDC(m.dc, -1)) << "nothing saved any more";
    DeleteObject(clip);
}

// The setters return the previous colour, which lets a caller put it back without a separate
// query. SaveDC and RestoreDC cover both colours along with the rest of the state, and a null DC
// gives CLR_INVALID.
TEST(DeviceContexts, TextAndBackgroundColoursStartBlackOnWhiteAndAreSavedWithTheDC)
{
    SMemoryDC m(4, 4);
    EXPECT_EQ(RGB(0, 0, 0), GetTextColor(m.dc));
    EXPECT_EQ(RGB(255, 255, 255), GetBkColor(m.dc));
    ASSERT_EQ(1, SaveDC(m.dc));
    EXPECT_EQ(RGB(0, 0, 0), SetTextColor(m.dc, RGB(1, 2, 3))) << "the previous colour";
    EXPECT_EQ(RGB(255, 255, 255), SetBkColor(m.dc, RGB(4, 5, 6)));
    EXPECT_EQ(RGB(1, 2, 3), GetTextColor(m.dc));
    EXPECT_TRUE(RestoreDC(m.dc, -1));
    EXPECT_EQ(RGB(0, 0, 0), GetTextColor(m.dc));
    EXPECT_EQ(RGB(255, 255, 255), GetBkColor(m.dc));
    EXPECT_EQ(CLR_INVALID, SetTextColor(nullptr, RGB(1, 2, 3)));
    EXPECT_EQ(CLR_INVALID, GetBkColor(nullptr));
}

TEST(DeviceContexts, BitBltConvertsDepthsAndHonoursTheTargetClip)
{
    SMemoryDC source(2, 1, 24);
    SetPixel(source.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(source.dc, 1, 0, RGB(40, 50, 60));
    SMemoryDC target(4, 1, 32);
    // Closes column 2 of the target. The blit below covers columns 1 and 2, so the first source
    // pixel arrives and the second is dropped.
    ExcludeClipRect(target.dc, 2, 0, 3, 1);
    ASSERT_TRUE(BitBlt(target.dc, 1, 0, 2, 1, source.dc, 0, 0, SRCCOPY));
    const auto* words = static_cast<const std::uint32_t*>(target.bits);
    EXPECT_EQ(0u, words[0]);
    EXPECT_EQ(0xFF0A141Eu, words[1]) << "24-bit source gives opaque 32-bit pixels";
    EXPECT_EQ(0u, words[2]) << "excluded from the clip";
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086)) << "only copies";

    // Without a clip whole runs are converted: from the source's second column on,
    // past its right edge (cut there), into a 16-bit and a grey 8-bit bitmap.
    struct Case
    {
        int bpp;
        COLORREF expected;
    };
    // The source pixel is (40, 50, 60). Sixteen bits keep five per channel, so 50 becomes 48 and
    // 60 becomes 56. The 8-bit bitmap has a grey palette, and the nearest entry is 50.
    for (const Case& c : {Case{32, RGB(40, 50, 60)}, Case{16, RGB(40, 48, 56)}, Case{8, RGB(50, 50, 50)}})
    {
        SMemoryDC plain(3, 1, c.bpp);
        // Starting at the source's column 1 leaves a single column to copy although three are
        // asked for. The other two target pixels keep their black instead of reading past the row.
        ASSERT_TRUE(BitBlt(plain.dc, 0, 0, 3, 1, source.dc, 1, 0, SRCCOPY));
        EXPECT_EQ(c.expected, GetPixel(plain.dc, 0, 0)) << c.bpp;
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(plain.dc, 1, 0)) << c.bpp;
    }
}

TEST(DeviceContexts, AClippedBlitCopiesExactlyThePixelsInsideTheClip)
{
    // A clip of several boxes (a frame around a hole), a shifted source and a target
    // origin: every pixel is the source's inside the clip and untouched outside.
    SMemoryDC source(8, 6, 32);
    // Red encodes the column and green the row, so a pixel copied from the wrong place has a
    // recognisable colour.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(source.dc, x, y, RGB(BYTE(10 + x), BYTE(20 + y), 7));
    SMemoryDC target(7, 5, 32);
    IntersectClipRect(target.dc, 1, 0, 6, 5);
    ExcludeClipRect(target.dc, 2, 1, 4, 3);
    ASSERT_TRUE(BitBlt(target.dc, 0, 0, 7, 5, source.dc, 1, 1, SRCCOPY));
    const auto* words = static_cast<const std::uint32_t*>(target.bits);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
        {
            // States the clip again as a condition: columns 1 to 5 without the hole at columns
            // 2-3, rows 1-2.
            const bool inside = x >= 1 && x < 6 && !(x >= 2 && x < 4 && y >= 1 && y < 3);
            // Target (x, y) takes source (x + 1, y + 1), whose red is 10 + (x + 1) and whose green
            // is 20 + (y + 1). Pixels outside the clip stay 0, alpha included.
            const std::uint32_t expected =
                inside ? 0xFF000000u | std::uint32_t(11 + x) << 16 | std::uint32_t(21 + y) << 8 | 7u : 0u;
            EXPECT_EQ(expected, words[y * 7 + x]) << x << ", " << y;
        }
}

TEST(DeviceContexts, OverlappingBlitWithinOneBitmapCopiesTheOriginalPixels)
{
    SMemoryDC m(4, 1);
    for (int x = 0; x < 4; ++x)
        SetPixel(m.dc, x, 0, RGB(BYTE(x + 1), 0, 0));
    // Source and target overlap by two columns. Copying left to right in place would carry the
    // first pixel along and give 1, 1, 1, 1; the result must be 1, 1, 2, 3.
    BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY);
    std::vector<int> reds;
    for (int x = 0; x < 4; ++x)
        reds.push_back(GetRValue(GetPixel(m.dc, x, 0)));
    EXPECT_EQ((std::vector<int>{1, 1, 2, 3}), reds);
}

// Every pixel of a 2-D blit under a clip with a hole, to another bitmap and within
// one, against the pixel-by-pixel rule: a drawable target pixel takes the source
// pixel at the same offset (read before any write), every other pixel keeps its own.
TEST(DeviceContexts, ClippedBlitsInTwoDimensionsFollowThePixelRule)
{
    constexpr int kSide = 8;
    // Coordinates stay distinguishable in a byte: the largest argument used here is 10, which
    // gives 101.
    const auto colourAt = [](int x, int y) { return RGB(BYTE(10 * x + 1), BYTE(10 * y + 1), 7); };
    struct Case
    {
        bool sameBitmap;
        int x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {
        {false, 1, 1, 6, 5, 0, 2},  {false, -2, 3, 9, 9, 1, -1}, // cut at every edge
        {true, 2, 1, 5, 6, 0, 0},   {true, 0, 0, 6, 6, 2, 1},    // overlapping, both directions
    };
    for (const Case& c : cases)
    {
        SMemoryDC source(kSide, kSide, 24);
        SMemoryDC target(kSide, kSide, 32);
        // Both bitmaps are painted before the clip is set, as SetPixel drops writes outside it.
        // The target's pattern is transposed and shifted by 3, so at the same position the two
        // bitmaps have different colours.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                SetPixel(source.dc, x, y, colourAt(x, y));
                SetPixel(target.dc, x, y, colourAt(y, x + 3));
            }
        // The clip: the whole bitmap but a 2 x 3 hole.
        ExcludeClipRect(target.dc, 3, 2, 5, 5);
        HDC from = c.sameBitmap ? target.dc : source.dc;
        std::vector<COLORREF> before(kSide * kSide), expected(kSide * kSide);
        // before keeps the colours as painted, while expected is changed pixel by pixel. Reading
        // sources from before gives an overlapping copy the pixels as they were at the start.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                expected[y * kSide + x] = before[y * kSide + x] = colourAt(y, x + 3);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
            {
                const bool inBlit = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                const bool inHole = x >= 3 && x < 5 && y >= 2 && y < 5;
                // The source position for a target pixel. In the second case the blit starts at x
                // = -2 and reads from column 1, so target column 0 takes source column 0 + 2 + 1 =
                // 3. Target column 5 would need column 8, which does not exist, and keeps its
                // colour.
                const int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
                if (!inBlit || inHole || sx < 0 || sy < 0 || sx >= kSide || sy >= kSide)
                    continue;
                expected[y * kSide + x] = c.sameBitmap ? before[sy * kSide + sx] : colourAt(sx, sy);
            }
        ASSERT_TRUE(BitBlt(target.dc, c.x, c.y, c.width, c.height, from, c.sourceX, c.sourceY, SRCCOPY));
        // Read from the bits: GetPixel answers nothing outside the clip.
        const auto* words = static_cast<const std::uint32_t*>(target.bits);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                EXPECT_EQ(expected[y * kSide + x],
                          RGB(BYTE(words[y * kSide + x] >> 16), BYTE(words[y * kSide + x] >> 8), BYTE(words[y * kSide + x])))
                    << "pixel (" << x << ", " << y << ") of the blit at (" << c.x << ", " << c.y << ")"
                    << (c.sameBitmap ? " within one bitmap" : "");
    }
}

TEST(DeviceContexts, WindowDCsGoBackThroughTheirReleaseFunction)
{
    static int released = 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HWND window = reinterpret_cast<HWND>(0x1234);
    // The DC remembers both the window and the function that takes it back. The callback captures
    // nothing, so its counter has to be static.
    SetDCWindow(dc, window,
                [](HWND, HDC handle)
                {
                    ++released;
                    return DeleteDC(handle);
                });
    EXPECT_EQ(window, WindowFromDC(dc));
    EXPECT_EQ(1, ReleaseDC(window, dc));
    EXPECT_EQ(1, released);
    // The callback deleted the DC, so the old handle must no longer lead to a window.
    EXPECT_EQ(nullptr, WindowFromDC(dc));
}

// A window DC handed out again: a reset drops everything the last user set but the
// bitmap, and a bitmap over memory is pointed at another part of the buffer, where
// fills then land.
TEST(DeviceContexts, AResetDCKeepsOnlyItsBitmapAndARetargetedBitmapDrawsAtItsNewPlace)
{
    std::vector<std::uint32_t> buffer(16 * 8, 0);
    // The stride is in bytes: 16 pixels of 4 bytes make 64, so the 4 x 4 bitmap is a window into
    // the wider buffer's top left corner. The vector owns the memory and has to outlive the
    // bitmap.
    HBITMAP over = CreateBitmapOverMemory(4, 4, 16 * 4, buffer.data());
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(SelectObject(dc, over), nullptr);
    SetViewportOrgEx(dc, 2, 2, nullptr);
    IntersectClipRect(dc, 0, 0, 1, 1);
    SaveDC(dc);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    HRGN system = CreateRectRgn(0, 0, 1, 1);
    SetDCSystemRegion(dc, system);
    SetDCWindow(dc, reinterpret_cast<HWND>(0x1234), nullptr);

    // Everything set above must go at once: origin, clip, saved state, colours, system region and
    // window. A DC reused with any of it left would draw in the wrong place or be cut short for
    // its next user.
    EXPECT_TRUE(ResetDCState(dc));
    POINT origin{-1, -1};
    GetViewportOrgEx(dc, &origin);
    EXPECT_EQ(0, origin.x);
    EXPECT_EQ(0, origin.y);
    // The region is reused as the output argument. The return value 0 is what counts: no clip is
    // set.
    EXPECT_EQ(0, GetClipRgn(dc, system)) << "no clip";
    EXPECT_EQ(0, GetDCDrawingRegion(dc, system)) << "no system region either";
    EXPECT_FALSE(RestoreDC(dc, -1)) << "no saved state";
    EXPECT_EQ(RGB(0, 0, 0), GetTextColor(dc));
    EXPECT_EQ(RGB(255, 255, 255), GetBkColor(dc));
    EXPECT_EQ(nullptr, WindowFromDC(dc));
    EXPECT_EQ(over, GetCurrentObject(dc, OBJ_BITMAP));

    // Rows 4-7, columns 8-11 of the buffer, as a window further down and right sees it.
    ASSERT_TRUE(RetargetBitmapOverMemory(over, 4, 4, 16 * 4, buffer.data() + 4 * 16 + 8));
    // Larger than the bitmap, so the fill is limited by the bitmap's own edges. The buffer around
    // it must stay black, and the new start, element 4 * 16 + 8 = 72, is row 4, column 8.
    RECT all{0, 0, 10, 10};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(y >= 4 && x >= 8 && x < 12, (buffer[std::size_t(y * 16 + x)] & 0xFFFFFF) == 0xFFFFFF)
                << x << ", " << y;

    struct SRefused
    {
        const char* name;
        HBITMAP bitmap;
        int width, height, stride;
        void* bits;
    };
    // A bitmap that has its own pixels cannot be pointed at foreign memory. The other rows take
    // the valid bitmap and spoil one argument each; four 32-bit pixels need a stride of 16, so 12
    // is too short.
    HBITMAP own = MakeDib(4, 4, 32);
    const SRefused refused[] = {
        {"a bitmap with pixels of its own", own, 4, 4, 16, buffer.data()},
        {"no pixels", over, 4, 4, 16, nullptr},
        {"a stride under the width", over, 4, 4, 12, buffer.data()},
        {"an empty size", over, 0, 4, 16, buffer.data()},
    };
    for (const SRefused& r : refused)
        EXPECT_FALSE(RetargetBitmapOverMemory(r.bitmap, r.width, r.height, r.stride, r.bits)) << r.name;
    EXPECT_FALSE(ResetDCState(nullptr));

    DeleteObject(own);
    DeleteObject(system);
    DeleteDC(dc);
    DeleteObject(over);
}

// A fill reaches the pixels that lie in the rectangle, the bitmap, the clip and the system region
// together. The oversized rectangle takes itself out of the question, so what remains unpainted is
// due to the other limits.
TEST(Brushes, FillsStayInsideTheBitmapTheClipAndTheSystemRegion)
{
    SMemoryDC m(6, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    LOGBRUSH description;
    ASSERT_EQ(int(sizeof description), GetObject(red, sizeof description, &description));
    EXPECT_EQ(RGB(255, 0, 0), description.lbColor);
    SetViewportOrgEx(m.dc, 1, 0, nullptr);
    // The system region is in device coordinates and ignores the origin of (1, 0), whereas the
    // clip rectangle below is shifted by it.
    HRGN system = CreateRectRgn(0, 0, 4, 4); // the windowing layer lets columns 0-3 paint
    SetDCSystemRegion(m.dc, system);
    ExcludeClipRect(m.dc, 0, 0, 1, 1); // device (1, 0)
    const RECT all{-10, -10, 10, 10};
    EXPECT_EQ(1, FillRect(m.dc, &all, red));
    const auto* words = static_cast<const std::uint32_t*>(m.bits);
    EXPECT_EQ(0xFFFF0000u, words[0]);
    EXPECT_EQ(0u, words[1]) << "excluded from the clip";
    // Rows are 6 words long, so 6 + 3 is pixel (3, 1), the last column the system region lets
    // through, and 6 + 4 the first one it does not.
    EXPECT_EQ(0xFFFF0000u, words[6 + 3]);
    EXPECT_EQ(0u, words[6 + 4]) << "outside the system region";

    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HRGN corner = CreateRectRgn(3, 3, 9, 9);
    // Null removes the system region. Pixel (5, 3), which the first fill could not reach, is open
    // to the next one.
    SetDCSystemRegion(m.dc, nullptr);
    EXPECT_TRUE(FillRgn(m.dc, corner, blue));
    EXPECT_EQ(0xFF0000FFu, words[3 * 6 + 5]);
    EXPECT_EQ(0u, FillRect(m.dc, &all, reinterpret_cast<HBRUSH>(corner))) << "a region is no brush";
    for (HGDIOBJ object : {HGDIOBJ(red), HGDIOBJ(blue), HGDIOBJ(system), HGDIOBJ(corner)})
        DeleteObject(object);
}

// A paint makes what the windowing layer lets its DC reach the DC's clip: the same
// region GetDCDrawingRegion reports, whichever of clip and system region the DC has.
TEST(DeviceContexts, TheDrawingRegionBecomesTheClip)
{
    struct Case
    {
        const char* name;
        std::vector<RECT> clip;   // empty: no clip
        std::vector<RECT> system; // empty: no system region
        int result;
        std::vector<RECT> expected; // the clip afterwards; empty: none
    };
    // The clip afterwards is the intersection of the two regions. For both, (1, 1, 5, 5) meets (0,
    // 0, 3, 3) in (1, 1, 3, 3) and (4, 0, 6, 3) in (4, 1, 5, 3). When they lie apart the DC gets
    // an empty clip, which stops all drawing; that differs from having no clip, which allows it
    // everywhere, so the result is 1 and not 0.
    const Case cases[] = {
        {"neither", {}, {}, 0, {}},
        {"clip only", {{1, 1, 4, 4}}, {}, 1, {{1, 1, 4, 4}}},
        {"system region only", {}, {{0, 0, 3, 3}, {4, 0, 6, 3}}, 1, {{0, 0, 3, 3}, {4, 0, 6, 3}}},
        {"both", {{1, 1, 5, 5}}, {{0, 0, 3, 3}, {4, 0, 6, 3}}, 1, {{1, 1, 3, 3}, {4, 1, 5, 3}}},
        {"both, apart", {{0, 0, 1, 1}}, {{4, 4, 6, 6}}, 1, {{0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SMemoryDC m(6, 6);
        if (!c.clip.empty())
        {
            HRGN clip = CreateRectsRgn(c.clip.data(), int(c.clip.size()));
            SelectClipRgn(m.dc, clip);
            DeleteObject(clip);
        }
        if (!c.system.empty())
        {
            HRGN system = CreateRectsRgn(c.system.data(), int(c.system.size()));
            SetDCSystemRegion(m.dc, system);
            // The DC must keep the region's shape after this handle is deleted, as the checks
            // below depend on it.
            DeleteObject(system);
        }
        HRGN drawing = CreateRectRgn(0, 0, 0, 0);
        // Asked before the selection changes the clip, so the comparison further down sets the
        // region reported earlier against the clip that came of it.
        const int drawingKind = GetDCDrawingRegion(m.dc, drawing);
        EXPECT_EQ(c.result, SelectDrawingRegionAsClip(m.dc));
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        const int clipped = GetClipRgn(m.dc, clip);
        EXPECT_EQ(c.expected.empty() ? 0 : 1, clipped);
        if (clipped == 1)
        {
            HRGN expected = CreateRectsRgn(c.expected.data(), int(c.expected.size()));
            EXPECT_TRUE(EqualRgn(expected, clip)) << Box(clip);
            EXPECT_EQ(1, drawingKind);
            EXPECT_TRUE(EqualRgn(drawing, clip)) << "what GetDCDrawingRegion reported before";
            DeleteObject(expected);
        }
        DeleteObject(clip);
        DeleteObject(drawing);
    }
    int local = 0;
    // A pointer that is no DC gives -1, which keeps failure apart from 0 for no clip and 1 for a
    // clip.
    EXPECT_EQ(-1, SelectDrawingRegionAsClip(reinterpret_cast<HDC>(&local)));
}

TEST(CairoDC, LowDepthBitmapsAreDrawnThroughACopyThatIsWrittenBack)
{
    struct Case
    {
        int bpp;
        COLORREF expected;
    };
    // cairo draws (128, 64, 255); the grey palette's nearest entry is their mean, 149.
    for (const Case& c : {Case{8, RGB(149, 149, 149)}, Case{16, RGB(128, 64, 248)},
                          Case{24, RGB(128, 64, 255)}, Case{32, RGB(128, 64, 255)}})
    {
        SMemoryDC m(3, 3, c.bpp);
        // The surface is drawn on as ordinary 32-bit RGB whatever the bitmap's depth. For low
        // depths the pixels are a copy, so the bitmap does not show the drawing until the sync
        // below.
        cairo_surface_t* surface = CreateCairoSurfaceForDC(m.dc, CAIRO_FORMAT_RGB24);
        ASSERT_NE(nullptr, surface);
        EXPECT_EQ(m.dc, GetCairoSurfaceDC(surface));
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 128 / 255.0, 64 / 255.0, 1.0);
        cairo_rectangle(cr, 1, 1, 1, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
        // Has to come after the drawing and before GetPixel, because it carries the copy back into
        // the bitmap's own format. At 16 bits, blue 255 keeps five bits and reads back as 248,
        // while 128 and 64 survive unchanged. At 8 bits the mean is (128 + 64 + 255) / 3 = 149.
        SyncCairoSurfaceToDC(surface);
        EXPECT_EQ(c.expected, GetPixel(m.dc, 1, 1)) << c.bpp;
        // A pixel outside the drawn square checks that writing back leaves the rest of the bitmap
        // black.
        EXPECT_EQ(RGB(0, 0, 0), GetPixel(m.dc, 0, 0)) << c.bpp;
        // Released inside the loop, while the DC and bitmap of this round still exist; SMemoryDC
        // frees them at the closing brace.
        cairo_surface_destroy(surface);
    }
    HDC display = CreateDisplayDC();
    // The display DC yields no cairo surface, so callers must be ready for null.
    EXPECT_EQ(nullptr, CreateCairoSurfaceForDC(display, CAIRO_FORMAT_ARGB32));
    DeleteDC(display);
}

} // namespace
