#pragma once

// The MIDI learn menus of the editor's controls and the commands that open
// their setup windows:
// - CMIDIAutomSetupMenuCommand: learn once, learn, unlearn, automation and the
//   setup windows of one parameter's MIDI CC setting;
// - CMIDITriggerSetupMenuCommand: learn once, learn, unlearn and the setup
//   window of one action trigger (next preset, previous preset ...);
// - CMIDITriggerSetupDialogCommand: opens a trigger's setup window directly.
// The setup windows are made through the factories installed with
// SetControlSetupWindowFactories; a factory left empty there is the default
// one, which opens the real setup dialogs (ControlSetupWindowAdapter.h).
//
// Every change a menu makes to a setting or a learner is made between Capture
// and Release of the model lock. GUI thread only.

#include "core/Command.h"
#include "core/Geometry.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugin/midi/MIDICCSetting.h"
#include "plugin/midi/MIDILearners.h"

#include <functional>
#include <memory>
#include <string>

namespace Orvel::GUI
{
class IMenu;
class IWidget;
} // namespace Orvel::GUI

namespace Orvel::DataModel::Objects
{
class IConstParamInfo;
}

namespace Orvel::Audio::Plugin
{

// A per-control setup window, as the menus use it.
class IControlSetupWindow
{
public:
    // Its native window exists.
    virtual bool IsCreated() const = 0;
    // Makes the window, hidden, owned by `owner`.
    virtual bool Create(GUI::IWidget& owner) = 0;
    // Opens it at the screen point, or centred over its owner with null.
    virtual void Show(const Core::C2DPoint* position) = 0;
    // Fires when the user changed the setting in the window.
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~IControlSetupWindow() = default;
};

struct CControlSetupWindowFactories
{
    // (setting, MIDI CC source, parameter description or null, model lock, output).
    std::function<std::unique_ptr<IControlSetupWindow>(IMIDICCSetting&, const IConstMIDICCMessage&,
                                                       const DataModel::Objects::IConstParamInfo*, Core::ICapture&,
                                                       bool)>
        control;
    // (trigger setting, MIDI CC source, action name, model lock).
    std::function<std::unique_ptr<IControlSetupWindow>(IMIDIActionTriggerSetting&, const IConstMIDICCMessage&,
                                                       const char*, Core::ICapture&)>
        trigger;
};

// Process-wide; any thread. Get fills every empty factory with the default.
void SetControlSetupWindowFactories(CControlSetupWindowFactories factories);
CControlSetupWindowFactories GetControlSetupWindowFactories();

// What a learn menu shares: the learner running for its control.
class CMIDILearnMenuBase : public virtual Core::ICommand
{
public:
    // Choices after the separator is taken out of the positions.
    enum EChoice
    {
        kLearnOnce = 0,
        kLearn = 1,
        kUnlearn = 2,
        kAutomation = 3,
        kControlSettings = 4,
        kAllControlsSettings = 5
    };

    // The menu of the current state, then the choice at the mouse position.
    void Execute() override;
    // Fills the menu (its entries at the positions the choices count from).
    virtual void BuildMenu(GUI::IMenu& menu) = 0;
    // Runs a choice (-1: none) between Capture and Release of the model lock.
    void Choose(int choice);

    bool IsLearning() const { return m_learner != nullptr && m_learner->IsEnabled(); }
    bool IsLearningOnce() const { return IsLearning() && m_learnerOnce; }

protected:
    CMIDILearnMenuBase(GUI::IWidget& parent, const IConstMIDICCMessage& ccSource, Core::ICapture& modelLock)
        : m_parent(parent), m_ccSource(ccSource), m_modelLock(modelLock)
    {
    }
    ~CMIDILearnMenuBase() override = default;

