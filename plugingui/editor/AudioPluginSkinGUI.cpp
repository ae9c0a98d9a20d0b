/*
 * Decides which skin file a plug-in editor shows, at which zoom, and what follows when a load
 * fails. The setters store the wanted file and zoom under `m_lock`; LoadSkin reads them and either
 * keeps the built skin or unloads and rebuilds it, and LoadSkinWithFallback adds the error boxes
 * and the substitute files. Host zoom changes and reload requests share one posted update that
 * ends in LoadSkinWithFallback. Changes of the skin are counted, and a gesture's end, a committed
 * change or the timer tick turns the count into the modified mark. The lock covers member access,
 * while notifications, dialogs and builds run after it is released.
 */
#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <cmath>
#include <filesystem>

#include "core/files/FileMessages.h"
#include "core/files/ProgramPaths.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/dialogs/FileDialogs.h"
#include "platform/winui/api/winui.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "plugin/settings/AudioPluginFilePaths.h"

namespace Orvel::Audio::Plugin
{

namespace
{

// A skin file that did not load, and what the user is asked to do now.
std::string SkinLoadErrorText(const std::string& path, const char* now)
{
    // The overload with an error code keeps a path that can't be examined from throwing while an
    // error text is being made; such a path reads as not found.
    std::error_code error;
    return Core::FileMessage("load the skin file", path,
                             std::filesystem::exists(path, error) ? "it is no skin, or it is damaged"
                                                                  : "the file was not found",
                             now);
}

// True for a regular file; an empty path, a folder or a path whose query fails gives false instead
// of an exception.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Takes over a buffer allocated with new[] and frees it once its text is copied. Null gives an
// empty string, so callers can start with a null pointer and pass on whatever the call left there.
std::string TakeText(char* owned)
{
    std::string text = owned != nullptr ? owned : "";
    delete[] owned;
    return text;
}

} // namespace

// Construction ---------------------------------------------------------------------------------------

CAudioPluginSkinGUI::CAudioPluginSkinGUI()
    : m_skinWidget(std::make_unique<AppEngine::CGUISkinWidget>()),
      m_loadPresetAction(QueuedAction(&CAudioPluginSkinGUI::LoadPresetWithDialog)),
      m_nextPresetAction(QueuedAction(&CAudioPluginSkinGUI::LoadNextPreset)),
      m_previousPresetAction(QueuedAction(&CAudioPluginSkinGUI::LoadPreviousPreset)),
      m_revertPresetAction(QueuedAction(&CAudioPluginSkinGUI::RevertPreset)),
      m_mainMenuAction(QueuedAction(&CAudioPluginSkinGUI::OpenMainMenu)),
      m_presetsMenuAction(QueuedAction(&CAudioPluginSkinGUI::OpenPresetsMenu)),
      m_aboutAction(&m_skinWidget->GetThreadInvoker(), this, &CAudioPluginSkinGUI::DisplayAbout, nullptr, nullptr,
                    &m_skinWidget->GetSkinData()),
      m_userManualAction(&m_userManualCommand), m_checkForUpdatesAction(&m_webSiteCommand),
      m_legalInformationAction(&m_legalCommand), m_reloadSkinAction(&m_reloadSkinCommand)
{
    char* folder = nullptr;
    System::GetProgramDataFolder(&folder);
    m_dataFolder = TakeText(folder);

    // The listeners below are members of this object, so the destructor has to disconnect them
    // from the widget again.
    AppEngine::CGUISkinData& data = m_skinWidget->GetSkinData();
    data.GetModel().GetUndoStateChangedEvent().AddListener(&m_skinStateChangedCommand);
    // The start of a gesture sets the change count to zero and its end checks it, so a gesture
    // that changed nothing leaves the preset unmarked.
    data.GetCaptureEvent().AddListener(&m_changeCountResetCommand);
    data.GetReleaseEvent().AddListener(&m_modifiedCheckCommand);
    // Changes that no gesture surrounds mark the preset once the widget made a step of them.
    m_skinWidget->GetChangeCommittedEvent().AddListener(&m_modifiedCheckCommand);
    m_skinWidget->GetTopLevelChangedEvent().AddListener(&m_topLevelChangedCommand);
    // The editor state follows the window itself, also when its host destroys it
    // without Close.
    m_skinWidget->GetCreatedEvent().AddListener(&m_windowCreatedCommand);
    m_skinWidget->GetDestroyedEvent().AddListener(&m_windowDestroyedCommand);
    // A right click (or Ctrl+click) on the skin's background opens the main menu unless
    // the skin sets a right-click action of its own; the action stays ours.
    m_skinWidget->SetMenuCommand(&m_mainMenuAction);

    m_aboutAction.GetInfo().SetName("About");
    m_userManualAction.GetWritableActionInfo().SetName("User Manual");
    m_checkForUpdatesAction.GetWritableActionInfo().SetName("Check for Updates");
    m_legalInformationAction.GetWritableActionInfo().SetName("Legal Information");
    m_reloadSkinAction.GetWritableActionInfo().SetName("Reload Skin");

    // The main menu action has no display name.
    const std::pair<CQueuedAction*, const char*> queuedNames[] = {{&m_presetsMenuAction, "Presets"},
                                                                 {&m_loadPresetAction, "Load..."},
                                                                 {&m_nextPresetAction, "Next Preset"},
                                                                 {&m_previousPresetAction, "Previous Preset"},
                                                                 {&m_revertPresetAction, "Revert"}};
    for (const auto& [action, name] : queuedNames)
        action->GetInfo().SetName(name);
    const std::pair<DataModel::Objects::CAction*, const char*> names[] = {
        {&m_savePresetAction, "Save"},
        {&m_savePresetAsAction, "Save As..."},
        {&m_saveAsUserDefaultAction, "Save As User Default"},
        {&m_clearUserDefaultAction, "Clear User Default"},
        {&m_copyPresetAction, "Copy"},
        {&m_pastePresetAction, "Paste"},
        {&m_useGlobalControlSettingsAction, "Use Global Control Settings"},
        {&m_saveAsGlobalControlSettingsAction, "Save As Global Control Settings"},
        {&m_presetSettingsAction, "Preset Settings..."},
        {&m_globalSettingsAction, "Global Settings..."}};
    for (const auto& [action, name] : names)
        action->GetWritableActionInfo().SetName(name);
    // Nothing is loaded or changed yet, so there is nothing to revert to; SetModified decides
    // about "Revert" from here on.
    m_savePresetAction.SetEnabled(false);
    m_revertPresetAction.SetEnabled(false);
    m_loadPresetActionFactory.reset(MakeLoadPresetActionFactory(*this));
}

// The constructor's initialiser list calls this, so `m_skinWidget` must stay declared before the
// queued action members: members are built in declaration order, and the widget is dereferenced
// here.
CAudioPluginSkinGUI::CQueuedAction CAudioPluginSkinGUI::QueuedAction(void (CAudioPluginSkinGUI::*run)())
{
    return CQueuedAction(&m_skinWidget->GetThreadInvoker(), this, run, nullptr, nullptr, &m_skinWidget->GetSkinData());
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI()
{
    // The change listeners go first, so that nothing done during the teardown below counts as an
    // edit or asks for an undo step.
    AppEngine::CGUISkinData& data = m_skinWidget->GetSkinData();
    data.GetModel().GetUndoStateChangedEvent().Disconnect(&m_skinStateChangedCommand);
    data.GetCaptureEvent().Disconnect(&m_changeCountResetCommand);
    data.GetReleaseEvent().Disconnect(&m_modifiedCheckCommand);
    m_skinWidget->GetChangeCommittedEvent().Disconnect(&m_modifiedCheckCommand);
    m_skinWidget->GetTopLevelChangedEvent().Disconnect(&m_topLevelChangedCommand);
    SetConnections(nullptr);
    // The created and destroyed listeners are still connected here, so the editor's own window
    // bookkeeping can follow this last close; they are removed right after it.
    Close();
    m_skinWidget->GetCreatedEvent().Disconnect(&m_windowCreatedCommand);
    m_skinWidget->GetDestroyedEvent().Disconnect(&m_windowDestroyedCommand);
    m_skinWidget->UnloadSkin();
    // The widget goes before the custom objects are deleted, because LoadSkin put pointers to them
    // into the skin's model.
    m_skinWidget.reset();
    for (SCustomObject& object : m_customObjects)
        if (object.owned)
            delete object.object;
}

// Connections -------------------------------------------------------------------------------------------

// The skin's model -----------------------------------------------------------------------------------------

Core::IEventProvider& CAudioPluginSkinGUI::GetSkinModelEvent()
{
    return m_skinWidget->GetSkinData().GetModel().GetStateChangedEvent();
}

const Core::IConstCapture& CAudioPluginSkinGUI::GetEditCapture()
{
    return m_skinWidget->GetSkinData();
}

void CAudioPluginSkinGUI::OnSkinStateChanged()
{
    m_stateChangedEvent.Notify();
    NotifyUndo();
}

// Model objects count as well as a loaded skin, so the data can be had while the widget reports no
// loaded skin but its model is filled.
void* CAudioPluginSkinGUI::GetSkinData()
{
    return m_skinWidget->IsLoaded() || m_skinWidget->GetSkinData().GetModel().GetObjects() != nullptr
               ? static_cast<void*>(&m_skinWidget->GetSkinData())
               : nullptr;
}

// Custom application model --------------------------------------------------------------------------------

bool CAudioPluginSkinGUI::RegisterActionFactory(const char* typeName, AppEngine::ICustomActionFactory* factory,
                                                bool owned)
{
    return m_skinWidget->GetLoader().GetHandler().GetModelFactory().RegisterActionFactory(typeName, factory, owned);
}

// A null or empty name is ignored and a null value is stored as empty text. The value reaches the
// skin at the next full build, when LoadSkin hands over the attributes; a skin that is already
// built doesn't change.
void CAudioPluginSkinGUI::SetDefine(const char* name, const char* value)
{
    if (name == nullptr || name[0] == '\0')
        return;
    m_appModelAttributes.SetValue(name, value != nullptr ? value : "");
}

// Answers true also when a null name or object made it store nothing. With a non-zero `ownership`
// the editor deletes the object in its destructor, so the caller must not. The object enters the
// skin's model at the next full build.
bool CAudioPluginSkinGUI::AddCustomObject(const char* name, Runtime::IDynamicObject* object, int ownership)
{
    if (name != nullptr && object != nullptr)
        m_customObjects.push_back({name, object, ownership != 0});
    return true;
}

// Skin files and loading ------------------------------------------------------------------------------------

std::string CAudioPluginSkinGUI::GetFactoryDefaultSkinFile()
{
    char* path = nullptr;
    if (IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings())
        settings->GetDefaultSkinFile(path);
    return TakeText(path);
}

// Gives the global skin of the settings if that file exists, else the factory skin. Without
// settings the result is empty. Existence is all that is checked here: a damaged file is still
// returned, and LoadSkinWithFallback deals with it when the load fails.
std::string CAudioPluginSkinGUI::GetDefaultSkinFile()
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return {};
    char* path = nullptr;
    settings->GetSkinFile(path);
    std::string file = TakeText(path);
    return FileExists(file) ? file : GetFactoryDefaultSkinFile();
}

// A factor, not percent. With a skin zoom of 1.5 and a host zoom of 2.0 it gives 3.0 when the host
// is followed, which GetEffectiveZoom reports as 300, and 1.5 when neither follow flag is set.
double CAudioPluginSkinGUI::EffectiveZoomFactor() const
{
    Core::CLockGuard guard(m_lock);
    return m_followHostZoom || m_hostZoomAlwaysFollowed ? m_skinZoom * m_hostZoom : m_skinZoom;
}

double CAudioPluginSkinGUI::GetEffectiveZoom() const
{
    return EffectiveZoomFactor() * 100.0;
}

double CAudioPluginSkinGUI::GetSkinZoomPercent() const
{
    return GetSkinZoom() * 100.0;
}

void CAudioPluginSkinGUI::ShowErrorBox(const char* text)
{
    WinUi::MessageBoxA(m_skinWidget->GetNativeHandle(), text, "Load Skin Error",
                       WinUi::MB_OK | WinUi::MB_ICONERROR | WinUi::MB_TOPMOST);
}

// Repeats dialog and load until a skin loads (true) or the user cancels (false). Each choice is
// written to `m_skinFile` before it is tried, so after a failed choice and a cancel the member
// still names the failed file; the caller has to set it again.
bool CAudioPluginSkinGUI::ChooseSkinFile()
{
    // Every dialog, also the one after a failed load, starts on the skin file
    // the choice began with, when that file exists.
    const std::string starting = GetSkinFile();
    std::error_code error;
    const bool startingExists = !starting.empty() && std::filesystem::is_regular_file(starting, error);
    while (true)
    {
        GUI::Dialogs::CFileOpenDialog dialog;
        // The choice does not touch `m_useDefaultSkin`; the title tells the user which of the two
        // skins is being replaced.
        dialog.SetTitle(GetUseDefaultSkin() ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFilter("Skin Files (*.xml)", "*.xml");
        dialog.SetFileMustExist(true);
        if (startingExists)
            dialog.SetInitialFile(starting.c_str());
        char* chosen = nullptr;
        if (!dialog.Show(static_cast<GUI::IWidget*>(m_skinWidget.get()), &chosen))
        {
            delete[] chosen;
            return false;
        }
        SetSkinFile(TakeText(chosen).c_str());
        WinGdi::HWND__* parent = nullptr;
        {
            // Only the read of the parent is locked. LoadSkin and the error box below would
            // otherwise keep other threads waiting for as long as they run.
            Core::CLockGuard guard(m_lock);
            parent = m_parentWindow;
        }
        if (LoadSkin(parent, false))
            return true;
        ShowErrorBox(SkinLoadErrorText(GetSkinFile(), "Choose another skin file, or Cancel").c_str());
    }
}

// Makes the shown skin the global one. When the file equals what GetDefaultSkinFile resolves to,
// nothing is written. So a stored path whose file is missing survives the use of the factory skin,
// as both sides are then the factory path, while a global skin that exists but failed to load is
// replaced by the file that did.
void CAudioPluginSkinGUI::StoreGlobalSkin()
{
    IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
    if (settings == nullptr)
        return;
    const std::string file = GetSkinFile();
    if (file == GetDefaultSkinFile())
        return;
    settings->SetSkinFile(file.c_str());
    settings->Save();
}

// Tries the wanted file, then the user's choice, then the global skin, then the factory skin, and
// returns false when all of them failed. `keepStates` goes to each attempt made here, but the
// attempts inside ChooseSkinFile pass false.
bool CAudioPluginSkinGUI::LoadSkinWithFallback(bool keepStates)
{
    const std::string global = GetDefaultSkinFile();
    WinGdi::HWND__* parent = nullptr;
    bool wasDefault = false;
    {
        Core::CLockGuard guard(m_lock);
        // An empty or missing file silently turns into the global skin, and the flag goes with it
        // so that file and flag agree.
        if (m_skinFile.empty() || m_useDefaultSkin || !FileExists(m_skinFile))
        {
            m_skinFile = global;
            m_useDefaultSkin = true;
        }
        parent = m_parentWindow;
        wasDefault = m_useDefaultSkin;
    }
    bool loaded = LoadSkin(parent, keepStates);
    if (!loaded)
    {
        ShowErrorBox(
            SkinLoadErrorText(GetSkinFile(), "Choose another skin file, or Cancel for the default skin")
                .c_str());
        loaded = ChooseSkinFile();
    }
    // If the first attempt already was the global skin, a second try would just fail again, so
    // this step is left out. The file is set anew because the dialog may have left a failed choice
    // in `m_skinFile`.
    if (!loaded && !wasDefault)
    {
        {
            Core::CLockGuard guard(m_lock);
            m_useDefaultSkin = true;
            m_skinFile = global;
        }
        loaded = LoadSkin(parent, keepStates);
    }
    if (!loaded)
    {
        {
            Core::CLockGuard guard(m_lock);
            m_useDefaultSkin = true;
            m_skinFile = GetFactoryDefaultSkinFile();
        }
        loaded = LoadSkin(parent, keepStates);
        if (!loaded)
        {
            ShowErrorBox(Core::FileMessage("load the factory skin file", GetSkinFile(),
                                           "it is missing or damaged",
                                           "The editor stays empty; installing the program again "
                                           "restores the file")
                             .c_str());
            return false;
        }
    }
    // A skin that belongs to the current preset has the flag off and must not become the global
    // one.
    if (GetUseDefaultSkin())
        StoreGlobalSkin();
    return true;
}

// Brings `m_skinFile` at the effective zoom into the widget. If that pair is already loaded and no
// reload is forced, the skin is kept; otherwise it is unloaded and built again. With no window and
// a `parent`, the window is created too; a null `parent` loads the skin alone.
bool CAudioPluginSkinGUI::LoadSkin(WinGdi::HWND__* parent, bool keepStates)
{
    std::string file;
    bool forced = false;
    {
        Core::CLockGuard guard(m_lock);
        // While this is false OnSizeChanged just records that a change is due, so listeners aren't
        // told about sizes in the middle of a build. The end of this method sets it again, also
        // after a failure.
        m_skinReady = false;
        file = m_skinFile;
        forced = m_skinReloadForced;
    }
    const double zoom = EffectiveZoomFactor();
    bool result = false;
    const bool quick = !forced && m_skinWidget->IsSkinLoaded(file.c_str(), zoom);
    if (quick)
    {
        // With `keepStates` the states in the list are the ones to show, so they are applied to
        // the live skin. Without it the live skin is already right.
        if (keepStates && HasWindow())
            RestoreSkinStates();
        result = true;
    }
    else
    {
        {
            Core::CLockGuard guard(m_lock);
            // Cleared before the build and not after it, so that a reload asked for while the
            // build runs still forces the next one.
            m_skinReloadForced = false;
        }
        // The live state must be read before the unload below so that it carries over to the new
        // skin. With `keepStates` this is skipped, since saving would put the old skin's state in
        // the way of the stored ones.
        if (!keepStates && HasWindow())
            SaveCurrentSkinState(nullptr);
        m_skinWidget->UnloadSkin();
        ClearSkinObjects();
        bool hostZoomDefine = false;
        {
            Core::CLockGuard guard(m_lock);
            // The define is "1" once the host has sent a usable zoom and following it is optional.
            // When the host is always followed it is "0", even if the host sends factors.
            hostZoomDefine = m_hostZoomReceived && !m_hostZoomAlwaysFollowed;
        }
        m_appModelAttributes.SetValue("PLUGIN_HAS_HOST_ZOOM", hostZoomDefine ? "1" : "0");
        AppEngine::CSkinModelFactory& factory = m_skinWidget->GetLoader().GetHandler().GetModelFactory();
        {
            const std::unique_ptr<Core::IConstValueIterator<const char*>> names(
                m_appModelAttributes.CreateNamesIterator());
            const std::unique_ptr<Core::IConstValueIterator<const char*>> values(
                m_appModelAttributes.CreateValuesIterator());
            // Names and values come from two iterators that are advanced together, so a name and
            // its value are paired by position.
            for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
                factory.SetDefine(names->GetCurrent(), values->GetCurrent());
        }
        // What the skin uses of the editor is known once its document was read.
        if (m_skinWidget->PreParseSkinFile(file.c_str()) != nullptr)
        {
            AppEngine::ISkinModel& model = m_skinWidget->GetSkinData().GetSkinModel();
            ExposeGUIObjects(model, *model.GetRequiredObjects());
        }
        // The objects are added again at each full build, after the unload. Ownership stays with
        // the editor's list.
        for (const SCustomObject& object : m_customObjects)
            m_skinWidget->GetSkinData().GetModel().GetObjects()->AddObject(object.name.c_str(), object.object, 0);
        m_skinWidget->SetWindowScaleFactor(GetDisplayScale(parent));

        // The saved states go to the build; the list keeps a copy of the current one.
        std::list<std::unique_ptr<AppEngine::CModelState>> states;
        {
            Core::CLockGuard guard(m_lock);
            // The swap lets the build use the states without holding the lock. Meanwhile the list
            // holds a copy of the last one, so another thread that asks for the state still gets
            // the current one. A base and a "Preset" entry thus shrink to a single entry.
            states.swap(m_skinStates);
            if (!states.empty())
                CopyModelState(*states.back(), LastSkinState());
        }
        const AppEngine::CModelState* first = states.empty() ? nullptr : states.front().get();
        if (first != nullptr)
            OnSkinStateRestoring(*first);
        // Counted before the outcome is known, so failed builds are included.
        ++m_skinBuildCount;
        // The first state takes part in the build itself; a later one is applied over the finished
        // model, so where both set a value the later one wins.
        result = m_skinWidget->LoadSkinFile(file.c_str(), first, zoom);
        if (first != nullptr)
            OnSkinStateRestored(*first);
        if (result)
            for (auto it = std::next(states.begin()); !states.empty() && it != states.end(); ++it)
            {
                OnSkinStateRestoring(**it);
                m_skinWidget->RestoreModelState(**it);
                OnSkinStateRestored(**it);
            }
    }
    if (result && !HasWindow() && parent != nullptr)
    {
        // The skin was kept from an earlier load but has no window, and in that case
        // RestoreSkinStates would run its hooks alone. Passing true makes it apply the states
        // before the window appears.
        if (quick)
            RestoreSkinStates(true);
        GUI::CWidgetBase* adapter = GUI::GetOrCreateWidgetAdapter(parent);
        result = adapter != nullptr && m_skinWidget->Create(*adapter);
    }
    bool send = false;
    {
        Core::CLockGuard guard(m_lock);
        m_skinReady = true;
        // A size change held back during the build is sent now, once, however many there were.
        // Without a window it stays pending.
        send = m_sizeChangePending && HasWindow();
    }
    if (send)
        SendSizeChange();
    return result;
}

// Zoom --------------------------------------------------------------------------------------------------------

bool CAudioPluginSkinGUI::SetHostZoom(double factor)
{
    // A host may hand anything: a zero, negative or NaN factor would make the
    // skin unbuildable, so it is not taken.
    if (!std::isfinite(factor) || factor <= 0.0)
        return true;
    bool follow = false;
    {
        Core::CLockGuard guard(m_lock);
        // Set before the comparison, because a host that sends 1.0, the initial value, has still
        // shown that it has a zoom; PLUGIN_HAS_HOST_ZOOM depends on this.
        m_hostZoomReceived = true;
        if (factor == m_hostZoom)
            return true;
        m_hostZoom = factor;
        follow = m_followHostZoom || m_hostZoomAlwaysFollowed;
    }
    m_hostZoomChangedEvent.Notify();
    if (follow)
        QueueZoomUpdate();
    return true;
}

// Merges requests: while one update is posted, further calls return at once, and the posted one
// reads the newest zoom when it runs. Three quick zoom changes can so end in one rebuild. Without
// a window nothing is posted, as the next load reads the zoom anyway.
void CAudioPluginSkinGUI::QueueZoomUpdate()
{
    {
        Core::CLockGuard guard(m_lock);
        if (m_zoomUpdatePosted || !HasWindow())
            return;
        m_zoomUpdatePosted = true;
    }
    // Posted without the lock (see Post).
    if (!m_skinWidget->GetThreadInvoker().Post(&m_zoomUpdateCommand, false))
    {
        Core::CLockGuard guard(m_lock);
        // After a failed post no update will come to clear the flag, and leaving it set would
        // block all later requests.
        m_zoomUpdatePosted = false;
    }
}

void CAudioPluginSkinGUI::OnZoomUpdate()
{
    {
        Core::CLockGuard guard(m_lock);
        if (!m_zoomUpdatePosted)
            return;
        // Cleared before the load, so a zoom change that arrives during it can post another
        // update.
        m_zoomUpdatePosted = false;
    }
    LoadSkinWithFallback(false);
}

// Without a window the update isn't posted, but the flag stays set and the next LoadSkin does a
// full build.
void CAudioPluginSkinGUI::ReloadSkin()
{
    {
        Core::CLockGuard guard(m_lock);
        m_skinReloadForced = true;
    }
    QueueZoomUpdate();
}

// Size changes ---------------------------------------------------------------------------------------------

void CAudioPluginSkinGUI::OnSizeChanged()
{
    bool send = false;
    {
        Core::CLockGuard guard(m_lock);
        m_sizeChangePending = true;
        send = HasWindow() && m_skinReady;
    }
    if (send)
        SendSizeChange();
}

void CAudioPluginSkinGUI::SendSizeChange()
{
    {
        Core::CLockGuard guard(m_lock);
        // Cleared before the listeners run, so a size change that a listener causes is recorded
        // again and not lost.
        m_sizeChangePending = false;
    }
    m_sizeChangedEvent.Notify();
}

// Change counting -------------------------------------------------------------------------------------------

void CAudioPluginSkinGUI::OnChangeCounted()
{
    m_changeCounter.fetch_add(1);
    // The flag must be set before the wake. The other way round, a woken tick could find nothing
    // to do and rest again just before the flag is set.
    m_changePending.store(true);
    m_refreshRest.Wake();
}

void CAudioPluginSkinGUI::OnModifiedCheck()
{
    // The exchange comes first in the condition on purpose: it empties the counter even while a
    // preset loads, so changes made by the load are dropped and can't mark the preset later.
    // Changes counted during an undo or redo are used up in the same way.
    if (m_changeCounter.exchange(0) == 0 || m_presetLoading)
        return;
    // Changes an undo or redo hands back are not the user's.
    if (Serialization::IHistoryManager* history = m_connections.GetHistoryManager(); history != nullptr &&
                                                                                      history->IsRestoring())
        return;
    SetModified(true);
}

void CAudioPluginSkinGUI::OnRefreshTick()
{
    // During a long gesture the mark appears at the next tick instead of at the release. Outside a
    // gesture the flag is just cleared, as the release and the committed change run the check
    // themselves.
    if (m_changePending.exchange(false) && m_skinWidget->GetSkinData().IsCaptured())
        OnModifiedCheck();
    Core::ICommand* periodic = m_connections.GetPeriodicCommand();
    if (periodic != nullptr)
        periodic->Execute();
    // A periodic command that can't say whether it rests is taken to be working, which keeps the
    // tick running. The rest condition reads the change flag again because a change may have been
    // counted since the exchange above.
    const auto* periodicRest = dynamic_cast<const System::IRestingTimer*>(periodic);
    const bool periodicWorks = periodic != nullptr && (periodicRest == nullptr || !periodicRest->IsResting());
    m_refreshRest.RestUnless([&] { return periodicWorks || m_changePending.load(); });
}

// A call with the value already held does nothing, so listeners hear real flips alone. The file
// check and the event come after the lock is released, since a listener may call back into the
// getters.
void CAudioPluginSkinGUI::SetModified(bool changed)
{
    {
        Core::CLockGuard guard(m_lock);
        if (m_changedSincePresetLoaded == changed)
            return;
        m_changedSincePresetLoaded = changed;
    }
    // "Revert" offers itself once the preset's file exists and differs from the state.
    const std::string preset = GetPresetAbsolutePath();
    m_revertPresetAction.SetEnabled(changed && FileExists(preset));
    m_modifiedChangedEvent.Notify();
}

// Settings and observers --------------------------------------------------------------------------------------

void CAudioPluginSkinGUI::SetHostZoomAlwaysFollowed(bool followed)
{
    Core::CLockGuard guard(m_lock);
    m_hostZoomAlwaysFollowed = followed;
}

// Stores the factor and tells the listeners; no rebuild is queued here. Values that are not finite
// or not above 0 are ignored, since the factor goes straight into the skin build.
void CAudioPluginSkinGUI::SetSkinZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0.0)
        return;
    {
        Core::CLockGuard guard(m_lock);
        if (zoom == m_skinZoom)
            return;
        m_skinZoom = zoom;
    }
    m_skinZoomChangedEvent.Notify();
}

