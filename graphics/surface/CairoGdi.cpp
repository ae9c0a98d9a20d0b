/*
 * Connects cairo with the GDI layer in both directions: cairo surfaces and contexts over bitmaps
 * and DCs, bitmap views of cairo targets, and the passing of clip and origin from one side to the
 * other. Pixels of 1 and 32-bit bitmaps are shared where they can be reached; otherwise the bitmap
 * is selected into a memory DC that lives as long as the surface. A DC noted as user data lets
 * SurfaceDC find the way back from a cairo target to GDI. Bitmap loading and conversion, system
 * fonts and small DC helpers complete the set.
 */
#include "graphics/surface/CairoGdi.h"

#include "core/base/NumericCast.h"
#include "core/files/Paths.h"
#include "core/base/SaturatingInt.h"
#include "core/strings/Utf8Converter.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/PNGBitmap.h"
#include "platform/wingdi/CairoDC.h"

#include <atomic>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Orvel::Graphics
{
using namespace WinGdi;

namespace
{

// Distinct keys: only their addresses matter.
cairo_user_data_key_t g_deviceContextKey;
cairo_user_data_key_t g_bitmapSourceHolderKey;
cairo_user_data_key_t g_drawingHolderKey;
cairo_user_data_key_t g_drawingImageHolderKey;
cairo_user_data_key_t g_handleHolderKey;

// A memory DC with a bitmap selected, released with the surface it serves.
struct SSelectedBitmap
{
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

// Null when the bitmap cannot be selected, for instance because another DC already holds it; the
// new DC is then deleted at once.
SSelectedBitmap* SelectIntoMemoryDC(HBITMAP bitmap)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return nullptr;
    HGDIOBJ previous = SelectObject(dc, bitmap);
    if (previous == nullptr)
    {
        DeleteDC(dc);
        return nullptr;
    }
    return new SSelectedBitmap{dc, previous};
}

// Also runs as cairo's callback when the surface goes. The previous bitmap is selected back first,
// because a bitmap still selected in a DC cannot be deleted by its owner.
void ReleaseSelectedBitmap(void* data)
{
    auto* holder = static_cast<SSelectedBitmap*>(data);
    SelectObject(holder->dc, holder->previous);
    DeleteDC(holder->dc);
    delete holder;
}

// Attaches the holder so that it goes with the surface; on failure both go at once.
cairo_surface_t* Attach(cairo_surface_t* surface, const cairo_user_data_key_t* key, SSelectedBitmap* holder)
{
    if (surface == nullptr)
    {
        ReleaseSelectedBitmap(holder);
        return nullptr;
    }
    if (cairo_surface_set_user_data(surface, key, holder, ReleaseSelectedBitmap) != CAIRO_STATUS_SUCCESS)
    {
        // cairo did not take the holder and will not release it. The surface goes first, while the
        // DC it may draw through still exists, and the holder after it.
        cairo_surface_destroy(surface);
        ReleaseSelectedBitmap(holder);
        return nullptr;
    }
    return surface;
}

// cairo reports failure through a surface in an error state; turning that into null leaves callers
// a single test.
cairo_surface_t* CheckStatus(cairo_surface_t* surface)
{
    if (surface != nullptr && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// An image surface straight over 1 or 32-bit pixels; null for other depths. A stride
// of 0 is the packed one; a bitmap that views part of a wider buffer (a child window's
// part of its top-level's back buffer) passes its own.
cairo_surface_t* ImageOverBits(void* bits, const Core::C2DSize& size, int bitsPerPixel, int stride = 0)
{
    if (bits == nullptr || (bitsPerPixel != 1 && bitsPerPixel != 32) || size.width <= 0 || size.height <= 0)
        return nullptr;
    const cairo_format_t format = bitsPerPixel == 1 ? CAIRO_FORMAT_A1 : CAIRO_FORMAT_ARGB32;
    // Rows of both formats are padded to 4 bytes, as in a DIB: 33 one-bit pixels take 8 bytes. A
    // stride passed in is used only when it holds at least a packed row.
    const int packed = cairo_format_stride_for_width(format, size.width);
    return CheckStatus(cairo_image_surface_create_for_data(static_cast<unsigned char*>(bits), format,
                                                           size.width, size.height,
                                                           stride >= packed ? stride : packed));
}

cairo_surface_t* SurfaceOverSelection(SSelectedBitmap* holder, cairo_format_t format,
                                      const cairo_user_data_key_t* key)
{
    if (holder == nullptr)
        return nullptr;
    return Attach(CreateCairoSurfaceForDC(holder->dc, format), key, holder);
}

HDC SurfaceDC(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    // Image surfaces over shared pixels carry their DC under g_deviceContextKey, noted where the
    // surface is set up.
    if (HDC dc = GetCairoSurfaceDC(surface))
        return dc;
    return static_cast<HDC>(cairo_surface_get_user_data(surface, &g_deviceContextKey));
}

// Image surfaces over window DCs' bitmaps, kept per thread between paints. A window DC
// is made afresh for every paint but views the same part of its top-level's back buffer
// each time, so a frame of many child windows would otherwise build and tear down a
// pixman image per child. An image surface over external pixels holds nothing but
// their address and layout: one whose address, size, stride and format all match is as
// good as a new one. It is handed out only while nobody else holds it, so the DC it
// names is always the one of the single context drawing through it.
class CDCImageSurfaceCache
{
public:
    CDCImageSurfaceCache() = default;
    CDCImageSurfaceCache(const CDCImageSurfaceCache&) = delete;
    CDCImageSurfaceCache& operator=(const CDCImageSurfaceCache&) = delete;
    ~CDCImageSurfaceCache()
    {
        for (auto& [bits, entry] : m_entries)
            cairo_surface_destroy(entry.surface);
    }

    // A new reference to an image surface over the pixels; null when none can be made.
    cairo_surface_t* Acquire(void* bits, const Core::C2DSize& size, int bitsPerPixel, int stride)
    {
        auto [first, last] = m_entries.equal_range(bits);
        for (auto it = first; it != last; ++it)
        {
            SEntry& entry = it->second;
            // A count of 1 means that only the cache holds the surface; a higher one, that a
            // context still draws through it and the next entry must be tried.
            if (entry.size != size || entry.bitsPerPixel != bitsPerPixel || entry.stride != stride ||
                cairo_surface_get_reference_count(entry.surface) != 1)
                continue;
            // Other code may have drawn into the pixels since: nothing cairo derived from
            // them earlier may be used again.
            cairo_surface_mark_dirty(entry.surface);
            entry.lastUse = ++m_clock;
            return cairo_surface_reference(entry.surface);
        }
        cairo_surface_t* surface = ImageOverBits(bits, size, bitsPerPixel, stride);
        if (surface == nullptr)
            return nullptr;
        if (m_entries.size() >= kCapacity && !EvictOldestUnused())
            return surface; // every kept surface is in use: this one is not kept
        m_entries.emplace(bits, SEntry{size, bitsPerPixel, stride, surface, ++m_clock});
        // The cache keeps the reference from creation and the caller gets a second one. The count
        // stays above 1, and the entry out of reach, until the caller's side lets go.
        return cairo_surface_reference(surface);
    }

private:
    struct SEntry
    {
        Core::C2DSize size;
        int bitsPerPixel = 0;
        int stride = 0;
        cairo_surface_t* surface = nullptr;
        std::uint64_t lastUse = 0;
    };

    // Drops the entry with the smallest lastUse among those held by the cache alone; false when
    // all are in use. The scan is linear but runs only when the table is full.
    bool EvictOldestUnused()
    {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (cairo_surface_get_reference_count(it->second.surface) == 1 &&
                (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_entries.end())
            return false;
        cairo_surface_destroy(oldest->second.surface);
        m_entries.erase(oldest);
        return true;
    }

    // Enough for a window of a few hundred painted children.
    static constexpr std::size_t kCapacity = 512;
    std::unordered_multimap<void*, SEntry> m_entries;
    std::uint64_t m_clock = 0;
};

cairo_surface_t* AcquireDCImageSurface(void* bits, const Core::C2DSize& size, int bitsPerPixel, int stride)
{
    thread_local CDCImageSurfaceCache cache;
    return cache.Acquire(bits, size, bitsPerPixel, stride);
}

// The context's matrix times the target's device scale and offset.
cairo_matrix_t DeviceMatrix(cairo_t* context)
{
    cairo_matrix_t m;
    cairo_get_matrix(context, &m);
    if (cairo_surface_t* target = cairo_get_target(context))
    {
        double sx = 1.0, sy = 1.0, ox = 0.0, oy = 0.0;
        cairo_surface_get_device_scale(target, &sx, &sy);
        cairo_surface_get_device_offset(target, &ox, &oy);
        cairo_matrix_t device;
        cairo_matrix_init(&device, sx, 0, 0, sy, ox, oy);
        // cairo_matrix_multiply applies its first matrix first: a user translation of 10 with
        // device scale 2 and offset 3 gives x0 = 10 * 2 + 3 = 23.
        cairo_matrix_multiply(&m, &m, &device);
    }
    return m;
}

} // namespace

namespace
{
std::atomic<bool> g_keepCairoStatics{false};
}

void EnsureCairoInitialised()
{
    struct SCairoStatics
    {
        ~SCairoStatics()
        {
            if (g_keepCairoStatics.load())
                return;
            // cairo's reset comes before FcFini because fonts that cairo has cached refer to
            // fontconfig's data.
            cairo_debug_reset_static_data();
            FcFini();
        }
    };
    static SCairoStatics statics;
}

// Makes the exit-time destructor skip its cleanup. This is needed when cairo objects are still
// alive at exit, since cairo's reset demands that none are.
void KeepCairoStaticsAtExit()
{
    EnsureCairoInitialised();
    g_keepCairoStatics.store(true);
}

// Moves the value half a unit away from zero before the cast: 2.5 becomes 3 and -2.5 becomes -3.
// Values beyond the range of int are clamped.
int RoundHalfAway(double value)
{
    return Core::SaturatingCast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

// Surfaces and contexts -------------------------------------------------------------------

cairo_surface_t* CreateCairoSurfaceForBitmap(const IBitmap& bitmap)
{
    EnsureCairoInitialised();
    Core::C2DSize size;
    bitmap.GetSize(&size);
    // The surface looks at the bitmap's own memory, so the bitmap must outlive it. cairo takes no
    // const pixels, hence the cast; callers use the result for reading.
    if (cairo_surface_t* image =
            ImageOverBits(const_cast<void*>(bitmap.GetBits()), size, bitmap.GetBitsPerPixel()))
        return image;
    // Depths that cairo cannot view directly are read through a DC. RGB24 makes cairo treat such a
    // bitmap as opaque.
    if (HBITMAP handle = bitmap.GetHandle())
        return SurfaceOverSelection(SelectIntoMemoryDC(handle), CAIRO_FORMAT_RGB24, &g_bitmapSourceHolderKey);
    return nullptr;
}

// Unlike CreateCairoSurfaceForBitmap, this also gives an image surface a DC where it can, so that
// GDI and cairo output land in the same bitmap. On the DC path a 32-bit bitmap keeps its alpha.
cairo_surface_t* CreateCairoSurfaceForDrawing(const IBitmap& bitmap)
{
    EnsureCairoInitialised();
    Core::C2DSize size;
    bitmap.GetSize(&size);
    const int depth = bitmap.GetBitsPerPixel();
    HBITMAP handle = bitmap.GetHandle();
    if (cairo_surface_t* image = ImageOverBits(const_cast<void*>(bitmap.GetBits()), size, depth))
    {
        if (handle != nullptr)
        {
            // GDI drawing into the same pixels goes through this DC.
            if (SSelectedBitmap* holder = SelectIntoMemoryDC(handle))
            {
                // Attach may destroy the image and return null, so the DC is noted only
                // afterwards. That second key gets no destructor, because the holder already owns
                // the DC.
                image = Attach(image, &g_drawingImageHolderKey, holder);
                if (image != nullptr)
                    cairo_surface_set_user_data(image, &g_deviceContextKey, holder->dc, nullptr);
            }
        }
        return CheckStatus(image);
    }
    if (handle != nullptr)
        return SurfaceOverSelection(SelectIntoMemoryDC(handle),
                                    depth == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                    &g_drawingHolderKey);
    return nullptr;
}

cairo_surface_t* CreateCairoSurfaceForHandle(HBITMAP bitmap)
{
    EnsureCairoInitialised();
    if (bitmap == nullptr)
        return nullptr;
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) == 0)
        return nullptr;
    if (info.bmBits != nullptr)
        return ImageOverBits(info.bmBits, Core::C2DSize(info.bmWidth, std::abs(info.bmHeight)),
                             info.bmBitsPixel);
    return SurfaceOverSelection(SelectIntoMemoryDC(bitmap), CAIRO_FORMAT_RGB24, &g_handleHolderKey);
}

// Prefers a cached image surface over the pixels of the DC's selected bitmap and falls back to a
// surface made for the DC itself. The caller owns the context. Afterwards the DC's viewport origin
// is (0, 0), and the former origin lives on as the context's translation.
cairo_t* CreateCairoContextForDC(HDC dc)
{
    EnsureCairoInitialised();
    if (dc == nullptr)
        return nullptr;
    cairo_surface_t* surface = nullptr;
    // The selected bitmap described once: every window paint passes here.
    auto selected = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    BITMAP info{};
    const bool described = selected != nullptr && GetObject(selected, sizeof info, &info) != 0;
    if (described && info.bmBits != nullptr)
    {
        surface = AcquireDCImageSurface(info.bmBits, Core::C2DSize(info.bmWidth, std::abs(info.bmHeight)),
                                        info.bmBitsPixel, int(info.bmWidthBytes));
        // A cached surface still names the DC of its previous use; setting the key again replaces
        // that value.
        if (surface != nullptr)
            cairo_surface_set_user_data(surface, &g_deviceContextKey, dc, nullptr);
    }
    if (surface == nullptr)
    {
        const cairo_format_t format =
            described && info.bmBitsPixel == 32 ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
        surface = CreateCairoSurfaceForDC(dc, format);
    }
    if (surface == nullptr)
        return nullptr;
    // cairo_create takes its own reference, so ours can go. For a surface from the cache, the
    // cache's reference remains beside the context's.
    cairo_t* context = cairo_create(surface);
    cairo_surface_destroy(surface); // the context holds the only reference now
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
    {
        cairo_destroy(context);
        return nullptr;
    }
    POINT origin;
    // The clip is transferred while the DC's origin is zero and the context has no translation
    // yet; translated first, the clip rectangles would be shifted by the origin.
    GetViewportOrgEx(dc, &origin);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectDCClipIntoCairo(dc, context);
    cairo_translate(context, origin.x, origin.y);
    return context;
}

IBitmap* CreateBitmapForCairoSurface(cairo_surface_t* surface)
{
    if (surface == nullptr || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    if (HBITMAP dib = GetDIBSectionOfDC(SurfaceDC(surface)))
    {
        // The DIB belongs to whoever selected it into the DC, so the adapter gives up ownership
        // and must not outlive it.
        auto* adapter = new CBitmapAdapter(dib);
        adapter->ReleaseOwnership();
        return adapter;
    }
    return new CCairoBitmap(surface);
}

IBitmap* CreateBitmapForCairoContext(cairo_t* context)
{
    return context != nullptr ? CreateBitmapForCairoSurface(cairo_get_target(context)) : nullptr;
}

HDC GetCairoContextDC(cairo_t* context)
{
    return context != nullptr ? SurfaceDC(cairo_get_target(context)) : nullptr;
}

bool SaveBitmapAsPNG(const IBitmap& bitmap, const char* path)
{
    cairo_surface_t* surface = CreateCairoSurfaceForBitmap(bitmap);
    if (surface == nullptr || path == nullptr)
    {
        cairo_surface_destroy(surface);
        return false;
    }
    const cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    return status == CAIRO_STATUS_SUCCESS;
}

// Clip and origin transfer --------------------------------------------------------------

void SelectCairoClipIntoDC(cairo_t* context, HDC dc)
{
    if (context == nullptr || dc == nullptr)
        return;
    std::vector<cairo_rectangle_t> rectangles;
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(context);
    if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS)
    {
        rectangles.assign(list->rectangles, list->rectangles + list->num_rectangles);
    }
    else
    {
        // A clip that cannot be listed as rectangles is replaced by its bounding box, so the DC
        // may paint somewhat more than cairo would.
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        if (x2 - x1 == 0 || y2 - y1 == 0)
        {
            cairo_rectangle_list_destroy(list);
            return;
        }
        rectangles.push_back(cairo_rectangle_t{x1, y1, x2 - x1, y2 - y1});
    }
    cairo_rectangle_list_destroy(list);
    if (rectangles.empty())
        return;
    // Only the matrix's scale is used below. The position comes from the DC's viewport origin,
    // which OffsetDCOriginFromCairo moves by the matrix's translation; that call therefore has to
    // come before this one for the region to land where cairo's clip lies.
    const cairo_matrix_t m = DeviceMatrix(context);
    POINT o;
    GetViewportOrgEx(dc, &o);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (const cairo_rectangle_t& r : rectangles)
    {
        // Edges are rounded, not widths, so neighbouring rectangles meet without gap or overlap:
        // at scale 1.5 and origin 0, 0 to 3 and 3 to 5 become 0 to 5 and 5 to 8.
        HRGN part = CreateRectRgn(Core::AddSaturated(o.x, RoundHalfAway(r.x * m.xx)),
                                  Core::AddSaturated(o.y, RoundHalfAway(r.y * m.yy)),
                                  Core::AddSaturated(o.x, RoundHalfAway((r.x + r.width) * m.xx)),
                                  Core::AddSaturated(o.y, RoundHalfAway((r.y + r.height) * m.yy)));
        CombineRgn(region, region, part, RGN_OR);
        DeleteObject(part);
    }
    SelectClipRgn(dc, region);
    DeleteObject(region);
}

// Adds the context's device translation to the origin the DC already has, so calling it twice
// moves the origin twice.
void OffsetDCOriginFromCairo(cairo_t* context, HDC dc)
{
    if (context == nullptr || dc == nullptr)
        return;
    const cairo_matrix_t m = DeviceMatrix(context);
    OffsetViewportOrgEx(dc, RoundHalfAway(m.x0), RoundHalfAway(m.y0), nullptr);
}

void SelectDCClipIntoCairo(HDC dc, cairo_t* context)
{
    // The clip together with the area the windowing layer lets the DC paint.
    ClipCairoToDCDrawingRegion(dc, context);
}

// Narrows the context's clip to the region, whose coordinates are read in the current user space.
// The rectangles are gathered into one path and clipped once; a clip call for each would leave
// only their intersection.
void SelectRegionIntoCairoClip(HRGN region, cairo_t* context)
{
    if (context == nullptr)
        return;
    // Most paints are limited to one rectangle: no need to copy the region's data out.
    RECT box;
    if (GetRgnBox(region, &box) == SIMPLEREGION)
    {
        // A path left from earlier drawing would otherwise become part of the clip.
        cairo_new_path(context);
        cairo_rectangle(context, box.left, box.top, box.right - box.left, box.bottom - box.top);
        cairo_clip(context);
        return;
    }
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size == 0)
        return;
    std::vector<char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) == 0 || data->rdh.nCount == 0)
        return;
    cairo_new_path(context);
    for (DWORD i = 0; i < data->rdh.nCount; ++i)
    {
        RECT r;
        // The rectangles follow the 32-byte header at 16 bytes each, so the third starts at byte
        // 64. Copying avoids reading the byte buffer as RECT objects.
        std::memcpy(&r, buffer.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof r);
        cairo_rectangle(context, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    cairo_clip(context);
}

// Bitmaps -------------------------------------------------------------------------------

HBITMAP CreateDIBSectionBitmap(const Core::C2DSize& size, int bitsPerPixel)
{
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    const int entries = bitsPerPixel == 1 ? 2 : bitsPerPixel == 8 ? 256 : 0;
    // Zero-filled storage leaves the header fields not set below at 0. The colour table follows
    // the header: black and white for 1 bit, and for 8 bits 256 greys, where index 100 is (100,
    // 100, 100).
    std::vector<unsigned char> storage(sizeof(BITMAPINFO) + std::size_t(entries) * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(storage.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = size.width;
    // A negative height means top-down rows, the order of cairo's image surfaces, so both can
    // share the memory.
    info->bmiHeader.biHeight = -size.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = WORD(bitsPerPixel);
    info->bmiHeader.biCompression = BI_RGB;
    if (bitsPerPixel == 1)
    {
        info->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        info->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    }
    for (int i = 0; bitsPerPixel == 8 && i < 256; ++i)
        info->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    return CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

namespace
{

bool HasPNGExtension(const char* path)
{
    const std::unique_ptr<char[]> extension(Core::GetPathExtension(path));
    return strcasecmp(extension.get(), ".png") == 0;
}

} // namespace

// Returns a bitmap the caller owns, or null on failure. PNG files go to their own loader. Of the
// others, 32-bit files come out premultiplied, 24-bit ones as opaque 32-bit bitmaps, and other
// depths as loaded.
HBITMAP LoadBitmapFile(const char* path, bool* hasAlpha)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    if (HasPNGExtension(path))
        return LoadPNGBitmap(path, hasAlpha);
    System::Utf8Converter converter;
    const char16_t* wide = System::Utf8ConverterToWide(&converter, path);
    if (wide == nullptr)
        return nullptr;
    auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, wide, IMAGE_BITMAP, 0, 0,
                                                  LR_CREATEDIBSECTION | LR_DEFAULTSIZE | LR_LOADFROMFILE));
    if (bitmap == nullptr)
        return nullptr;
    if (GetBitmapBitsPerPixel(bitmap) == 32)
    {
        const Core::C2DSize size = GetBitmapSize(bitmap);
        auto* pixel = static_cast<std::uint8_t*>(GetBitmapBits(bitmap));
        const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
        for (std::size_t i = 0; i < count; ++i, pixel += 4)
        {
            const unsigned a = pixel[3];
            // Premultiplies as cairo's ARGB32 expects: a level of 200 with alpha 128 becomes 200 *
            // 128 / 255 = 100. At 4 bytes a pixel, rows have no padding, so the pixels are walked
            // as one run.
            pixel[0] = std::uint8_t(pixel[0] * a / 255);
            pixel[1] = std::uint8_t(pixel[1] * a / 255);
            pixel[2] = std::uint8_t(pixel[2] * a / 255);
        }
        if (hasAlpha != nullptr)
            *hasAlpha = true;
        return bitmap;
    }
    if (hasAlpha != nullptr)
        *hasAlpha = false;
    return ConvertBitmapTo32Bits(bitmap);
}

// Takes the handle over: after a conversion the old bitmap is deleted and the new one returned,
// otherwise the same handle comes back. Callers must go on with the returned handle only.
HBITMAP ConvertBitmapTo32Bits(HBITMAP bitmap)
{
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) == 0 || info.bmBitsPixel != 24)
        return bitmap;
    const Core::C2DSize size(info.bmWidth, std::abs(info.bmHeight));
    if (size.width <= 0 || size.height <= 0)
        return bitmap;
    HBITMAP converted = CreateDIBSectionBitmap(size, 32);
    if (converted == nullptr)
        return bitmap;
    HDC from = CreateCompatibleDC(nullptr), to = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, converted);
    BitBlt(to, 0, 0, size.width, size.height, from, 0, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    DeleteObject(bitmap);
    auto* pixel = static_cast<std::uint8_t*>(GetBitmapBits(converted));
    const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
    // A 24-bit source supplies no alpha; it is set to opaque here so that cairo does not treat the
    // picture as transparent.
    for (std::size_t i = 0; i < count; ++i)
        pixel[4 * i + 3] = 0xFF;
    return converted;
}

