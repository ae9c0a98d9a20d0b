/*
 * Implements the region interface on one GDI region handle, which intersecting and moving change
 * in place. Queries reduce the region to its bounding box, converting between GDI's edges and the
 * x, y, width, height form.
 */
#include "gui/win32/system/Simple2DRegion.h"

namespace Orvel::Graphics
{

namespace
{

WinGdi::HRGN RegionOf(const Core::C2DRectangle& r)
{
    // GDI takes edges, not sizes: x 10 with width 20 gives right 30, and BoxOf turns that back
    // into 30 - 10 = 20.
    return WinGdi::CreateRectRgn(r.x, r.y, r.x + r.width, r.y + r.height);
}

Core::C2DRectangle BoxOf(WinGdi::HRGN region)
{
    WinGdi::RECT box;
    if (WinGdi::GetRgnBox(region, &box) == WinGdi::ERROR)
        return {};
    return {box.left, box.top, box.right - box.left, box.bottom - box.top};
}

} // namespace

CSimple2DRegion::CSimple2DRegion(const Core::C2DRectangle& rectangle) : m_region(RegionOf(rectangle)), m_owned(1) {}

// Without ownership the handle must outlive this object, and IntersectRect and Offset still alter
// the caller's region.
CSimple2DRegion::CSimple2DRegion(WinGdi::HRGN region, bool owned) : m_region(region), m_owned(owned ? 1 : 0) {}

CSimple2DRegion::~CSimple2DRegion()
{
    if (m_owned == 1 && m_region != nullptr)
        WinGdi::DeleteObject(m_region);
}

Core::C2DRectangle CSimple2DRegion::GetBoundingBox()
{
    return BoxOf(m_region);
}

bool CSimple2DRegion::IsEmpty()
{
    Core::C2DRectangle box = GetBoundingBox();
    return box.width == 0 || box.height == 0;
}

ISimple2DRegion* CSimple2DRegion::Clone()
{
    // CombineRgn needs an existing destination region, so an empty one is made first; the copy
    // owns it.
    auto* copy = new CSimple2DRegion(Core::C2DRectangle{});
    WinGdi::CombineRgn(copy->m_region, m_region, nullptr, WinGdi::RGN_COPY);
    return copy;
}

void CSimple2DRegion::IntersectRect(const Core::C2DRectangle& rectangle)
{
    WinGdi::HRGN other = RegionOf(rectangle);
    WinGdi::CombineRgn(m_region, m_region, other, WinGdi::RGN_AND);
    WinGdi::DeleteObject(other);
}

void CSimple2DRegion::Offset(const Core::C2DVector& offset)
{
    WinGdi::OffsetRgn(m_region, offset.x, offset.y);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBox(const Core::C2DRectangle& rectangle)
{
    WinGdi::HRGN part = RegionOf(rectangle);
    // The temporary is the destination, which leaves m_region untouched.
    WinGdi::CombineRgn(part, part, m_region, WinGdi::RGN_AND);
    Core::C2DRectangle box = BoxOf(part);
    WinGdi::DeleteObject(part);
    return box;
}

} // namespace Orvel::Graphics
