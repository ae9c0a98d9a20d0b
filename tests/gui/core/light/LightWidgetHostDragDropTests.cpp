// Drag and drop through the light-widget host on the memory backend: the host's one
// source and target carried between its light widgets (enter, leave and drop in each
// widget's own coordinates), kept balanced across reparenting and deletion, and a
// drag run whole by the mouse and by a finger.

#include "../../DragDropFixtures.h"
#include "../../LightWidgetHostFixture.h"

#include "gui/core/light/LightWidgetAdapter.h"
#include "gui/core/light/LightWidgetAdapterDragDrop.h"
#include "gui/win32/dragdrop/DragDropHelper.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Tests::DragDropTests::CMemoryClipboard;
using Orvel::Tests::DragDropTests::CTestMouseEvent;
using Orvel::Core::C2DPoint;

// A sits at 10,10 in the host and B at 100,10, so host point 110,20 is 10,10 inside B. The host's
// target turns each host point into the coordinates of the widget whose target is called.
TEST_F(LightWidgetHostTest, DropTargetsSwitchLeaveBeforeEnterWithOneHitTestPerPoint)
{
    Log ddLog;
    Orvel::Tests::DragDropTests::CLoggingTarget targetA("A", ddLog), targetB("B", ddLog);
    a.AddDropTarget(&targetA);
    b.AddDropTarget(&targetB);
    CLightWidgetAdapterDropTarget* target = Manager().GetDropTarget();
    ASSERT_NE(target, nullptr);
    CMemoryClipboard data;

    // Counted as a difference, so tests made before this point do not matter. The direct HitTest
    // and the enter cost one each, which gives the 2.
    const int hitsBefore = targetA.hitTests;
    target->HitTest({20, 20});
    target->DragEnter(data, CTestMouseEvent({20, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 20}), 7);
    EXPECT_EQ(targetA.hitTests - hitsBefore, 2)
        << "the enter searches; the two overs at its point use the cache";
    // A move that changes widgets arrives as a leave and an enter only; no over follows for the
    // same point, as the log below shows.
    target->DragOver(data, CTestMouseEvent({110, 20}), 7);
    target->DragOver(data, CTestMouseEvent({20, 30}), 7);
    // 120,20 lies over B, yet the last move had made A the current target. A therefore gets the
    // drop in its own coordinates, 120-10 and 20-10, outside its bounds.
    EXPECT_EQ(target->Drop(data, CTestMouseEvent({120, 20}), 7), kDragDropCopy)
        << "the drop goes to the target of the last move";
    EXPECT_EQ(ddLog, (Log{"A enter 10,10", "A over 10,10", "A over 10,10", "A leave", "B enter 10,10",
                          "B leave", "A enter 10,20", "A drop 110,10"}));
    // The targets are locals and the widgets belong to the fixture, so they are unregistered
    // before they go out of scope.
    a.RemoveDropTarget(&targetA);
    b.RemoveDropTarget(&targetB);
}

// Both targets take the same type. The host lists it once however many widgets use it, and keeps
// it until the last of them is gone.
TEST_F(LightWidgetHostTest, DropTypesAreCountedAcrossWidgets)
{
    Log ddLog;
    Orvel::Tests::DragDropTests::CLoggingTarget targetA("A", ddLog), targetB("B", ddLog);
    a.AddDropTarget(&targetA);
    b.AddDropTarget(&targetB);
    // Asks the manager for the target on each call, because the host has none once the last
    // registration goes; the list is then empty.
    auto types = [&]
    {
        std::vector<std::string> names;
        if (CLightWidgetAdapterDropTarget* target = Manager().GetDropTarget())
        {
            // The caller owns the iterator that is built here, so it is held until the names are
            // copied out.
            std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> it(
                target->BuildSupportedTypesIterator());
            for (it->First(); !it->IsEnd(); it->Next())
                names.push_back(it->GetCurrent());
        }
        return names;
    };
    EXPECT_EQ(types(), (std::vector<std::string>{"text"}));
    a.RemoveDropTarget(&targetA);
    EXPECT_EQ(types(), (std::vector<std::string>{"text"}));
    b.RemoveDropTarget(&targetB);
    EXPECT_EQ(Manager().GetDropTarget(), nullptr);
    EXPECT_EQ(Manager().GetDropTypeUsers(), 0);
}

