// The bindings of skin widgets' drag sources and drop targets to model objects,
// made when the skin links its objects: which receivers a target gets and the
// operations each takes, dropped files with types and root folders, positions
// skipped by an empty identifier, sources that clash or cannot serialise, the
// reset of a moved source, and the skin's gesture count around drops. The data
// travels through the memory backend's clipboard.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "actions/objects/ObjectClipboardData.h"
#include "core/system/ClipboardExchange.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/persistence/ObjectFiles.h"
#include "gui/core/events/DragDrop.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/LightWidgets.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "gui/win32/dragdrop/DragDropHelper.h"
#include "platform/winui/queue/testing.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/loader/GUISkinWidget.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/core/TempFolderTest.h"
#include "tests/gui/DragDropFixtures.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

namespace fs = std::filesystem;
namespace Obj = DataModel::Objects;
using Orvel::Tests::DragDropTests::CTestMouseEvent;

// Keeps the last source and target it was given, as a host would find them.
class CDragDropTestWidget : public GUI::LightWidgets::CBitmapLightWidget
{
public:
    // Stores the pointer before the base class sees it, so a test can call the source directly,
    // without a window or mouse. The answer is still the base's, so registration goes on as for a
    // plain bitmap widget.
    bool AddDragSource(GUI::IDragDropSource* added) override
    {
        source = added;
        return CBitmapLightWidget::AddDragSource(added);
    }
    bool AddDropTarget(GUI::IDragDropTarget* added) override
    {
        target = added;
        return CBitmapLightWidget::AddDropTarget(added);
    }
    bool RemoveDragSource(GUI::IDragDropSource* removed) override
    {
        // Forgets the pointer only when the removed source is the remembered one. That lets a test
        // read null as proof that the skin took back the source it had added.
        source = removed == source ? nullptr : source;
        return CBitmapLightWidget::RemoveDragSource(removed);
    }
    bool RemoveDropTarget(GUI::IDragDropTarget* removed) override
    {
        target = removed == target ? nullptr : target;
        return CBitmapLightWidget::RemoveDropTarget(removed);
    }
    // Both pointers are borrowed. They stay null until something is added, and nothing in this
    // class deletes them.
    GUI::IDragDropSource* source = nullptr;
    GUI::IDragDropTarget* target = nullptr;
};

// W collects what its drag-and-drop attributes name, as the built-in widget elements do.
class CDragDropWidgetParser : public Testing::CRecordingWidgetParser
{
public:
    bool PreParseBegin(CSkinUIElementsHandler& handler,
                       const Core::IConstNamedAttributes& attributes) override
    {
        // The identifiers are collected only once the base has accepted the element, because &&
        // stops at the first failure. Either failure makes the element fail.
        return Testing::CRecordingWidgetParser::PreParseBegin(handler, attributes) &&
               handler.CollectDragDropIds(attributes);
    }
};

