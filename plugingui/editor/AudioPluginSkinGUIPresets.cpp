// The editor's preset commands: loading, stepping, reverting, saving, the user
// default, copy and paste through the object clipboard, the MIDI control
// settings shared with the global settings, and what the editor knows of the
// current preset (its name and paths, and whether it was changed since loaded).

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <filesystem>

#include "gui/dialogs/FileDialogs.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/messages/WindowHelpers.h"
#include "platform/winui/api/winui.h"
#include "plugin/history/IncrementalHistoryManager.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/settings/AudioPluginDefaultSettings.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "datamodel/description/FilterProductInfo.h"
#include "plugin/interfaces/PresetsManager.h"
#include "core/files/FileMessages.h"
#include "serialization/ObjectClipboard.h"

namespace Orvel::Audio::Plugin
{

namespace
{

// Takes ownership of a text allocated with new[] and returns a copy. Null gives an empty string,
// and delete[] on null does nothing. The argument must not be used after the call.
std::string TakePresetText(char* owned)
{
    std::string text = owned != nullptr ? owned : "";
    delete[] owned;
    return text;
}

bool PresetFileExists(const std::string& path)
{
    // With an error_code the lookup does not throw; a path that cannot be examined counts as no
    // file.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Makes `path` relative to `folder` when it lies under it.
bool MakePresetPathRelative(const std::string& folder, std::string& path)
{
    if (folder.empty())
        return false;
    // The closing slash keeps a folder from matching a longer neighbour: "/p/user" must not claim
    // "/p/user2/a.preset". With the prefix "/p/user/" of 8 characters, "/p/user/Bass/a.preset"
    // becomes "Bass/a.preset".
    std::string prefix = folder;
    if (prefix.back() != '/')
        prefix += '/';
    // A path no longer than the prefix is the folder itself or something shorter, and cutting it
    // would leave nothing. On failure `path` is untouched, which lets the caller try the next
    // folder with the same string.
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    path.erase(0, prefix.size());
    return true;
}

std::string JoinPresetPath(const std::string& folder, const std::string& name)
{
    // An empty folder gives the bare name; adding a slash would turn it into a path at the root.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void ShowPresetError(WinUi::HWND owner, const char* text, const char* title)
{
    WinUi::MessageBoxA(owner, text, title, WinUi::MB_OK | WinUi::MB_ICONERROR | WinUi::MB_TOPMOST);
}

constexpr char kLoadErrorTitle[] = "Load Preset Error";

} // namespace

// The preset load frame -------------------------------------------------------------------------------

void CAudioPluginSkinGUI::NotifyStateChange()
{
    // The counter and the pending flag are raised before the refresh is requested, so that whoever
    // serves the request already finds them set.
    m_changeCounter.fetch_add(1);
    m_changePending.store(true);
    m_skinWidget->GetRefreshRequestCommand().Execute();
    m_stateChangedEvent.Notify();
}

// The flag is cleared before the load, so that the changes the load makes
// never mark the preset; a load that fails gives the previous flag back, since
// the state the user saw has not been replaced.
template <class Load>
bool CAudioPluginSkinGUI::RunPresetLoadFrame(Load&& load)
{
    // This test also covers the callers that fetch the manager without checking it: their `load`
    // is not run when there is none.
    if (m_connections.GetPresetsManager() == nullptr)
        return false;
    // Must be read before the flag is cleared on the next line, or a failed load could not give it
    // back.
    const bool wasModified = GetChangedSincePresetLoaded();
    SetModified(false);
    {
        Core::CLockGuard guard(m_lock);
        m_presetLoading = true;
    }
    AppEngine::CGUISkinData& data = m_skinWidget->GetSkinData();
    // The skin data stays captured over the load and the notification after it, and is released
    // once the change counter has been reset.
    data.Capture();
    const bool result = load();
    NotifyStateChange();
    // Takes back the count NotifyStateChange has just added, along with changes counted during the
    // load. The pending flag stays set, so the refresh still happens.
    m_changeCounter.exchange(0);
    data.Release();
    {
        Core::CLockGuard guard(m_lock);
        m_presetLoading = false;
    }
    // A successful load leaves the preset unmarked, and a failed one on an unmarked preset has
    // nothing to restore. Only a failure with earlier changes sets the mark again.
    if (!result && wasModified)
        SetModified(true);
    return result;
}

bool CAudioPluginSkinGUI::LoadPresetFromFile(const char* path, const char* context, char** refusal)
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    // A copy, because the load can replace the current preset's texts, and `path` may point into
    // one of them.
    const std::string file = path != nullptr ? path : "";
    // Set to null up front, so that a caller can take the text even when the frame returns early
    // and the manager never gets to write it.
    if (refusal != nullptr)
        *refusal = nullptr;
    return RunPresetLoadFrame([&] { return manager->TryLoadPreset(file.c_str(), context, refusal); });
}

bool CAudioPluginSkinGUI::OpenPresetFile(const char* path, const char* context)
{
    char* refusal = nullptr;
    if (LoadPresetFromFile(path, context, &refusal))
        return true;
    // The refusal text belongs to this caller and is freed here. An empty text means there is no
    // reason to show, and the failure is then told only by the return value.
    const std::string text = TakePresetText(refusal);
    if (!text.empty())
        SayPresetError(text, kLoadErrorTitle);
    return false;
}

void CAudioPluginSkinGUI::SayPresetError(const std::string& text, const char* title)
{
    const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo();
    const char* program = product != nullptr ? product->GetName() : nullptr;
    GUI::ShowFileErrorMessageBox(m_skinWidget->GetNativeHandle(), program != nullptr ? program : "",
                                 text.c_str(), title);
}

void CAudioPluginSkinGUI::ApplyPreset(IPreset* preset)
{
    // The manager is checked here as well as in the frame: the frame would return false without
    // one, and that would show up below as a message about a failed load.
    if (preset == nullptr || m_connections.GetPresetsManager() == nullptr)
        return;
    // A pick that changes nothing must say why, as "Load..." does: the file may
    // have been damaged or replaced since the menu listed it, or be another program's.
    if (const char* path = preset->GetFilePath(); path != nullptr && path[0] != '\0')
    {
        OpenPresetFile(path, nullptr);
        return;
    }
    // A preset that is no file of its own is named by its name.
    if (!RunPresetLoadFrame([&] { return preset->Load(); }))
        SayPresetError("Could not load the preset \"" +
                           std::string(preset->GetName() != nullptr ? preset->GetName() : "") +
                           "\". The current preset \"" + GetPresetName() + "\" stays.",
                       kLoadErrorTitle);
}

void CAudioPluginSkinGUI::LoadNextPreset()
{
    // Not tested for null here, since the lambda runs only after RunPresetLoadFrame has found a
    // manager.
    IPresetsManager* manager = m_connections.GetPresetsManager();
    RunPresetLoadFrame(
        [&]
        {
            manager->LoadNextPreset();
            // A step counts as a success for the frame, so the modified mark stays cleared
            // afterwards.
            return true;
        });
}

void CAudioPluginSkinGUI::LoadPreviousPreset()
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    RunPresetLoadFrame(
        [&]
        {
            manager->LoadPreviousPreset();
            return true;
        });
}

void CAudioPluginSkinGUI::RevertPreset()
{
    // Loads the current file again from disk, using a copy of the path taken under the lock. A
    // preset without a path is left alone.
    const std::string path = GetPresetAbsolutePath();
    if (!path.empty())
        OpenPresetFile(path.c_str(), nullptr);
}

// Commands with dialogs --------------------------------------------------------------------------------

void CAudioPluginSkinGUI::LoadPresetWithDialog()
{
    if (m_connections.GetPresetsManager() == nullptr)
        return;
    GUI::Dialogs::CFileOpenDialog dialog;
    dialog.SetTitle("Load Preset");
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        // The save path is empty for a factory preset or when no preset has a file. The dialog
        // then starts in the user folder with a placeholder name.
        std::string initial = GetPresetSavePath();
        if (initial.empty())
            initial = JoinPresetPath(paths->GetUserPresetsFolder(), "Preset File");
        dialog.SetInitialFile(initial.c_str());
    }
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<GUI::IWidget*>(m_skinWidget.get()), &chosen))
    {
        // The dialog may have handed over a text even though it was dismissed, so it is freed on
        // this way out too; delete[] accepts null.
        delete[] chosen;
        return;
    }
    const std::string path = TakePresetText(chosen);
    OpenPresetFile(path.c_str(), nullptr);
}

