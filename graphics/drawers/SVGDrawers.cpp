/*
 * Draws SVG images, either already parsed or kept as source text. CSVGGraphics scales a parsed
 * image to its size and renders it into an offscreen only to answer hit and alpha questions.
 * CSVGSourceGraphics keeps the inner text and the attributes of the root element; its setters only
 * mark it stale, and the next use builds the document with MakeSVGDocumentText, parses it and
 * gives the result to m_drawer. Every path that asks m_drawer about the image must therefore call
 * RebuildIfStale first.
 */
#include "graphics/drawers/SVGDrawers.h"

#include "graphics/surface/Bitmap.h"
#include "graphics/surface/BitmapConversions.h"
#include "graphics/surface/CairoGdi.h"

#include "core/strings/TextEncoding.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace Orvel::Graphics
{

namespace
{

// The skin parser's text writer wraps what a template expanded to in these lines; they
// are not SVG (and may even cross the expanded elements' own tags).
constexpr const char* kTemplateInstanceTags[] = {"<_TEMPLATE_INSTANCE_>", "</_TEMPLATE_INSTANCE_>"};
constexpr char kSVGNamespace[] = "http://www.w3.org/2000/svg";

// "%f" whatever LC_NUMERIC says.
std::string FormatFixed(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    // A number too long for the buffer is written as zero: 1e60 would need 61 digits, the point
    // and 6 decimals, 68 characters in all.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("0.000000");
}

std::string WithoutTemplateInstanceTags(const char* text)
{
    std::string result = text != nullptr ? text : "";
    for (const char* tag : kTemplateInstanceTags)
    {
        const std::string tagText(tag);
        // The search goes on from the erased place, so a tag that moved up there is found as well.
        for (std::size_t at = result.find(tagText); at != std::string::npos; at = result.find(tagText, at))
        {
            std::size_t length = tagText.size();
            // The line break after a tag goes with it, so a tag on a line of its own leaves no
            // blank line.
            if (at + length < result.size() && result[at + length] == '\n')
                ++length;
            result.erase(at, length);
        }
    }
    return result;
}

// An attribute that is present but empty counts as having no value.
bool HasValue(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr && *value != 0;
}

Core::C2DSize OffscreenSizeOf(const IBitmap& bitmap)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    return size;
}

} // namespace

