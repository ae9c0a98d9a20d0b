#pragma once

// The window-less image button of a skin that runs a model action: the left action on
// a left click or on Return (on the release, or on the press when asked), a second,
// optional one on a right click. The button is enabled exactly while its left action
// is. A press on either side captures both action controls, a release releases both.
// GUI thread only.

#include "gui/controls/images/PushableImageGraphics.h"
#include "gui/controls/input/WidgetStates.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/events/InputTargets.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ActionControl.h"

#include <memory>

namespace Orvel::DataModel::GUIWidgets
{

// The input part of the action button. Every event is passed on after it was handled.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
    // Nothing is owned; all must outlive the user control.
    CActionButtonUserControl(GUI::IMouseTarget* nextMouse, GUI::IKeyboardTarget* nextKeys,
                             GUI::IWidgetBase* widget, Controls::CActionControl* leftControl,
                             Controls::CActionControl* rightControl, GUI::CPushableWidgetState* state);
    // Tells an action still running on the stack that the button is gone; a press still
    // held ends without running anything.
    ~CActionButtonUserControl() override;
    CActionButtonUserControl(const CActionButtonUserControl&) = delete;
    CActionButtonUserControl& operator=(const CActionButtonUserControl&) = delete;

    void SetExecuteOnPress(bool onPress) { m_executeOnPress = onPress; }
    bool GetExecuteOnPress() const { return m_executeOnPress; }
    // Switched off, keys pass on unhandled.
    Core::IEnable& GetKeysEnable() { return m_keysEnable; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnRightDoubleClick(const GUI::IMouseEvent& event) override;
    void OnMouseEnter(const GUI::IMouseEvent& event) override;
    void OnMouseLeave(const GUI::IEvent& event) override;
    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool IsKeyHandled(const GUI::IKeyEvent& event) override;

private:
    bool IsPushed() const;
    // Returns false when running the action destroyed the button: nothing of it may be
    // touched then.
    bool Press(bool right, bool execute);
    bool Release(bool right, bool over);
    // Both controls, left first.
    void CaptureBoth();
    void ReleaseBoth();
    // Runs the side's action when it has one; false when that destroyed the button.
    bool Execute(bool right);

    GUI::CEnable m_keysEnable;
    GUI::IWidgetBase* m_widget;
    bool m_rePush = false;
    bool m_executeOnPress = false;
    Controls::CActionControl* m_leftControl;
    Controls::CActionControl* m_rightControl;
    GUI::CPushableWidgetState* m_state;
    // Cleared by the destructor; an action that deletes the button leaves it false.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class CGUIImageActionButton : public GUI::CLightWidget
{
public:
    // Either action may be null and bound later through the action controls.
    CGUIImageActionButton(Objects::IConstAction* leftAction, Objects::IConstAction* rightAction);
    ~CGUIImageActionButton() override;

    Controls::CActionControl& GetLeftActionControl() { return m_leftControl; }
    Controls::CActionControl& GetRightActionControl() { return m_rightControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }
    CActionButtonUserControl& GetUserControl() { return m_userControl; }
    // Sets the widget's enable from the left action's (the skin calls it after binding).
    void FollowLeftAction();

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_userControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_userControl; }

private:
    Controls::CActionControl m_leftControl;
    Controls::CActionControl m_rightControl;
    GUI::CPushableWidgetState m_state;
    CPushableImageWidgetGraphics m_graphics;
    CActionButtonUserControl m_userControl;
    Core::TCommand<CGUIImageActionButton> m_enableFollower{this, &CGUIImageActionButton::FollowLeftAction};
};

} // namespace Orvel::DataModel::GUIWidgets
