/*
 * Turns a plug-in's connections into text defines and drives a skin model factory through the
 * loading of one model file. Both public loaders end in the same LoadModel and differ in a single
 * flag: whether the plug-in's live objects are exported as well. The factory is the shared state:
 * the defines and the callback fill it, and the record left by its pre-parse filters the export
 * and the imports. The order matters, because that record has to exist before objects are added,
 * and the objects before the full parse.
 */
#include "plugin/model/PluginModelLoading.h"

#include "core/objects/MessageLog.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/EngineControl.h"
#include "plugin/interfaces/PluginGUIConnections.h"
#include "plugin/model/PluginStateExport.h"
#include "plugin/settings/AudioPluginFilePaths.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

#include <string>

namespace Orvel::Audio::Plugin
{

namespace
{

// Lets a plug-in leave out a collection: null counts as 0, so the define is still set.
template <class Collection>
int CountOf(const Collection* collection)
{
    return collection != nullptr ? collection->GetCount() : 0;
}

void SetCount(AppEngine::ICustomAppModel& defines, const char* name, int count)
{
    // The temporary string lives until SetDefine returns, so the pointer is good for the length of
    // the call.
    defines.SetDefine(name, std::to_string(count).c_str());
}

// Descriptions may answer null for a text they do not have.
void SetText(AppEngine::ICustomAppModel& defines, const char* name, const char* value)
{
    defines.SetDefine(name, value != nullptr ? value : "");
}

const char* Flag(bool value)
{
    return value ? "1" : "0";
}

// Both links may be missing: an engine control can exist without a transport, and that answers
// false too.
bool HasTransportControl(const IPluginGUIConnections& connections)
{
    IAudioEngineControl* engine = connections.GetEngineControl();
    return engine != nullptr && engine->GetTransportControl() != nullptr;
}

bool LoadModel(const char* path, AppEngine::ISkinModel& model, const IPluginGUIConnections& connections,
               Core::IMessageLog* log, AppEngine::ISkinModel* firstExtra, AppEngine::ISkinModel* secondExtra,
               CModelCallback callback, bool exportState)
{
    // Declared outside the block because the factory takes it by reference and must be gone first.
    Skin::CSkinParser parser(log);
    bool parsed = false;
    {
        AppEngine::CSkinModelFactory factory(log, parser, model, nullptr);
        DefinePluginConstants(connections, factory);
        // Runs after the defines are set, so the callback gets a factory that already has the
        // plug-in's constants.
        if (callback != nullptr)
            callback(&factory, path);
        if (!factory.PreParse(path))
            return false;
        // Borrowed from the factory, so it must not be used beyond this block.
        AppEngine::ISkinModelExposure* exposure = &factory.GetRequiredObjects();
        // No MIDI settings callbacks and no forced polling: rows made here poll just where the
        // exporter itself asks for it.
        if (exportState)
            ExportPluginState(connections, model, exposure, nullptr, nullptr, false);
        // The first model is imported before the second; a null one is skipped, so either may be
        // given alone.
        for (AppEngine::ISkinModel* extra : {firstExtra, secondExtra})
            if (extra != nullptr)
                model.ImportModelObjects(*extra, exposure);
        // Kept in a variable so that the result outlives the factory, which is destroyed before
        // the return.
        parsed = factory.Parse(path, true);
    }
    return parsed;
}

} // namespace

void DefinePluginConstants(const IPluginGUIConnections& connections, AppEngine::ICustomAppModel& defines)
{
    // Without process information the two channel counts stay undefined rather than 0, unlike the
    // collection counts below.
    if (const DSP::IProcessInfo* process = connections.GetProcessInfo())
    {
        SetCount(defines, "PLUGIN_AUDIO_INPUTS_COUNT", process->GetInputs().GetCount());
        SetCount(defines, "PLUGIN_AUDIO_OUTPUTS_COUNT", process->GetOutputs().GetCount());
    }
    if (const DataModel::Objects::IConstProductInfo* product = connections.GetProductInfo())
    {
        SetText(defines, "PLUGIN_NAME", product->GetName());
        SetText(defines, "PLUGIN_SHORT_NAME", product->GetShortName());
        SetText(defines, "PLUGIN_VERSION", product->GetVersion());
        SetText(defines, "PLUGIN_COPYRIGHT", product->GetCopyright());
        SetText(defines, "PLUGIN_MANUFACTURER", product->GetManufacturer());
    }
    if (const IAudioPluginDataPath* paths = connections.GetDataPath())
    {
        // The user's own files lie in the documents folder; the per-user
        // settings in the application-data folder; factory data next to the program.
        SetText(defines, "PLUGIN_USER_DOCUMENTS_PATH", paths->GetUserDataFolder());
        // The names cross: PLUGIN_USER_DATA_PATH takes the settings folder, while
        // GetUserDataFolder feeds PLUGIN_USER_DOCUMENTS_PATH.
        SetText(defines, "PLUGIN_USER_DATA_PATH", paths->GetUserSettingsFolder());
        SetText(defines, "PLUGIN_DATA_PATH", paths->GetDataFolder());
    }
    SetCount(defines, "PLUGIN_INPUT_PARAMS_COUNT", CountOf(connections.GetInputParams()));
    SetCount(defines, "PLUGIN_INPUT_STRINGS_COUNT", CountOf(connections.GetInputStrings()));
    SetCount(defines, "PLUGIN_INPUT_CURVES_COUNT", CountOf(connections.GetInputCurves()));
    SetCount(defines, "PLUGIN_INPUT_SURFACES_COUNT", CountOf(connections.GetInputSurfaces()));
    SetCount(defines, "PLUGIN_INPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetInputProperties()));
    SetCount(defines, "PLUGIN_OUTPUT_PARAMS_COUNT", CountOf(connections.GetOutputParams()));
    SetCount(defines, "PLUGIN_PRIVATE_OUTPUT_PARAMS_COUNT", CountOf(connections.GetPrivateOutputParams()));
    SetCount(defines, "PLUGIN_OUTPUT_STRINGS_COUNT", CountOf(connections.GetOutputStrings()));
    SetCount(defines, "PLUGIN_OUTPUT_CURVES_COUNT", CountOf(connections.GetOutputCurves()));
    SetCount(defines, "PLUGIN_OUTPUT_SURFACES_COUNT", CountOf(connections.GetOutputSurfaces()));
    SetCount(defines, "PLUGIN_OUTPUT_CUSTOM_PROPERTIES_COUNT", CountOf(connections.GetOutputProperties()));
    SetText(defines, "PLUGIN_FORMAT", connections.GetFormatName());
    defines.SetDefine("PLUGIN_HAS_CPU_METER", Flag(connections.GetCpuMeter() != nullptr));
    defines.SetDefine("PLUGIN_HAS_TRANSPORT_CONTROL", Flag(HasTransportControl(connections)));
    // Tests that the index object exists, not its value, so an index of -1 or 0 still gives "1".
    defines.SetDefine("PLUGIN_HAS_AUDIO_IO_CONFIG", Flag(connections.GetIOConfigurationIndex() != nullptr));
}

bool LoadModelWithPluginState(const char* path, AppEngine::ISkinModel& model,
                              const IPluginGUIConnections& connections, Core::IMessageLog* log,
                              AppEngine::ISkinModel* firstExtra, AppEngine::ISkinModel* secondExtra,
                              CModelCallback callback)
{
    return LoadModel(path, model, connections, log, firstExtra, secondExtra, callback, true);
}

bool LoadModelWithPluginConstants(const char* path, AppEngine::ISkinModel& model,
                                  const IPluginGUIConnections& connections, Core::IMessageLog* log,
                                  AppEngine::ISkinModel* firstExtra, AppEngine::ISkinModel* secondExtra,
                                  CModelCallback callback)
{
    return LoadModel(path, model, connections, log, firstExtra, secondExtra, callback, false);
}

} // namespace Orvel::Audio::Plugin
