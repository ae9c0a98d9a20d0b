#pragma once

// The invisible menu button of a skin: an area that draws nothing and acts as the image
// menu button does (the menu on a click or Return, the wheel, the stepping keys and the
// reset), with the same menu action and input parts. GUI thread only.

#include "gui/controls/params/ImageActionButton.h"
#include "gui/controls/params/ParamDropDownList.h"

#include "graphics/drawers/GraphicsBase.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUIInvisibleParamDropDownList : private SDropDownActionHolder, public GUI::CLightWidget
{
public:
    // The parameter may be null and bound later; the timers end wheel gestures, the
    // invoker serves the item texts. The wheel is reversed, as skins expect by default.
    CGUIInvisibleParamDropDownList(Objects::ICaptureParam* param, System::ITimerProvider* timers,
                                   System::IThreadInvoker* invoker);
    ~CGUIInvisibleParamDropDownList() override;

    CDropDownListButtonAction& GetMenuAction() { return menuAction; }
    Controls::CParamControl& GetParamControl() { return menuAction.GetParamControl(); }
    Controls::CActionControl& GetActionControl() { return m_actionControl; }
    GUI::CPushableWidgetState& GetState() { return m_state; }
    CActionButtonUserControl& GetActionUserControl() { return m_actionUserControl; }
    CSkinParamDropDownUserControl& GetDropDownUserControl() { return m_dropDownControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_dropDownControl; }
    GUI::IKeyboardTarget& GetInnerKeyboardTarget() override { return m_dropDownControl; }

private:
    void FollowAction() { SetEnabled(m_actionControl.IsEnabled()); }

    Controls::CActionControl m_actionControl;
    // Never set: the menu button has no right-click action.
    Controls::CActionControl m_rightActionControl;
    GUI::CPushableWidgetState m_state;
    Graphics::C2DEmptyGraphics m_graphics{true, true};
    CActionButtonUserControl m_actionUserControl;
    CSkinParamDropDownUserControl m_dropDownControl;
    Core::TCommand<CGUIInvisibleParamDropDownList> m_enableFollower{this, &CGUIInvisibleParamDropDownList::FollowAction};
};

} // namespace Orvel::DataModel::GUIWidgets
