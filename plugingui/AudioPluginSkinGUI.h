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

#include "core/CriticalSection.h"
#include "core/EventProvider.h"
#include "core/NamedAttributes.h"
#include "core/ThreadInvoker.h"
#include "datamodel/capture/Action.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugingui/AsyncActionWrapper.h"
#include "plugingui/PluginGUIInterfaces.h"
#include "plugingui/ThreadSafeEventProvider.h"
#include "skin/model/ModelServices.h"
#include "skin/model/ModelState.h"
#include "skinui/GUISkinWidget.h"

#include <atomic>
#include <list>
#include <memory>
#include <string>

namespace Orvel::Audio::Plugin
{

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

class CAudioPluginSkinGUI : public virtual ICustomPluginGUI, public virtual System::IThreadInvoker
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
    void OnSkinStateChanged() { m_stateChangedEvent.Notify(); }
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
    Core::TCommand<CAudioPluginSkinGUI> m_refreshTickCommand{this, &CAudioPluginSkinGUI::OnRefreshTick};
    Core::TCommand<CAudioPluginSkinGUI> m_suspendCommand{this, &CAudioPluginSkinGUI::DoSuspendSkinModel};
    Core::TCommand<CAudioPluginSkinGUI> m_resumeCommand{this, &CAudioPluginSkinGUI::DoResumeSkinModel};
    Core::TCommand<CAudioPluginSkinGUI> m_topLevelChangedCommand{this, &CAudioPluginSkinGUI::OnTopLevelChanged};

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
