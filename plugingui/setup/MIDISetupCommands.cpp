/*
 * Runs the MIDI learn popup menus for parameters and action triggers, and the commands that open
 * their setup windows. Execute builds the menu through the derived class, turns the clicked
 * position into a choice and hands it to Choose, which holds the model lock while learning,
 * unlearning or the derived RunChoice acts. The learner and the setup window live on in the
 * command between menu calls. Window factories are shared by the whole process behind a mutex,
 * with defaults standing in for those not installed.
 */
#include "plugingui/setup/MIDISetupCommands.h"

#include <mutex>

#include "gui/core/native/Widget.h"
#include "gui/win32/windows/Menus.h"
#include "plugingui/setup/ControlSetupWindowAdapter.h"
#include "platform/winui/api/winui.h"

namespace Orvel::Audio::Plugin
{

namespace
{

std::mutex& SetupWindowFactoriesLock()
{
    static std::mutex lock;
    return lock;
}

// Touch the returned object only while holding SetupWindowFactoriesLock, as the setter and getter
// below do.
CControlSetupWindowFactories& SetupWindowFactoriesInstance()
{
    static CControlSetupWindowFactories factories;
    return factories;
}

Core::C2DPoint SetupMenuMousePosition()
{
    WinUi::POINT point{};
    WinUi::GetCursorPos(&point);
    return {point.x, point.y};
}

// These four items take positions 0 to 3 in both menus, the separator being 3. Execute and
// CheckLearnEntries count on that order.
void AddLearnEntries(GUI::IMenu& menu)
{
    menu.AddTextItem("MIDI Learn Once", nullptr);
    menu.AddTextItem("MIDI Learn", nullptr);
    menu.AddTextItem("MIDI Unlearn", nullptr);
    menu.AddSeparator();
}

} // namespace

// An empty function in either slot is allowed and brings back the default for that slot. Windows
// that commands have already made are not replaced.
void SetControlSetupWindowFactories(CControlSetupWindowFactories factories)
{
    std::lock_guard guard(SetupWindowFactoriesLock());
    SetupWindowFactoriesInstance() = std::move(factories);
}

CControlSetupWindowFactories GetControlSetupWindowFactories()
{
    CControlSetupWindowFactories factories;
    {
        // Copied under the lock and completed outside it, so the defaults are made without the
        // mutex held.
        std::lock_guard guard(SetupWindowFactoriesLock());
        factories = SetupWindowFactoriesInstance();
    }
    if (!factories.control || !factories.trigger)
    {
        // Each slot is filled on its own: with just a trigger factory installed, the control one
        // comes from the defaults. The shared object stays as it was.
        CControlSetupWindowFactories defaults = MakeDefaultControlSetupWindowFactories();
        if (!factories.control)
            factories.control = std::move(defaults.control);
        if (!factories.trigger)
            factories.trigger = std::move(defaults.trigger);
    }
    return factories;
}

// Learn menus ---------------------------------------------------------------------------------------------

void CMIDILearnMenuBase::Execute()
{
    int choice = -1;
    {
        // The inner block destroys the popup before the choice runs, which may open a window.
        GUI::CPopupMenu menu;
        BuildMenu(menu);
        const int position = menu.TrackForOwner(m_parent, SetupMenuMousePosition());
        // The separator takes a position but is no choice, so entries after it move down by one:
        // position 2 stays 2, position 4 becomes 3. A negative position passes through and Choose
        // ignores it.
        choice = position > 3 ? position - 1 : position;
    }
    Choose(choice);
}

void CMIDILearnMenuBase::Choose(int choice)
{
    if (choice < 0)
        return;
    // Everything a choice changes happens within one capture. RunChoice may return early, but the
    // release still follows here.
    m_modelLock.Capture();
    if (choice == kLearnOnce || choice == kLearn)
        Learn(choice == kLearnOnce);
    else if (choice == kUnlearn)
    {
        // The learner goes first, so it cannot write to the setting once Unlearn has switched it
        // off.
        m_learner.reset();
        Unlearn();
    }
    else
        RunChoice(choice);
    m_modelLock.Release();
}

// Choosing the checked entry again ends learning; the other kind replaces it.
void CMIDILearnMenuBase::Learn(bool once)
{
    // Both are read before the reset, which ends the running learner. With Learn running, Learn
    // Once finds wasOnce false against once true, so a new learner starts; Learn again matches and
    // stops there.
    const bool wasRunning = IsLearning();
    const bool wasOnce = m_learnerOnce;
    m_learner.reset();
    if (wasRunning && wasOnce == once)
        return;
    m_learner = MakeLearner(once);
    m_learnerOnce = once;
    m_learner->SetEnabled(true);
    OnLearnStarted();
}

void CMIDILearnMenuBase::CheckLearnEntries(GUI::IMenu& menu) const
{
    menu.SetItemChecked(kLearnOnce, IsLearningOnce());
    menu.SetItemChecked(kLearn, IsLearning() && !m_learnerOnce);
}

void CMIDILearnMenuBase::OpenSetupWindow(IControlSetupWindow& window)
{
    if (!window.IsCreated())
        window.Create(m_parent);
    const Core::C2DPoint position = SetupMenuMousePosition();
    window.Show(&position);
}

// Parameters ----------------------------------------------------------------------------------------------

CMIDIAutomSetupMenuCommand::CMIDIAutomSetupMenuCommand(GUI::IWidget& parent, IMIDICCSetting& setting,
                                                       const IConstMIDICCMessage& ccSource,
                                                       const DataModel::Objects::IConstParamInfo* controlData,
                                                       Core::ICapture& modelLock, Core::TIValue<bool>* useGlobalFlag,
                                                       bool isOutput, Core::ICommand* changeListener,
                                                       Core::ICommand* allControlsCommand)
    : CMIDILearnMenuBase(parent, ccSource, modelLock), m_setting(setting), m_controlData(controlData),
      m_useGlobalFlag(useGlobalFlag), m_isOutput(isOutput), m_changeListener(changeListener),
      m_allControlsCommand(allControlsCommand)
{
    // The listener is optional; without it the flag is not watched either. The destructor tests
    // the same two pointers, so its disconnects match these connections.
    if (m_changeListener != nullptr)
    {
        m_setting.GetChangedEvent().AddListener(m_changeListener);
        if (m_useGlobalFlag != nullptr)
            m_useGlobalFlag->GetValueChangedEvent().AddListener(m_changeListener);
    }
}

CMIDIAutomSetupMenuCommand::~CMIDIAutomSetupMenuCommand()
{
    // m_dialogChangedCommand is part of this object, so the window must stop calling it before
    // both go.
    if (m_setupDialog != nullptr)
        m_setupDialog->GetChangedEvent().Disconnect(&m_dialogChangedCommand);
    m_setupDialog.reset();
    if (m_changeListener != nullptr)
    {
        m_setting.GetChangedEvent().Disconnect(m_changeListener);
        if (m_useGlobalFlag != nullptr)
            m_useGlobalFlag->GetValueChangedEvent().Disconnect(m_changeListener);
    }
}

void CMIDIAutomSetupMenuCommand::BuildMenu(GUI::IMenu& menu)
{
    AddLearnEntries(menu);
    // The order fixes the choices: automation at position 4 gives choice 3, the settings entry 4
    // and all controls 5. The optional entry is last, so leaving it out shifts nothing.
    const int automation = menu.AddTextItem(m_isOutput ? "Enable Automation Output" : "Enable Automation", nullptr);
    menu.AddTextItem(m_isOutput ? "Control Output Settings..." : "Control Settings...", nullptr);
    if (m_allControlsCommand != nullptr)
        menu.AddTextItem(m_isOutput ? "All Controls Output Settings..." : "All Controls Settings...", nullptr);
    CheckLearnEntries(menu);
    menu.SetItemChecked(automation, m_setting.IsAutomationEnabled());
    // Automation of inputs is the host's to switch: shown, not offered.
    menu.EnableItem(automation, m_isOutput);
}

std::unique_ptr<CMIDILearnerBase> CMIDIAutomSetupMenuCommand::MakeLearner(bool once)
{
    return std::make_unique<CMIDILearner>(m_ccSource, m_setting, once);
}

void CMIDIAutomSetupMenuCommand::ClearUseGlobal()
{
    if (m_useGlobalFlag != nullptr)
        m_useGlobalFlag->SetValue(false);
}

void CMIDIAutomSetupMenuCommand::OnLearnStarted()
{
    ClearUseGlobal();
    m_setting.SetMIDIEnabled(true);
}

void CMIDIAutomSetupMenuCommand::Unlearn()
{
    m_setting.SetMIDIEnabled(false);
}

void CMIDIAutomSetupMenuCommand::RunChoice(int choice)
{
    if (choice == kAutomation)
    {
        ClearUseGlobal();
        m_setting.SetAutomationEnabled(!m_setting.IsAutomationEnabled());
    }
    else if (choice == kControlSettings)
    {
        if (m_setupDialog == nullptr)
        {
            // Factories are looked up on the first opening; the window is then kept, so factories
            // installed later do not affect it. If no window is made, the next choice tries again.
            const CControlSetupWindowFactories factories = GetControlSetupWindowFactories();
            if (!factories.control)
                return;
            m_setupDialog = factories.control(m_setting, m_ccSource, m_controlData, m_modelLock, m_isOutput);
            if (m_setupDialog == nullptr)
                return;
            m_setupDialog->GetChangedEvent().AddListener(&m_dialogChangedCommand);
        }
        OpenSetupWindow(*m_setupDialog);
    }
    else if (choice == kAllControlsSettings && m_allControlsCommand != nullptr)
        m_allControlsCommand->Execute();
}

// Runs from the window's edit event, outside Choose, so it takes the lock itself. With the default
// window that lock is the edit gesture already captured, so captures have to nest.
void CMIDIAutomSetupMenuCommand::OnDialogChanged()
{
    m_modelLock.Capture();
    ClearUseGlobal();
    m_modelLock.Release();
}

// Triggers ------------------------------------------------------------------------------------------------------

CMIDITriggerSetupMenuCommand::CMIDITriggerSetupMenuCommand(GUI::IWidget& parent, IMIDIActionTriggerSetting& setting,
                                                           const IConstMIDICCMessage& ccSource, const char* name,
                                                           Core::ICapture& modelLock, Core::ICommand* changeListener)
    : CMIDILearnMenuBase(parent, ccSource, modelLock), m_setting(setting), m_name(name != nullptr ? name : ""),
      m_changeListener(changeListener)
{
    if (m_changeListener != nullptr)
        m_setting.GetChangedEvent().AddListener(m_changeListener);
}

CMIDITriggerSetupMenuCommand::~CMIDITriggerSetupMenuCommand()
{
    m_setupDialog.reset();
    if (m_changeListener != nullptr)
        m_setting.GetChangedEvent().Disconnect(m_changeListener);
}

void CMIDITriggerSetupMenuCommand::BuildMenu(GUI::IMenu& menu)
{
    AddLearnEntries(menu);
    menu.AddTextItem("Control Settings...", nullptr);
    CheckLearnEntries(menu);
}

std::unique_ptr<CMIDILearnerBase> CMIDITriggerSetupMenuCommand::MakeLearner(bool once)
{
    return std::make_unique<CMIDITriggerLearner>(m_ccSource, m_setting, once);
}

void CMIDITriggerSetupMenuCommand::RunChoice(int choice)
{
    if (choice != kControlSettings)
        return;
    if (m_setupDialog == nullptr)
    {
        const CControlSetupWindowFactories factories = GetControlSetupWindowFactories();
        if (!factories.trigger)
            return;
        // m_name is the command's own copy, empty if the name was null, so the text given to the
        // constructor may be gone by now.
        m_setupDialog = factories.trigger(m_setting, m_ccSource, m_name.c_str(), m_modelLock);
        if (m_setupDialog == nullptr)
            return;
    }
    OpenSetupWindow(*m_setupDialog);
}

CMIDITriggerSetupDialogCommand::CMIDITriggerSetupDialogCommand(GUI::IWidget& parent,
                                                               IMIDIActionTriggerSetting& setting,
                                                               const IConstMIDICCMessage& ccSource, const char* name,
                                                               Core::ICapture& modelLock,
                                                               Core::ICommand* changeListener)
    : m_parent(parent), m_setting(setting), m_ccSource(ccSource), m_name(name != nullptr ? name : ""),
      m_modelLock(modelLock), m_changeListener(changeListener)
{
    if (m_changeListener != nullptr)
        m_setting.GetChangedEvent().AddListener(m_changeListener);
}

CMIDITriggerSetupDialogCommand::~CMIDITriggerSetupDialogCommand()
{
    m_setupDialog.reset();
    if (m_changeListener != nullptr)
        m_setting.GetChangedEvent().Disconnect(m_changeListener);
}

void CMIDITriggerSetupDialogCommand::Execute()
{
    if (m_setupDialog == nullptr)
    {
        const CControlSetupWindowFactories factories = GetControlSetupWindowFactories();
        if (!factories.trigger)
            return;
        m_setupDialog = factories.trigger(m_setting, m_ccSource, m_name.c_str(), m_modelLock);
        if (m_setupDialog == nullptr)
            return;
    }
    if (!m_setupDialog->IsCreated())
        m_setupDialog->Create(m_parent);
    // No menu was clicked here, so no position is given and the default window centres itself over
    // its owner.
    m_setupDialog->Show(nullptr);
}

} // namespace Orvel::Audio::Plugin
