#pragma once

// Plug-in information files (".plgnfo"): what the plug-in scanner leaves per
// plug-in found, a description (module path, identifier, name) that reads back
// without loading any module. The file is a saved object group (applicative
// type "AudioPlugin", context "Template") whose custom property "plugin" holds
// the plug-in's property value, made from the description without loading.
//
// The file lies in the format's information folder, in a folder named by the
// vendor, and is named by the plug-in's name, the format's suffix and
// ".plgnfo" ("Acme/Bass [VST].plgnfo"). In vendor and name each of
// \ / " * ? < > : | becomes a space. A vendor of only spaces and dots (".", "..")
// names no folder: the file goes straight into the information folder. A
// name of only spaces writes no file. Names are not unique (VST 2 truncates
// them to 31 characters): a file that holds another plug-in (another module
// or identifier) is never replaced; the later plug-in's name takes its
// module's file name ("Bass (bass-mono) [VST]"), then a number as well. Two
// paths that load one binary (a link, a bundle copied with hard links) are one
// module, as the scanner decides (IsSamePluginModule), and a plug-in keeps one
// file: the first of its names that is free or its own.

#include "core/base/Command.h"
#include "hosting/common/PluginPropertyValueFactory.h"

#include <memory>
#include <string>
#include <vector>

namespace Orvel::DataModel
{
class CObjectsGroup;
}

namespace Orvel::DataModel::Objects
{
class CCaptureCustomProperty;
class CMTSharedMetadata;
} // namespace Orvel::DataModel::Objects

namespace Orvel::Runtime
{
class CDynamicObject;
}

namespace Orvel::Audio::Hosting
{

// The file's path for a plug-in: empty when the name is unusable.
std::string GetPluginInfoFilePath(const char* infoFolder, const char* vendor, const char* name, const char* suffix);

class IPluginScanFormat;
class PlugDataLoader;

// Writes information files into one information folder.
class PlugDataSaver : public Core::TIArgCommand<const IAudioPluginPropertyValueFactory&>
{
public:
    // `format` (not owned, may be null) tells which binary a module path
    // loads; without one a module path is its own binary.
    explicit PlugDataSaver(const char* infoFolder, const IPluginScanFormat* format = nullptr);
    ~PlugDataSaver() override;
    PlugDataSaver(const PlugDataSaver&) = delete;
    PlugDataSaver& operator=(const PlugDataSaver&) = delete;

    // Appended to the name in file names (" [VST]").
    void SetSuffix(const char* suffix) { m_suffix = suffix != nullptr ? suffix : ""; }
    // Writes the plug-in's file (replacing the one it wrote before). Nothing
    // for a factory that makes no value or a name that is unusable. Never
    // throws: a plug-in that throws while its value is made or written prints
    // "plug-in crashed!" on standard output.
    void Execute(const IAudioPluginPropertyValueFactory& factory) override;
    // Whether the last Execute wrote a file.
    bool HasWritten() const { return m_written; }

private:
    // The first path free or holding this same plug-in; empty when none is.
    // `duplicates` gets the files further on that hold this same plug-in.
    std::string ChooseFilePath(const IAudioPluginPropertyValueFactory& factory,
                               const PluginHost::IAudioPluginPropertyValue& value,
                               std::vector<std::string>& duplicates);

    std::string m_infoFolder;
    std::string m_suffix;
    const IPluginScanFormat* m_format;
    std::unique_ptr<PlugDataLoader> m_reader;
    std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_metadata;
    std::unique_ptr<DataModel::Objects::CCaptureCustomProperty> m_property;
    std::unique_ptr<Runtime::CDynamicObject> m_propertyObject;
    std::unique_ptr<DataModel::CObjectsGroup> m_group;
    std::unique_ptr<Runtime::CDynamicObject> m_published;
    bool m_written = false;
};

// Reads information files back. Values read get the loader's "vst_plugins_path"
// (the format's plug-in folders) as their preferences, so a module that moved
// can be found when the value is used later.
class PlugDataLoader
{
public:
    // `pluginFolders`: ';'-separated.
    explicit PlugDataLoader(const char* pluginFolders);
    ~PlugDataLoader();
    PlugDataLoader(const PlugDataLoader&) = delete;
    PlugDataLoader& operator=(const PlugDataLoader&) = delete;

    // The description in the file, owned by the caller; null when the file
    // does not read or holds no plug-in value. Loads no module.
    IAudioPluginPropertyValueFactory* LoadPluginInfo(const char* path);

private:
    class CPreferencesConnector;
    class CConnectorFactory;

    std::unique_ptr<DataModel::Objects::CMTSharedMetadata> m_metadata;
    std::unique_ptr<CConnectorFactory> m_initFactory;
    std::unique_ptr<DataModel::Objects::CCaptureCustomProperty> m_property;
    std::unique_ptr<Runtime::CDynamicObject> m_propertyObject;
    std::unique_ptr<DataModel::CObjectsGroup> m_group;
    std::unique_ptr<Runtime::CDynamicObject> m_published;
};

// A plug-in read back from an information file: its name, identifier and
// module path as the value gives them; the vendor only when the value holds a
// loaded plug-in (never for a file read back). It makes no value.
class CCloningPluginPropertyValueFactory : public IAudioPluginPropertyValueFactory
{
public:
    // Keeps a copy of the value; `preferences` (may be null, not owned) is
    // handed to it as its preferences.
    CCloningPluginPropertyValueFactory(const PluginHost::IAudioPluginPropertyValue& value,
                                       const DataModel::Objects::CMTSharedMetadata* preferences);

    const char* GetVendor() const override { return m_vendor.c_str(); }
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetId() const override { return m_id.c_str(); }
    const char* GetModulePath() const override { return m_path.c_str(); }
    PluginHost::IAudioPluginPropertyValue* CreateValue(bool) const override { return nullptr; }
    // Shares the value and the preferences.
    IAudioPluginPropertyValueFactory* Clone() const override
    {
        return new CCloningPluginPropertyValueFactory(*this);
    }
    const PluginHost::IAudioPluginPropertyValue& GetValue() const { return *m_value; }

private:
    CCloningPluginPropertyValueFactory(const CCloningPluginPropertyValueFactory&) = default;

    std::shared_ptr<PluginHost::IAudioPluginPropertyValue> m_value;
    const DataModel::Objects::CMTSharedMetadata* m_preferences;
    std::string m_vendor;
    std::string m_name;
    std::string m_id;
    std::string m_path;
};

} // namespace Orvel::Audio::Hosting
