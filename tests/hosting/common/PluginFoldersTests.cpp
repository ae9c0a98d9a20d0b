// Where VST 2 modules are looked for by default, from $VST_PATH in temporary folders.

#include "hosting/common/PluginFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel;

TEST(PluginFolders, TheDefaultVST2FolderIsTheFirstThatExists)
{
    char pattern[] = "/tmp/orvel-vst2default-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "b");
    fs::create_directories(root / "c");
    std::optional<std::string> old;
    if (const char* value = std::getenv("VST_PATH"))
        old = value;
    struct SCase
    {
        std::string list;
        std::string expected;
    };
    const SCase cases[] = {
        {(root / "a").string() + ":" + (root / "b").string() + ";" + (root / "c").string(), (root / "b").string()},
        {(root / "a").string() + ";" + (root / "x").string(), ""},
    };
    for (const SCase& c : cases)
    {
        setenv("VST_PATH", c.list.c_str(), 1);
        EXPECT_EQ(Audio::Hosting::FindDefaultVST2Folder(), c.expected) << c.list;
    }
    if (old)
        setenv("VST_PATH", old->c_str(), 1);
    else
        unsetenv("VST_PATH");
    fs::remove_all(root);
}

} // namespace
