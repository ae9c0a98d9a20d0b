#pragma once

// Image resources: what a widget holds to show one skin image. A resource draws
// at the fixed display size of its image at the skin's scale, gives bitmaps of
// itself at other scales (from the shared graphic resources cache when it has
// one), tells whether it has transparent parts and whether a point hits it.
// Bitmap resources hold any raster image or mask; SVG resources draw their
// document as vectors; the empty resource is nothing at all.
//
// Hit tests read the grey level (blue + 2 x green + red) / 4 of a pixel: 52 or more
// hits. On a monochrome mask white is inside, on an alpha mask an alpha of 52 or
// more, and on an ordinary image dark pixels do not hit.

#include "core/objects/MessageLog.h"
#include "core/base/RefCount.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/resources/SVGImage.h"
#include "platform/wingdi/wingdi.h"

#include <memory>
#include <string>

namespace Orvel::Graphics
{

class ISharedBitmap;
class IGraphicResourcesManager;

// A parsed document shared between the cache and the resources drawing it.
using ISVGDocumentHolder = Core::IRefCountItem<const IConstSVGImage&>;

class ISharedImageResource : public virtual I2DDrawer
{
public:
    // The display size in pixels, written to out and returned.
    virtual Core::C2DSize* GetSize(Core::C2DSize* out) const = 0;
    // A new bitmap of the resource at `scale` times its display size, owned by the
    // caller; null when none can be had.
    virtual ISharedBitmap* GetScaledBitmap(double scale) = 0;
    virtual bool HasAlpha() = 0;
    // Whether drawing extends the edge pixels instead of fading them out.
    virtual void SetPadEdges(bool pad) = 0;
    // The bitmap handle of a bitmap resource, the IConstSVGImage of an SVG one.
    virtual const void* GetSourceHandle() const = 0;
};

class CSharedBitmapResource final : public ISharedImageResource
{
public:
    // Takes the bitmap. The display size is the bitmap's size times `scale`; the
    // manager (may be null, not owned) and name give bitmaps at other scales.
    CSharedBitmapResource(ISharedBitmap* bitmap, double scale, bool hasAlpha,
                          IGraphicResourcesManager* manager, const char* name);
    ~CSharedBitmapResource() override;
    CSharedBitmapResource(const CSharedBitmapResource&) = delete;
    CSharedBitmapResource& operator=(const CSharedBitmapResource&) = delete;

    // The scale, relative to the file's own size, at which the cache made the
    // bitmap; it only names the cache's entries, the display size ignores it.
    void SetSourceScale(double scale) { m_sourceScale = scale; }
    double GetSourceScale() const { return m_sourceScale; }
    // Whether other scales come from the cache's mask table.
    void SetMaskTable(bool maskTable) { m_maskTable = maskTable; }

    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    ISharedBitmap* GetScaledBitmap(double scale) override;
    bool HasAlpha() override { return m_hasAlpha; }
    void SetPadEdges(bool pad) override { m_padEdges = pad; }
    const void* GetSourceHandle() const override;

    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;

private:
    bool m_maskTable = false;
    double m_sourceScale = 1.0;
    ISharedBitmap* m_bitmap;
    double m_scale;
    bool m_hasAlpha;
    IGraphicResourcesManager* m_manager;
    std::string m_name;
    ISharedBitmap* m_scaledBitmap = nullptr;
    double m_opacity = 1.0;
    bool m_padEdges = false;
};

class CSharedSVGResource final : public ISharedImageResource
{
public:
    // Takes one reference of the document. The display size is the document's
    // size in px times `scale`, each side rounded half away from zero.
    CSharedSVGResource(ISVGDocumentHolder* document, double scale, IGraphicResourcesManager* manager,
                       const char* name);
    ~CSharedSVGResource() override;
    CSharedSVGResource(const CSharedSVGResource&) = delete;
    CSharedSVGResource& operator=(const CSharedSVGResource&) = delete;

    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    ISharedBitmap* GetScaledBitmap(double scale) override;
    // Rasterises the document at its display size once, then answers from it.
    bool HasAlpha() override;
    void SetPadEdges(bool) override {}
    const void* GetSourceHandle() const override;

    // Paints the document at its display size from a raster made at the surface's
    // device scale (kept until that scale changes), blended over what lies below.
    void Draw(IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }

private:
    void MakeRaster();

    ISVGDocumentHolder* m_document;
    double m_scale;
    Core::C2DSize m_size;
    bool m_hasAlpha = true;
    ISharedBitmap* m_raster = nullptr;
    bool m_rasterMade = false;
    // The raster last drawn and the device scale it was made for.
    ISharedBitmap* m_drawn = nullptr;
    double m_drawnScale = 0.0;
    IGraphicResourcesManager* m_manager;
    std::string m_name;
};

class CEmptyResource final : public ISharedImageResource
{
public:
    Core::C2DSize* GetSize(Core::C2DSize* out) const override;
    ISharedBitmap* GetScaledBitmap(double) override { return nullptr; }
    bool HasAlpha() override { return true; }
    void SetPadEdges(bool) override {}
    const void* GetSourceHandle() const override { return nullptr; }

    void Draw(IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint&) override { return false; }
    bool SetOpacity(double) override { return true; }
};

// An image file as a new premultiplied 32-bit DIB section, or null. The extension
// decides, in any case: ".png" through the PNG decoder, ".svg" rasterised at its own
// size, anything else through the system bitmap reader. *hasAlpha (may be null)
// tells whether any pixel is not fully opaque. Failures go to the log when given.
WinGdi::HBITMAP ReadImageFile(const char* path, bool* hasAlpha, Core::IMessageLog* log = nullptr);

} // namespace Orvel::Graphics
