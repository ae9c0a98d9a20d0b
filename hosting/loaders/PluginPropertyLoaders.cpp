/*
 * Makes a plug-in value from a module file, for VST 2 and VST 3 alike. Each loader only builds its
 * format's iterator over the path and passes it to one shared function, which lets a plug-in be
 * selected, creates the value and reports failure. The factories that offer the loaders are added
 * to the slots' metadata by name.
 */
#include "hosting/loaders/PluginPropertyLoaders.h"

#include "audiodata/AudioDataPropertyValue.h"
#include "core/files/Paths.h"
#include "core/objects/StaticFactory.h"
#include "hosting/vst2/VSTPluginIterator.h"
#include "hosting/vst3/VST3PluginIterator.h"
#include "hosting/windows/ShellPluginSelection.h"
#include "pluginhost/PluginLoadErrors.h"

#include <memory>

ORVEL_REGISTER_CLASS(Orvel::Audio::VSTHost::CVSTPluginPropertyLoader,
                     Orvel::DataModel::IDynamicPropertyValueLoader);
ORVEL_REGISTER_CLASS(Orvel::Audio::VST3Host::CVST3PluginPropertyLoader,
                     Orvel::DataModel::IDynamicPropertyValueLoader);

namespace Orvel::Audio::VSTHost
{

namespace
{

// One plug-in of the module at `path` made a value: taken when alone, chosen
// by the user among several (a cancelled choice gives null silently); the
// load error with the file title otherwise.
DataModel::Objects::IDynamicPropertyValue* LoadPluginFileValue(const char* path, Hosting::IPluginFactoryIterator& plugins,
                                                               const char* formatName)
{
    // The iterator is started here and ended on every return path, so callers pass it in fresh and
    // need no clean-up of their own.
    plugins.First();
    if (!plugins.IsEnd())
    {
        std::unique_ptr<Hosting::IAudioPluginPropertyValueFactory> chosen(
            Hosting::SelectShellPlugin(nullptr, plugins, formatName));
        if (!chosen)
        {
            plugins.End();
            return nullptr; // cancelled: the user knows
        }
        // A null value falls through to the load error below, the same end as a module that holds
        // no plug-in; only a cancelled choice returns without a message.
        if (PluginHost::IAudioPluginPropertyValue* value = chosen->CreateValue(true))
        {
            plugins.End();
            return value;
        }
    }
    plugins.End();
    const std::unique_ptr<char[]> title(Core::GetPathFileTitle(path));
    PluginHost::ShowPluginLoadError(title.get(), formatName);
    return nullptr;
}

} // namespace

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
    CVSTPluginIterator plugins(path);
    return LoadPluginFileValue(path, plugins, "VST");
}

void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
    // The names are lookup keys and must match what the framework derives from the file extension,
    // ".so" giving "so_file_loader".
    metadata.AddNamedObjectsFactory(
        TClassObjectFactory<DataModel::IDynamicPropertyValueLoader, CVSTPluginPropertyLoader>(
            "so_file_loader"));
    metadata.AddNamedObjectsFactory(
        TClassObjectFactory<DataModel::IDynamicPropertyValueLoader, VST3Host::CVST3PluginPropertyLoader>(
            "vst3_file_loader"));
}

} // namespace Orvel::Audio::VSTHost

namespace Orvel::Audio::VST3Host
{

DataModel::Objects::IDynamicPropertyValue* CVST3PluginPropertyLoader::Load(const char* path)
{
    CVST3PluginIterator plugins(path);
    // The helper sits in the unnamed namespace inside `VSTHost`, so this qualified call works only
    // while both loaders share one source file.
    return VSTHost::LoadPluginFileValue(path, plugins, "VST3");
}

} // namespace Orvel::Audio::VST3Host
