#pragma once

// A skin's plug-in slot: the custom action created for "load_plugin_action"
// and "PluginHost::ShowPluginMenu". It follows a custom property whose value
// holds a hosted plug-in and keeps the skin's name, error, loaded, bypass,
// editor and mapping objects in step with it. It never loads a plug-in itself:
// whoever stores a new value into the property has loaded it, and the slot
// only hooks up to what the value holds.
//
// Threads: everything runs on the skin model's (GUI) thread, except the
// plug-in's gesture, state and bypass notifications, which may arrive on any
// thread and touch only the three atomic counters and the invoker.
//
// Lifetime of the hosted plug-in: the slot keeps one reference of the plug-in
// holder from the property's value. It releases that reference only on the GUI
// thread (load cycle, Disconnect); the model's thread-safe property keeps the
// replaced values until its purge, which also runs on the GUI thread, so the
// last release (which closes the plug-in and unloads its module) never happens
// on the audio thread.

#include "core/base/Command.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/EventProvider.h"
#include "core/base/Geometry.h"
#include "core/base/RefCount.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "hosting/capture/ImpulseCapture.h"
#include "hosting/scan/ScanPluginsAction.h"
#include "pluginhost/AudioPluginPropertyValue.h"
#include "skin/factory/CustomActions.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::DataModel
{
class CCustomPropertyDelayLoadHandler;
}
namespace Orvel::DataModel::Objects
{
class IConstAction;
}
namespace Orvel::GUI
{
class IMenu;
class IWidget;
class CMenu;
} // namespace Orvel::GUI
namespace Orvel::DataModel::GUIWidgets
{
class CGUISysStringFineEditDialog;
}
namespace Orvel::DataModel::Objects
{
class CCaptureString;
}
namespace Orvel::AppEngine
{
class CDirectoryMenuBuilder;
class CObjectDataProvider;
}
namespace Orvel::AppEngine::GUIActions
{
class CObjectDataReceiver;
class CLaunchObjectSaveDialogAction;
class CLoadObjectAction;
} // namespace Orvel::AppEngine::GUIActions
namespace Orvel::Runtime
{
class INamedObjectsFactory;
}
namespace Orvel::Audio::PluginHost
{
class CParamsMappingTable;
} // namespace Orvel::Audio::PluginHost
namespace Orvel::Audio::Hosting
{
class CPluginEditorWindow;
class CGenericPluginEditor;
} // namespace Orvel::Audio::Hosting

namespace Orvel::Audio::PluginHost
{

// A "Select" menu shared by the slots whose preset folders are described alike.
struct SSharedPresetMenu;

// What the slot reads from its element, once, at creation.
struct CLoadAudioPluginConfig
{
    std::string pluginPropertyId;
    std::string sampleRateParamId = "dsp.sample_rate";
    std::string maxBlockSizeParamId = "dsp.max_block_size";
    int mappingIndex = -1;
    std::string nameStringId;
    std::string customNameStringId;
    std::string errorParamId;
    std::string bypassParamId;
    std::string showEditorParamId;
    std::string editorHPositionParamId;
    std::string editorVPositionParamId;
    std::string loadedParamId;
    std::string trackUndoParamId;
    bool trackUndo = true;
    std::string colorId;
    std::string alwaysOnTopParamId;
    std::string vstPathStringId;
    std::string messageStringId;
    std::string paramMappingPropertyId;
    std::string midiRoutingPropertyId;
    std::string displayPrefix;
    std::string genericEditorSkinPath;
    bool enableCopyPaste = true;
    std::string copyPasteExtraObjectId;
    std::string extraMenuActionsIds;       // split at connection
    std::string extraMenuCheckedParamsIds; // split at connection
    std::string scannerOutputPath;
    std::string noPluginString = "No Plug-in";
    std::vector<std::string> mappingParametersIds;
    std::vector<std::string> mappingNamesStringsIds;
    std::vector<std::string> mappingEnabledParamIds;
    std::vector<std::string> midiInputPorts;
    std::vector<std::string> midiOutputPorts;
    bool hasLoadSave = false;

