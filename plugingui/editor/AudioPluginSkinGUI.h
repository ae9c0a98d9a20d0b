#pragma once

// CAudioPluginSkinGUI: the editor of one plug-in instance. It owns the skin
// widget that shows the plug-in's skin inside a host window, chooses the skin
// (the global skin, the skin of the current preset, or the factory default
// when those fail) and its zoom (the user's zoom, times the host's when the
// host zoom is followed), keeps the state of the skin's model between
// openings, presets and undo steps (as the "GUI" object of the plug-in's
// state), and offers informational commands (about text, manual, legal
// folder, web pages) and the skin reload as actions.
//
// Threads: the GUI thread (the thread of the skin widget's window) runs Open,
// Close, the actions, the timers and every access to the skin. The plug-in
// may call Serialize, DeSerialize, SuspendSkinModel, ResumeSkinModel and
// SetHostZoom from any thread: they take `m_lock` only around reads and
// writes of members and hand everything that touches the skin to the
// window's thread. The lock is never held across a modal box, a file dialog
// or a wait for another thread.

#include "core/threads/CriticalSection.h"
#include "core/files/Folder.h"
#include "core/threads/EventProvider.h"
#include "core/objects/NamedAttributes.h"
#include "core/threads/ThreadInvoker.h"
#include "core/timers/TimerRest.h"
#include "datamodel/capture/links/Action.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugingui/editor/AsyncActionWrapper.h"
#include "plugin/midi/MIDICCMessage.h"
#include "plugingui/editor/PluginGUIInterfaces.h"
#include "plugingui/settings/PluginSettingsWindows.h"
#include "plugingui/editor/ThreadSafeEventProvider.h"
#include "skin/model/ModelServices.h"
#include "skin/model/ModelState.h"
#include "skinui/loader/GUISkinWidget.h"

