/*
 * Samples a surface on a grid, turns each sample into a gradient colour and paints the result
 * stretched over the widget. Draw does all of this each time: it settles the grid size, enlarges
 * the cache bitmap if needed, fills its top left part and scales that part to the widget. The
 * colour and rate setters only raise the changed event, which the owning widget connects to its
 * redraw command; a change of the binding or the orientation invalidates directly.
 */
#include "gui/plots/SurfaceColorMap.h"

#include "core/base/NumericCast.h"
#include "gui/widgets/DrawingHelpers.h"

#include <algorithm>
#include <cstdint>

namespace Orvel::DataModel::GUIWidgets
{

CGUISurfaceColorMapDrawer::CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer* binding) : m_binding(binding)
{
    GetSizeChangedEvent().Connect(&m_extraPixelsCommand);
    m_binding->GetZoomChangedEvent().Connect(&m_extraPixelsCommand);
    m_binding->GetChangedEvent().Connect(&m_invalidate);
    // The gradient holds the converted form of the two colours, so it must be updated whenever one
    // of them changes, as the colour setters do.
    SetGradientHighColor(m_gradient, m_high);
    SetGradientLowColor(m_gradient, m_low);
}

CGUISurfaceColorMapDrawer::~CGUISurfaceColorMapDrawer()
{
    m_binding->GetChangedEvent().Disconnect(&m_invalidate);
    m_binding->GetZoomChangedEvent().Disconnect(&m_extraPixelsCommand);
    GetSizeChangedEvent().Disconnect(&m_extraPixelsCommand);
}

void CGUISurfaceColorMapDrawer::SetLowColor(const Graphics::CColor& color)
{
    // The plain colour is kept beside the gradient so that an unchanged one can be recognised
    // without converting it.
    if (m_low == color)
        return;
    m_low = color;
    SetGradientLowColor(m_gradient, color);
    m_changed.Notify();
}

void CGUISurfaceColorMapDrawer::SetHighColor(const Graphics::CColor& color)
{
    if (m_high == color)
        return;
    m_high = color;
    SetGradientHighColor(m_gradient, color);
    m_changed.Notify();
}

void CGUISurfaceColorMapDrawer::SetSampleRate(float rate)
{
    if (m_sampleRate == rate)
        return;
    m_sampleRate = rate;
    m_changed.Notify();
}

void CGUISurfaceColorMapDrawer::SetOrientation(int orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    InvalidateAll();
}

double CGUISurfaceColorMapDrawer::GetXExtraPixels() const
{
    return (m_binding->GetXConfig().GetZoom() - 1.0) * GetSize().width;
}

