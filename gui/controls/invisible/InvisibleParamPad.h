#pragma once

// The click pad of a skin: an invisible area over up to three parameters. A press puts
// x and y at the pressed point (left edge x = 0, bottom edge y = 0), then the pad behaves
// as the scratch pad: the drag moves them one to one, since the pixel ranges follow the
// pad's size; the wheel and "+"/"-" move z; a right click, "d" or a press with the reset
// modifier resets all three. GUI thread only.

#include "gui/controls/input/ScratchPadInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "core/base/Command.h"
#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

// The scratch pad's mouse handler with a press that jumps to the pointer.
class CParamPadMouseTarget : public CScratchPadMouseControl
{
public:
    using CScratchPadMouseControl::CScratchPadMouseControl;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
};

class CGUIInvisibleParamPad : public GUI::CLightWidget
{
public:
    // All three bindings start unbound; the timers (not owned) end wheel gestures.
    explicit CGUIInvisibleParamPad(System::ITimerProvider* timers);
    ~CGUIInvisibleParamPad() override;

    // The fine-edit dialog of z (double click, "e") in both input controls.
    void SetFineEditDialogEnabled(bool enabled);
    // The x and y pixel ranges become the width and the height.
    void OnSizeChanged();

    Controls::CParamControl& GetXControl() { return m_xControl; }
    Controls::CParamControl& GetYControl() { return m_yControl; }
    Controls::CParamControl& GetZControl() { return m_zControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CParamPadMouseTarget& GetMouseControl() { return m_mouseControl; }
    CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_xControl;
    Controls::CParamControl m_yControl;
    Controls::CParamControl m_zControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CParamPadMouseTarget m_mouseControl;
    CScratchPadKeyboardControl m_keyboardControl;
    Core::TCommand<CGUIInvisibleParamPad> m_sizeListener{this, &CGUIInvisibleParamPad::OnSizeChanged};
};

} // namespace Orvel::DataModel::GUIWidgets
