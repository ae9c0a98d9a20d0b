// The begin handlers of the native controls of a skin: the push button that runs
// an action (and may be its window's default button), the parameter check box and
// the drop-down list of a parameter's positions.

#include "datamodel/controls/ActionControl.h"
#include "datamodel/controls/ParamControl.h"
#include "gui/core/application/DefaultButtonManager.h"
#include "gui/widgets/ActionButton.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "gui/win32/windows/WindowBase.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "gui/win32/messages/WindowInterfaces.h"
#include "skin/SkinAttributes.h"
#include "skinui/common/FontProperties.h"
#include "skinui/elements/ModelConnections.h"
#include "skinui/common/SkinUI.h"
#include "skinui/handler/SkinUIElementsHandler.h"
#include "skinui/loader/SkinUIWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace
{

// Takes a skin's button out of its window's manager when the skin lets go of its
// widgets: the window may outlive the skin.
class CDefaultButtonRelease : public Core::ICommand
{
public:
    CDefaultButtonRelease(GUI::CDefaultButtonManager& manager, GUI::IButton* button)
        : m_manager(manager), m_button(button)
    {
    }
    void Execute() override { m_manager.RemoveButton(m_button); }

private:
    GUI::CDefaultButtonManager& m_manager;
    GUI::IButton* const m_button;
};

// Takes a skin's button out of whichever manager holds it when the skin lets go of
// its widgets; the button knows that manager, so no window is assumed to live on.
class CDefaultButtonLeave : public Core::ICommand
{
public:
    explicit CDefaultButtonLeave(GUI::Widgets::CButton& button) : m_button(button) {}
    void Execute() override
    {
        if (GUI::CDefaultButtonManager* manager = m_button.GetDefaultButtonManager())
            manager->RemoveButton(&m_button);
    }

private:
    GUI::Widgets::CButton& m_button;
};

// Registers a button of a skin built outside any window of its own (a skin widget
// that gets its window later, as a dialog that fills its model first does) with the
// top-level window that holds it, once the button is open: only then is that window
// known. Return then clicks the default button. A top-level window that is not one
// of the framework's (a plug-in host's) leaves the button its default look only.
class CDefaultButtonOnOpen : public Core::TIReturnCommand<bool>
{
public:
    CDefaultButtonOnOpen(ISkinUI& skinUI, GUI::Widgets::CButton& button, bool isDefault)
        : m_skinUI(skinUI), m_button(button), m_isDefault(isDefault)
    {
    }
    bool Execute() override
    {
        const WinUi::HWND handle = m_button.GetNativeHandle();
        GUI::CWindowBase* window =
            handle != nullptr ? GUI::GetWindowBaseFromWindow(GUI::GetTopLevelWindowHandle(handle)) : nullptr;
        if (window == nullptr)
            return true;
        GUI::CDefaultButtonManager& manager = window->GetDefaultButtonManager();
        if (m_button.GetDefaultButtonManager() != &manager)
        {
            manager.AddButton(&m_button);
            if (m_isDefault)
                manager.SetDefaultButton(&m_button);
        }
        if (!m_leaveAdded)
        {
            m_skinUI.AddConnection(new CDefaultButtonLeave(m_button));
            m_leaveAdded = true;
        }
        return true;
    }

private:
    ISkinUI& m_skinUI;
    GUI::Widgets::CButton& m_button;
    const bool m_isDefault;
    bool m_leaveAdded = false;
};

} // namespace

bool CSkinUIElementsHandler::BeginSystemActionButton(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* button = new DataModel::GUIWidgets::CGUISysActionButton();
    ConnectToModelObject("action_id", button->GetActionControl(), attributes);
    const bool isDefault = Skin::GetBoolAttribute(attributes, "default_button");
    GUI::IWindow* window = GetCurrentWindow();
    if (window != nullptr)
    {
        // Each call replaces the manager's default: the last default button wins.
        GUI::CDefaultButtonManager& manager = window->GetDefaultButtonManager();
        manager.AddButton(button);
        m_skinUI.AddConnection(new CDefaultButtonRelease(manager, button));
        if (isDefault)
            manager.SetDefaultButton(button);
    }
    else if (isDefault)
        button->SetDefault(true);
    button->SetFont(*GetCurrentFont().font);
    ApplyNativeWidgetSize(*button, attributes);
    bool result = AddNativeWidget(button, attributes, false, true, true, true, true);
    // Queued after the button's own opening, in the same list.
    if (window == nullptr && !IsModelOnly())
        if (ISkinWidgetOpenList* list = GetCurrentOpenList())
            list->AddCommand(new CDefaultButtonOnOpen(m_skinUI, *button, isDefault));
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
    return AddNativeWidget(box, attributes, false, true, true, true, true) && control;
}

bool CSkinUIElementsHandler::BeginSystemParamDropDownList(const Core::IConstNamedAttributes& attributes)
{
    PushTextStyle(attributes, false);
    auto* list = new DataModel::GUIWidgets::CGUISysParamDropDownList(nullptr, true);
    ConnectToModelObject("param_id", list->GetParamControl(), attributes);
    ConnectToModelObject("param_id", list->GetTextViewer(), attributes);
    bool result = ApplyParamControlAttributes(list->GetParamControl(), attributes, nullptr);
    result = m_modelFactory.ReadParamDataToTextAttributes(list->GetTextViewer().GetConverter(), attributes, nullptr) &&
             result;
    list->SetFont(*GetCurrentFont().font);
    ApplyNativeWidgetSize(*list, attributes);
    result = AddNativeWidget(list, attributes, false, true, true, true, true) && result;
    GUI::Widgets::CDropDownListWidgetBase& fontOwner = *list;
    return PublishFontProperties(m_modelFactory, GetPixelScaleFactor(), attributes.GetValue("id"), attributes,
                                 fontOwner) &&
           result;
}

} // namespace Orvel::AppEngine
