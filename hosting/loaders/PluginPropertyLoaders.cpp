#include "hosting/loaders/PluginPropertyLoaders.h"

#include "audiodata/AudioDataPropertyValue.h"
#include "core/Paths.h"
#include "core/StaticFactory.h"
#include "hosting/vst2/VSTPluginIterator.h"
#include "hosting/windows/ShellPluginSelection.h"
#include "pluginhost/PluginLoadErrors.h"

#include <memory>

ORVEL_REGISTER_CLASS(Orvel::Audio::VSTHost::CVSTPluginPropertyLoader,
                     Orvel::DataModel::IDynamicPropertyValueLoader);

namespace Orvel::Audio::VSTHost
{

DataModel::Objects::IDynamicPropertyValue* CVSTPluginPropertyLoader::Load(const char* path)
{
    CVSTPluginIterator plugins(path);
    plugins.First();
    if (!plugins.IsEnd())
    {
        std::unique_ptr<Hosting::IAudioPluginPropertyValueFactory> chosen(
            Hosting::SelectShellPlugin(nullptr, plugins, "VST"));
        if (!chosen)
            return nullptr; // cancelled: the user knows
        if (PluginHost::IAudioPluginPropertyValue* value = chosen->CreateValue(true))
            return value;
    }
    const std::unique_ptr<char[]> title(Core::GetPathFileTitle(path));
    PluginHost::ShowPluginLoadError(title.get(), "VST");
    return nullptr;
}

void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata)
{
    metadata.AddNamedObjectsFactory(
        TClassObjectFactory<DataModel::IDynamicPropertyValueLoader, CVSTPluginPropertyLoader>(
            "so_file_loader"));
}

} // namespace Orvel::Audio::VSTHost
