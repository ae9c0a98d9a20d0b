// "DisplayFileOpenDialog", "DisplayFileSaveDialog" and
// "DisplayFolderSelectDialog" in a model section over scratch root folders
// A and B, their dialogs driven from a helper thread: the filter and default
// extension from "file_types", where the dialog opens, and what a choice
// stores (relative to the root folder that holds it, with its index).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "actions/dialogs/FileDialogActions.h"
#include "skin/factory/CustomActionFrame.h"
#include "tests/actions/DialogDriverSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using namespace Orvel::AppEngine::Testing;
using Lines = std::vector<std::string>;
namespace T = WinUi::Testing;
namespace fs = std::filesystem;

// Walks the direct children from the top of the Z order and returns the first whose class name
// matches exactly, or null. Controls nested deeper are not found.
WinUi::HWND ChildOfClass(WinUi::HWND dialog, const char* className)
{
    for (WinUi::HWND child = WinUi::GetWindow(dialog, WinUi::GW_CHILD); child != nullptr;
         child = WinUi::GetWindow(child, WinUi::GW_HWNDNEXT))
    {
        char name[64] = {};
        WinUi::GetClassNameA(child, name, sizeof name);
        if (std::string(name) == className)
            return child;
    }
    return nullptr;
}

// Returns at most 1023 characters; longer text is cut. The zeroed buffer gives an empty string if
// nothing is written.
std::string WindowText(WinUi::HWND window)
{
    char text[1024] = {};
    WinUi::GetWindowTextA(window, text, int(sizeof text));
    return text;
}

// What one file dialog showed.
struct SShown
{
    std::string name; // the file name box
    Lines filters;    // the filter list
};

// Reads the dialog, then puts `typed` into the name box (unless empty) and
// answers Enter, or Escape when `cancel`.
std::function<void(WinUi::HWND)> Answer(SShown& shown, const std::string& typed, bool cancel = false)
{
    // The answer runs later, on the driver's thread, so the text is captured by value. `shown` is
    // captured by reference and must outlive the drive.
    return [&shown, typed, cancel](WinUi::HWND dialog)
    {
        WinUi::HWND name = ChildOfClass(dialog, "Edit");
        WinUi::HWND filters = ChildOfClass(dialog, "ComboBox");
        // The box is read before any typed text replaces it, so this is the name the dialog itself
        // proposed.
        shown.name = WindowText(name);
        // Tests reuse one SShown for several runs; without the clear the filters would pile up.
        shown.filters.clear();
        for (int i = 0; i < WinUi::SendMessageA(filters, WinUi::CB_GETCOUNT, 0, 0); ++i)
        {
            char text[256] = {};
            WinUi::SendMessageA(filters, WinUi::CB_GETLBTEXT, WinUi::WPARAM(i),
                                reinterpret_cast<WinUi::LPARAM>(text));
            shown.filters.emplace_back(text);
        }
        if (!typed.empty())
            WinUi::SetWindowTextA(name, typed.c_str());
        // The key comes last because it closes the dialog, after which its controls can no longer
        // be read or filled.
        PressKey(cancel ? WinUi::VK_ESCAPE : WinUi::VK_RETURN);
    };
}

