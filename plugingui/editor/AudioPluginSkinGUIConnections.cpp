// Connecting the editor to its plug-in: the listeners, the undo and redo
// actions, the MIDI message proxy, the enabled states and the custom action
// factories of the skins ("LoadPresetFile" and the plug-in host's), and the
// two settings windows.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <atomic>
#include <filesystem>
#include <mutex>

#include "core/files/FolderList.h"
#include "core/objects/MessageLog.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "datamodel/description/FilterProductInfo.h"
#include "plugin/interfaces/PresetsManager.h"
#include "plugingui/setup/MIDISetupCommands.h"
#include "plugingui/editor/PluginHostActionHook.h"
#include "plugingui/settings/PluginSettingsDialogAdapter.h"
#include "plugingui/settings/PluginSettingsWindows.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::Audio::Plugin
{

// Hooks -------------------------------------------------------------------------------------------------

namespace
{

// Null means that no hook is set. Being atomic, the pointer can be replaced on one thread while
// another reads it, without a lock.
std::atomic<PluginHostActionFactoriesHook> g_pluginHostActionHook{nullptr};

// A function-local static is constructed on first use, so the setter works even when called from
// another unit's static initialisation.
std::mutex& SettingsDialogFactoryLock()
{
    static std::mutex lock;
    return lock;
}

// Returns a reference to the shared factory, so callers must hold SettingsDialogFactoryLock for as
// long as they use it.
PluginSettingsDialogFactory& SettingsDialogFactoryInstance()
{
    static PluginSettingsDialogFactory factory;
    return factory;
}

} // namespace

void SetPluginHostActionFactoriesHook(PluginHostActionFactoriesHook hook)
{
    g_pluginHostActionHook.store(hook);
}

PluginHostActionFactoriesHook GetPluginHostActionFactoriesHook()
{
    return g_pluginHostActionHook.load();
}

void SetPluginSettingsDialogFactory(PluginSettingsDialogFactory factory)
{
    std::lock_guard guard(SettingsDialogFactoryLock());
    SettingsDialogFactoryInstance() = std::move(factory);
}

// Returns a copy made under the lock, which lets the caller run the factory without holding it. An
// empty stored factory selects the default one, so setting an empty factory restores the default.
PluginSettingsDialogFactory GetPluginSettingsDialogFactory()
{
    std::lock_guard guard(SettingsDialogFactoryLock());
    if (!SettingsDialogFactoryInstance())
        return MakeDefaultPluginSettingsDialogFactory();
    return SettingsDialogFactoryInstance();
}

// "LoadPresetFile" ----------------------------------------------------------------------------------------

namespace
{

// Works on the text alone and never touches the disk: "banks/../a.preset" becomes "a.preset"
// whether or not "banks" exists.
std::string NormalizePresetActionPath(const std::string& path)
{
    return path.empty() ? path : std::filesystem::path(path).lexically_normal().string();
}

// A relative path goes under the first root that holds the file; an absolute
// one, or one that no root holds, stays as it is.
std::string ResolvePresetActionPath(const std::vector<std::string>& roots, const std::string& path)
{
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return path;
    // The order of the roots decides: if both "A" and "B" hold "x.preset", the one in "A" is
    // taken. A root that cannot be read counts as not holding the file, since the error code keeps
    // the test from throwing.
    for (const std::string& root : roots)
    {
        std::error_code error;
        const std::filesystem::path joined = std::filesystem::path(root) / path;
        if (std::filesystem::is_regular_file(joined, error))
            return joined.lexically_normal().string();
    }
    return path;
}

// A missing attribute and an empty one both read as an empty string. A caller that must tell them
// apart has to ask for the attribute itself, as CreateAction does for the load context.
std::string ReadPresetActionAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value != nullptr ? value : "";
}

} // namespace

