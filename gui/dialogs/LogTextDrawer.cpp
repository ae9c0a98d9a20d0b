/*
 * Keeps a list of text lines with a size derived from them, draws the lines at a fixed spacing,
 * and turns such a list into clipboard text. A change of lines, font or scale ends in UpdateSize,
 * which measures the lines again and hands the result to SetSize. Draw steps down the lines by the
 * same spacing and margin as UpdateSize, so the two must change together. The clipboard functions
 * do not use the drawer; they take the lines as an argument.
 */
#include "gui/dialogs/LogTextDrawer.h"

#include "core/strings/Utf8Converter.h"
#include "graphics/surface/Font.h"
#include "graphics/surface/FontManager.h"
#include "gui/core/application/TextMeasure.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/messages/WindowHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Orvel::GUI::Dialogs
{

namespace
{
constexpr double kLineSpacing = 1.5;
constexpr double kMargin = 5.0;
} // namespace

CLogTextDrawer::CLogTextDrawer() : m_font(Graphics::GetDefaultSystemFont().Clone())
{
    UpdateSize();
}

CLogTextDrawer::~CLogTextDrawer() = default;

void CLogTextDrawer::AddLine(const char* text)
{
    if (text == nullptr)
        return;
    m_lines.emplace_back(text);
    UpdateSize();
}

void CLogTextDrawer::Clear()
{
    m_lines.clear();
    UpdateSize();
}

void CLogTextDrawer::SetFont(const Graphics::IFont& font)
{
    // The clone is made before reset frees the old font, so passing this drawer's own GetFont()
    // works.
    m_font.reset(font.Clone());
    UpdateSize();
}

void CLogTextDrawer::SetScale(double scale)
{
    // The negated comparison also refuses NaN, besides zero and negatives; UpdateSize divides by
    // the scale.
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    m_scale = scale;
    UpdateSize();
}

void CLogTextDrawer::SetSize(const Core::C2DSize& size)
{
    if (size == m_size)
        return;
    // Stored before the notification, so a listener that calls GetSize reads the new size.
    m_size = size;
    m_sizeChanged.Notify();
}

double CLogTextDrawer::GetFontHeight() const
{
    return m_font->GetPixelHeight(nullptr);
}

void CLogTextDrawer::UpdateSize()
{
    const double height = GetFontHeight();
    // Top and bottom margins together. With a font height of 12, three lines give 10 + 3 × 18 =
    // 64.
    double y = 2 * kMargin;
    double width = 0.0;
    for (const std::string& line : m_lines)
    {
        STextExtents extents = MeasureText(line.c_str(), m_font.get(), nullptr, height * m_scale);
        width = std::max(width, extents.width / m_scale);
        y += kLineSpacing * height;
    }
    SetSize(
        Core::C2DSize(static_cast<int>(std::round(width + 2 * kMargin)), static_cast<int>(std::round(y))));
}

void CLogTextDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const double height = GetFontHeight();
    surface.SaveState();
    surface.GetFont().SetFont(m_font.get());
    const SRgb colour = GetSystemColor(0);
    surface.GetSource().SetRGBA(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, 1.0);
    // With a font height of 12 the lines go to y 17, 35 and 53.
    double y = height + kMargin;
    for (const std::string& line : m_lines)
    {
        surface.GetPath().MoveTo(kMargin, y);
        surface.WriteText(line.c_str());
        y += kLineSpacing * height;
    }
    surface.RestoreState();
}

std::string JoinReportLines(const std::vector<std::string>& lines)
{
    std::string text;
    text.reserve(1024);
    for (const std::string& line : lines)
    {
        text += line;
        text += '\n';
    }
    return text;
}

bool CopyReportToClipboard(const std::vector<std::string>& lines, WinUi::HWND)
{
    System::Utf8Converter converter;
    // Converted before the clipboard is touched, so a failed conversion leaves its contents alone.
    const char16_t* wide = System::Utf8ConverterToWide(&converter, JoinReportLines(lines).c_str());
    if (wide == nullptr)
        return false;
    // The terminating zero is counted: "ab" and its line feed make (3 + 1) × 2 = 8 bytes.
    const std::size_t bytes = (std::char_traits<char16_t>::length(wide) + 1) * sizeof(char16_t);
    // The desktop clipboard under the framework's name of the Unicode text format.
    CClipboard clipboard;
    return clipboard.Clear() && clipboard.SetData(wide, static_cast<int>(bytes), "Orvel::Win32::CF_UNICODETEXT");
}

} // namespace Orvel::GUI::Dialogs