// Fixture that plays the drag-and-drop host by hand. Load builds W widgets from skin text, Target
// and Source return what the skin registered on them, and the Offer helpers fill the clipboard
// that those targets then read. A test that loads more than once calls Unload between loads.
class CDragDropConnectTest : public Orvel::Tests::TempFolderTest
{
protected:
    void SetUp() override
    {
        Orvel::Tests::TempFolderTest::SetUp();
        // Chosen before any skin is loaded or the clipboard is touched, so the whole test runs on
        // the memory backend.
        WinUi::Testing::UseMemoryBackend();
        // W: a light widget of its own with the shared widget attributes.
        auto* element = new CDragDropWidgetParser;
        // Runs once for each W element. It captures the fixture, so all loads of a test append to
        // the same list.
        element->onBuild =
            [this](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
        {
            // The widget joins the list before its attributes are applied, so it has an owner even
            // if applying them fails. Document order becomes the index: in a skin with two W
            // elements, Target(1) belongs to the second.
            widgets.push_back(std::make_unique<CDragDropTestWidget>());
            return handler.ApplyLightWidgetAttributes(*widgets.back(), attributes, false);
        };
        loader.GetHandler().AddCustomWidgetParser("W", element, true);
    }
    void TearDown() override
    {
        // The skin is cleared first, while the widgets it registered with still exist. The
        // clipboard is emptied too, since it belongs to the backend and not to this fixture, and
        // its data would otherwise still be there for the next test.
        host.data.Clear();
        Clipboard().Clear();
        Orvel::Tests::TempFolderTest::TearDown();
    }

    static System::IClipboard& Clipboard() { return GUI::GetSystemClipboard(); }
    bool Load(const std::string& content)
    {
        // The result is false as soon as one entry cannot be linked, yet what could be built
        // remains. The test of failing entries relies on this and inspects the widgets after a
        // false answer.
        return loader.LoadFromText(("<SKIN>" + content + "</SKIN>").c_str(), nullptr);
    }
    // The skin lets go of its widgets, which go next.
    void Unload()
    {
        host.data.Clear();
        loader.Reset();
        // Comes last because clearing the skin calls RemoveDragSource and RemoveDropTarget on
        // these widgets. Emptying the list also makes the first W of the next Load index 0 again.
        widgets.clear();
    }
    Runtime::IDynamicObject* Object(const char* id)
    {
        // The tests name each object they look up this way in some attribute of a W, either a
        // drag-and-drop one or ref.
        return host.data.GetSkinModel().GetObjects()->GetObject(id);
    }
    Obj::ICaptureParam& Param(const char* id)
    {
        auto* param = Runtime::GetInterfaceAs<Obj::ICaptureParam>(Object(id));
        EXPECT_NE(param, nullptr) << id;
        return *param;
    }
    std::string Text(const char* id)
    {
        auto* string = Runtime::GetInterfaceAs<Obj::ICaptureString>(Object(id));
        EXPECT_NE(string, nullptr) << id;
        // A string without a value reads as an empty one, so a test can compare with "" whether or
        // not it was ever written. A missing object gives "" as well, but the expectation above
        // has then already failed the test.
        return string != nullptr && string->GetValue() != nullptr ? string->GetValue() : "";
    }
    // Null when the skin gave the widget no target. An index beyond the built widgets makes at()
    // throw, which ends the test as a failure.
    GUI::IDragDropTarget* Target(std::size_t widget) { return widgets.at(widget)->target; }
    GUI::IDragDropSource* Source(std::size_t widget) { return widgets.at(widget)->source; }
    // The clipboard holds the object's value, as a drag from it would offer it.
    void OfferObject(const char* id, const char* applicativeType = "")
    {
        // The provider lives only for this call, and the drop reads the clipboard after it is
        // gone. The tests therefore set the object's value before they offer it.
        CObjectDataProvider provider;
        provider.SetApplicativeType(applicativeType);
        provider.SetObject(Object(id));
        // Clearing first keeps data of an earlier offer from being taken instead. A failed ASSERT
        // leaves only this helper, so the calling test continues to its own expectations.
        ASSERT_TRUE(Clipboard().Clear());
        ASSERT_TRUE(provider.SaveDataForType(Clipboard(), nullptr));
    }
    void OfferFile(const fs::path& file)
    {
        // Without this, an object offered by a previous case could remain beside the file, and a
        // target that must refuse the file might accept the object.
        ASSERT_TRUE(Clipboard().Clear());
        ASSERT_TRUE(System::SetFileDrop(Clipboard(), file.c_str()));
    }
    // A file holding the value `value` of parameter `id`, which keeps its own value.
    fs::path SavedParamFile(const char* id, const fs::path& relative, double value)
    {
        // The relative path may hold folders, as "r/b/c/d.wav" does, so they are created before
        // saving.
        const fs::path file = m_root / relative;
        fs::create_directories(file.parent_path());
        // The parameter is changed only for the time of the save. With a start value of 5 and 8 to
        // store, the file holds 8 while the parameter is back at 5, so a later load from the file
        // is visible as a change.
        const double before = Param(id).GetValue();
        Param(id).SetValue(value);
        EXPECT_TRUE(DataModel::SaveObjectToFile(*Object(id), file.c_str(), "", ""));
        Param(id).SetValue(before);
        return file;
    }
    // Enter then drop with the allowed operations; the operation performed.
    int DropOn(GUI::IDragDropTarget& target, int allowed)
    {
        // Needs the object or file on the clipboard already. The calls follow the order of a real
        // drag: enter, query, then drop if the query allowed something.
        CTestMouseEvent event;
        target.DragEnter(Clipboard(), event, allowed);
        EXPECT_EQ(host.data.GetCaptureCount(), 1) << "a drag over the widget is a gesture of the skin";
        // As the drag loop does: the drop is offered what the last query settled on.
        const GUI::DragDropOperation offered = target.QueryDrop(Clipboard(), event, allowed);
        // Drop gets the single operation that the query chose and not the allowed set: a file
        // offered with copy and move is dropped with copy alone. After a refusal neither Drop nor
        // DragLeave is called, so the refusing query itself must have brought the gesture count
        // from 1 back to 0.
        const GUI::DragDropOperation done =
            offered != GUI::kDragDropNone ? target.Drop(Clipboard(), event, offered) : GUI::kDragDropNone;
        EXPECT_EQ(host.data.GetCaptureCount(), 0) << "the drop or refusal ends the gesture";
        return done;
    }

    // The widgets outlive the skin, which lets go of them when cleared.
    std::vector<std::unique_ptr<CDragDropTestWidget>> widgets;
    // Members are built in this order and destroyed in reverse. The log comes before the parser,
    // host and loader that hold its address, and the loader, which refers to the parser and host,
    // goes first.
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
};

// Both parameters start at 5 and may go up to 10, so the tests use other values to make a transfer
// show. The three strings start empty and receive paths and names.
const char* const kDropModel =
    "<MODEL><PARAM id='g' max='10' default='5'/><PARAM id='src' max='10' default='5'/>"
    "<STRING id='s'/><STRING id='p'/><STRING id='n'/></MODEL>";

// One skin serves all cases. The target g takes objects and files ending in .gain, and each case
// limits the operations that the drag allows.
TEST_F(CDragDropConnectTest, ObjectsAreTakenByCopyOrMoveAndFilesByCopyOnly)
{
    ASSERT_TRUE(
        Load(std::string(kDropModel) + "<W drop_target_ids='g' drop_file_types='*.gain' ref='src'/>"));
    GUI::IDragDropTarget* target = Target(0);
    ASSERT_NE(target, nullptr);
    // The file holds 9 while g itself is back at 5, so g can reach 9 only by loading it.
    const fs::path file = SavedParamFile("g", "x.gain", 9.0);
    struct SCase
    {
        bool file;
        int allowed;
        int expected;
        // What g must hold after the case. It is also written to src beforehand: for the object
        // cases src=7 gives g=7. In the file cases src is not offered, so the value stands for the
        // file's 9, or for the untouched 5 when the drop is refused.
        double value;
    };
    // A file with move alone is refused and g stays at 5. With copy and move both allowed the
    // target settles on copy and g becomes 9. An object is taken with whichever single operation
    // is allowed.
    const SCase cases[] = {
        {false, GUI::kDragDropMove, GUI::kDragDropMove, 7.0},
        {false, GUI::kDragDropCopy, GUI::kDragDropCopy, 3.0},
        {true, GUI::kDragDropMove, GUI::kDragDropNone, 5.0},
        {true, GUI::kDragDropCopy | GUI::kDragDropMove, GUI::kDragDropCopy, 9.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.file ? "file" : "object") + " allowed " + std::to_string(c.allowed));
        // Restored in each pass because the skin is not reloaded, and the value of the previous
        // case would still be in g.
        Param("g").SetValue(5.0);
        Param("src").SetValue(c.value);
        if (c.file)
            OfferFile(file);
        else
            OfferObject("src");
        EXPECT_EQ(DropOn(*target, c.allowed), c.expected);
        EXPECT_EQ(Param("g").GetValue(), c.value);
    }
}

