#pragma once

// Drawers of SVG documents. CSVGGraphics scales a parsed document to its size and
// draws it as vectors, keeping a raster of it only for hit tests and transparency.
// CSVGSourceGraphics shows SVG markup written inline in a skin: it writes a whole
// document from the element's attributes and inner markup, sized to the drawer less
// its margins, parses it and draws it through an embedded CSVGGraphics. Every change
// rebuilds the document once, on the next use. GUI thread only.

#include "graphics/drawers/GraphicsBase.h"
#include "graphics/resources/SVGImage.h"

#include "core/objects/MessageLog.h"
#include "core/objects/NamedAttributes.h"
#include "core/base/Ownership.h"

#include <memory>
#include <string>

namespace Orvel::Graphics
{

class CDIBBitmap;

class CSVGGraphics : public C2DGraphicsBase
{
public:
    CSVGGraphics();
    ~CSVGGraphics() override;

    // The document (may be null), deleted with the drawer or on replacement when owned.
    void SetImage(IConstSVGImage* image, bool owned);
    const IConstSVGImage* GetImage() const { return m_image.GetObject(); }
    // The drawer takes the document's size, rounded; (0, 0) without one.
    void SizeToImage();

    void Draw(IDrawSurface& surface) override;
    // Dark and transparent pixels of the raster miss.
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return false; }
    bool HasAlpha() override;

private:
    void UpdateOffscreen();

    Core::TOwnership<IConstSVGImage> m_image{nullptr, true};
    std::unique_ptr<CDIBBitmap> m_offscreen;
    bool m_stale = false;
    bool m_hasAlpha = true;
};

class CSVGSourceGraphics : public C2DGraphicsBase
{
public:
    CSVGSourceGraphics();
    ~CSVGSourceGraphics() override;

    // The inner markup and the svg element's attributes without width and height
    // (null for none); both copied.
    void SetSource(const char* innerSVG, const Core::IConstNamedAttributes* attributes);
    void SetInnerSVG(const char* text);
    const std::string& GetInnerSVG() const { return m_innerSVG; }
    // The colour that currentColor takes in the document.
    void SetCurrentColour(const CColor& colour);
    CColor GetCurrentColour() const { return m_currentColour; }
    // The skin's display scale (positive; others are ignored) and the space kept free on
    // each side, in pixels. Each redraws when the value changes. The skin scale is not the
    // host's scale that light widgets pass down through SetScale, which changes nothing.
    void SetScaleFactor(double scale);
    double GetScaleFactor() const { return m_scale; }
    void SetHorizontalMargin(double margin);
    void SetVerticalMargin(double margin);
    // Where markup that does not parse is reported; null for nowhere. Not owned.
    void SetMessageLog(Core::IMessageLog* log) { m_log = log; }

    // The drawer's size from the document's own size, scaled, plus the margins.
    void SizeToContent();
    // The document text last written; empty before the first build.
    const std::string& GetDocumentText() const { return m_document; }
    const CSVGGraphics& GetEmbeddedDrawer() const { return m_drawer; }

    void SetSize(const Core::C2DSize& size) override;
    void Draw(IDrawSurface& surface) override;
    // The point in the drawer's coordinates: the margins are taken off, as drawing puts
    // the document inside them.
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override;

private:
    void MarkStale();
    void RebuildIfStale(bool withSize);

    Core::CNamedAttributes m_attributes;
    std::string m_innerSVG;
    CSVGGraphics m_drawer;
    double m_scale = 1.0;
    double m_horizontalMargin = 0.0;
    double m_verticalMargin = 0.0;
    CColor m_currentColour;
    bool m_stale = false;
    std::string m_document;
    Core::IMessageLog* m_log = nullptr;
};

// The svg document text for inline markup: "<svg", the SVG namespace unless the
// attributes declare one, the attributes (values escaped), with a size the width and
// height in px ("%f" in the C locale) and, unless the attributes have a viewBox, a
// viewBox of that size; then ">\n", the inner markup without the skin parser's
// template-instance tags, and "</svg>\n".
std::string MakeSVGDocumentText(const Core::IConstNamedAttributes& attributes, const char* innerSVG,
                                bool withSize, double width, double height);

} // namespace Orvel::Graphics