// Null when the selected bitmap has no directly reachable pixels, as GetObject then reports no
// bmBits.
HBITMAP GetDIBSectionOfDC(HDC dc)
{
    auto bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
    return GetBitmapBits(bitmap) != nullptr ? bitmap : nullptr;
}

Core::C2DSize GetBitmapSize(HBITMAP bitmap)
{
    BITMAP info;
    if (GetObject(bitmap, sizeof info, &info) == 0)
        return {};
    return {info.bmWidth, std::abs(info.bmHeight)};
}

int GetBitmapBitsPerPixel(HBITMAP bitmap)
{
    BITMAP info;
    return GetObject(bitmap, sizeof info, &info) != 0 ? info.bmBitsPixel : 0;
}

void* GetBitmapBits(HBITMAP bitmap)
{
    BITMAP info;
    return GetObject(bitmap, sizeof info, &info) != 0 ? info.bmBits : nullptr;
}

void BlitBitmap(HDC target, HBITMAP bitmap, const Core::C2DPoint& source, const Core::C2DPoint& destination,
                const Core::C2DSize& size)
{
    HDC dc = CreateCompatibleDC(target);
    if (dc == nullptr)
        return;
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(target, destination.x, destination.y, size.width, size.height, dc, source.x, source.y, SRCCOPY);
    if (old != nullptr)
        SelectObject(dc, old);
    DeleteDC(dc);
}

