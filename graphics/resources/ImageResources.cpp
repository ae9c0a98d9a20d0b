/*
 * Draws skin images from bitmaps or SVG documents, and reads image files into bitmaps. Both kinds
 * of resource fix a display size from their source and scale, and Draw fits whatever bitmap it
 * uses to that size. For sharp output they ask their own GetScaledBitmap for a copy at the
 * surface's device scale and keep it between draws. An SVG resource also keeps a second raster at
 * display size, made on first need, which answers both HasAlpha and HitTest.
 */
#include "graphics/resources/ImageResources.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/BitmapConversions.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/resources/GraphicResourcesManager.h"
#include "graphics/surface/PNGBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace Orvel::Graphics
{
namespace
{

Core::C2DSize SizeOf(const IBitmap* bitmap)
{
    Core::C2DSize size;
    if (bitmap != nullptr)
        bitmap->GetSize(&size);
    return size;
}

Core::C2DSize Scaled(const Core::C2DSize& size, double scale)
{
    return Core::C2DSize(RoundHalfAway(size.width * scale), RoundHalfAway(size.height * scale));
}

// Returns the extension with its dot, or null. A separator resets the search, so "skins.v2/knob"
// has no extension, while "skins.v2/knob.PNG" gives ".PNG".
const char* LastDot(const char* path)
{
    const char* dot = nullptr;
    for (const char* c = path; *c != 0; ++c)
    {
        if (*c == '.')
            dot = c;
        else if (*c == '/' || *c == '\\')
            dot = nullptr;
    }
    return dot;
}

} // namespace

// Bitmap resource ---------------------------------------------------------------

CSharedBitmapResource::CSharedBitmapResource(ISharedBitmap* bitmap, double scale, bool hasAlpha,
                                             IGraphicResourcesManager* manager, const char* name)
    : m_bitmap(bitmap), m_scale(scale), m_hasAlpha(hasAlpha), m_manager(manager),
      m_name(name != nullptr ? name : "")
{
}

CSharedBitmapResource::~CSharedBitmapResource()
{
    delete m_scaledBitmap;
    delete m_bitmap;
}

Core::C2DSize* CSharedBitmapResource::GetSize(Core::C2DSize* out) const
{
    // The held bitmap already has its source scale: only the display scale applies.
    *out = Scaled(SizeOf(m_bitmap), m_scale);
    return out;
}

ISharedBitmap* CSharedBitmapResource::GetScaledBitmap(double scale)
{
    Core::C2DSize size;
    GetSize(&size);
    const Core::C2DSize bitmapSize = SizeOf(m_bitmap);
    const Core::C2DSize target = Scaled(size, scale);
    // Scale relative to the held bitmap, corrected so that its longer side lands
    // exactly on the target when rounding would miss it.
    double relative = m_scale * scale;
    if (size.width > 0 && size.height > 0 && bitmapSize.width > 0 && bitmapSize.height > 0 &&
        !(Scaled(bitmapSize, relative) == target))
    {
        // Example: a 15 x 9 bitmap at m_scale 0.5 displays at 8 x 5, so scale 2 wants 16 x 10. The
        // plain factor 1.0 would give 15 x 9; 16 / 15 gives 16 wide and 9.6, rounded to 10, high.
        relative = bitmapSize.width > bitmapSize.height ? double(target.width) / bitmapSize.width
                                                        : double(target.height) / bitmapSize.height;
    }
    // The cache counts scales from the file's own size, so the scale already in the held bitmap is
    // multiplied in. The local copy below starts from the held bitmap and uses relative alone.
    const double total = m_sourceScale * relative;
    if (m_manager != nullptr)
        return m_manager->GetCachedBitmap(m_name.c_str(), total, m_maskTable);
    if (m_bitmap == nullptr)
        return nullptr;
    IBitmap* copy = MakeScaledCopy(*m_bitmap, relative);
    // The caller needs an ISharedBitmap; a copy of another type is deleted here, as nobody else
    // would own it.
    auto* shared = dynamic_cast<ISharedBitmap*>(copy);
    if (shared == nullptr)
        delete copy;
    return shared;
}

const void* CSharedBitmapResource::GetSourceHandle() const
{
    return m_bitmap != nullptr ? m_bitmap->GetHandle() : nullptr;
}

void CSharedBitmapResource::Draw(IDrawSurface& surface)
{
    const IBitmap* bitmap = m_bitmap;
    Core::C2DSize size;
    GetSize(&size);
    const SDoublePair device = surface.GetDeviceScale();
    if (device.x == device.y)
    {
        const double w = size.width * device.x, h = size.height * device.x;
        // A device-scale copy is used only if it covers whole pixels: 24 x 10 at 1.5 gives 36 x
        // 15, but a width of 25 gives 37.5, so the held bitmap is drawn through the transform
        // instead.
        if (w == std::floor(w) && h == std::floor(h) && std::fabs(w) <= 0x7fff && std::fabs(h) <= 0x7fff)
        {
            const Core::C2DSize wanted(RoundHalfAway(w), RoundHalfAway(h));
            if (m_scaledBitmap == nullptr || !(SizeOf(m_scaledBitmap) == wanted))
            {
                delete m_scaledBitmap;
                m_scaledBitmap = GetScaledBitmap(device.x);
            }
            if (m_scaledBitmap != nullptr)
                bitmap = m_scaledBitmap;
        }
    }
    const Core::C2DSize drawn = SizeOf(bitmap);
    if (drawn.width == 0 || drawn.height == 0)
        return;
    surface.SaveState();
    // Maps bitmap pixels to display units. A 36 wide copy shown 24 wide is scaled by 2/3, which a
    // device scale of 1.5 turns back into one bitmap pixel per device pixel. The zero check above
    // keeps these divisions valid.
    surface.GetTransform().Scale(double(size.width) / drawn.width, double(size.height) / drawn.height);
    surface.GetSource().SetBitmap(*bitmap, 0, 0, m_padEdges ? 3 : 0, 4);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, drawn.width, drawn.height);
    surface.ClipWithPath();
    if (m_opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(m_opacity);
    surface.RestoreState();
}

bool CSharedBitmapResource::HitTest(const Core::C2DPoint& point)
{
    if (m_bitmap == nullptr)
        return false;
    Core::C2DPoint inBitmap = point;
    // Takes the point from display to bitmap pixels: at scale 0.5, (10, 4) reads pixel (20, 8). A
    // scale of 0 cannot be divided by, so the point is then used as it is.
    if (m_scale != 1.0 && m_scale != 0.0)
        inBitmap = Core::C2DPoint(RoundHalfAway(point.x / m_scale), RoundHalfAway(point.y / m_scale));
    return HitsGreyLevel(*m_bitmap, inBitmap);
}

bool CSharedBitmapResource::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

// SVG resource ------------------------------------------------------------------

CSharedSVGResource::CSharedSVGResource(ISVGDocumentHolder* document, double scale,
                                       IGraphicResourcesManager* manager, const char* name)
    : m_document(document), m_scale(scale), m_manager(manager), m_name(name != nullptr ? name : "")
{
    // The document is used at once and must not be null. The size is fixed here, and the reference
    // is held until the destructor releases it.
    const IConstSVGImage& image = m_document->GetItem();
    m_size = Core::C2DSize(RoundHalfAway(image.GetWidth() * scale), RoundHalfAway(image.GetHeight() * scale));
}

CSharedSVGResource::~CSharedSVGResource()
{
    delete m_drawn;
    delete m_raster;
    m_document->Release();
}

Core::C2DSize* CSharedSVGResource::GetSize(Core::C2DSize* out) const
{
    *out = m_size;
    return out;
}

ISharedBitmap* CSharedSVGResource::GetScaledBitmap(double scale)
{
    if (m_manager != nullptr)
    {
        // Both scales are multiplied because cache and rasteriser work from the document's own
        // size: m_scale 1.5 and scale 2 ask for 3.0. When the cache has nothing to give, the
        // document is rasterised here.
        if (ISharedBitmap* cached = m_manager->GetCachedBitmap(m_name.c_str(), scale * m_scale, false))
            return cached;
    }
    WinGdi::HBITMAP raster = RasteriseSVG(m_document->GetItem(), scale * m_scale, nullptr);
    return raster != nullptr ? new CSharedBitmap(raster) : nullptr;
}

void CSharedSVGResource::MakeRaster()
{
    if (m_rasterMade)
        return;
    // Set before the attempt, so a failed raster is not tried again on each HasAlpha or HitTest
    // call. Without readable 32-bit pixels the answer stays true, so the image counts as having
    // transparent parts.
    m_rasterMade = true;
    m_raster = GetScaledBitmap(1.0);
    m_hasAlpha = true;
    const auto* pixel = m_raster != nullptr && m_raster->GetBitsPerPixel() == 32
                            ? static_cast<const std::uint32_t*>(m_raster->GetBits())
                            : nullptr;
    if (pixel == nullptr)
        return;
    m_hasAlpha = false;
    const Core::C2DSize size = SizeOf(m_raster);
    const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
    // Alpha is the top byte, and the scan stops at the first pixel below 0xFF: 0x80404040 gives
    // 0x80 and settles it.
    for (std::size_t i = 0; i < count && !m_hasAlpha; ++i)
        m_hasAlpha = (pixel[i] >> 24) != 0xFF;
}

bool CSharedSVGResource::HasAlpha()
{
    MakeRaster();
    return m_hasAlpha;
}

const void* CSharedSVGResource::GetSourceHandle() const
{
    return &m_document->GetItem();
}

void CSharedSVGResource::Draw(IDrawSurface& surface)
{
    // Painted from a raster made at the surface's device scale (a zoomed skin, a scaled
    // screen), as bitmap images are: rendered straight into a window's context the
    // document would lose its transparency there.
    const SDoublePair device = surface.GetDeviceScale();
    // The larger axis decides, so neither direction has to be enlarged from too coarse a raster.
    double scale = std::max(device.x, device.y);
    // The negated test also catches NaN, for which each comparison is false. Such a value would
    // never equal m_drawnScale and would force a new raster on every draw.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    if (m_drawn == nullptr || m_drawnScale != scale)
    {
        delete m_drawn;
        m_drawn = GetScaledBitmap(scale);
        m_drawnScale = scale;
    }
    const Core::C2DSize drawn = SizeOf(m_drawn);
    if (drawn.width == 0 || drawn.height == 0)
        return;
    surface.SaveState();
    // Absorbs the raster's rounding: a side of 33 at device scale 1.25 is rastered 41 wide, not
    // 41.25, and 33 / 41 brings it back to exactly 33.
    surface.GetTransform().Scale(double(m_size.width) / drawn.width, double(m_size.height) / drawn.height);
    surface.GetSource().SetBitmap(*m_drawn, 0, 0, 0, 4);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, drawn.width, drawn.height);
    surface.ClipWithPath();
    surface.Paint();
    surface.RestoreState();
}

