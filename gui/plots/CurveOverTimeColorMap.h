#pragma once

// The curve-over-time colour map: a curve of the model sampled whole at every timer
// tick, each sample one gradient-coloured pixel of a new line, older lines moving away
// from the newest, so one axis is time and the other the curve's input. The picture is
// a cyclic history bitmap: a new step costs one line of samples; steps that a tick
// skipped are interpolated between the previous and the newest samples. GUI thread only.

#include "gui/core/light/LightWidget.h"
#include "gui/plots/GradientColors.h"

#include "core/base/Command.h"
#include "core/timers/PreciseCPUWatch.h"
#include "datamodel/controls/FunctionViewers.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/GraphicsBase.h"

#include <array>
#include <memory>
#include <vector>

namespace Orvel::System
{
class ITimerProvider;
}

namespace Orvel::DataModel::GUIWidgets
{

class CGUICurveOverTimeColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
    // The binding is not owned and must outlive the drawer. The clock (not owned; the
    // monotonic counter when null) times the steps.
    explicit CGUICurveOverTimeColorMapDrawer(Controls::ICurveViewer* binding,
                                             const System::IPreciseCounter* clock = nullptr);
    ~CGUICurveOverTimeColorMapDrawer() override;

    // Fire the changed event when the value changes; steps already drawn keep their colours.
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // Samples per pixel along both axes.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }
    // 0: time runs along x, the newest step at the right; 1: along y, newest at the
    // bottom. A change starts an empty picture.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // Milliseconds of one sweep over the widget; 0 or below stops rendering. A change
    // starts an empty picture.
    void SetDuration(int ms);
    int GetDuration() const { return m_duration; }
    // Pausing keeps the picture; resuming starts an empty one.
    void SetPaused(bool paused);
    bool IsPaused() const { return !m_running; }

    // Renders the steps due since the last tick (at most one sweep's worth) and redraws.
    void Tick();

    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetChangedEvent() { return m_changed; }
    Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixels; }

    // The steps along time and the positions of the current history; the bitmap
    // (null before the first tick or draw), its newest step (-1: none yet).
    Core::C2DSize GetHistorySize() const { return {m_steps, m_positions}; }
    const Graphics::CDIBBitmap* GetHistoryBitmap() const { return m_bitmap.get(); }
    int GetWritePosition() const { return m_writePosition; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    void FireExtraPixels() { m_extraPixels.Notify(); }
    void Prepare();
    void Resize(const Core::C2DSize& bitmapSize);
    void Reset();
    void RenderNewSteps();
    void WriteStep(int step, int position, double value);

    Controls::ICurveViewer* m_binding;
    Graphics::CColor m_low;
    Graphics::CColor m_high{255, 255, 255};
    Core::CEventProvider m_changed;
    Core::CEventProvider m_extraPixels;
    float m_sampleRate = 1.0f;
    double m_opacity = 1.0;
    Core::TCommand<CGUICurveOverTimeColorMapDrawer> m_extraPixelsCommand{
        this, &CGUICurveOverTimeColorMapDrawer::FireExtraPixels};
    SGradientColors m_gradient;
    int m_orientation = 0;
    int m_duration = 5000;
    bool m_running = true;
    System::CPreciseCPUWatch m_watch;
    double m_drawnTime = 0.0;
    int m_writePosition = -1;
    std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
    int m_steps = 0;     // along time
    int m_positions = 0; // along the curve's input
    int m_slot = 0;
    std::vector<std::array<double, 2>> m_values;
};

class CGUICurveOverTimeColorMap : public GUI::CLightWidget
{
public:
    // The provider (not owned; may be null: no timer) ticks the map every 50 ms on the
    // GUI thread. Insensitive to the mouse.
    explicit CGUICurveOverTimeColorMap(System::ITimerProvider* timers,
                                       const System::IPreciseCounter* clock = nullptr);
    ~CGUICurveOverTimeColorMap() override;

    Controls::CCurveViewer& GetBinding() { return m_binding; }
    CGUICurveOverTimeColorMapDrawer& GetDrawer() { return m_drawer; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }
    // A new timer of that period replaces the current one.
    void SetRefreshPeriod(int ms);
    int GetRefreshPeriod() const { return m_period; }

private:
    void RemoveTimer();

    Controls::CCurveViewer m_binding;
    CGUICurveOverTimeColorMapDrawer m_drawer;
    Core::TCommand<Graphics::C2DGraphicsBase> m_redraw{&m_drawer, &Graphics::C2DGraphicsBase::InvalidateAll};
    System::ITimerProvider* m_timers;
    Core::ICommand* m_timerCommand = nullptr; // owned by the provider while its timer runs
    int m_period = 0;
};

} // namespace Orvel::DataModel::GUIWidgets
