/*
 * Each tick asks the watch how many steps have fallen due, samples the curve once at its current
 * state and writes the due lines into a bitmap used as a ring along the time axis. Tick and Draw
 * both start with Prepare, which fits bitmap and value history to the present size, sample rate
 * and position count, so setters need not touch the bitmap's size. Draw then unrolls the ring by
 * painting its two parts in swapped order. The write position, the drawn time and the pair of
 * value slots carry the state from one tick to the next. The widget owns binding and drawer and
 * drives Tick through a timer command.
 */
#include "gui/plots/CurveOverTimeColorMap.h"

#include "core/base/NumericCast.h"
#include "core/timers/TimerProvider.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "gui/widgets/DrawingHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::DataModel::GUIWidgets
{

CGUICurveOverTimeColorMapDrawer::CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer* binding,
                                                                 const System::IPreciseCounter* clock)
    : m_binding(binding), m_watch(clock)
{
    // The extra-pixel counts are computed from both size and zoom, so a change of either fires the
    // same event.
    GetSizeChangedEvent().Connect(&m_extraPixelsCommand);
    m_binding->GetZoomChangedEvent().Connect(&m_extraPixelsCommand);
    SetGradientHighColor(m_gradient, m_high);
    SetGradientLowColor(m_gradient, m_low);
    Reset();
}

CGUICurveOverTimeColorMapDrawer::~CGUICurveOverTimeColorMapDrawer()
{
    m_binding->GetZoomChangedEvent().Disconnect(&m_extraPixelsCommand);
    GetSizeChangedEvent().Disconnect(&m_extraPixelsCommand);
}

