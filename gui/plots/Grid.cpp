/*
 * Computes the pixel offsets of a plot's grid lines from each axis' position count and default
 * position, and draws them in three styles. ComputeGridAxisLines walks away from the default
 * position in both directions and leaves out the line at that position itself, which Draw adds in
 * the origin style. Draw asks the axis configurations for their current values each time, so a
 * change in them needs only a redraw. Two commands carry the events: one redraws the grid, the
 * other tells listeners that the extra pixels may have changed. The line buffer is shared by both
 * axes, so one axis must be drawn before the next is computed.
 */
#include "gui/plots/Grid.h"

#include "core/objects/MessageLog.h"
#include "core/base/NumericCast.h"
#include "graphics/drawing/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvel::DataModel::GUIWidgets
{

namespace
{

// v + 0.5 truncated toward zero, saturated to int.
int GridRound(double v)
{
    // Truncation toward zero widens pixel 0: everything between -1.5 and 0.5 lands there, so -0.7
    // gives 0. Saturation keeps a position far outside the area from overflowing int.
    return Core::SaturatingCast<int>(std::trunc(v + 0.5));
}

// Walks one direction from p0: main lines at p0 + sign x k x step, k from `first`, while
// their offset stays inside (below `length` going up, 0 or more going down), each after
// its subdivisions; then the subdivisions of the first main line beyond the area that
// fall inside.
void GridWalk(int length, double step, double p0, int subdivisions, int sign, double first, double limit,
              std::vector<SGridLine>& out)
{
    const double span = length - 1;
    // Only the far end in the walking direction is tested, so the first lines of a walk may have
    // offsets before the area.
    const auto inside = [&](int offset) { return sign > 0 ? offset < length : offset >= 0; };
    const auto subdivision = [&](int main, int j) {
        // Measured back from the main line towards the origin: with step 0.1, span 100 and one
        // subdivision, the main line at 10 gets its subdivision at 5.
        return main - sign * GridRound(j * step / (subdivisions + 1) * span);
    };
    // From the start on, positions accumulate step by step as the lines always have.
    double p = p0 + sign * first * step;
    int main = GridRound(p * span);
    for (double walked = 0; inside(main) && walked < limit; ++walked)
    {
        for (int j = 1; j <= subdivisions; ++j)
            out.push_back({SGridLine::kSubdivision, subdivision(main, j)});
        out.push_back({SGridLine::kMain, main});
        p += sign * step;
        main = GridRound(p * span);
    }
    for (int j = 1; j <= subdivisions; ++j)
    {
        const int at = subdivision(main, j);
        if (inside(at))
            out.push_back({SGridLine::kSubdivision, at});
    }
}

} // namespace

void ComputeGridAxisLines(int length, double count, double p0, int subdivisions, std::vector<SGridLine>& out)
{
    out.clear();
    // Written as a negated comparison so that a NaN count is refused too. A count of 1 would make
    // the step below divide by zero.
    if (length < 1 || !(count > 1.0) || !std::isfinite(count) || !std::isfinite(p0))
        return;
    const double step = 1.0 / (count - 1.0);
    const double span = length - 1;
    const int subs = std::clamp(subdivisions, 0, 1 << 16);
    // Lines far outside the area are never stepped through: the walk starts one step
    // before the area's first pixel (a wide line there may still reach inside), and
    // it ends after as many lines as the area can hold, plus a few.
    double up = 1.0, down = 1.0;
    if (span > 0.0)
    {
        // With length 101, count 11 and p0 = -5, the step is 0.1 and the margin 0.12, so up is
        // floor(48.8) = 48 and the walk starts at -0.2 instead of -4.9. With p0 inside the area
        // both starts come out as 1, the first line beside the origin.
        const double margin = (step * span + 2.0) / span;
        up = std::max(1.0, std::floor((-margin - p0) / step));
        down = std::max(1.0, std::floor((p0 - 1.0 - margin) / step));
    }
    // The limit is also what ends the walk on an axis of one pixel: span is 0 there, so the offset
    // stays 0 and never leaves the area.
    const double limit = count + 8.0;
    GridWalk(length, step, p0, subs, +1, up, limit, out);
    GridWalk(length, step, p0, subs, -1, down, limit, out);
}

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig* xConfig, Controls::IParamViewerConfig* yConfig)
    : m_x(xConfig), m_y(yConfig)
{
    // The configurations hold on to commands that are members of this object and they outlive it,
    // so the destructor has to take back each connection made here.
    m_x->GetChangedEvent().Connect(&m_invalidate);
    m_y->GetChangedEvent().Connect(&m_invalidate);
    m_x->GetZoomChangedEvent().Connect(&m_fireChanged);
    m_y->GetZoomChangedEvent().Connect(&m_fireChanged);
    GetSizeChangedEvent().Connect(&m_fireChanged);
}

CGridGraphics::~CGridGraphics()
{
    GetSizeChangedEvent().Disconnect(&m_fireChanged);
    m_y->GetZoomChangedEvent().Disconnect(&m_fireChanged);
    m_x->GetZoomChangedEvent().Disconnect(&m_fireChanged);
    m_y->GetChangedEvent().Disconnect(&m_invalidate);
    m_x->GetChangedEvent().Disconnect(&m_invalidate);
}

template <typename T>
void CGridGraphics::Store(T& field, const T& value)
{
    // An unchanged value causes no redraw, so a setter may be called repeatedly at no cost.
    if (field == value)
        return;
    field = value;
    InvalidateAll();
}

