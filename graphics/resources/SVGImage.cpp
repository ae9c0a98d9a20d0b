#include "graphics/resources/SVGImage.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/CairoGdi.h"
#include "graphics/drawing/DrawInterfaces.h"

#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Orvel::Graphics
{
namespace
{

void Log(Core::IMessageLog* log, const std::string& text)
{
    if (log != nullptr)
        log->LogMessage(0, text.c_str(), 0);
}

// A parsed document. librsvg handles are not safe to render from two threads at
// once, and one document may be shared by caches used on several threads.
class CRsvgImage final : public IConstSVGImage
{
public:
    CRsvgImage(RsvgHandle* handle, double width, double height)
        : m_handle(handle), m_width(width), m_height(height)
    {
    }
    ~CRsvgImage() override { g_object_unref(m_handle); }
    CRsvgImage(const CRsvgImage&) = delete;
    CRsvgImage& operator=(const CRsvgImage&) = delete;

    double GetWidth() const override { return m_width; }
    double GetHeight() const override { return m_height; }

    void Draw(IDrawSurface& surface) const override
    {
        auto* context = static_cast<cairo_t*>(surface.GetInterface(kCairoContextTypeId));
        if (context == nullptr || m_width <= 0 || m_height <= 0)
            return;
        surface.Flush();
        // A path left on the context (a caller clips with a path it keeps) would take
        // the document's first fill, painting its clear parts over what lies below.
        cairo_new_path(context);
        const RsvgRectangle viewport{0, 0, m_width, m_height};
        std::lock_guard<std::mutex> guard(m_renderLock);
        GError* error = nullptr;
        rsvg_handle_render_document(m_handle, context, &viewport, &error);
        if (error != nullptr)
            g_error_free(error);
        surface.MarkDirty();
    }

private:
    RsvgHandle* m_handle;
    double m_width;
    double m_height;
    mutable std::mutex m_renderLock;
};

// The document's size in px: its width and height attributes, else its viewBox.
bool DocumentSize(RsvgHandle* handle, double* width, double* height)
{
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, width, height))
        return true;
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength w, h;
    RsvgRectangle viewBox;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &w, &hasHeight, &h, &hasViewBox, &viewBox);
    if (!hasViewBox)
        return false;
    *width = viewBox.width;
    *height = viewBox.height;
    return true;
}

// Text in a document makes librsvg (through pango) keep cairo fonts in per-thread
// font maps. The main thread's map is let go at exit, before cairo's statics (this
// object is made after them); maps of librsvg's own threads can still hold fonts
// then, and resetting cairo's statics under them aborts, so those are kept.
void EnsureFontMapReleasedAtExit()
{
    KeepCairoStaticsAtExit();
    struct SFontMapRelease
    {
        ~SFontMapRelease() { pango_cairo_font_map_set_default(nullptr); }
    };
    static SFontMapRelease release;
}

IConstSVGImage* Parse(const std::uint8_t* data, std::size_t size, const CColor& current, const char* what,
                      Core::IMessageLog* log)
{
    EnsureFontMapReleasedAtExit();
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(data, size, &error);
    if (handle == nullptr)
    {
        Log(log, std::string("SVG image ") + what +
                     " could not be read: " + (error != nullptr ? error->message : "not an SVG document"));
        if (error != nullptr)
            g_error_free(error);
        return nullptr;
    }
    rsvg_handle_set_dpi(handle, 96.0);
    // currentColor resolves to the inherited "color" property; a user-origin rule on
    // the root gives it the caller's value unless the document sets its own.
    char sheet[64];
    std::snprintf(sheet, sizeof sheet, "svg { color: #%02x%02x%02x; }", current.red, current.green,
                  current.blue);
    rsvg_handle_set_stylesheet(handle, reinterpret_cast<const guint8*>(sheet), std::strlen(sheet), nullptr);
    double width = 0, height = 0;
    if (!DocumentSize(handle, &width, &height))
        width = height = 0;
    return new CRsvgImage(handle, width, height);
}

} // namespace

IConstSVGImage* ParseSVGFile(const char* path, Core::IMessageLog* log)
{
    if (path == nullptr)
        return nullptr;
    gchar* contents = nullptr;
    gsize length = 0;
    GError* error = nullptr;
    if (!g_file_get_contents(path, &contents, &length, &error))
    {
        Log(log, std::string("SVG file \"") + path +
                     "\" could not be opened: " + (error != nullptr ? error->message : ""));
        if (error != nullptr)
            g_error_free(error);
        return nullptr;
    }
    const std::string what = std::string("file \"") + path + "\"";
    IConstSVGImage* image =
        Parse(reinterpret_cast<const std::uint8_t*>(contents), length, CColor{}, what.c_str(), log);
    g_free(contents);
    return image;
}

IConstSVGImage* ParseSVGText(const char* text, const CColor& current, Core::IMessageLog* log)
{
    if (text == nullptr)
        return nullptr;
    return Parse(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text), current, "text", log);
}

WinGdi::HBITMAP RasteriseSVG(const IConstSVGImage& image, double scale, bool* hasAlpha)
{
    const Core::C2DSize size(RoundHalfAway(image.GetWidth() * scale),
                             RoundHalfAway(image.GetHeight() * scale));
    if (size.width < 1 || size.height < 1)
    {
        if (hasAlpha != nullptr)
            *hasAlpha = true;
        return nullptr;
    }
    CBitmapAdapter bitmap(CreateDIBSectionBitmap(size, 32));
    bitmap.Clear();
    {
        std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface());
        if (surface)
        {
            surface->GetTransform().Scale(size.width / image.GetWidth(), size.height / image.GetHeight());
            image.Draw(*surface);
        }
    }
    if (hasAlpha != nullptr)
    {
        const auto* pixel = static_cast<const std::uint32_t*>(bitmap.GetBits());
        *hasAlpha = pixel == nullptr;
        const std::size_t count = std::size_t(size.width) * std::size_t(size.height);
        for (std::size_t i = 0; pixel != nullptr && i < count; ++i)
        {
            if ((pixel[i] >> 24) != 0xFF)
            {
                *hasAlpha = true;
                break;
            }
        }
    }
    return bitmap.DetachHandle();
}

WinGdi::HBITMAP RasteriseSVGFile(const char* path, double scale, bool* hasAlpha, Core::IMessageLog* log)
{
    std::unique_ptr<IConstSVGImage> image(ParseSVGFile(path, log));
    if (!image)
        return nullptr;
    return RasteriseSVG(*image, scale, hasAlpha);
}

} // namespace Orvel::Graphics