// Roots A and B in a scratch folder; B holds presets/a.preset, A holds x.preset.
struct CRootsModel : CDialogModelHost
{
    // Fills the scratch folder first and loads the model afterwards, because the action text needs
    // the real paths. Folder C is not one of the roots, so a file in it serves as a choice outside
    // them. A is root index 0 and B is root index 1.
    explicit CRootsModel(const std::string& actions)
    {
        a = (fs::path(folder.Path()) / "A").string();
        b = (fs::path(folder.Path()) / "B").string();
        folder.Write("B/presets/a.preset", "<P/>");
        folder.Write("A/x.preset", "<P/>");
        folder.Write("C/y.preset", "<P/>");
        // Both parameters start at 9, a value no run is expected to store, so one left untouched
        // is easy to tell from a written -1, 0 or 1. Their range has to include -1, which stands
        // for no root.
        std::string body =
            "<STRING id='path'/><STRING id='name'/><PARAM id='result' min='-10' max='10' default='9'/>"
            "<PARAM id='root' min='-10' max='10' default='9'/>" +
            actions;
        // Replaces every $ROOTS (6 characters) with both folders joined by a semicolon, the form
        // root_path takes. The search starts over each time and ends when no placeholder is left.
        for (std::size_t at = body.find("$ROOTS"); at != std::string::npos; at = body.find("$ROOTS"))
            body.replace(at, 6, a + ";" + b);
        for (std::size_t at = body.find("$DIR"); at != std::string::npos; at = body.find("$DIR"))
            body.replace(at, 4, folder.Path());
        loaded = LoadUsing("pick;folder", body);
    }
    void Set(const char* id, const char* text)
    {
        Get<DataModel::Objects::ICaptureString>(id)->SetValue(text);
    }
    // A plain 0 would be ambiguous between this overload and the text one, since it also converts
    // to a null pointer, so callers pass 0.0.
    void Set(const char* id, double value) { Get<DataModel::Objects::ICaptureParam>(id)->SetValue(value); }
    template <class Action>
    Action* Custom(const char* id)
    {
        // The model holds a wrapper around the custom action, so two casts are needed to reach the
        // concrete class. Either one failing gives null.
        auto* wrapper = dynamic_cast<CCustomActionWrapper*>(Get<DataModel::Objects::IConstAction>(id));
        return wrapper != nullptr ? dynamic_cast<Action*>(wrapper->GetCustomAction()) : nullptr;
    }

    std::string a, b;
    bool loaded = false;
};

// Connects an action to all four result objects and both roots. The open and save tests share it,
// so they check the same outputs.
const char* const kBound = "file_path_string_id='path' file_name_string_id='name' result_param_id='result' "
                           "root_path_index_param_id='root' root_path='$ROOTS' title='Pick'";

TEST(FileDialogActions, FileTypesGiveTheOneFilterAndTheSaveExtension)
{
    struct SCase
    {
        std::string types;
        std::string filter;
        std::string extension;
    };
    // Without file_types both the filter and the extension are "*". With several patterns the list
    // stays one filter entry, and the extension comes from the first pattern, "preset".
    const SCase cases[] = {{"", "*", "*"}, {"file_types='*.preset;*.xml'", "*.preset;*.xml", "preset"}};
    for (const SCase& c : cases)
    {
        CRootsModel host("<ACTION type='DisplayFileSaveDialog' id='pick' title='Pick' " + c.types + "/>");
        ASSERT_TRUE(host.loaded) << c.types;
        auto* save = host.Custom<GUIActions::CLaunchFileSaveDialogAction>("pick");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->GetDefaultExtension(), c.extension) << c.types;
        SShown shown;
        // Cancelled, since only what the dialog shows matters here.
        ASSERT_TRUE(DriveWhile("Pick", Answer(shown, "", true), [&] { host.Run("pick"); })) << c.types;
        EXPECT_EQ(shown.filters, Lines{c.filter}) << c.types;
    }
    // Calls the helper directly: the first pattern alone counts, so "*.*;*.wav" gives "*". Empty
    // input stays empty, unlike an action without file_types, which reports "*".
    EXPECT_EQ(GUIActions::GetDefaultExtensionOfFileTypes("*.*;*.wav"), "*");
    EXPECT_EQ(GUIActions::GetDefaultExtensionOfFileTypes(""), "");
}

