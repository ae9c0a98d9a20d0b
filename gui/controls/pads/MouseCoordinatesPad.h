#pragma once

// The pad that turns the pointer's place over its area into two parameters, x from
// the left edge (0) to the right (1) and y from the bottom (0) to the top (1), while the
// pointer moves over it, with or without a button held. It draws nothing. The writes
// are no user gesture. GUI thread only.

#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

// Writes the pointer's place into the two controls, then passes every event on. Also
// the base of the zoom selector's input part.
class CMouseCoordinatesMouseControl : public GUI::CMouseTarget
{
public:
    // Nothing is owned; all must outlive the control.
    CMouseCoordinatesMouseControl(GUI::IMouseTarget* next, const Graphics::IConst2DSize* size,
                                  Controls::IParamControl* x, Controls::IParamControl* y);

    // Points outside the area set nothing; an axis of one pixel or less never writes.
    void OnMouseMove(const GUI::IMouseEvent& event) override;
    // Entering is a move onto the area as well.
    void OnMouseEnter(const GUI::IMouseEvent& event) override;

protected:
    const Graphics::IConst2DSize& GetSizeSource() const { return *m_size; }

private:
    void WritePointer(const GUI::IMouseEvent& event);

    const Graphics::IConst2DSize* m_size;
    Controls::IParamControl* m_x;
    Controls::IParamControl* m_y;
};

class CGUIParamMouseCoordinates : public GUI::CLightWidget
{
public:
    CGUIParamMouseCoordinates();
    ~CGUIParamMouseCoordinates() override;

    Controls::CParamControl& GetXControl() { return m_xControl; }
    Controls::CParamControl& GetYControl() { return m_yControl; }
    CMouseCoordinatesMouseControl& GetMouseControl() { return m_mouseControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }

private:
    Controls::CParamControl m_xControl;
    Controls::CParamControl m_yControl;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CMouseCoordinatesMouseControl m_mouseControl;
};

} // namespace Orvel::DataModel::GUIWidgets