// With this applicative type the string receives the path of the dropped file as text. The file's
// content plays no part.
TEST_F(CDragDropConnectTest, AFilePathTargetTakesAnyFileAndNoObject)
{
    ASSERT_TRUE(Load(std::string(kDropModel) +
                     "<W drop_target_ids='s' drop_applicative_types='system::filepath' ref='s;p'/>"));
    GUI::IDragDropTarget* target = Target(0);
    ASSERT_NE(target, nullptr);
    // This file is never created, which shows that the target does not open it, and its unusual
    // extension shows that no type filter applies.
    const fs::path file = m_root / "any.thing";
    OfferFile(file);
    EXPECT_EQ(DropOn(*target, GUI::kDragDropCopy | GUI::kDragDropMove), GUI::kDragDropCopy);
    EXPECT_EQ(Text("s"), file.string());

    // A text different from the path already in s, so that a wrongly accepted object would be seen
    // in the last check.
    Runtime::GetInterfaceAs<Obj::ICaptureString>(Object("p"))->SetValue("other");
    OfferObject("p");
    EXPECT_EQ(DropOn(*target, GUI::kDragDropCopy | GUI::kDragDropMove), GUI::kDragDropNone)
        << "no object receiver for a file path target";
    EXPECT_EQ(Text("s"), file.string());
}