// The flag is cleared before the file is written, so that the file does not
// carry the mark, and comes back when the save failed: nothing of the change
// was kept.
bool CAudioPluginSkinGUI::SavePresetUnmarked(const char* path)
{
    // The manager is used without a test, so the callers must make sure there is one; SavePreset
    // and SavePresetAs both do.
    IPresetsManager* manager = m_connections.GetPresetsManager();
    const bool wasModified = GetChangedSincePresetLoaded();
    SetModified(false);
    if (manager->SavePreset(path, nullptr))
        return true;
    if (wasModified)
        SetModified(true);
    const std::string text = Core::FileMessage("save the preset file", path != nullptr ? path : "",
                                               "the file could not be written",
                                               "The preset keeps its changes in the program, unsaved");
    SayPresetError(text, "Save Preset Error");
    return false;
}

void CAudioPluginSkinGUI::SavePreset()
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    const std::string path = GetPresetSavePath();
    // An empty save path means there is no file that may be overwritten, as with a factory preset.
    // UpdateSavePresetEnabled uses the same condition to disable the action.
    if (manager == nullptr || path.empty())
        return;
    SavePresetUnmarked(path.c_str());
}

void CAudioPluginSkinGUI::SavePresetAs()
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    if (manager == nullptr)
        return;
    GUI::Dialogs::CFileSaveDialog dialog;
    dialog.SetTitle("Save Preset As");
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        std::string initial = GetPresetSavePath();
        // With no file to save over, the dialog suggests the current preset's name in the user
        // folder, which steers a changed factory preset to a copy of its own.
        if (initial.empty())
            initial = JoinPresetPath(paths->GetUserPresetsFolder(), GetPresetName());
        dialog.SetInitialFile(initial.c_str());
    }
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    dialog.SetDefaultExtension("preset");
    dialog.SetFileMustExist(false);
    char* chosen = nullptr;
    if (!dialog.Show(static_cast<GUI::IWidget*>(m_skinWidget.get()), &chosen))
    {
        delete[] chosen;
        return;
    }
    const std::string path = TakePresetText(chosen);
    SavePresetUnmarked(path.c_str());
    PostHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsUserDefault()
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    if (manager == nullptr)
        return;
    // Cleared before the state is written, for the same reason as in SavePresetUnmarked: the
    // stored default must not carry the mark.
    SetModified(false);
    manager->SaveAsUserDefault();
    PostHistoryStep();
}