void CAudioPluginSkinGUI::SetFollowHostZoom(bool follow)
{
    {
        Core::CLockGuard guard(m_lock);
        if (follow == m_followHostZoom)
            return;
        m_followHostZoom = follow;
    }
    m_followHostZoomChangedEvent.Notify();
}

void CAudioPluginSkinGUI::SetUseDefaultSkin(bool useDefault)
{
    Core::CLockGuard guard(m_lock);
    m_useDefaultSkin = useDefault;
}

// Changes the wish, not the picture: the file is loaded by the next LoadSkin. Null is stored as an
// empty path, which LoadSkinWithFallback replaces with the global skin.
void CAudioPluginSkinGUI::SetSkinFile(const char* path)
{
    Core::CLockGuard guard(m_lock);
    m_skinFile = path != nullptr ? path : "";
}

void CAudioPluginSkinGUI::SetChangedSincePresetLoaded(bool changed)
{
    SetModified(changed);
}

bool CAudioPluginSkinGUI::GetUseDefaultSkin() const
{
    Core::CLockGuard guard(m_lock);
    return m_useDefaultSkin;
}

// Returns a copy made under the lock; a reference could change under the caller while another
// thread sets the file.
std::string CAudioPluginSkinGUI::GetSkinFile() const
{
    Core::CLockGuard guard(m_lock);
    return m_skinFile;
}

