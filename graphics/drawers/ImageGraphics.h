#pragma once

// The image drawer: one skin image shown in the drawer's area as it is, tiled or
// stretched, with chosen edges snapped to whole device pixels. Tiled and stretched
// images are first rendered into an offscreen at device resolution, kept until the
// image, the mode, the drawer's size or the device scale changes. GUI thread only.

#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageCatalog.h"

#include <memory>

namespace Orvel::Graphics
{

class CDIBBitmap;

class CImageGraphics : public C2DGraphicsBase
{
public:
    enum EFillMode : int
    {
        kFillAsIs = 0,
        kFillRepeat = 1,
        kFillStretch = 2
    };
    // Edges of the drawn rectangle that land on whole device pixels when the device
    // scale is fractional.
    enum ESnappedEdge : int
    {
        kSnapTop = 1,
        kSnapLeft = 2,
        kSnapBottom = 4,
        kSnapRight = 8
    };

    // Starts with the empty image, as is, nothing snapped, no stretching.
    CImageGraphics();
    ~CImageGraphics() override;

    // Takes both (the mask, which decides hits, may be null). Asks for no redraw.
    void SetImage(ISharedImageResource* image, ISharedImageResource* mask);
    // Each of these asks for a redraw when the value changes.
    void SetFillMode(int mode);
    int GetFillMode() const { return m_fillMode; }
    void SetSnappedEdges(int edges);
    int GetSnappedEdges() const { return m_snappedEdges; }
    // In the as-is mode the image is stretched along that axis to the drawer's extent;
    // tiled, the tiles are.
    void SetStretchHorizontally(bool stretch);
    void SetStretchVertically(bool stretch);

    Core::C2DSize GetImageSize() const { return m_catalog.GetImageSizeAt(0); }
    // The drawer takes the image's size.
    void SizeToImage();

    void SetSize(const Core::C2DSize& size) override;
    void Draw(IDrawSurface& surface) override;
    // The point in the drawer's coordinates, mapped back onto the image (tiled: onto the
    // tile under it; stretched, or as is along a stretched axis: scaled).
    bool HitTest(const Core::C2DPoint& point) override;
    // Tiled and stretched, the drawer applies the opacity; as is, the image must take it.
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override;

    // For inspection: the device-resolution picture of the last tiled or stretched
    // draw, null before one.
    const CDIBBitmap* GetOffscreen() const { return m_offscreen.get(); }

private:
    struct SRectangle
    {
        double x, y, width, height;
    };

    SRectangle SnappedArea(IDrawSurface& surface) const;
    void DrawAsIs(IDrawSurface& surface, const SRectangle& area);
    void DrawRepeated(IDrawSurface& surface, const SRectangle& area);
    void DrawStretched(IDrawSurface& surface, const SRectangle& area);
    // Null when there is nothing to show.
    CDIBBitmap* GetRepeatOffscreen(const SDoublePair& deviceScale);
    CDIBBitmap* GetStretchOffscreen(const SDoublePair& deviceScale);
    // Re-creates the offscreen at the size when it differs (stale then).
    void ResizeOffscreen(const Core::C2DSize& size);

    CImageCatalog m_catalog{1};
    int m_fillMode = kFillAsIs;
    std::unique_ptr<CDIBBitmap> m_offscreen;
    bool m_offscreenStale = false;
    double m_offscreenScale = 0.0;
    double m_opacity = 1.0;
    int m_snappedEdges = 0;
    bool m_stretchHorizontally = false;
    bool m_stretchVertically = false;
};

} // namespace Orvel::Graphics