// Commas separate alternatives for one receiver, and semicolons separate the receivers' positions.
// Each case loads its own skin, because the attributes are bound while the objects are linked.
TEST_F(CDragDropConnectTest, DroppedFilesFollowTheirTypesRootsAndPositions)
{
    struct SCase
    {
        const char* attributes;
        const char* file;
        // Tells whether the file's content reaches g. The file stores 8, so true means a copy that
        // leaves g at 8, and false means a refusal that leaves it at 5.
        bool loaded;
        // The path relative to the matching root folder, with its extension. For r/b/c/d.wav the
        // root r/a does not match but r/b does, which leaves "c/d.wav". Empty means that p was not
        // written.
        const char* path;
        // The file name without folder or extension, "d" for r/b/c/d.wav. In the last case n stays
        // empty, as the file is refused: g stands at position 1, whose type is *.aif.
        const char* name;
    };
    // $ stands for the test's folder.
    const SCase cases[] = {
        {"drop_target_ids='g' drop_file_types='*.wav,*.aif'", "x.wav", true, "", ""},
        {"drop_target_ids='g' drop_file_types='*.wav,*.aif'", "x.WAV", false, "", ""},
        {"drop_target_ids='g' drop_file_types='*.*'", "x.WAV", true, "", ""},
        {"drop_target_ids='g' drop_file_types='*.wav' dropped_file_root_paths='$/r/a,$/r/b' "
         "dropped_file_path_string_ids='p' dropped_file_name_string_ids='n'",
         "r/b/c/d.wav", true, "c/d.wav", "d"},
        // A leading ';' skips position 0: g takes the second entries.
        {"drop_target_ids=';g' drop_file_types='*.aif;*.wav' dropped_file_name_string_ids=';n'", "x.wav",
         true, "", "x"},
        {"drop_target_ids=';g' drop_file_types='*.wav;*.aif' dropped_file_name_string_ids='n'", "x.wav",
         false, "", ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.file);
        std::string attributes = c.attributes;
        // Replaces each $ in turn, since the case with two root folders has one in both of them.
        for (std::size_t at = attributes.find('$'); at != std::string::npos; at = attributes.find('$'))
            attributes.replace(at, 1, m_root.string());
        ASSERT_TRUE(Load(std::string(kDropModel) + "<W " + attributes + " ref='p;n'/>"));
        // Saved after the load, because the value is written through the g object of the skin just
        // loaded.
        const fs::path file = SavedParamFile("g", c.file, 8.0);
        OfferFile(file);
        EXPECT_EQ(DropOn(*Target(0), GUI::kDragDropCopy), c.loaded ? GUI::kDragDropCopy : GUI::kDragDropNone);
        EXPECT_EQ(Param("g").GetValue(), c.loaded ? 8.0 : 5.0);
        EXPECT_EQ(Text("p"), c.path);
        EXPECT_EQ(Text("n"), c.name);
        Unload();
        // Removed so that no file of one case is left for the next, as several cases share the
        // name x.wav.
        fs::remove(file);
    }
}

