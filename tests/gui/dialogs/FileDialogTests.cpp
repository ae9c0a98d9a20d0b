// The file and folder dialogs over the layer's pickers, on a temporary folder, driven
// from a helper thread: filters, the default extension, the overwrite prompt, a silent
// cancel, the error box's text, long non-ASCII paths and the root.

#include "gui/dialogs/FileDialogs.h"
#include "platform/winui/queue/testing.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace
{
using namespace Orvel::WinUi;
using namespace Orvel::GUI::Dialogs;
namespace T = Orvel::WinUi::Testing;
namespace fs = std::filesystem;

// Polls about once a millisecond for a window with this title and gives up when the deadline
// passes. A null result means the window never came up, so callers must test it before sending any
// input.
HWND Await(const char* title)
{
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (HWND window = T::FindWindowByTitle(title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// Sends a full press, down then up. No window is named, so the caller has to wait until the
// intended dialog is up and idle before pressing.
void PressDialogKey(int key)
{
    T::KeyDown(key);
    T::KeyUp(key);
}

// Looks at direct children only and returns the first whose class name matches exactly, case
// included. Null means no such child.
HWND ChildOfClass(HWND dialog, const char* className)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) == className)
            return child;
    }
    return nullptr;
}

class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        T::AttachTestDriver(true);
        // The process id and the test's name go into the folder name, so test processes running
        // side by side, and different tests in one process, do not touch each other's files.
        folder =
            fs::temp_directory_path() / ("orvel-filedialog-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        // One file that matches the preset filter and one that does not; the tests below open,
        // replace or name them.
        std::ofstream(folder / "a.preset") << "x";
        std::ofstream(folder / "notes.txt") << "x";
    }
    void TearDown() override
    {
        T::AttachTestDriver(false);
        // The overload taking an error code keeps a failed removal from throwing out of the
        // teardown.
        std::error_code error;
        fs::remove_all(folder, error);
    }
    // Shows the dialog while `drive` works it from a helper thread once the window
    // with the title is up; returns the chosen path ("" for none).
    static std::pair<bool, std::string> Run(const std::function<bool(char**)>& show, const char* title,
                                            const std::function<void(HWND)>& drive)
    {
        // Show blocks the calling thread until the dialog closes, so the input has to come from
        // another thread. The explicit async policy matters: a deferred task would first run at
        // get(), which is reached only after Show has returned, and the dialog would wait for
        // input forever.
        auto driver = std::async(std::launch::async,
                                 [&]
                                 {
                                     HWND dialog = Await(title);
                                     // Without a window there is nothing to drive; the test then
                                     // fails on what Show returned, not on input sent to a null
                                     // handle.
                                     if (dialog == nullptr)
                                         return;
                                     T::WaitUntilIdle(dialog, 2000);
                                     drive(dialog);
                                 });
        char* path = nullptr;
        bool chosen = show(&path);
        // Joins the helper before its captured references go out of scope, rethrows anything it
        // threw, and makes what the drive callback wrote visible to the test.
        driver.get();
        // The caller owns the returned array and must free it with delete[]. The result string is
        // copied out before this owner releases it, and a null path is harmless here.
        std::unique_ptr<char[]> owned(path);
        return {chosen, path != nullptr ? std::string(path) : std::string()};
    }

    fs::path folder;
};

TEST_F(FileDialogTest, TwoFiltersGiveTheNativeTextAndTheDialogsList)
{
    CFileOpenDialog dialog;
    dialog.AddFilter("Presets Files (*.preset)", "*.preset");
    dialog.AddFilter("All Files", "*.*");
    // Each description and each pattern ends in its own NUL, and one more NUL ends the list. The
    // text is built piece by piece because a string made from a single literal would stop at the
    // first NUL.
    std::u16string expected = u"Presets Files (*.preset)";
    expected += u'\0';
    expected += u"*.preset";
    expected += u'\0';
    expected += u"All Files";
    expected += u'\0';
    expected += u"*.*";
    expected += u'\0';
    expected += u'\0';
    EXPECT_EQ(dialog.BuildFilterText(), expected);

    dialog.SetTitle("Load Preset");
    dialog.SetInitialFolder(folder.c_str());
    // Filled on the helper thread and read here only after Run has joined it.
    std::vector<std::string> shown;
    auto [chosen, path] =
        Run([&](char** out) { return dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); },
            "Load Preset",
            [&](HWND box)
            {
                HWND filters = ChildOfClass(box, "ComboBox");
                // The box lists the descriptions alone, so two filters must give two entries with
                // no pattern among them.
                for (int i = 0; i < SendMessageA(filters, CB_GETCOUNT, 0, 0); ++i)
                {
                    char text[128] = {};
                    SendMessageA(filters, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                    shown.emplace_back(text);
                }
                // A bare name is enough, because it is resolved against the initial folder set
                // above.
                T::TypeText("a.preset");
                PressDialogKey(VK_RETURN);
            });
    EXPECT_EQ(shown, (std::vector<std::string>{"Presets Files (*.preset)", "All Files"}));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, (folder / "a.preset").string());
}