namespace Orvel::GUI
{
class IMenu;
class CPopupMenu;
}

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Audio::Plugin
{

class IPreset;
class IPresetsManager;

// A skin file of the skin menus: the text shown and the absolute path.
struct SkinFile
{
    std::string name;
    std::string path;
};
using CSkinFolder = Core::Folder<SkinFile, SkinFile>;

// Appends the skin files of `folder` to `target` (".xml" files, case-sensitive,
// in title order, shown by their title with its first letter in upper case)
// and answers how many were found. With `exploreSubFolders`, each sub-folder
// (not its own sub-folders) is listed too: one holding two or more skins
// becomes a sub-folder of the target, one holding a single skin becomes a
// plain entry named after the sub-folder.
int ListSkinFolder(const std::string& folder, CSkinFolder& target, bool exploreSubFolders);

// The web site of the maker; a build setting (ORVEL_MAKER_WEB_SITE) with a
// neutral placeholder.
const char* GetMakerWebSite();

// A deep copy of a saved skin state: its values (through their own
// serialisation), its context and its flags of partial reading.
void CopyModelState(const AppEngine::CModelState& from, AppEngine::CModelState& to);

// The "skin" object of the GUI state: "version" 2 and the model state as "state".
class CSkinStateSerializer : public virtual Serialization::ISerializable
{
public:
    explicit CSkinStateSerializer(AppEngine::CModelState* state) : m_state(state) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // An object without "state" but with other data keeps the state; an empty
    // one clears it (false).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    AppEngine::CModelState* const m_state;
};

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI,
                            public virtual IPluginGUIPresetLoader,
                            public virtual System::IThreadInvoker
{
public:
    // A state read on another thread, carried to the GUI thread.
    struct CTempState
    {
        explicit CTempState(DataModel::Objects::ICustomPropertyInitFactory* factory) : state(factory) {}
        bool reload = false;
        AppEngine::CModelState state;
    };

    CAudioPluginSkinGUI();
    CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
    CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;
    // Disconnects, closes the window and destroys the skin widget.
    ~CAudioPluginSkinGUI() override;

    // IPluginGUI ---------------------------------------------------------------------------
    void SetConnections(const IPluginGUIConnections* connections) override;
    // A new window inside `parent` (the skin built at the effective zoom; true
    // even when every skin failed), or the existing one moved into it (the
    // skin kept). False without a parent.
    bool Open(WinGdi::HWND__* parent, void* unused) override;
    void SetVisible(bool visible) override;
    void SetPosition(const Core::C2DPoint& position) override;
    // Saves the skin's state, destroys the window; the skin model stays.
    void Close() override;
    // Factors that are not finite or not above 0 are ignored. Always true.
    bool SetHostZoom(double factor) override;
    void SetSize(const Core::C2DSize& size) override;
    Core::C2DSize GetWindowSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChangedEvent; }
    WinGdi::HWND__* GetNativeWindow() const override;
    Core::IEventProvider& GetStateChangedEvent() override { return m_stateChangedEvent; }
    // Fires with every change of the skin model's undoable state and of the
    // GUI's own settings (zoom, skin file), except while the history restores.
    Core::IEventProvider& GetUndoEvent() override { return m_undoEvent; }
    // The skin's data object: captured while a gesture on the skin is in progress.
    const Core::IConstCapture& GetEditCapture() override;
    Core::IEventProvider& GetSkinModelEvent() override;
    // The skin's data object (AppEngine::CGUISkinData) while a skin is loaded, else null.
    void* GetSkinData() override;
    void SuspendSkinModel() override;
    void ResumeSkinModel() override;

    // The GUI state ("version", "useDefault", "skinFile", "skinZoom",
    // "followHostZoom", "changedSincePresetLoaded", "skin"). Any thread; true.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    // ICustomAppModel: forwarded to the skin widget's model factory.
    bool RegisterActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory, bool owned) override;
    // Stored with the editor's attributes and handed to every skin as a define.
    void SetDefine(const char* name, const char* value) override;
    // ICustomPluginGUI
    bool AddCustomObject(const char* name, Runtime::IDynamicObject* object, int ownership) override;

    // IThreadInvoker: the thread of the skin widget's window; without a window
    // the caller's own thread is the target and posts fail.
    bool Invoke(Core::ICommand* command, bool deleteWhenDone) override;
    bool Post(Core::ICommand* command, bool deleteWhenDone) override;
    bool IsTargetThread() override;

    // Own operations ------------------------------------------------------------------------
    virtual const char* GetEmptyText() { return ""; }
    // The skinned about window when the product has an about skin that builds,
    // else an information box.
    virtual void DisplayAbout();
    virtual void OpenSkinsWebPage();
    virtual void OpenWebSite();
    virtual void OpenUserManual();
    virtual void OpenLegalInformation();
    // Called around each saved skin state applied to the skin's model.
    virtual void OnSkinStateRestoring(const AppEngine::CModelState&) {}
    virtual void OnSkinStateRestored(const AppEngine::CModelState& state);

    // The about text and its title ("About ..."), as the box shows them.
    std::string MakeAboutText(std::string& title);
    // Shows the about skin of the data folder as a modal window owned by the editor;
    // false when there is none or its window cannot open.
    bool ShowAboutWindow();
    // Loads `m_skinFile` into the window's parent with the fallbacks: the
    // global skin, the user's choice of file, the factory default skin.
    bool LoadSkinWithFallback(bool keepStates);
    bool LoadSkin(WinGdi::HWND__* parent, bool keepStates);
    std::string GetDefaultSkinFile();
    std::string GetFactoryDefaultSkinFile();
    // In percent.
    double GetEffectiveZoom() const;
    double GetSkinZoomPercent() const;
    // Queues a rebuild (or a re-zoom) of the skin on the window's thread.
    void QueueZoomUpdate();
    // The "Reload Skin" action: rebuilds even an unchanged skin.
    void ReloadSkin();

    // Settings (the plug-in host's editor sets these).
    void SetHostZoomAlwaysFollowed(bool followed);
    void SetStateExportFlag(bool flag) { m_stateExportFlag = flag; }
    void SetSkinZoom(double zoom);
    void SetFollowHostZoom(bool follow);
    void SetUseDefaultSkin(bool useDefault);
    void SetSkinFile(const char* path);
    void SetChangedSincePresetLoaded(bool changed);

    // Observers, for the skin objects, menus and tests.
    bool GetUseDefaultSkin() const;
    std::string GetSkinFile() const;
    double GetSkinZoom() const;
    double GetHostZoom() const;
    bool GetFollowHostZoom() const;
    bool IsHostZoomAlwaysFollowed() const;
    bool GetChangedSincePresetLoaded() const;
    const std::string& GetDataFolder() const { return m_dataFolder; }
    const CGUIConnections& GetConnections() const { return m_connections; }
    AppEngine::CGUISkinWidget& GetSkinWidget() { return *m_skinWidget; }
    const Core::CNamedAttributes& GetAppModelAttributes() const { return m_appModelAttributes; }
    // How many skin builds ran (a rebuild shows here; the quick path does not).
    int GetSkinBuildCount() const { return m_skinBuildCount; }
    // A copy of the saved skin states (last: the current one).
    int GetSkinStatesCount() const;
    void CopySkinState(int index, AppEngine::CModelState& target) const;

    Core::IEventProvider& GetFollowHostZoomChangedEvent() { return m_followHostZoomChangedEvent; }
    Core::IEventProvider& GetSkinZoomChangedEvent() { return m_skinZoomChangedEvent; }
    Core::IEventProvider& GetHostZoomChangedEvent() { return m_hostZoomChangedEvent; }
    Core::IEventProvider& GetZoomChangedEvent() { return m_zoomChangedEvent; }
    Core::IEventProvider& GetModifiedChangedEvent() { return m_modifiedChangedEvent; }

    DataModel::Objects::IConstAction& GetAboutAction() { return m_aboutAction; }
    DataModel::Objects::IConstAction& GetUserManualAction() { return m_userManualAction; }
    DataModel::Objects::IConstAction& GetCheckForUpdatesAction() { return m_checkForUpdatesAction; }
    DataModel::Objects::IConstAction& GetLegalInformationAction() { return m_legalInformationAction; }
    DataModel::Objects::IConstAction& GetReloadSkinAction() { return m_reloadSkinAction; }

    // Presets ------------------------------------------------------------------------------------
    // Loads a preset file inside the preset load frame (`context` null lets the
    // presets manager choose). False without a presets manager or when the load failed.
    bool LoadPresetFromFile(const char* path, const char* context, char** refusal) override;
    bool LoadPresetFromFile(const char* path, const char* context)
    {
        return LoadPresetFromFile(path, context, nullptr);
    }
    // LoadPresetFromFile, saying why a file did not load as every way of loading one
    // does ("Load...", the presets menu, the "LoadPresetFile" action, revert): an error
    // box over the editor and the same line on standard error.
    bool OpenPresetFile(const char* path, const char* context);
    // Takes the current preset's name and paths from the presets manager.
    void RefreshCurrentPresetInfo();
    // Queues an undo step to the window's thread (nothing without a window or history).
    void PostHistoryStep();
    // Records an undo step now; false without a history or while it undoes or redoes.
    bool RecordHistoryStep();
    // "Preset_" and the plug-in's identity.
    std::string GetPresetClipboardType() const;
    // The clipboard holds a preset of this plug-in (never waits for another program).
    bool IsPastePresetEnabled();
    // The commands behind the preset actions.
    void LoadPresetWithDialog();
    void LoadNextPreset();
    void LoadPreviousPreset();
    void RevertPreset();
    void SavePreset();
    void SavePresetAs();
    void SaveAsUserDefault();
    void ClearUserDefault();
    void CopyPreset();
    void PastePreset();
    void UseGlobalControlSettings();
    void SaveAsGlobalControlSettings();
    // The command of a preset entry of the presets menu (null: nothing).
    void ApplyPreset(IPreset* preset);

    std::string GetPresetName() const;
    std::string GetPresetSavePath() const;
    std::string GetPresetAbsolutePath() const;
    std::string GetPresetRelativePath() const;
    Core::IEventProvider& GetPresetNameChangedEvent() { return m_presetNameChangedEvent; }
    Core::IEventProvider& GetPresetPathChangedEvent() { return m_presetPathChangedEvent; }

    // These run on the window's thread after the input that started them, so that
    // a preset load never rebuilds the skin under the widget that asked for it.
    using CQueuedAction = DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI>;
    CQueuedAction& GetLoadPresetAction() { return m_loadPresetAction; }
    CQueuedAction& GetNextPresetAction() { return m_nextPresetAction; }
    CQueuedAction& GetPreviousPresetAction() { return m_previousPresetAction; }
    CQueuedAction& GetRevertPresetAction() { return m_revertPresetAction; }
    DataModel::Objects::CAction& GetSavePresetAction() { return m_savePresetAction; }
    DataModel::Objects::CAction& GetSavePresetAsAction() { return m_savePresetAsAction; }
    DataModel::Objects::CAction& GetSaveAsUserDefaultAction() { return m_saveAsUserDefaultAction; }
    DataModel::Objects::CAction& GetClearUserDefaultAction() { return m_clearUserDefaultAction; }
    DataModel::Objects::CAction& GetCopyPresetAction() { return m_copyPresetAction; }
    DataModel::Objects::CAction& GetPastePresetAction() { return m_pastePresetAction; }
    DataModel::Objects::CAction& GetUseGlobalControlSettingsAction() { return m_useGlobalControlSettingsAction; }
    DataModel::Objects::CAction& GetSaveAsGlobalControlSettingsAction()
    {
        return m_saveAsGlobalControlSettingsAction;
    }

    // Menus ---------------------------------------------------------------------------------------
    // The skin entries of one opening of the main menu.
    struct CMainMenuActions
    {
        explicit CMainMenuActions(CAudioPluginSkinGUI& gui);
        Core::TCommand<CAudioPluginSkinGUI> chooseCommand;
        Core::TCommand<CAudioPluginSkinGUI> saveAsGlobalCommand;
        Core::TCommand<CAudioPluginSkinGUI> useGlobalCommand;
        DataModel::Objects::CAction choose;
        DataModel::Objects::CAction saveAsGlobal;
        DataModel::Objects::CAction useGlobal;
    };
    // Fills `menu` with the presets, the program-change and navigation
    // sub-menus and the preset commands.
    void BuildPresetsMenu(GUI::IMenu& menu);
    int AppendPresetFolder(GUI::IMenu& menu, const Core::IFolder<int>& folder,
                           const Core::IConstVector<IPreset>& presets, int bank, int program, int firstIndex,
                           int currentIndex);
    int AppendPresetFolderContent(GUI::IMenu& menu, const Core::IFolder<int>& folder,
                                  const Core::IConstVector<IPreset>& presets, int bank, int program,
                                  int firstIndex, int currentIndex, bool banks);
    int AppendSkinFolderTree(GUI::IMenu& menu, const CSkinFolder& folder);
    // Fills the main menu; `actions` must live as long as the menu.
    void BuildMainMenu(GUI::IMenu& menu, CMainMenuActions& actions);
    // Build, show at the mouse position, run the choice.
    virtual void OpenMainMenu();
    void OpenPresetsMenu();
    bool LoadSkinForPreset(const char* path);
    void ChooseSkinForPreset();
    void UseGlobalSkin();
    void SaveAsGlobalSkin();
    void SetGlobalSkinFile(const char* path);
    void SetProgramChangeChannel(int channel);
    void ToggleSendBankSelect();
    void ToggleSendProgramChange();
    // Settings windows: the current preset's (page -1: as last shown, 1 the
    // MIDI input page, 2 the MIDI output page) and the global one. Modal.
    void ShowPresetSettings(int page);
    void ShowGlobalSettings();
    // The dialogs of this editor (empty: the process-wide factory).
    void SetSettingsDialogFactory(PluginSettingsDialogFactory factory) { m_settingsDialogFactory = std::move(factory); }
    // The layouts saved when the windows last closed.
    const Serialization::CMemDataObject& GetPresetSettingsWindowState() const { return m_presetSettingsWindowState; }
    const Serialization::CMemDataObject& GetGlobalSettingsWindowState() const { return m_globalSettingsWindowState; }
    DataModel::Objects::CAction& GetPresetSettingsAction() { return m_presetSettingsAction; }
    DataModel::Objects::CAction& GetGlobalSettingsAction() { return m_globalSettingsAction; }

    // The factory of "LoadPresetFile" actions; it makes none without a presets manager.
    AppEngine::ICustomActionFactory& GetLoadPresetActionFactory() { return *m_loadPresetActionFactory; }

    // Objects made for one skin and kept until the next (learners, setup commands).
    class CSkinObject
    {
    public:
        virtual ~CSkinObject() = default;
    };
    // Registers what the skin uses of the editor, and the plug-in's state, in its model.
    void ExposeGUIObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used);
    void ClearSkinObjects();
    // The preset path values written by a skin.
    void SetCurrentPresetAbsolutePath(const char* path);
    void SetCurrentPresetPath(const char* path);

    // Connections: what SetConnections made.
    DataModel::Objects::IConstAction* GetUndoAction() { return m_undoAction.get(); }
    DataModel::Objects::IConstAction* GetRedoAction() { return m_redoAction.get(); }
    const IConstMIDICCMessage* GetMIDIMessageProxy() const { return m_midiMessageProxy.get(); }
    // 0 next preset, 1 previous preset, 2 next bank, 3 previous bank; null without a MIDI controller.
    DataModel::Objects::CAction* GetTriggerSetupAction(int index) { return m_triggerSetupActions[index].get(); }

    // Setters of the skin's values and of the plug-in host's editor.
    // Percent, held to the value's range (70 to 200) and, with a window, to the
    // largest zoom at which the window fits its monitor's work area (70 at least).
    void SetSkinZoomPercent(double percent);
    // That largest zoom, in whole percents (200 without a window).
    double GetFittingSkinZoomPercent() const;
    void SetFollowHostZoomValue(bool on);
    void SetSkinFilePath(const char* path);
    void SetPresetSkinFile(const char* path);

    CQueuedAction& GetMainMenuAction() { return m_mainMenuAction; }
    CQueuedAction& GetPresetsMenuAction() { return m_presetsMenuAction; }

