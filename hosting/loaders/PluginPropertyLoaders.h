#pragma once

// A VST 2 module file given to a plug-in slot (dropped on it, chosen in a file
// dialog) becomes a new plug-in value: the one effect of a plain module, the
// effect the user picks of a shell module. Offered to the slots through their
// metadata under "so_file_loader", the name the framework derives from the
// file's extension. A VST 3 bundle ("X.vst3", a folder) likewise, through
// "vst3_file_loader".

#include "core/objects/MessageLog.h"
#include "datamodel/persistence/PropertyValueFiles.h"
#include "datamodel/proxies/MTSharedMetadata.h"

namespace Orvel::Audio::VSTHost
{

class CVSTPluginPropertyLoader : public virtual DataModel::IDynamicPropertyValueLoader
{
public:
    explicit CVSTPluginPropertyLoader(Core::IMessageLog* = nullptr) {}
    // Null when the module holds no effect or it cannot be created (the load
    // error is shown with the file title), or when the user cancels the choice
    // of a shell's effect (nothing shown). GUI thread.
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

// Adds the named factories "so_file_loader" of CVSTPluginPropertyLoader and
// "vst3_file_loader" of VST3Host::CVST3PluginPropertyLoader.
void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

} // namespace Orvel::Audio::VSTHost

namespace Orvel::Audio::VST3Host
{

class CVST3PluginPropertyLoader : public virtual DataModel::IDynamicPropertyValueLoader
{
public:
    explicit CVST3PluginPropertyLoader(Core::IMessageLog* = nullptr) {}
    // As the VST 2 loader, for the audio-module classes of a bundle.
    DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
};

} // namespace Orvel::Audio::VST3Host

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::VSTHost::CVSTPluginPropertyLoader, "CVSTPluginPropertyLoader",
                        "{E7787AC0-ACF0-4D05-835B-2B2873E09513}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::VST3Host::CVST3PluginPropertyLoader, "CVST3PluginPropertyLoader",
                        "{5B0B1FE2-600B-465C-8475-406D0F298701}");