double CGUISurfaceColorMapDrawer::GetYExtraPixels() const
{
    return (m_binding->GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

bool CGUISurfaceColorMapDrawer::SetOpacity(double opacity)
{
    // Takes effect at the next draw, when it is multiplied into each pixel; no redraw is requested
    // here.
    m_opacity = opacity;
    return true;
}

void CGUISurfaceColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    const Core::C2DSize size = GetSize();
    // The rate is in samples per pixel and sets the cost of a draw: 300 x 200 pixels take 60000
    // surface lookups at rate 1 and 15000 at rate 0.5. A position count other than -1 replaces it
    // for that axis.
    int nx = Core::SaturatingCast<int>(float(size.width) * m_sampleRate);
    int ny = Core::SaturatingCast<int>(float(size.height) * m_sampleRate);
    const double xCount = m_binding->GetXConfig().GetPositionsCount();
    if (xCount != -1.0)
        nx = Core::SaturatingCast<int>(xCount + 0.5);
    const double yCount = m_binding->GetYConfig().GetPositionsCount();
    if (yCount != -1.0)
        ny = Core::SaturatingCast<int>(yCount + 0.5);
    const bool vertical = m_orientation == 1;
    // From here on nx counts bitmap columns and ny bitmap rows; in the vertical orientation the
    // columns run along the surface's y axis.
    if (vertical)
        std::swap(nx, ny);
    m_grid = {nx, ny};

    Core::C2DSize cache;
    m_cache.GetSize(&cache);
    const Core::C2DSize wanted(std::max(nx, size.width), std::max(ny, size.height));
    // The cache is reused while it is large enough, so it may be larger than the grid, and rows
    // must be addressed by its width, not by nx.
    if (cache.width < wanted.width || cache.height < wanted.height)
    {
        // A new cache starts transparent: painting it before anything was sampled
        // must not show whatever the allocation held.
        m_cache.Resize(wanted);
        m_cache.Clear();
        m_cache.GetSize(&cache);
    }
    auto* pixels = static_cast<std::uint32_t*>(m_cache.GetBits());
    if (pixels == nullptr)
        return;
    // Two samples per axis are the least that give a step, since nx - 1 and ny - 1 are divisors.
    // Otherwise sampling is skipped and the cache keeps what it held.
    if (nx > 1 && ny > 1 && nx <= cache.width && ny <= cache.height)
    {
        const int alpha = OpacityToAlpha(m_opacity);
        const double du = 1.0 / (nx - 1), dv = 1.0 / (ny - 1);
        // Declared outside the loops because InterpolateColor leaves it untouched for an unusable
        // hue; such a sample then repeats the colour of the one before.
        Graphics::CColor color;
        double u = 0.0;
        for (int i = 0; i < nx; ++i, u += du)
        {
            double v = 0.0;
            // Filled from the bottom row upwards, so v = 0 lies at the lower edge. With ny = 5, v
            // goes from 0 to 1 in steps of 0.25.
            for (int row = ny - 1; row >= 0; --row, v += dv)
            {
                // The vertical orientation exchanges the arguments, so that the surface's y runs
                // across the bitmap and its x upwards.
                const double z = vertical ? m_binding->GetSurfacePosition(v, u, true)
                                          : m_binding->GetSurfacePosition(u, v, true);
                InterpolateColor(m_gradient, z, color);
                pixels[std::size_t(row) * std::size_t(cache.width) + std::size_t(i)] = PremultipliedPixel(color, alpha);
            }
        }
        // The bilinear paint of the grid reads one pixel beyond its last column and row:
        // those repeat the edge, so the picture's far edges are not blended with
        // unsampled pixels.
        const std::size_t stride = std::size_t(cache.width);
        if (nx < cache.width)
            for (int row = 0; row < ny; ++row)
                pixels[std::size_t(row) * stride + std::size_t(nx)] = pixels[std::size_t(row) * stride + std::size_t(nx - 1)];
        // This must follow the column copy: taking nx + 1 pixels includes the repeated edge pixel,
        // which fills the corner as well.
        if (ny < cache.height)
            std::copy_n(pixels + std::size_t(ny - 1) * stride, std::min(nx + 1, cache.width),
                        pixels + std::size_t(ny) * stride);
    }
    surface.GetSettings().SetAntialias(4);
    // Only the nx x ny corner that holds samples is the source, so a 150 x 100 grid is stretched
    // to a 300 x 200 widget.
    GUI::PaintSurfaceScaled(surface, m_cache, {0, 0, nx, ny}, {0, 0, size.width, size.height}, 4, 1.0, true);
}

CGUISurfaceColorMap::CGUISurfaceColorMap()
{
    SetMouseSensitive(false);
    m_drawer.GetChangedEvent().Connect(&m_redraw);
    ConnectGraphics();
}

CGUISurfaceColorMap::~CGUISurfaceColorMap()
{
    // Undoes the constructor's two connections in reverse order, while the drawer and the redraw
    // command still exist.
    DisconnectGraphics();
    m_drawer.GetChangedEvent().Disconnect(&m_redraw);
}

} // namespace Orvel::DataModel::GUIWidgets
