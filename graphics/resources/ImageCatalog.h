#pragma once

// Image catalogs: indexed slots of skin images that knobs, meters, film strips and
// buttons pick by state or frame. Each slot is empty or holds an image element: an
// image resource and an optional mouse-mask resource that decides hits. The catalog
// owns its elements, and each element its resources. GUI thread only.

#include "graphics/drawing/DrawInterfaces.h"

#include <memory>
#include <vector>

namespace Orvel::Graphics
{

class ISharedImageResource;

// One image with its optional mouse mask; deleting the element deletes both.
class CImageElement
{
public:
    // Takes both (the mask may be null).
    CImageElement(ISharedImageResource* image, ISharedImageResource* mask);
    virtual ~CImageElement();
    CImageElement(const CImageElement&) = delete;
    CImageElement& operator=(const CImageElement&) = delete;

    // The part (in the image's own coordinates) with its top-left corner at position.
    virtual void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& part,
                          const SDoublePair& position) = 0;
    virtual void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& part,
                          const Core::C2DPoint& position) = 0;
    // The whole image with its top-left corner at position.
    virtual void DrawAt(IDrawSurface& surface, const Core::C2DPoint& position) = 0;

    ISharedImageResource* GetImage() const { return m_image; }
    ISharedImageResource* GetMask() const { return m_mask; }
    // Lets go of the resources among these without deleting them (they are handed on).
    void Forget(const ISharedImageResource* first, const ISharedImageResource* second);

private:
    ISharedImageResource* m_image;
    ISharedImageResource* m_mask;
};

// Draws with opacity 1: an image's own opacity is set beforehand through the catalog.
class CNormalImageElement final : public CImageElement
{
public:
    using CImageElement::CImageElement;

    void DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& part,
                  const SDoublePair& position) override;
    void DrawPart(IDrawSurface& surface, const Core::C2DRectangle& part,
                  const Core::C2DPoint& position) override;
    void DrawAt(IDrawSurface& surface, const Core::C2DPoint& position) override;
};

// A fixed number of slots (changed only by SetImageSlotCount). Indexes at or beyond
// the slot count, and negative ones, are ignored where not said otherwise.
class CImageCatalog
{
public:
    explicit CImageCatalog(int slotCount = 0);
    virtual ~CImageCatalog();
    CImageCatalog(const CImageCatalog&) = delete;
    CImageCatalog& operator=(const CImageCatalog&) = delete;

    int GetImageSlotCount() const { return int(m_slots.size()); }
    // Slots at and beyond count lose their elements; added slots start empty.
    void SetImageSlotCount(int count);
    // Replaces the slot's element by one over the image and mask, which the catalog
    // takes (giving a resource the slot already holds keeps it alive); beyond the slot
    // count both are deleted at once.
    void SetImage(int index, ISharedImageResource* image, ISharedImageResource* mask);
    // The slot's image; null for an empty or missing slot.
    ISharedImageResource* GetResourceAt(int index) const;
    // (0, 0) for an empty or missing slot.
    Core::C2DSize GetImageSizeAt(int index) const;
    // The image's answer; true for an empty or missing slot.
    bool SetOpacityAt(int index, double opacity);
    bool HasAlphaAt(int index) const;
    // With p = point - origin: the mask's hit test when there is one, else whether p
    // lies inside the image's size. False for an empty or missing slot.
    bool HitTestAt(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const;
    // Both slots hold images over the same source (bitmap or document).
    bool IsSameImage(int first, int second) const;
    // The part of the slot's image with its top-left corner at position; nothing for an
    // empty or missing slot.
    void DrawAt(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& part,
                const SDoublePair& position) const;
    void DrawAt(int index, IDrawSurface& surface, const Core::C2DRectangle& part,
                const Core::C2DPoint& position) const;

private:
    CImageElement* GetElement(int index) const;

    std::vector<std::unique_ptr<CImageElement>> m_slots;
};

// The catalog of widgets whose number of images changes at run time.
class CDynamicImageCatalog : public CImageCatalog
{
public:
    using CImageCatalog::CImageCatalog;
};

} // namespace Orvel::Graphics
