/*
 * Gives views of a bitmap whose handle lives in a counted record: a view holds one reference and
 * gives it back when destroyed, and size and depth are read from the bitmap at each call.
 */
#include "graphics/surface/Image.h"

#include "graphics/surface/CairoGdi.h"

namespace Orvel::Graphics
{

CImage::~CImage()
{
    ReleaseSharedGDIHandle(m_record);
}

WinGdi::HBITMAP CImage::GetHandle() const
{
    return m_record != nullptr ? static_cast<WinGdi::HBITMAP>(m_record->handle) : nullptr;
}

WinGdi::HBITMAP CImage::GetHandle()
{
    return static_cast<const CImage*>(this)->GetHandle();
}

Core::C2DSize CImage::GetSize() const
{
    return GetBitmapSize(GetHandle());
}

int CImage::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(GetHandle());
}

CSharedImage::CSharedImage(WinGdi::HBITMAP bitmap) : CImage(NewSharedGDIHandle(bitmap)) {}

// Null gets a new record of its own, so such a view starts with a count of 1 and can still be
// shared, which makes it 2.
CSharedImage::CSharedImage(CSharedGDIHandle* record)
    : CImage(record != nullptr ? ShareSharedGDIHandle(record) : NewSharedGDIHandle(nullptr))
{
}

ISharedImage* CSharedImage::Share() const
{
    return new CSharedImage(m_record);
}

ISharedImage* CSharedImage::Share()
{
    return new CSharedImage(m_record);
}

int CSharedImage::GetShareCount() const
{
    return m_record != nullptr ? m_record->shareCount.load() : 0;
}

} // namespace Orvel::Graphics
