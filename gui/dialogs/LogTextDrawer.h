#pragma once

// A drawer of text lines, one under the other, in the system's message font: the report
// list of the error report window. It sizes itself to its lines: 5 px around the text,
// 1.5 font heights per line. GUI thread only.

#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "platform/winui/api/winui.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::Graphics
{
class IFont;
}

namespace Orvel::GUI::Dialogs
{

class CLogTextDrawer : public Graphics::I2DGraphics
{
public:
    // Draws with a copy of the default system font.
    CLogTextDrawer();
    ~CLogTextDrawer() override;
    CLogTextDrawer(const CLogTextDrawer&) = delete;
    CLogTextDrawer& operator=(const CLogTextDrawer&) = delete;

    // A null text is ignored; the size follows the new line.
    void AddLine(const char* text);
    // Forgets every line; the size shrinks to the empty report's (10, 10).
    void Clear();
    const std::vector<std::string>& GetLines() const { return m_lines; }
    // Draws and measures with a copy of the font from now on.
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont& GetFont() const { return *m_font; }

    // I2DDrawer
    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    // I2DSize
    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;
    // I2DGraphics
    I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override { return true; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&, const Core::C2DRectangle&) override
    {
    }
    // Text widths are measured at device size (font height × scale) and given back in
    // logical units.
    void SetScale(double scale) override;

private:
    double GetFontHeight() const;
    void UpdateSize();

    std::unique_ptr<Graphics::IFont> m_font;
    std::vector<std::string> m_lines;
    double m_scale = 1.0;
    Core::C2DSize m_size;
    mutable Core::CEventProvider m_sizeChanged;
};

// The report as one text: every line followed by a line feed.
std::string JoinReportLines(const std::vector<std::string>& lines);
// Replaces the clipboard's contents by the report text as Unicode text. False when the
// clipboard cannot be opened (another thread holds it) or the text is not valid UTF-8;
// the clipboard is then left as it was.
bool CopyReportToClipboard(const std::vector<std::string>& lines, WinUi::HWND owner);

} // namespace Orvel::GUI::Dialogs
