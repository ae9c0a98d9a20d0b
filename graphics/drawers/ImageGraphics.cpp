/*
 * Shows the image in slot 0 of the catalogue, and that slot's mask decides hits together with it.
 * Draw works out the target rectangle, clips to it, moves the origin to its corner and hands over
 * to one of three helpers by fill mode. As is, the image paints itself; tiled and stretched
 * drawing share m_offscreen, which is refilled when m_offscreenStale is set. Whatever changes the
 * picture in the offscreen must set that flag, while snapping, axis stretching and opacity are
 * applied when the offscreen is painted and leave it valid.
 */
#include "graphics/drawers/ImageGraphics.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/DrawHelpers.h"
#include "graphics/resources/ImageResources.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Graphics
{

namespace
{

constexpr int kExtendNone = 0;
constexpr int kExtendRepeat = 1;
constexpr int kExtendPad = 3;
constexpr int kFilterBilinear = 4;

// True for 1.5, false for 2.0: at a whole device scale an integer drawer coordinate already falls
// on a device pixel.
bool IsFractional(double value)
{
    return value != std::floor(value);
}

bool IsEmpty(const Core::C2DSize& size)
{
    return size.width == 0 || size.height == 0;
}

Core::C2DSize BitmapSizeOf(const IBitmap& bitmap)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    return size;
}

} // namespace

CImageGraphics::CImageGraphics()
{
    // The drawing helpers use the resource of slot 0 directly, so the slot must hold one from the
    // start.
    m_catalog.SetImage(0, new CEmptyResource, nullptr);
}

// Defined here because the header only forward-declares CDIBBitmap, and unique_ptr needs the
// complete type to delete it.
CImageGraphics::~CImageGraphics() = default;

void CImageGraphics::SetImage(ISharedImageResource* image, ISharedImageResource* mask)
{
    // The offscreen still holds the old picture, so it is marked stale here and refilled by the
    // next tiled or stretched draw.
    m_catalog.SetImage(0, image, mask);
    m_offscreenStale = true;
}

void CImageGraphics::SetFillMode(int mode)
{
    if (mode == m_fillMode)
        return;
    // Tiled and stretched pictures share one bitmap. If both happened to need the same size, the
    // old mode's picture would be reused without the stale mark.
    m_fillMode = mode;
    m_offscreenStale = true;
    InvalidateAll();
}

void CImageGraphics::SetSnappedEdges(int edges)
{
    if (edges == m_snappedEdges)
        return;
    // The offscreen is built from the drawer's size, not from the snapped area, so it stays valid;
    // only the final scaling differs.
    m_snappedEdges = edges;
    InvalidateAll();
}

void CImageGraphics::SetStretchHorizontally(bool stretch)
{
    if (stretch == m_stretchHorizontally)
        return;
    m_stretchHorizontally = stretch;
    InvalidateAll();
}

void CImageGraphics::SetStretchVertically(bool stretch)
{
    if (stretch == m_stretchVertically)
        return;
    m_stretchVertically = stretch;
    InvalidateAll();
}

void CImageGraphics::SizeToImage()
{
    SetSize(GetImageSize());
}

void CImageGraphics::SetSize(const Core::C2DSize& size)
{
    // The size is compared before and after the base call, so the offscreen is dropped only when
    // the stored size really changed.
    const Core::C2DSize before = GetSize();
    C2DGraphicsBase::SetSize(size);
    // A tile offscreen built for the old area would be reused as it is otherwise.
    if (!(GetSize() == before))
        m_offscreenStale = true;
}

// --- Drawing ---------------------------------------------------------------------------

