#pragma once

// A native push button bound to an action of the model: its caption is the action's
// name, it is enabled with the action, and a click runs the action inside one user
// gesture of its binding. The action is not owned. GUI thread only.

#include "gui/widgets/Button.h"

#include "datamodel/controls/ActionControl.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUISysActionButton : public GUI::Widgets::CButton
{
public:
    // The action may be null and bound later through GetActionControl().
    explicit CGUISysActionButton(Objects::IConstAction* action = nullptr);
    ~CGUISysActionButton() override;

    Controls::CActionControl& GetActionControl() { return m_actionControl; }

protected:
    // Runs the action between Capture and Release of the binding; nothing while the
    // binding is disabled or unbound.
    void OnClicked() override;

private:
    void OnEnabledChanged();
    void OnActionChanged();

    Controls::CActionControl m_actionControl;
    Core::TCommand<CGUISysActionButton> m_enabledListener{this, &CGUISysActionButton::OnEnabledChanged};
    Core::TCommand<CGUISysActionButton> m_actionListener{this, &CGUISysActionButton::OnActionChanged};
};

} // namespace Orvel::DataModel::GUIWidgets