    virtual std::unique_ptr<CMIDILearnerBase> MakeLearner(bool once) = 0;
    // After a new learner started.
    virtual void OnLearnStarted() = 0;
    virtual void Unlearn() = 0;
    virtual void RunChoice(int choice) = 0;
    // The learn entries' check marks.
    void CheckLearnEntries(GUI::IMenu& menu) const;
    void OpenSetupWindow(IControlSetupWindow& window);

    GUI::IWidget& m_parent;
    const IConstMIDICCMessage& m_ccSource;
    Core::ICapture& m_modelLock;

private:
    void Learn(bool once);

    std::unique_ptr<CMIDILearnerBase> m_learner;
    bool m_learnerOnce = false;
};

class CMIDIAutomSetupMenuCommand : public CMIDILearnMenuBase
{
public:
    // `useGlobalFlag`, `changeListener` and `allControlsCommand` may be null;
    // `controlData` is the parameter's description handed to the setup window.
    CMIDIAutomSetupMenuCommand(GUI::IWidget& parent, IMIDICCSetting& setting, const IConstMIDICCMessage& ccSource,
                               const DataModel::Objects::IConstParamInfo* controlData, Core::ICapture& modelLock,
                               Core::TIValue<bool>* useGlobalFlag, bool isOutput, Core::ICommand* changeListener,
                               Core::ICommand* allControlsCommand);
    ~CMIDIAutomSetupMenuCommand() override;

    void BuildMenu(GUI::IMenu& menu) override;

private:
    std::unique_ptr<CMIDILearnerBase> MakeLearner(bool once) override;
    void OnLearnStarted() override;
    void Unlearn() override;
    void RunChoice(int choice) override;
    void ClearUseGlobal();
    void OnDialogChanged();

    IMIDICCSetting& m_setting;
    const DataModel::Objects::IConstParamInfo* m_controlData;
    Core::TIValue<bool>* m_useGlobalFlag;
    bool m_isOutput;
    Core::ICommand* m_changeListener;
    Core::ICommand* m_allControlsCommand;
    std::unique_ptr<IControlSetupWindow> m_setupDialog;
    Core::TCommand<CMIDIAutomSetupMenuCommand> m_dialogChangedCommand{this,
                                                                      &CMIDIAutomSetupMenuCommand::OnDialogChanged};
};

class CMIDITriggerSetupMenuCommand : public CMIDILearnMenuBase
{
public:
    CMIDITriggerSetupMenuCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                                 const IConstMIDICCMessage& ccSource, const char* name, Core::ICapture& modelLock,
                                 Core::ICommand* changeListener);
    ~CMIDITriggerSetupMenuCommand() override;

    void BuildMenu(GUI::IMenu& menu) override;

private:
    std::unique_ptr<CMIDILearnerBase> MakeLearner(bool once) override;
    void OnLearnStarted() override { m_setting.SetMIDIEnabled(true); }
    void Unlearn() override { m_setting.SetMIDIEnabled(false); }
    void RunChoice(int choice) override;

    IMIDIActionTriggerSetting& m_setting;
    std::string m_name;
    Core::ICommand* m_changeListener;
    std::unique_ptr<IControlSetupWindow> m_setupDialog;
};

class CMIDITriggerSetupDialogCommand : public virtual Core::ICommand
{
public:
    CMIDITriggerSetupDialogCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                                   const IConstMIDICCMessage& ccSource, const char* name, Core::ICapture& modelLock,
                                   Core::ICommand* changeListener);
    ~CMIDITriggerSetupDialogCommand() override;

    void Execute() override;
    IMIDIActionTriggerSetting& GetSetting() { return m_setting; }

private:
    GUI::IWidget& m_parent;
    IMIDIActionTriggerSetting& m_setting;
    const IConstMIDICCMessage& m_ccSource;
    std::string m_name;
    Core::ICapture& m_modelLock;
    Core::ICommand* m_changeListener;
    std::unique_ptr<IControlSetupWindow> m_setupDialog;
};

} // namespace Orvel::Audio::Plugin
