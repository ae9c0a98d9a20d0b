/*
 * Gives GDI bitmaps, cairo image surfaces and offscreen buffers one way to be measured, cleared,
 * drawn into and read by pixel. GDI handles sit in counted holders: objects made with Share or
 * CreateImage point at the same holder, while SetHandle swaps in a fresh holder for one object
 * alone. Drawing goes through SurfaceOver, which turns a cairo surface into a drawing surface and
 * uses up the reference it is given. Surfaces and pixel access objects must also be gone before
 * SetHandle or Resize, since the old pixels may go with the old holder.
 */
#include "graphics/surface/Bitmap.h"

#include "graphics/surface/CairoDrawSurface.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/surface/Image.h"
#include "graphics/surface/PixelAccess.h"
#include "graphics/surface/SharedGDIHandle.h"

#include <cstring>

namespace Orvel::Graphics
{
using namespace WinGdi;

namespace
{

// Bytes of pixel rows that Clear sets to 0; 0 for depths it leaves alone.
std::size_t ClearedBytes(const Core::C2DSize& size, int depth)
{
    // Negative sides count as 0; converted to std::size_t unclamped, they would give memset a huge
    // length.
    const std::size_t w = std::size_t(std::max(size.width, 0)), h = std::size_t(std::max(size.height, 0));
    switch (depth)
    {
    case 8:
    case 24:
        // DIB rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) >> 5 gives
        // 4 words, so a row takes 16 bytes, not 15.
        return h * (((w * std::size_t(depth) + 31) >> 5) * 4);
    case 16:
        // An odd width gets one more pixel to reach the 4-byte boundary: 5 pixels take 6 * 2 = 12
        // bytes.
        return h * (w + (w & 1)) * 2;
    case 32:
        return h * w * 4;
    default:
        return 0;
    }
}

void ClearBits(void* bits, const Core::C2DSize& size, int depth)
{
    if (bits != nullptr)
        std::memset(bits, 0, ClearedBytes(size, depth));
}

// A new drawing surface over a context made here: the surface keeps its own references.
IDrawSurface* SurfaceOver(cairo_surface_t* surface)
{
    if (surface == nullptr)
        return nullptr;
    cairo_t* context = cairo_create(surface);
    // The context holds its own reference, so the one passed in can be dropped at once, on failure
    // as well. cairo_create does not return null; a failure shows only in the context's status.
    cairo_surface_destroy(surface);
    IDrawSurface* result = nullptr;
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        result = new CairoDrawSurface(context);
    cairo_destroy(context);
    return result;
}

} // namespace

// CBitmap -------------------------------------------------------------------------------

CBitmap::CBitmap(HBITMAP bitmap) : m_holder(NewSharedGDIHandle(bitmap)) {}
CBitmap::CBitmap(CSharedGDIHandle* holder) : m_holder(ShareSharedGDIHandle(holder)) {}
CBitmap::~CBitmap()
{
    ReleaseSharedGDIHandle(m_holder);
}

void CBitmap::SetHandle(HBITMAP bitmap)
{
    // Other objects on the old holder keep the old bitmap; only this object moves to the new one.
    CSharedGDIHandle* old = m_holder;
    m_holder = NewSharedGDIHandle(bitmap);
    ReleaseSharedGDIHandle(old);
}

HBITMAP CBitmap::GetHandle() const
{
    return m_holder != nullptr ? static_cast<HBITMAP>(m_holder->handle) : nullptr;
}

Core::C2DSize* CBitmap::GetSize(Core::C2DSize* out) const
{
    *out = GetBitmapSize(GetHandle());
    return out;
}

int CBitmap::GetBitsPerPixel() const
{
    return GetBitmapBitsPerPixel(GetHandle());
}
const void* CBitmap::GetBits() const
{
    return GetBitmapBits(GetHandle());
}
void* CBitmap::GetBits()
{
    return GetBitmapBits(GetHandle());
}

IDrawSurface* CBitmap::CreateDrawSurface() const
{
    return SurfaceOver(CreateCairoSurfaceForDrawing(*this));
}
IDrawSurface* CBitmap::CreateDrawSurface()
{
    return SurfaceOver(CreateCairoSurfaceForDrawing(*this));
}

void CBitmap::Clear()
{
    Core::C2DSize size;
    // A 1-bit bitmap has a cleared length of 0, so its pixels stay as they are.
    ClearBits(GetBits(), *GetSize(&size), GetBitsPerPixel());
}

ISharedImage* CBitmap::CreateImage() const
{
    return new CSharedImage(m_holder);
}

IRGBPixelAccess* CBitmap::CreatePixelAccess() const
{
    // The const overload hands out the same access object as the other one, so constness does not
    // protect the pixels from being set.
    return const_cast<CBitmap*>(this)->CreatePixelAccess();
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
    void* bits = GetBits();
    if (bits == nullptr)
        return nullptr;
    Core::C2DSize size;
    GetSize(&size);
    // When no DIB access object can be made for this depth, access goes through the bitmap object
    // instead. Bitmaps without addressable pixels have already returned null.
    if (IRGBPixelAccess* access = CreateDIBPixelAccess(bits, size, GetBitsPerPixel()))
        return access;
    return new CSysBitmapPixelAccess(*this);
}

// CSharedBitmap -------------------------------------------------------------------------

CSharedBitmap::CSharedBitmap(CSharedGDIHandle* holder)
    : CBitmap(holder != nullptr ? holder : NewSharedGDIHandle(nullptr))
{
    if (holder == nullptr)
        ReleaseSharedGDIHandle(m_holder); // the fresh holder's own count, shared once above
}

ISharedBitmap* CSharedBitmap::Share() const
{
    return new CSharedBitmap(m_holder);
}
ISharedBitmap* CSharedBitmap::Share()
{
    return new CSharedBitmap(m_holder);
}
int CSharedBitmap::GetShareCount() const
{
    return m_holder != nullptr ? m_holder->shareCount.load() : 0;
}

// CDIBBitmap ----------------------------------------------------------------------------

CDIBBitmap::CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel)
    : CSharedBitmap(static_cast<HBITMAP>(nullptr)), m_bitsPerPixel(bitsPerPixel)
{
    // The base starts with an empty holder, which is replaced here. If no section is made,
    // m_bitsPerPixel still holds the depth asked for.
    SetHandle(CreateDIBSectionBitmap(size, bitsPerPixel));
}

