#pragma once

// Custom property values kept in files of their own (audio files, plug-in
// states): loaders and savers found by name in an object's metadata, the file
// facets of a published custom property, and values that finish loading in
// the background.

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/description/DynamicPropertyValue.h"

namespace Orvel::DataModel
{

// Creates property values from files of one format. Made by name (the
// extension in lower case followed by "_file_loader", or "ANY_file_loader")
// through the metadata of the property's description.
class IDynamicPropertyValueLoader
{
public:
    // A new value owned by the caller, or null when the file does not load.
    virtual Objects::IDynamicPropertyValue* Load(const char* path) = 0;
    virtual ~IDynamicPropertyValueLoader() = default;
};

// Writes property values to files of one format ("<ext>_file_saver", "ANY_file_saver").
class IDynamicPropertyValueSaver
{
public:
    virtual bool Save(const Objects::IDynamicPropertyValue& value, const char* path) = 0;
    virtual ~IDynamicPropertyValueSaver() = default;
};

// A property value that is still being filled in the background (a hosted
// plug-in state restored on another thread), asked of the value through
// IDynamicObject::GetInterface.
class IPendingPropertyValueLoad
{
public:
    // Registers `completion` (not owned), run on the loading thread when the
    // load ends with a new completed value that the command takes over. The
    // answer cancels the registration when deleted: once the deletion returns,
    // the command is not running and never runs again.
    virtual Core::IDestroy*
    RegisterCompletion(Core::TIArgCommand<Objects::IDynamicPropertyValue*>* completion) = 0;
    virtual bool IsLoadPending() const = 0;
    virtual ~IPendingPropertyValueLoad() = default;
};

// The file facets of a published custom property.
class IFileLoader
{
public:
    virtual bool LoadFile(const char* path) = 0;
    virtual ~IFileLoader() = default;
};

class IFileSaver
{
public:
    virtual bool SaveFile(const char* path) = 0;
    virtual ~IFileSaver() = default;
};

// What a file loader or saver tells the dialog that asks the user for its
// files: its patterns (';'-separated, "*.fxp;*.fxb"; null or "" for none) and
// the folder to open in (null or "" for none).
class IFileDialogHints
{
public:
    virtual const char* GetFileFilter() const = 0;
    virtual const char* GetDefaultFolder() const = 0;
    virtual ~IFileDialogHints() = default;
};

} // namespace Orvel::DataModel

ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IDynamicPropertyValueLoader, "IDynamicPropertyValueLoader",
                        Orvel::Runtime::kDynamicPropertyValueLoaderCategoryId);
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IDynamicPropertyValueSaver, "IDynamicPropertyValueSaver",
                        Orvel::Runtime::kDynamicPropertyValueSaverCategoryId);
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IPendingPropertyValueLoad, "IPendingPropertyValueLoad",
                        "{E798CCC4-918C-4C8F-8FF1-13D2242030A7}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IFileLoader, "IFileLoader",
                        "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}");
ORVEL_DECLARE_TYPE_INFO(Orvel::DataModel::IFileSaver, "IFileSaver", "{E706244D-E092-4670-BF22-3556D6B36683}");