CImageGraphics::SRectangle CImageGraphics::SnappedArea(IDrawSurface& surface) const
{
    // Gives the rectangle to draw in, in drawer units. Snapping applies only when the device scale
    // is fractional on both axes; otherwise the plain area is returned.
    const Core::C2DSize size = GetSize();
    const SRectangle area{0.0, 0.0, double(size.width), double(size.height)};
    if (m_snappedEdges == 0)
        return area;
    const SDoublePair device = surface.GetDeviceScale();
    if (!IsFractional(device.x) || !IsFractional(device.y))
        return area;
    double left = 0.0, top = 0.0;
    double right = area.width, bottom = area.height;
    // Corners are snapped in pairs, then each edge that was not asked for is put back. With
    // m_snappedEdges 5 (top 1 and bottom 4), left returns to 0 and right to the full width.
    surface.SnapToDevicePixels(&left, &top);
    surface.SnapToDevicePixels(&right, &bottom);
    if (!(m_snappedEdges & kSnapTop))
        top = 0.0;
    if (!(m_snappedEdges & kSnapLeft))
        left = 0.0;
    if (!(m_snappedEdges & kSnapBottom))
        bottom = area.height;
    if (!(m_snappedEdges & kSnapRight))
        right = area.width;
    // The extent comes from the two edges, so moving the left or top edge leaves the opposite one
    // where it is.
    return SRectangle{left, top, right - left, bottom - top};
}

void CImageGraphics::Draw(IDrawSurface& surface)
{
    // The helpers divide by the image size and the drawer size, so a zero in either must end the
    // draw here.
    if (IsEmpty(GetImageSize()) || IsEmpty(GetSize()))
        return;
    const SRectangle area = SnappedArea(surface);
    // Clip, translation and the helpers' scaling all stay between this save and the restore below,
    // which also runs when the clip is empty.
    surface.SaveState();
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(area.x, area.y, area.width, area.height);
    surface.ClipWithPath();
    if (!IsGraphicsClipEmpty(surface))
    {
        // From here on the helpers draw from (0, 0) and need only the width and height of the
        // area.
        surface.GetTransform().Translate(area.x, area.y);
        switch (m_fillMode)
        {
        case kFillRepeat:
            DrawRepeated(surface, area);
            break;
        case kFillStretch:
            DrawStretched(surface, area);
            break;
        // The mode is a plain int, so an unknown value is drawn as is too.
        default:
            DrawAsIs(surface, area);
            break;
        }
    }
    surface.RestoreState();
}

void CImageGraphics::DrawAsIs(IDrawSurface& surface, const SRectangle& area)
{
    // m_opacity is not used here: in this mode SetOpacity has passed the opacity on to the image.
    ISharedImageResource* image = m_catalog.GetResourceAt(0);
    const Core::C2DSize imageSize = GetImageSize();
    // An area 150 wide and an image 100 wide give a factor of 1.5; the other axis keeps its own
    // scale.
    if (m_stretchHorizontally)
        surface.GetTransform().Scale(area.width / imageSize.width, 1.0);
    if (m_stretchVertically)
        surface.GetTransform().Scale(1.0, area.height / imageSize.height);
    const bool pad = m_stretchHorizontally || m_stretchVertically;
    if (pad)
        image->SetPadEdges(true);
    // Padding is switched on only around this draw and must be taken back, as the setting lives in
    // the resource and would otherwise outlast it.
    image->Draw(surface);
    if (pad)
        image->SetPadEdges(false);
}

