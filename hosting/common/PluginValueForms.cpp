/*
 * Converts a hosted plug-in's module path, name and state between their live and their saved form.
 * Writing cuts the matching plug-in folder and the extension off the path; reading adds the
 * extension and tries the folders in order, so a name held by several folders leads to the first.
 * The functions keep nothing between calls: switches such as whole paths or no module loading come
 * from the attributes of the stream's context.
 */
#include "hosting/common/PluginValueForms.h"

#include "core/objects/NamedAttributes.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"
#include "datamodel/description/FilterProductInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "serialization/MemDataObject.h"

#include <cstring>
#include <memory>

namespace Orvel::Audio::Hosting
{

// Takes ownership: `text` must come from `new char[]` and must not be used by the caller
// afterwards.
std::string TakeOwnedValueText(char* text)
{
    const std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

bool ReadOwnedValueText(const Serialization::IReadDataStream& in, const char* name, std::string& value)
{
    // A string that is present but null still counts as read and empties `value`.
    char* text = nullptr;
    if (!in.ReadString(name, text))
        return false;
    value = TakeOwnedValueText(text);
    return true;
}

std::string MakeStoredPluginPath(const std::string& path, const std::vector<std::string>& folders)
{
    Core::CCharString shortest(path.c_str());
    for (const std::string& folder : folders)
    {
        // Each folder is tried on a fresh copy of the full path, so nothing a failed try did to
        // the copy reaches the next one.
        Core::CCharString relative(path.c_str());
        if (Core::MakePathRelative(relative, folder.c_str()))
        {
            shortest = relative;
            break;
        }
    }
    // With the folder "/opt/vst", "/opt/vst/Acme/Synth.so" is "Acme/Synth.so" here; directory
    // "Acme" and title "Synth" join to "Acme/Synth".
    Core::CCharString stored(TakeOwnedValueText(Core::GetPathDirectory(shortest.GetString())).c_str());
    Core::AppendPathComponent(stored, TakeOwnedValueText(Core::GetPathFileTitle(shortest.GetString())).c_str());
    Core::ToForwardSlashes(stored);
    return stored.GetString();
}

std::string ResolveStoredPluginPath(const std::string& stored, const char* extension,
                                    const std::vector<std::string>& folders)
{
    // A stored path without a file name (empty, or one whose ".." climbs out of
    // every name) names no module, not a file called by the extension alone: it
    // reads back as the empty path that a value without a module writes.
    if (stored.empty())
        return {};
    Core::CCharString path((stored + extension).c_str());
    Core::NormalizePath(path);
    if (TakeOwnedValueText(Core::GetPathFileTitle(path.GetString())).empty())
        return {};
    // An absolute path is returned without looking at the disk, so a value keeps the path of a
    // module that is gone.
    if (Core::IsAbsolutePath(path))
        return path.GetString();
    for (const std::string& folder : folders)
    {
        Core::CCharString candidate(path);
        Core::MakePathAbsolute(candidate, folder.c_str());
        if (System::PathExists(candidate.GetString()))
            return candidate.GetString();
    }
    return path.GetString();
}

bool StoresWholePluginPaths(const Serialization::IWriteDataStream& out)
{
    const Core::IConstNamedAttributes* context = out.GetContext();
    const char* paths = context != nullptr ? context->GetValue("pluginPaths") : nullptr;
    return paths != nullptr && std::strcmp(paths, "whole") == 0;
}

bool ReadsExternalResources(const Serialization::IReadDataStream& in)
{
    const Core::IConstNamedAttributes* context = in.GetContext();
    const char* external = context != nullptr ? context->GetValue("loadExternalResources") : nullptr;
    // Only the exact text "false" forbids loading; a missing context or attribute allows it.
    return external == nullptr || std::strcmp(external, "false") != 0;
}

void WritePluginState(Serialization::IWriteDataStream& out, const std::string& key,
                      const Serialization::ISerialize* plugin, const Serialization::ISerialize* savedState)
{
    // The flag is written even when no state follows, since the reader reports its absence as a
    // failure.
    out.WriteBool("savedState", plugin != nullptr || savedState != nullptr);
    if (plugin != nullptr)
        out.WriteObject(key.c_str(), *plugin);
    else if (savedState != nullptr)
        out.WriteObject(key.c_str(), *savedState);
}

bool ReadPluginState(const Serialization::IReadDataStream& in, const std::string& key,
                     Serialization::IDeSerialize* target, bool keep)
{
    bool result = true;
    // Without the flag in the record, `keep` decides whether a state is looked for.
    bool readState = keep;
    if (!in.ReadBool("savedState", readState))
        result = false;
    // The state under its key, else under the plain "plugin" key.
    if (readState && target != nullptr && !in.ReadObject(key.c_str(), *target))
        result = in.ReadObject("plugin", *target) && result;
    // A missing flag stays a failure even if the state was read: with `keep` true and the state
    // found, `target` is filled and the result is false.
    return result;
}

std::string HostedPluginName(const Plugin::IAudioPlugin* plugin, const std::string& storedName,
                             const std::string& path)
{
    if (plugin != nullptr)
    {
        const char* name = plugin->GetProductInfo().GetName();
        // A live plug-in without a name shows as empty; the stored name is not consulted.
        return name != nullptr ? name : "";
    }
    if (!storedName.empty())
        return storedName;
    return TakeOwnedValueText(Core::GetPathFileTitle(path.c_str()));
}

void KeepLiveState(const Plugin::IAudioPlugin* plugin, Serialization::IDeSerialize& kept)
{
    if (plugin == nullptr)
        return;
    // Written to memory first, so that a failed write leaves `kept` as it was.
    Serialization::CMemDataObject live;
    if (plugin->Serialize(live))
        kept.DeSerialize(live);
}

} // namespace Orvel::Audio::Hosting
