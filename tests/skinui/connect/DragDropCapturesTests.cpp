// A widget's drag source and drop target as a skin makes them: the capture is held
// exactly while a drag from, or over, the widget is in progress (the skin's
// gesture), and the state objects under the widget's id follow them.

#include <gtest/gtest.h>

#include <string>

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/widgets/LightWidgets.h"
#include "skin/SkinParser.h"
#include "skin/model/SkinModel.h"
#include "skinui/connect/DragDropCaptures.h"
#include "skinui/loader/SkinUIFactory.h"
#include "tests/gui/DragDropFixtures.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Orvel::Tests::DragDropTests::CMemoryClipboard;
using Orvel::Tests::DragDropTests::CTestMouseEvent;
using Orvel::Tests::DragDropTests::CTypeReceiver;
namespace Obj = DataModel::Objects;

// Checks drag sources and drop targets first on their own, with a test mouse event and a memory
// clipboard in place of a real drag, then as a skin creates them from a widget's attributes.
// Beginning or entering a drag must raise the captured and dragging states, and ending, leaving or
// dropping must lower them again. The skin test looks up the published state objects by id and
// checks their starting values and ranges.
TEST(DragDropCaptures, SourceHoldsItsCaptureForTheDragAndNotWhenNothingIsAllowed)
{
    CModelDragSourceCapture source;
    CTestMouseEvent event;
    EXPECT_EQ(source.BeginDrag({0, 0}, event), 3);
    EXPECT_TRUE(source.IsCaptured());
    EXPECT_TRUE(source.IsDragging());
    source.EndDrag(GUI::kDragDropCopy);
    EXPECT_FALSE(source.IsCaptured());
    EXPECT_FALSE(source.IsDragging());

    // BeginDrag answers the operations the source allows: 3 for a new source, 0 after this call.
    source.SetAllowedOperations(0);
    int captures = 0;
    struct SCount : Core::ICommand
    {
        explicit SCount(int& n) : n(n) {}
        void Execute() override { ++n; }
        int& n;
    } count(captures);
    // IsCaptured is false in the end either way. The count of 1 shows that the capture was really
    // taken and then released, not skipped.
    source.GetCaptureEvent().AddListener(&count);
    EXPECT_EQ(source.BeginDrag({0, 0}, event), 0);
    EXPECT_FALSE(source.IsCaptured()) << "released at once";
    EXPECT_EQ(captures, 1);
    // count is destroyed before source, so it must not stay registered.
    source.GetCaptureEvent().Disconnect(&count);
}

TEST(DragDropCaptures, TargetHoldsItsCaptureFromEnterToLeaveOrTheEndOfTheDrop)
{
    CModelDropTargetCapture target;
    CTypeReceiver receiver("text");
    target.AddDataReceiver(receiver, GUI::kDragDropCopy);
    CMemoryClipboard data;
    CTestMouseEvent event;

    // The clipboard is still empty, so the receiver for "text" finds nothing to take, yet the
    // gesture is captured.
    EXPECT_EQ(target.DragEnter(data, event, 3), GUI::kDragDropNone);
    EXPECT_TRUE(target.IsCaptured()) << "also over a target that takes nothing";
    target.DragLeave();
    EXPECT_FALSE(target.IsCaptured());

    EXPECT_EQ(target.QueryDrop(data, event, 3), GUI::kDragDropNone);
    EXPECT_FALSE(target.IsCaptured()) << "nothing to drop";

    data.data["text"] = "x";
    target.DragEnter(data, event, 3);
    EXPECT_TRUE(target.IsDragging());
    // Three is offered but the receiver was added for copying only, so the target settles on the
    // copy, code 1.
    EXPECT_EQ(target.GetOperationCode(), 1);
    // A drop ends the gesture by itself; no DragLeave follows it.
    EXPECT_NE(target.Drop(data, event, 3), GUI::kDragDropNone);
    EXPECT_EQ(receiver.loads, 1);
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_FALSE(target.IsDragging());
}

TEST(DragDropCaptures, WidgetPublishesTheStateOfItsSourceAndTarget)
{
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser{&log};
    Testing::CTestSkinHost host{&log};
    CSkinUIFactory loader{&log, parser, host, nullptr, nullptr};
    GUI::LightWidgets::CBitmapLightWidget widget;
    auto* element = new Testing::CRecordingWidgetParser;
    // Both W elements of the skin apply their attributes to this one widget object.
    element->onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    { return handler.ApplyLightWidgetAttributes(widget, attributes, false); };
    loader.GetHandler().AddCustomWidgetParser("W", element, true);
    // The two empty lists differ in effect: drop_target_ids='' on w still makes a target, while
    // drag_source_ids='' on n makes no source.
    ASSERT_TRUE(loader.LoadFromText(
        "<SKIN><MODEL><PARAM id='a'/></MODEL><W id='w' drag_source_ids='a' drop_target_ids='' "
        "ref='a;w.dragging;w.drag_operation;w.drag_enabled;w.dropping;w.drop_operation;w.drop_enabled;w.dropped'/>"
        "<W id='n' drag_source_ids='' ref='n.dragging'/></SKIN>",
        nullptr));
    auto* objects = host.data.GetSkinModel().GetObjects();
    struct SObject
    {
        const char* id;
        double max;
    };
    for (const SObject& object : {SObject{"w.dragging", 1.0}, SObject{"w.drag_operation", 4.0},
                                  SObject{"w.dropping", 1.0}, SObject{"w.drop_operation", 4.0}})
    {
        auto* param = Runtime::GetInterfaceAs<Obj::IConstCaptureParam>(objects->GetObject(object.id));
        ASSERT_NE(param, nullptr) << object.id;
        EXPECT_EQ(param->GetValue(), 0.0) << object.id;
        EXPECT_EQ(param->GetInfo().GetMax(), object.max) << object.id;
    }
    for (const char* id : {"w.drag_enabled", "w.drop_enabled"})
    {
        // The enabled switches are asked for the writable interface, the states above only for the
        // read-only one.
        auto* param = Runtime::GetInterfaceAs<Obj::ICaptureParam>(objects->GetObject(id));
        ASSERT_NE(param, nullptr) << id;
        EXPECT_EQ(param->GetValue(), 1.0) << id;
    }
    EXPECT_NE(objects->GetObject("w.dropped"), nullptr);
    EXPECT_EQ(objects->GetObject("n.dragging"), nullptr) << "an empty source list makes no source";
    // widget is destroyed before host, so the skin data made for it is cleared while it still
    // exists.
    host.data.Clear();
}

} // namespace
} // namespace Orvel::AppEngine
