#pragma once

// The learn menus' setup window made of one of the two MIDI setup dialogs
// (CGUIControlSetupDialog for a parameter's CC setting,
// CGUIActionTriggerSetupDialog for an action's trigger): a tool window owned by
// the editor's top-level window, kept above the other windows, whose edits
// reach the setting at once. The factories made here are the ones the menus
// use when no other setup window factories were installed. GUI thread only.

#include "plugingui/setup/MIDISetupCommands.h"
#include "plugingui/setup/SetupDialogBase.h"

#include "datamodel/description/ParamInfo.h"

#include <memory>

namespace Orvel::Audio::Plugin
{

class CGUIControlSetupDialog;
class CGUIActionTriggerSetupDialog;

class CControlSetupWindowAdapter : public IControlSetupWindow
{
public:
    // A parameter's CC setting; without a description the dialog shows a switch's.
    CControlSetupWindowAdapter(IMIDICCSetting& setting, const IConstMIDICCMessage& ccSource,
                               const DataModel::Objects::IConstParamInfo* paramInfo, Core::ICapture& gesture,
                               bool output);
    // An action's trigger.
    CControlSetupWindowAdapter(IMIDIActionTriggerSetting& setting, const IConstMIDICCMessage& ccSource,
                               const char* name, Core::ICapture& gesture);
    ~CControlSetupWindowAdapter() override;

    bool IsCreated() const override { return m_dialog->IsCreated(); }
    // Hidden, owned by the top-level window of `owner`.
    bool Create(GUI::IWidget& owner) override;
    // Above every window, at `position` or centred over its owner; an open window
    // moves there and comes back on top as it is.
    void Show(const Core::C2DPoint* position) override;
    // Each edit gesture the user begins in the window.
    Core::IEventProvider& GetChangedEvent() override { return m_dialog->GetEditStartedEvent(); }

    CGUISetupDialogBase& GetDialog() { return *m_dialog; }

private:
    // Declared before the dialogs, which refer to it.
    DataModel::Objects::CParamInfo m_fallbackInfo;
    // One of the two, owned; m_dialog shows it.
    std::unique_ptr<CGUIControlSetupDialog> m_controlDialog;
    std::unique_ptr<CGUIActionTriggerSetupDialog> m_triggerDialog;
    CGUISetupDialogBase* m_dialog = nullptr;
};

CControlSetupWindowFactories MakeDefaultControlSetupWindowFactories();

} // namespace Orvel::Audio::Plugin