// Only B has a source. The host's source finds it by the point and then stays with it for the
// whole drag, since the origin and the end carry no widget to look it up by.
TEST_F(LightWidgetHostTest, TheHostsDragSourceWorksInTheSourceWidgetsCoordinates)
{
    Log ddLog;
    Orvel::Tests::DragDropTests::CLoggingSource source("S", ddLog);
    b.AddDragSource(&source);
    CLightWidgetAdapterDragSource* hostSource = Manager().GetDragSource();
    ASSERT_NE(hostSource, nullptr);
    // 20,20 is over A, which has no source, so the host offers no drag there.
    EXPECT_FALSE(hostSource->HitTest({20, 20}));
    EXPECT_TRUE(hostSource->HitTest({120, 20}));
    // B is at 100,10, so host point 120,25 reaches the source as 20,15, both as the start point
    // and in the mouse event.
    EXPECT_EQ(hostSource->BeginDrag({120, 25}, CTestMouseEvent({120, 25})), 3);
    C2DPoint origin;
    hostSource->GetDragImageOrigin(origin);
    EXPECT_EQ(origin, (C2DPoint{100 + 2, 10 + 3}))
        << "the widget's place in the host plus the source's own origin";
    // The result is handed on as it is: the 2 in the log is kDragDropMove.
    hostSource->EndDrag(kDragDropMove);
    EXPECT_EQ(ddLog, (Log{"S begin 20,15 event 20,15", "S end 2"}));
    b.RemoveDragSource(&source);
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
}

// Each manager counts the users of drop types and of drag sources in its tree. The moved subtree
// has a target on its top and a source on its child, so a move that forgot the descendants would
// show up in the source count alone.
TEST_F(LightWidgetHostTest, ReparentingKeepsDragAndDropRegistrationsBalanced)
{
    CBox otherRoot("R2", nullptr, {0, 0, 100, 100});
    CLightWidgetAdapter other(&otherRoot, false);
    Log ddLog;
    Orvel::Tests::DragDropTests::CLoggingTarget target("T", ddLog);
    Orvel::Tests::DragDropTests::CLoggingSource source("S", ddLog);
    CBox mover("M", nullptr, {0, 0, 10, 10}), below("m", nullptr, {0, 0, 5, 5});
    mover.AddChild(&below, 0, nullptr);
    mover.AddDropTarget(&target);
    below.AddDragSource(&source);

    // One move and the counts expected after it: `here` for the fixture's host, `there` for the
    // other one. Each number holds for drop types and drag sources alike.
    struct SStep
    {
        const char* name;
        std::function<void()> move;
        int here, there;
    };
    // The steps build on each other, so their order matters. The last one turns a root into a
    // child of the same host, where the count must stay 1 and not become 2.
    const SStep steps[] = {
        {"into this tree", [&] { a.AddChild(&mover, 0, nullptr); }, 1, 0},
        {"within this tree", [&] { mover.SetParent(&b, 0, nullptr); }, 1, 0},
        {"to the other host", [&] { mover.SetParent(&otherRoot, 0, nullptr); }, 0, 1},
        {"detached", [&] { mover.SetParent(nullptr, 0, nullptr); }, 0, 0},
        {"as a root of this host", [&] { mover.SetHost(host.get(), &Manager()); }, 1, 0},
        {"back under a parent", [&] { b.AddChild(&mover, 0, nullptr); }, 1, 0},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.move();
        EXPECT_EQ(Manager().GetDropTypeUsers(), step.here);
        EXPECT_EQ(Manager().GetDragSourceUsers(), step.here);
        EXPECT_EQ(other.GetInputManager().GetDropTypeUsers(), step.there);
        EXPECT_EQ(other.GetInputManager().GetDragSourceUsers(), step.there);
    }
    b.RemoveChild(&mover);
    EXPECT_EQ(Manager().GetDropTypeUsers(), 0);
    // Takes the child out of its parent while both locals still live. Its source stays registered
    // on it, but outside any host it adds to no manager's count.
    mover.RemoveAllChildren();

    // A subtree that dies attached takes its registrations with it.
    auto* dying = new CBox("D", nullptr, {0, 0, 10, 10});
    auto* dyingChild = new CBox("d", nullptr, {0, 0, 5, 5});
    // The same source object is also registered on the detached box above, so the 1 expected below
    // comes from this child only.
    dyingChild->AddDragSource(&source);
    dying->AddChild(dyingChild, 1, nullptr);
    a.AddChild(dying, 0, nullptr);
    EXPECT_EQ(Manager().GetDragSourceUsers(), 1);
    // Deleted with no RemoveChild first, so the destruction itself has to give the child's source
    // back to the manager.
    delete dying;
    EXPECT_EQ(Manager().GetDragSourceUsers(), 0);
    EXPECT_EQ(Manager().GetDragSource(), nullptr);
}

