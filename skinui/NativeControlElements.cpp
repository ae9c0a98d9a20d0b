// The begin handlers of the native controls of a skin: the push button that runs
// an action (and may be its window's default button), the parameter check box and
// the drop-down list of a parameter's positions.

#include "datamodel/controls/ActionControl.h"
#include "datamodel/controls/ParamControl.h"
#include "gui/core/DefaultButtonManager.h"
#include "gui/widgets/ActionButton.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/win32/WindowInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skinui/FontProperties.h"
#include "skinui/ModelConnections.h"
#include "skinui/SkinUI.h"
#include "skinui/SkinUIElementsHandler.h"
#include "skinui/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

// Takes a skin's button out of its window's manager when the skin lets go of its
// widgets: the window may outlive the skin.
class CDefaultButtonRelease : public Core::ICommand
{
public:
    // The manager is kept by reference and the button by pointer. Both must still exist when the
    // skin UI context runs this command.
    CDefaultButtonRelease(GUI::CDefaultButtonManager& manager, GUI::IButton* button)
        : m_manager(manager), m_button(button)
    {
    }
    void Execute() override { m_manager.RemoveButton(m_button); }

private:
    GUI::CDefaultButtonManager& m_manager;
    GUI::IButton* const m_button;
};

} // namespace

bool CSkinUIElementsHandler::BeginSystemActionButton(const Core::IConstNamedAttributes& attributes)
{
    // The style is pushed first because GetCurrentFont below must already reflect this element's
    // own text attributes.
    PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUISysActionButton();
    // This only queues the binding. The control gets its action at the linking stage, after this
    // handler has returned.
    ConnectToModelObject("action_id", button->GetActionControl(), attributes);
    const bool isDefault = Skin::GetBoolAttribute(attributes, "default_button");
    if (GUI::IWindow* window = GetCurrentWindow())
    {
        // Each call replaces the manager's default: the last default button wins.
        GUI::CDefaultButtonManager& manager = window->GetDefaultButtonManager();
        // A button joins the manager whether or not it is the default, and the release is
        // registered right after, so one removal matches each addition.
        manager.AddButton(button);
        m_skinUI.AddConnection(new CDefaultButtonRelease(manager, button));
        if (isDefault)
            manager.SetDefaultButton(button);
    }
    else if (isDefault)
        button->SetDefault(true);
    button->SetFont(*GetCurrentFont().font);
    ApplyNativeWidgetSize(*button, attributes);
    // The result is kept and not returned at once, so the enabled state, the capture source and
    // the font properties are still set up when adding the widget fails.
    bool result = AddNativeWidget(button, attributes, false, true, true, true, true);
    button->SetEnabled(button->GetActionControl().IsEnabled());
    m_skinUI.AddCaptureSource(button->GetActionControl());
    GUI::Widgets::CButton& fontOwner = *button;
    return PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                                 fontOwner) &&
           result;
}

bool CSkinUIElementsHandler::BeginSystemParamCheckBox(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* box = new DataModel::GUIWidgets::CGUISysParamCheckBox(nullptr,
                                                                Skin::GetBoolAttribute(attributes, "button_style"));
    ConnectToModelObject("param_id", box->GetParamControl(), attributes);
    const bool control = ApplyParamControlAttributes(box->GetParamControl(), attributes, nullptr);
    ApplyNativeWidgetSize(*box, attributes);
    // The widget is added first in the expression, so a failure in the control's attributes is
    // reported without skipping this step.
    return AddNativeWidget(box, attributes, false, true, true, true, true) && control;
}

bool CSkinUIElementsHandler::BeginSystemParamDropDownList(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* list = new DataModel::GUIWidgets::CGUISysParamDropDownList(nullptr, true);
    ConnectToModelObject("param_id", list->GetParamControl(), attributes);
    // The same parameter is bound a second time, for the part that shows its text. Each part has
    // its own queued binding and its own disconnection, so neither depends on the other.
    ConnectToModelObject("param_id", list->GetTextViewer(), attributes);
    bool result = ApplyParamControlAttributes(list->GetParamControl(), attributes, nullptr);
    // The text attributes go to the viewer's converter, apart from those of the control above. The
    // call stands before && so that it runs even if the control's attributes failed.
    result = m_modelFactory.ReadParamDataToTextAttributes(list->GetTextViewer().GetConverter(), attributes, nullptr) &&
             result;
    // Unlike the check box, the list takes the current font and also publishes its font properties
    // below.
    list->SetFont(*GetCurrentFont().font);
    ApplyNativeWidgetSize(*list, attributes);
    result = AddNativeWidget(list, attributes, false, true, true, true, true) && result;
    GUI::Widgets::CDropDownListWidgetBase& fontOwner = *list;
    return PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                                 fontOwner) &&
           result;
}

} // namespace Orvel::AppEngine
