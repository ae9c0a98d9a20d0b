// "OpenUrl" and "RemoveDirectory" inside a loaded model section, with a
// recording xdg-open and "recorder" (and a dbus-send that finds no file
// manager service) first on PATH. Boxes run on the memory backend: headless
// (a box writes "caption: text" to stderr and answers its first button) or
// answered from a helper thread.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "actions/kinds/GUIActionKinds.h"
#include "datamodel/capture/links/Action.h"
#include "platform/winui/queue/testing.h"
#include "tests/skin/factory/ModelSectionTestSupport.h"
#include "tests/common/WaitFor.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace Obj = DataModel::Objects;
namespace fs = std::filesystem;
namespace T = Orvel::WinUi::Testing;

// Works with two scratch folders: the model's own, in which the tests build their trees, and a
// second one for the fake programs, so that these never appear among the folders under test.
class ShellActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        GUIActions::RegisterGUIActionFactories(host.factory);
        root = fs::path(host.folder.Path());
        const fs::path bin = fs::path(m_tools.Path()) / "bin";
        fs::create_directories(bin);
        // Each argument on a line of its own after the count, so that the exact argv shows.
        const std::string recorder =
            "#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$#\" \"$@\" > \"${0%/*}/../run.tmp\"\n"
            "mv \"${0%/*}/../run.tmp\" \"${0%/*}/../run.txt\"\n";
        // One script under two names: it writes the name it was started by, then the argument
        // count, then the arguments, so "app" leaves "recorder", "1" and the file's path. The text
        // is written to run.tmp and then renamed, so that a waiting test never reads half a
        // record.
        std::ofstream(bin / "xdg-open") << recorder;
        std::ofstream(bin / "recorder") << recorder;
        // Its failure makes the "browseFile" case end in xdg-open, where the recorder can see it.
        std::ofstream(bin / "dbus-send") << "#!/bin/sh\nexit 1\n";
        // Files made by a stream are not executable, and a program without that right could not be
        // started from PATH.
        for (const char* tool : {"xdg-open", "recorder", "dbus-send"})
            fs::permissions(bin / tool, fs::perms::owner_all);
        // Both variables belong to the whole process, so they are kept here before any test
        // changes them and are put back in TearDown().
        m_savedPath = Saved("PATH");
        m_savedHome = Saved("HOME");
        // The old PATH stays behind the fake folder because the recorder script itself needs mv.
        setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
    }
    void TearDown() override
    {
        // Also covers a test that stopped early with the driver still attached, which would leave
        // later boxes waiting for an answer.
        T::AttachTestDriver(false);
        setenv("PATH", m_savedPath.c_str(), 1);
        setenv("HOME", m_savedHome.c_str(), 1);
    }

    static std::string Saved(const char* name)
    {
        // An unset variable gives a null pointer, from which no std::string may be built.
        const char* value = std::getenv(name);
        return value != nullptr ? value : "";
    }
    // The program that ran and its argv, one per line ("" when nothing ran).
    std::string Ran(std::chrono::milliseconds wait = std::chrono::milliseconds(5000))
    {
        // The program runs in a process of its own and may finish after the action has returned,
        // hence a wait with a limit and not a single look.
        return Skin::Testing::TakeWrittenFile(fs::path(m_tools.Path()) / "run.txt", wait);
    }
    void Run(const char* id) { host.Get<Obj::IConstAction>(id)->Execute(); }
    // Captures stderr around this one run, so "" means that the action showed no box. It needs the
    // test driver detached, as an attached driver has to answer the box itself.
    std::string RunHeadless(const char* id)
    {
        ::testing::internal::CaptureStderr();
        Run(id);
        return ::testing::internal::GetCapturedStderr();
    }

    CModelSectionHost host;
    fs::path root;

private:
    Skin::Testing::CScratchFolder m_tools;
    std::string m_savedPath;
    std::string m_savedHome;
};

