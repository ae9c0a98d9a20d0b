#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "skin/model/SkinCollection.h"
#include "tests/skin/SkinModelTestSupport.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
using Orvel::AppEngine::Testing::CTestItemFactory;
using Lines = std::vector<std::string>;

struct CEventLog
{
    explicit CEventLog(IConstCollection& collection) : collection(collection)
    {
        collection.GetCountChangedEvent().AddListener(&countCommand);
        collection.GetItemsChangedEvent().AddListener(&itemsCommand);
    }
    ~CEventLog()
    {
        Core::TIArgCommand<int>* count = &countCommand;
        Core::ICommand* items = &itemsCommand;
        collection.GetCountChangedEvent().RemoveListener(count, false);
        collection.GetItemsChangedEvent().RemoveListener(items, false);
    }
    void OnCount(int count) { events.push_back("count " + std::to_string(count)); }
    void OnItems() { events.push_back("items"); }

    IConstCollection& collection;
    Lines events;
    Core::TArgCommand<CEventLog, int> countCommand{this, &CEventLog::OnCount};
    Core::TCommand<CEventLog> itemsCommand{this, &CEventLog::OnItems};
};

TEST(SkinCollection, CountIsClampedAndItemsChangeAtTheEnd)
{
    Lines log;
    CSkinCollection voices("voices");
    voices.SetCountRange(1, 8);
    auto* factory = new CTestItemFactory(log);
    voices.SetItemFactory(factory);
    EXPECT_TRUE(log.empty()) << "count 0 builds nothing yet";

    voices.SetCount(3);
    EXPECT_EQ(log, (Lines{"create voices[0] item_id=voices[0] item_index=0",
                          "create voices[1] item_id=voices[1] item_index=1",
                          "create voices[2] item_id=voices[2] item_index=2"}));
    ICollectionItem* first = voices.GetItem(0);

    struct SStep
    {
        int requested;
        int count;
        Lines log;
    };
    const SStep steps[] = {
        {0, 1, {"disconnect voices[1]", "disconnect voices[2]", "delete voices[1]", "delete voices[2]"}},
        {20, 8, {}},
        {2,
         2,
         {"disconnect voices[2]", "disconnect voices[3]", "disconnect voices[4]", "disconnect voices[5]",
          "disconnect voices[6]", "disconnect voices[7]", "delete voices[2]", "delete voices[3]",
          "delete voices[4]", "delete voices[5]", "delete voices[6]", "delete voices[7]"}},
    };
    for (const SStep& step : steps)
    {
        log.clear();
        voices.SetCount(step.requested);
        EXPECT_EQ(voices.GetCount(), step.count) << step.requested;
        EXPECT_EQ(factory->GetCount(), step.count) << step.requested;
        if (!step.log.empty())
        {
            EXPECT_EQ(log, step.log) << step.requested;
        }
    }
    EXPECT_EQ(voices.GetItem(0), first) << "existing items stay";
    EXPECT_EQ(voices.GetItem(2), nullptr);
    EXPECT_EQ(factory->changes, 0);
}

// However a count arrives (the count parameter, a saved state), a collection
// never holds more than kMaxSkinCollectionCount items. Without an item factory
// the count is only stored, so the cases stay cheap; that the items follow the
// count is shown above.
TEST(SkinCollection, CountsAboveTheLargestItemCountAreLowered)
{
    struct SCase
    {
        int minimum;
        int maximum;
        int requested;
        int count;
    };
    const SCase cases[] = {
        {0, INT_MAX, INT_MAX, kMaxSkinCollectionCount},
        {-1, -1, kMaxSkinCollectionCount + 1, kMaxSkinCollectionCount},
        {70000, -1, 3, kMaxSkinCollectionCount},
        {0, INT_MAX, kMaxSkinCollectionCount, kMaxSkinCollectionCount},
        {0, INT_MAX, 12, 12},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "range " << c.minimum << ".." << c.maximum << " count " << c.requested);
        CSkinCollection voices("voices");
        voices.SetCountRange(c.minimum, c.maximum);
        voices.SetCount(c.requested);
        EXPECT_EQ(voices.GetCount(), c.count);
    }
}