// A folder named by the filter's extension is a bundle: an open dialog takes it
// as one file; other folders still open.
TEST_F(FileDialogTest, OpenTakesABundleFolderThatTheFilterNames)
{
    fs::create_directories(folder / "Pad.vst3" / "Contents");
    fs::create_directories(folder / "plain");
    struct SCase
    {
        const char* pattern;
        std::function<void()> answer;
        std::string expected; // "" when nothing is taken
    };
    // The same folder gives two results: under "*.vst3" the name Pad.vst3 matches and its path is
    // returned, while under "*.*" it is entered like any other folder. The name "plain" lacks the
    // extension, so it is entered even under "*.vst3".
    const SCase cases[] = {
        {"*.vst3", [] { T::TypeText("Pad.vst3"); }, (folder / "Pad.vst3").string()},
        {"*.*", [] { T::TypeText("Pad.vst3"); }, ""}, // no extension named: the folder opens
        {"*.vst3", [] { T::TypeText("plain"); }, ""},
    };
    for (const SCase& c : cases)
    {
        CFileOpenDialog dialog;
        dialog.AddFilter("Bundles", c.pattern);
        dialog.SetTitle("Pick Bundle");
        dialog.SetInitialFolder(folder.c_str());
        auto [chosen, path] =
            Run([&](char** out) { return dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); },
                "Pick Bundle",
                [&](HWND box)
                {
                    c.answer();
                    PressDialogKey(VK_RETURN);
                    // After Return the dialog has either closed with a path or moved into the
                    // folder and stayed up. In the second case Escape must end it, or Show would
                    // never return and Run would hang.
                    T::WaitUntilIdle(box, 2000);
                    if (IsWindow(box) && IsWindowVisible(box))
                        PressDialogKey(VK_ESCAPE);
                });
        EXPECT_EQ(path, c.expected) << c.pattern;
        EXPECT_EQ(chosen, !c.expected.empty()) << c.pattern;
    }
}

TEST_F(FileDialogTest, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing)
{
    struct Case
    {
        const char* name;
        const char* typed;
        // IDYES and IDNO select which keys the helper sends; the value itself is never passed to
        // the dialog.
        int promptAnswer; // 0: no prompt expected; else the key sequence answers it
        bool chosen;
        const char* file;
    };
    // Typing "a" becomes a.preset, which the fixture created, so the prompt appears; "fresh"
    // becomes fresh.preset, which does not exist, so none does. The name notes.txt keeps its
    // extension instead of becoming notes.txt.preset, and it exists too, hence the prompt.
    const Case cases[] = {
        {"new name gets the extension", "fresh", 0, true, "fresh.preset"},
        {"replacing confirmed", "a", IDYES, true, "a.preset"},
        {"replacing refused, then cancel", "a", IDNO, false, ""},
        {"a name with its own extension", "notes.txt", IDYES, true, "notes.txt"},
    };
    for (const Case& c : cases)
    {
        CFileSaveDialog dialog;
        dialog.SetTitle("Save Preset As");
        dialog.SetInitialFolder(folder.c_str());
        dialog.SetDefaultExtension("preset");
        dialog.AddFilter("Presets Files (*.preset)", "*.preset");
        bool prompted = false;
        auto [chosen, path] =
            Run([&](char** out) { return dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); },
                "Save Preset As",
                [&](HWND box)
                {
                    T::TypeText(c.typed);
                    PressDialogKey(VK_RETURN);
                    // Leaves at once, since waiting for a prompt that is not due would use up the
                    // whole deadline.
                    if (c.promptAnswer == 0)
                        return;
                    HWND prompt = Await("Confirm Save As");
                    prompted = prompt != nullptr;
                    if (prompt == nullptr)
                        return;
                    T::WaitUntilIdle(prompt, 2000);
                    // Return alone answers Yes, the prompt's initial button; Right first moves to
                    // No.
                    if (c.promptAnswer == IDNO)
                        PressDialogKey(VK_RIGHT);
                    PressDialogKey(VK_RETURN);
                    if (c.promptAnswer == IDNO)
                    {
                        // Refusing leads back to the save dialog, which is still open. It needs
                        // its own Escape before Show can return, and that makes the result a
                        // cancel with an empty path.
                        T::WaitUntilIdle(box, 2000);
                        PressDialogKey(VK_ESCAPE);
                    }
                });
        EXPECT_EQ(prompted, c.promptAnswer != 0) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
        EXPECT_EQ(path, c.chosen ? (folder / c.file).string() : std::string()) << c.name;
    }
}

