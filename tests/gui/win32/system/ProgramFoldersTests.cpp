#include "gui/win32/system/ProgramFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
using namespace Orvel::GUI;
namespace fs = std::filesystem;

std::string Take(char* text)
{
    std::unique_ptr<char[]> holder(text);
    return holder.get();
}

// Points HOME and the XDG variables at a temporary folder for one test.
class ProgramFoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("orvel-folders-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "home");
        Save("HOME");
        Save("XDG_CONFIG_HOME");
        Save("XDG_DOCUMENTS_DIR");
        setenv("HOME", (m_root / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(m_root);
    }
    void Save(const char* name)
    {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value != nullptr ? value : "");
    }

    fs::path m_root;
    std::vector<std::pair<std::string, std::string>> m_saved;
};

TEST_F(ProgramFoldersTest, DataFolderIsBesideTheProgramWithItsTitle)
{
    struct Case
    {
        const char* program;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/apps/Gritbox", "/opt/apps/Gritbox data"},
        {"/opt/apps/Tool.Lite.exe", "/opt/apps/Tool.Lite data"},
        {"/opt//apps/./Tidewell", "/opt/apps/Tidewell data"},
    };
    for (const Case& c : cases)
    {
        char* out = nullptr;
        GetProgramDataFolderFor(c.program, &out);
        EXPECT_EQ(Take(out), c.expected) << c.program;
    }
    char* program = nullptr;
    GetProgramPath(&program);
    std::string path = Take(program);
    char* data = nullptr;
    GetProgramDataFolder(&data);
    EXPECT_EQ(Take(data), fs::path(path).parent_path().string() + "/" + fs::path(path).stem().string() + " data");
}

TEST_F(ProgramFoldersTest, MakeFolderPathJoinsAndCreatesOnlyWhenAsked)
{
    fs::path base = m_root / "base";
    char* out = nullptr;
    MakeFolderPath(base.c_str(), "", "name", &out, false);
    EXPECT_EQ(Take(out), (base / "name").string());
    EXPECT_FALSE(fs::exists(base));
    MakeFolderPath(base.c_str(), "", "name", &out, true);
    Take(out);
    EXPECT_TRUE(fs::is_directory(base / "name"));
    MakeFolderPath((base.string() + "/").c_str(), "Maker", "Prog", &out, true);
    EXPECT_EQ(Take(out), (base / "Maker" / "Prog").string());
    EXPECT_TRUE(fs::is_directory(base / "Maker" / "Prog"));
}

TEST_F(ProgramFoldersTest, AMissingConfigHomeIsCreatedWithItsParentsPrivately)
{
    fs::path config = m_root / "not" / "there" / "config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    char* out = nullptr;
    GetUserDataFolder("Orvel", &out, false);
    std::string path = Take(out);
    EXPECT_FALSE(fs::exists(config));
    GetUserDataFolder("Orvel", &out, true);
    EXPECT_EQ(Take(out), path);
    ASSERT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fs::path(path).parent_path(), config / "Orvel");
    struct stat info{};
    ASSERT_EQ(stat(config.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(ProgramFoldersTest, UserFoldersFollowHomeAndTheXdgVariables)
{
    char* out = nullptr;
    GetUserDataFolder("Orvel", &out, false);
    EXPECT_EQ(fs::path(Take(out)).parent_path(), m_root / "home" / ".config" / "Orvel");
    GetUserDocumentsFolder("Orvel", &out, false);
    EXPECT_EQ(fs::path(Take(out)).parent_path(), m_root / "home" / "Documents" / "Orvel");
    setenv("XDG_DOCUMENTS_DIR", (m_root / "docs").c_str(), 1);
    GetDocumentsSubFolder("Presets", "Gritbox", &out, true);
    EXPECT_EQ(Take(out), (m_root / "docs" / "Presets" / "Gritbox").string());
    EXPECT_TRUE(fs::is_directory(m_root / "docs" / "Presets" / "Gritbox"));
    EXPECT_FALSE(fs::exists(m_root / "home" / ".config"));
}

} // namespace
