/*
 * Tests the building blocks of drag and drop: choosing an operation from keys and allowed bits,
 * the target and source bases, hit testing in target lists, and the switch functions that carry a
 * drag from one target to the next. The logging targets and SWatch write down what happens, so the
 * tests compare the order of calls and notifications and not just the final state. Operations are
 * bits, copy being 1 and move 2, and the logs show these numbers. The switch functions keep the
 * hovered target in a pointer that the caller owns and passes in.
 */
#include "gui/core/events/DragDrop.h"

#include "../../DragDropFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::Tests::DragDropTests;

struct SCounter : Orvel::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(DragDropTest, ChooseOperationTable)
{
    // Control asks for copy and Alt for link. With no key the first allowed of move, copy and link
    // wins: 7 gives move, copy with link gives copy.
    struct SCase
    {
        bool control;
        bool alt;
        int allowed;
        DragDropOperation expected;
    } cases[] = {
        {false, false, 7, kDragDropMove},
        {false, false, kDragDropCopy | kDragDropLink, kDragDropCopy},
        {false, false, kDragDropLink, kDragDropLink},
        {false, false, 0, kDragDropNone},
        {true, false, 7, kDragDropCopy},
        {true, true, 7, kDragDropCopy},
        // Control without copy falls through to Alt, then to move, copy, link.
        {true, true, kDragDropMove | kDragDropLink, kDragDropLink},
        {true, false, kDragDropMove | kDragDropLink, kDragDropMove},
        {false, true, kDragDropCopy | kDragDropLink, kDragDropLink},
        {false, true, kDragDropCopy | kDragDropMove, kDragDropMove},
    };
    for (const SCase& c : cases)
    {
        CTestMouseEvent event({0, 0}, c.control, c.alt);
        EXPECT_EQ(ChooseOperation(event, c.allowed), c.expected)
            << "control " << c.control << " alt " << c.alt << " allowed " << c.allowed;
    }
}

// Watches a base's two providers, writing "op" or "active" at each notification.
template <typename Base>
struct SWatch
{
    explicit SWatch(Base& base) : base(base)
    {
        // The two command members are initialized before this body runs, so they can be registered
        // here. The destructor disconnects them, as the base would otherwise be left with
        // listeners that are gone.
        base.GetDragOperationChangedEvent().AddListener(&operation);
        base.GetDraggingChangedEvent().AddListener(&active);
    }
    ~SWatch()
    {
        base.GetDragOperationChangedEvent().Disconnect(&operation);
        base.GetDraggingChangedEvent().Disconnect(&active);
    }
    // Reads the value when notified, so the log holds the operation already in force at that
    // moment.
    void OnOperation() { log.push_back("op " + std::to_string(base.GetDragOperation())); }
    void OnActive() { log.push_back(base.IsDragging() ? "active" : "idle"); }

    Base& base;
    std::vector<std::string> log;
    Orvel::Core::TCommand<SWatch> operation{this, &SWatch::OnOperation};
    Orvel::Core::TCommand<SWatch> active{this, &SWatch::OnActive};
};

TEST(DragDropTest, TargetNarrowsOffersToItsReceiversButDropsWithTheAllowedBits)
{
    CMemoryClipboard data;
    data.SetData("x", 1, "text");
    CTypeReceiver receiver("text");
    CDragDropTargetBase target;
    target.AddDataReceiver(receiver, kDragDropCopy);
    SWatch watch(target);
    CTestMouseEvent event;

    // Copy is the one bit shared by the offer and the receiver, so hovering answers copy.
    EXPECT_EQ(target.DragEnter(data, event, kDragDropCopy | kDragDropMove), kDragDropCopy);
    EXPECT_EQ(target.DragOver(data, event, kDragDropCopy | kDragDropMove), kDragDropCopy);
    EXPECT_EQ(target.QueryDrop(data, event, kDragDropCopy | kDragDropMove), kDragDropCopy);
    // Drop chooses from the whole offer, copy and move, and with no key held move wins, although
    // the receiver was added for copy.
    EXPECT_EQ(target.Drop(data, event, kDragDropCopy | kDragDropMove), kDragDropMove);
    EXPECT_EQ(receiver.loads, 1);
    // Enter gives op 1 and active; over and query change nothing and are silent; the drop gives op
    // 2, idle and op 0.
    EXPECT_EQ(watch.log, (std::vector<std::string>{"op 1", "active", "op 2", "idle", "op 0"}));
    EXPECT_FALSE(target.IsDragging());
}

