#pragma once

// A VST 2 module file given to a plug-in slot (dropped on it, chosen in a file
// dialog) becomes a new plug-in value: the one effect of a plain module, the
// effect the user picks of a shell module. Offered to the slots through their
// metadata under "so_file_loader", the name the framework derives from the
// file's extension.

#include "core/MessageLog.h"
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

// Adds the named factory "so_file_loader" of CVSTPluginPropertyLoader.
void RegisterPluginFileLoaders(DataModel::Objects::CMTSharedMetadata& metadata);

} // namespace Orvel::Audio::VSTHost

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::VSTHost::CVSTPluginPropertyLoader, "CVSTPluginPropertyLoader",
                        "{E7787AC0-ACF0-4D05-835B-2B2873E09513}");
