#pragma once

// A region of the drawing seam (HRGN) behind a small interface, for the paint
// handlers: the update region of a WM_PAINT, cut to the paint rectangle, moved
// between origins and asked whether anything is left. Rectangles cover x to
// x + width and y to y + height, right and bottom edges excluded.

#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{

class ISimple2DRegion
{
public:
    // {0, 0, 0, 0} when the region cannot be read.
    virtual Core::C2DRectangle GetBoundingBox() = 0;
    // The bounding box has no width or no height.
    virtual bool IsEmpty() = 0;
    // A new region with the same area, owned by the caller.
    virtual ISimple2DRegion* Clone() = 0;
    virtual void IntersectRect(const Core::C2DRectangle& rectangle) = 0;
    virtual void Offset(const Core::C2DVector& offset) = 0;
    // The bounding box of the part inside the rectangle; this region is unchanged.
    virtual Core::C2DRectangle GetIntersectionBox(const Core::C2DRectangle& rectangle) = 0;
    virtual ~ISimple2DRegion() = default;
};

class CSimple2DRegion : public virtual ISimple2DRegion
{
public:
    explicit CSimple2DRegion(const Core::C2DRectangle& rectangle);
    // Wraps a region; with owned, the object deletes it.
    CSimple2DRegion(WinGdi::HRGN region, bool owned);
    ~CSimple2DRegion() override;
    CSimple2DRegion(const CSimple2DRegion&) = delete;
    CSimple2DRegion& operator=(const CSimple2DRegion&) = delete;

    Core::C2DRectangle GetBoundingBox() override;
    bool IsEmpty() override;
    ISimple2DRegion* Clone() override;
    void IntersectRect(const Core::C2DRectangle& rectangle) override;
    void Offset(const Core::C2DVector& offset) override;
    Core::C2DRectangle GetIntersectionBox(const Core::C2DRectangle& rectangle) override;

    WinGdi::HRGN GetHandle() const { return m_region; }

private:
    WinGdi::HRGN m_region;
    int m_owned;
};

} // namespace Orvel::Graphics