TEST(DragDropTest, TargetWithoutLoadableDataNeverHoversAndDropsNothing)
{
    CMemoryClipboard data;
    data.SetData("x", 1, "image");
    CTypeReceiver receiver("text");
    CTypeReceiver failing("image", false);
    CDragDropTargetBase target;
    target.AddDataReceiver(receiver, kDragDropCopy);
    SWatch watch(target);
    CTestMouseEvent event;
    EXPECT_EQ(target.DragOver(data, event, 7), kDragDropNone);
    // Leaving without ever having hovered notifies nobody.
    target.DragLeave();
    EXPECT_TRUE(watch.log.empty());

    // A receiver that can load but fails makes the drop answer none.
    target.AddDataReceiver(failing, kDragDropCopy);
    EXPECT_EQ(target.Drop(data, event, 7), kDragDropNone);
    EXPECT_EQ(failing.loads, 1);
    EXPECT_EQ(receiver.loads, 0);
    EXPECT_EQ(target.GetDragOperation(), kDragDropNone);

    std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> types(
        target.BuildSupportedTypesIterator());
    std::vector<std::string> names;
    for (types->First(); !types->IsEnd(); types->Next())
        names.push_back(types->GetCurrent());
    // image comes first although the text receiver was added before it.
    EXPECT_EQ(names, (std::vector<std::string>{"image", "text"}));
}

TEST(DragDropTest, SourceKeepsTheFirstProviderOfATypeAndRunsMoveCommandsOnlyForAllowedMoves)
{
    CTypeProvider first({"b", "a"});
    CTypeProvider second({"a"});
    second.name = "second";
    CDragDropSourceBase source;
    EXPECT_TRUE(source.AddDataProvider(first));
    // Type a already has a provider, so the second one adds no new type and is refused;
    // SaveDataForType below still uses the first.
    EXPECT_FALSE(source.AddDataProvider(second));
    EXPECT_TRUE(source.HasDataForType("a"));
    EXPECT_FALSE(source.HasDataForType("c"));
    CMemoryClipboard clipboard;
    EXPECT_TRUE(source.SaveDataForType(clipboard, "a"));
    EXPECT_EQ(clipboard.data["a"], "provider");
    EXPECT_FALSE(source.SaveDataForType(clipboard, "c"));

    SCounter moved;
    source.AddMoveCommand(&moved);
    // Null is accepted, and the move below still runs the real command once.
    source.AddMoveCommand(nullptr);
    SWatch watch(source);
    CTestMouseEvent event;
    EXPECT_EQ(source.BeginDrag({1, 1}, event), kDragDropCopy | kDragDropMove);
    EXPECT_FALSE(source.GiveFeedback(kDragDropMove));
    source.EndDrag(kDragDropMove);
    EXPECT_EQ(moved.count, 1);
    EXPECT_EQ(watch.log, (std::vector<std::string>{"active", "op 2", "idle", "op 0"}));

    // Without move among the allowed operations a move runs nothing; a cancelled
    // drag reports the end of dragging and of the offered operation.
    source.SetAllowedOperations(kDragDropCopy);
    watch.log.clear();
    source.BeginDrag({1, 1}, event);
    source.EndDrag(kDragDropMove);
    EXPECT_EQ(moved.count, 1);
    source.BeginDrag({1, 1}, event);
    source.GiveFeedback(kDragDropCopy);
    source.EndDrag(kDragDropNone);
    // In the first drag EndDrag itself reports op 2, then idle and op 0. In the cancelled one op 1
    // comes from GiveFeedback, and op 0 comes before idle.
    EXPECT_EQ(watch.log,
              (std::vector<std::string>{"active", "op 2", "idle", "op 0", "active", "op 1", "op 0", "idle"}));
    source.SetEnabled(false);
    EXPECT_FALSE(source.HitTest({0, 0}));
}