// Fonts ---------------------------------------------------------------------------------

HFONT CreateSysFont(const IFontDescription& description)
{
    EnsureCairoInitialised();
    LOGFONTA font;
    // Unit 1 is the character height, which GDI marks by a negative lfHeight; a positive value is
    // the cell height. Negating as a double avoids overflow: the lowest int is clamped to the
    // highest.
    font.lfHeight = description.GetHeightUnit() == 1
                        ? Core::SaturatingCast<int>(-double(description.GetHeight()))
                        : description.GetHeight();
    font.lfWeight = description.GetWeight();
    font.lfItalic = description.IsItalic() ? 1 : 0;
    font.lfUnderline = description.IsUnderline() ? 1 : 0;
    font.lfStrikeOut = description.IsStrikeOut() ? 1 : 0;
    switch (description.GetQuality())
    {
    case 1:
        font.lfQuality = ANTIALIASED_QUALITY;
        break;
    case 2:
        font.lfQuality = CLEARTYPE_QUALITY;
        break;
    case 3:
        font.lfQuality = NONANTIALIASED_QUALITY;
        break;
    default:
        font.lfQuality = DEFAULT_QUALITY;
        break;
    }
    // 31 bytes at most, never ending inside a UTF-8 sequence.
    const char* face = description.GetFaceName();
    std::size_t length = std::strlen(face);
    if (length > LF_FACESIZE - 1)
    {
        // face[length] is the first byte left out. While it is a continuation byte, the cut lies
        // inside a character: a two-byte character at bytes 30 and 31 moves the cut from 31 to 30
        // and is dropped whole.
        length = LF_FACESIZE - 1;
        while (length > 0 && (static_cast<unsigned char>(face[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(font.lfFaceName, face, length);
    font.lfFaceName[length] = 0;
    return CreateFontIndirectUtf8(&font);
}

void FillFontDescriptionFromSysFont(HFONT font, IFontDescription& description)
{
    LOGFONTW log;
    if (GetObject(font, sizeof log, &log) == 0)
        return;
    // The name field may be full without a terminator, so the copy has one zero unit more.
    char16_t face[LF_FACESIZE + 1] = {};
    std::memcpy(face, log.lfFaceName, sizeof log.lfFaceName);
    System::Utf8Converter converter;
    const char* utf8 = System::Utf8ConverterWideToUtf8(&converter, face);
    description.SetFaceName(utf8 != nullptr ? utf8 : "");
    if (log.lfHeight <= 0)
        description.SetHeight(Core::SaturatingCast<int>(-double(log.lfHeight)), 1);
    else
        description.SetHeight(log.lfHeight, 0);
    switch (log.lfQuality)
    {
    case NONANTIALIASED_QUALITY:
        description.SetQuality(3);
        break;
    case ANTIALIASED_QUALITY:
        description.SetQuality(1);
        break;
    case CLEARTYPE_QUALITY:
        description.SetQuality(2);
        break;
    default:
        description.SetQuality(0);
        break;
    }
    description.SetWeight(log.lfWeight);
    description.SetItalic(log.lfItalic == 1);
    description.SetUnderline(log.lfUnderline == 1);
    description.SetStrikeOut(log.lfStrikeOut == 1);
}

// The em size in pixels, as cairo_set_font_size expects. A negative lfHeight is that size already.
// A positive one is the cell height, from which the measured internal leading is taken: 20 with a
// leading of 4 gives 16. Failure gives 0.
double GetSysFontPixelHeight(HFONT font, HDC dc)
{
    if (font == nullptr)
        return 0.0;
    LOGFONTW log;
    if (GetObject(font, sizeof log, &log) == 0)
        return 0.0;
    if (log.lfHeight <= 0)
        return -double(log.lfHeight);
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr)
        memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, font);
    TEXTMETRICW metrics;
    const BOOL measured = GetTextMetricsW(memory, &metrics);
    SelectObject(memory, old);
    DeleteDC(memory);
    return measured ? double(log.lfHeight - metrics.tmInternalLeading) : 0.0;
}

// Small GDI wrappers ------------------------------------------------------------------

void IntersectClipRectangle(HDC dc, const Core::C2DRectangle& r)
{
    IntersectClipRect(dc, r.x, r.y, Core::AddSaturated(r.x, r.width), Core::AddSaturated(r.y, r.height));
}

// A handle that cannot be read, null included, counts as empty.
bool IsRegionEmpty(HRGN region)
{
    RECT box;
    if (GetRgnBox(region, &box) == ERROR)
        return true;
    return box.right - box.left == 0 || box.bottom - box.top == 0;
}

Core::C2DPoint GetViewportOrigin(HDC dc)
{
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    return {origin.x, origin.y};
}

void OffsetViewportOrigin(HDC dc, int dx, int dy)
{
    OffsetViewportOrgEx(dc, dx, dy, nullptr);
}

// A DC that belongs to a window is handed back to it; one without a window, such as a memory DC,
// is deleted.
void ReleaseOrDeleteDC(HDC dc)
{
    if (dc == nullptr)
        return;
    if (HWND window = WindowFromDC(dc))
        ReleaseDC(window, dc);
    else
        DeleteDC(dc);
}

void DeleteGDIObject(HGDIOBJ object)
{
    if (object != nullptr)
        DeleteObject(object);
}

int Win32SaveDC(HDC dc)
{
    return SaveDC(dc);
}
void Win32RestoreDC(HDC dc)
{
    // -1 goes back to the most recent SaveDC, so nested pairs undo each other in order.
    RestoreDC(dc, -1);
}

} // namespace Orvel::Graphics
