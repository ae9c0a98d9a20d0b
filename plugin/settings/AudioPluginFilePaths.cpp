/*
 * Builds every folder and file name of a plug-in product in the constructors and leaves them in
 * the string members of the common base, so that later queries do no file system work. Each
 * constructor collects the maker, program title, package and component names, then hands a root
 * folder to each of three setters, for factory data, settings and user data. The small helpers
 * above them turn system answers into strings and create folders one level at a time, parent
 * first. An empty root stands for a folder the system did not give, and it stays empty down to the
 * last path.
 */
#include "plugin/settings/AudioPluginFilePaths.h"

#include "core/strings/CharString.h"
#include "core/files/FileSystem.h"
#include "core/files/Paths.h"
#include "core/files/ProgramPaths.h"
#include "core/files/ShellFolders.h"
#include "datamodel/description/PackageInfo.h"

#include <memory>

namespace Orvel::Audio::Plugin
{

namespace
{

constexpr const char* kDefaultMaker = "Zentrik";

// Takes over an array from the system calls below and frees it with delete[]; null becomes "".
std::string Owned(char* text)
{
    std::unique_ptr<char[]> holder(text);
    return holder != nullptr ? std::string(holder.get()) : std::string();
}

std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

std::string Join(const std::string& folder, const char* name)
{
    Core::CCharString path(folder.c_str());
    Core::AppendPathComponent(path, name);
    return path.GetString();
}

// The normalised folder with a trailing '/'.
std::string AsFolder(const std::string& path)
{
    Core::CCharString text(path.c_str());
    Core::NormalizePath(text);
    Core::AppendPathSeparator(text);
    return text.GetString();
}

// Joins and creates one level (its parent must exist) when asked.
std::string Level(const std::string& folder, const char* name, bool create)
{
    std::string path = Join(folder, name);
    if (create)
        System::EnsureDirectoryExists(path.c_str());
    return path;
}

// "" when the system gives none.
std::string AppDataFolder()
{
    char* path = nullptr;
    // The text is taken over before the flag is looked at, so the array is freed even when the
    // call reports failure.
    bool found = System::GetAppDataFolderPath(&path);
    std::string folder = Owned(path);
    return found ? folder : std::string();
}

// A/M/T, each level created; "" without a settings folder, so that nothing is
// ever read or written relative to the working folder.
std::string ProgramSettingsFolder(const std::string& maker, const std::string& title)
{
    const std::string settings = AppDataFolder();
    // The inner Level runs first, so the maker folder exists before the title folder is created in
    // it.
    return settings.empty() ? std::string() : Level(Level(settings, maker.c_str(), true), title.c_str(), true);
}

// "" when the system gives none.
std::string DocumentsFolder()
{
    char* path = nullptr;
    bool found = System::GetDocumentsFolderPath(&path);
    std::string folder = Owned(path);
    return found ? folder : std::string();
}

std::string ProgramDataFolder()
{
    char* path = nullptr;
    System::GetProgramDataFolder(&path);
    return Owned(path);
}

std::string ProgramTitle()
{
    char* path = nullptr;
    System::GetProgramTitle(&path);
    return Owned(path);
}

std::string MakerOf(const IPackageInfo* package)
{
    std::string maker = package != nullptr ? Text(package->GetManufacturer()) : std::string();
    // An empty maker is replaced as well, since an empty name would drop a level from every path
    // built on it.
    return maker.empty() ? std::string(kDefaultMaker) : maker;
}

} // namespace

void CAudioPluginFilePathsBase::SetFactoryPaths(const std::string& dataFolder)
{
    m_dataFolder = dataFolder;
    const std::string model = Join(dataFolder, "Model");
    m_modelFile = Join(model, "model.model");
    m_sharedModelFile = Join(model, "shared.model");
    m_globalModelFile = Join(model, "global.model");
    m_manualFile = Join(dataFolder, "manual.pdf");
    m_aboutFile = Join(Join(dataFolder, "About"), "about.xml");
    m_factorySkinFile = Join(Join(dataFolder, "Skins"), "default.xml");
    m_factoryPresetsFolder = AsFolder(Join(dataFolder, "Presets"));
    m_factorySkinsFolder = AsFolder(Join(dataFolder, "Skins"));
    m_legalFolder = AsFolder(Join(dataFolder, "Legal"));
}

void CAudioPluginFilePathsBase::SetSettingsFolder(const std::string& folder)
{
    // The empty folder is kept as it is, because a bare "global.pref" would be looked up in the
    // working folder.
    m_globalSettingsFile = folder.empty() ? folder : Join(folder, "global.pref");
    m_userSettingsFolder = folder.empty() ? folder : AsFolder(folder);
}

void CAudioPluginFilePathsBase::SetUserFolders(const std::string& userDataFolder, bool create)
{
    m_userDataFolder = userDataFolder;
    if (userDataFolder.empty())
    {
        // A second call on the same object may follow a first one that filled these, so the old
        // folders are cleared.
        m_userPresetsFolder.clear();
        m_userSkinsFolder.clear();
        return;
    }
    m_userSkinsFolder = AsFolder(Join(userDataFolder, "Skins"));
    m_userPresetsFolder = AsFolder(Join(userDataFolder, "Presets"));
    if (create)
    {
        System::CreateFolderRecursive(m_userSkinsFolder.c_str());
        System::CreateFolderRecursive(m_userPresetsFolder.c_str());
    }
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* package)
{
    const std::string maker = MakerOf(package);
    const std::string title = ProgramTitle();
    const std::string packageName = package != nullptr ? Text(package->GetPackageName()) : std::string();
    const std::string component = package != nullptr ? Text(package->GetProductName()) : std::string();

    const std::string settings = ProgramSettingsFolder(maker, title);
    SetFactoryPaths(ProgramDataFolder());

    std::string userData;
    if (const std::string documents = DocumentsFolder(); !documents.empty())
    {
        // With maker "Zentrik", package "Synths" and component "Pad" this ends as
        // Documents/Zentrik/Synths/Pad/. Without a description the second level is the program
        // title and there is no third.
        userData = Level(Level(documents, maker.c_str(), true),
                         packageName.empty() ? title.c_str() : packageName.c_str(), true);
        if (!component.empty())
            userData = Join(userData, component.c_str());
        userData = AsFolder(userData);
        System::CreateFolderRecursive(userData.c_str());
    }
    SetUserFolders(userData, true);

    // Empty parts keep their underscores: without a description the key is "Zentrik__".
    m_productKey = maker + "_" + packageName + "_" + component;
    SetSettingsFolder(settings);
}

CSharedAudioPluginFilePaths::CSharedAudioPluginFilePaths(const IPackageInfo& package,
                                                         bool createUserFolders)
{
    const std::string maker = MakerOf(&package);
    const std::string title = ProgramTitle();
    const std::string packageName = Text(package.GetPackageName());
    const std::string component = Text(package.GetProductName());

    SetFactoryPaths(Join(Join(Join(ProgramDataFolder(), "Resources"), "Components"), component.c_str()));

    const std::string programSettings = ProgramSettingsFolder(maker, title);
    // Only the maker and title levels have been created at this point; "Components" and the
    // component's level are just named.
    SetSettingsFolder(programSettings.empty() ? programSettings
                                              : Join(Join(programSettings, "Components"), component.c_str()));

    std::string userData;
    if (const std::string documents = DocumentsFolder(); !documents.empty())
    {
        // The maker and package levels are created whatever the flag says; it governs the two
        // levels below and the skins and presets folders.
        const std::string packageFolder = Level(Level(documents, maker.c_str(), true), packageName.c_str(), true);
        userData = AsFolder(Level(Level(packageFolder, "Components", createUserFolders), component.c_str(),
                                  createUserFolders));
    }
    SetUserFolders(userData, createUserFolders);

    // The package name is not part of the key, so one maker's component has the same key in each
    // hosting package.
    m_productKey = maker + "_BuiltInComponents_" + component;
}

CSharedAudioPluginFilePathsNoCreate::CSharedAudioPluginFilePathsNoCreate(
    const IPackageInfo& package)
    : CSharedAudioPluginFilePaths(package, false)
{
}

CSharedExternalAudioPluginFilePaths::CSharedExternalAudioPluginFilePaths(
    const IPackageInfo& package, bool createUserFolders)
    : CSharedAudioPluginFilePaths(package, false)
{
    // The base constructor has already filled all paths. Its user folders and key are replaced
    // below, while its factory and settings paths remain; it gets false so that it creates no
    // component folders that would then go unused.
    const std::string maker = MakerOf(&package);
    const std::string component = Text(package.GetProductName());
    std::string userData;
    if (const std::string documents = DocumentsFolder(); !documents.empty())
        userData = AsFolder(Level(Level(documents, maker.c_str(), true), component.c_str(), true));
    SetUserFolders(userData, createUserFolders);
    // A standalone product with package name "Pad" and no component gets "Zentrik_Pad_" as well,
    // and the same user folder, so the two agree on both.
    m_productKey = maker + "_" + component + "_";
}

} // namespace Orvel::Audio::Plugin