TEST(FileDialogActions, OpenFindsTheStoredPathUnderTheRootsAndStoresChoicesRelativeToThem)
{
    CRootsModel host("<ACTION type='DisplayFileOpenDialog' id='pick' file_types='*.preset' " +
                     std::string(kBound) + "/>");
    ASSERT_TRUE(host.loaded);
    EXPECT_EQ(host.Problems(), Lines{});
    // The backslash has to be understood as a folder separator: the file is found as
    // presets/a.preset under B, and the path is stored again with a forward slash.
    host.Set("path", "presets\\a.preset"); // written on another system
    host.Set("root", 0.0);                 // A is preferred, but its presets folder is missing
    SShown shown;
    ASSERT_TRUE(DriveWhile("Pick", Answer(shown, ""), [&] { host.Run("pick"); }));
    EXPECT_EQ(shown.name, "a.preset");
    EXPECT_EQ(host.Text("path"), "presets/a.preset") << "opened in B/presets, chosen there";
    // The index moves from the preferred 0 to 1, because the chosen file lies under B. The name is
    // stored without its extension, and a result of 1 means confirmed.
    EXPECT_EQ(host.Value("root"), 1);
    EXPECT_EQ(host.Text("name"), "a");
    EXPECT_EQ(host.Value("result"), 1);

    struct SRun
    {
        std::string typed;
        bool cancel;
        std::string path;
        double root;
        std::string name;
        double result;
    };
    const std::string outside = (fs::path(host.folder.Path()) / "C" / "y.preset").string();
    // The runs share one model and build on each other: the cancelled third run must still show
    // the path, root and name that the second one stored. A file outside both roots keeps its
    // absolute path and gets index -1.
    const SRun runs[] = {
        {host.a + "/x.preset", false, "x.preset", 0, "x", 1},
        {outside, false, outside, -1, "y", 1},
        {host.a + "/x.preset", true, outside, -1, "y", 0}, // a cancel changes nothing but the result
    };
    for (const SRun& run : runs)
    {
        // Set back to 9 before each run, so the expected 1 or 0 can only come from that run.
        host.Set("result", 9.0);
        ASSERT_TRUE(DriveWhile("Pick", Answer(shown, run.typed, run.cancel), [&] { host.Run("pick"); }))
            << run.typed;
        EXPECT_EQ(host.Text("path"), run.path) << run.typed;
        EXPECT_EQ(host.Value("root"), run.root) << run.typed;
        EXPECT_EQ(host.Text("name"), run.name) << run.typed;
        EXPECT_EQ(host.Value("result"), run.result) << run.typed;
    }
}

TEST(FileDialogActions, SaveOpensInTheDefaultOrFirstRootFolderWithTheProposedName)
{
    struct SCase
    {
        const char* label;
        std::string attributes;
        std::string path;      // the path string's value before the run
        std::string name;      // the file name string's value before the run
        double root;           // the root index parameter before the run
        std::string shownName; // the name box
        std::string stored;    // the path string after Enter
        double storedRoot;
        // The trailing space separates this attribute from the bound ones that are appended
        // directly after it.
        std::string types = "file_types='*.preset' ";
    };
    // The folder "missing" exists under neither root, so the root index decides where the dialog
    // opens, and an index without a folder (5 or -1) falls back to root 0. The file name is kept
    // either way. With an empty path the name string is proposed, and the default extension is
    // added on Enter: "My Preset" is stored as "My Preset.preset".
    const SCase cases[] = {
        {"a root index out of range opens the first root", "", "missing/z.preset", "", 5, "z.preset",
         "z.preset", 0},
        {"a negative index too", "", "missing/z.preset", "", -1, "z.preset", "z.preset", 0},
        {"the second root by index", "", "missing/z.preset", "", 1, "z.preset", "z.preset", 1},
        {"an empty path proposes the file name string", "", "", "My Preset", 0, "My Preset",
         "My Preset.preset", 0},
        {"the default folder wins over the roots", "default_path='$DIR/made/here'", "", "My Preset", 1,
         "My Preset", "$DIR/made/here/My Preset.preset", -1},
        {"a wildcard proposes no extension", "", "", "My Preset", 0, "My Preset", "My Preset", 0, ""},
    };
    for (const SCase& c : cases)
    {
        CRootsModel host("<ACTION type='DisplayFileSaveDialog' id='pick' " + c.types + std::string(kBound) +
                         " " + c.attributes + "/>");
        ASSERT_TRUE(host.loaded) << c.label;
        // All three inputs are set before the run because the dialog writes to the same objects,
        // replacing them with its results.
        host.Set("path", c.path.c_str());
        host.Set("name", c.name.c_str());
        host.Set("root", c.root);
        SShown shown;
        ASSERT_TRUE(DriveWhile("Pick", Answer(shown, ""), [&] { host.Run("pick"); })) << c.label;
        std::string stored = c.stored;
        // The scratch path is known only once the host exists, so the expected value is completed
        // here. Skipping 5 characters also drops the slash; a remainder that began with one would
        // count as absolute and replace the folder.
        if (stored.rfind("$DIR/", 0) == 0)
            stored = (fs::path(host.folder.Path()) / stored.substr(5)).string();
        EXPECT_EQ(shown.name, c.shownName) << c.label;
        EXPECT_EQ(host.Text("path"), stored) << c.label;
        EXPECT_EQ(host.Value("root"), c.storedRoot) << c.label;
        EXPECT_EQ(host.Value("result"), 1) << c.label;
    }
}