    // Reads the element's attributes (missing ones keep the defaults above).
    void Read(const Core::IConstNamedAttributes& attributes);
};

// Attribute readers shared by the slot's configuration.
// True unless the text is exactly "false" or "0"; `fallback` when missing.
bool ReadSlotBool(const char* text, bool fallback);
// A base-10 number read from the start (blanks and sign allowed, trailing text
// ignored); otherwise 1 for "true", 0 for "false", else `fallback`.
int ReadSlotInt(const char* text, int fallback);
// Split at every ";", nothing trimmed; "" gives no entry, ";;" keeps an empty one.
std::vector<std::string> SplitSlotList(const char* text);
// The slot index taken from a property identifier: every "dsp.input_property"
// removed, the rest read as a number; -1 when no digit is read.
int DeriveSlotMappingIndex(const std::string& pluginPropertyId);

class CLoadAudioPluginAction : public AppEngine::CBaseCustomAction
{
public:
    using CPluginHolder = Core::IRefCountItem<Plugin::IAudioPlugin*>;

    // What one entry of the "MIDI Input" menu routes: port index in
    // "midi_input_ports" (-1 every port) and channel (0 every channel, else 1..16).
    struct MIDIInSpec
    {
        int port = -1;
        int channel = 0;
    };

    // The host objects come from the plug-in skin GUI (not owned; may be null):
    // `hostLock` brackets the slot's own host-visible changes, `hostNotifier`
    // is told when a tracked change of the plug-in's state is complete.
    CLoadAudioPluginAction(Core::ILock* hostLock, const Core::INotify* hostNotifier);
    CLoadAudioPluginAction(const CLoadAudioPluginAction&) = delete;
    CLoadAudioPluginAction& operator=(const CLoadAudioPluginAction&) = delete;
    // Must be disconnected first.
    ~CLoadAudioPluginAction() override;

    void Configure(const CLoadAudioPluginConfig& config)
    {
        m_config = config;
        m_scanAction.SetOutputFolderSetting(config.scannerOutputPath.c_str());
    }
    const CLoadAudioPluginConfig& GetConfig() const { return m_config; }

    // ICustomAction / ICommand
    bool Connect(AppEngine::IAppModelConnect& model) override;
    void Disconnect() override;
    // The slot's context menu (LoadAudioPluginActionMenu.cpp).
    void Execute() override;

    // Load cycle and state tracking --------------------------------------------
    void OnPluginPropertyChanged();
    void OnParamMappingChanged();
    void OnTrackUndoParamChanged();
    void OnAliveChanged();
    void OnBypassParamChanged();
    void OnPluginBypassChanged();
    void SyncBypassParam();
    void PollPluginBypass();
    void OnPluginGestureBegin();
    void OnPluginStateChanged();
    void OnPluginGestureEnd();
    void CommitPluginGesture();
    void PassPendingStateChange();
    void OnDelayedLoadDone();
    void UpdateNameDisplay();

    // The plug-in now held (null when none) and its holder.
    Plugin::IAudioPlugin* GetPlugin() const;
    CPluginHolder* GetPluginHolder() const { return m_plugin; }
    int GetGestureDepth() const { return m_gestureDepth.load(); }
    int GetMappingIndex() const { return m_config.mappingIndex; }

    // Editor window handling (LoadAudioPluginActionEditor.cpp) --------------------
    bool IsEditorShown() const;
    bool IsAlive() const;
    bool HasEditorPosition() const;
    void OpenEditorWindow();
    void PlaceEditorWindow();
    void OnShowEditorParamChanged();
    void OnEditorClosed();
    void OnEditorMoved();
    void OnSkinWindowChanged();
    void OnSkinWindowCreated();
    void OnSkinWindowDestroyed();
    void OnCenterEditor();
    // The plug-in's own editor, else the generic editor built from
    // "generic_editor_skin_path" (made once per plug-in), else null.
    Plugin::IPluginEditor* GetPluginEditor(Plugin::IAudioPlugin& plugin);
    Hosting::CPluginEditorWindow* GetEditorWindow() const { return m_editorWindow; }
    Hosting::CGenericPluginEditor* GetGenericEditor() const { return m_genericEditor; }

