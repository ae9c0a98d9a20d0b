#pragma once

// The invisible controls of a skin: window-less widgets that draw nothing and are laid
// over a picture drawn by other widgets, so that its area edits a parameter or runs an
// action. Each owns its binding, a pushed state (skins draw pressed pictures from it),
// an empty drawer that only carries the size, and the input parts of the image
// controls, which it returns as its mouse and keyboard targets. All start unbound; the
// skin binds them by identifier afterwards. GUI thread only.

#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/params/ImageParamButton.h"
#include "gui/controls/params/ImageParamToggleSwitch.h"
#include "gui/controls/params/LinearParamSlider.h"
#include "gui/controls/input/ParamKnobInput.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ActionControl.h"
#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

// Drags (vertical unless told otherwise), the wheel and keys edit the parameter.
class CGUIInvisibleParamKnob : public GUI::CLightWidget
{
public:
    // The timers (the skin's, not owned) end wheel gestures; null makes each notch a
    // gesture of its own.
    explicit CGUIInvisibleParamKnob(System::ITimerProvider* timers);
    ~CGUIInvisibleParamKnob() override;

    // Pointer travel over the whole range, also the wheel and key step of a continuous
    // parameter; 0 turns those into no change.
    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal);
    // Enables the fine-edit dialog of the double click and of the "e" key.
    void SetFineEditDialogEnabled(bool enabled);

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CParamKnobMouseControl m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
};

// The knob with a jump to the pressed point; the drag scale follows the widget's
// length along its axis, so the value follows the pointer one to one.
class CGUIInvisibleParamLinearSlider : public GUI::CLightWidget
{
public:
    explicit CGUIInvisibleParamLinearSlider(System::ITimerProvider* timers);
    ~CGUIInvisibleParamLinearSlider() override;

    // Holds until the next size change.
    void SetPixelRange(int pixels);
    void SetHorizontal(bool horizontal);
    void SetFineEditDialogEnabled(bool enabled);
    // The pixel range becomes the width (horizontal) or the height (vertical).
    void OnSizeChanged();

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CParamSliderMouseTarget& GetMouseControl() { return m_mouseControl; }
    CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_keyboardControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CParamSliderMouseTarget m_mouseControl;
    CParamKnobKeyboardControl m_keyboardControl;
    bool m_horizontal = false;
    Core::TCommand<CGUIInvisibleParamLinearSlider> m_sizeListener{
        this, &CGUIInvisibleParamLinearSlider::OnSizeChanged};
};

// Steps the parameter to its next position at each click over it.
class CGUIInvisibleParamButton : public GUI::CLightWidget
{
public:
    CGUIInvisibleParamButton();
    ~CGUIInvisibleParamButton() override;

    // At the last position, a click goes back to the first (on) or stays (off).
    void SetLoop(bool loop) { m_userControl.SetLoop(loop); }
    bool GetLoop() const { return m_userControl.GetLoop(); }

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CButtonUserControl& GetUserControl() { return m_userControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CButtonUserControl m_userControl;
};

// A momentary switch: the parameter sits at the top while held, at the bottom else.
class CGUIInvisibleParamToggleSwitch : public GUI::CLightWidget
{
public:
    // The binding has two positions; a held touch stays a held press.
    CGUIInvisibleParamToggleSwitch();
    ~CGUIInvisibleParamToggleSwitch() override;

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CToggleSwitchUserControl& GetUserControl() { return m_userControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CToggleSwitchUserControl m_userControl;
};

// Runs an action on a click (on the release over it, or on the press when asked) and
// a second one on a right click; enabled exactly while its action is.
class CGUIInvisibleActionButton : public GUI::CLightWidget
{
public:
    CGUIInvisibleActionButton();
    ~CGUIInvisibleActionButton() override;

    void SetExecuteOnMouseDown(bool onPress) { m_userControl.SetExecuteOnPress(onPress); }

    Controls::CActionControl& GetActionControl() { return m_actionControl; }
    Controls::CActionControl& GetRightClickActionControl() { return m_rightClickActionControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CActionButtonUserControl& GetUserControl() { return m_userControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    void FollowAction();

    Controls::CActionControl m_actionControl;
    Controls::CActionControl m_rightClickActionControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CActionButtonUserControl m_userControl;
    Core::TCommand<CGUIInvisibleActionButton> m_enabledListener{this,
                                                                &CGUIInvisibleActionButton::FollowAction};
};

} // namespace Orvel::DataModel::GUIWidgets