void CGUICurveOverTimeColorMapDrawer::SetLowColor(const Graphics::CColor& color)
{
    if (m_low == color)
        return;
    m_low = color;
    SetGradientLowColor(m_gradient, color);
    m_changed.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetHighColor(const Graphics::CColor& color)
{
    if (m_high == color)
        return;
    m_high = color;
    SetGradientHighColor(m_gradient, color);
    m_changed.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetSampleRate(float rate)
{
    if (m_sampleRate == rate)
        return;
    m_sampleRate = rate;
    // Nothing is reset here: the next Prepare finds another wanted size and Resize stretches the
    // existing picture to it.
    m_changed.Notify();
}

void CGUICurveOverTimeColorMapDrawer::SetOrientation(int orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    // The time axis moves to the bitmap's other dimension, so the old pixels and write position
    // would be read along the wrong axis.
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetDuration(int ms)
{
    if (m_duration == ms)
        return;
    m_duration = ms;
    Reset();
    InvalidateAll();
}

void CGUICurveOverTimeColorMapDrawer::SetPaused(bool paused)
{
    // True when the requested state is already in force, so a repeated resume does not wipe the
    // picture.
    if (paused == !m_running)
        return;
    m_running = !paused;
    if (m_running)
    {
        // The watch is not stopped by pausing; without a reset the pause itself would count as
        // steps due.
        Reset();
        InvalidateAll();
    }
}

double CGUICurveOverTimeColorMapDrawer::GetXExtraPixels() const
{
    // Pixels by which the zoomed content exceeds the widget: zoom 3 at a width of 200 gives 400,
    // zoom 1 gives 0.
    return (m_binding->GetXConfig().GetZoom() - 1.0) * GetSize().width;
}

double CGUICurveOverTimeColorMapDrawer::GetYExtraPixels() const
{
    return (m_binding->GetYConfig().GetZoom() - 1.0) * GetSize().height;
}

bool CGUICurveOverTimeColorMapDrawer::SetOpacity(double opacity)
{
    m_opacity = opacity;
    return true;
}

void CGUICurveOverTimeColorMapDrawer::Reset()
{
    m_watch.Stop();
    if (m_bitmap != nullptr)
        m_bitmap->Clear();
    for (std::array<double, 2>& pair : m_values)
        pair = {0.0, 0.0};
    m_slot = 0;
    m_drawnTime = 0.0;
    // With -1 Draw paints nothing until a tick has rendered a step.
    m_writePosition = -1;
    m_watch.Start();
}

void CGUICurveOverTimeColorMapDrawer::Prepare()
{
    const Core::C2DSize size = GetSize();
    const bool vertical = m_orientation == 1;
    const float along = float(vertical ? size.height : size.width);
    const float across = float(vertical ? size.width : size.height);
    const int steps = Core::SaturatingCast<int>(along * m_sampleRate);
    int positions = Core::SaturatingCast<int>(across * m_sampleRate);
    int rows = positions;
    Controls::IParamViewerConfig& input = m_binding->GetXConfig();
    const double count = input.GetPositionsCount();
    // A count of -1 marks a continuous input, sampled by pixels; otherwise the input's own count
    // decides, whatever the sample rate.
    if (count != -1.0)
    {
        positions = Core::SaturatingCast<int>(count + 0.5);
        // The history holds the whole zoomed range, and never fewer positions than a
        // step writes.
        rows = std::max(input.GetZoomedPositionsCount(), positions);
    }
    const Core::C2DSize wanted = vertical ? Core::C2DSize(rows, steps) : Core::C2DSize(steps, rows);
    Core::C2DSize current;
    if (m_bitmap != nullptr)
        m_bitmap->GetSize(&current);
    if (m_bitmap == nullptr || current != wanted)
        Resize(wanted);
    // Set only after Resize, which works from the wanted size alone; from here on the fields and
    // the bitmap agree for WriteStep and Draw.
    m_steps = std::max(steps, 0);
    m_positions = std::max(positions, 0);
}

void CGUICurveOverTimeColorMapDrawer::Resize(const Core::C2DSize& wanted)
{
    const bool vertical = m_orientation == 1;
    auto bitmap = std::make_unique<Graphics::CDIBBitmap>(wanted, 32);
    bitmap->Clear();
    Core::C2DSize old;
    if (m_bitmap != nullptr)
        m_bitmap->GetSize(&old);
    // The ring is stretched as a whole, seam included, which is why the write position below is
    // scaled by the same ratio.
    if (m_bitmap != nullptr && old.width > 0 && old.height > 0)
    {
        std::unique_ptr<Graphics::IDrawSurface> surface(bitmap->CreateDrawSurface());
        if (surface != nullptr)
            GUI::PaintSurfaceScaled(*surface, *m_bitmap, {0, 0, old.width, old.height},
                                    {0, 0, wanted.width, wanted.height}, 4, 1.0, true);
    }
    const int oldSteps = vertical ? old.height : old.width;
    const int newSteps = vertical ? wanted.height : wanted.width;
    // Step 50 of 200 becomes step 100 of 400. The product is formed in 64 bits so that it cannot
    // overflow an int.
    if (oldSteps > 0 && m_writePosition >= 0)
        m_writePosition = int(std::int64_t(m_writePosition) * newSteps / oldSteps);
    // With no steps at all this gives -1, the "nothing drawn" state.
    if (m_writePosition >= newSteps)
        m_writePosition = newSteps - 1;
    m_bitmap = std::move(bitmap);

    const int rows = std::max(vertical ? wanted.width : wanted.height, 0);
    const std::vector<std::array<double, 2>> previous = std::move(m_values);
    m_values.assign(std::size_t(rows), {0.0, 0.0});
    // Without old values there is nothing to interpolate from, so the history starts afresh, on
    // the bitmap already installed above.
    if (previous.empty())
    {
        Reset();
        return;
    }
    // The newest value of each new position, resampled linearly from the old ones; the
    // older slot takes the same value, so the next interpolation starts from it.
    const std::size_t n = previous.size();
    for (int i = 0; i < rows; ++i)
    {
        // Going from 4 to 8 positions, i = 3 gives x = 1.5, so the value lies midway between old
        // positions 1 and 2. The clamps repeat the last old value beyond the end.
        const double x = double(i) * double(n) / double(rows);
        const std::size_t k = std::size_t(x);
        const double a = previous[std::min(k, n - 1)][std::size_t(m_slot)];
        const double b = previous[std::min(k + 1, n - 1)][std::size_t(m_slot)];
        const double value = a + (b - a) * (x - double(k));
        m_values[std::size_t(i)] = {value, value};
    }
}

void CGUICurveOverTimeColorMapDrawer::WriteStep(int step, int position, double value)
{
    Core::C2DSize size;
    m_bitmap->GetSize(&size);
    auto* pixels = static_cast<std::uint32_t*>(m_bitmap->GetBits());
    const bool vertical = m_orientation == 1;
    const int x = vertical ? position : step;
    // With time along x, position 0 goes to the bottom line of the used rows, so the input grows
    // upwards.
    const int y = vertical ? step : m_positions - 1 - position;
    if (pixels == nullptr || x < 0 || y < 0 || x >= size.width || y >= size.height)
        return;
    Graphics::CColor color;
    InterpolateColor(m_gradient, value, color);
    pixels[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] = PremultipliedPixel(color, 255);
}

void CGUICurveOverTimeColorMapDrawer::RenderNewSteps()
{
    const std::int64_t p = std::max(m_writePosition, 0);
    const double elapsed = m_watch.GetElapsedMs();
    // Rounded to the nearest step. With 5000 ms and 200 steps a step lasts 25 ms: 60 ms gives 2.4,
    // hence 2 steps.
    double due = std::trunc((elapsed - m_drawnTime) / m_duration * m_steps + 0.5);
    // Written as a negation so that NaN also returns.
    if (!(due > 0.0))
        return;
    // Advances by the time of the steps drawn, not to the present: after 60 ms it moves 50 ms and
    // the other 10 count towards the next tick, so rounding does not build up.
    m_drawnTime += due * m_duration / m_steps;
    // Kept within 64 bits; any count of a sweep or more rewrites the whole picture.
    due = std::min(due, 1e15);
    const std::int64_t t = p + std::int64_t(due);
    const std::int64_t steps = m_steps;
    const int rows = std::min(m_positions, int(m_values.size()));
    // The slot filled last time becomes the older one and the other is overwritten.
    m_slot = 1 - m_slot;
    const std::size_t newest = std::size_t(m_slot), older = std::size_t(1 - m_slot);
    const double increment = 1.0 / (m_positions - 1);
    double position = 0.0;
    for (int r = 0; r < rows; ++r, position += increment)
    {
        const double value = m_binding->GetCurvePosition(position, true);
        m_values[std::size_t(r)][newest] = value;
        // The newest line comes first because the interpolation below needs every position's new
        // value.
        WriteStep(int(t % steps), r, value);
    }
    // The steps between the previous and the newest sample are interpolated; after a
    // stall only the last sweep's worth is visible, so only that much is written.
    for (std::int64_t c = std::max(p + 1, t - steps + 1); c < t; ++c)
    {
        const double f = double(c - p) / double(t - p);
        for (int r = 0; r < rows; ++r)
        {
            const std::array<double, 2>& pair = m_values[std::size_t(r)];
            WriteStep(int(c % steps), r, pair[older] + (pair[newest] - pair[older]) * f);
        }
    }
    m_writePosition = int(t % steps);
}

void CGUICurveOverTimeColorMapDrawer::Tick()
{
    if (!m_running)
        return;
    Prepare();
    // These conditions keep the divisions by the duration, the steps and m_positions - 1 in
    // RenderNewSteps away from zero.
    if (m_steps > 1 && m_positions > 1 && m_duration > 0)
    {
        RenderNewSteps();
        InvalidateAll();
    }
}

void CGUICurveOverTimeColorMapDrawer::Draw(Graphics::IDrawSurface& surface)
{
    Prepare();
    const int p = m_writePosition;
    if (p < 0 || m_steps < 1 || m_bitmap == nullptr)
        return;
    const Core::C2DSize size = GetSize();
    const int rows = m_positions;
    if (m_orientation == 1)
    {
        const int d = int(std::trunc((p + 1) * (double(size.height) / m_steps) + 0.5));
        GUI::PaintSurfaceScaled(surface, *m_bitmap, {0, 0, rows, p + 1}, {0, size.height - d, size.width, d}, 4,
                                m_opacity, true);
        if (m_steps - p - 1 > 0)
            GUI::PaintSurfaceScaled(surface, *m_bitmap, {0, p + 1, rows, m_steps - p - 1},
                                    {0, 0, size.width, size.height - d}, 4, m_opacity, true);
        return;
    }
    // The same split along x: the part up to p ends at the right edge, the older part fills the
    // left.
    const int d = int(std::trunc((p + 1) * (double(size.width) / m_steps) + 0.5));
    GUI::PaintSurfaceScaled(surface, *m_bitmap, {0, 0, p + 1, rows}, {size.width - d, 0, d, size.height}, 4,
                            m_opacity, true);
    if (m_steps - p - 1 > 0)
        GUI::PaintSurfaceScaled(surface, *m_bitmap, {p + 1, 0, m_steps - p - 1, rows},
                                {0, 0, size.width - d, size.height}, 4, m_opacity, true);
}

CGUICurveOverTimeColorMap::CGUICurveOverTimeColorMap(System::ITimerProvider* timers,
                                                     const System::IPreciseCounter* clock)
    : m_drawer(&m_binding, clock), m_timers(timers)
{
    SetMouseSensitive(false);
    m_drawer.GetChangedEvent().Connect(&m_redraw);
    ConnectGraphics();
    SetRefreshPeriod(50);
}

CGUICurveOverTimeColorMap::~CGUICurveOverTimeColorMap()
{
    DisconnectGraphics();
    // The timer command points at m_drawer, so it has to go before the members are destroyed.
    RemoveTimer();
    m_drawer.GetChangedEvent().Disconnect(&m_redraw);
}

void CGUICurveOverTimeColorMap::RemoveTimer()
{
    if (m_timers != nullptr && m_timerCommand != nullptr)
        m_timers->RemoveTimer(m_timerCommand, true);
    // Cleared so that a second call does nothing and SetRefreshPeriod sees that no timer runs.
    m_timerCommand = nullptr;
}

void CGUICurveOverTimeColorMap::SetRefreshPeriod(int ms)
{
    // An equal period returns early only while a timer exists.
    if (m_period == ms && m_timerCommand != nullptr)
        return;
    m_period = ms;
    RemoveTimer();
    if (m_timers == nullptr)
        return;
    m_timerCommand = new Core::TCommand<CGUICurveOverTimeColorMapDrawer>(&m_drawer,
                                                                         &CGUICurveOverTimeColorMapDrawer::Tick);
    m_timers->AddTimer(ms, m_timerCommand);
}

} // namespace Orvel::DataModel::GUIWidgets
