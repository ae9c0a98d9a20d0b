#pragma once

// SVG documents as images. A document is parsed once (by librsvg) and kept; it can
// then be rendered as vectors on any drawing surface, staying sharp under every
// transformation, or rasterised into a bitmap at a given scale. Documents are read
// with the unit "px" at 96 dpi, so one px is one pixel at scale 1.
//
// "currentColor" takes the colour the caller gives for SVG text from a skin and
// black for files. A document that does not parse gives null and, when a log is
// given, one message in it.

#include "core/objects/MessageLog.h"
#include "graphics/drawing/DrawTypes.h"
#include "platform/wingdi/wingdi.h"

namespace Orvel::Graphics
{

class IDrawSurface;

class IConstSVGImage
{
public:
    // The document's size in px; 0 without a document.
    virtual double GetWidth() const = 0;
    virtual double GetHeight() const = 0;
    // Renders the document in the surface's current coordinates, one unit per px,
    // within the surface's clip; the surface's current path is dropped first.
    virtual void Draw(IDrawSurface& surface) const = 0;
    virtual ~IConstSVGImage() = default;
};

// The SVG file at `path` (UTF-8); null for a null path, an unreadable file or a
// document that does not parse.
IConstSVGImage* ParseSVGFile(const char* path, Core::IMessageLog* log = nullptr);
// SVG text (UTF-8); currentColor reads as `current`.
IConstSVGImage* ParseSVGText(const char* text, const CColor& current, Core::IMessageLog* log = nullptr);
// The document as a new premultiplied 32-bit DIB section of its size times `scale`
// (each side rounded half away from zero), owned by the caller. Null, with
// *hasAlpha true, when a side would be below 1. *hasAlpha (may be null) tells
// whether any pixel is not fully opaque.
WinGdi::HBITMAP RasteriseSVG(const IConstSVGImage& image, double scale, bool* hasAlpha);
// ParseSVGFile and RasteriseSVG in one; the document is not kept.
WinGdi::HBITMAP RasteriseSVGFile(const char* path, double scale, bool* hasAlpha,
                                 Core::IMessageLog* log = nullptr);

} // namespace Orvel::Graphics