    // Context menu and commands ----------------------------------------------------
    // The menu is built anew at every Execute from the slot's state at that moment
    // (LoadAudioPluginActionMenu.cpp); its load, paste, mapping and colour commands
    // (LoadAudioPluginActionCommands.cpp) and the copy to the object clipboard
    // (LoadAudioPluginActionClipboard.cpp) change the model only through gestures,
    // so each change is one undo step. GUI thread, inside the host lock.
    class CContextMenu;
    // The popup of one run with the fixed actions it points to; null when the slot
    // has no plug-in property or no sample-rate parameter.
    std::unique_ptr<CContextMenu> BuildContextMenu();
    void OnLoadVST();
    void OnLoadVST3();
    // The open dialog for one plug-in format (folder null: the dialog's default).
    void OpenPluginFile(const char* initialFolder, const char* pattern, const char* formatName);
    // Stores a value made by a loader or the clipboard as one edit of the slot:
    // assignments, bypass, name and colour reset as a new plug-in needs.
    void OnPaste();
    void OnPasteWithMap();
    void OnMapAllParams();
    void OnSelectColor();
    void CopyPlugin();
    // "Remove Plug-in" empties the slot; "Cut" copies, then removes.
    void RemovePlugin();
    void CutPlugin();
    // Menu forms of the mapping commands (the menu runs void commands).
    void OnToggleLearnMode() { ToggleLearnMode(); }
    // Assigns one parameter (-1: resets every assignment); when every control is
    // taken, says so in an error box over the slot's widget.
    void OnAssignParameter(int paramIndex);

private:
    // The extra object copied and pasted with the plug-in ("copy_paste_extra_object_id"),
    // found at connection; released at disconnection.
    void ConnectExtraData(AppEngine::IAppModelConnect& model);
    void DisconnectExtraData();
    // Hands a new plug-in value to the delay-load handler before it is stored: the
    // property stores a copy, and a value still loading reports its end to the
    // handler, which then stores the finished value.
    void AttachNewPluginValue(DataModel::Objects::IDynamicPropertyValue& value);
    // Stores a new plug-in value in one gesture, then shows its editor or why it
    // did not load (unless it is still loading or the editor window is open).
    void StoreNewPluginValue(const DataModel::Objects::IDynamicPropertyValue& value);
    // Resets the colour parameters to their defaults, one gesture each.
    void ResetSlotColor();

    std::unique_ptr<AppEngine::CObjectDataProvider> m_extraProvider;
    std::unique_ptr<AppEngine::GUIActions::CObjectDataReceiver> m_extraReceiver;

public:

    // Parameter mapping and learning ---------------------------------------------
    class CParameterListener;
    class CMappedParameter;
    class CParamLearner;
    void RebuildMappedParameters();
    void ReleaseMappedParameters();
    bool AssignParameterInTable(CParamsMappingTable& table, int paramIndex);
    bool AssignParameter(int paramIndex);
    void ToggleLearnMode();
    bool IsLearnModeOn() const { return m_learnMode; }
    void StartParamLearning();
    void StopParamLearning();
    size_t GetMappedParameterCount() const { return m_mapped.size(); }
    size_t GetLearnerCount() const { return m_learners.size(); }