TEST(SkinCollection, EventsFireAroundTheChangeAndNotForTheSameCount)
{
    Lines log;
    CSkinCollection voices("voices");
    voices.SetItemName("voice");
    voices.SetItemFactory(new CTestItemFactory(log));
    CEventLog events(voices);
    voices.SetCount(1);
    voices.SetCount(1);
    EXPECT_EQ(events.events, (Lines{"count 1", "items"}));
    EXPECT_EQ(log, Lines{"create voices[0] voice_id=voices[0] voice_index=0"});
}

TEST(SkinCollection, ForEachFollowsTheSmallestSource)
{
    Lines log;
    CSkinCollection a("A");
    CSkinCollection b("B");
    a.SetItemFactory(new CTestItemFactory(log));
    b.SetItemFactory(new CTestItemFactory(log));
    a.SetCount(4);
    b.SetCount(2);
    CForEachSkinCollection each("each");
    each.SetItemFactory(new CTestItemFactory(log));
    log.clear();
    each.AddSource("A", a);
    each.AddSource("B", b);
    EXPECT_EQ(each.GetCount(), 2);
    EXPECT_EQ(log, (Lines{"create each[0] item_id=each[0] item_index=0 A_item_id=A[0]",
                          "create each[1] item_id=each[1] item_index=1 A_item_id=A[1]",
                          "create each[2] item_id=each[2] item_index=2 A_item_id=A[2]",
                          "create each[3] item_id=each[3] item_index=3 A_item_id=A[3]", "disconnect each[2]",
                          "disconnect each[3]", "delete each[2]", "delete each[3]"}));

    b.SetCount(5);
    EXPECT_EQ(each.GetCount(), 4);
    log.clear();
    a.SetCount(1);
    // The FOREACH lets go of its item 1 as soon as A announces the new count,
    // before A's own items go, and deletes it once A's items have changed.
    EXPECT_EQ(log, (Lines{"disconnect each[1]", "disconnect each[2]", "disconnect each[3]", "disconnect A[1]",
                          "disconnect A[2]", "disconnect A[3]", "delete A[1]", "delete A[2]", "delete A[3]",
                          "disconnect each[1]", "disconnect each[2]", "disconnect each[3]", "delete each[1]",
                          "delete each[2]", "delete each[3]"}));
    EXPECT_EQ(each.GetCount(), 1);

    CSkinCollection empty("empty");
    CForEachSkinCollection lonely("lonely");
    lonely.SetCountRange(2, -1);
    lonely.SetItemFactory(new CTestItemFactory(log));
    EXPECT_EQ(lonely.GetCount(), 0);
    lonely.AddSource("empty", empty);
    EXPECT_EQ(lonely.GetCount(), 2) << "raised to its minimum";
    lonely.Disconnect();
}

TEST(SkinCollection, PrototypeLivesBetweenPrepareAndRemove)
{
    Lines log;
    CSkinCollection a("A");
    a.SetItemFactory(new CTestItemFactory(log));
    CForEachSkinCollection each("each");
    auto* factory = new CTestItemFactory(log);
    each.SetItemFactory(factory);
    each.AddSource("A", a);
    log.clear();

    EXPECT_TRUE(each.Prepare());
    EXPECT_TRUE(each.Prepare());
    EXPECT_EQ(log, (Lines{"prototype A[] item_id=A[] item_index=0",
                          "prototype each[] item_id=each[] item_index=0 A_item_id=A[]"}));
    EXPECT_EQ(factory->GetCount(), 1);

    log.clear();
    each.DisconnectPrototype();
    each.RemovePrototype();
    a.DisconnectPrototype();
    a.RemovePrototype();
    EXPECT_EQ(log, (Lines{"disconnect each[]", "delete each[]", "disconnect A[]", "delete A[]"}));
    EXPECT_EQ(factory->GetCount(), 0);
}

TEST(SkinCollection, DestructionDisconnectsEveryItemBeforeDeletingIt)
{
    Lines log;
    {
        CSkinCollection voices("v");
        voices.SetItemFactory(new CTestItemFactory(log));
        voices.SetCount(2);
        log.clear();
    }
    EXPECT_EQ(log, (Lines{"disconnect v[0]", "disconnect v[1]", "delete v[0]", "delete v[1]"}));
}

} // namespace