void CGridGraphics::SetColor(const Graphics::CColor& color) { Store(m_main.color, color); }
void CGridGraphics::SetPenStyle(int style) { Store(m_main.penStyle, style); }
void CGridGraphics::SetLineWidth(double width) { Store(m_main.width, width); }
void CGridGraphics::SetOriginColor(const Graphics::CColor& color) { Store(m_origin.color, color); }
void CGridGraphics::SetOriginPenStyle(int style) { Store(m_origin.penStyle, style); }
void CGridGraphics::SetOriginLineWidth(double width) { Store(m_origin.width, width); }
void CGridGraphics::SetSubdivColor(const Graphics::CColor& color) { Store(m_subdivision.color, color); }
void CGridGraphics::SetSubdivPenStyle(int style) { Store(m_subdivision.penStyle, style); }
void CGridGraphics::SetSubdivLineWidth(double width) { Store(m_subdivision.width, width); }
void CGridGraphics::SetXSubdivCount(int count) { Store(m_xSubdivisions, count); }
void CGridGraphics::SetYSubdivCount(int count) { Store(m_ySubdivisions, count); }
void CGridGraphics::SetShowXLines(bool show) { Store(m_showX, show); }
void CGridGraphics::SetShowYLines(bool show) { Store(m_showY, show); }

double CGridGraphics::GetXExtraPixels() const
{
    // At zoom 2 a width of 300 gives 300 extra pixels; at zoom 1 there are none.
    return (m_x->GetZoom() - 1.0) * GetSize().width;
}

double CGridGraphics::GetYExtraPixels() const
{
    return (m_y->GetZoom() - 1.0) * GetSize().height;
}

bool CGridGraphics::LogIfNotConnected(Core::IMessageLog& log, const char* prefix) const
{
    if (m_showX || m_showY)
        return false;
    // A null prefix counts as empty; building a std::string from null would be undefined.
    std::string text = prefix != nullptr ? prefix : "";
    text += ", not connected to any parameter information (x or y)";
    log.LogMessage(1, text.c_str(), 0);
    return true;
}

bool CGridGraphics::SetOpacity(double opacity)
{
    // Only stored: ApplyStyle combines it with each colour at the next draw, and no redraw is
    // requested here.
    m_opacity = opacity;
    return true;
}

void CGridGraphics::ApplyStyle(Graphics::IDrawSurface& surface, const SGridStyle& style)
{
    Graphics::SetDrawingColor(surface, style.color, m_opacity);
    surface.GetSettings().SetLineWidth(style.width);
}

void CGridGraphics::DrawAxisLines(Graphics::IDrawSurface& surface, const std::vector<SGridLine>& lines,
                                  bool vertical)
{
    const Core::C2DSize size = GetSize();
    // Matches no kind, so the first line always sets its style, whatever style was applied before
    // the call. After that the style changes only when the kind does.
    int current = -1;
    for (const SGridLine& line : lines)
    {
        if (line.kind != current)
        {
            ApplyStyle(surface, line.kind == SGridLine::kMain ? m_main : m_subdivision);
            current = line.kind;
        }
        if (vertical)
            Graphics::DrawIntegerLine(surface, {line.offset, 0}, {line.offset, size.height});
        else
        {
            // Offsets count from the bottom but rows from the top: at height 100, offset 0 is row
            // 99.
            const int row = size.height - 1 - line.offset;
            Graphics::DrawIntegerLine(surface, {0, row}, {size.width, row});
        }
    }
}

void CGridGraphics::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    if (size.width < 1 || size.height < 1)
        return;
    surface.SaveState();
    surface.GetSettings().SetLineWidth(1.0);

    double nx = m_x->GetPositionsCount();
    // A count of -1 stands for no fixed number of positions; the axis then gets one position per
    // pixel.
    if (nx == -1.0)
        nx = size.width;
    const double px0 = m_x->GetDefaultPosition(false);
    if (m_showX && nx > 1.0)
    {
        ComputeGridAxisLines(size.width, nx, px0, m_xSubdivisions, m_lines);
        DrawAxisLines(surface, m_lines, true);
    }

    double ny = m_y->GetPositionsCount();
    if (ny == -1.0)
        ny = size.height;
    const double py0 = m_y->GetDefaultPosition(false);
    // The finite tests protect the origin row, which is computed before ComputeGridAxisLines makes
    // its own checks. The x branch above needs none, as it only calls that function.
    if (m_showY && ny > 1.0 && std::isfinite(py0) && std::isfinite(ny))
    {
        ApplyStyle(surface, m_origin);
        const int row = size.height - GridRound(py0 * (size.height - 1)) - 1;
        Graphics::DrawIntegerLine(surface, {0, row}, {size.width, row});
        ComputeGridAxisLines(size.height, ny, py0, m_ySubdivisions, m_lines);
        DrawAxisLines(surface, m_lines, false);
    }

    // The x origin comes last so that it lies over the lines of both axes. It needs just one
    // position, so an axis with a single position shows its origin and no other line.
    if (m_showX && nx > 0.0 && std::isfinite(px0))
    {
        ApplyStyle(surface, m_origin);
        const int column = GridRound(px0 * (size.width - 1));
        Graphics::DrawIntegerLine(surface, {column, 0}, {column, size.height});
    }
    surface.RestoreState();
}

// The configurations are declared before the graphics, whose constructor already connects to their
// events; that member order must stay.
CGUIGrid::CGUIGrid(const Objects::IConstParamInfo* xInfo, const Objects::IConstParamInfo* yInfo)
    : m_xConfig(xInfo), m_yConfig(yInfo)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIGrid::~CGUIGrid()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
