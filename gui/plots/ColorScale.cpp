/*
 * Turns a parameter's axis into the colours of a legend strip. Changes of the configuration, the
 * colours or the orientation only request a repaint; Draw then recomputes the strip, taking each
 * position to a value, the value to its fraction of the parameter's range and that fraction to a
 * colour. The strip bitmap keeps its memory between draws, and the widget at the end connects this
 * graphics for as long as it lives.
 */
#include "gui/plots/ColorScale.h"

#include "core/base/NumericCast.h"
#include "gui/widgets/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::DataModel::GUIWidgets
{

CColorScaleGraphics::CColorScaleGraphics(Controls::IParamViewerConfig* config) : m_config(config)
{
    // The configuration is given the address of a member command, so the destructor has to take it
    // back before that member dies.
    m_config->GetChangedEvent().Connect(&m_invalidate);
}

CColorScaleGraphics::~CColorScaleGraphics()
{
    m_config->GetChangedEvent().Disconnect(&m_invalidate);
}

void CColorScaleGraphics::SetLowColor(const Graphics::CColor& color)
{
    SetGradientLowColor(m_gradient, color);
    InvalidateAll();
}

void CColorScaleGraphics::SetHighColor(const Graphics::CColor& color)
{
    SetGradientHighColor(m_gradient, color);
    InvalidateAll();
}

void CColorScaleGraphics::SetOrientation(int orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    InvalidateAll();
}

bool CColorScaleGraphics::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CColorScaleGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Objects::IConstParamInfo* info = m_config->GetParamInfo();
    if (info == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    const bool vertical = m_orientation == 1;
    const int length = vertical ? size.height : size.width;
    int n = length;
    const double count = m_config->GetPositionsCount();
    // A count of -1 keeps one sample per pixel. Any other count is rounded, so 7 positions over
    // 200 pixels give 7 samples that the paint stretches.
    if (count != -1.0)
        n = Core::SaturatingCast<int>(count + 0.5);
    if (n > 1)
    {
        Core::C2DSize strip;
        m_strip.GetSize(&strip);
        const int wanted = std::max(n, length);
        if (vertical && strip.height < wanted)
            m_strip.Resize({1, wanted});
        else if (!vertical && strip.width < wanted)
            m_strip.Resize({wanted, 1});
        auto* pixels = static_cast<std::uint32_t*>(m_strip.GetBits());
        if (pixels == nullptr)
            return;
        const int alpha = OpacityToAlpha(m_opacity);
        const double lo = info->GetMin(), hi = info->GetMax();
        const double increment = 1.0 / (n - 1);
        double p = 0.0;
        Graphics::CColor color;
        // The first pixel of a vertical strip is its top, so the position is mirrored: with n = 5
        // the pixels stand for 1, 0.75, 0.5, 0.25 and 0.
        for (int i = 0; i < n; ++i, p += increment)
        {
            const double value = m_config->PositionToValue(vertical ? 1.0 - p : p);
            // A range of -10 to 30 puts the value 10 at 20 / 40 = 0.5. An empty range would divide
            // by zero, so the plain distance from the minimum is used.
            const double t = lo == hi ? value - lo : (value - lo) / (hi - lo);
            InterpolateColor(m_gradient, t, color);
            // The bitmap is premultiplied: a straight colour under a lower alpha would
            // come out too bright.
            pixels[i] = PremultipliedPixel(color, alpha);
        }
        // The stretched paint filters across the edge of the first n pixels: the next
        // one repeats the last colour, so the far end is not blended with stale pixels.
        if (n < wanted)
            pixels[n] = pixels[n - 1];
        m_stripCount = n;
    }
    const int shown = std::min(n, m_stripCount);
    if (shown < 1)
        return;
    const Core::C2DRectangle from = vertical ? Core::C2DRectangle(0, 0, 1, shown) : Core::C2DRectangle(0, 0, shown, 1);
    GUI::PaintSurfaceScaled(surface, m_strip, from, {0, 0, size.width, size.height}, 4, 1.0, true);
}

CGUIColorScaleViewer::CGUIColorScaleViewer()
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIColorScaleViewer::~CGUIColorScaleViewer()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