    // Presets, relocation and load errors (LoadAudioPluginActionPresets.cpp) -----
    // Context-menu commands, GUI thread only.
    // "Load Preset...": asks for a preset or bank file of the hosted plug-in
    // (opening on the last one while the plug-in stays) and loads it.
    void OnLoadPreset();
    // "Save Preset As...": asks where to save and saves the plug-in's preset.
    void OnSavePresetAs();
    // "Relocate...": points a VST 2 or VST 3 value whose module moved at its new file.
    void OnRelocate();
    void RelocateVSTPlugin();
    void RelocateVST3Plugin();
    // "Show Editor", "Hide Editor" and "More Info" (no plug-in: the load-error box).
    void OnMoreInfo();
    // Loads a preset or bank file into the hosted plug-in through its loader;
    // a failure shows the "Load Preset Error" box and keeps the last path.
    void OnLoadPresetFile(const std::string& path);
    // Saves through the plug-in's saver; a failure shows the "Save Preset Error" box.
    void SavePresetFile(const std::string& path);
    // Opens (show) or hides the editor; `updateParam` writes the show-editor parameter.
    void ShowEditor(bool show, bool updateParam);
    // ShowEditor, then explains in a box why the value's plug-in is not loaded.
    void ShowEditorOrReportError(bool show, bool updateParam);
    // The path of the plug-in preset file last loaded or saved (empty after a plug-in change).
    const std::string& GetPresetPath() const { return m_presetPath; }

    // The slot's own preset files ("load_save_" attributes): a save dialog, a
    // load action and the "Select" menu shared by slots with the same folders.
    // Null without "load_save_object_id".
    GUI::CMenu* GetSharedPresetMenu() const;
    AppEngine::CDirectoryMenuBuilder* GetSharedPresetBuilder() const;
    AppEngine::GUIActions::CLaunchObjectSaveDialogAction* GetPresetSaveDialogAction() const;
    AppEngine::GUIActions::CLoadObjectAction* GetPresetLoadAction() const;
    // Lends the shared menu to this slot for one popup: a choice writes the
    // chosen file into the slot's path string, which runs OnSlotPresetChosen.
    // False unbinds and disconnects the builder again.
    void BindSharedPresetMenu(bool bind);
    // The "Select" menu's choice: loads the chosen file into the object,
    // clears this slot's assignments, clears bypass and shows the editor.
    void OnSlotPresetChosen();
    DataModel::Objects::CCaptureString& GetSlotPresetChoice() { return m_presetChoice; }
    // Copies the "load_save_" attributes without their prefix and builds the
    // save dialog, the load action (both logging to `log`) and the shared
    // menu; nothing without "load_save_object_id". Called once, by the factory.
    void CreatePresetFiles(const Core::IConstNamedAttributes& attributes, Core::IMessageLog* log);
    // Also hands the log to the preset file sub-actions.
    Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;
    // The key under which the menu is shared ("directories=[...]..."), and
    // the number of slots that share the menu of a key (0 when none).
    const std::string& GetSharedPresetMenuKey() const { return m_presetMenuKey; }
    static int CountSharedPresetMenuUsers(const std::string& key);
    // Owned sub-actions: the impulse capture (connected with the slot, on the
    // slot's plug-in property, sample-rate and block-size identifiers) and the
    // plug-in scan (connected when "scanner_output_path" is set) -----------------
    CCapturePluginAsImpulseAction& GetImpulseCaptureAction() { return m_impulseCapture; }
    CScanPluginsAction& GetScanPluginsAction() { return m_scanAction; }

    // Options, routing and audio I/O (LoadAudioPluginActionOptions.cpp) ----------------
    // The commands of the context menu's option items. Each does nothing when an
    // object it needs is missing, and each change is one gesture (one undo step) on
    // the property it changes. GUI thread, inside the menu's tracking.
    void RenamePlugin();           // "Rename...": the custom name edited in place, at the menu's position
    void ToggleBypass();           // "Bypass"
    void ToggleTrackUndo();        // "Track Undo"
    void ToggleSuspendOnSilence(); // "Suspend On Silence"
    void ToggleAutoScaleEditor();  // "Auto Scale Plugin Window": the plug-in is created anew
    void EditAudioIO();            // "Audio I/O...": the plug-in is created anew when the map changed
    // Routes between the host's MIDI ports and this slot in the shared routing
    // table; port -1 = every port, channel 0 = every channel. Remove takes every
    // route that the pattern matches.
    void AddMIDIInputRoute(MIDIInSpec spec);
    void RemoveMIDIInputRoute(MIDIInSpec spec);
    void AddMIDIOutputRoute(int port);
    void RemoveMIDIOutputRoute(int port);
    // One member of a ratio/quality pair; the other member is kept.
    void SetRealtimeOversamplingRatio(double ratio);
    void SetRealtimeOversamplingQuality(int quality);
    void SetOfflineOversamplingRatio(double ratio);
    void SetOfflineOversamplingQuality(int quality);

