/*
 * Chains two input handlers over one menu action: events reach the drop-down handler first, then
 * the action handler, then the base widget's targets. The action sits in a base class listed
 * before CLightWidget, so it is built before the members that take its address and outlives them.
 */
#include "gui/controls/invisible/InvisibleParamDropDownList.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIInvisibleParamDropDownList::CGUIInvisibleParamDropDownList(Objects::ICaptureParam* param,
                                                               System::ITimerProvider* timers,
                                                               System::IThreadInvoker* invoker)
    : SDropDownActionHolder(invoker), m_actionControl(&menuAction), m_state(this),
      m_actionUserControl(&CLightWidget::GetInnerMouseTarget(), &CLightWidget::GetInnerKeyboardTarget(), this,
                          &m_actionControl, &m_rightActionControl, &m_state),
      m_dropDownControl(&m_actionUserControl, &m_actionUserControl, &menuAction.GetParamControl(), timers)
{
    // The drop-down handler already points to this binding, so a parameter bound later reaches it
    // too.
    menuAction.GetParamControl().Bind(param);
    menuAction.SetWidget(this);
    m_dropDownControl.SetReverseMouseWheel(true);
    m_dropDownControl.ListenForCharacterReleases(*this);
    ConnectGraphics();
    m_actionControl.GetEnabledChangedEvent().Connect(&m_enableFollower);
    // Takes over the action's present state, since the listener hears only of later changes.
    FollowAction();
}

CGUIInvisibleParamDropDownList::~CGUIInvisibleParamDropDownList()
{
    m_actionControl.GetEnabledChangedEvent().Disconnect(&m_enableFollower);
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