// Drives both ends by hand, with the source on widget 0 and the target on widget 1. A reset shows
// as src going back from 7 to its default of 5.
TEST_F(CDragDropConnectTest, AMovedSourceIsResetUnlessAskedToKeepItsValue)
{
    struct SCase
    {
        const char* reset;
        double sourceAfter;
    };
    // Leaving the attribute out counts as true, while "false" and "0" both keep the value.
    for (const SCase& c :
         {SCase{"", 5.0}, SCase{"reset_drag_source_on_move='true'", 5.0},
          SCase{"reset_drag_source_on_move='false'", 7.0}, SCase{"reset_drag_source_on_move='0'", 7.0}})
    {
        SCOPED_TRACE(c.reset);
        ASSERT_TRUE(Load(std::string(kDropModel) + "<W drag_source_ids='src' " + c.reset +
                         " ref='src'/><W drop_target_ids='g'/>"));
        GUI::IDragDropSource* source = Source(0);
        ASSERT_NE(source, nullptr);
        Param("src").SetValue(7.0);
        CTestMouseEvent event;
        EXPECT_EQ(source->BeginDrag({0, 0}, event), GUI::kDragDropCopy | GUI::kDragDropMove);
        EXPECT_EQ(host.data.GetCaptureCount(), 1);
        ASSERT_TRUE(Clipboard().Clear());
        // The iterator is handed over to the caller, so the unique_ptr deletes it at the end of
        // the pass.
        std::unique_ptr<Core::IConstValueIterator<const char*>> types(source->BuildSupportedTypesIterator());
        // Saves the data under each type that the source announces, so that the target can choose
        // among them as in a real drag.
        for (types->First(); !types->IsEnd(); types->Next())
            EXPECT_TRUE(source->SaveDataForType(Clipboard(), types->GetCurrent()));
        // No DragEnter comes before this Drop, so the gesture counted so far is the one that
        // BeginDrag opened. The count must be back at 0 once the source has been told of the end.
        const int done = Target(1)->Drop(Clipboard(), event, GUI::kDragDropMove);
        // The source learns here which operation was performed. The drop has already read the
        // value, so g keeps 7 even when src goes back to 5.
        source->EndDrag(static_cast<GUI::DragDropOperation>(done));
        EXPECT_EQ(done, GUI::kDragDropMove);
        EXPECT_EQ(Param("g").GetValue(), 7.0);
        EXPECT_EQ(Param("src").GetValue(), c.sourceAfter);
        EXPECT_EQ(host.data.GetCaptureCount(), 0);
        Unload();
    }
}

TEST_F(CDragDropConnectTest, ALeaveEndsTheGestureAndChangesNothing)
{
    ASSERT_TRUE(Load(std::string(kDropModel) + "<W drop_target_ids='g' ref='src'/>"));
    // Differs from the 5 that g starts with, so a value loaded on entering alone would be noticed.
    Param("src").SetValue(2.0);
    OfferObject("src");
    CTestMouseEvent event;
    EXPECT_EQ(Target(0)->DragEnter(Clipboard(), event, GUI::kDragDropCopy), GUI::kDragDropCopy);
    EXPECT_EQ(host.data.GetCaptureCount(), 1);
    Target(0)->DragLeave();
    EXPECT_EQ(host.data.GetCaptureCount(), 0);
    EXPECT_EQ(Param("g").GetValue(), 5.0);
}

// Each skin mixes an entry that fails with others. The load as a whole must answer false, while
// the widget still gets a source or target from the entries that worked.
TEST_F(CDragDropConnectTest, FailingSourcesAndTargetsAreReportedAndTheRestIsConnected)
{
    struct SCase
    {
        const char* widgets;
        const char* line; // null: none expected
    };
    // In the second and third cases the first W, with id e, is there to supply the object
    // e.dropped, which the second W then names. The message differs from that of the last case
    // because the object exists but cannot be used.
    const SCase cases[] = {
        // Two strings offering one data type: the second cannot be carried.
        {"<W drag_source_ids='p;n' drag_applicative_types='system::text;system::text' ref='p;n'/>", nullptr},
        {"<W id='e' drop_target_ids='' ref='e.dropped'/><W drag_source_ids='e.dropped;src' ref='src'/>",
         "e.dropped: cannot use as drag source, object is not serializable."},
        {"<W id='e' drop_target_ids='' ref='e.dropped'/><W drop_target_ids='e.dropped;g' ref='g'/>",
         "e.dropped: cannot use as drop target, object is not deserializable."},
        {"<W drag_source_ids='missing;src' ref='src'/>",
         "missing: Unknown identifier (object does not exist)."},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.widgets);
        log.Clear();
        EXPECT_FALSE(Load(std::string(kDropModel) + c.widgets));
        if (c.line != nullptr)
        {
            // Exactly one, so the same entry is not reported again in another pass.
            EXPECT_EQ(Testing::CountLines(log, c.line), 1);
        }
        // The widget still got its source or target, with the entries that worked.
        EXPECT_TRUE(widgets.back()->source != nullptr || widgets.back()->target != nullptr);
        // The skin is cleared apart from Unload, because Unload would also delete the widgets
        // whose pointers are checked next.
        host.data.Clear();
        EXPECT_EQ(widgets.back()->source, nullptr) << "the skin takes its source back when cleared";
        EXPECT_EQ(widgets.back()->target, nullptr);
        Unload();
    }
}