TEST_F(FileDialogTest, CancelIsSilentAndAFailureShowsItsCodesAndTexts)
{
    CFileOpenDialog dialog;
    dialog.SetTitle("Pick");
    auto [chosen, path] =
        Run([&](char** out) { return dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); }, "Pick",
            [](HWND) { PressDialogKey(VK_ESCAPE); });
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(path.empty());
    // A cancel and a failure both return false; the zero extended error is what tells the cancel
    // apart.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // A name the file system cannot hold (a component of 300 bytes) fails the dialog
    // before it shows; headless, the error box writes its caption and text.
    T::AttachTestDriver(false);
    std::string badFile = (folder / std::string(300, 'x')).string();
    // The same dialog object is used again, so this also shows that an earlier cancel does not get
    // in the way of a later Show.
    dialog.SetInitialFile(badFile.c_str());
    ::testing::internal::CaptureStderr();
    char* out = nullptr;
    EXPECT_FALSE(dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), &out));
    std::string logged = ::testing::internal::GetCapturedStderr();
    // The out pointer must stay null on failure, so there is nothing for the caller to free.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(logged, "System File Dialog Error: Failed to Open File Dialog. Error code:12290 / 0)\nFile:" +
                          badFile + "\nDirectory:NULL\n"); // an absolute name leaves the folder to the dialog
}

TEST_F(FileDialogTest, LongNonAsciiPathsComeBackWholeAndTheRootStaysTheRoot)
{
    fs::path deep = folder;
    // Each component has 32 bytes before its number, as an umlaut takes two bytes in UTF-8. Ten
    // one-digit and six two-digit numbers give 330 + 204 = 534 bytes, and 16 separators bring that
    // to 550 before the temporary folder is counted.
    for (int i = 0; i < 16; ++i)
        deep /= "Ordner-mit-Ümlauten-und-Länge-" + std::to_string(i);
    fs::create_directories(deep);
    std::ofstream(deep / "Klang.preset") << "x";
    // Guards the premise: with a shorter path the test would pass without trying a long one.
    ASSERT_GT(deep.string().size(), 520u);

    CFileOpenDialog dialog;
    dialog.SetTitle("Deep");
    dialog.SetInitialFolder(deep.c_str());
    auto [chosen, path] =
        Run([&](char** out) { return dialog.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); }, "Deep",
            [](HWND)
            {
                T::TypeText("Klang.preset");
                PressDialogKey(VK_RETURN);
            });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, (deep / "Klang.preset").string());

    // From the root, a name relative to it reaches the file.
    CFileOpenDialog fromRoot;
    fromRoot.SetTitle("Root");
    fromRoot.SetInitialFolder("/");
    // Drops the leading slash, so "/tmp/x/a.preset" is typed as "tmp/x/a.preset" and only resolves
    // if the dialog really starts at the root.
    std::string relative = (folder / "a.preset").string().substr(1);
    auto [rootChosen, rootPath] = Run(
        [&](char** out) { return fromRoot.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); }, "Root",
        [&](HWND)
        {
            T::TypeText(relative.c_str());
            PressDialogKey(VK_RETURN);
        });
    EXPECT_TRUE(rootChosen);
    EXPECT_EQ(rootPath, (folder / "a.preset").string());

    struct FolderCase
    {
        std::string initial;
        std::string expected;
    };
    // Trailing slashes are removed from a folder, but the root is nothing except a slash and must
    // not end up empty.
    const FolderCase folders[] = {{"/", "/"}, {deep.string() + "//", deep.string()}};
    for (const FolderCase& c : folders)
    {
        CFolderSelectDialog picker;
        picker.SetInitialFolder(c.initial.c_str());
        // No title is set on the picker, so the helper waits for the default one. Return accepts
        // the initial folder unchanged.
        auto [folderChosen, folderPath] =
            Run([&](char** out) { return picker.Show(static_cast<Orvel::GUI::IWindow*>(nullptr), out); },
                "Browse For Folder", [](HWND) { PressDialogKey(VK_RETURN); });
        EXPECT_TRUE(folderChosen) << c.initial;
        EXPECT_EQ(folderPath, c.expected);
    }
}

} // namespace