protected:
    // The GUI state: writing and reading on the GUI thread (or without a window).
    virtual void SerializeGUIState(Serialization::IWriteDataStream& out) const;
    virtual void ApplyGUIState(const Serialization::IReadDataStream& in);
    virtual void DoSuspendSkinModel();
    virtual void DoResumeSkinModel();
    // True when the skin must be rebuilt; touches neither the window nor the skin.
    bool ReadGUIState(const Serialization::IReadDataStream& in);

private:
    class CTempStateCommand;
    class CStateCaptureCommand;

    bool HasWindow() const;
    double EffectiveZoomFactor() const;
    // Drops every entry but the last (adding one when empty); under the lock.
    AppEngine::CModelState& KeepLastSkinState();
    AppEngine::CModelState& LastSkinState();
    // Adjusts the list of saved states for a state of the context.
    void AdjustSkinStates(const Core::IConstNamedAttributes* context);
    // Applies the saved states to the skin in order and keeps only the last;
    // without a window (and unless `apply`) only the two hooks run for each.
    void RestoreSkinStates(bool apply = false);
    void ApplyTempState(CTempState& temp);
    void SaveCurrentSkinState(const Core::IConstNamedAttributes* context);
    std::string EncodeSkinPath(const std::string& path) const;
    std::string DecodeSkinPath(const std::string& path) const;
    void SetModified(bool changed);
    void ShowErrorBox(const char* text);
    bool ChooseSkinFile();
    void StoreGlobalSkin();

    // Listeners and timers.
    void OnSizeChanged();
    void SendSizeChange();
    void OnZoomUpdate();
    void OnWindowCreated();
    void OnWindowDestroyed();
    void OnTopLevelChanged();
    void OnRefreshTick();
    void OnSkinStateChanged();
    // Tells the plug-in that an undo step is due, unless the history is restoring.
    void NotifyUndo();
    void OnChangeCounted();
    void OnChangeCountReset() { m_changeCounter.store(0); }
    void OnModifiedCheck();

    mutable System::CCriticalSection m_lock;

    bool m_useDefaultSkin = true;
    std::string m_skinFile;
    double m_skinZoom = 1.0;
    bool m_followHostZoom = true;
    double m_hostZoom = 1.0;
    bool m_hostZoomAlwaysFollowed = false;
    bool m_hostZoomReceived = false;
    std::string m_dataFolder;

    Core::CEventProvider m_sizeChangedEvent;
    Core::CEventProvider m_stateChangedEvent;
    Core::CEventProvider m_undoEvent;
    std::atomic<bool> m_changePending{false};
    std::atomic<int> m_changeCounter{0};
    bool m_changedSincePresetLoaded = false;
    bool m_presetLoading = false;
    bool m_sizeChangePending = false;
    bool m_skinReady = true;
    bool m_zoomUpdatePosted = false;
    bool m_skinReloadForced = false;
    bool m_stateExportFlag = false;
    WinGdi::HWND__* m_parentWindow = nullptr;
    int m_skinBuildCount = 0;
    bool m_refreshTimerRunning = false;

    std::unique_ptr<AppEngine::CGUISkinWidget> m_skinWidget;
    // Saved states of the skin's model: one entry, or a base entry and one of
    // the "Preset" context; the last is the current one.
    std::list<std::unique_ptr<AppEngine::CModelState>> m_skinStates;
    CGUIConnections m_connections;
    Core::CNamedAttributes m_appModelAttributes;
    struct SCustomObject
    {
        std::string name;
        Runtime::IDynamicObject* object;
        bool owned;
    };
    std::list<SCustomObject> m_customObjects;

    DataModel::CThreadSafeEventProvider m_followHostZoomChangedEvent{this};
    DataModel::CThreadSafeEventProvider m_skinZoomChangedEvent{this};
    Core::CEventProvider m_hostZoomChangedEvent;
    AppEngine::CEventProviderMux m_zoomChangedEvent{m_skinZoomChangedEvent, m_hostZoomChangedEvent};
    DataModel::CThreadSafeEventProvider m_modifiedChangedEvent{this};

    Core::TCommand<CAudioPluginSkinGUI> m_sizeChangedCommand{this, &CAudioPluginSkinGUI::OnSizeChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_zoomUpdateCommand{this, &CAudioPluginSkinGUI::OnZoomUpdate};
    Core::TCommand<CAudioPluginSkinGUI> m_skinStateChangedCommand{this, &CAudioPluginSkinGUI::OnSkinStateChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_changeCountCommand{this, &CAudioPluginSkinGUI::OnChangeCounted};
    Core::TCommand<CAudioPluginSkinGUI> m_changeCountResetCommand{this, &CAudioPluginSkinGUI::OnChangeCountReset};
    Core::TCommand<CAudioPluginSkinGUI> m_modifiedCheckCommand{this, &CAudioPluginSkinGUI::OnModifiedCheck};
    // The tick rests on the skin's serializer while no change waits for the modified mark and the
    // model's own tick has nothing to do; a counted change wakes it.
    System::CTimerRest m_refreshRest{m_skinWidget->GetTimerSerializer()};
    System::TRestingTimerCommand<CAudioPluginSkinGUI> m_refreshTickCommand{*this, &CAudioPluginSkinGUI::OnRefreshTick,
                                                                           m_refreshRest};
    Core::TCommand<CAudioPluginSkinGUI> m_suspendCommand{this, &CAudioPluginSkinGUI::DoSuspendSkinModel};
    Core::TCommand<CAudioPluginSkinGUI> m_resumeCommand{this, &CAudioPluginSkinGUI::DoResumeSkinModel};
    Core::TCommand<CAudioPluginSkinGUI> m_topLevelChangedCommand{this, &CAudioPluginSkinGUI::OnTopLevelChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_windowCreatedCommand{this, &CAudioPluginSkinGUI::OnWindowCreated};
    Core::TCommand<CAudioPluginSkinGUI> m_windowDestroyedCommand{this, &CAudioPluginSkinGUI::OnWindowDestroyed};

    void ClearInputUseGlobal();
    void ClearOutputUseGlobal();
    const char* GetPresetNameText() const;
    const char* GetPresetAbsolutePathText() const;
    const char* GetPresetRelativePathText() const;
    const char* GetSkinFileText() const;
    std::vector<std::unique_ptr<CSkinObject>> m_skinObjects;
    Core::TCommand<CAudioPluginSkinGUI> m_clearInputUseGlobalCommand{this, &CAudioPluginSkinGUI::ClearInputUseGlobal};
    Core::TCommand<CAudioPluginSkinGUI> m_clearOutputUseGlobalCommand{this,
                                                                     &CAudioPluginSkinGUI::ClearOutputUseGlobal};
    class CLoadPresetAction;
    class CLoadPresetActionFactory;
    static AppEngine::ICustomActionFactory* MakeLoadPresetActionFactory(CAudioPluginSkinGUI& gui);
    void DoSetConnections(const IPluginGUIConnections* connections);
    void OnHostedPluginChanged();
    void ShowPresetSettingsDefault();
    void ShowPresetSettingsMidiInput();
    void ShowPresetSettingsMidiOutput();
    void AppendProgramChangeMenu(GUI::IMenu& menu, Core::TIValue<int>& channelValue);
    Core::C2DPoint MenuPosition() const;
    void MarkChangedSincePresetLoaded();
    void LoadSkinForPresetEntry(const char* path) { LoadSkinForPreset(path); }

    std::unique_ptr<DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager>> m_undoAction;
    std::unique_ptr<DataModel::Objects::TConstAsyncActionWrapper<Serialization::IHistoryManager>> m_redoAction;
    std::unique_ptr<CConstMIDICCMessageTimerProxy> m_midiMessageProxy;
    int m_menuDepth = 0;
    std::vector<std::unique_ptr<DataModel::Objects::IConstAction>> m_retiredActions;
    // The setup windows of the preset and bank triggers ("Next Preset MIDI Settings..." ...), with a MIDI controller.
    std::unique_ptr<DataModel::Objects::CAction> m_triggerSetupActions[4];
    Core::TCommand<CAudioPluginSkinGUI> m_presetSettingsMidiInputCommand{
        this, &CAudioPluginSkinGUI::ShowPresetSettingsMidiInput};
    Core::TCommand<CAudioPluginSkinGUI> m_presetSettingsMidiOutputCommand{
        this, &CAudioPluginSkinGUI::ShowPresetSettingsMidiOutput};
    // Shows a built menu at the mouse position; the retired actions go once no menu is shown.
    void TrackMenu(GUI::CPopupMenu& menu);
    std::unique_ptr<AppEngine::ICustomActionFactory> m_loadPresetActionFactory;
    CSkinFolder m_menuSkinFolders[2];
    PluginSettingsDialogFactory m_settingsDialogFactory;
    Serialization::CMemDataObject m_presetSettingsWindowState;
    Serialization::CMemDataObject m_globalSettingsWindowState;
    Core::TCommand<CAudioPluginSkinGUI> m_hostedPluginChangedCommand{this, &CAudioPluginSkinGUI::OnHostedPluginChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_presetSettingsCommand{this, &CAudioPluginSkinGUI::ShowPresetSettingsDefault};
    Core::TCommand<CAudioPluginSkinGUI> m_globalSettingsCommand{this, &CAudioPluginSkinGUI::ShowGlobalSettings};
    DataModel::Objects::CAction m_presetSettingsAction{&m_presetSettingsCommand};
    DataModel::Objects::CAction m_globalSettingsAction{&m_globalSettingsCommand};

    // Presets.
    std::string m_presetName;
    std::string m_presetSavePath;
    std::string m_presetAbsolutePath;
    std::string m_presetRelativePath;
    Core::CEventProvider m_presetNameChangedEvent;
    Core::CEventProvider m_presetPathChangedEvent;
    IPresetsManager* m_presetsEventSource = nullptr;
    void OnPresetsChanged();
    void RunPresetInfoRefresh();
    void NotifyStateChange();
    // The preset load frame around `load`; false without a presets manager.
    template <class Load>
    bool RunPresetLoadFrame(Load&& load);
    // Saves the state to `path` without the changed mark (the mark comes back, and a
    // box says so, when the save fails). Needs the presets manager.
    bool SavePresetUnmarked(const char* path);
    // A preset file error in a box over the editor and on standard error.
    void SayPresetError(const std::string& text, const char* title);
    void UpdateSavePresetEnabled();
    Core::TCommand<CAudioPluginSkinGUI> m_presetInfoUpdater{this, &CAudioPluginSkinGUI::OnPresetsChanged};
    Core::TCommand<CAudioPluginSkinGUI> m_presetInfoRefreshCommand{this,
                                                                  &CAudioPluginSkinGUI::RunPresetInfoRefresh};
    Core::TCommand<CAudioPluginSkinGUI> m_recordHistoryCommand{this, &CAudioPluginSkinGUI::RunRecordHistoryStep};
    void RunRecordHistoryStep() { RecordHistoryStep(); }
    std::atomic<bool> m_presetInfoRefreshPosted{false};

    Core::TCommand<CAudioPluginSkinGUI> m_savePresetCommand{this, &CAudioPluginSkinGUI::SavePreset};
    Core::TCommand<CAudioPluginSkinGUI> m_savePresetAsCommand{this, &CAudioPluginSkinGUI::SavePresetAs};
    Core::TCommand<CAudioPluginSkinGUI> m_saveAsUserDefaultCommand{this, &CAudioPluginSkinGUI::SaveAsUserDefault};
    Core::TCommand<CAudioPluginSkinGUI> m_clearUserDefaultCommand{this, &CAudioPluginSkinGUI::ClearUserDefault};
    Core::TCommand<CAudioPluginSkinGUI> m_copyPresetCommand{this, &CAudioPluginSkinGUI::CopyPreset};
    Core::TCommand<CAudioPluginSkinGUI> m_pastePresetCommand{this, &CAudioPluginSkinGUI::PastePreset};
    Core::TCommand<CAudioPluginSkinGUI> m_useGlobalControlSettingsCommand{
        this, &CAudioPluginSkinGUI::UseGlobalControlSettings};
    Core::TCommand<CAudioPluginSkinGUI> m_saveAsGlobalControlSettingsCommand{
        this, &CAudioPluginSkinGUI::SaveAsGlobalControlSettings};
    // An action whose run is posted to the window's thread, the skin's gesture kept
    // captured while it waits.
    CQueuedAction QueuedAction(void (CAudioPluginSkinGUI::*run)());
    // The display scale of the skin widget's window, else of `parent` (may be null), else 1.
    double GetDisplayScale(WinGdi::HWND__* parent) const;
    CQueuedAction m_loadPresetAction;
    CQueuedAction m_nextPresetAction;
    CQueuedAction m_previousPresetAction;
    CQueuedAction m_revertPresetAction;
    DataModel::Objects::CAction m_savePresetAction{&m_savePresetCommand};
    DataModel::Objects::CAction m_savePresetAsAction{&m_savePresetAsCommand};
    DataModel::Objects::CAction m_saveAsUserDefaultAction{&m_saveAsUserDefaultCommand};
    DataModel::Objects::CAction m_clearUserDefaultAction{&m_clearUserDefaultCommand};
    DataModel::Objects::CAction m_copyPresetAction{&m_copyPresetCommand};
    DataModel::Objects::CAction m_pastePresetAction{&m_pastePresetCommand};
    DataModel::Objects::CAction m_useGlobalControlSettingsAction{&m_useGlobalControlSettingsCommand};
    DataModel::Objects::CAction m_saveAsGlobalControlSettingsAction{&m_saveAsGlobalControlSettingsCommand};
    CQueuedAction m_mainMenuAction;
    CQueuedAction m_presetsMenuAction;

    DataModel::Objects::TConstAsyncActionWrapper<CAudioPluginSkinGUI> m_aboutAction;
    DataModel::Objects::CAction m_userManualAction;
    DataModel::Objects::CAction m_checkForUpdatesAction;
    DataModel::Objects::CAction m_legalInformationAction;
    DataModel::Objects::CAction m_reloadSkinAction;
    Core::TCommand<CAudioPluginSkinGUI> m_userManualCommand{this, &CAudioPluginSkinGUI::OpenUserManual};
    Core::TCommand<CAudioPluginSkinGUI> m_webSiteCommand{this, &CAudioPluginSkinGUI::OpenWebSite};
    Core::TCommand<CAudioPluginSkinGUI> m_legalCommand{this, &CAudioPluginSkinGUI::OpenLegalInformation};
    Core::TCommand<CAudioPluginSkinGUI> m_reloadSkinCommand{this, &CAudioPluginSkinGUI::ReloadSkin};
};

} // namespace Orvel::Audio::Plugin