// Loads a preset file into the editor when a skin triggers it. The factory fills the public
// fields, Connect binds the optional string object, and Execute works out the path anew on each
// run, so a changed string takes effect without reconnecting.
class CAudioPluginSkinGUI::CLoadPresetAction : public AppEngine::CBaseCustomAction
{
public:
    explicit CLoadPresetAction(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    // Used only while no string object is bound; a bound string replaces it entirely, even when
    // its text is empty.
    std::string filePath;
    std::string loadContext = "Preset";
    std::string filePathStringId;
    std::vector<std::string> rootPaths;

    // Without an identifier there is nothing to bind and the connection succeeds. With one, it
    // fails if the object is missing or is not a string, and the log message tells the two cases
    // apart.
    bool Connect(AppEngine::IAppModelConnect& model) override
    {
        m_filePathString = nullptr;
        if (filePathStringId.empty())
            return true;
        Runtime::IDynamicObject* object = model.GetObject(filePathStringId.c_str());
        m_filePathString = Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureString>(object);
        if (m_filePathString == nullptr && GetMessageLog() != nullptr)
        {
            const std::string text =
                filePathStringId + (object == nullptr ? ": Unknown identifier (object does not exist)."
                                                      : ": Unknown string identifier (wrong object type).");
            GetMessageLog()->LogMessage(0, text.c_str(), 0);
        }
        return m_filePathString != nullptr;
    }

    void Disconnect() override { m_filePathString = nullptr; }

    void Execute() override
    {
        std::string path = filePath;
        if (m_filePathString != nullptr)
        {
            // The text comes as an array that this code must free, which the array form of
            // unique_ptr does with delete[]. Null text becomes an empty path.
            std::unique_ptr<const char[]> text(m_filePathString->GetValueText());
            path = text != nullptr ? text.get() : "";
        }
        // Text from a bound string arrives raw, so it is normalised here; for the fixed path this
        // repeats what the factory did and changes nothing. Without roots a relative path goes on
        // to the editor as it is.
        path = NormalizePresetActionPath(path);
        if (!rootPaths.empty())
            path = ResolvePresetActionPath(rootPaths, path);
        m_gui.OpenPresetFile(path.c_str(), loadContext.c_str());
    }

private:
    CAudioPluginSkinGUI& m_gui;
    // Borrowed from the model, not owned. It may be used only between Connect and Disconnect,
    // which clears it.
    const DataModel::Objects::IConstCaptureString* m_filePathString = nullptr;
};

// Makes the actions for "LoadPresetFile". DoSetConnections registers it under that name only for a
// record that has a presets manager.
class CAudioPluginSkinGUI::CLoadPresetActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    explicit CLoadPresetActionFactory(CAudioPluginSkinGUI& gui) : m_gui(gui) {}

    // The copy refers to the same editor, so it too must not be used after that editor is gone.
    AppEngine::ICustomActionFactory* Clone() const override { return new CLoadPresetActionFactory(m_gui); }

    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override
    {
        // The manager is looked up at each creation, so the answer follows the editor's current
        // record; without one, no action is made.
        if (m_gui.GetConnections().GetPresetsManager() == nullptr)
            return nullptr;
        auto* action = new CLoadPresetAction(m_gui);
        action->filePathStringId = ReadPresetActionAttribute(attributes, "file_path_string_id");
        // An absent attribute keeps the default "Preset"; one that is present but empty replaces
        // it with an empty context.
        if (attributes.GetValue("load_context") != nullptr)
            action->loadContext = ReadPresetActionAttribute(attributes, "load_context");
        // Several roots can be given with semicolons between them, as in "A;B", and Execute
        // searches them in the resulting order.
        Core::SplitFolderList(action->rootPaths, attributes.GetValue("root_path"), ';');
        action->filePath = NormalizePresetActionPath(ReadPresetActionAttribute(attributes, "file_path"));
        return action;
    }

private:
    CAudioPluginSkinGUI& m_gui;
};

AppEngine::ICustomActionFactory* CAudioPluginSkinGUI::MakeLoadPresetActionFactory(CAudioPluginSkinGUI& gui)
{
    return new CLoadPresetActionFactory(gui);
}

// SetConnections ------------------------------------------------------------------------------------------------