int CDIBBitmap::GetBitsPerPixel() const
{
    // A depth read here is remembered, so a later Resize from no handle to a positive size can
    // still ask for it.
    if (HBITMAP handle = GetHandle())
        m_bitsPerPixel = GetBitmapBitsPerPixel(handle);
    return m_bitsPerPixel;
}

void CDIBBitmap::Resize(const Core::C2DSize& size)
{
    Core::C2DSize current;
    GetSize(&current);
    if (size == current)
        return;
    // The depth is read before SetHandle drops the old handle. Pixels are not copied over, and
    // bitmaps sharing the old holder keep the old size.
    if (size.width > 0 && size.height > 0)
        SetHandle(CreateDIBSectionBitmap(size, GetBitsPerPixel()));
    else
        SetHandle(nullptr);
}

// CBitmapAdapter ------------------------------------------------------------------------

HBITMAP CBitmapAdapter::DetachHandle()
{
    if (m_holder == nullptr)
        return nullptr;
    auto handle = static_cast<HBITMAP>(m_holder->handle);
    // The holder is emptied, not replaced, so releasing it later has no bitmap to delete, and
    // anything else on that holder finds null too.
    m_holder->handle = nullptr;
    return handle;
}

void CBitmapAdapter::ReleaseOwnership()
{
    // The flag belongs to the holder, so it applies to everyone sharing it. A later SetHandle
    // makes a new holder, which is owned again.
    if (m_holder != nullptr)
        m_holder->owned = 0;
}

// CCairoBitmap --------------------------------------------------------------------------

CCairoBitmap::CCairoBitmap(cairo_surface_t* surface) : m_surface(cairo_surface_reference(surface)) {}
CCairoBitmap::~CCairoBitmap()
{
    cairo_surface_destroy(m_surface);
}

Core::C2DSize* CCairoBitmap::GetSize(Core::C2DSize* out) const
{
    *out = Core::C2DSize(cairo_image_surface_get_width(m_surface), cairo_image_surface_get_height(m_surface));
    return out;
}

