#pragma once

// Bitmaps: images in memory that can be drawn from and drawn into, all seen through
// IBitmap. CBitmap refers to a GDI bitmap through a shared handle holder, so several
// bitmap objects (and caches) can share one set of pixels; CDIBBitmap makes its own
// DIB section; CBitmapAdapter wraps a handle somebody else may own; CCairoBitmap
// views a cairo image surface. Offscreens are device-dependent bitmaps for double
// buffering. Surfaces and pixel access objects made from a bitmap do not own its
// pixels: the bitmap outlives them.

#include "core/base/Geometry.h"
#include "platform/wingdi/wingdi.h"

#include <cairo.h>

namespace Orvel::Graphics
{

class ISharedImage;

class IDrawSurface;
class IRGBPixelAccess;
struct CSharedGDIHandle;

class IBitmap
{
public:
    // Null when there is no GDI bitmap.
    virtual WinGdi::HBITMAP GetHandle() const = 0;
    // Width and height in pixels, written to out and returned; (0, 0) when empty.
    virtual Core::C2DSize* GetSize(Core::C2DSize* out) const = 0;
    virtual int GetBitsPerPixel() const = 0;
    // The first byte of the pixel rows when they are addressable, else null.
    virtual const void* GetBits() const = 0;
    virtual void* GetBits() = 0;
    // A new surface drawing into the bitmap, owned by the caller; null on failure.
    virtual IDrawSurface* CreateDrawSurface() const = 0;
    virtual IDrawSurface* CreateDrawSurface() = 0;
    // Every pixel byte to 0 (depths 8, 16, 24 and 32).
    virtual void Clear() = 0;
    // A new pixel access object owned by the caller; null when none fits.
    virtual IRGBPixelAccess* CreatePixelAccess() const = 0;
    virtual IRGBPixelAccess* CreatePixelAccess() = 0;
    virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap
{
public:
    // A new bitmap object over the same pixels, owned by the caller.
    virtual ISharedBitmap* Share() const = 0;
    virtual ISharedBitmap* Share() = 0;
    // How many bitmap objects refer to these pixels.
    virtual int GetShareCount() const = 0;
};

class CBitmap : public virtual IBitmap
{
public:
    // Takes ownership of the handle (null allowed).
    explicit CBitmap(WinGdi::HBITMAP bitmap);
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    ~CBitmap() override;

    // A new owned holder for the handle replaces the current one, which is released.
    virtual void SetHandle(WinGdi::HBITMAP bitmap);

    WinGdi::HBITMAP GetHandle() const override;
    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    int GetBitsPerPixel() const override;
    const void* GetBits() const override;
    void* GetBits() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;
    // A new image view of this bitmap's handle, sharing its record; owned by the caller.
    ISharedImage* CreateImage() const;

protected:
    // Shares the holder (count + 1).
    explicit CBitmap(CSharedGDIHandle* holder);

    CSharedGDIHandle* m_holder = nullptr;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
    explicit CSharedBitmap(WinGdi::HBITMAP bitmap) : CBitmap(bitmap) {}
    // Shares the given holder (count + 1, share event); null gives an empty holder.
    explicit CSharedBitmap(CSharedGDIHandle* holder);

    ISharedBitmap* Share() const override;
    ISharedBitmap* Share() override;
    int GetShareCount() const override;
};

// A bitmap with its own top-down DIB section; no handle for a size that is not positive.
class CDIBBitmap : public CSharedBitmap
{
public:
    CDIBBitmap(const Core::C2DSize& size, int bitsPerPixel);

    // The handle's depth when there is one, else the depth asked for.
    int GetBitsPerPixel() const override;
    // A new blank bitmap of the same depth for a new positive size; nothing for the
    // current size; no bitmap at all for a width or height that is not positive.
    void Resize(const Core::C2DSize& size);

private:
    mutable int m_bitsPerPixel;
};

class CBitmapAdapter : public CBitmap
{
public:
    explicit CBitmapAdapter(WinGdi::HBITMAP bitmap) : CBitmap(bitmap) {}

    void SetHandle(WinGdi::HBITMAP bitmap) override { CBitmap::SetHandle(bitmap); }
    // Takes the handle out (the holder keeps null) and hands it to the caller.
    virtual WinGdi::HBITMAP DetachHandle();
    // The handle survives the adapter.
    void ReleaseOwnership();
};

// A view of a cairo image surface (one reference held).
class CCairoBitmap : public virtual IBitmap
{
public:
    explicit CCairoBitmap(cairo_surface_t* surface);
    CCairoBitmap(const CCairoBitmap&) = delete;
    CCairoBitmap& operator=(const CCairoBitmap&) = delete;
    ~CCairoBitmap() override;

    WinGdi::HBITMAP GetHandle() const override { return nullptr; }
    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    int GetBitsPerPixel() const override;
    const void* GetBits() const override;
    void* GetBits() override;
    IDrawSurface* CreateDrawSurface() const override;
    IDrawSurface* CreateDrawSurface() override;
    void Clear() override;
    IRGBPixelAccess* CreatePixelAccess() const override;
    IRGBPixelAccess* CreatePixelAccess() override;

private:
    cairo_surface_t* m_surface;
};

class IOffscreen
{
public:
    virtual WinGdi::HBITMAP GetHandle() const = 0;
    virtual WinGdi::HBITMAP GetHandle() = 0;
    virtual Core::C2DSize* GetSize(Core::C2DSize* out) const = 0;
    // A new surface drawing into the offscreen; the reference is only consulted for
    // its device context.
    virtual IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) const = 0;
    virtual IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) = 0;
    virtual ~IOffscreen() = default;
};

class COffscreen : public virtual IOffscreen
{
public:
    COffscreen();
    COffscreen(const COffscreen&) = delete;
    COffscreen& operator=(const COffscreen&) = delete;
    ~COffscreen() override;

    // A new owned holder for the handle replaces the current one.
    void SetHandle(WinGdi::HBITMAP bitmap);

    WinGdi::HBITMAP GetHandle() const override;
    WinGdi::HBITMAP GetHandle() override;
    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) const override;
    IDrawSurface* CreateDrawSurface(const IDrawSurface* reference) override;

private:
    CSharedGDIHandle* m_holder;
};

// A bitmap compatible with the reference surface's DC (the display when there is none).
class CDDBOffscreen : public COffscreen
{
public:
    CDDBOffscreen(const Core::C2DSize& size, const IDrawSurface* reference);
};

} // namespace Orvel::Graphics