// A skin shown in a window: the mouse drags from one widget to another through the
// layer's own drag loop. The toolkit finds a drop target by hit test, so a passive
// widget takes drops only when it is mouse-sensitive.
TEST(DragDropInSkinWidget, AMouseDragMovesTheValueAndEndsBothGestures)
{
    // This test has no fixture, so it selects the backend itself before making the window.
    WinUi::Testing::UseMemoryBackend();
    Testing::CTopWindow window;
    window.SetSize({400, 300});
    window.SetPosition({100, 100});
    ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
    GUI::CWidgetBase* parent = GUI::GetOrCreateWidgetAdapter(window.GetHandle());
    ASSERT_NE(parent, nullptr);
    CGUISkinWidget widget;
    widget.SetSize({300, 200});
    ASSERT_TRUE(widget.Create(*parent));
    // The row puts the red source at x 0 to 50 and the blue target at 50 to 100, both 50 high.
    // With the window at 100,100 the target covers screen x 150 to 200.
    ASSERT_TRUE(widget.LoadSkinText(
        "<SKIN><MODEL><PARAM id='g' max='10' default='5'/><PARAM id='src' max='10' default='5'/></MODEL>"
        "<ROW><WIDGET width='50' height='50' drag_source_ids='src' background_color='#FF0000'/>"
        "<WIDGET width='50' height='50' drop_target_ids='g' mouse_sensitive='true' "
        "background_color='#0000FF'/></ROW></SKIN>",
        nullptr, 1.0));
    // Handles waiting work until there is none, for at most two seconds of the layer's own clock.
    auto pump = [] { WinUi::Testing::PumpUntilIdle(WinUi::LayerNowMs() + 2000); };
    pump();
    auto* objects = widget.GetSkinData().GetSkinModel().GetObjects();
    auto* g = Runtime::GetInterfaceAs<Obj::ICaptureParam>(objects->GetObject("g"));
    auto* src = Runtime::GetInterfaceAs<Obj::ICaptureParam>(objects->GetObject("src"));
    ASSERT_TRUE(g != nullptr && src != nullptr);
    // Set away from the default of 5, so that both the transfer to g and the reset of src can be
    // seen.
    src->SetValue(8.0);

    // The distance the mouse must travel with the button down before a drag begins. The hand moves
    // two pixels further than this.
    const int step = WinUi::GetSystemMetrics(WinUi::SM_CXDRAG);
    WinUi::Testing::MoveMouse(100 + 20, 100 + 20);
    WinUi::Testing::PressButton(0);
    // The press has to reach the source widget before the hand starts moving.
    pump();
    // Both values are written by the hand thread and read by this one, hence the atomics. The -1
    // would show that the count was never taken.
    std::atomic<bool> handDone{false};
    std::atomic<int> gesturesDuringDrag{-1};
    // The drag loop runs inside pump on the main thread, so the mouse has to be moved from another
    // one. No ASSERT may stand between here and the join, because returning with the thread still
    // joinable would terminate the program.
    std::thread hand(
        [&]
        {
            WinUi::Testing::MoveMouse(100 + 20 + step + 2, 100 + 20);
            // If no drag starts, the wait ends after ten seconds and the expectations fail,
            // instead of the test hanging.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!GUI::CWin32DragDropHelper::IsDragRunning() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Screen point 175,125, which lies inside the target.
            WinUi::Testing::MoveMouse(100 + 75, 100 + 25);
            // The move must have been handled before the count is read, otherwise the gesture over
            // the target might not have begun.
            WinUi::Testing::WaitUntilIdle(window.GetHandle(), 5000);
            // Read while the button is still down, since releasing it ends both gestures.
            gesturesDuringDrag = widget.GetSkinData().GetCaptureCount();
            WinUi::Testing::ReleaseButton(0);
            // Set after the release, so the main thread keeps pumping until the whole movement has
            // been sent.
            handDone = true;
        });
    while (!handDone)
        pump();
    hand.join();
    // Handles what the release may have left waiting before the results are checked.
    pump();

    EXPECT_EQ(gesturesDuringDrag, 2) << "the drag from the source and the one over the target";
    EXPECT_EQ(g->GetValue(), 8.0);
    EXPECT_EQ(src->GetValue(), 5.0) << "a move resets the source";
    EXPECT_EQ(widget.GetSkinData().GetCaptureCount(), 0);
    EXPECT_FALSE(GUI::CWin32DragDropHelper::IsDragRunning());
    widget.UnloadSkin();
}

} // namespace
} // namespace Orvel::AppEngine