TEST(FileDialogActions, FolderDialogResolvesTheStoredFolderAndStoresTheChoiceRelative)
{
    // Without a title attribute the dialog is found by "Browse For Folder". There is also no index
    // parameter, so the path string is the only output checked.
    CRootsModel host("<ACTION type='DisplayFolderSelectDialog' id='pick' file_path_string_id='path' "
                     "root_path='$ROOTS'/>");
    ASSERT_TRUE(host.loaded);
    struct SRun
    {
        std::string before;
        bool cancel;
        std::string after;
    };
    const std::string outside = (fs::path(host.folder.Path()) / "C").string();
    const SRun runs[] = {
        {"presets", false, "presets"},           // found under B, chosen as shown
        {outside, false, outside},               // outside every root: absolute
        {host.b + "/presets", false, "presets"}, // an absolute path under a root becomes relative
        {"presets", true, "presets"},            // a cancel changes nothing
    };
    for (const SRun& run : runs)
    {
        // Every run stores its own choice, so the starting path is set anew each time.
        host.Set("path", run.before.c_str());
        SShown shown;
        ASSERT_TRUE(DriveWhile(
            "Browse For Folder",
            [&](WinUi::HWND) { PressKey(run.cancel ? WinUi::VK_ESCAPE : WinUi::VK_RETURN); },
            [&] { host.Run("pick"); }))
            << run.before;
        EXPECT_EQ(host.Text("path"), run.after) << run.before;
    }
}

TEST(FileDialogActions, MissingObjectsAreReportedAndTheDialogsStillOpen)
{
    // Each identifier fails in its own way: "gone" does not exist, "result" is a parameter where a
    // string is needed, "path" is a string where a parameter is needed. Only "root" fits in the
    // first action, while the folder action names it where a string is needed.
    CRootsModel host("<ACTION type='DisplayFileOpenDialog' id='pick' title='Pick' file_path_string_id='gone' "
                     "file_name_string_id='result' result_param_id='path' root_path_index_param_id='root'/>"
                     "<ACTION type='DisplayFolderSelectDialog' id='folder' file_path_string_id='root'/>");
    // The problems follow the order of the actions and, for the first one, path, name and result;
    // the failed build is reported last.
    EXPECT_EQ(host.Problems(), (Lines{"0:gone: Unknown identifier (object does not exist).",
                                      "0:result: Unknown writable string identifier (wrong object type).",
                                      "0:path: Unknown writable parameter identifier (wrong object type).",
                                      "0:root: Unknown writable string identifier (wrong object type).",
                                      "0:Fatal error: model parsing failed"}));
    SShown shown;
    // The actions can still be run after the failed build, and a file is really chosen here, so
    // the outputs that did connect are exercised.
    EXPECT_TRUE(DriveWhile("Pick", Answer(shown, host.a + "/x.preset"), [&] { host.Run("pick"); }));
    EXPECT_EQ(host.Value("root"), -1) << "the root index is still written (no root folders: -1)";
    // The path string was offered as the result parameter and did not connect, so it keeps its
    // initial empty value.
    EXPECT_EQ(host.Text("path"), "");
    // The folder action has no usable output at all, yet it must still open its dialog and return
    // when the choice is confirmed.
    EXPECT_TRUE(DriveWhile(
        "Browse For Folder", [](WinUi::HWND) { PressKey(WinUi::VK_RETURN); }, [&] { host.Run("folder"); }));
}

} // namespace
