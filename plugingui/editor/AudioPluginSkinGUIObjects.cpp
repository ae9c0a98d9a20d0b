// What a skin reaches of the editor: its actions, the current preset's texts
// and modified state, the zoom and skin file values, the MIDI learn switches
// and an "enabled" value for every action, each made only when the skin being
// loaded uses its identifier; and the setters of the preset path values.

#include "plugingui/editor/AudioPluginSkinGUI.h"

#include <filesystem>

#include "datamodel/description/ParamValueToText.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/midi/MIDIController.h"
#include "plugin/midi/MIDILearners.h"
#include "plugin/model/AudioPluginModel.h"
#include "plugin/model/PluginStateExport.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "plugin/interfaces/PresetsManager.h"
#include "plugingui/setup/MIDISetupCommands.h"
#include "plugingui/editor/PluginGUIWrapperInstances.h"
#include "skin/factory/FactoryWrapperInstances.h"
#include "skin/model/SkinModel.h"
#include "skin/model/SkinModelExposure.h"

namespace Orvel::Audio::Plugin
{

namespace
{

using DataModel::Objects::CParamInfo;
using DataModel::Objects::CStringInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;

constexpr int kOnOffValue = 0;
constexpr int kRealValue = 2;

// The range is 0 to 1 and the bool default becomes 1.0 or 0.0. `texts` names the two states parted
// by a semicolon, with the text for false first, as in "Off;On" or "disabled;enabled". The text
// converter is allocated here and handed to the description; nothing in this function deletes it.
CParamInfo OnOffInfo(const std::string& name, bool defaultValue, const char* texts)
{
    return CParamInfo(kOnOffValue, 0.0, 1.0, defaultValue ? 1.0 : 0.0, name.c_str(), nullptr, nullptr,
                      new DataModel::Objects::CEnumToText(texts, 0, false));
}

// The default is fixed at 100, so the range given must contain 100; the callers pass 70 to 200 and
// 0 to 1000. The format "%.0f" drops the decimals, so that a zoom of 112.4 reads as 112.
CParamInfo PercentInfo(const char* name, double min, double max)
{
    return CParamInfo(kRealValue, min, max, 100.0, name, "%", nullptr,
                      new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"));
}

// The descriptions of the transport's play and record switches, made once
// and kept until exit: setup windows of any editor may still show them.
const CParamInfo& TransportSwitchInfo(bool play)
{
    // Both descriptions are made on the first call, whichever switch it asks for. Function-local
    // statics are initialised once even if two threads arrive together, and the references handed
    // out stay valid because nothing deletes the objects.
    static const CParamInfo* const playInfo = new CParamInfo(OnOffInfo("Play", false, "Off;On"));
    static const CParamInfo* const recordInfo = new CParamInfo(OnOffInfo("Recording", false, "Off;On"));
    return play ? *playInfo : *recordInfo;
}

} // namespace

namespace
{

// Keeps one learner alive in `m_skinObjects` for as long as the skin may switch it. The value
// offered to the skin holds a pointer to `learner`, so the object must stay at its address until
// the skin is done with that value.
class CLearnerSkinObject : public CAudioPluginSkinGUI::CSkinObject
{
public:
    CLearnerSkinObject(const IConstMIDICCMessage& source, IMIDICCSetting& setting) : learner(source, setting, false)
    {
    }
    CMIDILearner learner;
};

// A setup command made for the skin and the action that runs it.
class CCommandSkinObject : public CAudioPluginSkinGUI::CSkinObject
{
public:
    // Takes over the command and builds an action that points to it. The parameter `owned` is
    // empty once `command` is initialised, which is why the action is given `command.get()` and
    // not `owned.get()`.
    CCommandSkinObject(std::unique_ptr<Core::ICommand> owned, const char* name)
        : command(std::move(owned)), action(command.get())
    {
        // Null leaves the action's info as its constructor made it. The setups of CC settings pass
        // null; the trigger setups and "All Controls" pass a name of their own.
        if (name != nullptr)
            action.GetWritableActionInfo().SetName(name);
    }
    // Must stay declared before `action`. Members are initialised in declaration order, so
    // `action` would otherwise take its pointer from a command not yet constructed. Destruction
    // runs the other way round, so the action goes while its command still exists.
    std::unique_ptr<Core::ICommand> command;
    DataModel::Objects::CAction action;
};

} // namespace

void CAudioPluginSkinGUI::ClearSkinObjects()
{
    // Destroys the learners, setup commands and their actions. The objects added to a skin model
    // by ExposeGUIObjects point into these, so the model that received them has to be finished
    // with them first.
    m_skinObjects.clear();
}

// Values are added to `model` as they are made, while actions are first gathered in a list and
// added near the end, together with their "enabled" values. Wrappers allocated here go in with 1
// as the last argument of AddObject; actions, which belong to the editor or to `m_skinObjects`, go
// in with 0.
void CAudioPluginSkinGUI::ExposeGUIObjects(AppEngine::ISkinModel& model, AppEngine::ISkinModelExposure& used)
{
    using CActionEntry = std::pair<std::string, DataModel::Objects::IConstAction*>;
    // The identifier is stored as a string of its own because the setup identifiers are built in
    // loop locals that are gone when the list is walked. The action is held by plain pointer and
    // must outlive the model's use of it.
    std::vector<CActionEntry> actions;
    auto offerAction = [&](const char* id, DataModel::Objects::IConstAction* action)
    {
        // Null is accepted so that callers can pass an action that may not exist. Such an action,
        // or one whose identifier the skin does not use, stays out of the list and so gets no
        // "enabled" value either.
        if (action != nullptr && used.IsExposed(id))
            actions.emplace_back(id, action);
    };

    offerAction("OpenMenu", &m_mainMenuAction);
    offerAction("OpenPresetsMenu", &m_presetsMenuAction);
    offerAction("DisplayAbout", &m_aboutAction);
    offerAction("OpenManual", &m_userManualAction);
    offerAction("OpenWebsite", &m_checkForUpdatesAction);
    offerAction("OpenPresetSettings", &m_presetSettingsAction);
    offerAction("OpenGlobalSettings", &m_globalSettingsAction);
    // Undo and redo are held by smart pointers that can be empty; an empty one is dropped by the
    // null test in `offerAction`.
    offerAction("Undo", m_undoAction.get());
    offerAction("Redo", m_redoAction.get());

    // The values below are read on the window's thread; the model owns them.
    using CNumber = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, IConstParamInfo, CParamInfo, double, double>;
    using CSwitch = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, IConstParamInfo, CParamInfo, bool, bool>;
    using CText = DataModel::TCaptureValueWrapper<CAudioPluginSkinGUI, IConstStringInfo, CStringInfo, const char*,
                                                  const char*>;
    using CConstNumber = DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, IConstParamInfo, CParamInfo, double>;
    using CConstSwitch = DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, IConstParamInfo, CParamInfo, bool>;
    using CConstText = DataModel::TConstCaptureValueWrapper<CAudioPluginSkinGUI, IConstStringInfo, CStringInfo,
                                                            const char*>;

    // Without a presets manager a skin gets neither the preset actions nor the "current_preset"
    // values of this block, since both work through the manager.
    if (m_connections.GetPresetsManager() != nullptr)
    {
        offerAction("LoadPreset", &m_loadPresetAction);
        offerAction("SavePreset", &m_savePresetAsAction);
        offerAction("SaveCurrentPreset", &m_savePresetAction);
        offerAction("RevertCurrentPreset", &m_revertPresetAction);
        offerAction("SaveAsDefaultPreset", &m_saveAsUserDefaultAction);
        offerAction("NextPreset", &m_nextPresetAction);
        offerAction("PreviousPreset", &m_previousPresetAction);
        if (used.IsExposed("current_preset.name"))
        {
            // The wrapper reads the name through `this`, so the editor must outlive it.
            // RefreshCurrentPresetInfo raises the event, and does so only when the name differs
            // from the one held before.
            auto* name = new CConstText(this, &CAudioPluginSkinGUI::GetPresetNameText, &m_presetNameChangedEvent);
            name->GetWritableInfo() = CStringInfo("Preset Name", nullptr, "No Name");
            model.AddObject("current_preset.name", static_cast<DataModel::Objects::IConstCaptureString*>(name),
                            &used, 1);
        }
        // Both path values share one event, so a single notification makes the skin read the
        // absolute and the relative text again.
        const std::pair<const char*, const char* (CAudioPluginSkinGUI::*)() const> paths[] = {
            {"current_preset.absolute_path", &CAudioPluginSkinGUI::GetPresetAbsolutePathText},
            {"current_preset.path", &CAudioPluginSkinGUI::GetPresetRelativePathText}};
        for (const auto& [id, getter] : paths)
        {
            if (!used.IsExposed(id))
                continue;
            // The identifier is compared as a string, because comparing two `const char*` would
            // compare addresses. The relative path goes through a setter that looks in the preset
            // folders first and then calls the absolute one, so both writes end in the same place.
            auto setter = std::string(id) == "current_preset.path" ? &CAudioPluginSkinGUI::SetCurrentPresetPath
                                                                    : &CAudioPluginSkinGUI::SetCurrentPresetAbsolutePath;
            auto* text = new CText(this, getter, setter, &m_presetPathChangedEvent);
            text->GetWritableInfo() = CStringInfo("Preset Path", nullptr, "");
            model.AddObject(id, static_cast<DataModel::Objects::ICaptureString*>(text), &used, 1);
        }
        if (used.IsExposed("current_preset.modified"))
        {
            auto* modified = new CConstSwitch(this, &CAudioPluginSkinGUI::GetChangedSincePresetLoaded,
                                              &m_modifiedChangedEvent);
            modified->GetWritableInfo() = OnOffInfo("Preset Modified", false, "Off;On");
            model.AddObject("current_preset.modified", static_cast<DataModel::Objects::IConstCaptureParam*>(modified),
                            &used, 1);
        }
    }
    // These two stand outside the block above because they work on the MIDI controller and the
    // default settings and need no presets manager.
    offerAction("ResetPresetMIDISettings", &m_useGlobalControlSettingsAction);
    offerAction("SavePresetMIDISettingsAsGlobal", &m_saveAsGlobalControlSettingsAction);

    IMIDIController* controller = m_connections.GetMIDIController();
    // The learners and the setup commands below dereference the message proxy, so both it and the
    // controller must exist before one of them is made.
    if (controller != nullptr && m_midiMessageProxy != nullptr)
    {
        // Offers a learn switch for the CC settings of one direction. With the prefix "dsp.input"
        // and index 3 the identifier is "dsp.input3_midi_learn". `describe` finds the parameter's
        // description, or null when there is no parameter at that index.
        auto offerLearn = [&](const char* prefix, Core::IVector<IMIDICCSetting>& settings,
                              const DataModel::Objects::IConstParamInfo* (*describe)(const IPluginGUIConnections&,
                                                                                     int))
        {
            for (int i = 0; i < settings.GetCount(); ++i)
            {
                const std::string id = std::string(prefix) + std::to_string(i) + "_midi_learn";
                if (!used.IsExposed(id.c_str()))
                    continue;
                auto object = std::make_unique<CLearnerSkinObject>(*m_midiMessageProxy, settings.GetAt(i));
                // This pointer stays good after `object` is moved into `m_skinObjects` below:
                // moving the unique_ptr hands over ownership, and the learner itself keeps its
                // address on the heap.
                Core::IEnable* learner = &object->learner;
                const IConstParamInfo* info = describe(m_connections, i);
                // The switch takes the parameter's name, so "Cutoff" becomes "Cutoff MIDI Learn".
                // A missing description or a null name counts as an empty string, since building a
                // std::string from null is undefined.
                const std::string name = std::string(info != nullptr && info->GetName() != nullptr ? info->GetName()
                                                                                                   : "") +
                                         " MIDI Learn";
                // The skin's value is bound to the learner and not to the editor: reading asks
                // IsEnabled, writing calls SetEnabled, and the learner's own event tells the skin
                // when learning starts or ends by itself.
                auto* value = new DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool,
                                                                  bool>(learner, &Core::IEnable::IsEnabled,
                                                                        &Core::IEnable::SetEnabled,
                                                                        &learner->GetEnabledChangedEvent());
                value->GetWritableInfo() = OnOffInfo(name, false, "Off;On");
                model.AddObject(id.c_str(), static_cast<DataModel::Objects::ICaptureParam*>(value), &used, 1);
                m_skinObjects.push_back(std::move(object));
            }
        };
        // `makeCommand` is called only after the identifier is known to be used, so unused setups
        // cost no command. It runs before this lambda returns, which is why the callers may
        // capture their loop variables by reference.
        auto offerSetup = [&](const std::string& id, auto makeCommand, const char* name)
        {
            if (!used.IsExposed(id.c_str()))
                return;
            auto object = std::make_unique<CCommandSkinObject>(makeCommand(), name);
            // The action's address is taken before the object is moved into `m_skinObjects`. The
            // list points into the heap object, whose address the move does not change.
            actions.emplace_back(id, &object->action);
            m_skinObjects.push_back(std::move(object));
        };
        // The same skin data object that RunPresetLoadFrame captures while a preset is loaded; the
        // setup commands receive it by reference.
        AppEngine::CGUISkinData& lock = m_skinWidget->GetSkinData();
        for (int direction = 0; direction < 2; ++direction)
        {
            const bool output = direction == 1;
            Core::IVector<IMIDICCSetting>& settings =
                output ? controller->GetOutputCCSettings() : controller->GetInputCCSettings();
            for (int i = 0; i < settings.GetCount(); ++i)
            {
                // The settings decide how many identifiers are tried, and the parameter collection
                // may be missing or shorter. `info` then stays null and the setup command is made
                // without a description.
                const IConstParamInfo* info = nullptr;
                if (!output && m_connections.GetInputParams() != nullptr && i < m_connections.GetInputParams()->GetCount())
                    info = &m_connections.GetInputParams()->GetAt(i).GetInfo();
                if (output && m_connections.GetOutputParams() != nullptr &&
                    i < m_connections.GetOutputParams()->GetCount())
                    info = &m_connections.GetOutputParams()->GetAt(i).GetInfo();
                // For direction 1 and index 2 this gives "Show_dsp.output2_ControlSetup"; for
                // direction 0 and index 0 it gives "Show_dsp.input0_ControlSetup".
                const std::string id =
                    std::string("Show_dsp.") + (output ? "output" : "input") + std::to_string(i) + "_ControlSetup";
                IMIDICCSetting& setting = settings.GetAt(i);
                offerSetup(
                    id,
                    [&]() -> std::unique_ptr<Core::ICommand>
                    {
                        // The direction picks a matching set: the use-global value, the flag and
                        // the command that opens the preset's MIDI settings must belong to the
                        // same side as `setting`, or the window would switch the mappings of the
                        // other direction.
                        return std::make_unique<CMIDIAutomSetupMenuCommand>(
                            *m_skinWidget, setting, *m_midiMessageProxy, info, lock,
                            output ? m_connections.GetUseGlobalOutputMappings()
                                   : m_connections.GetUseGlobalInputMappings(),
                            output, &m_hostedPluginChangedCommand,
                            output ? &m_presetSettingsMidiOutputCommand : &m_presetSettingsMidiInputCommand);
                    },
                    nullptr);
            }
        }
        // A new command is built from the editor's member because CCommandSkinObject owns what it
        // is given. Handing it the member's address would make the unique_ptr delete an object
        // that was not allocated on its own.
        offerSetup("Show_AllControls_Setup",
                   [&]() -> std::unique_ptr<Core::ICommand>
                   { return std::make_unique<Core::TCommand<CAudioPluginSkinGUI>>(m_presetSettingsMidiInputCommand); },
                   "All Controls Settings Window...");
        const std::pair<const char*, IMIDIActionTriggerSetting*> triggers[2] = {
            {"Next Preset", &controller->GetNextPresetTrigger()},
            {"Previous Preset", &controller->GetPrevPresetTrigger()}};
        // Plain locals, not structured bindings: lambdas capture them (clang 14 refuses bindings there).
        for (const auto& entry : triggers)
        {
            const char* name = entry.first;
            IMIDIActionTriggerSetting* trigger = entry.second;
            // The identifier is chosen by comparing with the first entry's trigger, as the display
            // name contains a space. The first entry gives "Show_NextPreset_ControlSetup", the
            // second "Show_PreviousPreset_ControlSetup".
            const std::string id =
                std::string("Show_") + (trigger == triggers[0].second ? "NextPreset" : "PreviousPreset") +
                "_ControlSetup";
            offerSetup(
                id,
                [&]() -> std::unique_ptr<Core::ICommand>
                {
                    return std::make_unique<CMIDITriggerSetupMenuCommand>(*m_skinWidget, *trigger, *m_midiMessageProxy,
                                                                          name, lock, &m_hostedPluginChangedCommand);
                },
                name);
        }
        // The standalone program's engine: its tap tempo and transport controls.
        if (IAudioEngineControl* engine = m_connections.GetEngineControl())
        {
            // These setups differ from the preset triggers in their last argument: they pass null
            // where those pass the command for a changed hosted plug-in.
            const std::pair<const char*, IMIDIActionTriggerSetting*> transportTriggers[2] = {
                {"Tap Tempo", &engine->GetTapTempoSetting()}, {"Rewind", &engine->GetRewindControlSetting()}};
            for (const auto& entry : transportTriggers)
            {
                const char* name = entry.first;
                IMIDIActionTriggerSetting* trigger = entry.second;
                offerSetup(
                    trigger == transportTriggers[0].second ? "Show_TapTempo_ControlSetup"
                                                           : "Show_dsp.transport.Rewind_ControlSetup",
                    [&]() -> std::unique_ptr<Core::ICommand>
                    {
                        return std::make_unique<CMIDITriggerSetupMenuCommand>(*m_skinWidget, *trigger,
                                                                              *m_midiMessageProxy, name, lock, nullptr);
                    },
                    name);
            }
            const std::pair<const char*, IMIDICCSetting*> switches[2] = {
                {"Show_dsp.transport.playing_ControlSetup", &engine->GetPlayControlSetting()},
                {"Show_dsp.transport.recording_ControlSetup", &engine->GetRecordControlSetting()}};
            for (const auto& entry : switches)
            {
                const char* id = entry.first;
                IMIDICCSetting* setting = entry.second;
                // The description comes from the statics above and not from a parameter
                // collection, so it remains valid for a setup window that outlives this editor.
                const IConstParamInfo* info = setting == switches[0].second ? &TransportSwitchInfo(true)
                                                                            : &TransportSwitchInfo(false);
                // No use-global value, no change listener and no all-controls entry.
                offerSetup(
                    id,
                    [&]() -> std::unique_ptr<Core::ICommand>
                    {
                        return std::make_unique<CMIDIAutomSetupMenuCommand>(*m_skinWidget, *setting,
                                                                            *m_midiMessageProxy, info, lock, nullptr,
                                                                            false, nullptr, nullptr);
                    },
                    nullptr);
            }
        }
        offerLearn("dsp.input", controller->GetInputCCSettings(),
                   [](const IPluginGUIConnections& c, int i) -> const IConstParamInfo*
                   {
                       CInputParamCollection* params = c.GetInputParams();
                       // The index comes from the list of settings, so it is checked against the
                       // number of parameters before GetAt.
                       return params != nullptr && i < params->GetCount() ? &params->GetAt(i).GetInfo() : nullptr;
                   });
        offerLearn("dsp.output", controller->GetOutputCCSettings(),
                   [](const IPluginGUIConnections& c, int i) -> const IConstParamInfo*
                   {
                       const COutputParamCollection* params = c.GetOutputParams();
                       return params != nullptr && i < params->GetCount() ? &params->GetAt(i).GetInfo() : nullptr;
                   });
        offerAction("gui.Reload", &m_reloadSkinAction);
    }

    if (used.IsExposed("gui.zoom"))
    {
        auto* zoom = new CNumber(this, &CAudioPluginSkinGUI::GetSkinZoomPercent,
                                 &CAudioPluginSkinGUI::SetSkinZoomPercent, &m_skinZoomChangedEvent);
        // This is the zoom a user can set, limited to 70 to 200 percent. The zoom in effect is the
        // separate read-only "gui.actual_zoom", which has the wider range of 0 to 1000 and its own
        // change event.
        zoom->GetWritableInfo() = PercentInfo("Zoom", 70.0, 200.0);
        model.AddObject("gui.zoom", static_cast<DataModel::Objects::ICaptureParam*>(zoom), &used, 1);
    }
    if (used.IsExposed("gui.follow_host_zoom"))
    {
        auto* follow = new CSwitch(this, &CAudioPluginSkinGUI::GetFollowHostZoom,
                                   &CAudioPluginSkinGUI::SetFollowHostZoomValue, &m_followHostZoomChangedEvent);
        follow->GetWritableInfo() = OnOffInfo("Follow Host Zoom", true, "Off;On");
        model.AddObject("gui.follow_host_zoom", static_cast<DataModel::Objects::ICaptureParam*>(follow), &used, 1);
    }
    if (used.IsExposed("gui.actual_zoom"))
    {
        auto* actual = new CConstNumber(this, &CAudioPluginSkinGUI::GetEffectiveZoom, &m_zoomChangedEvent);
        actual->GetWritableInfo() = PercentInfo("Actual Zoom", 0.0, 1000.0);
        model.AddObject("gui.actual_zoom", static_cast<DataModel::Objects::IConstCaptureParam*>(actual), &used, 1);
    }
    if (used.IsExposed("gui.skin_file"))
    {
        // No change event is passed here, unlike for the other values of this function. The
        // default file given below is what the description carries as the value to start from.
        auto* file = new CText(this, &CAudioPluginSkinGUI::GetSkinFileText, &CAudioPluginSkinGUI::SetSkinFilePath);
        file->GetWritableInfo() = CStringInfo("Skin File", nullptr, GetDefaultSkinFile().c_str());
        model.AddObject("gui.skin_file", static_cast<DataModel::Objects::ICaptureString*>(file), &used, 1);
    }

    // The plug-in's own models (instance, shared, global), each when loaded.
    // They live on the models' thread: the skin sees them through cross-thread
    // proxies, and a record under the model's name when it uses that name.
    std::vector<AppEngine::ISkinModel*> pluginModels;
    // The models are listed as instance, shared, global, and that order counts at the end of the
    // function. Since an identifier already held keeps its object, a name found in two of them
    // comes from the one listed first.
    if (CAudioPluginModel* models = m_connections.GetGlobalModel())
        for (AppEngine::ISkinModel* pluginModel :
             {models->GetModel(), models->GetSharedModel(), models->GetGlobalModel()})
            if (pluginModel != nullptr)
                pluginModels.push_back(pluginModel);

    // Runs before the actions and the plug-in's models are added, so on a clash of identifiers
    // what it adds takes precedence over theirs.
    ExportPluginState(m_connections, model, &used, &m_clearInputUseGlobalCommand, &m_clearOutputUseGlobalCommand,
                      m_stateExportFlag);
    for (const auto& [id, action] : actions)
    {
        model.AddObject(id.c_str(), action, &used, 0);
        // The action "Undo" gets "Undo.enabled". The value is offered for actions that made it
        // into the list, and only if the skin uses this second identifier too.
        const std::string enabledId = id + ".enabled";
        if (!used.IsExposed(enabledId.c_str()))
            continue;
        // Reads the action's state directly, so SetEnabled on the action reaches the skin through
        // the action's own event and needs no further call in the editor.
        auto* enabled = new DataModel::TConstCaptureValueWrapper<Core::IConstEnable, IConstParamInfo, CParamInfo, bool>(
            static_cast<Core::IConstEnable*>(action), &Core::IConstEnable::IsEnabled, &action->GetEnabledChangedEvent());
        // The default is the action's state at this moment, so the description agrees with the
        // value when the skin is loaded.
        enabled->GetWritableInfo() = OnOffInfo(enabledId, action->IsEnabled(), "disabled;enabled");
        model.AddObject(enabledId.c_str(), static_cast<DataModel::Objects::IConstCaptureParam*>(enabled), &used, 1);
    }
    // An identifier the skin already holds keeps its object; the rest still come.
    for (AppEngine::ISkinModel* pluginModel : pluginModels)
        model.ExposeWorkerModel(*pluginModel, &used);
}

// Detaches the inputs from the global mappings; without such a value there is nothing to do.
// UseGlobalControlSettings sets the same value to true, and SaveAsGlobalControlSettings writes the
// input settings to the globals only while it is false or absent.
void CAudioPluginSkinGUI::ClearInputUseGlobal()
{
    if (Core::TIValue<bool>* value = m_connections.GetUseGlobalInputMappings())
        value->SetValue(false);
}

void CAudioPluginSkinGUI::ClearOutputUseGlobal()
{
    if (Core::TIValue<bool>* value = m_connections.GetUseGlobalOutputMappings())
        value->SetValue(false);
}

// Texts read by the skin on the window's thread.
const char* CAudioPluginSkinGUI::GetPresetNameText() const
{
    // The pointer leads into the member's own buffer and ends with the next assignment to it, so a
    // reader must use or copy the text at once. GetPresetName returns a copy taken under the lock
    // instead.
    return m_presetName.c_str();
}

const char* CAudioPluginSkinGUI::GetPresetAbsolutePathText() const
{
    return m_presetAbsolutePath.c_str();
}

const char* CAudioPluginSkinGUI::GetPresetRelativePathText() const
{
    // For a preset outside the factory and user folders this is the same text as the absolute
    // path.
    return m_presetRelativePath.c_str();
}

const char* CAudioPluginSkinGUI::GetSkinFileText() const
{
    return m_skinFile.c_str();
}

// Preset paths written by the skin -----------------------------------------------------------------------

void CAudioPluginSkinGUI::SetCurrentPresetAbsolutePath(const char* path)
{
    // Copied first, because a caller may pass the pointer it got from GetPresetAbsolutePathText,
    // whose buffer is replaced below. Null is treated as an empty path.
    const std::string given = path != nullptr ? path : "";
    // The normalising works on the text alone and does not touch the disk: "/p/a/../b.preset"
    // becomes "/p/b.preset" whether or not the file exists.
    const std::string normalised =
        given.empty() ? given : std::filesystem::path(given).lexically_normal().string();
    {
        // The lock covers just the members and is released before the manager is called. A report
        // from the manager leads to RefreshCurrentPresetInfo, which takes `m_lock` itself.
        Core::CLockGuard guard(m_lock);
        m_presetAbsolutePath = normalised;
        m_changedSincePresetLoaded = true;
    }
    if (IPresetsManager* manager = m_connections.GetPresetsManager())
        manager->SetCurrentPresetPath(normalised.c_str());
    // Reverting loads the file at the path just stored. If that path is empty, RevertPreset
    // returns without doing anything.
    m_revertPresetAction.SetEnabled(true);
}

void CAudioPluginSkinGUI::SetCurrentPresetPath(const char* path)
{
    const IAudioPluginDataPath* paths = m_connections.GetDataPath();
    // Without the data path there are no folders to look in, and the call leaves the current path
    // as it was, even for an absolute one.
    if (paths == nullptr)
        return;
    std::string given = path != nullptr ? path : "";
    std::string resolved = given.empty() ? given : std::filesystem::path(given).lexically_normal().string();
    // A relative path is tried in the factory folder and then in the user folder.
    // "Bass/Deep.preset" present in both resolves to the factory file. If neither has it, the
    // relative text is passed on unchanged.
    if (!resolved.empty() && std::filesystem::path(resolved).is_relative())
        for (const char* folder : {paths->GetFactoryPresetsFolder(), paths->GetUserPresetsFolder()})
        {
            std::error_code error;
            const std::filesystem::path candidate = std::filesystem::path(folder != nullptr ? folder : "") / resolved;
            // An empty folder has to be skipped, since joining it would leave a relative candidate
            // that is looked up in the process's working directory. The error_code overload
            // reports a failed lookup as false and does not throw.
            if (folder != nullptr && *folder != 0 && std::filesystem::is_regular_file(candidate, error))
            {
                resolved = candidate.lexically_normal().string();
                break;
            }
        }
    // The absolute setter normalises once more, which changes nothing on a path already in normal
    // form. It also stores the path, marks the preset as changed and informs the manager.
    SetCurrentPresetAbsolutePath(resolved.c_str());
}

} // namespace Orvel::Audio::Plugin
