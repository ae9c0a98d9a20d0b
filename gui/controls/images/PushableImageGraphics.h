#pragma once

// The picture of a pushable control that shows no value as a strip frame (the image
// action button, the image toggle switch): one image per look state, following a
// CPushableWidgetState. Slot = look state: 0 disabled, 1 normal, 2 focus, 3 hover,
// 4 pushed. The images sit at the origin at their own size, whatever size the layout
// gives the graphics. GUI thread only.

#include "graphics/drawers/MultiImageDrawer.h"
#include "gui/controls/input/WidgetStates.h"

namespace Orvel::DataModel::GUIWidgets
{

class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
    static constexpr int kStateImagesCount = 5;

    // The state is not owned and must outlive the graphics.
    explicit CPushableImageWidgetGraphics(const Core::TIConstValue<GUI::PushableWidget::EStateValue>* state);
    ~CPushableImageWidgetGraphics() override;

    // Takes the image and the mask (either may be null) into the look state's slot;
    // a slot at or beyond 5 deletes both. No redraw: images are stored before showing.
    void SetImage(int slot, Graphics::ISharedImageResource* image, Graphics::ISharedImageResource* mask);
    // The size of the largest image, for the inner drawer and the graphics.
    void UpdateSize();
    // Shows the state's image.
    void Update();
    Graphics::CMultiImageDrawer& GetDrawer() { return m_drawer; }

    void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    bool HasAlpha() override { return m_drawer.HasAlpha(); }
    void SetScale(double) override {}

private:
    void ForwardRedraw(const Core::C2DRectangle& rectangle) { InvalidateRect(rectangle); }

    const Core::TIConstValue<GUI::PushableWidget::EStateValue>* m_state;
    Graphics::CMultiImageDrawer m_drawer;
    Core::TCommand<CPushableImageWidgetGraphics> m_updateCommand{this, &CPushableImageWidgetGraphics::Update};
    Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> m_redrawForwarder{
        this, &CPushableImageWidgetGraphics::ForwardRedraw};
};

} // namespace Orvel::DataModel::GUIWidgets
