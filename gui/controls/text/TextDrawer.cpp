#include "gui/controls/text/TextDrawer.h"

#include "graphics/drawing/DrawInterfaces.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "graphics/drawing/TextFunctions.h"
#include "gui/core/application/TextMeasure.h"
#include "gui/widgets/DrawingHelpers.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Orvel::Graphics
{

namespace
{

constexpr char kEllipsis[] = "...";

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int CountCharacters(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += IsContinuationByte(c) ? 0 : 1;
    return count;
}

// Drops the last character whole, so that a shortened text stays valid UTF-8.
void RemoveLastCharacter(std::string& text)
{
    while (!text.empty() && IsContinuationByte(text.back()))
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

std::string TakeArray(char* text)
{
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

std::string Transformed(const char* text, ETextTransform transform)
{
    switch (transform)
    {
    case kTextTransformLowerCase:
        return TakeArray(ToLowerUTF8(text));
    case kTextTransformUpperCase:
        return TakeArray(ToUpperUTF8(text));
    default:
        return text != nullptr ? text : "";
    }
}

int WidthOf(IDrawSurface& surface, const std::string& text)
{
    return static_cast<int>(surface.GetFont().GetTextSize(text.c_str(), 0).x + 0.5);
}

CColor SystemColor(int kind)
{
    const GUI::SRgb color = GUI::GetSystemColor(kind);
    return {color.red, color.green, color.blue};
}

void SelectColor(IDrawSurface& surface, const CColor& color, double opacity)
{
    GUI::SetDrawingColor(surface, GUI::SRGBColor{color.red, color.green, color.blue}, opacity);
}

// Shorter and shorter abbreviations of the whole text until one fits; an empty one
// stops the search.
std::string Abbreviated(IDrawSurface& surface, const std::string& text, int available)
{
    std::string candidate = text;
    int width = available + 1;
    while (width > available && !candidate.empty())
    {
        const int length = CountCharacters(candidate);
        const Core::TDynamicVector<char> shorter =
            AbbreviateText(Core::TDynamicVector<char>(text.c_str()), length - 1);
        std::string next = shorter.GetString();
        if (CountCharacters(next) >= length)
            RemoveLastCharacter(next); // never loop on a text that did not shrink
        candidate = std::move(next);
        width = WidthOf(surface, candidate);
    }
    return candidate;
}

// The longest proper prefix of whole characters that fits the width (followed by
// "..." when `ellipsis`), or the empty text when none does. A prefix's width (its
// advances plus the ink reaching left of the origin) never shrinks as characters are
// added, so a prefix that fits proves that every shorter one fits: the boundary is
// found by doubling and halving with a few measurements instead of one per character,
// and it is the prefix that removing one character at a time from the end would stop at.
std::string LongestFittingPrefix(IDrawSurface& surface, const std::string& text, int available, bool ellipsis)
{
    std::vector<std::size_t> starts; // byte offset of each character
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!IsContinuationByte(text[i]))
            starts.push_back(i);
    const int characters = static_cast<int>(starts.size());
    auto fits = [&](int count)
    {
        std::string prefix = text.substr(0, starts[std::size_t(count)]);
        if (ellipsis)
            prefix += kEllipsis;
        return WidthOf(surface, prefix) <= available;
    };
    // Candidates hold 1 to characters - 1 characters; `fitting` fits, `tooLong` does not
    // (or is the whole text, which is no candidate).
    if (characters < 2 || !fits(1))
        return std::string();
    int fitting = 1;
    int tooLong = 2;
    while (tooLong < characters && fits(tooLong))
    {
        fitting = tooLong;
        tooLong = std::min(tooLong * 2, characters);
    }
    while (tooLong - fitting > 1)
    {
        const int middle = fitting + (tooLong - fitting) / 2;
        (fits(middle) ? fitting : tooLong) = middle;
    }
    return text.substr(0, starts[std::size_t(fitting)]);
}

} // namespace

CTextDrawer::CTextDrawer(const Core::TIConstValue<const char*>& source, bool autoSize)
    : m_source(source), m_font(GetDefaultSystemFont().Clone()), m_autoWidth(autoSize), m_autoHeight(autoSize)
{
    m_source.GetValueChangedEvent().AddListener(&m_textChanged);
    UpdateAutoSize();
}

CTextDrawer::~CTextDrawer()
{
    m_source.GetValueChangedEvent().Disconnect(&m_textChanged);
}

void CTextDrawer::SetTransparentBackground(bool transparent)
{
    if (transparent == m_transparentBackground)
        return;
    m_transparentBackground = transparent;
    InvalidateAll();
}

void CTextDrawer::SetBackgroundColor(const CColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    InvalidateAll();
}

void CTextDrawer::SetTextColor(const CColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    InvalidateAll();
}

void CTextDrawer::UseSystemColors()
{
    SetBackgroundColor(SystemColor(3));
    SetTextColor(SystemColor(0));
}

void CTextDrawer::SetFitText(ETextFitMode mode)
{
    if (mode == m_fitMode)
        return;
    m_fitMode = mode;
    InvalidateAll();
}

void CTextDrawer::SetTextTransform(ETextTransform transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    m_extentsStale = true;
    InvalidateAll();
}

void CTextDrawer::SetTextFormat(const CTextFormat& format)
{
    m_format = format;
    InvalidateAll();
    UpdateAutoSize();
}

void CTextDrawer::SetFont(const IFont& font)
{
    m_font.reset(font.Clone());
    m_extentsStale = true;
    InvalidateAll();
    UpdateAutoSize();
}

void CTextDrawer::SetAutoSize(bool autoSize)
{
    SetAutoSizeFlags(autoSize, autoSize);
}

void CTextDrawer::SetAutoSizeFlags(bool autoWidth, bool autoHeight)
{
    if (autoWidth == m_autoWidth && autoHeight == m_autoHeight)
        return;
    m_autoWidth = autoWidth;
    m_autoHeight = autoHeight;
    UpdateAutoSize();
}

void CTextDrawer::SetScale(double scale)
{
    if (scale == m_measuringScale)
        return;
    m_measuringScale = scale;
    m_extentsStale = true;
    UpdateAutoSize();
}

bool CTextDrawer::SetOpacity(double opacity)
{
    if (m_transparentBackground)
    {
        m_opacity = opacity;
        return true;
    }
    m_opacity = 1.0;
    return false;
}

void CTextDrawer::OnTextChanged()
{
    m_extentsStale = true;
    InvalidateAll();
    UpdateAutoSize();
}

std::string CTextDrawer::TransformedSourceText() const
{
    return Transformed(m_source.GetValue(), m_transform);
}

// Extents in the drawer's units, measured at `scale` device pixels per unit (a scale
// that is not positive measures at 1).
void CTextDrawer::MeasureSourceText(IDrawSurface* surface, double scale)
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    m_extentsStale = false;
    ++m_measurements;
    const std::string text = TransformedSourceText();
    const GUI::STextExtents measured =
        GUI::MeasureText(text.c_str(), m_font.get(), surface, m_font->GetPixelHeight(nullptr) * scale);
    m_extents = {measured.x / scale, measured.y / scale, measured.width / scale, measured.height / scale};
}

Core::C2DSize CTextDrawer::ComputeTextSize(int)
{
    if (m_extentsStale)
        MeasureSourceText(nullptr, m_measuringScale);
    return GUI::GetRotatedTextBoxSize(m_extents.width, m_extents.height, m_format.angle);
}

void CTextDrawer::UpdateAutoSize()
{
    if (!m_autoWidth && !m_autoHeight)
        return;
    const Core::C2DSize current = GetSize();
    Core::C2DSize size = ComputeTextSize(m_autoWidth ? 0 : current.width);
    if (!m_autoHeight)
        size.height = current.height;
    if (!m_autoWidth)
        size.width = current.width;
    SetSize(size);
}

// Shortens `text` until it fits the drawer's width; a text that fits is left alone.
void CTextDrawer::FitText(IDrawSurface& surface, std::string& text) const
{
    if (m_fitMode != kTextFitTruncate && m_fitMode != kTextFitEllipsis && m_fitMode != kTextFitAbbreviate)
        return;
    const int available = GetSize().width;
    if (static_cast<int>(std::ceil(surface.GetFont().GetTextSize(text.c_str(), 0).x)) <= available)
        return;
    std::string candidate;
    if (m_fitMode == kTextFitAbbreviate)
        candidate = Abbreviated(surface, text, available);
    else
        candidate = LongestFittingPrefix(surface, text, available, m_fitMode == kTextFitEllipsis);
    if (candidate == text)
        return;
    text = std::move(candidate);
    if (m_fitMode == kTextFitEllipsis)
        text += kEllipsis;
}

void CTextDrawer::Draw(IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    surface.SaveState();
    GUI::ClipToRectangle(surface, {0, 0, size.width, size.height});
    if (!m_transparentBackground)
    {
        SelectColor(surface, m_backgroundColor, m_opacity);
        surface.Paint();
    }
    SelectColor(surface, m_textColor, m_opacity);
    surface.GetFont().SetFont(m_font.get());

    const char* source = m_source.GetValue();
    std::string text = Transformed(source, m_transform);
    FitText(surface, text);

    // The kept extents describe the source text; a text changed here is measured anew.
    const GUI::SDrawTextExtents* extents = nullptr;
    GUI::SDrawTextExtents kept;
    if (text == (source != nullptr ? source : ""))
    {
        if (m_extentsStale)
            MeasureSourceText(&surface, 1.0);
        kept = {m_extents.xBearing, m_extents.yBearing, m_extents.width, m_extents.height};
        extents = &kept;
    }
    if (!text.empty())
        GUI::DrawTextInRect(
            surface, text.c_str(), {0, 0, size.width, size.height},
            GUI::STextStyle{m_format.verticalAlignment, m_format.horizontalAlignment, m_format.angle},
            extents);
    surface.RestoreState();
}

} // namespace Orvel::Graphics
