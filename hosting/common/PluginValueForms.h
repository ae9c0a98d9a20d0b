#pragma once

// The saved form shared by the values that hold a hosted plug-in of one
// format (VST 2, VST 3): owned texts of a record, the module path stored
// relative to the plug-in folders, the context switch that keeps modules
// unloaded, the state object written and read under its key, and the name
// and state a value keeps while it holds no plug-in.

#include "serialization/DataStream.h"

#include <string>
#include <vector>

namespace Orvel::Audio::Plugin
{
class IAudioPlugin;
}

namespace Orvel::Audio::Hosting
{

// A text the caller must free (path functions, string reads), as a string;
// null gives the empty string.
std::string TakeOwnedValueText(char* text);

// Reads the string `name` into `value`; false (value untouched) when absent.
bool ReadOwnedValueText(const Serialization::IReadDataStream& in, const char* name, std::string& value);

// `path` relative to the first folder that holds it (else as it is), without
// its file extension and with '/'.
std::string MakeStoredPluginPath(const std::string& path, const std::vector<std::string>& folders);

// The stored path made a module path again: `extension` added, then the first
// folder that holds it; a path found nowhere stays relative; one without a file name is empty.
std::string ResolveStoredPluginPath(const std::string& stored, const char* extension,
                                    const std::vector<std::string>& folders);

// True when the writer's context says "pluginPaths" = "whole": the scan's
// descriptions name the module a scan listed by its own path, never by a
// name that may lead to another copy in an earlier plug-in folder.
bool StoresWholePluginPaths(const Serialization::IWriteDataStream& out);

// False only when the reader's context says "loadExternalResources" = "false"
// (the scanner's reader): no module may be loaded then.
bool ReadsExternalResources(const Serialization::IReadDataStream& in);

// "savedState" and, when there is one, the state under `key`: the held
// plug-in's, else the kept state.
void WritePluginState(Serialization::IWriteDataStream& out, const std::string& key,
                      const Serialization::ISerialize* plugin, const Serialization::ISerialize* savedState);

// Reads "savedState" (default `keep`) and then the state under `key` (else
// under "plugin") into `target` when there is one. False when "savedState"
// is absent or a state object that should be read was not.
bool ReadPluginState(const Serialization::IReadDataStream& in, const std::string& key,
                     Serialization::IDeSerialize* target, bool keep);

// The name a value shows: the held plug-in's own (null reads as empty), else
// the stored name, else the module's file title.
std::string HostedPluginName(const Plugin::IAudioPlugin* plugin, const std::string& storedName,
                             const std::string& path);

// Copies the live state of the plug-in a value lets go of into the state it
// keeps meanwhile; nothing without a plug-in or when its state cannot be written.
void KeepLiveState(const Plugin::IAudioPlugin* plugin, Serialization::IDeSerialize& kept);

} // namespace Orvel::Audio::Hosting