// The recorded count of 1 is the point of these cases: a target with a blank, such as "read
// me.txt", must arrive as one argument and not be split by a shell.
TEST_F(ShellActions, OpenUrlHandsExactlyTheTargetToTheOpenerOrTheApplication)
{
    fs::create_directories(root / "docs");
    std::ofstream(root / "docs" / "read me.txt") << "x";
    const std::string file = (root / "docs" / "read me.txt").string();
    ASSERT_TRUE(host.LoadUsing("web;app;appString;browseFile;browseFolder",
                               "<STRING id='program'/>"
                               "<ACTION type='OpenUrl' id='web' url='https://example.org/a b?c=d&amp;e=-f'/>"
                               "<ACTION type='OpenUrl' id='app' url='" +
                                   file +
                                   "' application='recorder'/>"
                                   "<ACTION type='OpenUrl' id='appString' url='" +
                                   file +
                                   "' application='xdg-open' "
                                   "application_string_id='program'/>"
                                   "<ACTION type='OpenUrl' id='browseFile' url='" +
                                   file +
                                   "' application='explorer.exe'/>"
                                   "<ACTION type='OpenUrl' id='browseFolder' url='" +
                                   (root / "docs").string() + "' application='explorer.exe'/>"));
    EXPECT_EQ(host.Problems(), Lines{});
    // Set after the load and still expected to count, so the string is read when the action runs.
    // It also wins over the attribute: "appString" names xdg-open but must start the recorder.
    host.Get<Obj::ICaptureString>("program")->SetValue("recorder");

    struct SCase
    {
        const char* id;
        std::string ran;
    };
    // The "&amp;" of the section's XML reaches the opener as a plain "&". With explorer.exe as the
    // application a file leads to its folder and a folder to itself, so both cases open "docs".
    const SCase cases[] = {
        {"web", "xdg-open\n1\nhttps://example.org/a b?c=d&e=-f\n"},
        {"app", "recorder\n1\n" + file + "\n"},
        {"appString", "recorder\n1\n" + file + "\n"},
        {"browseFile", "xdg-open\n1\n" + (root / "docs").string() + "\n"}, // shown inside its folder
        {"browseFolder", "xdg-open\n1\n" + (root / "docs").string() + "\n"},
    };
    for (const SCase& c : cases)
    {
        Run(c.id);
        EXPECT_EQ(Ran(), c.ran) << c.id;
    }
}

TEST_F(ShellActions, OpenUrlLooksRelativeTargetsUpInTheRootsAndRefusesOptionLikeOnes)
{
    // "both" exists under each root and "onlyA" just under the first, which tells the preferred
    // root from the fallback.
    for (const char* folder : {"A/both", "B/both", "A/onlyA"})
        fs::create_directories(root / folder);
    const std::string roots = (root / "A").string() + ";" + (root / "B").string();
    ASSERT_TRUE(
        host.LoadUsing("rel;empty;dash;nothing",
                       "<PARAM id='rootIndex' min='-1' max='3' default='1'/><STRING id='target'/>"
                       "<ACTION type='OpenUrl' id='rel' url_string_id='target' "
                       "root_path_index_param_id='rootIndex' root_path='" +
                           roots +
                           "'/>"
                           "<ACTION type='OpenUrl' id='empty' url_string_id='target' application='recorder'/>"
                           "<ACTION type='OpenUrl' id='dash' url='--help'/>"
                           "<ACTION type='OpenUrl' id='nothing' url=''/>"));
    auto& target = *host.Get<Obj::ICaptureString>("target");
    struct SCase
    {
        const char* target;
        std::string opened;
    };
    // The index parameter has its default of 1 and counts from 0, so B is tried first. "both" is
    // found there, "onlyA" is missing in B and comes from A, and "neither" is in no root and is
    // passed on unchanged.
    const SCase cases[] = {
        {"both", (root / "B" / "both").string()}, // the second root first
        {"onlyA", (root / "A" / "onlyA").string()},
        {"neither", "neither"}, // the relative text as written
    };
    for (const SCase& c : cases)
    {
        target.SetValue(c.target);
        Run("rel");
        EXPECT_EQ(Ran(), "xdg-open\n1\n" + c.opened + "\n") << c.target;
    }

    // Three ways to run nothing: "empty" has an application but no target and is reported,
    // "--help" could be taken for an option by the opener and is reported, and "nothing" has
    // neither target nor application and leaves no message.
    target.SetValue("");
    Run("empty");
    Run("dash");
    Run("nothing");
    // Shows that something does not happen, so the time is short: with the usual limit the test
    // would wait five seconds for a file that must not appear.
    EXPECT_EQ(Ran(std::chrono::milliseconds(300)), "") << "nothing may run";
    EXPECT_EQ(
        host.Problems(),
        (Lines{"0:OpenUrl: the target \"\" is refused: a target may be neither empty nor start with '-'.",
               "0:OpenUrl: the target \"--help\" is refused: a target may be neither empty nor start with "
               "'-'."}))
        << "both empty stops silently";
}

// The box as the headless backend writes it, caption, colon and text. Tests compare the whole
// output with it, so an additional question or a second box would fail them.
const char kRemovalError[] = "Directory Removal Error: Could not delete directory. Please check file system "
                             "rights on this directory.\n";

