/*
 * Checks the file and folder names that the path classes build from a package's names, for
 * standalone, shared and shared external plug-ins, and which of those folders they create on disk.
 * Expected names start with the fixture's temporary folders, so no test depends on the user's own.
 * Folders made by one object stay on disk for the rest of the test, so checks that a folder is
 * absent have to come before the object that creates it.
 */
#include "plugin/settings/AudioPluginFilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "datamodel/description/PackageInfo.h"
#include "tests/plugin/TempUserFolders.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
namespace fs = std::filesystem;

using FilePathsTest = Orvel::Tests::TempUserFolders;

TEST_F(FilePathsTest, StandaloneProduct)
{
    CPackageInfo package("Zentrik", "Gritbox Pro", "");
    CAudioPluginDllFilePaths paths(&package);
    // Folder names end in a slash, so a file name can be appended directly; the data folder is the
    // exception and has none. The product key joins three names with underscores and keeps the
    // last underscore when the component is empty. The space in the product name stays in both
    // paths and key.
    struct Case
    {
        const char* what;
        std::string actual;
        std::string expected;
    } cases[] = {
        {"model", paths.GetModelFile(), D + "/Model/model.model"},
        {"shared model", paths.GetSharedModelFile(), D + "/Model/shared.model"},
        {"global model", paths.GetGlobalModelFile(), D + "/Model/global.model"},
        {"manual", paths.GetManualFile(), D + "/manual.pdf"},
        {"about", paths.GetAboutFile(), D + "/About/about.xml"},
        {"skin", paths.GetFactorySkinFile(), D + "/Skins/default.xml"},
        {"data", paths.GetDataFolder(), D},
        {"factory presets", paths.GetFactoryPresetsFolder(), D + "/Presets/"},
        {"factory skins", paths.GetFactorySkinsFolder(), D + "/Skins/"},
        {"legal", paths.GetLegalFolder(), D + "/Legal/"},
        {"settings file", paths.GetGlobalSettingsFile(), A + "/Zentrik/" + T + "/global.pref"},
        {"settings folder", paths.GetUserSettingsFolder(), A + "/Zentrik/" + T + "/"},
        {"user data", paths.GetUserDataFolder(), Doc + "/Zentrik/Gritbox Pro/"},
        {"user presets", paths.GetUserPresetsFolder(), Doc + "/Zentrik/Gritbox Pro/Presets/"},
        {"user skins", paths.GetUserSkinsFolder(), Doc + "/Zentrik/Gritbox Pro/Skins/"},
        {"key", paths.GetProductKey(), "Zentrik_Gritbox Pro_"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
    EXPECT_TRUE(fs::is_directory(paths.GetUserSettingsFolder()));
    EXPECT_TRUE(fs::is_directory(paths.GetUserPresetsFolder()));
    EXPECT_TRUE(fs::is_directory(paths.GetUserSkinsFolder()));
    EXPECT_FALSE(fs::exists(paths.GetGlobalSettingsFile())) << "only folders are made";
}

TEST_F(FilePathsTest, StandaloneNamesFallBack)
{
    // The folder name and the key treat missing names differently. Both replace the empty company
    // name, but only the folder also replaces the empty product name; the key leaves product and
    // component empty, hence the two underscores at its end.
    CPackageInfo unnamed("", "", "");
    CAudioPluginDllFilePaths byProgram(&unnamed);
    EXPECT_EQ(std::string(byProgram.GetUserDataFolder()), Doc + "/Zentrik/" + T + "/");
    EXPECT_EQ(std::string(byProgram.GetProductKey()), "Zentrik__");

    // No package at all must behave like one with empty names.
    CAudioPluginDllFilePaths none;
    EXPECT_EQ(std::string(none.GetProductKey()), "Zentrik__");
    EXPECT_EQ(std::string(none.GetGlobalSettingsFile()), A + "/Zentrik/" + T + "/global.pref");

    // A component becomes one more folder below the product and the third part of the key.
    CPackageInfo component("Acme", "Suite", "Echo");
    CAudioPluginDllFilePaths withComponent(&component);
    EXPECT_EQ(std::string(withComponent.GetUserPresetsFolder()), Doc + "/Acme/Suite/Echo/Presets/");
    EXPECT_EQ(std::string(withComponent.GetProductKey()), "Acme_Suite_Echo");
}

TEST_F(FilePathsTest, SharedComponentLayouts)
{
    CPackageInfo package("Acme", "Suite", "Fraymax");
    const std::string C = D + "/Resources/Components/Fraymax";

    // A shared component keeps its data, settings and user files below a Components folder. Its
    // key has BuiltInComponents in place of the product name, so it does not depend on the product
    // "Suite".
    CSharedAudioPluginFilePathsNoCreate quiet(package);
    EXPECT_EQ(std::string(quiet.GetModelFile()), C + "/Model/model.model");
    EXPECT_EQ(std::string(quiet.GetDataFolder()), C);
    EXPECT_EQ(std::string(quiet.GetFactoryPresetsFolder()), C + "/Presets/");
    EXPECT_EQ(std::string(quiet.GetGlobalSettingsFile()), A + "/Acme/" + T + "/Components/Fraymax/global.pref");
    EXPECT_EQ(std::string(quiet.GetUserSettingsFolder()), A + "/Acme/" + T + "/Components/Fraymax/");
    EXPECT_EQ(std::string(quiet.GetUserPresetsFolder()), Doc + "/Acme/Suite/Components/Fraymax/Presets/");
    EXPECT_EQ(std::string(quiet.GetProductKey()), "Acme_BuiltInComponents_Fraymax");
    // Asking for the names has made the parent folders but nothing from Components downwards. This
    // must be checked before the next object, which does create them.
    EXPECT_TRUE(fs::is_directory(A + "/Acme/" + T));
    EXPECT_FALSE(fs::exists(A + "/Acme/" + T + "/Components"));
    EXPECT_TRUE(fs::is_directory(Doc + "/Acme/Suite"));
    EXPECT_FALSE(fs::exists(Doc + "/Acme/Suite/Components")) << "created only when asked";

    CSharedAudioPluginFilePaths creating(package, true);
    EXPECT_TRUE(fs::is_directory(creating.GetUserPresetsFolder()));
    EXPECT_TRUE(fs::is_directory(creating.GetUserSkinsFolder()));

    // The external kind names its user data and key as if the component were a product of its own,
    // without "Suite" or Components. Its settings file stays where the built-in kind has it. With
    // false, the user data folder is made but the presets folder below it is not.
    CSharedExternalAudioPluginFilePaths external(package, false);
    EXPECT_EQ(std::string(external.GetUserDataFolder()), Doc + "/Acme/Fraymax/");
    EXPECT_EQ(std::string(external.GetUserPresetsFolder()), Doc + "/Acme/Fraymax/Presets/");
    EXPECT_EQ(std::string(external.GetProductKey()), "Acme_Fraymax_");
    EXPECT_EQ(std::string(external.GetGlobalSettingsFile()), A + "/Acme/" + T + "/Components/Fraymax/global.pref");
    EXPECT_TRUE(fs::is_directory(external.GetUserDataFolder()));
    EXPECT_FALSE(fs::exists(external.GetUserPresetsFolder()));
    CSharedExternalAudioPluginFilePaths externalCreating(package, true);
    EXPECT_TRUE(fs::is_directory(externalCreating.GetUserSkinsFolder()));
}

TEST_F(FilePathsTest, WithoutADocumentsFolderUserFoldersAreEmpty)
{
    // A regular file in the place of the documents folder makes it impossible to create folders
    // there. It has to be in place, and the variable set, before the path objects are built.
    std::ofstream(root / "blocker") << "a file where the folder should be";
    Set("XDG_DOCUMENTS_DIR", (root / "blocker").string().c_str());
    CPackageInfo package("Acme", "Suite", "Fraymax");
    CAudioPluginDllFilePaths standalone(&package);
    CSharedAudioPluginFilePaths shared(package, true);
    // The casts give both elements one pointer type, which the braced list needs. The shared
    // object was asked to create its folders and still has to return empty names.
    for (const IAudioPluginDataPath* paths : {static_cast<const IAudioPluginDataPath*>(&standalone),
                                              static_cast<const IAudioPluginDataPath*>(&shared)})
    {
        EXPECT_STREQ(paths->GetUserDataFolder(), "");
        EXPECT_STREQ(paths->GetUserPresetsFolder(), "") << "never a folder relative to the working folder";
        EXPECT_STREQ(paths->GetUserSkinsFolder(), "");
        // Settings do not live below the documents folder, so they keep a usable path.
        EXPECT_STRNE(paths->GetGlobalSettingsFile(), "");
    }
}

} // namespace
