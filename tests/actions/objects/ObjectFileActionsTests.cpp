// "LoadObject", "SaveObject" and their dialog kinds inside a loaded model
// section, registered as the skin UI element handler registers them. Boxes and
// dialogs run on the memory backend: driven from a helper thread, or headless,
// where a box writes "caption: text" to stderr and answers its default.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "actions/kinds/GUIActionKinds.h"
#include "actions/objects/ObjectFileLoader.h"
#include "core/threads/EventProvider.h"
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

// Polls every millisecond until the window exists or the deadline passes, then gives null. It is
// meant for the helper thread, because the test's own thread is busy inside the action while the
// window is open.
WinUi::HWND AwaitObjectFileWindow(const char* title)
{
    // The deadline is made once, in the loop's first clause, so it limits the whole wait and not
    // each turn.
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        if (WinUi::HWND window = T::FindWindowByTitle(title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

void PressObjectFileKey(int key)
{
    T::KeyDown(key);
    T::KeyUp(key);
}

// Types into the window titled `title` once it is idle, then presses Enter (or
// Escape for a null text). False when the window never came.
bool AnswerObjectFileWindow(const char* title, const char* typed)
{
    WinUi::HWND window = AwaitObjectFileWindow(title);
    if (window == nullptr)
        return false;
    // The window can be found before it has finished opening. Waiting for it to settle keeps the
    // keys from being sent too early.
    T::WaitUntilIdle(window, 2000);
    // Null and empty differ: null cancels with Escape, while an empty text types nothing and still
    // presses Enter, which is how the tests confirm a message box.
    if (typed == nullptr)
    {
        PressObjectFileKey(WinUi::VK_ESCAPE);
        return true;
    }
    T::TypeText(typed);
    PressObjectFileKey(WinUi::VK_RETURN);
    return true;
}

// Tests load a section, then run its actions either headless, reading what the boxes wrote, or
// driven, with a helper thread answering the windows. Files go below the host's own folder.
class ObjectFileActions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        T::UseMemoryBackend();
        GUIActions::RegisterGUIActionFactories(host.factory);
        // "A" and "B" exist from the start to serve as root folders. Tests that need a missing
        // folder name other paths below the root.
        root = fs::path(host.folder.Path());
        fs::create_directories(root / "A");
        fs::create_directories(root / "B");
    }
    // Detaches the driver even when a test ends between the two calls in RunDriven, so the next
    // test starts headless.
    void TearDown() override { T::AttachTestDriver(false); }

    bool Load(const std::string& uses, const std::string& body)
    {
        // "rootIndex" starts at -1, which picks no root, since the first root has index 0.
        // "chosen" receives the result of the dialogs.
        return host.LoadUsing(uses, "<PARAM id='gain' max='10'/><STRING id='name'/><STRING id='where'/>"
                                    "<PARAM id='rootIndex' min='-1' max='5' default='-1'/>"
                                    "<PARAM id='chosen' min='0' max='1'/>" +
                                        body);
    }
    void Run(const char* id) { host.Get<Obj::IConstAction>(id)->Execute(); }
    // Runs the action headless; what its boxes wrote.
    std::string RunHeadless(const char* id)
    {
        ::testing::internal::CaptureStderr();
        Run(id);
        return ::testing::internal::GetCapturedStderr();
    }
    // Runs the action while the helper thread works the windows.
    bool RunDriven(const char* id, const std::function<bool()>& drive)
    {
        // Attached before the action starts, because without a driver the dialogs run headless and
        // the helper would wait for a window in vain.
        T::AttachTestDriver(true);
        // The async policy is needed: a deferred task would start only at get(), after Run, while
        // Run itself waits for the window to be answered.
        auto driver = std::async(std::launch::async, drive);
        Run(id);
        // Waits for the helper to finish before the driver is detached. The result is false when a
        // window it expected never came.
        const bool driven = driver.get();
        T::AttachTestDriver(false);
        return driven;
    }
    Obj::ICaptureParam& Param(const char* id) { return *host.Get<Obj::ICaptureParam>(id); }
    Obj::ICaptureString& Text(const char* id) { return *host.Get<Obj::ICaptureString>(id); }

    CModelSectionHost host;
    fs::path root;
};

TEST_F(ObjectFileActions, RootFoldersPickWhereFilesAreSavedAndFoundAndTypesAreChecked)
{
    // Two roots in one attribute, separated by a semicolon: "A" has index 0 and "B" index 1.
    const std::string roots = (root / "A").string() + ";" + (root / "B").string();
    ASSERT_TRUE(Load(
        "save;saveB;load;loadB;loadCurve;loadAny;loadIntoName",
        "<ACTION type='SaveObject' id='save' object_id='gain' file_path='g.xml' applicative_type='Gain' "
        "root_path='" +
            roots +
            "'/>"
            "<ACTION type='SaveObject' id='saveB' object_id='gain' file_path_string_id='where' "
            "applicative_type='Gain' root_path_index_param_id='rootIndex' root_path='" +
            roots +
            "'/>"
            "<ACTION type='LoadObject' id='load' object_id='gain' file_path='g.xml' applicative_type='Gain' "
            "root_path='" +
            roots +
            "'/>"
            "<ACTION type='LoadObject' id='loadB' object_id='gain' file_path='only-b.xml' "
            "root_path='" +
            roots +
            "'/>"
            "<ACTION type='LoadObject' id='loadCurve' object_id='gain' file_path='g.xml' "
            "applicative_type='Curve' root_path='" +
            roots +
            "'/>"
            "<ACTION type='LoadObject' id='loadAny' object_id='gain' file_path='g.xml' root_path='" +
            roots +
            "'/>"
            "<ACTION type='LoadObject' id='loadIntoName' object_id='name' file_path='g.xml' root_path='" +
            roots + "'/>"));
    EXPECT_EQ(host.Problems(), Lines{});

    // Each file gets its own value, 7.5 in A/g.xml and 2.5 in B/only-b.xml, so a later load shows
    // by the value which file it read.
    Param("gain").SetValue(7.5);
    Run("save");
    EXPECT_TRUE(fs::exists(root / "A" / "g.xml")) << "a save takes the first root when the file is nowhere";

    Param("rootIndex").SetValue(1.0);
    // The name is set after the section was loaded, so the action must read the string when it
    // runs and not when it is linked.
    Text("where").SetValue("only-b.xml");
    Param("gain").SetValue(2.5);
    Run("saveB");
    EXPECT_TRUE(fs::exists(root / "B" / "only-b.xml")) << "the index parameter picks the second root";

    // Zeroed so that a load that does nothing is noticed. "loadB" has no index parameter, so it
    // has to pass over "A", where the file is missing, and find it in "B".
    Param("gain").SetValue(0.0);
    Run("loadB");
    EXPECT_EQ(Param("gain").GetValue(), 2.5) << "a load takes the root where the file exists";
    Run("load");
    EXPECT_EQ(Param("gain").GetValue(), 7.5);

    Param("gain").SetValue(1.0);
    // The file was saved with the type "Gain", so the "Curve" load refuses it and "gain" keeps the
    // 1.0 set above.
    EXPECT_EQ(RunHeadless("loadCurve"), "Load File Error: Could not load data from file.\n")
        << "another applicative type is refused";
    EXPECT_EQ(Param("gain").GetValue(), 1.0);
    EXPECT_EQ(RunHeadless("loadAny"), "") << "an empty applicative type accepts all";
    EXPECT_EQ(Param("gain").GetValue(), 7.5);

    Text("name").SetValue("kept");
    // This action names no applicative type, so the refusal comes from the kind of object in the
    // file and not from its type.
    EXPECT_EQ(RunHeadless("loadIntoName"), "Load File Error: Could not load data from file.\n")
        << "a parameter file into a string";
    EXPECT_STREQ(Text("name").GetValue(), "kept");
}

// With this applicative type the path itself is the data. The folder does not exist, so an attempt
// to open the file would end in an error box, and the empty output shows that none was made.
TEST_F(ObjectFileActions, FilePathTypeSetsTheStringWithoutOpeningAFile)
{
    ASSERT_TRUE(Load("path",
                     "<ACTION type='LoadObject' id='path' object_id='name' file_path='/no/such/x.preset' "
                     "applicative_type='system::filepath'/>"));
    EXPECT_EQ(RunHeadless("path"), "");
    EXPECT_STREQ(Text("name").GetValue(), "/no/such/x.preset");
}

// Writes down the value of "alive" whenever the loaded parameter changes.
class CAliveWatch : public virtual Core::ICommand
{
public:
    // The event is given a pointer to this object, so the destructor has to disconnect it, and
    // both parameters must outlive the watch.
    CAliveWatch(Obj::ICaptureParam& loaded, Obj::ICaptureParam& alive) : m_loaded(loaded), m_alive(alive)
    {
        m_loaded.GetValueChangedEvent().Connect(this);
    }
    ~CAliveWatch() override { m_loaded.GetValueChangedEvent().Disconnect(this); }
    // Called by the event during the change itself, so it sees the value "alive" has in the middle
    // of the load and not the one restored afterwards.
    void Execute() override { seen.push_back(m_alive.GetValue()); }
    std::vector<double> seen;

private:
    Obj::ICaptureParam& m_loaded;
    Obj::ICaptureParam& m_alive;
};

TEST_F(ObjectFileActions, AliveReadsZeroDuringALoadAndIsRestored)
{
    const std::string file = (root / "g.xml").string();
    ASSERT_TRUE(Load("save;load", "<ACTION type='SaveObject' id='save' object_id='gain' file_path='" + file +
                                      "'/>"
                                      "<ACTION type='LoadObject' id='load' object_id='gain' file_path='" +
                                      file + "'/>"));
    Obj::ICaptureParam& alive = Param("alive");
    Param("gain").SetValue(4.0);
    Run("save");

    // Both starting values are needed: with 1.0 alone, a loader that simply wrote 1 at the end
    // would pass as well.
    for (const double before : {1.0, 0.0})
    {
        alive.SetValue(before);
        // Gives 3.0 and then 2.0, never the saved 4.0, so the load really changes the parameter.
        // It is set before the watch connects, so only the load's own change is recorded.
        Param("gain").SetValue(before + 2.0);
        CAliveWatch watch(Param("gain"), alive);
        Run("load");
        // Exactly one entry: the load changes the parameter once, and "alive" reads 0 at that
        // moment.
        EXPECT_EQ(watch.seen, std::vector<double>{0.0}) << "alive before: " << before;
        EXPECT_EQ(alive.GetValue(), before);
    }

    // The loader restores "alive" when the load fails too.
    GUIActions::CObjectFileLoader loader("", "");
    // Uses the loader directly on the model's own object, because LoadFile returns the result that
    // the action does not hand back.
    loader.SetObject(host.model.GetObjects()->GetObject("gain"));
    loader.SetAliveParam(&alive);
    alive.SetValue(1.0);
    EXPECT_FALSE(loader.LoadFile((root / "missing.xml").c_str()));
    EXPECT_EQ(alive.GetValue(), 1.0);
    loader.Disconnect();
    // This file exists and was loaded above, so the failure comes from the missing object.
    EXPECT_FALSE(loader.LoadFile(file.c_str())) << "no object after disconnection";
}

TEST_F(ObjectFileActions, MissingObjectsAreReportedAndAFailedSaveIsToldNotSilent)
{
    // Missing required objects fail the link; the actions stay published.
    EXPECT_FALSE(
        Load("orphan;save;dialog;saveDialog",
             "<ACTION type='LoadObject' id='orphan' object_id='nothing' file_path_string_id='nowhere'/>"
             "<ACTION type='SaveObject' id='save' object_id='gain' file_path='" +
                 (root / "no" / "such" / "folder" / "g.xml").string() +
                 "'/>"
                 "<ACTION type='DisplayObjectLoadDialog' id='dialog' object_id='ghost'/>"
                 "<ACTION type='DisplayObjectSaveDialog' id='saveDialog' object_id='gain' result_param_id='name'/>"));
    // The whole list is compared, so the order counts: problems appear in the order of the
    // actions, with the fatal line last. "name" does exist, but it is a string and cannot take a
    // dialog's result.
    EXPECT_EQ(host.Problems(), (Lines{"0:nothing: Unknown identifier (object does not exist).",
                                      "0:nowhere: Unknown identifier (object does not exist).",
                                      "0:ghost: Unknown identifier (object does not exist).",
                                      "0:name: Unknown writable parameter identifier (wrong object type).",
                                      "0:Fatal error: model parsing failed"}));
    // The action still runs after the failed link and reports the failure in a box.
    EXPECT_EQ(RunHeadless("orphan"), "Load File Error: Could not load data from file.\n");

    // A plain save does not create the missing folders on the way to its file, unlike the save
    // dialog, which makes its default folder.
    EXPECT_EQ(RunHeadless("save"), "Save File Error: Could not save data to file.\n");
    // Only the last entry is compared, as the link problems are still in the list. The log line
    // adds the full path, which the box leaves out.
    EXPECT_EQ(host.Problems().back(), "0:gain: Could not save data to file. (" +
                                          (root / "no" / "such" / "folder" / "g.xml").string() + ")");
}

TEST_F(ObjectFileActions, DialogsChooseTheFileAndSetTheResult)
{
    // Two levels that do not exist yet, so the dialog has to create both.
    const fs::path folder = root / "new" / "presets";
    // The first of the file types supplies the extension: "g" typed into the save dialog becomes
    // "g.gain".
    const std::string common = "object_id='gain' file_types='*.gain;*.xml' result_param_id='chosen' "
                               "applicative_type='Gain' default_path='" +
                               folder.string() + "'";
    ASSERT_TRUE(Load("saveDialog;loadDialog",
                     "<ACTION type='DisplayObjectSaveDialog' id='saveDialog' title='Save Gain' " + common +
                         "/>"
                         "<ACTION type='DisplayObjectLoadDialog' id='loadDialog' title='Load Gain' " +
                         common + "/>"));
    EXPECT_EQ(host.Problems(), Lines{});

    Param("gain").SetValue(6.5);
    // Run returns only after the dialog has closed, so the file and the result can be checked at
    // once.
    EXPECT_TRUE(RunDriven("saveDialog", [] { return AnswerObjectFileWindow("Save Gain", "g"); }));
    EXPECT_TRUE(fs::exists(folder / "g.gain"))
        << "the missing folder is made; the extension comes from the types";
    EXPECT_EQ(Param("chosen").GetValue(), 1.0);

    // Both values are moved away from the expected ones, so the load dialog has to set them
    // itself.
    Param("gain").SetValue(1.0);
    Param("chosen").SetValue(0.0);
    EXPECT_TRUE(RunDriven("loadDialog", [] { return AnswerObjectFileWindow("Load Gain", "g.gain"); }));
    EXPECT_EQ(Param("gain").GetValue(), 6.5);
    EXPECT_EQ(Param("chosen").GetValue(), 1.0);

    // "chosen" is still 1 from the load above, so the 0 shows that cancelling writes the result
    // and does not merely leave it alone.
    EXPECT_TRUE(RunDriven("loadDialog", [] { return AnswerObjectFileWindow("Load Gain", nullptr); }));
    EXPECT_EQ(Param("chosen").GetValue(), 0.0) << "cancelled";
    EXPECT_EQ(Param("gain").GetValue(), 6.5);

    // A file that cannot be written (a folder is in the way): the result still
    // says a file was chosen, and the failure is logged and shown.
    fs::create_directories(folder / "blocked.gain");
    // Reset after the cancelled run, so that the 1 checked below is written by this save.
    Param("chosen").SetValue(0.0);
    EXPECT_TRUE(RunDriven("saveDialog",
                          []
                          {
                              // The windows come one after another: the name becomes
                              // "blocked.gain", which exists and so asks for confirmation, and
                              // then the write fails. The && chain stops at the first window that
                              // does not come.
                              return AnswerObjectFileWindow("Save Gain", "blocked") &&
                                     AnswerObjectFileWindow("Confirm Save As", "") &&
                                     AnswerObjectFileWindow("Save File Error", "");
                          }));
    EXPECT_EQ(Param("chosen").GetValue(), 1.0);
    // The list holds this one line, so the earlier saves and loads and the cancelled dialog logged
    // nothing.
    EXPECT_EQ(host.Problems(),
              Lines{"0:gain: Could not save data to file. (" + (folder / "blocked.gain").string() + ")"});
}

} // namespace
