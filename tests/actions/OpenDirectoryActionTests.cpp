// "OpenDirectory" inside a loaded model section, with a recording xdg-open
// (and a dbus-send that finds no file manager service) first on PATH.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "actions/GUIActionKinds.h"
#include "datamodel/capture/links/Action.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;
namespace fs = std::filesystem;

class OpenDirectoryAction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const fs::path bin = fs::path(m_tools.Path()) / "bin";
        fs::create_directories(bin);
        // The script strips its own name from $0 to find the bin folder and writes one level above
        // it. It writes to a temporary name and then renames, so a waiting test cannot see a
        // half-written file. One argument /x gives "1:/x".
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$#:$*\" > \"${0%/*}/../opened.tmp\"\n"
                                           "mv \"${0%/*}/../opened.tmp\" \"${0%/*}/../opened.txt\"\n";
        std::ofstream(bin / "dbus-send") << "#!/bin/sh\nexit 1\n";
        // A file made by a stream is not executable, and the shell tools would not be found
        // without this.
        for (const char* tool : {"xdg-open", "dbus-send"})
            fs::permissions(bin / tool, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "/usr/bin:/bin";
        // The old PATH stays behind the new folder, because the script itself needs mv.
        setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_savedPath.c_str(), 1); }

    // What the opener received ("<argument count>:<arguments>"), or "" when it did not run.
    std::string Opened(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        return Skin::Testing::TakeWrittenFile(fs::path(m_tools.Path()) / "opened.txt", wait);
    }

    Skin::Testing::CScratchFolder m_tools;
    std::string m_savedPath;
};

TEST_F(OpenDirectoryAction, OpensFoldersShowsFilesAndLooksUpRelativePathsInTheRoots)
{
    CModelSectionHost host;
    GUIActions::RegisterGUIActionFactories(host.factory);
    const fs::path first = fs::path(host.folder.Path()) / "first";
    const fs::path second = fs::path(host.folder.Path()) / "second";
    fs::create_directories(first);
    fs::create_directories(second / "Presets");
    std::ofstream(second / "Presets" / "warm.preset") << "<P/>";
    // "rel" gets two roots with an empty entry between them, and only the second holds Presets, so
    // the lookup has to pass over both others. "none" names a string that does not exist, which is
    // reported at load.
    ASSERT_TRUE(host.LoadUsing("rel;str;file;none;empty",
                               "<STRING id='where'/>"
                               "<ACTION type='OpenDirectory' id='rel' url='Presets' root_path='" + first.string() +
                                   ";;" + second.string() + "'/>"
                               "<ACTION type='OpenDirectory' id='str' url='/nowhere' url_string_id='where'/>"
                               "<ACTION type='OpenDirectory' id='file' url='" +
                                   (second / "Presets" / "warm.preset").string() + "'/>"
                               "<ACTION type='OpenDirectory' id='empty' url=''/>"
                               "<ACTION type='OpenDirectory' id='none' url='" + first.string() +
                                   "' url_string_id='missing'/>"));
    EXPECT_EQ(host.Problems(), Lines{"0:missing: Unknown identifier (object does not exist)."});
    auto run = [&](const char* id) { host.Get<Obj::IConstAction>(id)->Execute(); };

    run("rel");
    EXPECT_EQ(Opened(), "1:" + (second / "Presets").string() + "\n") << "under the second root, where it exists";
    // Set after loading, so "str" has to read the string when it runs.
    host.Get<Obj::ICaptureString>("where")->SetValue(first.string().c_str());
    run("str");
    EXPECT_EQ(Opened(), "1:" + first.string() + "\n") << "the string wins over url";
    // The url names warm.preset, and the expected argument is the folder that holds it.
    run("file");
    EXPECT_EQ(Opened(), "1:" + (second / "Presets").string() + "\n") << "a file is shown in its folder";
    run("none");
    EXPECT_EQ(Opened(), "1:" + first.string() + "\n") << "an unknown string: url is used";
    run("empty");
    // Nothing is expected to arrive, so a short wait replaces the five seconds, which would be
    // spent in full.
    EXPECT_EQ(Opened(std::chrono::milliseconds(300)), "") << "an empty path does nothing";
    // Counted after all the runs: executing "none" must not add a second report.
    EXPECT_EQ(host.Problems().size(), 1u) << "the unknown identifier is reported once";
}

} // namespace
