/*
 * Redirects the environment's folder variables for the length of one test: SetUp points them below
 * root and only then asks System for the program data folder and title, Set remembers what it
 * overwrites, and TearDown puts that back before it deletes root.
 */
#pragma once

// A test fixture whose HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR point into
// a fresh temporary folder, given back (and the folder removed) afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/files/ProgramPaths.h"

namespace Orvel::Tests
{

class TempUserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run side by side apart. Tests in one process
        // share the path, so leftovers go first.
        root = std::filesystem::temp_directory_path() / ("orvel-user-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "home");
        A = (root / "config").string();
        Doc = (root / "docs").string();
        Set("HOME", (root / "home").string().c_str());
        Set("XDG_CONFIG_HOME", A.c_str());
        Set("XDG_DOCUMENTS_DIR", Doc.c_str());
        char* text = nullptr;
        System::GetProgramDataFolder(&text);
        D = Take(text);
        System::GetProgramTitle(&text);
        T = Take(text);
    }

    void TearDown() override
    {
        // An empty optional marks a variable that did not exist before the test, so it is unset
        // again rather than set to an empty text.
        for (auto& [name, value] : saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        std::filesystem::remove_all(root);
    }

    void Set(const char* name, const char* value)
    {
        // Only the first call for a name records the old value; a second one would save the test's
        // own value as the original.
        if (saved.find(name) == saved.end())
        {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name, value, 1);
    }

    static std::string Take(char* owned)
    {
        // Takes over the array, so the caller must not free it; null becomes an empty string.
        std::unique_ptr<char[]> holder(owned);
        return holder ? std::string(holder.get()) : std::string();
    }

    std::filesystem::path root;
    // Settings, documents and program data folders, and the program's title.
    std::string A, Doc, D, T;
    std::map<std::string, std::optional<std::string>> saved;
};

} // namespace Orvel::Tests