    // The host's processing settings from the slot's rate, block size, connected
    // channel and bus parameters (integers truncated, offline off); a missing
    // parameter keeps the record's default. Used for values made by the slot.
    CAudioProcessingSettings& BuildProcessingSettings(CAudioProcessingSettings& out) const;

    // The menu stores the pointer's screen position before it shows; the rename
    // field opens there.
    void SetMenuPosition(const Core::C2DPoint& screenPoint) { m_menuPosition = screenPoint; }
    const Core::C2DPoint& GetMenuPosition() const { return m_menuPosition; }
    bool IsTrackingUndo() const { return m_tracking; }
    // The open rename window, null when none.
    DataModel::GUIWidgets::CGUISysStringFineEditDialog* GetRenameWindow() const { return m_renameWindow.get(); }

    // Presence and check marks of the single option items.
    struct COptionMarks
    {
        bool bypassed = false;               // "Bypass": the hosted processor reports bypassed
        bool trackUndo = false;              // "Track Undo"
        bool offersSuspendOnSilence = false; // the value has processing options
        bool suspendOnSilence = false;       // checked while the infinite tail is off
        bool offersAutoScale = false;        // the value has the editor-scaling option
        bool autoScale = false;
    };
    COptionMarks GetOptionMarks() const;

    // One entry of the routing and oversampling submenus: a separator, a submenu
    // (its entries in `items`) or an item that runs one of the commands above with
    // its argument.
    struct COptionItem
    {
        enum class EKind
        {
            Separator,
            SubMenu,
            AddMIDIInput,     // midiIn
            RemoveMIDIInput,  // midiIn
            AddMIDIOutput,    // number = port
            RemoveMIDIOutput, // number = port
            RealtimeRatio,    // ratio
            RealtimeQuality,  // number = quality
            OfflineRatio,     // ratio
            OfflineQuality    // number = quality
        };
        EKind kind = EKind::Separator;
        std::string caption;
        bool checked = false;
        MIDIInSpec midiIn;
        int number = 0;
        double ratio = 0.0;
        std::vector<COptionItem> items;
    };
    // "MIDI Input" (when input ports are listed) then "MIDI Output" (when output
    // ports are listed); none without the routing property, a routing table or a
    // slot index. Routes naming other ports or channels outside 0..16 are ignored.
    std::vector<COptionItem> GetMIDIRoutingItems() const;
    // "Oversampling (Realtime)" and "Oversampling (Offline)" with captions at the
    // slot's sample rate; none unless the property holds a plug-in value.
    std::vector<COptionItem> GetOversamplingItems() const;
    // The command of an item (null for a separator or a submenu); the caller owns it.
    Core::ICommand* MakeOptionCommand(const COptionItem& item);
    // Appends the entries: items as actions and submenus as menus, all owned by `menu`.
    void AppendOptionItems(GUI::IMenu& menu, const std::vector<COptionItem>& items);

