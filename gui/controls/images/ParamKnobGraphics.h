#pragma once

// The picture of a knob (and of the image parameter button): one frame of one of five
// image strips, the frame picked by the bound parameter's position, the strip by the
// look state (0 disabled, 1 normal, 2 focus, 3 hover, 4 pushed). The nearest frame
// shows; a position exactly between two frames shows the higher one. GUI thread only.

#include "graphics/drawers/FilmStripDrawer.h"
#include "gui/controls/input/WidgetStates.h"

namespace Orvel::DataModel::Controls
{
class IParamViewer;
}

namespace Orvel::DataModel::GUIWidgets
{

class CParamKnobGraphics : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStripsCount = 5;

    // Neither is owned; both must outlive the graphics. One frame per strip until
    // SetImagesCount.
    CParamKnobGraphics(Controls::IParamViewer* viewer,
                       const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state);
    ~CParamKnobGraphics() override;

    // Shows the frame of the viewer's position in the strip of the look state.
    void Update();
    // Frames per strip, also the binding's positions count; below 1 (skin text) is
    // taken as 1. The frame of the present position shows at once.
    void SetImagesCount(int count);
    int GetImagesCount() const { return m_framesCount; }
    // Takes the strip and its optional mask into the look state's slot.
    void SetImageStripImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // 1 frames stacked top to bottom (the default), 0 side by side.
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
    void ForwardRedraw(const Core::C2DRectangle& rectangle) { InvalidateRect(rectangle); }

    Controls::IParamViewer* m_viewer;
    const Core::TIConstValue<GUI::PushableWidget::EStateValue>* m_state;
    Graphics::CMultiFilmStripDrawer m_drawer;
    Core::TCommand<CParamKnobGraphics> m_updateCommand{this, &CParamKnobGraphics::Update};
    Core::TArgCommand<CParamKnobGraphics, const Core::C2DRectangle&> m_redrawForwarder{
        this, &CParamKnobGraphics::ForwardRedraw};
    int m_framesCount = 1;
};

// The frame that shows a position in 0..1 of a strip of `framesCount` frames: the
// nearest one; NaN and out-of-range positions give the nearest end.
int FrameOfPosition(double position, int framesCount);

} // namespace Orvel::DataModel::GUIWidgets
