/*
 * Saves a description of a plug-in to a file and reads it back without loading the module. Saver
 * and loader each build the same small tree, a group with one custom property named "plugin", and
 * the file is that tree saved or loaded through m_published. The saver puts a value into the
 * property and then writes; the loader reads the file into the property and then copies the value
 * out. The property is working space shared by successive calls and is emptied after use, so one
 * object handles one plug-in at a time. The saver also owns a loader, with which it finds out
 * whose description an existing file holds before replacing it.
 */
#include "hosting/common/PluginInfoFiles.h"

#include "core/files/FileSystem.h"
#include "core/objects/NamedAttributes.h"
#include "core/files/Paths.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/ObjectFiles.h"
#include "datamodel/persistence/ObjectsGroup.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/common/PluginScanFormat.h"
#include "plugin/midi/LinkFunctions.h"
#include "pluginhost/AudioPluginPropertyValue.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace Orvel::Audio::Hosting
{

namespace
{

// Saver and loader pass this same pair, so a change here affects the reading of files already
// written.
constexpr char kPluginInfoApplicativeType[] = "AudioPlugin";
constexpr char kPluginInfoContext[] = "Template";

// The text with \ / " * ? < > : | as spaces; false when nothing else than
// spaces (and, with `dotsUnusable`, dots) is left.
bool CleanPluginInfoName(const char* text, bool dotsUnusable, std::string& cleaned)
{
    // Null counts as empty text. The replacement works in the string's own buffer: "Bass/Lead"
    // becomes "Bass Lead".
    cleaned = text != nullptr ? text : "";
    if (!Core::SanitizeFileName(cleaned.data(), ' '))
        return false;
    // "." and ".." would name the information folder or its parent.
    return !dotsUnusable || cleaned.find_first_not_of(" .") != std::string::npos;
}

// The string item is added first and filled through its interface afterwards; null folders are
// stored as empty text.
std::unique_ptr<DataModel::Objects::CMTSharedMetadata> MakePluginFoldersMetadata(const char* folders)
{
    auto metadata = std::make_unique<DataModel::Objects::CMTSharedMetadata>();
    metadata->AddWritableString("vst_plugins_path", DataModel::Objects::CStringInfo(nullptr));
    if (auto* path = Runtime::GetInterfaceAs<DataModel::Objects::ICaptureString>(
            metadata->GetItems().GetObject("vst_plugins_path")))
        path->SetValue(folders != nullptr ? folders : "");
    return metadata;
}

// Values that do not offer IPreferencesConnect are left as they are.
void ConnectPluginPreferences(DataModel::Objects::IDynamicPropertyValue& value,
                              const DataModel::Objects::CMTSharedMetadata* preferences)
{
    if (auto* connect = Runtime::GetInterfaceAs<Plugin::IPreferencesConnect>(&value))
        connect->ConnectPreferences(preferences);
}

// Candidate names of a plug-in's file beyond its own name.
constexpr int kPluginInfoNameTries = 100;

// For name "Bass" and module "bass-mono", attempt 0 gives "Bass", 1 gives "Bass (bass-mono)", 2
// gives "Bass (bass-mono) 2", and so on up to 99.
std::string PluginInfoCandidateName(const std::string& name, const std::string& module, int attempt)
{
    if (attempt == 0)
        return name;
    const std::string qualified = name + " (" + module + ")";
    return attempt == 1 ? qualified : qualified + " " + std::to_string(attempt);
}

} // namespace

// Dots are refused for the vendor but allowed in the name, because the vendor is a path component
// by itself while the name gets an ending: ".." becomes the ordinary file name "...plgnfo". The
// suffix is added after the cleaning, as given.
std::string GetPluginInfoFilePath(const char* infoFolder, const char* vendor, const char* name, const char* suffix)
{
    std::string cleanedName;
    if (!CleanPluginInfoName(name, false, cleanedName))
        return {};
    Core::CCharString path(infoFolder != nullptr ? infoFolder : "");
    std::string cleanedVendor;
    if (CleanPluginInfoName(vendor, true, cleanedVendor))
        Core::AppendPathComponent(path, cleanedVendor.c_str());
    Core::AppendPathComponent(path, (cleanedName + (suffix != nullptr ? suffix : "") + ".plgnfo").c_str());
    return path.GetString();
}

// Saver --------------------------------------------------------------------------------------------

PlugDataSaver::PlugDataSaver(const char* infoFolder, const IPluginScanFormat* format)
    : m_infoFolder(infoFolder != nullptr ? infoFolder : ""), m_format(format),
      m_reader(std::make_unique<PlugDataLoader>("")), m_metadata(MakePluginFoldersMetadata("")),
      m_property(std::make_unique<DataModel::Objects::CCaptureCustomProperty>()),
      m_group(std::make_unique<DataModel::CObjectsGroup>())
{
    // Built from the inside out: the property's object, the group that lists it, then the object
    // that publishes the group. Each layer is given a plain pointer to the one before, and the
    // members are declared so that the outer layers are destroyed first.
    const DataModel::CDynamicObjectBuilder builder(DataModel::GetDefaultPersistencyPolicy());
    m_propertyObject.reset(builder.MakeSerializableCustomPropertyDynamicObject(m_property.get(), false));
    m_group->AddObject("plugin", m_propertyObject.get());
    m_published.reset(builder.CreateObjectsGroupDynamicObject(m_group.get(), false));
}

PlugDataSaver::~PlugDataSaver()
{
    // The listed object belongs to m_propertyObject, so it leaves the group before the members are
    // destroyed.
    m_group->RemoveObject("plugin");
}

void PlugDataSaver::Execute(const IAudioPluginPropertyValueFactory& factory)
{
    // Cleared first, so that a return or an exception before the save makes HasWritten tell false.
    m_written = false;
    try
    {
        // A null value ends the command with nothing written, as with a
        // CCloningPluginPropertyValueFactory, whose CreateValue gives null.
        std::unique_ptr<PluginHost::IAudioPluginPropertyValue> value(factory.CreateValue(false));
        if (!value)
            return;
        // Empty plug-in folders: the value stores its module path whole.
        ConnectPluginPreferences(*value, m_metadata.get());
        std::vector<std::string> duplicates;
        // Choosing only looks at files. An empty path means an unusable name or that other
        // plug-ins hold every candidate.
        const std::string path = ChooseFilePath(factory, *value, duplicates);
        if (!path.empty())
        {
            // The directory string is a new array; the unique_ptr frees it even when the save
            // throws. The vendor's folder may not exist before its first plug-in.
            char* folder = Core::GetPathDirectory(path.c_str());
            const std::unique_ptr<char[]> ownedFolder(folder);
            System::CreateFolderRecursive(folder);
            m_property->SetValue(*value);
            // The module by the path the scan listed, not by a name an earlier folder may hold too.
            Core::CNamedAttributes attributes;
            attributes.SetValue("pluginPaths", "whole");
            m_written = DataModel::SaveObjectToFile(*m_published, path.c_str(), kPluginInfoApplicativeType,
                                                    kPluginInfoContext, &attributes);
        }
        // The plug-in keeps one file; the others go once that one is written.
        if (m_written)
            for (const std::string& duplicate : duplicates)
                System::DeleteFilePath(duplicate.c_str());
        // Reached also when no path was found; the property does not hold this plug-in's value
        // into the next Execute.
        m_property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    }
    catch (...)
    {
        // Flushed at once, because standard output to a pipe is buffered and the line could be
        // lost if the process ended abruptly later.
        std::printf("plug-in crashed!\n");
        std::fflush(stdout);
    }
}

// Goes through all the candidate names instead of stopping at the first fit, since an older file
// of the same plug-in may lie further on. Example: "Bass" holds another plug-in, "Bass
// (bass-mono)" is free and "Bass (bass-mono) 2" holds this one. The second is chosen and the third
// is reported as a duplicate, which Execute deletes after a successful write.
std::string PlugDataSaver::ChooseFilePath(const IAudioPluginPropertyValueFactory& factory,
                                          const PluginHost::IAudioPluginPropertyValue& value,
                                          std::vector<std::string>& duplicates)
{
    const std::string name = factory.GetName() != nullptr ? factory.GetName() : "";
    // "/usr/lib/vst/bass-mono.so" gives "bass-mono"; a null path gives an empty module name.
    const std::string module = std::filesystem::path(factory.GetModulePath() != nullptr ? factory.GetModulePath() : "")
                                   .stem()
                                   .string();
    // Path and identifier come from the value, not the factory, because a description read back
    // takes its own from the stored value: like is compared with like.
    const std::string ownPath = value.GetPluginPath();
    const std::string ownId = value.GetPluginID();
    std::string chosen;
    for (int attempt = 0; attempt < kPluginInfoNameTries; ++attempt)
    {
        const std::string path = GetPluginInfoFilePath(m_infoFolder.c_str(), factory.GetVendor(),
                                                       PluginInfoCandidateName(name, module, attempt).c_str(),
                                                       m_suffix.c_str());
        // A blank name stops here at attempt 0, before the added module name could make it look
        // usable.
        if (path.empty())
            return {};
        if (!System::PathExists(path.c_str()))
        {
            // A free name does not end the search; it only settles the choice if nothing was
            // chosen before.
            if (chosen.empty())
                chosen = path;
            continue;
        }
        // A file that does not read holds nobody's description: it may go.
        const std::unique_ptr<IAudioPluginPropertyValueFactory> held(m_reader->LoadPluginInfo(path.c_str()));
        // Both identifier and module must agree: one module may hold several plug-ins, and two
        // modules may use the same identifier.
        const bool own =
            held && ownId == held->GetId() && IsSamePluginModule(m_format, ownPath, held->GetModulePath());
        // An unreadable file is reused only while nothing is chosen; one met later is left alone.
        // A readable file of another plug-in matches neither branch, so it is neither overwritten
        // nor deleted.
        if (chosen.empty() && (!held || own))
            chosen = path;
        else if (own)
            // The plug-in described before under a later name (it shared its
            // name with a module since gone, or with itself by another path).
            duplicates.push_back(path);
    }
    // Still empty when all 100 names hold other plug-ins.
    return chosen;
}

// Loader -------------------------------------------------------------------------------------------

// Hands every value stored into the "plugin" property the loader's folders.
class PlugDataLoader::CPreferencesConnector : public DataModel::Objects::ICustomPropertyInit
{
public:
    explicit CPreferencesConnector(const DataModel::Objects::CMTSharedMetadata* metadata) : m_metadata(metadata) {}

    // Nothing is needed from the property's description; the work is done per value in Execute.
    void Connect(const DataModel::Objects::IConstCustomPropertyInfo&) override {}
    void Execute(DataModel::Objects::IDynamicPropertyValue* value) override
    {
        if (value != nullptr)
            ConnectPluginPreferences(*value, m_metadata);
    }

private:
    // Not owned. The loader declares its metadata before the factory and the property, so it is
    // destroyed after them.
    const DataModel::Objects::CMTSharedMetadata* m_metadata;
};

class PlugDataLoader::CConnectorFactory : public DataModel::Objects::ICustomPropertyInitFactory
{
public:
    explicit CConnectorFactory(const DataModel::Objects::CMTSharedMetadata* metadata) : m_metadata(metadata) {}

    // Each call makes a new connector, and all of them refer to the same metadata.
    DataModel::Objects::ICustomPropertyInit* CreateInit() override { return new CPreferencesConnector(m_metadata); }

private:
    const DataModel::Objects::CMTSharedMetadata* m_metadata;
};

// Initialization follows the declaration order in the class: the factory needs the metadata, and
// the property needs the factory. Reordering those members would pass on pointers not yet set.
PlugDataLoader::PlugDataLoader(const char* pluginFolders)
    : m_metadata(MakePluginFoldersMetadata(pluginFolders)),
      m_initFactory(std::make_unique<CConnectorFactory>(m_metadata.get())),
      m_property(std::make_unique<DataModel::Objects::CCaptureCustomProperty>(m_initFactory.get())),
      m_group(std::make_unique<DataModel::CObjectsGroup>())
{
    const DataModel::CDynamicObjectBuilder builder(DataModel::GetDefaultPersistencyPolicy(), m_initFactory.get());
    m_propertyObject.reset(builder.MakeSerializableCustomPropertyDynamicObject(m_property.get(), false));
    m_group->AddObject("plugin", m_propertyObject.get());
    m_published.reset(builder.CreateObjectsGroupDynamicObject(m_group.get(), false));
}

PlugDataLoader::~PlugDataLoader()
{
    m_group->RemoveObject("plugin");
}

// The file is loaded into the shared tree, which fills m_property; the result is a separate copy
// of that value. The returned factory keeps a plain pointer to this loader's metadata, so the
// loader should outlive it.
IAudioPluginPropertyValueFactory* PlugDataLoader::LoadPluginInfo(const char* path)
{
    if (!m_published || path == nullptr)
        return nullptr;
    Core::CNamedAttributes attributes;
    // Asks the load to leave external resources alone, since a description has to be readable
    // without its module.
    attributes.SetValue("loadExternalResources", "false");
    IAudioPluginPropertyValueFactory* factory = nullptr;
    if (DataModel::LoadObjectFromFile(*m_published, path, kPluginInfoApplicativeType, kPluginInfoContext,
                                      &attributes))
    {
        // This pointer refers to the value inside m_property, so the copy must be made before the
        // property is emptied below. A value of another kind gives null and thus no factory.
        const auto* value = Runtime::GetConstInterfaceAs<PluginHost::IAudioPluginPropertyValue>(
            &m_property->GetValue());
        if (value != nullptr)
            factory = new CCloningPluginPropertyValueFactory(*value, m_metadata.get());
    }
    // Done after a failed load too, so that nothing of this file remains for the next one.
    m_property->SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    return factory;
}

// Descriptions read back ---------------------------------------------------------------------------

CCloningPluginPropertyValueFactory::CCloningPluginPropertyValueFactory(
    const PluginHost::IAudioPluginPropertyValue& value, const DataModel::Objects::CMTSharedMetadata* preferences)
    : m_preferences(preferences)
{
    auto* copy = dynamic_cast<PluginHost::IAudioPluginPropertyValue*>(value.Clone());
    m_value.reset(copy);
    // Without a copy the strings stay empty, and GetValue, which dereferences m_value, must not be
    // called.
    if (!m_value)
        return;
    ConnectPluginPreferences(*m_value, preferences);
    // Kept as own strings, so the pointers that the getters return stay valid as long as this
    // factory lives.
    m_name = m_value->GetPluginName();
    m_id = m_value->GetPluginID();
    m_path = m_value->GetPluginPath();
    // Holder, loaded plug-in and manufacturer may each be missing; the vendor is then empty, which
    // places a file directly in the information folder.
    if (const auto* holder = m_value->GetPluginHolder())
        if (const Plugin::IAudioPlugin* plugin = holder->GetItem())
            m_vendor = plugin->GetProductInfo().GetManufacturer() != nullptr
                           ? plugin->GetProductInfo().GetManufacturer()
                           : "";
}

} // namespace Orvel::Audio::Hosting