void CImageGraphics::DrawRepeated(IDrawSurface& surface, const SRectangle& area)
{
    CDIBBitmap* offscreen = GetRepeatOffscreen(surface.GetDeviceScale());
    if (offscreen == nullptr)
        return;
    const Core::C2DSize offscreenSize = BitmapSizeOf(*offscreen);
    const Core::C2DSize size = GetSize();
    const double ow = offscreenSize.width, oh = offscreenSize.height;
    const double w = size.width, h = size.height;
    // The offscreen is in device pixels, so this brings it back to drawer units: 150 pixels for a
    // drawer 100 wide are scaled by 100 / 150.
    surface.GetTransform().Scale(w / ow, h / oh);
    // The cover is the part to fill, in drawer units. An unstretched axis covers the snapped
    // extent with tiles at their normal size; a stretched one scales the full drawer extent to the
    // area instead.
    double coverWidth = area.width, coverHeight = area.height;
    if (m_stretchHorizontally)
    {
        surface.GetTransform().Scale(area.width / w, 1.0);
        coverWidth = w;
    }
    if (m_stretchVertically)
    {
        surface.GetTransform().Scale(1.0, area.height / h);
        coverHeight = h;
    }
    // A snapped area can be slightly larger than the offscreen; pad mode continues the edge pixels
    // there instead of leaving a gap.
    surface.GetSource().SetBitmap(*offscreen, 0, 0, kExtendPad, kFilterBilinear);
    surface.GetPath().Clear();
    // The cover in offscreen pixels: 100.5 units of a drawer 100 wide with a 150-pixel offscreen
    // give 150.75.
    surface.GetPath().Rectangle(0, 0, coverWidth * ow / w, coverHeight * oh / h);
    surface.ClipWithPath();
    if (m_opacity == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(m_opacity);
}

void CImageGraphics::DrawStretched(IDrawSurface& surface, const SRectangle& area)
{
    CDIBBitmap* offscreen = GetStretchOffscreen(surface.GetDeviceScale());
    if (offscreen == nullptr)
        return;
    const Core::C2DSize offscreenSize = BitmapSizeOf(*offscreen);
    // The offscreen is stretched over the snapped area, so a shifted edge changes only this factor
    // and needs no new rendering.
    surface.GetTransform().Scale(area.width / offscreenSize.width, area.height / offscreenSize.height);
    surface.GetSource().SetBitmap(*offscreen, 0, 0, kExtendNone, kFilterBilinear);
    surface.GetPath().Clear();
    surface.GetPath().Rectangle(0, 0, offscreenSize.width, offscreenSize.height);
    surface.ClipWithPath();
    surface.PaintWithAlpha(m_opacity);
}

void CImageGraphics::ResizeOffscreen(const Core::C2DSize& size)
{
    if (m_offscreen != nullptr && BitmapSizeOf(*m_offscreen) == size)
        return;
    // A new bitmap holds no picture yet, hence the stale mark. Pointers handed out earlier by the
    // offscreen getters end with the old bitmap.
    m_offscreen = std::make_unique<CDIBBitmap>(size, 32);
    m_offscreenStale = true;
}

CDIBBitmap* CImageGraphics::GetRepeatOffscreen(const SDoublePair& deviceScale)
{
    // One scale serves both axes, the larger one: (1.25, 1.5) asks the image for a bitmap at 1.5.
    const double scale = std::max(deviceScale.x, deviceScale.y);
    if (m_offscreen == nullptr || scale != m_offscreenScale || m_offscreenStale)
    {
        m_offscreenScale = scale;
        ISharedImageResource* image = m_catalog.GetResourceAt(0);
        std::unique_ptr<ISharedBitmap> scaled(image->GetScaledBitmap(scale));
        const Core::C2DSize imageSize = GetImageSize();
        if (scaled != nullptr && !IsEmpty(imageSize))
        {
            const Core::C2DSize bitmapSize = BitmapSizeOf(*scaled);
            const Core::C2DSize size = GetSize();
            // The pixel density is taken from the bitmap received, not from the requested scale. A
            // drawer 100 wide, an image 20 wide and a bitmap 30 wide give an offscreen of 100 * 30
            // / 20 = 150 pixels, which holds five tiles.
            ResizeOffscreen({RoundHalfAway(double(size.width) * bitmapSize.width / imageSize.width),
                             RoundHalfAway(double(size.height) * bitmapSize.height / imageSize.height)});
        }
        if (m_offscreenStale && m_offscreen != nullptr)
        {
            // Cleared first: a translucent new image must not show the old one through.
            m_offscreen->Clear();
            if (scaled != nullptr)
            {
                std::unique_ptr<IDrawSurface> target(m_offscreen->CreateDrawSurface());
                if (target != nullptr)
                {
                    // In repeat mode a single paint fills the whole offscreen with tiles, counted
                    // from its top left corner.
                    target->GetSource().SetBitmap(*scaled, 0, 0, kExtendRepeat, kFilterBilinear);
                    target->Paint();
                }
            }
            m_offscreenStale = false;
        }
    }
    if (m_offscreen == nullptr || IsEmpty(BitmapSizeOf(*m_offscreen)))
        return nullptr;
    return m_offscreen.get();
}

CDIBBitmap* CImageGraphics::GetStretchOffscreen(const SDoublePair& deviceScale)
{
    const Core::C2DSize size = GetSize();
    // Each axis uses its own device scale here: 40 x 30 at 1.5 by 2 becomes 60 x 60.
    ResizeOffscreen({RoundHalfAway(size.width * deviceScale.x), RoundHalfAway(size.height * deviceScale.y)});
    const Core::C2DSize offscreenSize = BitmapSizeOf(*m_offscreen);
    if (IsEmpty(offscreenSize))
        return nullptr;
    if (m_offscreenStale)
    {
        m_offscreen->Clear();
        const Core::C2DSize imageSize = GetImageSize();
        std::unique_ptr<IDrawSurface> target(m_offscreen->CreateDrawSurface());
        if (target != nullptr && !IsEmpty(imageSize))
        {
            ISharedImageResource* image = m_catalog.GetResourceAt(0);
            // Maps the whole image onto the whole offscreen; 50 pixels for an image 20 wide give
            // 2.5, which integer division would cut to 2.
            target->GetTransform().Scale(double(offscreenSize.width) / imageSize.width,
                                         double(offscreenSize.height) / imageSize.height);
            image->SetPadEdges(true);
            image->Draw(*target);
            image->SetPadEdges(false);
        }
        m_offscreenStale = false;
    }
    // The device scale of a tile offscreen is unknown from here on.
    m_offscreenScale = 0.0;
    return m_offscreen.get();
}

// --- Hits, opacity, alpha --------------------------------------------------------------

bool CImageGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize imageSize = GetImageSize();
    const Core::C2DSize size = GetSize();
    // Turns the point into image coordinates by fill mode; an axis that is not stretched keeps its
    // value.
    Core::C2DPoint p = point;
    if (m_fillMode == kFillAsIs)
    {
        // A stretched axis shows the image across the whole drawer: map the point back.
        if (m_stretchHorizontally && size.width > 0)
            p.x = RoundHalfAway(double(point.x) * imageSize.width / size.width);
        // With a drawer 60 high and an image 20 high, y = 45 maps to 15.
        if (m_stretchVertically && size.height > 0)
            p.y = RoundHalfAway(double(point.y) * imageSize.height / size.height);
    }
    else if (m_fillMode == kFillRepeat)
    {
        // An integer remainder by zero is undefined, so an empty image must leave first. With
        // tiles 20 wide, x = 45 becomes 5 and x = -3 stays -3.
        if (IsEmpty(imageSize))
            return false;
        // Truncating remainders: points left of or above the area stay negative and miss.
        p = {point.x % imageSize.width, point.y % imageSize.height};
    }
    else if (m_fillMode == kFillStretch)
    {
        if (IsEmpty(size))
            return false;
        p = {RoundHalfAway(double(point.x) * imageSize.width / size.width),
             RoundHalfAway(double(point.y) * imageSize.height / size.height)};
    }
    return m_catalog.HitTestAt(0, p, {0, 0});
}

bool CImageGraphics::SetOpacity(double opacity)
{
    if (m_fillMode == kFillRepeat || m_fillMode == kFillStretch)
    {
        // Only stored: the offscreen is rendered without it, so a fade does not render the image
        // again.
        m_opacity = opacity;
        return true;
    }
    const bool taken = m_catalog.SetOpacityAt(0, opacity);
    // When the image refuses the opacity, 1.0 is kept, and a later tiled or stretched draw starts
    // opaque.
    m_opacity = taken ? opacity : 1.0;
    return taken;
}

bool CImageGraphics::HasAlpha()
{
    const bool imageAlpha = m_catalog.HasAlphaAt(0);
    if (m_fillMode == kFillRepeat || m_fillMode == kFillStretch)
        return imageAlpha;
    const Core::C2DSize imageSize = GetImageSize();
    const Core::C2DSize size = GetSize();
    // An image smaller than the drawer leaves part of the area unpainted: 50 in a width of 80
    // counts as transparent even if the image is opaque.
    return imageAlpha || imageSize.width < size.width || imageSize.height < size.height;
}

} // namespace Orvel::Graphics