int CCairoBitmap::GetBitsPerPixel() const
{
    // This is the colour depth, not the storage size: RGB24 gives 24 although each pixel fills 32
    // bits.
    switch (cairo_image_surface_get_format(m_surface))
    {
    case CAIRO_FORMAT_ARGB32:
        return 32;
    case CAIRO_FORMAT_RGB24:
    case CAIRO_FORMAT_RGB30:
        return 24;
    case CAIRO_FORMAT_A8:
        return 8;
    case CAIRO_FORMAT_A1:
        return 1;
    case CAIRO_FORMAT_RGB16_565:
        return 16;
    default:
        return 0;
    }
}

const void* CCairoBitmap::GetBits() const
{
    return cairo_image_surface_get_data(m_surface);
}
void* CCairoBitmap::GetBits()
{
    return cairo_image_surface_get_data(m_surface);
}

IDrawSurface* CCairoBitmap::CreateDrawSurface() const
{
    // SurfaceOver gives up one reference, so an extra one is taken here; otherwise it would use up
    // the one that the destructor releases.
    return SurfaceOver(cairo_surface_reference(m_surface));
}
IDrawSurface* CCairoBitmap::CreateDrawSurface()
{
    return SurfaceOver(cairo_surface_reference(m_surface));
}

void CCairoBitmap::Clear()
{
    // cairo's rows have their own stride (RGB24 pixels are 32-bit words), so whole rows
    // are cleared rather than the DIB row lengths.
    void* bits = GetBits();
    const int depth = GetBitsPerPixel();
    if (bits != nullptr && (depth == 8 || depth == 16 || depth == 24 || depth == 32))
        std::memset(bits, 0,
                    std::size_t(cairo_image_surface_get_stride(m_surface)) *
                        std::size_t(cairo_image_surface_get_height(m_surface)));
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess() const
{
    return const_cast<CCairoBitmap*>(this)->CreatePixelAccess();
}

IRGBPixelAccess* CCairoBitmap::CreatePixelAccess()
{
    Core::C2DSize size;
    GetSize(&size);
    // RGB24 pixels are stored as 32-bit words: read and write them as such.
    if (cairo_image_surface_get_format(m_surface) == CAIRO_FORMAT_RGB24)
        return CreateDIBPixelAccess(GetBits(), size, 32);
    return CreateDIBPixelAccess(GetBits(), size, GetBitsPerPixel());
}

// Offscreens ----------------------------------------------------------------------------

COffscreen::COffscreen() : m_holder(NewSharedGDIHandle(nullptr)) {}
COffscreen::~COffscreen()
{
    ReleaseSharedGDIHandle(m_holder);
}

void COffscreen::SetHandle(HBITMAP bitmap)
{
    CSharedGDIHandle* old = m_holder;
    m_holder = NewSharedGDIHandle(bitmap);
    ReleaseSharedGDIHandle(old);
}

HBITMAP COffscreen::GetHandle() const
{
    return static_cast<HBITMAP>(m_holder->handle);
}
HBITMAP COffscreen::GetHandle()
{
    return static_cast<HBITMAP>(m_holder->handle);
}

Core::C2DSize* COffscreen::GetSize(Core::C2DSize* out) const
{
    *out = GetBitmapSize(GetHandle());
    return out;
}

IDrawSurface* COffscreen::CreateDrawSurface(const IDrawSurface*) const
{
    return SurfaceOver(CreateCairoSurfaceForHandle(GetHandle()));
}

IDrawSurface* COffscreen::CreateDrawSurface(const IDrawSurface*)
{
    return SurfaceOver(CreateCairoSurfaceForHandle(GetHandle()));
}

CDDBOffscreen::CDDBOffscreen(const Core::C2DSize& size, const IDrawSurface* reference)
{
    // The base constructor has already set an empty holder, so leaving here gives an offscreen
    // without a bitmap.
    if (size.width == 0 || size.height == 0)
        return;
    HDC dc = reference != nullptr
                 ? static_cast<HDC>(const_cast<void*>(reference->GetConstInterface(kDeviceContextTypeId)))
                 : nullptr;
    HDC display = nullptr;
    // Without a reference, or when it offers no device context, a display DC stands in.
    if (dc == nullptr)
        dc = display = CreateDisplayDC();
    SetHandle(CreateCompatibleBitmap(dc, size.width, size.height));
    // Only the DC made here is deleted; one taken from the reference is still in use there. The
    // bitmap does not need the DC once created.
    if (display != nullptr)
        DeleteDC(display);
}

} // namespace Orvel::Graphics