double CAudioPluginSkinGUI::GetSkinZoom() const
{
    Core::CLockGuard guard(m_lock);
    return m_skinZoom;
}

double CAudioPluginSkinGUI::GetHostZoom() const
{
    Core::CLockGuard guard(m_lock);
    return m_hostZoom;
}

bool CAudioPluginSkinGUI::GetFollowHostZoom() const
{
    Core::CLockGuard guard(m_lock);
    return m_followHostZoom;
}

bool CAudioPluginSkinGUI::IsHostZoomAlwaysFollowed() const
{
    Core::CLockGuard guard(m_lock);
    return m_hostZoomAlwaysFollowed;
}

bool CAudioPluginSkinGUI::GetChangedSincePresetLoaded() const
{
    Core::CLockGuard guard(m_lock);
    return m_changedSincePresetLoaded;
}

int CAudioPluginSkinGUI::GetSkinStatesCount() const
{
    Core::CLockGuard guard(m_lock);
    return static_cast<int>(m_skinStates.size());
}

// Counts from the oldest state, so with two entries index 1 is the current one. An index past the
// end leaves `target` as it was, and a negative one copies the first entry.
void CAudioPluginSkinGUI::CopySkinState(int index, AppEngine::CModelState& target) const
{
    Core::CLockGuard guard(m_lock);
    auto it = m_skinStates.begin();
    for (int i = 0; i < index && it != m_skinStates.end(); ++i)
        ++it;
    if (it != m_skinStates.end())
        CopyModelState(**it, target);
}

} // namespace Orvel::Audio::Plugin