    // Bound model objects (null when not bound); the editor half uses these.
    struct CBound
    {
        DataModel::Objects::ICaptureCustomProperty* pluginProperty = nullptr;
        DataModel::Objects::IConstCaptureCustomProperty* constPluginProperty = nullptr;
        DataModel::Objects::IConstCaptureParam* sampleRate = nullptr;
        DataModel::Objects::IConstCaptureParam* maxBlockSize = nullptr;
        DataModel::Objects::IConstCaptureParam* connectedInputs = nullptr;
        DataModel::Objects::IConstCaptureParam* connectedOutputs = nullptr;
        DataModel::Objects::IConstCaptureParam* inputBusses = nullptr;
        DataModel::Objects::IConstCaptureParam* outputBusses = nullptr;
        DataModel::Objects::IConstCaptureParam* alive = nullptr;
        GUI::IWidget* widget = nullptr;
        Runtime::INamedObjectsFactory* global = nullptr;
        DataModel::Objects::IConstCaptureParam* zoom = nullptr;
        DataModel::Objects::ICaptureString* name = nullptr;
        DataModel::Objects::ICaptureString* customName = nullptr;
        DataModel::Objects::ICaptureString* vstPath = nullptr;
        DataModel::Objects::ICaptureString* message = nullptr;
        DataModel::Objects::ICaptureParam* error = nullptr;
        DataModel::Objects::ICaptureParam* loaded = nullptr;
        DataModel::Objects::ICaptureParam* bypass = nullptr;
        DataModel::Objects::ICaptureParam* showEditor = nullptr;
        DataModel::Objects::ICaptureParam* hPosition = nullptr;
        DataModel::Objects::ICaptureParam* vPosition = nullptr;
        DataModel::Objects::ICaptureParam* trackUndo = nullptr;
        DataModel::Objects::ICaptureParam* color[3] = {nullptr, nullptr, nullptr};
        DataModel::Objects::IConstCaptureParam* alwaysOnTop = nullptr;
        DataModel::Objects::ICaptureCustomProperty* mappingProperty = nullptr;
        DataModel::Objects::ICaptureCustomProperty* midiRoutingProperty = nullptr;
        std::vector<DataModel::Objects::ICaptureParam*> mappingParams;
        std::vector<DataModel::Objects::ICaptureString*> mappingNames;
        std::vector<DataModel::Objects::ICaptureParam*> mappingEnabled;
        std::vector<const DataModel::Objects::IConstAction*> extraActions;
        std::vector<DataModel::Objects::IConstCaptureParam*> extraChecked;
    };
    const CBound& GetBound() const { return m_bound; }

private:
    void UnloadPlugin();
    void HookStateTracking(Plugin::IAudioPlugin& plugin, bool attach);
    void StopTimer(Core::ICommand*& timer);
    void SetParamGesture(DataModel::Objects::ICaptureParam* param, double value);
    void SetStringGesture(DataModel::Objects::ICaptureString* string, const char* text);
    void AttachListeners(bool attach);
    // The editor window's part of the load cycle (LoadAudioPluginActionEditor.cpp).
    void DropEditorWindow();
    void ClearEditorWindowContent();
    void CloseEditorNative();
    void DeleteGenericEditor();
    void SetEditorTitlePrefix(const std::string& prefix);
    void ShowEditorWindowForAlive();
    void AttachSkinWindowListeners(bool attach);
    void AttachEditorMoved(bool attach);
    // MakeTopMost with the always-on-top parameter set, else BringToFront.
    void RaiseEditorWindow();
    void SetMappedParametersActive(bool active);
    // The slot's own preset files (LoadAudioPluginActionPresets.cpp).
    bool ConnectPresetFiles(AppEngine::IAppModelConnect& model);
    void DisconnectPresetFiles();
    void ReleaseSharedPresetMenu();
    bool IsEditorNativeOpen() const;
    const IAudioPluginPropertyValue* GetPluginValue() const;
    // Closes the rename window; its object goes now, or when its modal run returns.
    void DropRenameWindow();

    CLoadAudioPluginConfig m_config;
    Core::ILock* const m_hostLock;
    const Core::INotify* const m_hostNotifier;

    CBound m_bound;
    System::IThreadInvoker* m_invoker = nullptr;
    System::ITimerProvider* m_timers = nullptr;
    std::unique_ptr<DataModel::CCustomPropertyDelayLoadHandler> m_delayLoad;

