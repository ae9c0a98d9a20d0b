// Where VST 2 modules are looked for by default, from $LXVST_PATH, $VST_PATH
// and $HOME in temporary folders.

#include "hosting/common/PluginFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel;

// Sets the three variables for one test and puts back what was there.
class PluginFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/orvel-vst2default-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // Saved before anything below changes them. A variable that was unset gets no entry, which
        // is how TearDown tells it from one set to an empty text.
        for (const char* name : kNames)
            if (const char* value = std::getenv(name))
                m_old[name] = value;
        fs::create_directories(m_root / "home");
        setenv("HOME", (m_root / "home").c_str(), 1);
        // With both lists unset, a test starts from the built-in folders alone and adds only what
        // it sets itself.
        unsetenv("LXVST_PATH");
        unsetenv("VST_PATH");
    }
    void TearDown() override
    {
        for (const char* name : kNames)
        {
            const auto old = m_old.find(name);
            if (old != m_old.end())
                setenv(name, old->second.c_str(), 1);
            else
                unsetenv(name);
        }
        fs::remove_all(m_root);
    }
    std::string At(const char* relative) const { return (m_root / relative).string(); }

    static constexpr const char* kNames[] = {"HOME", "LXVST_PATH", "VST_PATH"};
    fs::path m_root;
    std::map<std::string, std::string> m_old;
};

TEST_F(PluginFolders, TheEnvironmentsListsComeFirstThenTheLinuxFoldersEachOnce)
{
    // The home folders are not created in this test, yet they are expected: this list names the
    // candidates whether or not they exist.
    const std::vector<std::string> system = {At("home/.lxvst"), "/usr/local/lib/lxvst", "/usr/lib/lxvst",
                                             At("home/.vst"),   "/usr/local/lib/vst",   "/usr/lib/vst"};
    EXPECT_EQ(Audio::Hosting::GetDefaultVSTFolders(), system);

    setenv("LXVST_PATH", (At("a") + ":" + At("b")).c_str(), 1);
    // Mixes both separators and repeats two folders. "b" is already in LXVST_PATH, so it keeps
    // that earlier place, and /usr/lib/vst moves up from the end of the built-in list to fourth
    // place. The result is a, b, c, /usr/lib/vst, then the five other built-in folders.
    setenv("VST_PATH", (At("b") + ";" + At("c") + ":/usr/lib/vst").c_str(), 1);
    std::vector<std::string> expected = {At("a"), At("b"), At("c"), "/usr/lib/vst"};
    for (const std::string& folder : system)
        if (folder != "/usr/lib/vst")
            expected.push_back(folder);
    EXPECT_EQ(Audio::Hosting::GetDefaultVSTFolders(), expected);
}

TEST_F(PluginFolders, EveryExistingDefaultFolderIsFoundAndListed)
{
    fs::create_directories(m_root / "b");
    fs::create_directories(m_root / "c");
    fs::create_directories(m_root / "home" / ".lxvst");
    setenv("LXVST_PATH", (At("a") + ":" + At("b")).c_str(), 1);
    setenv("VST_PATH", At("c").c_str(), 1);
    const std::vector<std::string> found = Audio::Hosting::FindDefaultVST2Folders();
    // Fatal on failure, because the iterator range below needs three elements.
    ASSERT_GE(found.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 3),
              (std::vector<std::string>{At("b"), At("c"), At("home/.lxvst")}));
    // The system's own follow only where they exist (on this machine or not).
    for (const std::string& folder : found)
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // "a" is named in LXVST_PATH but never created, so the search drops it.
    EXPECT_EQ(std::count(found.begin(), found.end(), At("a")), 0);

    std::string joined;
    for (const std::string& folder : found)
        joined += (joined.empty() ? "" : ";") + folder;
    EXPECT_EQ(Audio::Hosting::GetDefaultVST2FolderList(), joined);
}

TEST_F(PluginFolders, AFolderReachedByTwoPathsIsListedOnceByTheFirst)
{
    fs::create_directories(m_root / "b");
    fs::create_directory_symlink(m_root / "b", m_root / "b-link");
    fs::create_directories(m_root / "home" / ".lxvst");
    // The built-in order puts .lxvst before .vst, so the link is the later path here and is the
    // one left out.
    fs::create_directory_symlink(m_root / "home" / ".lxvst", m_root / "home" / ".vst");
    // "b/." is the same text as "b" once made absolute.
    setenv("LXVST_PATH", (At("b-link") + ":" + At("b") + ":" + At("b/.")).c_str(), 1);
    const std::vector<std::string> found = Audio::Hosting::FindDefaultVST2Folders();
    ASSERT_GE(found.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 2),
              (std::vector<std::string>{At("b-link"), At("home/.lxvst")}));
    // The real folder gives way to its link, since b-link comes first in LXVST_PATH: order decides
    // which path is kept, not which one is the link.
    EXPECT_EQ(std::count(found.begin(), found.end(), At("b")), 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), At("home/.vst")), 0);
}

} // namespace
