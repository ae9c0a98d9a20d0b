#pragma once

// The ruler of a plot axis: the text of the parameter's value at every position step,
// placed along a horizontal or vertical strip where the grid lines and curve samples of
// the same parameter fall. Labels only, no ticks. GUI thread only.

#include "gui/controls/TextDrawer.h"
#include "gui/core/LightWidget.h"

#include "core/Command.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/controls/ParamViewerConfig.h"
#include "graphics/GraphicsBase.h"

#include <vector>

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel::GUIWidgets
{

// The normalised positions of a ruler's labels, in drawing order: the default
// position p0, then stepping towards 1 while p <= 1 + step / 2, then towards 0 while
// p >= -step / 2. Only positions within those bounds are listed, however far p0 lies
// outside them. Nothing for a count below 2 or a p0 that is not finite.
void ComputeRulerPositions(double count, double p0, std::vector<double>& out);

class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EOrientation : int
    {
        kHorizontal = 0,
        kVertical = 1
    };

    // The configuration is not owned and must outlive the graphics; the invoker (may be
    // null) formats the label texts.
    CGUIRulerGraphics(Controls::IParamViewerConfig* config, System::IThreadInvoker* invoker);
    ~CGUIRulerGraphics() override;

    // Each setter redraws the whole ruler when the value changes.
    void SetOrientation(int orientation);
    int GetOrientation() const { return m_orientation; }
    // Pixels kept free at both ends of the axis.
    void SetMargin(int margin);
    int GetMargin() const { return m_margin; }
    // Labels centred on their position (else starting there).
    void SetCentered(bool centered);
    bool IsCentered() const { return m_centered; }
    void SetColor(const Graphics::CColor& color);
    void SetFont(const Graphics::IFont& font);
    const Graphics::IFont& GetFont() const { return m_textDrawer.GetFont(); }
    // The drawer of one label: its format, colours and fit are the ruler's text settings.
    Graphics::CTextDrawer& GetTextDrawer() { return m_textDrawer; }
    // What a label shows of its value.
    Controls::CParamTextViewer& GetLabelViewer() { return m_labelViewer; }
    // The height of one line of text, keeping the width.
    void FitHeightToText();

    // Labels formatted by the last draw.
    int GetFormattedLabelCount() const { return m_formatted; }

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint&) override { return true; }
    bool SetOpacity(double opacity) override;
    bool HasAlpha() override { return true; }

private:
    template <typename T>
    void Store(T& field, const T& value);

    int m_orientation = kHorizontal;
    Controls::IParamViewerConfig* m_config;
    Objects::CCaptureParam m_label;
    int m_margin = 0;
    bool m_centered = true;
    Controls::CParamTextViewer m_labelViewer;
    Graphics::CTextDrawer m_textDrawer{m_labelViewer, false};
    Core::TCommand<Graphics::C2DGraphicsBase> m_invalidate{this, &Graphics::C2DGraphicsBase::InvalidateAll};
    std::vector<double> m_positions; // reused by every draw
    int m_formatted = 0;
};

class CGUIRuler : public GUI::CLightWidget
{
public:
    // Insensitive to the mouse; the invoker (may be null) formats the labels.
    explicit CGUIRuler(System::IThreadInvoker* invoker = nullptr);
    ~CGUIRuler() override;

    Controls::CParamViewerConfig& GetConfig() { return m_config; }
    CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }
    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }

private:
    Controls::CParamViewerConfig m_config;
    CGUIRulerGraphics m_graphics;
};

} // namespace Orvel::DataModel::GUIWidgets