// A's source with a 12 x 8 image of the box colour, and B's target of the type A gives,
// registered while it lives.
struct SDragPair
{
    // The source and target are complete before the widgets learn of them. A widget that takes
    // mouse drags itself would keep the move from starting a source drag, so that is switched off
    // on `from`, and stays off afterwards.
    SDragPair(CBox& from, CBox& to) : from(from), to(to)
    {
        image.SetSize({12, 8});
        source.AddDataProvider(provider);
        source.SetDragImage(&image);
        source.AddMoveCommand(&moved);
        target.AddDataReceiver(receiver, kDragDropCopy | kDragDropMove);
        from.mouse.takesDrag = false;
        from.AddDragSource(&source);
        to.AddDropTarget(&target);
    }
    // The widgets were given pointers to members of this object, so both registrations end before
    // the members are destroyed.
    ~SDragPair()
    {
        from.RemoveDragSource(&source);
        to.RemoveDropTarget(&target);
    }

    // Counts how often the source runs its move command, which tells a drag that ended as a move
    // from one that ended as a copy.
    struct SMoved : Orvel::Core::ICommand
    {
        void Execute() override { ++count; }
        int count = 0;
    };

    // Held by reference: both boxes must outlive the pair, whose destructor still calls them.
    CBox& from;
    CBox& to;
    // The image and the two data helpers stand before the source and target that use them, so they
    // are destroyed after them.
    CBoxGraphics image{"I", nullptr};
    Orvel::Tests::DragDropTests::CTypeProvider provider{{"Orvel host drag notes"}};
    Orvel::Tests::DragDropTests::CTypeReceiver receiver{"Orvel host drag notes"};
    CDragDropSourceBase source;
    CDragDropTargetBase target;
    SMoved moved;
};

