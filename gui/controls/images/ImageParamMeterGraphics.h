#pragma once

// The picture of the image meter: one frame of the strip of the widget's look, active
// or inactive, the frame nearest to the bound viewer's position. It takes no input.
// GUI thread only.

#include "gui/controls/input/WidgetStates.h"

#include "graphics/drawers/FilmStripDrawer.h"

namespace Orvel::DataModel::Controls
{
class IParamViewer;
}

namespace Orvel::DataModel::GUIWidgets
{

class CGUIImageParamMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    // Neither is owned; both must outlive the graphics. Two frames per strip until
    // SetImagesCount.
    CGUIImageParamMeterGraphics(Controls::IParamViewer* viewer,
                                const Core::TIConstValue<GUI::InactiveWidget::EStateValue>* state);
    ~CGUIImageParamMeterGraphics() override;

    // Shows the frame of the viewer's position in the strip of the state (0 inactive,
    // 1 active).
    void Update();
    // Frames per strip, also the viewer's positions count; below 1 (skin text) is taken
    // as 1, so the frame size never divides by zero. The frame shown changes with the
    // next position or look change only.
    void SetImagesCount(int count);
    int GetImagesCount() const { return m_imagesCount; }
    // The strip of a look: 1 active, 0 inactive; other indexes are ignored.
    void SetImageStripImage(int look, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // 0 puts the frames side by side; stacked is the default.
    void SetImageStripOrientation(int orientation);
    // Both the drawer and the graphics take the size of one frame of the largest strip.
    void SizeImageStripGraphicsToFrame();
    Graphics::CMultiFilmStripDrawer& GetDrawer() { return m_drawer; }

    void SetSize(const Core::C2DSize& size) override;
    void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    bool HasAlpha() override { return m_drawer.HasAlpha(); }
    void SetScale(double) override {}

private:
    static constexpr int kLooks = 2;
    void ForwardRedraw(const Core::C2DRectangle& rectangle) { InvalidateRect(rectangle); }

    Controls::IParamViewer* m_viewer;
    const Core::TIConstValue<GUI::InactiveWidget::EStateValue>* m_state;
    Graphics::CMultiFilmStripDrawer m_drawer;
    int m_imagesCount = 2;
    Core::TCommand<CGUIImageParamMeterGraphics> m_updateCommand{this, &CGUIImageParamMeterGraphics::Update};
    Core::TArgCommand<CGUIImageParamMeterGraphics, const Core::C2DRectangle&> m_redrawForwarder{
        this, &CGUIImageParamMeterGraphics::ForwardRedraw};
};

} // namespace Orvel::DataModel::GUIWidgets