void CAudioPluginSkinGUI::ClearUserDefault()
{
    if (IPresetsManager* manager = m_connections.GetPresetsManager())
        manager->ClearUserDefault();
}

// Clipboard ------------------------------------------------------------------------------------------------

std::string CAudioPluginSkinGUI::GetPresetClipboardType() const
{
    // Copying, pasting and the paste test all build the clipboard type here, so they agree on it.
    // With the product key "Abc" it is "Preset_Abc"; without a data path, the name "Synth" and the
    // description "Lead" give "Preset_Synth_Lead_".
    std::string type = "Preset_";
    if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
    {
        const char* key = paths->GetProductKey();
        type += key != nullptr ? key : "";
    }
    else if (const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo())
    {
        const char* name = product->GetName();
        const char* description = product->GetDescription();
        type += name != nullptr ? name : "";
        type += "_";
        type += description != nullptr ? description : "";
        type += "_";
    }
    return type;
}

bool CAudioPluginSkinGUI::IsPastePresetEnabled()
{
    if (m_connections.GetSerializable() == nullptr)
        return false;
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    // Asks about this product's type, so an object stored on the clipboard under another type does
    // not enable pasting.
    return clipboard.CanPaste(nullptr, GetPresetClipboardType().c_str());
}

void CAudioPluginSkinGUI::CopyPreset()
{
    Serialization::ISerializable* state = m_connections.GetSerializable();
    if (state == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    // The copy is attempted only if the clipboard could be cleared; a failure of either step leads
    // to the same message.
    const bool copied = clipboard.Clear() && clipboard.CopyObject(*state, nullptr, GetPresetClipboardType().c_str());
    if (!copied)
        ShowPresetError(m_skinWidget->GetNativeHandle(), "Failed to copy preset to clipboard.", "Copy Preset Error");
}

void CAudioPluginSkinGUI::PastePreset()
{
    Serialization::ISerializable* state = m_connections.GetSerializable();
    if (state == nullptr)
        return;
    Serialization::CObjectClipboard clipboard(&GUI::GetSystemClipboard());
    // The state is restored outside the preset load frame, so the modified mark is not cleared
    // here as it is when a file is loaded.
    if (!clipboard.PasteObject(*state, nullptr, GetPresetClipboardType().c_str()))
        ShowPresetError(m_skinWidget->GetNativeHandle(), "Could not paste preset from clipboard.",
                        "Paste Preset Error");
    PostHistoryStep();
}

// MIDI control settings --------------------------------------------------------------------------------

void CAudioPluginSkinGUI::UseGlobalControlSettings()
{
    IAudioPluginDefaultSettings* globals = m_connections.GetDefaultSettings();
    IMIDIController* controller = m_connections.GetMIDIController();
    if (globals == nullptr || controller == nullptr)
        return;
    // The globals fill the controller's own lists, which are passed in as the target. The
    // use-global values follow afterwards, so that a listener to them finds the new settings
    // already in place.
    globals->GetInputCCSettings(controller->GetInputCCSettings());
    globals->GetOutputCCSettings(controller->GetOutputCCSettings());
    if (Core::TIValue<bool>* input = m_connections.GetUseGlobalInputMappings())
        input->SetValue(true);
    if (Core::TIValue<bool>* output = m_connections.GetUseGlobalOutputMappings())
        output->SetValue(true);
    // Recorded at once and not posted, so the step is stored before this method returns.
    RecordHistoryStep();
}

void CAudioPluginSkinGUI::SaveAsGlobalControlSettings()
{
    IAudioPluginDefaultSettings* globals = m_connections.GetDefaultSettings();
    IMIDIController* controller = m_connections.GetMIDIController();
    if (globals == nullptr || controller == nullptr)
        return;
    Core::TIValue<bool>* input = m_connections.GetUseGlobalInputMappings();
    // A direction that follows the global mappings is not written back to them. With inputs
    // following and outputs not, only the output settings are saved; a missing value counts as not
    // following.
    if (input == nullptr || !input->GetValue())
    {
        // The const view selects the const overload of the getter, as the settings are only read
        // here.
        globals->SetInputCCSettings(std::as_const(*controller).GetInputCCSettings());
        globals->SetMIDIOutForInputParamsEnabled(controller->IsMIDIOutForInputParamsEnabled());
    }
    Core::TIValue<bool>* output = m_connections.GetUseGlobalOutputMappings();
    if (output == nullptr || !output->GetValue())
        globals->SetOutputCCSettings(std::as_const(*controller).GetOutputCCSettings());
    globals->Save();
}

// Undo steps -------------------------------------------------------------------------------------------

// The post goes out after the lock: the window's invoker runs its queue under
// a lock of its own, and the step it runs takes the plug-in's state lock,
// under which the plug-in reads the editor's state (and takes `m_lock`).
void CAudioPluginSkinGUI::NotifyUndo()
{
    Serialization::IHistoryManager* history = nullptr;
    {
        Core::CLockGuard guard(m_lock);
        history = m_connections.GetHistoryManager();
    }
    // While a step is being restored the event stays silent. With no history manager at all it is
    // still raised.
    if (history == nullptr || !history->IsRestoring())
        m_undoEvent.Notify();
}

void CAudioPluginSkinGUI::PostHistoryStep()
{
    NotifyUndo();
    bool post = false;
    {
        Core::CLockGuard guard(m_lock);
        Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
        // Without a window there is no invoker to post to. During a restore nothing is posted,
        // because the changes an undo makes must not become steps themselves.
        post = HasWindow() && history != nullptr && !history->IsRestoring();
    }
    if (post)
        m_skinWidget->GetThreadInvoker().Post(&m_recordHistoryCommand, false);
}

bool CAudioPluginSkinGUI::RecordHistoryStep()
{
    Serialization::IHistoryManager* history = m_connections.GetHistoryManager();
    // Tested again although PostHistoryStep already did so: the posted command runs later, and a
    // restore may have begun in between.
    if (history == nullptr || history->IsRestoring())
        return false;
    history->SaveState();
    return true;
}

// The current preset -------------------------------------------------------------------------------------

// The manager may report from any thread: the refresh runs on the window's
// thread, one queued at a time.
void CAudioPluginSkinGUI::OnPresetsChanged()
{
    if (IsTargetThread())
    {
        RefreshCurrentPresetInfo();
        return;
    }
    // The exchange lets one caller through: the first gets false and posts, a second one arriving
    // before the refresh gets true and leaves. If the post fails the flag is lowered again, or no
    // later report could post a refresh.
    if (!m_presetInfoRefreshPosted.exchange(true) && !Post(&m_presetInfoRefreshCommand, false))
        m_presetInfoRefreshPosted.store(false);
}

void CAudioPluginSkinGUI::RunPresetInfoRefresh()
{
    // Lowered before the refresh and not after it. A report that arrives while the refresh is
    // reading then posts another one; lowered afterwards, that last change could be missed.
    m_presetInfoRefreshPosted.store(false);
    RefreshCurrentPresetInfo();
}

void CAudioPluginSkinGUI::UpdateSavePresetEnabled()
{
    // Saving needs both the editor's option and a file that may be overwritten. The path is read
    // through its getter, which takes the lock, so this must be called without holding it.
    const bool saving = m_connections.GetOptions().presetSaving != 0;
    m_savePresetAction.SetEnabled(saving && !GetPresetSavePath().empty());
}

void CAudioPluginSkinGUI::RefreshCurrentPresetInfo()
{
    IPresetsManager* manager = m_connections.GetPresetsManager();
    if (manager == nullptr)
        return;
    const std::string absolute = TakePresetText(manager->GetCurrentPresetPath());
    std::string relative;
    std::string savePath;
    if (!absolute.empty())
    {
        relative = absolute;
        // 0 stands for the factory folder, 1 for the user folder and -1 for anywhere else. The
        // second test still sees the full path, because a failed first one leaves `relative` as it
        // was.
        int containing = -1;
        if (const IAudioPluginDataPath* paths = m_connections.GetDataPath())
        {
            if (MakePresetPathRelative(paths->GetFactoryPresetsFolder(), relative))
                containing = 0;
            else if (MakePresetPathRelative(paths->GetUserPresetsFolder(), relative))
                containing = 1;
        }
        // A factory preset gets no save path, which disables "save" and makes the dialogs suggest
        // the user folder. Presets in the user folder or elsewhere can be saved in place.
        if (containing != 0)
            savePath = absolute;
    }
    const std::string name = TakePresetText(manager->GetCurrentPresetName());
    bool nameChanged = false;
    {
        // The name and the three paths change under one lock, and the comparison with the old name
        // belongs in it too. The texts were fetched from the manager beforehand, so it is not
        // called with the lock held.
        Core::CLockGuard guard(m_lock);
        m_presetAbsolutePath = absolute;
        m_presetRelativePath = relative;
        m_presetSavePath = savePath;
        nameChanged = name != m_presetName;
        m_presetName = name;
    }
    UpdateSavePresetEnabled();
    // Reverting needs a path, a change to undo and a file that still exists. The disk is asked
    // last, so an unchanged preset costs no file lookup.
    m_revertPresetAction.SetEnabled(!absolute.empty() && GetChangedSincePresetLoaded() && PresetFileExists(absolute));
    // The events go out after the lock is released, since listeners read the texts back through
    // getters that may take it. The path event is raised on each refresh, the name event only on a
    // change.
    if (nameChanged)
        m_presetNameChangedEvent.Notify();
    m_presetPathChangedEvent.Notify();
}

std::string CAudioPluginSkinGUI::GetPresetName() const
{
    // Returned by value, so the text stays valid after the lock is gone, whatever a later refresh
    // assigns to the member. The three getters below work the same way.
    Core::CLockGuard guard(m_lock);
    return m_presetName;
}

std::string CAudioPluginSkinGUI::GetPresetSavePath() const
{
    Core::CLockGuard guard(m_lock);
    return m_presetSavePath;
}

std::string CAudioPluginSkinGUI::GetPresetAbsolutePath() const
{
    Core::CLockGuard guard(m_lock);
    return m_presetAbsolutePath;
}

std::string CAudioPluginSkinGUI::GetPresetRelativePath() const
{
    Core::CLockGuard guard(m_lock);
    return m_presetRelativePath;
}

} // namespace Orvel::Audio::Plugin
