/*
 * Keeps numbered slots of images and passes size, opacity, hit test and drawing calls on to the
 * one an index names. Reads go through GetElement, whose bounds check turns a bad index into null,
 * and its callers turn null into a neutral answer. Drawing goes from the catalog to the slot's
 * element and on to its image. Deletion follows the same path, except for resources that Forget
 * has cleared from an element.
 */
#include "graphics/resources/ImageCatalog.h"

#include "graphics/surface/BitmapConversions.h"
#include "graphics/resources/ImageResources.h"

namespace Orvel::Graphics
{

CImageElement::CImageElement(ISharedImageResource* image, ISharedImageResource* mask)
    : m_image(image), m_mask(mask)
{
}

// Deleting null does nothing, so a pointer cleared by Forget is passed over here and its resource
// lives on with its new element.
CImageElement::~CImageElement()
{
    delete m_mask;
    delete m_image;
}

void CImageElement::Forget(const ISharedImageResource* first, const ISharedImageResource* second)
{
    if (m_image != nullptr && (m_image == first || m_image == second))
        m_image = nullptr;
    if (m_mask != nullptr && (m_mask == first || m_mask == second))
        m_mask = nullptr;
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Geometry::Rectangle<double>& part,
                                   const SDoublePair& position)
{
    if (GetImage() != nullptr)
        DrawDrawerRegion(*GetImage(), surface, part, position, 1.0);
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, const Core::C2DRectangle& part,
                                   const Core::C2DPoint& position)
{
    if (GetImage() != nullptr)
        DrawDrawerRegion(*GetImage(), surface, part, position, 1.0);
}

void CNormalImageElement::DrawAt(IDrawSurface& surface, const Core::C2DPoint& position)
{
    if (GetImage() != nullptr)
        DrawDrawerAt(*GetImage(), surface, position, 1.0);
}

CImageCatalog::CImageCatalog(int slotCount)
{
    SetImageSlotCount(slotCount);
}

CImageCatalog::~CImageCatalog() = default;

// A negative count acts as 0; cast straight to std::size_t it would ask for a huge vector.
void CImageCatalog::SetImageSlotCount(int count)
{
    // Shrinking destroys the elements cut off; growing adds empty slots.
    m_slots.resize(std::size_t(count > 0 ? count : 0));
}

void CImageCatalog::SetImage(int index, ISharedImageResource* image, ISharedImageResource* mask)
{
    // Built before the index check so that both pointers have an owner on either way out.
    auto element = std::make_unique<CNormalImageElement>(image, mask);
    if (index < 0 || index >= GetImageSlotCount())
        return; // the element deletes what it was given
    // Must come before the assignment below, which deletes the previous element. If the slot holds
    // image A and mask M, SetImage(index, A, N) clears A in the old element, so only M is deleted
    // with it.
    if (CImageElement* previous = m_slots[std::size_t(index)].get())
        previous->Forget(image, mask);
    m_slots[std::size_t(index)] = std::move(element);
}

CImageElement* CImageCatalog::GetElement(int index) const
{
    if (index < 0 || index >= GetImageSlotCount())
        return nullptr;
    return m_slots[std::size_t(index)].get();
}

ISharedImageResource* CImageCatalog::GetResourceAt(int index) const
{
    CImageElement* element = GetElement(index);
    return element != nullptr ? element->GetImage() : nullptr;
}

Core::C2DSize CImageCatalog::GetImageSizeAt(int index) const
{
    Core::C2DSize size;
    if (ISharedImageResource* image = GetResourceAt(index))
        image->GetSize(&size);
    return size;
}

bool CImageCatalog::SetOpacityAt(int index, double opacity)
{
    ISharedImageResource* image = GetResourceAt(index);
    return image == nullptr || image->SetOpacity(opacity);
}

bool CImageCatalog::HasAlphaAt(int index) const
{
    ISharedImageResource* image = GetResourceAt(index);
    return image == nullptr || image->HasAlpha();
}

bool CImageCatalog::HitTestAt(int index, const Core::C2DPoint& point, const Core::C2DPoint& origin) const
{
    CImageElement* element = GetElement(index);
    if (element == nullptr || element->GetImage() == nullptr)
        return false;
    const Core::C2DPoint p{point.x - origin.x, point.y - origin.y};
    if (element->GetMask() != nullptr)
        return element->GetMask()->HitTest(p);
    Core::C2DSize size;
    element->GetImage()->GetSize(&size);
    // The right and bottom edges lie outside: point (110, 45) with origin (100, 40) gives p = (10,
    // 5), which misses an image 10 wide but hits one 11 wide and 6 high.
    return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

bool CImageCatalog::IsSameImage(int first, int second) const
{
    ISharedImageResource* a = GetResourceAt(first);
    ISharedImageResource* b = GetResourceAt(second);
    // Compares sources, not resource objects, so two SVG resources sharing one document match even
    // when their scales differ.
    return a != nullptr && b != nullptr && a->GetSourceHandle() == b->GetSourceHandle();
}

void CImageCatalog::DrawAt(int index, IDrawSurface& surface, const Geometry::Rectangle<double>& part,
                           const SDoublePair& position) const
{
    if (CImageElement* element = GetElement(index))
        element->DrawPart(surface, part, position);
}

void CImageCatalog::DrawAt(int index, IDrawSurface& surface, const Core::C2DRectangle& part,
                           const Core::C2DPoint& position) const
{
    if (CImageElement* element = GetElement(index))
        element->DrawPart(surface, part, position);
}

} // namespace Orvel::Graphics