    // Owned sub-actions (see GetImpulseCaptureAction).
    CCapturePluginAsImpulseAction m_impulseCapture;
    CScanPluginsAction m_scanAction;

    // Run-time state.
    CPluginHolder* m_plugin = nullptr;
    // Owned; deleted by the editor half (DropEditorWindow, UnloadPlugin).
    Hosting::CPluginEditorWindow* m_editorWindow = nullptr;
    Hosting::CGenericPluginEditor* m_genericEditor = nullptr;
    std::atomic<int> m_gestureDepth{0};
    std::atomic<int> m_changeFlag{0};
    std::atomic<int> m_pendingFlag{0};
    bool m_tracking = true;
    bool m_showEditorReaction = true;
    bool m_learnMode = false;
    bool m_mappingPending = false;
    bool m_connected = false;
    Core::ICommand* m_stateTimer = nullptr;
    Core::ICommand* m_bypassTimer = nullptr;
    std::string m_presetPath;
    std::vector<std::unique_ptr<CMappedParameter>> m_mapped;
    std::vector<std::unique_ptr<CParamLearner>> m_learners;
    // Options (LoadAudioPluginActionOptions.cpp).
    Core::C2DPoint m_menuPosition;
    std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog> m_renameWindow;
    // Replaced rename windows whose modal run is still on the stack (a Rename...
    // chosen while the field was open); each goes when its run returns.
    std::vector<std::unique_ptr<DataModel::GUIWidgets::CGUISysStringFineEditDialog>> m_retiredRenameWindows;

    // Own preset files: sub-actions, the shared menu with its key, the path
    // that the menu's choice writes and the listener that follows it.
    std::unique_ptr<AppEngine::ICustomAction> m_presetSaveDialog;
    std::unique_ptr<AppEngine::ICustomAction> m_presetLoad;
    SSharedPresetMenu* m_presetMenu = nullptr;
    std::string m_presetMenuKey;
    DataModel::Objects::CCaptureString m_presetChoice;
    bool m_presetMenuBound = false;