bool CSharedSVGResource::HitTest(const Core::C2DPoint& point)
{
    if (point.x < 0 || point.y < 0 || point.x >= m_size.width || point.y >= m_size.height)
        return false;
    // The raster is made at display size, so the point needs no scaling. Points outside have
    // already returned without causing a raster to be made.
    MakeRaster();
    return m_raster != nullptr && HitsGreyLevel(*m_raster, point);
}

// Empty resource ----------------------------------------------------------------

Core::C2DSize* CEmptyResource::GetSize(Core::C2DSize* out) const
{
    *out = Core::C2DSize();
    return out;
}

// Image files -------------------------------------------------------------------

WinGdi::HBITMAP ReadImageFile(const char* path, bool* hasAlpha, Core::IMessageLog* log)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    // A null dot falls through to the system bitmap reader, as does an extension other than the
    // two tested here.
    const char* dot = LastDot(path);
    if (dot != nullptr && strcasecmp(dot, ".png") == 0)
        return LoadPNGBitmap(path, hasAlpha, log);
    if (dot != nullptr && strcasecmp(dot, ".svg") == 0)
        return RasteriseSVGFile(path, 1.0, hasAlpha, log);
    return LoadBitmapFile(path, hasAlpha);
}

} // namespace Orvel::Graphics