// The body destroys the window, unloads the skin and makes timer proxies and
// actions on the window's services: a caller on another thread hands it to the
// window's thread and waits, without the lock.
void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections)
{
    if (HasWindow() && !m_skinWidget->GetThreadInvoker().IsTargetThread())
    {
        // Carries the call to the window's thread. It lives in this stack frame and refers to the
        // editor, so it must not be executed after this function has returned.
        struct CSetConnectionsCall : public Core::ICommand
        {
            CSetConnectionsCall(CAudioPluginSkinGUI& owner, const IPluginGUIConnections* record)
                : gui(owner), connections(record)
            {
            }
            void Execute() override
            {
                gui.DoSetConnections(connections);
                done = true;
            }
            CAudioPluginSkinGUI& gui;
            const IPluginGUIConnections* connections;
            bool done = false;
        };
        CSetConnectionsCall call(*this, connections);
        // Success of the invocation alone is not enough: the flag shows that the body really ran.
        // If either test fails, the body runs on the calling thread below.
        if (m_skinWidget->GetThreadInvoker().Invoke(&call, false) && call.done)
            return;
    }
    DoSetConnections(connections);
}

// Replaces the record in a fixed order: detach the listeners from the old one, close the window
// and unload the skin, drop the old actions, swap the record, then attach to the new one. The
// getters of m_connections answer for the old record up to the swap and for the new one after it,
// so moving a step across the swap would address the wrong plug-in.
void CAudioPluginSkinGUI::DoSetConnections(const IPluginGUIConnections* connections)
{
    // The source was remembered when the listener was added, so the listener is removed from that
    // very object, whatever the record returns now.
    if (m_presetsEventSource != nullptr)
        m_presetsEventSource->GetPresetsEvent().Disconnect(&m_presetInfoUpdater);
    m_presetsEventSource = nullptr;
    if (Core::IEventProvider* changed = m_connections.GetParamsChangedEvent())
        changed->Disconnect(&m_changeCountCommand);
    if (Core::IEventProvider* refresh = m_connections.GetUndoEvent())
        refresh->Disconnect(&m_skinWidget->GetRefreshRequestCommand());

    // The window and skin go first, while the actions and the MIDI proxy they may use still exist.
    Close();
    m_skinWidget->UnloadSkin();
    // The factories that follow the record go with it; the hook and the presets
    // manager of the new record register them again.
    AppEngine::CActionFactoryRegistry& factories =
        m_skinWidget->GetLoader().GetHandler().GetModelFactory().GetCustomActionFactories();
    // Any name that a plug-in host hook registers for a record has to be in this list, or its
    // factory would outlast the record it was made for.
    for (const char* name :
         {"load_plugin_action", "PluginHost::ShowPluginMenu", "PluginHost::LoadPluginPreset",
          "PluginHost::ListPluginParameters", "PluginHost::PluginParameterPositionToString",
          "PluginHost::PluginParameterStringToPosition", "PluginHost::TogglePluginParamLearn",
          "PluginHost::TogglePluginParamsAssign", "LoadPresetFile"})
        factories.Remove(name);
    ClearSkinObjects();

    // A menu shown meanwhile (its loop may run this call) still holds them.
    if (m_menuDepth > 0)
    {
        // Moving leaves the members null, so the resets that follow do nothing in this case, and
        // the objects live on in the retired list while the menu is open.
        m_retiredActions.push_back(std::move(m_undoAction));
        m_retiredActions.push_back(std::move(m_redoAction));
        for (auto& action : m_triggerSetupActions)
            m_retiredActions.push_back(std::move(action));
    }
    m_undoAction.reset();
    m_redoAction.reset();
    for (auto& action : m_triggerSetupActions)
        action.reset();
    m_midiMessageProxy.reset();

    {
        // The lock covers the swap alone. The calls around it reach into the widget, the plug-in
        // and its listeners and run without it.
        Core::CLockGuard guard(m_lock);
        m_connections = connections;
    }
    // The widget records the plug-in's changes as steps of its history.
    m_skinWidget->SetHistoryManager(m_connections.GetHistoryManager());
    m_skinWidget->SetCustomPropertyLoaderFactory(m_connections.GetCustomPropInitFactory());
    {
        Core::CLockGuard guard(m_lock);
        // Skin states that already exist must take the new record's factory too, otherwise they
        // would go on using the one of the old record.
        for (auto& state : m_skinStates)
            state->SetCustomPropertyInitFactory(m_connections.GetCustomPropInitFactory());
    }

    // Everything in this block needs a record. With null, the listeners stay detached and the
    // undo, redo and trigger actions stay empty, but the manual's state and the default skin file
    // below are still updated.
    if (connections != nullptr)
    {
        // Each listener added here has its removal at the top of this method; a new one needs the
        // same pair, or it would stay attached to a plug-in the editor has left.
        if (Core::IEventProvider* changed = m_connections.GetParamsChangedEvent())
            changed->AddListener(&m_changeCountCommand);
        if (Core::IEventProvider* refresh = m_connections.GetUndoEvent())
            refresh->AddListener(&m_skinWidget->GetRefreshRequestCommand());
        if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager())
        {
            using CHistoryAction = DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager>;
            // The wrapper combines the history's method, its test for availability and its change
            // event with the window's thread invoker. It points at the history directly, so it
            // must be dropped when the record changes. Without a history manager both actions stay
            // null.
            m_undoAction = std::make_unique<CHistoryAction>(
                &m_skinWidget->GetThreadInvoker(), history, &Serialization::IHistoryManager::Undo,
                &Serialization::IHistoryManager::CanUndo, &Serialization::IHistoryManager::GetUndoStateChangedEvent);
            m_undoAction->GetInfo().SetName("Undo");
            m_redoAction = std::make_unique<CHistoryAction>(
                &m_skinWidget->GetThreadInvoker(), history, &Serialization::IHistoryManager::Redo,
                &Serialization::IHistoryManager::CanRedo, &Serialization::IHistoryManager::GetRedoStateChangedEvent);
            m_redoAction->GetInfo().SetName("Redo");
        }
        if (IMIDIController* controller = m_connections.GetMIDIController())
        {
            // On the skin's serializer, where it rests while no MIDI comes in.
            m_midiMessageProxy = std::make_unique<CConstMIDICCMessageTimerProxy>(controller->GetLastMIDIMessage(),
                                                                                 m_skinWidget->GetTimerSerializer());
            // The position in this table is also the index into m_triggerSetupActions: 0 and 1 are
            // the next and previous preset, 2 and 3 the next and previous bank. Reordering the
            // rows moves the actions.
            const std::pair<IMIDIActionTriggerSetting*, const char*> triggers[4] = {
                {&controller->GetNextPresetTrigger(), "Next Preset"},
                {&controller->GetPrevPresetTrigger(), "Previous Preset"},
                {&controller->GetNextBankTrigger(), "Next Bank"},
                {&controller->GetPrevBankTrigger(), "Previous Bank"}};
            for (int i = 0; i < 4; ++i)
            {
                // The command takes the message proxy by dereferencing it, so the proxy has to be
                // created before this loop.
                auto* command = new CMIDITriggerSetupDialogCommand(
                    *m_skinWidget, *triggers[i].first, *m_midiMessageProxy, triggers[i].second,
                    m_skinWidget->GetSkinData(), &m_skinWidget->GetRefreshRequestCommand());
                m_triggerSetupActions[i] = std::make_unique<DataModel::Objects::CAction>(command, true);
                // Gives names such as "Next Preset MIDI Settings...".
                const std::string name = std::string(triggers[i].second) + " MIDI Settings...";
                m_triggerSetupActions[i]->GetWritableActionInfo().SetName(name.c_str());
            }
        }
        if (IPresetsManager* manager = m_connections.GetPresetsManager())
        {
            // Kept so that the next change of record can remove the listener from this same
            // manager.
            m_presetsEventSource = manager;
            manager->GetPresetsEvent().AddListener(&m_presetInfoUpdater);
            // The event only tells of later changes, so the present preset is read once by hand.
            RefreshCurrentPresetInfo();
        }
        const bool saving = m_connections.GetOptions().presetSaving != 0;
        m_savePresetAsAction.SetEnabled(saving);
        m_saveAsUserDefaultAction.SetEnabled(saving);
        UpdateSavePresetEnabled();
        // Reverting needs a file to go back to, so the action is off while the current preset has
        // no path.
        m_revertPresetAction.SetEnabled(!GetPresetAbsolutePath().empty());

        // The pointer is read once into a local, so the test and the call see the same hook even
        // if another thread replaces it in between. The new record is already in place, so a hook
        // that asks the editor for its connections gets the right ones.
        if (PluginHostActionFactoriesHook hook = GetPluginHostActionFactoriesHook())
            hook(*this, m_skinWidget->GetSkinData(), m_hostedPluginChangedCommand);
        // Only a record with presets offers preset files to its skins.
        if (m_connections.GetPresetsManager() != nullptr)
            RegisterActionFactory("LoadPresetFile", m_loadPresetActionFactory.get(), false);

    }
    // The manual's action is there only when the data paths name a manual that
    // exists (without a record there is none).
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    std::error_code error;
    m_userManualAction.SetEnabled(paths != nullptr && paths->GetManualFile() != nullptr &&
                                  std::filesystem::is_regular_file(paths->GetManualFile(), error));
    // The name is fetched before the lock is taken, so the lock is held for the assignment only.
    const std::string skin = GetDefaultSkinFile();
    Core::CLockGuard guard(m_lock);
    m_skinFile = skin;
}

