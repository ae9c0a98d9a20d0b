#pragma once

// Where a plug-in product keeps its files:
// - factory data in the data folder D next to the program ("<program folder>/
//   <program title> data"): model files, skins, presets, manual, about box,
//   legal texts;
// - per-user settings in the settings folder A ($XDG_CONFIG_HOME, default
//   ~/.config) under the maker M and the program title T;
// - the user's presets and skins in the documents folder Doc (the XDG
//   documents folder, default ~/Documents) under the maker.
//
// Folders end with '/'. Every path is built once, at construction, and the
// answers point into the object, valid while it lives. Folder creation
// failures are ignored: the path is still answered, and later file access
// fails. Without a documents folder the user data, presets and skins folders
// are "": callers treat user presets and skins as unavailable then. Without a
// settings folder the settings paths are "" likewise.

#include <string>

namespace Orvel::Audio::Plugin
{

class IPackageInfo;

class IAudioPluginDataPath
{
public:
    virtual const char* GetModelFile() const = 0;
    virtual const char* GetSharedModelFile() const = 0;
    virtual const char* GetGlobalModelFile() const = 0;
    virtual const char* GetManualFile() const = 0;
    virtual const char* GetAboutFile() const = 0;
    // The default skin.
    virtual const char* GetFactorySkinFile() const = 0;
    virtual const char* GetDataFolder() const = 0;
    virtual const char* GetFactoryPresetsFolder() const = 0;
    virtual const char* GetFactorySkinsFolder() const = 0;
    virtual const char* GetLegalFolder() const = 0;
    // "global.pref" in the user settings folder.
    virtual const char* GetGlobalSettingsFile() const = 0;
    virtual const char* GetUserSettingsFolder() const = 0;
    virtual const char* GetUserDataFolder() const = 0;
    virtual const char* GetUserPresetsFolder() const = 0;
    virtual const char* GetUserSkinsFolder() const = 0;
    // Names the product's data for exchange between instances (clipboard).
    virtual const char* GetProductKey() const = 0;

    virtual ~IAudioPluginDataPath() = default;
};

// The sixteen answers; the layouts below fill them.
class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
    const char* GetModelFile() const override { return m_modelFile.c_str(); }
    const char* GetSharedModelFile() const override { return m_sharedModelFile.c_str(); }
    const char* GetGlobalModelFile() const override { return m_globalModelFile.c_str(); }
    const char* GetManualFile() const override { return m_manualFile.c_str(); }
    const char* GetAboutFile() const override { return m_aboutFile.c_str(); }
    const char* GetFactorySkinFile() const override { return m_factorySkinFile.c_str(); }
    const char* GetDataFolder() const override { return m_dataFolder.c_str(); }
    const char* GetFactoryPresetsFolder() const override { return m_factoryPresetsFolder.c_str(); }
    const char* GetFactorySkinsFolder() const override { return m_factorySkinsFolder.c_str(); }
    const char* GetLegalFolder() const override { return m_legalFolder.c_str(); }
    const char* GetGlobalSettingsFile() const override { return m_globalSettingsFile.c_str(); }
    const char* GetUserSettingsFolder() const override { return m_userSettingsFolder.c_str(); }
    const char* GetUserDataFolder() const override { return m_userDataFolder.c_str(); }
    const char* GetUserPresetsFolder() const override { return m_userPresetsFolder.c_str(); }
    const char* GetUserSkinsFolder() const override { return m_userSkinsFolder.c_str(); }
    const char* GetProductKey() const override { return m_productKey.c_str(); }

protected:
    // The factory paths (operations 0 to 9) under the folder.
    void SetFactoryPaths(const std::string& dataFolder);
    // The global settings file and the user settings folder ("" for none).
    void SetSettingsFolder(const std::string& folder);
    // The user presets and skins folders under the user data folder (none when
    // it is empty), created when asked.
    void SetUserFolders(const std::string& userDataFolder, bool create);

    std::string m_modelFile;
    std::string m_sharedModelFile;
    std::string m_globalModelFile;
    std::string m_manualFile;
    std::string m_aboutFile;
    std::string m_factorySkinFile;
    std::string m_dataFolder;
    std::string m_factoryPresetsFolder;
    std::string m_factorySkinsFolder;
    std::string m_legalFolder;
    std::string m_globalSettingsFile;
    std::string m_userSettingsFolder;
    std::string m_userDataFolder;
    std::string m_userPresetsFolder;
    std::string m_userSkinsFolder;
    std::string m_productKey;
};

// A product of its own (the standalone program): D, A/M/T, Doc/M/P (Doc/M/T
// when the package name P is empty) followed by the component name C when
// there is one. M is "Zentrik" when the maker is empty or there is no
// description. User folders are created.
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
    explicit CAudioPluginDllFilePaths(const IPackageInfo* package = nullptr);
};

// A built-in component C whose factory data lies in D/Resources/Components/C,
// its settings in A/M/T/Components/C/ and its user data in Doc/M/P/Components/C/;
// the last levels of the user data are created only when asked.
class CSharedAudioPluginFilePaths : public CAudioPluginFilePathsBase
{
public:
    CSharedAudioPluginFilePaths(const IPackageInfo& package, bool createUserFolders);
};

// The same layout, never creating the component's own user folders.
class CSharedAudioPluginFilePathsNoCreate : public CSharedAudioPluginFilePaths
{
public:
    explicit CSharedAudioPluginFilePathsNoCreate(const IPackageInfo& package);
};

// A built-in component that shares the user presets and skins of the product
// of its own name: Doc/M/C/. Its factory data and settings stay under the
// hosting program's folders.
class CSharedExternalAudioPluginFilePaths : public CSharedAudioPluginFilePaths
{
public:
    CSharedExternalAudioPluginFilePaths(const IPackageInfo& package, bool createUserFolders);
};

} // namespace Orvel::Audio::Plugin