TEST(DragDropTest, ListsFindTheLatestEntryThatTakesThePoint)
{
    std::vector<std::string> log;
    CLoggingTarget wide("wide", log);
    CLoggingTarget narrow("narrow", log);
    narrow.width = 10;
    DropTargetList list;
    AddDropTargetToList(list, &wide);
    AddDropTargetToList(list, &narrow);
    // Both targets take x 5, and the later entry wins. At 50 narrow, 10 wide, refuses and the
    // search goes on to wide.
    EXPECT_EQ(FindDropTargetAt(list, {5, 0}), &narrow);
    EXPECT_EQ(FindDropTargetAt(list, {50, 0}), &wide);
    EXPECT_TRUE(RemoveDropTargetFromList(list, &narrow));
    EXPECT_FALSE(RemoveDropTargetFromList(list, &narrow));
    EXPECT_EQ(FindDropTargetAt(list, {5, 0}), &wide);
    EXPECT_EQ(FindDropTargetAt(list, {-1, 0}), nullptr);
}

TEST(DragDropTest, SwitchFunctionsLeaveTheOldTargetBeforeEnteringTheNew)
{
    std::vector<std::string> log;
    CLoggingTarget a("A", log);
    CLoggingTarget b("B", log);
    CMemoryClipboard data;
    CTestMouseEvent event({3, 4});
    IDragDropTarget* current = nullptr;

    EXPECT_EQ(DropTargetSwitchEnter(current, &a, data, event, 7), kDragDropCopy);
    DropTargetSwitchOver(current, &a, data, event, 7);
    DropTargetSwitchOver(current, &a, data, event, 7);
    // A change of target is a leave and then an enter; B gets no over for this call.
    DropTargetSwitchOver(current, &b, data, event, 7);
    EXPECT_EQ(DropTargetSwitchOver(current, nullptr, data, event, 7), kDragDropNone);
    EXPECT_EQ(current, nullptr);
    DropTargetSwitchEnter(current, &a, data, event, 7);
    DropTargetSwitchLeave(current);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 3,4", "A over 3,4", "A over 3,4", "A leave",
                                             "B enter 3,4", "B leave", "A enter 3,4", "A leave"}));

    // A refused query forgets the target, so the drop enters it again.
    log.clear();
    a.answer = kDragDropNone;
    // The query enters the target first, as none is current; the refusal then resets current to
    // null.
    EXPECT_EQ(DropTargetSwitchQueryDrop(current, &a, data, event, 7), kDragDropNone);
    EXPECT_EQ(current, nullptr);
    a.answer = kDragDropMove;
    // With no current target the drop enters A before dropping, and resets current afterwards.
    EXPECT_EQ(DropTargetSwitchDrop(current, &a, data, event, 7), kDragDropMove);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 3,4", "A query 3,4", "A enter 3,4", "A drop 3,4"}));

    log.clear();
    DropTargetSwitchEnter(current, &a, data, event, 7);
    EXPECT_EQ(DropTargetSwitchQueryDrop(current, &a, data, event, 7), kDragDropMove);
    EXPECT_EQ(current, &a);
    // The accepted query kept A current, so a drop on B leaves A first; B is entered and dropped
    // on without a query of its own.
    DropTargetSwitchDrop(current, &b, data, event, 7);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter 3,4", "A query 3,4", "A leave", "B enter 3,4",
                                             "B drop 3,4"}));
}

} // namespace
