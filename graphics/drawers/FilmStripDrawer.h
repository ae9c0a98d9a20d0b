#pragma once

// A drawer that shows one frame of one of several film strips: each image of its
// catalog is a strip of equally sized frames, one above the other or side by side.
// Knobs, sliders and switches show their state through it. GUI thread only.

#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageCatalog.h"

namespace Orvel::Graphics
{

class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
    CMultiFilmStripDrawer() = default;

    // The strips by index; the owner fills it, then calls UpdateSize.
    CDynamicImageCatalog& GetCatalog() { return m_catalog; }
    const CDynamicImageCatalog& GetCatalog() const { return m_catalog; }

    // Frames per strip. The count comes from skin text: below 1 it counts as 1.
    void SetFramesCount(int count);
    int GetFramesCount() const { return m_framesCount; }
    // True (the default) for frames one above the other, false for side by side.
    void SetVertical(bool vertical) { m_vertical = vertical; }
    bool IsVertical() const { return m_vertical; }

    // The size becomes the largest width and height over the strips, with the stacking
    // side divided by the frames count.
    void UpdateSize();
    // Each redraws the whole area when the value changes; a new strip index does not
    // when both indexes hold the same image.
    void SetImageIndex(int index);
    int GetImageIndex() const { return m_imageIndex; }
    void SetFrame(int frame);
    int GetFrame() const { return m_frame; }

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override;

private:
    CDynamicImageCatalog m_catalog;
    int m_framesCount = 1;
    bool m_vertical = true;
    int m_imageIndex = 0;
    int m_frame = 0;
};

} // namespace Orvel::Graphics