// Waits on a helper thread for the drag image, notes its place and centre pixel, then
// runs `finish`; this thread dispatches (and so runs the drag loop) meanwhile.
void RunHand(HWND window, RECT& placed, std::uint32_t& pixel, const std::function<void()>& start,
             const std::function<void()>& finish)
{
    // Set last by the helper. The plain `placed` and `pixel` are written before it and read by the
    // caller after the join, so they need no lock.
    std::atomic<bool> handDone{false};
    std::thread hand(
        [&]
        {
            start();
            // A drag that shows no image ends the wait after ten seconds. `finish` still runs
            // then, so the button or finger is released and the test can fail on its expectations.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            HWND shown = nullptr;
            while ((shown = Testing::FindWindowByTitle("#OrvelDragImage")) == nullptr &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The image window can exist before it is placed and painted, so the measuring waits
            // for the queue to settle. 6,4 is the centre of the 12 x 8 image.
            Testing::WaitUntilIdle(window, 5000);
            GetWindowRect(shown, &placed);
            Testing::ReadPixel(shown, 6, 4, &pixel);
            finish();
            handDone = true;
        });
    // One pump may return while the helper is still waiting, so pumping repeats until the helper
    // has finished.
    while (!handDone)
        Testing::PumpUntilIdle(LayerNowMs() + 2000);
    hand.join();
    Testing::PumpUntilIdle(LayerNowMs() + 2000);
}

TEST_F(LightWidgetHostTest, ALightWidgetDragsItsImageAndDropsOnAnotherOfTheHost)
{
    SDragPair pair(a, b);
    const HWND top = window.GetHandle();
    // MoveTo takes host coordinates and the Testing calls take screen ones, with the host at
    // 100,100. If the metric is 4, half is 2: a move to 22 starts nothing and one to 23 starts the
    // drag.
    const int half = GetSystemMetrics(SM_CXDRAG) / 2;
    MoveTo(20, 20);
    Testing::PressButton(0);
    Pump();
    // Half the drag rectangle is not yet a drag.
    MoveTo(20 + half, 20);
    EXPECT_FALSE(pair.source.IsDragging());

    RECT placed{};
    std::uint32_t pixel = 0;
    RunHand(
        top, placed, pixel, [&] { Testing::MoveMouse(100 + 20 + half + 1, 100 + 20); },
        [&]
        {
            Testing::MoveMouse(100 + 120, 100 + 30);
            Testing::WaitUntilIdle(top, 5000);
            Testing::ReleaseButton(0);
        });

    // The image keeps the pointer where it was on A when the drag began.
    EXPECT_EQ(placed.left, 100 + 10);
    EXPECT_EQ(placed.top, 100 + 10);
    EXPECT_EQ(placed.right - placed.left, 12);
    EXPECT_EQ(pixel, 0xFFC82828u);
    // The release at 120,30 is over B, whose receiver loads the data once.
    EXPECT_EQ(pair.receiver.loads, 1);
    EXPECT_EQ(pair.moved.count, 1) << "the source ended with a move";
    EXPECT_FALSE(pair.source.IsDragging());
    EXPECT_FALSE(CWin32DragDropHelper::IsDragRunning());
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelDragImage"), nullptr);

    // The widget took the drag's end as a release: a plain click on A works again.
    log.clear();
    // Only the click is looked for, in A's coordinates: 30-10 is 20. A press still held from the
    // drag would spoil it.
    MoveTo(30, 30);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Pump();
    EXPECT_NE(std::find(log.begin(), log.end(), "A click 20,20"), log.end());
}

TEST_F(LightWidgetHostTest, AFingerDragsALightWidgetsSourceAsTheMouse)
{
    SDragPair pair(a, b);
    // With touch refused, the host treats a finger on A as the mouse, which is what lets it press
    // and drag the source.
    a.mouse.takesTouch = false;
    const HWND top = window.GetHandle();
    Testing::EnablePointerApi(true);
    // A tap on the source is no drag and leaves no press behind.
    Testing::TouchDown(6, 100 + 20, 100 + 20);
    Pump();
    // The touch-down alone records the pressed source; the touch-up has to clear it, or a later
    // move could start a drag from an old press.
    EXPECT_NE(host->GetDragDropHelper().GetPressedSource(), nullptr);
    Testing::TouchUp(6, 100 + 20, 100 + 20);
    Pump();
    EXPECT_EQ(host->GetDragDropHelper().GetPressedSource(), nullptr);

    Testing::TouchDown(7, 100 + 20, 100 + 20);
    Pump();
    EXPECT_FALSE(pair.source.IsDragging());

    RECT placed{};
    std::uint32_t pixel = 0;
    // Ten pixels in one step pass the threshold.
    RunHand(
        top, placed, pixel, [&] { Testing::TouchMove(7, 100 + 30, 100 + 20); },
        [&]
        {
            Testing::TouchMove(7, 100 + 120, 100 + 30);
            Testing::WaitUntilIdle(top, 5000);
            Testing::TouchUp(7, 100 + 120, 100 + 30);
        });
    Testing::EnablePointerApi(false);

    // The drag began where the finger was when it passed the threshold.
    EXPECT_EQ(placed.left, 100 + 10);
    EXPECT_EQ(pixel, 0xFFC82828u);
    EXPECT_EQ(pair.receiver.loads, 1);
    EXPECT_EQ(pair.moved.count, 1);
    EXPECT_FALSE(CWin32DragDropHelper::IsDragRunning());
    EXPECT_EQ(Testing::FindWindowByTitle("#OrvelDragImage"), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A cancel"), 0) << "A takes no touch of its own";
}

} // namespace
