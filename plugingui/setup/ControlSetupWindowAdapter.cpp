/*
 * Puts the control dialog and the action trigger dialog behind one window interface. Each
 * constructor creates one of the two and points m_dialog at it, and Create and Show work through
 * that pointer alone. Create has to succeed before Show has an effect.
 */
#include "plugingui/setup/ControlSetupWindowAdapter.h"

#include "gui/dialogs/WindowUtilities.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "plugingui/setup/ActionTriggerSetupDialog.h"
#include "plugingui/setup/ControlSetupDialog.h"
#include "plugingui/settings/SettingsDialogWrappers.h"

namespace Orvel::Audio::Plugin
{

// Without parameter info the dialog refers to m_fallbackInfo, so that member must outlive it.
// Members are initialised in the order of their declaration: the fallback has to come before
// m_controlDialog, and m_dialog after it.
CControlSetupWindowAdapter::CControlSetupWindowAdapter(IMIDICCSetting& setting, const IConstMIDICCMessage& ccSource,
                                                       const DataModel::Objects::IConstParamInfo* paramInfo,
                                                       Core::ICapture& gesture, bool output)
    : m_fallbackInfo(MakeSwitchInfo()),
      m_controlDialog(std::make_unique<CGUIControlSetupDialog>(
          setting, ccSource, paramInfo != nullptr ? *paramInfo : m_fallbackInfo, gesture, output)),
      m_dialog(m_controlDialog.get())
{
}

CControlSetupWindowAdapter::CControlSetupWindowAdapter(IMIDIActionTriggerSetting& setting,
                                                       const IConstMIDICCMessage& ccSource, const char* name,
                                                       Core::ICapture& gesture)
    : m_triggerDialog(std::make_unique<CGUIActionTriggerSetupDialog>(setting, ccSource, name, gesture)),
      m_dialog(m_triggerDialog.get())
{
}

// Defaulted here, where both dialog classes are complete, as the unique_ptr members need for
// deleting them.
CControlSetupWindowAdapter::~CControlSetupWindowAdapter() = default;

bool CControlSetupWindowAdapter::Create(GUI::IWidget& owner)
{
    m_dialog->SetVisible(false);
    // The owner is the top-level window around the widget, not the widget's own window.
    return m_dialog->Create(GUI::GetTopLevelWindowHandle(owner.GetNativeHandle()));
}

void CControlSetupWindowAdapter::Show(const Core::C2DPoint* position)
{
    if (!m_dialog->IsCreated())
        return;
    // At the menu's point, or centred over the owner at every request.
    if (position != nullptr)
    {
        m_dialog->MakeTopMost();
        m_dialog->SetPosition(*position);
    }
    else
    {
        GUI::CenterWindow(*m_dialog);
        m_dialog->MakeTopMost();
    }
    // Shown only after it has been placed, so it does not flash up at its previous position.
    m_dialog->SetVisible(true);
    m_dialog->BringToFront();
}

CControlSetupWindowFactories MakeDefaultControlSetupWindowFactories()
{
    CControlSetupWindowFactories factories;
    // The lambda captures nothing; the dialog keeps references to what is passed in, so these
    // objects must outlive the returned window.
    factories.control = [](IMIDICCSetting& setting, const IConstMIDICCMessage& ccSource,
                           const DataModel::Objects::IConstParamInfo* paramInfo, Core::ICapture& gesture,
                           bool output) -> std::unique_ptr<IControlSetupWindow>
    { return std::make_unique<CControlSetupWindowAdapter>(setting, ccSource, paramInfo, gesture, output); };
    factories.trigger = [](IMIDIActionTriggerSetting& setting, const IConstMIDICCMessage& ccSource, const char* name,
                           Core::ICapture& gesture) -> std::unique_ptr<IControlSetupWindow>
    { return std::make_unique<CControlSetupWindowAdapter>(setting, ccSource, name, gesture); };
    return factories;
}

} // namespace Orvel::Audio::Plugin
