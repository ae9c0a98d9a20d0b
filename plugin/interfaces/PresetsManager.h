#pragma once

// A plug-in's presets as its editor and its hosts see them: the factory and
// user preset lists and trees, the current preset, stepping, loading and
// saving. Every plug-in model answers for its own (see plugin/model/Presets.h).

#include "core/base/Collections.h"
#include "core/files/Folder.h"

namespace Orvel::Core
{
class IEventProvider;
} // namespace Orvel::Core

namespace Orvel::Audio::Plugin
{

class IPreset
{
public:
    // The file title ("Default.preset" is "Default").
    virtual const char* GetName() const = 0;
    // Loads the preset in the context "Preset".
    virtual bool Load() = 0;
    // The file the preset is read from, for messages; null for a preset that is no file
    // of its own (a hosted plug-in's program).
    virtual const char* GetFilePath() const { return nullptr; }

    virtual ~IPreset() = default;
};

class IPresetsManager
{
public:
    virtual const Core::IConstVector<IPreset>& GetFactoryPresets() const = 0;
    virtual const Core::IFolder<int>& GetFactoryPresetsFolder() const = 0;
    virtual const Core::IConstVector<IPreset>& GetUserPresets() const = 0;
    virtual const Core::IFolder<int>& GetUserPresetsFolder() const = 0;
    // Scans the user presets folder again.
    virtual void RefreshPresets() = 0;
    // New copies (delete[] by the caller).
    virtual char* GetCurrentPresetName() const = 0;
    virtual char* GetCurrentPresetPath() const = 0;
    // -1: none.
    virtual int GetCurrentPresetIndex() const = 0;
    virtual void LoadPreviousPreset() = 0;
    virtual void LoadNextPreset() = 0;
    // Fires whenever the current preset or the lists change (any thread).
    virtual Core::IEventProvider& GetPresetsEvent() = 0;
    virtual void SetCurrentPresetPath(const char* path) = 0;
    // context: "Preset", "Init" ... or null (see CPresetsManager).
    virtual bool SavePreset(const char* path, const char* context) = 0;
    virtual bool LoadPreset(const char* path, const char* context) = 0;
    // LoadPreset, telling why a file did not load: then `refusal` (when not null) receives
    // what a box and stderr say of it, its full path, why (not found, no preset, another
    // program's preset) and the name of the current preset, which stays. A new text
    // (delete[] by the caller); null when the file loaded.
    virtual bool TryLoadPreset(const char* path, const char* context, char** refusal) = 0;
    // Saves the user presets folder's "Default.preset" in the context "Init".
    virtual bool SaveAsUserDefault() = 0;
    // The "Default" preset in the context "Init", else the defaults. Always true.
    virtual bool LoadInitialPreset() = 0;
    // Deletes the user default (a missing file is no error) and refreshes.
    virtual void ClearUserDefault() = 0;

    virtual ~IPresetsManager() = default;
};

} // namespace Orvel::Audio::Plugin
