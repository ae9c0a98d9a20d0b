#pragma once

// The surface colour map: a surface of the model (a function of two variables) shown as
// a picture. A grid of samples over the area, each the surface's normalised z through
// the surface binding, coloured by the two-colour gradient, kept in a cache bitmap and
// painted stretched with bilinear filtering. GUI thread only.

#include "gui/core/light/LightWidget.h"
#include "gui/plots/GradientColors.h"

#include "core/base/Command.h"
#include "datamodel/controls/FunctionViewers.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
    // The binding is not owned and must outlive the drawer.
    explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer* binding);
    ~CGUISurfaceColorMapDrawer() override;

    // Each setter does nothing for the current value; otherwise stores it and fires
    // the changed event (the widget redraws on it).
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // Samples per pixel along both axes.
    void SetSampleRate(float rate);
    float GetSampleRate() const { return m_sampleRate; }
    // 1: the surface's x axis runs upwards, its y axis to the right. Redraws.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }

    // (zoom - 1) x the axis' size in pixels.
    double GetXExtraPixels() const;
    double GetYExtraPixels() const;
    Core::IEventProvider& GetChangedEvent() { return m_changed; }
    // Fired on a size change and on a zoom change of an axis.
    Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixels; }

    // The sampled picture: grown when needed, never shrunk.
    const Graphics::CDIBBitmap& GetCache() const { return m_cache; }
    // The column and row counts of the last draw.
    Core::C2DSize GetLastGrid() const { return m_grid; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    void FireExtraPixels() { m_extraPixels.Notify(); }

    Controls::ISurfaceViewer* m_binding;
    Graphics::CColor m_low;
    Graphics::CColor m_high{255, 255, 255};
    Core::CEventProvider m_changed;
    Core::CEventProvider m_extraPixels;
    float m_sampleRate = 1.0f;
    Graphics::CDIBBitmap m_cache{Core::C2DSize(0, 0), 32};
    Core::TCommand<CGUISurfaceColorMapDrawer> m_extraPixelsCommand{this, &CGUISurfaceColorMapDrawer::FireExtraPixels};
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    SGradientColors m_gradient;
    int m_orientation = 0;
    double m_opacity = 1.0;
    Core::C2DSize m_grid;
};

class CGUISurfaceColorMap : public GUI::CLightWidget
{
public:
    // Bound to no surface; insensitive to the mouse.
    CGUISurfaceColorMap();
    ~CGUISurfaceColorMap() override;

    Controls::CSurfaceViewer& GetBinding() { return m_binding; }
    CGUISurfaceColorMapDrawer& GetDrawer() { return m_drawer; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    Controls::CSurfaceViewer m_binding;
    CGUISurfaceColorMapDrawer m_drawer{&m_binding};
    Core::TCommand<Graphics::C2DGraphicsBase> m_redraw{&m_drawer, &Graphics::C2DGraphicsBase::InvalidateAll};
};

} // namespace Orvel::DataModel::GUIWidgets
