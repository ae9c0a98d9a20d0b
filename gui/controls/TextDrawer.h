#pragma once

// The drawer of one line of text read from a text value: labels, parameter texts and
// string viewers draw through it. It owns a copy of its font, keeps the colours and
// the layout, follows every change of its text, can size itself to the text and
// shortens text wider than itself by truncation, an ellipsis or abbreviation.
// The extents of the source text are measured once per change of text, font, scale
// or case transform and kept. GUI thread only.

#include "core/Command.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "graphics/DrawTypes.h"
#include "graphics/GraphicsBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Orvel::Graphics
{

class IFont;

struct CTextFormat
{
    // Bit 0 single line, bit 1 word break: kept for the caller, not used in drawing.
    std::uint32_t flags = 1;
    // 0 top, 1 centre, 2 bottom.
    std::int32_t verticalAlignment = 1;
    // 0 left, 1 centre, 2 right.
    std::int32_t horizontalAlignment = 1;
    // Degrees; 0 is horizontal.
    double angle = 0.0;
};

// Other values fit nothing.
enum ETextFitMode : int
{
    kTextFitNone = 0,
    kTextFitTruncate = 1,
    kTextFitEllipsis = 2,
    kTextFitAbbreviate = 3
};

enum ETextTransform : int
{
    kTextTransformNone = 0,
    kTextTransformLowerCase = 1,
    kTextTransformUpperCase = 2
};

// The text's box relative to its drawing position.
struct CTextExtents
{
    double xBearing = 0;
    double yBearing = 0;
    double width = 0;
    double height = 0;
};

class CTextDrawer : public C2DGraphicsBase
{
public:
    // The source is not owned and must outlive the drawer. Draws with a copy of the
    // default system font, black on black with an opaque background; autoSize sets
    // both automatic dimensions.
    CTextDrawer(const Core::TIConstValue<const char*>& source, bool autoSize);
    ~CTextDrawer() override;

    // Each setter below redraws only when the value changes.
    void SetTransparentBackground(bool transparent);
    bool IsTransparentBackground() const { return m_transparentBackground; }
    void SetBackgroundColor(const CColor& color);
    CColor GetBackgroundColor() const { return m_backgroundColor; }
    void SetTextColor(const CColor& color);
    CColor GetTextColor() const { return m_textColor; }
    // Text in the system's window-text colour on its window colour, as labels use.
    void UseSystemColors();
    void SetFitText(ETextFitMode mode);
    ETextFitMode GetFitText() const { return m_fitMode; }
    // Re-measures at the next use; the size follows at the next automatic sizing.
    void SetTextTransform(ETextTransform transform);
    ETextTransform GetTextTransform() const { return m_transform; }

    // Always redraws and re-sizes, also for an equal format or font.
    void SetTextFormat(const CTextFormat& format);
    CTextFormat GetTextFormat() const { return m_format; }
    // Keeps a copy of the font.
    void SetFont(const IFont& font);
    const IFont& GetFont() const { return *m_font; }

    // Sets both automatic dimensions; re-sizes when either changed.
    void SetAutoSize(bool autoSize);
    void SetAutoSizeFlags(bool autoWidth, bool autoHeight);
    bool IsAutoWidth() const { return m_autoWidth; }
    bool IsAutoHeight() const { return m_autoHeight; }
    // With an automatic dimension, the size becomes the measured text's box (3 px to
    // spare, turned by the angle) in that dimension.
    void UpdateAutoSize();
    // The box of the (case-transformed) source text. The limit is not used.
    Core::C2DSize ComputeTextSize(int widthLimit);
    // How many times the source text has been measured so far: the kept extents spare
    // a measurement wherever the text, font, scale and transform stayed the same.
    int GetMeasurementCount() const { return m_measurements; }

    // I2DDrawer
    void Draw(IDrawSurface& surface) override;
    // The host has already limited the point to the drawer's area.
    bool HitTest(const Core::C2DPoint&) override { return true; }
    // With a transparent background the drawer applies the opacity to its colours and
    // answers true; with an opaque one it draws fully opaque and answers false, so the
    // host blends an offscreen copy.
    bool SetOpacity(double opacity) override;
    double GetOpacity() const { return m_opacity; }
    // I2DGraphics
    bool HasAlpha() override { return m_transparentBackground; }
    // The measuring scale: text is measured at this device scale for automatic sizing.
    void SetScale(double scale) override;

private:
    void OnTextChanged();
    std::string TransformedSourceText() const;
    void MeasureSourceText(IDrawSurface* surface, double scale);
    void FitText(IDrawSurface& surface, std::string& text) const;

    const Core::TIConstValue<const char*>& m_source;
    std::unique_ptr<IFont> m_font;
    CTextFormat m_format;
    CColor m_textColor;
    CColor m_backgroundColor;
    bool m_transparentBackground = false;
    bool m_autoWidth;
    bool m_autoHeight;
    ETextFitMode m_fitMode = kTextFitNone;
    ETextTransform m_transform = kTextTransformNone;
    Core::TCommand<CTextDrawer> m_textChanged{this, &CTextDrawer::OnTextChanged};
    double m_opacity = 1.0;
    double m_measuringScale = 1.0;
    CTextExtents m_extents;
    bool m_extentsStale = true;
    int m_measurements = 0;
};

} // namespace Orvel::Graphics
