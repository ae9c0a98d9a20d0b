#pragma once

// The window-less button of a skin that steps a parameter to its next position at each
// click (a press and release over it) or each release of Return, an arrow or a page
// key, showing the position as a strip frame; at the last position it loops back to
// the first (or stays, with loop off). A right press, a left press with the reset
// modifier, or "d" resets to the default. Each push is one gesture. GUI thread only.

#include "gui/controls/images/ParamKnobGraphics.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

// The pushing part of the button: mouse and keys. Every event is passed on after it
// was handled.
class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // Nothing is owned; all must outlive the user control.
    CButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys, GUI::IWidgetBase* widget,
                       Controls::CParamControl* control, GUI::CPushableWidgetState* state);
    // A button still held (a skin rebuilt under the pointer) ends its gesture without
    // stepping.
    ~CButtonUserControl() override;

    void SetLoop(bool loop) { m_loop = loop; }
    bool GetLoop() const { return m_loop; }
    // The modifier code that turns a left press into a reset: 0 Alt (the default), 3 Control.
    void SetResetModifierKey(int modifier) { m_resetModifierKey = modifier; }
    // Switched off, keys pass on unhandled.
    Core::IEnable& GetKeysEnable() { return m_keysEnable; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;

private:
    bool IsPushed() const;
    // Pushes (begins the gesture) or lets go: then steps when `apply`, and ends it.
    void SetPushed(bool pressed, bool apply);
    void StepToNextPosition();
    void Press(const GUI::IMouseEvent& event);
    void Reset();

    GUI::CEnable m_keysEnable;
    GUI::IWidgetBase* m_widget;
    bool m_rePush = false;
    Controls::CParamControl* m_control;
    GUI::CPushableWidgetState* m_state;
    bool m_loop = true;
    int m_resetModifierKey = 0;
};

class CGUIImageParamButton : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later through GetParamControl(). The
    // positions count stays the parameter's until the images count is set.
    explicit CGUIImageParamButton(Objects::ICaptureParam* param);
    ~CGUIImageParamButton() override;

    void SetLoop(bool loop) { m_userControl.SetLoop(loop); }
    bool GetLoop() const { return m_userControl.GetLoop(); }

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
    CButtonUserControl& GetUserControl() { return m_userControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    CParamKnobGraphics m_graphics;
    CButtonUserControl m_userControl;
};

// Return, the arrows and the page keys push buttons and switches; Space does not.
bool IsPushKey(int keyCode);

} // namespace Orvel::DataModel::GUIWidgets
