#pragma once

// The scratch pad of a skin: an invisible area that edits up to three parameters with
// the pad input controls (drag x and y, wheel and "+"/"-" z, keys, resets, the z
// fine-edit dialog). It draws nothing and takes the focus on a click. GUI thread only.

#include "gui/controls/input/ScratchPadInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

class CParamScratchPad : public GUI::CLightWidget
{
public:
    // Each parameter may be null and bound later; the timers end wheel gestures.
    CParamScratchPad(Objects::ICaptureParam* x, Objects::ICaptureParam* y, Objects::ICaptureParam* z,
                     System::ITimerProvider* timers);
    ~CParamScratchPad() override;

    // Both controls.
    void SetFineEditEnabled(bool enabled);
    void SetXPixelRange(int pixels);
    void SetYPixelRange(int pixels);
    void SetZPixelRange(int pixels);
    // The mouse control's ranges, rounded.
    int GetXPixelRange() const;
    int GetYPixelRange() const;
    int GetZPixelRange() const;

    Controls::CParamControl& GetXControl() { return m_xControl; }
    Controls::CParamControl& GetYControl() { return m_yControl; }
    Controls::CParamControl& GetZControl() { return m_zControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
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
    CScratchPadMouseControl m_mouseControl;
    CScratchPadKeyboardControl m_keyboardControl;
};

} // namespace Orvel::DataModel::GUIWidgets
