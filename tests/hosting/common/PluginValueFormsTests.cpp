// The stored form of a hosted plug-in's module path: relative to the first plug-in
// folder that holds the module, without its extension, and made a module path again.

#include "hosting/common/PluginValueForms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel::Audio;

TEST(PluginValueForms, StoredPathsReadBackAsTheModulePathsThatWroteThem)
{
    char pattern[] = "/tmp/orvel-storedpath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::create_directories(root / "first" / "sub");
    fs::create_directories(root / "second");
    std::ofstream(root / "first" / "sub" / "Pad.so").put('x');
    std::ofstream(root / "second" / "Lead.so").put('x');
    const std::vector<std::string> folders = {(root / "first").string(), (root / "second").string()};
    struct SCase
    {
        std::string module; // what the value holds
        std::string stored; // what it writes
    } cases[] = {
        {(root / "first" / "sub" / "Pad.so").string(), "sub/Pad"},
        {(root / "second" / "Lead.so").string(), "Lead"},
        {"/elsewhere/Bass.so", "/elsewhere/Bass"},
        // No module: nothing written, nothing read (not a file named ".so").
        {"", ""},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(Hosting::MakeStoredPluginPath(c.module, folders), c.stored) << c.module;
        EXPECT_EQ(Hosting::ResolveStoredPluginPath(c.stored, ".so", folders), c.module) << c.stored;
    }
    // A stored path found in no folder stays relative; one without a file name names no module.
    EXPECT_EQ(Hosting::ResolveStoredPluginPath("gone/Organ", ".so", folders), "gone/Organ.so");
    for (const char* nameless : {"/", "./", "sub/", "a\\b\\"})
        EXPECT_EQ(Hosting::ResolveStoredPluginPath(nameless, ".so", folders), "") << nameless;
    fs::remove_all(root);
}

} // namespace