// The steps build on one another: "full" has to survive the plain attempt and the "No" before the
// last run may delete it.
TEST_F(ShellActions, RemoveDirectoryDeletesOnlyEmptyFoldersUnlessRecursiveAndConfirmed)
{
    fs::create_directories(root / "R1" / "full" / "deep");
    std::ofstream(root / "R1" / "full" / "deep" / "f.txt") << "x";
    fs::create_directories(root / "R2" / "empty");
    fs::create_directories(root / "outside");
    std::ofstream(root / "outside" / "keep.txt") << "x";
    // The link sits inside the tree that is deleted later and points at a folder with a file, so a
    // removal that followed links would be noticed by the loss of keep.txt.
    fs::create_directory_symlink(root / "outside", root / "R1" / "full" / "deep" / "link");
    const std::string roots = (root / "R1").string() + ";" + (root / "R2").string();
    ASSERT_TRUE(host.LoadUsing(
        "plain;recursive;gone",
        "<STRING id='folder'/>"
        "<ACTION type='RemoveDirectory' id='plain' url_string_id='folder' root_path='" +
            roots +
            "'/>"
            "<ACTION type='RemoveDirectory' id='recursive' url='full' recursive='true' root_path='" +
            roots +
            "'/>"
            "<ACTION type='RemoveDirectory' id='gone' url='" +
            (root / "never").string() + "'/>"));
    EXPECT_EQ(host.Problems(), Lines{});
    auto& folder = *host.Get<Obj::ICaptureString>("folder");

    folder.SetValue("full");
    EXPECT_EQ(RunHeadless("plain"), kRemovalError) << "not recursive: a folder with files stays";
    EXPECT_TRUE(fs::exists(root / "R1" / "full" / "deep" / "f.txt"));

    // There is no "empty" under R1, so the search has to go on to R2.
    folder.SetValue("empty");
    EXPECT_EQ(RunHeadless("plain"), "") << "found under the second root";
    EXPECT_FALSE(fs::exists(root / "R2" / "empty"));

    EXPECT_EQ(RunHeadless("gone"), "") << "nothing there: nothing to say";

    // "No" (the second button): nothing deleted, nothing shown.
    T::AttachTestDriver(true);
    // Run() below does not return until the box is answered, so the keys have to come from another
    // thread.
    auto driver = std::async(std::launch::async,
                             []
                             {
                                 WinUi::HWND box = nullptr;
                                 // The limit ends the search if the box never appears; the helper
                                 // then returns false and the test fails on that.
                                 for (const Orvel::Tests::CDeadline limit; (box == nullptr) && !limit.Passed();)
                                 {
                                     box = T::FindWindowByTitle("Confirm Directory Removal");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 if (box == nullptr)
                                     return false;
                                 // Keys sent before the box has settled could be lost or reach the
                                 // wrong button.
                                 T::WaitUntilIdle(box, 2000);
                                 // The first button, "Yes", has the focus at the start; Tab moves
                                 // it to "No" and Return presses that.
                                 T::KeyDown(WinUi::VK_TAB);
                                 T::KeyDown(WinUi::VK_RETURN);
                                 return true;
                             });
    Run("recursive");
    // Waits for the helper to end, so that the driver is not detached while it is still sending
    // keys.
    EXPECT_TRUE(driver.get());
    T::AttachTestDriver(false);
    EXPECT_TRUE(fs::exists(root / "R1" / "full" / "deep" / "f.txt"));

    // Headless, the box answers "Yes": the tree goes, the link inside as a link.
    EXPECT_EQ(RunHeadless("recursive"),
              "Confirm Directory Removal: Are you sure you want to permanently delete this directory?\n" +
                  (root / "R1" / "full").string() + "\n");
    // The deletion is checked from both sides: the tree under the root is gone, and what its link
    // pointed to is still there.
    EXPECT_FALSE(fs::exists(root / "R1" / "full"));
    EXPECT_TRUE(fs::exists(root / "outside" / "keep.txt")) << "a link's target is never deleted";
}

// The action is recursive and a headless box answers "Yes", so a folder that stays was protected
// by the check itself and not by an unanswered question.
TEST_F(ShellActions, RemoveDirectoryStaysInsideItsRootFoldersAndNeverUsesTheWorkingDirectory)
{
    // The folders that must stay are all created for real, since a check that they still exist
    // would otherwise say nothing. "Rx" begins like "R", which catches a comparison of plain text
    // without regard to folder borders.
    fs::create_directories(root / "R" / "inner");
    fs::create_directories(root / "Rx" / "sibling");
    fs::create_directories(root / "outside");
    fs::create_directories(root / "cwd" / "victim");
    ASSERT_TRUE(host.LoadUsing(
        "rooted;free", "<STRING id='folder'/>"
                       "<ACTION type='RemoveDirectory' id='rooted' url_string_id='folder' recursive='1' "
                       "root_path='" +
                           (root / "R").string() +
                           "'/>"
                           "<ACTION type='RemoveDirectory' id='free' url_string_id='folder' "
                           "recursive='1'/>"));
    auto& folder = *host.Get<Obj::ICaptureString>("folder");
    struct SCase
    {
        const char* action;
        std::string value;
        fs::path kept;
        // When false the run is silent: the folder was just not found, which is no error.
        bool refused; // shows the error box and logs
    };
    // "../outside" is looked up from R and leads to its neighbour, so it is refused like the full
    // path. "victim" exists only in the working directory; neither the rooted nor the free action
    // may find it there.
    const SCase cases[] = {
        {"rooted", (root / "outside").string(), root / "outside", true},
        {"rooted", "../outside", root / "outside", true},
        {"rooted", (root / "R" / ".." / "outside").string(), root / "outside", true},
        {"rooted", (root / "Rx" / "sibling").string(), root / "Rx" / "sibling", true}, // a name prefix only
        {"rooted", (root / "R").string(), root / "R" / "inner", true},                 // the root itself
        {"rooted", "victim", root / "cwd" / "victim", false},
        {"free", "victim", root / "cwd" / "victim", false},
    };
    // The working directory is shared by the whole process, so it is kept and put back as soon as
    // the cases are done.
    const fs::path savedCwd = fs::current_path();
    fs::current_path(root / "cwd");
    std::size_t refusals = 0;
    for (const SCase& c : cases)
    {
        folder.SetValue(c.value.c_str());
        const std::string shown = RunHeadless(c.action);
        EXPECT_EQ(shown, c.refused ? kRemovalError : "") << c.action << " " << c.value;
        EXPECT_TRUE(fs::exists(c.kept)) << c.action << " " << c.value;
        // Counts the refused cases, five of the seven, for the comparison with the number of
        // logged problems after the loop.
        refusals += c.refused ? 1 : 0;
    }
    fs::current_path(savedCwd);
    EXPECT_EQ(host.Problems().size(), refusals);

    // The counterpart to the refusals: the same action does delete a folder below its root, so the
    // cases above did not pass merely because it never deletes.
    folder.SetValue("inner");
    RunHeadless("rooted");
    EXPECT_FALSE(fs::exists(root / "R" / "inner")) << "inside its root it still goes";
}

// The home folder used here lies inside the scratch folder, so even a failing run cannot touch the
// real one.
TEST_F(ShellActions, RemoveDirectoryNeverDeletesTheHomeFolderHoweverSpelled)
{
    const fs::path home = root / "home" / "user";
    fs::create_directories(home / "work");
    std::ofstream(home / "work" / "song.txt") << "x";
    fs::create_directory_symlink(home, root / "to-home");
    // The real value was kept in SetUp() and comes back in TearDown().
    setenv("HOME", home.c_str(), 1);
    ASSERT_TRUE(host.LoadUsing("remove", "<STRING id='folder'/>"
                                         "<ACTION type='RemoveDirectory' id='remove' url_string_id='folder' "
                                         "recursive='1'/>"));
    auto& folder = *host.Get<Obj::ICaptureString>("folder");
    // All five lead to the home folder or to one around it. The third goes up, back into "user",
    // into "work" and out again; the fourth gets there through a link, so comparing the text of
    // paths is not enough.
    const std::string spellings[] = {
        home.string(),
        home.string() + "/",
        (home / ".." / "user" / "." / "work" / "..").string(),
        (root / "to-home").string(),
        (root / "home").string(), // holds the home folder
    };
    for (const std::string& spelling : spellings)
    {
        folder.SetValue(spelling.c_str());
        // The output must be the error alone. Had the question been asked first, its text would
        // stand before the error and the comparison would fail.
        EXPECT_EQ(RunHeadless("remove"), kRemovalError) << spelling << ": refused before any question";
        EXPECT_TRUE(fs::exists(home / "work" / "song.txt")) << spelling;
    }
    EXPECT_EQ(host.Problems().size(), std::size(spellings));

    // The rule covers the home folder and what contains it, not what lies below it.
    folder.SetValue((home / "work").c_str());
    RunHeadless("remove");
    EXPECT_FALSE(fs::exists(home / "work")) << "a folder inside the home folder may go";
}

} // namespace
