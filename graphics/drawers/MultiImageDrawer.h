#pragma once

// A drawer that shows one picture out of a catalogue of image slots, chosen by an
// index: the thumbs of linear meters and sliders, and the look states of pushable
// controls. Image loading is the owner's: it fills the slots, then calls UpdateSize.
// GUI thread only.

#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/ImageCatalog.h"

namespace Orvel::Graphics
{

class CMultiImageDrawer : public C2DGraphicsBase
{
public:
    CMultiImageDrawer() = default;

    // The slots; the catalogue owns their images and masks.
    CDynamicImageCatalog& GetCatalog() { return m_images; }
    const CDynamicImageCatalog& GetCatalog() const { return m_images; }

    // Redraws the whole area when the index changes (even when both slots hold the same
    // image); the index is not range-checked: an index without an image shows nothing.
    void SetCurrentImage(int index);
    int GetCurrentImage() const { return m_currentImage; }
    // The size becomes the largest width and the largest height over the slots (empty
    // slots count as 0 x 0; no slots give 0 x 0).
    void UpdateSize();
    // The same two maxima, without setting anything.
    Core::C2DSize& GetContentSize(Core::C2DSize& out) const;

    // The current slot's image at the origin, clipped to the drawer's size, at scale 1.
    void Draw(IDrawSurface& surface) override;
    // The mask's answer when the slot has one, else inside the image; false without one.
    bool HitTest(const Core::C2DPoint& point) override;
    // The image's answer; true without an image.
    bool SetOpacity(double opacity) override;
    // Transparent without an image.
    bool HasAlpha() override;
    // The images are drawn at their own scale.
    void SetScale(double) override {}

private:
    CDynamicImageCatalog m_images;
    int m_currentImage = 0;
};

} // namespace Orvel::Graphics