void CAudioPluginSkinGUI::OnHostedPluginChanged()
{
    NotifyStateChange();
}

// Settings windows ------------------------------------------------------------------------------------------------

namespace
{

// The copy separates the dialog from the live settings: edits stay in the values and reach the
// plug-in only after confirmation.
std::vector<CMIDICCSetting> SnapshotMIDICCSettings(const Core::IConstVector<IMIDICCSetting>& source)
{
    std::vector<CMIDICCSetting> copy;
    copy.reserve(static_cast<std::size_t>(source.GetCount()));
    for (int i = 0; i < source.GetCount(); ++i)
        copy.emplace_back(source.GetAt(i));
    return copy;
}

// Element by element, up to the smaller count, through the setters.
void ApplySettingsList(const std::vector<CMIDICCSetting>& source, Core::IVector<IMIDICCSetting>& target)
{
    // CopyMIDICCSettings works on collections of the interface type, so the plain vector is first
    // copied into one. The count must be set before elements are assigned by index.
    Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> view;
    view.GetVector().SetCount(static_cast<int>(source.size()), false);
    for (std::size_t i = 0; i < source.size(); ++i)
        view.GetVector()[static_cast<int>(i)] = source[i];
    CopyMIDICCSettings(view, target);
}

// A product "Foo" and the role "Global Settings" give "Foo Global Settings"; without a product or
// a name the role stands alone.
std::string SettingsWindowTitle(const DataModel::Objects::IConstProductInfo* product, const char* role)
{
    if (product == nullptr || product->GetName() == nullptr)
        return role;
    return std::string(product->GetName()) + " " + role;
}

} // namespace

