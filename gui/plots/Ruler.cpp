/*
 * Lists the normalised positions of an axis' labels and draws the parameter's value as text at
 * each of them. One label parameter, one viewer and one text drawer serve all labels: Draw sets
 * the value, refreshes the text, measures it, then paints it at a shifted origin. The
 * configuration supplies the count, the default position and the value at a position, and its
 * change event triggers a redraw.
 */
#include "gui/plots/Ruler.h"

#include <algorithm>
#include <cmath>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

int RulerRound(double v)
{
    return static_cast<int>(std::trunc(v + 0.5));
}

} // namespace

void ComputeRulerPositions(double count, double p0, std::vector<double>& out)
{
    out.clear();
    if (!(count > 1.0) || !std::isfinite(count) || !std::isfinite(p0))
        return;
    const double step = 1.0 / (count - 1.0);
    // Half a step of slack at both ends keeps a label that rounding puts slightly beyond 0 or 1.
    // With count 5 and p0 = 0.5 the step is 0.25 and the result is 0.5, 0.75, 1, 0.25, 0.
    const double low = -step / 2.0, high = 1.0 + step / 2.0;
    if (p0 >= low && p0 <= high)
        out.push_back(p0);
    // The first step inside the bounds, found by arithmetic: stepping there one by one
    // takes as long as the default lies far away.
    const double limit = count + 4.0;
    // For p0 = 10 and step 0.25 the downward walk starts at k = ceil(35.5) = 36, which is position
    // 1. Each position is computed from k, so rounding errors do not add up.
    double k = std::max(1.0, std::ceil((low - p0) / step));
    // The limit ends the loop when k is so large that adding 1 no longer changes it and p would
    // stand still.
    for (double n = 0; n < limit; ++n, ++k)
    {
        const double p = p0 + k * step;
        if (p > high)
            break;
        if (p >= low)
            out.push_back(p);
    }
    k = std::max(1.0, std::ceil((p0 - high) / step));
    for (double n = 0; n < limit; ++n, ++k)
    {
        const double p = p0 - k * step;
        if (p < low)
            break;
        if (p <= high)
            out.push_back(p);
    }
}

// The members form a chain, so their declaration order matters: the viewer is given the label's
// address and the text drawer is built on the viewer.
CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig* config, System::IThreadInvoker* invoker)
    : m_config(config), m_labelViewer(&m_label, invoker)
{
    // Labels beyond the range show their own value, not the nearest end's.
    m_label.SetClipValue(false);
    m_textDrawer.SetTransparentBackground(true);
    m_config->GetChangedEvent().Connect(&m_invalidate);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
    m_config->GetChangedEvent().Disconnect(&m_invalidate);
}

template <typename T>
void CGUIRulerGraphics::Store(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CGUIRulerGraphics::SetOrientation(int orientation) { Store(m_orientation, orientation); }
void CGUIRulerGraphics::SetMargin(int margin) { Store(m_margin, margin); }
void CGUIRulerGraphics::SetCentered(bool centered) { Store(m_centered, centered); }

void CGUIRulerGraphics::SetColor(const Graphics::CColor& color)
{
    // The colour lives in the text drawer, so Store cannot compare and assign it.
    if (m_textDrawer.GetTextColor() == color)
        return;
    m_textDrawer.SetTextColor(color);
    InvalidateAll();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    m_textDrawer.SetFont(font);
    InvalidateAll();
}

void CGUIRulerGraphics::FitHeightToText()
{
    // Automatic sizing is on only while the current text is measured. A measured height of 0
    // leaves the ruler's size alone.
    m_textDrawer.SetAutoSizeFlags(true, true);
    m_textDrawer.UpdateAutoSize();
    const int height = m_textDrawer.GetSize().height;
    if (height != 0)
        SetSize({GetSize().width, height});
    m_textDrawer.SetAutoSizeFlags(false, false);
}

bool CGUIRulerGraphics::SetOpacity(double opacity)
{
    m_textDrawer.SetOpacity(opacity);
    return true;
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface)
{
    // Reset before the early returns, so a draw without labels reports 0.
    m_formatted = 0;
    const Objects::IConstParamInfo* info = m_config->GetParamInfo();
    if (info == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    const bool vertical = m_orientation == kVertical;
    double n = m_config->GetPositionsCount();
    if (n == -1.0)
        n = size.width;
    ComputeRulerPositions(n, m_config->GetDefaultPosition(false), m_positions);
    if (m_positions.empty())
        return;
    // Copied on each draw, so the labels follow the parameter's current description.
    m_label.GetWritableInfo().CopyFrom(*info);

    // The flags swap with the orientation because centring needs the label's height on a vertical
    // axis and its width on a horizontal one.
    m_textDrawer.SetAutoSizeFlags(!vertical, vertical);
    m_textDrawer.SetSize(size);
    // With width 200 and margin 10 the span is 179, so positions 0 and 1 fall on pixels 10 and
    // 189.
    const double span = (vertical ? size.height : size.width) - 2 * m_margin - 1;
    surface.SaveState();
    for (const double p : m_positions)
    {
        m_label.SetValue(m_config->PositionToValue(p));
        // The order matters: the text must be refreshed before it is measured, and measured before
        // its size is used for centring.
        m_labelViewer.Update();
        m_textDrawer.UpdateAutoSize();
        ++m_formatted;
        const Core::C2DSize label = m_textDrawer.GetSize();
        double x = 0.0, y = 0.0;
        if (vertical)
        {
            // Screen rows grow downwards, so the position is subtracted: at height 200 and margin
            // 10, position 0 gives 190 and position 1 gives 11.
            y = size.height - RulerRound(p * span) - m_margin;
            if (m_centered)
                y -= label.height / 2.0;
        }
        else
        {
            x = RulerRound(p * span) + m_margin;
            if (m_centered)
                x -= label.width / 2.0;
        }
        // Saved for each label, otherwise the translations would add up from one label to the
        // next.
        surface.SaveState();
        surface.GetTransform().Translate(x, y);
        m_textDrawer.Draw(surface);
        surface.RestoreState();
    }
    surface.RestoreState();
}

CGUIRuler::CGUIRuler(System::IThreadInvoker* invoker) : m_graphics(&m_config, invoker)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIRuler::~CGUIRuler()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