std::string MakeSVGDocumentText(const Core::IConstNamedAttributes& attributes, const char* innerSVG,
                                bool withSize, double width, double height)
{
    std::string text = "<svg";
    if (attributes.GetValue("xmlns") == nullptr)
        text.append(" xmlns=\"").append(kSVGNamespace).append("\"");
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(attributes.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(attributes.CreateValuesIterator());
    if (names != nullptr && values != nullptr)
    {
        names->First();
        values->First();
        // Names and values are paired by position, so both iterators must advance together; the
        // loop ends with the shorter one.
        for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        {
            // The value goes between double quotes, where a raw quote or ampersand would break the
            // document. The escaped copy is freed on each pass.
            const std::unique_ptr<char[]> escaped(Core::EscapeXmlText(values->GetCurrent()));
            text.append(" ").append(names->GetCurrent()).append("=\"").append(escaped.get()).append("\"");
        }
    }
    if (withSize)
    {
        const std::string w = FormatFixed(width), h = FormatFixed(height);
        text.append(" width=\"").append(w).append("\" height=\"").append(h).append("\"");
        // Without a view box of its own the document gets one equal to its size, so one user unit
        // is one unit of width: 100 by 50 gives "0 0 100.000000 50.000000".
        if (!HasValue(attributes, "viewBox"))
            text.append(" viewBox=\"0 0 ").append(w).append(" ").append(h).append("\"");
    }
    text.append(">\n").append(WithoutTemplateInstanceTags(innerSVG)).append("</svg>\n");
    return text;
}

// --- CSVGGraphics ----------------------------------------------------------------------

CSVGGraphics::CSVGGraphics() = default;
CSVGGraphics::~CSVGGraphics() = default;

void CSVGGraphics::SetImage(IConstSVGImage* image, bool owned)
{
    m_image.Set(image, owned);
    // The flag concerns only the offscreen behind HitTest and HasAlpha; Draw paints straight from
    // the image.
    m_stale = true;
    InvalidateAll();
}

void CSVGGraphics::SizeToImage()
{
    const IConstSVGImage* image = m_image.GetObject();
    if (image == nullptr)
        SetSize({0, 0});
    else
        SetSize({RoundHalfAway(image->GetWidth()), RoundHalfAway(image->GetHeight())});
}

void CSVGGraphics::Draw(IDrawSurface& surface)
{
    const IConstSVGImage* image = m_image.GetObject();
    const Core::C2DSize size = GetSize();
    // A zero scale would leave the surface with a singular transformation.
    if (image == nullptr || size.width == 0 || size.height == 0)
        return;
    surface.SaveState();
    // The axes scale separately, so proportions may change: a 24 x 24 image in a 48 x 24 drawer is
    // scaled by 2 and 1. An image without dimensions is drawn unscaled, which also avoids dividing
    // by zero.
    if (image->GetWidth() > 0 && image->GetHeight() > 0)
        surface.GetTransform().Scale(size.width / image->GetWidth(), size.height / image->GetHeight());
    image->Draw(surface);
    surface.RestoreState();
}

void CSVGGraphics::UpdateOffscreen()
{
    const Core::C2DSize size = GetSize();
    // A size change sets no flag; it is noticed here, by comparing the bitmap with the current
    // size.
    if (!m_stale && m_offscreen != nullptr && OffscreenSizeOf(*m_offscreen) == size)
        return;
    if (m_offscreen == nullptr || !(OffscreenSizeOf(*m_offscreen) == size))
        m_offscreen = std::make_unique<CDIBBitmap>(size, 32);
    m_offscreen->Clear();
    // Transparency is assumed until the pixels prove otherwise, so each early return below leaves
    // the answer at true.
    m_hasAlpha = true;
    const std::unique_ptr<IDrawSurface> surface(m_offscreen->CreateDrawSurface());
    if (surface == nullptr)
        return;
    Draw(*surface);
    // Pending drawing must reach the bitmap before its memory is read directly.
    surface->Flush();
    m_stale = false;
    const auto* pixels = static_cast<const std::uint32_t*>(m_offscreen->GetBits());
    if (pixels == nullptr)
        return;
    m_hasAlpha = false;
    // The top byte of a pixel is its alpha: 0x80FF0000 gives 0x80, not 0xFF, and ends the search.
    // Only a picture opaque in every pixel goes through the whole scan and stays false.
    for (int x = 0; x < size.width && !m_hasAlpha; ++x)
        for (int y = 0; y < size.height; ++y)
            if ((pixels[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] >> 24) != 0xFF)
            {
                m_hasAlpha = true;
                break;
            }
}

bool CSVGGraphics::HitTest(const Core::C2DPoint& point)
{
    UpdateOffscreen();
    return m_offscreen != nullptr && HitsGreyLevel(*m_offscreen, point);
}

bool CSVGGraphics::HasAlpha()
{
    UpdateOffscreen();
    return m_hasAlpha;
}

// --- CSVGSourceGraphics ----------------------------------------------------------------

CSVGSourceGraphics::CSVGSourceGraphics() = default;
CSVGSourceGraphics::~CSVGSourceGraphics() = default;

void CSVGSourceGraphics::MarkStale()
{
    // Nothing is parsed here, so several setters in a row cost one rebuild at the next use.
    m_stale = true;
    InvalidateAll();
}

void CSVGSourceGraphics::SetSource(const char* innerSVG, const Core::IConstNamedAttributes* attributes)
{
    m_innerSVG = innerSVG != nullptr ? innerSVG : "";
    // Cleared first, so that attributes of the previous source do not linger when the new one has
    // fewer or none.
    m_attributes.Clear();
    if (attributes != nullptr)
        m_attributes.CopyAttributes(*attributes);
    MarkStale();
}

void CSVGSourceGraphics::SetInnerSVG(const char* text)
{
    m_innerSVG = text != nullptr ? text : "";
    MarkStale();
}

void CSVGSourceGraphics::SetCurrentColour(const CColor& colour)
{
    if (colour == m_currentColour)
        return;
    m_currentColour = colour;
    MarkStale();
}

void CSVGSourceGraphics::SetScaleFactor(double scale)
{
    // Written as a negated comparison so that NaN is refused along with zero and negatives;
    // RebuildIfStale divides by the scale.
    if (!(scale > 0.0) || scale == m_scale)
        return;
    m_scale = scale;
    MarkStale();
}

void CSVGSourceGraphics::SetHorizontalMargin(double margin)
{
    if (margin == m_horizontalMargin)
        return;
    m_horizontalMargin = margin;
    MarkStale();
}

void CSVGSourceGraphics::SetVerticalMargin(double margin)
{
    if (margin == m_verticalMargin)
        return;
    m_verticalMargin = margin;
    MarkStale();
}

void CSVGSourceGraphics::RebuildIfStale(bool withSize)
{
    if (!m_stale)
        return;
    const Core::C2DSize size = GetSize();
    // The document's size in its own units: a drawer 220 wide with a margin of 10 and a scale of 2
    // gives (220 - 20) / 2 = 100.
    const double width = (size.width - 2.0 * m_horizontalMargin) / m_scale;
    const double height = (size.height - 2.0 * m_verticalMargin) / m_scale;
    m_document = MakeSVGDocumentText(m_attributes, m_innerSVG.c_str(), withSize, width, height);
    // The true hands the parsed image over to m_drawer as owned.
    m_drawer.SetImage(ParseSVGText(m_document.c_str(), m_currentColour, m_log), true);
    m_stale = false;
}

void CSVGSourceGraphics::SizeToContent()
{
    // Built without a size, so that the document's own dimensions are measured and not the
    // drawer's present ones.
    RebuildIfStale(false);
    m_drawer.SizeToImage();
    const Core::C2DSize content = m_drawer.GetSize();
    // Content 50 wide at scale 2 with a margin of 10 gives 100 + 20 = 120. If that changes the
    // size, SetSize marks the document stale and the next use builds it with the size written in.
    SetSize({RoundHalfAway(content.width * m_scale) + RoundHalfAway(2.0 * m_horizontalMargin),
             RoundHalfAway(content.height * m_scale) + RoundHalfAway(2.0 * m_verticalMargin)});
}

void CSVGSourceGraphics::SetSize(const Core::C2DSize& size)
{
    const Core::C2DSize before = GetSize();
    const Core::C2DSize clamped{std::max(size.width, 0), std::max(size.height, 0)};
    const bool changed = !(clamped == before);
    if (changed)
    {
        // The document text contains the width and height, so a new size needs a new document.
        m_stale = true;
        const int width = clamped.width - RoundHalfAway(2.0 * m_horizontalMargin);
        const int height = clamped.height - RoundHalfAway(2.0 * m_verticalMargin);
        // Margins wider than the drawer leave an inner size of 0, never a negative one: 15 - 20 =
        // -5 becomes 0.
        m_drawer.SetSize({width < 1 ? 0 : width, height < 1 ? 0 : height});
    }
    C2DGraphicsBase::SetSize(clamped);
    if (changed)
        InvalidateAll();
}

void CSVGSourceGraphics::Draw(IDrawSurface& surface)
{
    RebuildIfStale(true);
    surface.SaveState();
    // The inner drawer knows nothing of the margins: they are added here and subtracted again in
    // HitTest.
    surface.GetTransform().Translate(m_horizontalMargin, m_verticalMargin);
    m_drawer.Draw(surface);
    surface.RestoreState();
}

bool CSVGSourceGraphics::HitTest(const Core::C2DPoint& point)
{
    RebuildIfStale(true);
    // With a margin of 10, x = 14 is asked as 4; the margin is rounded because points are whole
    // numbers.
    return m_drawer.HitTest(
        {point.x - RoundHalfAway(m_horizontalMargin), point.y - RoundHalfAway(m_verticalMargin)});
}

bool CSVGSourceGraphics::SetOpacity(double opacity)
{
    RebuildIfStale(true);
    return m_drawer.SetOpacity(opacity);
}

bool CSVGSourceGraphics::HasAlpha()
{
    RebuildIfStale(true);
    return m_drawer.HasAlpha();
}

} // namespace Orvel::Graphics