// Works in three stages: snapshot the current settings into plain values, run the dialog on them,
// and write them back only if it was confirmed. It does nothing without a MIDI controller or a
// dialog.
void CAudioPluginSkinGUI::ShowPresetSettings(int page)
{
    IMIDIController* controller = m_connections.GetMIDIController();
    if (controller == nullptr)
        return;
    // A factory set on this editor takes precedence over the shared one. The local copy stays
    // usable even if the shared factory is replaced meanwhile.
    const PluginSettingsDialogFactory factory =
        m_settingsDialogFactory ? m_settingsDialogFactory : GetPluginSettingsDialogFactory();
    if (!factory)
        return;
    std::unique_ptr<IPluginSettingsDialog> dialog = factory();
    if (dialog == nullptr)
        return;
    Core::TIValue<bool>* useGlobalInput = m_connections.GetUseGlobalInputMappings();
    Core::TIValue<bool>* useGlobalOutput = m_connections.GetUseGlobalOutputMappings();
    CPluginSettingsValues values;
    values.inputSettings = SnapshotMIDICCSettings(std::as_const(*controller).GetInputCCSettings());
    values.outputSettings = SnapshotMIDICCSettings(std::as_const(*controller).GetOutputCCSettings());
    // When the record has no such switch, the value is left as it was constructed, and the write
    // after confirmation is skipped because it tests the same pointer.
    if (useGlobalInput != nullptr)
        values.useGlobalInputMappings = useGlobalInput->GetValue();
    if (useGlobalOutput != nullptr)
        values.useGlobalOutputMappings = useGlobalOutput->GetValue();
    values.sendMIDIForInputParams = std::as_const(*controller).IsMIDIOutForInputParamsEnabled();
    values.useGlobalSkin = GetUseDefaultSkin();
    values.skinFile = GetSkinFile();
    values.skinSelection = m_connections.GetOptions().skinSelection;
    values.page = page;
    values.title = SettingsWindowTitle(m_connections.GetProductInfo(), "Current Preset Settings");
    values.ccSource = m_midiMessageProxy.get();
    values.params = m_connections.GetInputParams();
    values.outputParams = m_connections.GetOutputParams();

    // The dialog works on a copy of the stored window layout, so the lock is not held while it is
    // open, which can be a long time.
    Serialization::CMemDataObject layout;
    {
        Core::CLockGuard guard(m_lock);
        m_presetSettingsWindowState.CopyTo(layout);
    }
    const bool confirmed = dialog->Run(m_skinWidget->GetNativeHandle(), values, layout);
    if (confirmed)
    {
        // With global mappings chosen, the controller is filled from the global settings and the
        // list edited in the dialog is ignored. Without global settings the edited list is used
        // even if the switch is on. Input and output are decided separately.
        IAudioPluginDefaultSettings* globals = m_connections.GetDefaultSettings();
        // The MIDI-enabled switch goes with the input mappings it belongs to.
        if (values.useGlobalInputMappings.value_or(false) && globals != nullptr)
        {
            globals->GetInputCCSettings(controller->GetInputCCSettings());
            controller->SetMIDIOutForInputParamsEnabled(globals->IsMIDIOutForInputParamsEnabled());
        }
        else
        {
            ApplySettingsList(values.inputSettings, controller->GetInputCCSettings());
            if (values.sendMIDIForInputParams.has_value())
                controller->SetMIDIOutForInputParamsEnabled(*values.sendMIDIForInputParams);
        }
        if (values.useGlobalOutputMappings.value_or(false) && globals != nullptr)
            globals->GetOutputCCSettings(controller->GetOutputCCSettings());
        else
            ApplySettingsList(values.outputSettings, controller->GetOutputCCSettings());
        if (useGlobalInput != nullptr && values.useGlobalInputMappings.has_value())
            useGlobalInput->SetValue(*values.useGlobalInputMappings);
        if (useGlobalOutput != nullptr && values.useGlobalOutputMappings.has_value())
            useGlobalOutput->SetValue(*values.useGlobalOutputMappings);

        const std::string global = GetDefaultSkinFile();
        // A dialog that returns no choice keeps the current one.
        const bool useGlobalSkin = values.useGlobalSkin.value_or(GetUseDefaultSkin());
        SetUseDefaultSkin(useGlobalSkin);
        // With the switch on and the global skin "a.skin", "a.skin" is wanted; with the switch on
        // but no global skin, or with the switch off, the file from the dialog is taken.
        const std::string wanted = useGlobalSkin && !global.empty() ? global : values.skinFile;
        // The comparison avoids a reload when the dialog was confirmed without changing the skin.
        if (wanted != GetSkinFile() && HasWindow())
        {
            SetSkinFile(wanted.c_str());
            LoadSkinWithFallback(false);
        }
        // The history step comes after all settings and the skin have been applied, so it records
        // the finished state, and listeners are notified only then.
        SetModified(true);
        RecordHistoryStep();
        m_stateChangedEvent.Notify();
        m_skinWidget->GetRefreshRequestCommand().Execute();
    }
    // Runs after a cancel as well, so the window layout is remembered either way. Clearing first
    // keeps old entries that the new layout lacks from surviving.
    Core::CLockGuard guard(m_lock);
    m_presetSettingsWindowState.Clear();
    layout.CopyTo(m_presetSettingsWindowState);
}

