#include "core/files/ShellFolders.h"

#include "tests/core/TempFolderTest.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace Orvel::System;

std::string TakeFolderString(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string("(null)");
}

// Sets or unsets environment variables and puts them back afterwards.
class ScopedEnvironment
{
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class ShellFoldersTest : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_root = fs::canonical(m_root);
    }

    ScopedEnvironment m_environment;
};

// --- Shell folders ------------------------------------------------------------

TEST_F(ShellFoldersTest, UserFoldersComeFromXdgVariablesAndAreCreated)
{
    m_environment.Set("XDG_CONFIG_HOME", (m_root / "config" / "").c_str());
    m_environment.Set("XDG_DOCUMENTS_DIR", (m_root / "my docs").c_str());

    char* path = nullptr;
    EXPECT_TRUE(GetAppDataFolderPath(&path));
    EXPECT_EQ(TakeFolderString(path), (m_root / "config").string());
    EXPECT_TRUE(fs::is_directory(m_root / "config"));

    EXPECT_TRUE(GetDocumentsFolderPath(&path));
    EXPECT_EQ(TakeFolderString(path), (m_root / "my docs").string());
    EXPECT_TRUE(fs::is_directory(m_root / "my docs"));
}

TEST_F(ShellFoldersTest, UserFoldersFallBackToHome)
{
    // A relative XDG value is not a valid setting and is ignored.
    m_environment.Set("XDG_CONFIG_HOME", "relative/config");
    m_environment.Set("XDG_DOCUMENTS_DIR", nullptr);
    m_environment.Set("HOME", (m_root / "home").c_str());

    char* path = nullptr;
    EXPECT_TRUE(GetAppDataFolderPath(&path));
    EXPECT_EQ(TakeFolderString(path), (m_root / "home" / ".config").string());
    EXPECT_TRUE(GetDocumentsFolderPath(&path));
    EXPECT_EQ(TakeFolderString(path), (m_root / "home" / "Documents").string());
    EXPECT_TRUE(fs::is_directory(m_root / "home" / "Documents"));
}

TEST_F(ShellFoldersTest, FolderThatCannotBeCreatedGivesEmptyText)
{
    std::ofstream(m_root / "file") << "in the way";
    m_environment.Set("XDG_CONFIG_HOME", (m_root / "file" / "config").c_str());

    char* path = nullptr;
    EXPECT_FALSE(GetAppDataFolderPath(&path));
    EXPECT_EQ(TakeFolderString(path), "");
}

// --- Absolute paths -----------------------------------------------------------

TEST_F(ShellFoldersTest, AbsolutePathNameJoinsCurrentFolderAndNormalises)
{
    const fs::path work = m_root / "work";
    fs::create_directories(work);
    const fs::path saved = fs::current_path();
    fs::current_path(work);

    struct Case
    {
        const char* path;
        std::string expected;
    };
    const Case cases[] = {
        {"a/b", (work / "a/b").string()},
        {"./a//b/", (work / "a/b").string()},
        {"a\\b\\c.txt", (work / "a/b/c.txt").string()},
        {"../x", (m_root / "x").string()},
        {"", work.string()},
        {"/abs/./p/../q", "/abs/q"},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeFolderString(GetAbsolutePathName(c.path)), c.expected) << c.path;
    EXPECT_EQ(GetAbsolutePathName(nullptr), nullptr);

    fs::current_path(saved);
}

// --- Module records -----------------------------------------------------------

int FunctionInThisProgram()
{
    return 42;
}

TEST(ModuleInfoTest, ProgramRecordNamesThisTestExecutable)
{
    ModuleInfo program;
    ASSERT_TRUE(GetProgramModuleInfo(&program));
    EXPECT_EQ(program.module, nullptr);
    EXPECT_EQ(GetModuleRecordPath(&program)[0], '/');
    EXPECT_STREQ(GetModuleFileNamePart(&program), "core_tests");
    EXPECT_TRUE(fs::is_regular_file(GetModuleRecordPath(&program)));

    ModuleInfo byAddress;
    ASSERT_TRUE(GetModuleInfoForAddress(&byAddress, reinterpret_cast<const void*>(&FunctionInThisProgram)));
    EXPECT_STREQ(GetModuleRecordPath(&byAddress), GetModuleRecordPath(&program));
    ModuleInfo byNull;
    ASSERT_TRUE(GetModuleInfoForAddress(&byNull, nullptr));
    EXPECT_STREQ(GetModuleRecordPath(&byNull), GetModuleRecordPath(&program));
    ModuleInfo byNullHandle;
    ASSERT_TRUE(GetModuleInfo(&byNullHandle, nullptr));
    EXPECT_STREQ(GetModuleRecordPath(&byNullHandle), GetModuleRecordPath(&program));

    DeleteOwnedBuffer(&program);
    DeleteOwnedBuffer(&byAddress);
    DeleteOwnedBuffer(&byNull);
    DeleteOwnedBuffer(&byNullHandle);
    EXPECT_EQ(program.path, nullptr);
    EXPECT_STREQ(GetModuleRecordPath(&program), "");
}

TEST(ModuleInfoTest, SharedLibraryIsFoundByHandleAndByAddress)
{
    void* library = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    void* function = dlsym(library, "cos");
    ASSERT_NE(function, nullptr);

    ModuleInfo byHandle;
    ModuleInfo byAddress;
    ASSERT_TRUE(GetModuleInfo(&byHandle, library));
    ASSERT_TRUE(GetModuleInfoForAddress(&byAddress, function));
    EXPECT_EQ(byHandle.module, library);
    EXPECT_NE(byAddress.module, nullptr);
    EXPECT_STREQ(GetModuleFileNamePart(&byHandle), "libm.so.6");
    EXPECT_STREQ(GetModuleRecordPath(&byAddress), GetModuleRecordPath(&byHandle));

    DeleteOwnedBuffer(&byHandle);
    DeleteOwnedBuffer(&byAddress);
    dlclose(library);
}

TEST(ModuleInfoTest, FileNamePartIsTextAfterLastSlash)
{
    struct Case
    {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/lib/prog", "prog"},
        {"prog", "prog"},
        {"/usr/lib/", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases)
    {
        ModuleInfo record;
        record.path = c.path ? strcpy(new char[std::strlen(c.path) + 1], c.path) : nullptr;
        EXPECT_STREQ(GetModuleFileNamePart(&record), c.expected) << (c.path ? c.path : "(null)");
        DeleteOwnedBuffer(&record);
    }
}

} // namespace