    // Listener commands.
    Core::TCommand<CLoadAudioPluginAction> m_propertyChanged{this, &CLoadAudioPluginAction::OnPluginPropertyChanged};
    Core::TCommand<CLoadAudioPluginAction> m_mappingChanged{this, &CLoadAudioPluginAction::OnParamMappingChanged};
    Core::TCommand<CLoadAudioPluginAction> m_nameChanged{this, &CLoadAudioPluginAction::UpdateNameDisplay};
    Core::TCommand<CLoadAudioPluginAction> m_trackChanged{this, &CLoadAudioPluginAction::OnTrackUndoParamChanged};
    Core::TCommand<CLoadAudioPluginAction> m_aliveChanged{this, &CLoadAudioPluginAction::OnAliveChanged};
    Core::TCommand<CLoadAudioPluginAction> m_bypassParamChanged{this, &CLoadAudioPluginAction::OnBypassParamChanged};
    Core::TCommand<CLoadAudioPluginAction> m_showEditorChanged{this,
                                                               &CLoadAudioPluginAction::OnShowEditorParamChanged};
    Core::TCommand<CLoadAudioPluginAction> m_positionChanged{this, &CLoadAudioPluginAction::PlaceEditorWindow};
    Core::TCommand<CLoadAudioPluginAction> m_skinWindowChanged{this, &CLoadAudioPluginAction::OnSkinWindowChanged};
    Core::TCommand<CLoadAudioPluginAction> m_skinWindowCreated{this, &CLoadAudioPluginAction::OnSkinWindowCreated};
    Core::TCommand<CLoadAudioPluginAction> m_skinWindowDestroyed{this,
                                                                 &CLoadAudioPluginAction::OnSkinWindowDestroyed};
    Core::TCommand<CLoadAudioPluginAction> m_pluginBypassChanged{this,
                                                                 &CLoadAudioPluginAction::OnPluginBypassChanged};
    Core::TCommand<CLoadAudioPluginAction> m_syncBypass{this, &CLoadAudioPluginAction::SyncBypassParam};
    Core::TCommand<CLoadAudioPluginAction> m_gestureBegin{this, &CLoadAudioPluginAction::OnPluginGestureBegin};
    Core::TCommand<CLoadAudioPluginAction> m_stateChanged{this, &CLoadAudioPluginAction::OnPluginStateChanged};
    Core::TCommand<CLoadAudioPluginAction> m_gestureEnd{this, &CLoadAudioPluginAction::OnPluginGestureEnd};
    Core::TCommand<CLoadAudioPluginAction> m_commitGesture{this, &CLoadAudioPluginAction::CommitPluginGesture};
    Core::TCommand<CLoadAudioPluginAction> m_editorClosed{this, &CLoadAudioPluginAction::OnEditorClosed};
    Core::TCommand<CLoadAudioPluginAction> m_editorMoved{this, &CLoadAudioPluginAction::OnEditorMoved};
    Core::TCommand<CLoadAudioPluginAction> m_editorOpened{this, &CLoadAudioPluginAction::PlaceEditorWindow};
    Core::TCommand<CLoadAudioPluginAction> m_delayedLoadDone{this, &CLoadAudioPluginAction::OnDelayedLoadDone};
    Core::TCommand<CLoadAudioPluginAction> m_presetChosen{this, &CLoadAudioPluginAction::OnSlotPresetChosen};
};

// The plug-in skin GUI's two host objects in the form the slot uses: its skin
// capture locks (Capture/Release), its change command notifies (Execute). Both
// referenced objects must outlive every slot made with these.
class CSlotHostObjects
{
public:
    CSlotHostObjects(Core::ICapture& skinCapture, Core::ICommand& hostedPluginChanged)
        : m_lock(skinCapture), m_notifier(hostedPluginChanged)
    {
    }
    Core::ILock* GetLock() { return &m_lock; }
    const Core::INotify* GetNotifier() const { return &m_notifier; }

private:
    class CCaptureLock : public Core::ILock
    {
    public:
        explicit CCaptureLock(Core::ICapture& capture) : m_capture(capture) {}
        void Lock() override { m_capture.Capture(); }
        void Unlock() override { m_capture.Release(); }

    private:
        Core::ICapture& m_capture;
    };
    class CCommandNotifier : public Core::INotify
    {
    public:
        explicit CCommandNotifier(Core::ICommand& command) : m_command(command) {}
        void Notify() const override { m_command.Execute(); }

    private:
        Core::ICommand& m_command;
    };
    CCaptureLock m_lock;
    CCommandNotifier m_notifier;
};

// Registered under "load_plugin_action" and "PluginHost::ShowPluginMenu".
class CLoadAudioPluginActionFactory : public AppEngine::CBaseCustomActionFactory
{
public:
    CLoadAudioPluginActionFactory(Core::ILock* hostLock, const Core::INotify* hostNotifier)
        : m_hostLock(hostLock), m_hostNotifier(hostNotifier)
    {
    }
    // The factory (and its clones) keep the adapted host objects alive.
    explicit CLoadAudioPluginActionFactory(std::shared_ptr<CSlotHostObjects> hostObjects)
        : m_hostObjects(std::move(hostObjects)), m_hostLock(m_hostObjects->GetLock()),
          m_hostNotifier(m_hostObjects->GetNotifier())
    {
    }
    AppEngine::ICustomActionFactory* Clone() const override
    {
        if (m_hostObjects)
        {
            return new CLoadAudioPluginActionFactory(m_hostObjects);
        }
        return new CLoadAudioPluginActionFactory(m_hostLock, m_hostNotifier);
    }
    AppEngine::ICustomAction* CreateAction(const Core::IConstNamedAttributes& attributes) override;

private:
    std::shared_ptr<CSlotHostObjects> m_hostObjects;
    Core::ILock* const m_hostLock;
    const Core::INotify* const m_hostNotifier;
};

} // namespace Orvel::Audio::PluginHost
