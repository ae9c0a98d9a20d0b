#pragma once

// The window-less momentary switch of a skin: while it is held (left button, or
// Return, an arrow or a page key) its parameter sits at the top of its range, and when
// let go it returns to the bottom; each hold is one gesture. It shows the image of its
// look state, pushed exactly while held. GUI thread only.

#include "gui/controls/images/PushableImageGraphics.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"

namespace Orvel::DataModel::GUIWidgets
{

// The holding part of the switch. Every event is passed on before it is handled.
class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // Nothing is owned; all must outlive the user control.
    CToggleSwitchUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                             GUI::ILightWidget* widget, Controls::CParamControl* control,
                             GUI::CPushableWidgetState* state);
    // A switch still held (a skin rebuilt under the pointer) is let go: the parameter
    // returns to the bottom and the gesture ends.
    ~CToggleSwitchUserControl() override;

    // Switched off, keys pass on unhandled.
    Core::IEnable& GetKeysEnable() { return m_keysEnable; }
    bool IsDown() const { return m_down; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;

private:
    // Holding captures and writes the top; letting go writes the bottom and releases.
    // A repeated wish changes nothing.
    void SetDown(bool down);

    GUI::CEnable m_keysEnable;
    GUI::ILightWidget* m_widget;
    bool m_down = false;
    bool m_rePush = false;
    Controls::CParamControl* m_control;
    GUI::CPushableWidgetState* m_state;
};

class CGUIImageParamToggleSwitch : public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later through GetParamControl(); the binding
    // has two positions.
    explicit CGUIImageParamToggleSwitch(Objects::ICaptureParam* param);
    ~CGUIImageParamToggleSwitch() override;

    Controls::CParamControl& GetParamControl() { return m_paramControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }
    CToggleSwitchUserControl& GetUserControl() { return m_userControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    Controls::CParamControl m_paramControl;
    GUI::CPushableWidgetState m_state;
    CPushableImageWidgetGraphics m_graphics;
    CToggleSwitchUserControl m_userControl;
};

} // namespace Orvel::DataModel::GUIWidgets
