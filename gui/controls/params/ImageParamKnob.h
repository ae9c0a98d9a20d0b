#pragma once

// The window-less knob of a skin: a parameter shown as one frame of an image strip,
// edited by dragging (finer with Shift), the wheel and keys, reset by a right click,
// the reset modifier with a click or "d", typed into the fine-edit dialog on a double
// click or "e". Each drag, burst of wheel notches and held key is one gesture (one undo
// step). The strip of each look state (disabled, normal, focus, hover, pushed) is its
// own. GUI thread only.

#include "gui/controls/images/ParamKnobGraphics.h"
#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later through GetParamControl(); the timers
    // (the host window's, not owned) may be null: then each wheel notch is a gesture.
    // Two frames per strip until the images count is set.
    CGUIImageParamKnob(Objects::ICaptureParam* param, System::ITimerProvider* timers);
    ~CGUIImageParamKnob() override;

    // Drags measured left to right.
    void SetHorizontal(bool horizontal);
    // Pointer travel over the whole range, also the key steps of a continuous parameter.
    void SetPixelRange(int pixels);

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    CParamKnobGraphics m_graphics;
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace Orvel::DataModel::GUIWidgets
