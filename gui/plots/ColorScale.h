#pragma once

// The colour scale: the legend strip of a colour map. It computes, along a horizontal
// or vertical strip, the gradient colour of the parameter's value at each position
// (following the axis' zoom and offset) into a one-pixel strip bitmap and paints it
// stretched over its area with bilinear filtering. GUI thread only.

#include "gui/core/light/LightWidget.h"
#include "gui/plots/GradientColors.h"

#include "core/base/Command.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "graphics/surface/Bitmap.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

class CColorScaleGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The configuration is not owned and must outlive the graphics.
    explicit CColorScaleGraphics(Controls::IParamViewerConfig* config);
    ~CColorScaleGraphics() override;

    // Each setter redraws the whole scale.
    void SetLowColor(const Graphics::CColor& color);
    void SetHighColor(const Graphics::CColor& color);
    // 0 horizontal (low values on the left), 1 vertical (low values at the bottom).
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }

    // The strip's pixels: grown when needed, never shrunk.
    const Graphics::CDIBBitmap& GetStrip() const { return m_strip; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    // The alpha of the strip's pixels (premultiplied).
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    int m_orientation = 0;
    Controls::IParamViewerConfig* m_config;
    SGradientColors m_gradient;
    Graphics::CDIBBitmap m_strip{Core::C2DSize(0, 0), 32};
    double m_opacity = 1.0;
    int m_stripCount = 0; // pixels of the strip that hold colours
};

class CGUIColorScaleViewer : public GUI::CLightWidget
{
public:
    // Insensitive to the mouse.
    CGUIColorScaleViewer();
    ~CGUIColorScaleViewer() override;

    Controls::CParamViewerConfig& GetConfig() { return m_config; }
    CColorScaleGraphics& GetScaleGraphics() { return m_graphics; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CParamViewerConfig m_config;
    CColorScaleGraphics m_graphics{&m_config};
};

} // namespace Orvel::DataModel::GUIWidgets