// Edits the defaults rather than the current preset: the values come from the global settings and
// go back there, and the controller's lists serve only to size the collections. Unlike the preset
// window, it can open without a controller.
void CAudioPluginSkinGUI::ShowGlobalSettings()
{
    IAudioPluginDefaultSettings* globals = m_connections.GetDefaultSettings();
    if (globals == nullptr)
        return;
    const PluginSettingsDialogFactory factory =
        m_settingsDialogFactory ? m_settingsDialogFactory : GetPluginSettingsDialogFactory();
    if (!factory)
        return;
    std::unique_ptr<IPluginSettingsDialog> dialog = factory();
    if (dialog == nullptr)
        return;
    CPluginSettingsValues values;
    {
        Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> list;
        // The collection gets the length of the controller's list before the global settings fill
        // it, so the window shows as many entries as the plug-in has.
        if (IMIDIController* controller = m_connections.GetMIDIController())
            list.GetVector().SetCount(std::as_const(*controller).GetInputCCSettings().GetCount(), false);
        globals->GetInputCCSettings(list);
        values.inputSettings = SnapshotMIDICCSettings(list);
    }
    {
        Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> list;
        // The output list is sized in the same way but from the output settings, whose count may
        // differ from the input's.
        if (IMIDIController* controller = m_connections.GetMIDIController())
            list.GetVector().SetCount(std::as_const(*controller).GetOutputCCSettings().GetCount(), false);
        globals->GetOutputCCSettings(list);
        values.outputSettings = SnapshotMIDICCSettings(list);
    }
    values.outputRefreshRate = globals->GetOutputRefreshRate();
    values.sendMIDIForInputParams = globals->IsMIDIOutForInputParamsEnabled();
    values.skinFile = GetDefaultSkinFile();
    values.skinSelection = m_connections.GetOptions().skinSelection;
    values.title = SettingsWindowTitle(m_connections.GetProductInfo(), "Global Settings");
    values.ccSource = m_midiMessageProxy.get();
    values.params = m_connections.GetInputParams();
    values.outputParams = m_connections.GetOutputParams();

    Serialization::CMemDataObject layout;
    {
        Core::CLockGuard guard(m_lock);
        m_globalSettingsWindowState.CopyTo(layout);
    }
    const bool confirmed = dialog->Run(m_skinWidget->GetNativeHandle(), values, layout);
    if (confirmed)
    {
        Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> input;
        Core::TDynamicCollection<CMIDICCSetting, IMIDICCSetting> output;
        // The setters take collections of the interface type, so the edited vectors are copied
        // into such collections, each sized before its elements are assigned.
        input.GetVector().SetCount(static_cast<int>(values.inputSettings.size()), false);
        for (std::size_t i = 0; i < values.inputSettings.size(); ++i)
            input.GetVector()[static_cast<int>(i)] = values.inputSettings[i];
        output.GetVector().SetCount(static_cast<int>(values.outputSettings.size()), false);
        for (std::size_t i = 0; i < values.outputSettings.size(); ++i)
            output.GetVector()[static_cast<int>(i)] = values.outputSettings[i];
        globals->SetInputCCSettings(input);
        globals->SetOutputCCSettings(output);
        globals->SetSkinFile(values.skinFile.c_str());
        // An optional value that the dialog left empty keeps the stored setting as it is.
        if (values.outputRefreshRate.has_value())
            globals->SetOutputRefreshRate(*values.outputRefreshRate);
        if (values.sendMIDIForInputParams.has_value())
            globals->SetMIDIOutForInputParamsEnabled(*values.sendMIDIForInputParams);
        // Saving comes after all the setters, so that what is stored includes every change from
        // the dialog.
        globals->Save();
        // The open editor changes only if it follows the default skin and that skin is now a
        // different file. A preset with a skin of its own is left alone and gets no history step.
        if (GetUseDefaultSkin() && values.skinFile != GetSkinFile() && HasWindow())
        {
            SetSkinFile(values.skinFile.c_str());
            LoadSkinWithFallback(false);
            SetModified(true);
            RecordHistoryStep();
        }
    }
    // As with the preset window, the layout is kept after a cancel too.
    Core::CLockGuard guard(m_lock);
    m_globalSettingsWindowState.Clear();
    layout.CopyTo(m_globalSettingsWindowState);
}

// These three wrappers take no arguments and fix the page number handed to the dialog: -1 here, 1
// for MIDI input and 2 for MIDI output. The numbers must agree with the dialog's own page order.
void CAudioPluginSkinGUI::ShowPresetSettingsDefault()
{
    ShowPresetSettings(-1);
}

void CAudioPluginSkinGUI::ShowPresetSettingsMidiInput()
{
    ShowPresetSettings(1);
}

void CAudioPluginSkinGUI::ShowPresetSettingsMidiOutput()
{
    ShowPresetSettings(2);
}

} // namespace Orvel::Audio::Plugin
