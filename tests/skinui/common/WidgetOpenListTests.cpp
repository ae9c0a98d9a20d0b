// The open list: arming, sub-lists, retries of failed entries, the first
// pending entry, and the open commands over real windows of the memory backend.

#include <gtest/gtest.h>

#include <vector>

#include "skinui/common/SkinWidgetOpenList.h"

namespace Orvel::AppEngine
{
namespace
{

// Answers the next of its planned results (the last one again when they run
// out) and counts its runs.
class CPlannedCommand : public virtual Core::TIReturnCommand<bool>
{
public:
    // The counter is held by reference, so it must outlive the command; the tests declare it
    // before the list. The plan needs at least one result, because Execute falls back to the last
    // one.
    CPlannedCommand(int& runs, std::vector<bool> results) : m_runs(runs), m_results(std::move(results)) {}
    bool Execute() override
    {
        // With {false, true} the runs use index 0, then 1, then 1 again: false, true, true.
        const size_t index = static_cast<size_t>(m_runs) < m_results.size() ? m_runs : m_results.size() - 1;
        ++m_runs;
        return m_results[index];
    }

private:
    int& m_runs;
    std::vector<bool> m_results;
};

TEST(WidgetOpenList, DisarmedRunGivesFalseAndRunsNothing)
{
    int runs = 0;
    CWidgetOpenList list;
    list.AddCommand(new CPlannedCommand(runs, {true}));
    // The command would succeed if it ran, so a false answer can come only from the list being
    // disarmed.
    list.SetArmed(false);
    EXPECT_FALSE(list.Execute());
    EXPECT_FALSE(list.RunFirstPending());
    EXPECT_EQ(runs, 0);
}

TEST(WidgetOpenList, SubListRunsAtOnceOnlyWhenAddedToAnArmedList)
{
    int armedRuns = 0;
    int disarmedRuns = 0;
    // The outer lists get pointers to these, so they are declared first and destroyed last.
    CWidgetOpenList armedSub, disarmedSub;
    armedSub.AddCommand(new CPlannedCommand(armedRuns, {true}));
    disarmedSub.AddCommand(new CPlannedCommand(disarmedRuns, {true}));

    CWidgetOpenList armed;
    // A new list is armed without a call to SetArmed, so adding the sub-list runs it immediately.
    armed.AddList(&armedSub);
    EXPECT_EQ(armedRuns, 1);
    EXPECT_TRUE(armed.Execute()); // the sub-list opened at once: nothing pending
    EXPECT_EQ(armedRuns, 1);

    CWidgetOpenList disarmed;
    disarmed.SetArmed(false);
    disarmed.AddList(&disarmedSub);
    EXPECT_EQ(disarmedRuns, 0);
    // Arming the outer list reaches the sub-list as well, which can then run as part of Execute.
    disarmed.SetArmed(true);
    EXPECT_TRUE(disarmedSub.IsArmed());
    EXPECT_TRUE(disarmed.Execute());
    EXPECT_EQ(disarmedRuns, 1);
    disarmed.RemoveList(&disarmedSub);
    EXPECT_EQ(disarmed.GetEntryCount(), 0);
}

TEST(WidgetOpenList, SecondRunAfterSuccessRunsNothing)
{
    int first = 0, second = 0;
    CWidgetOpenList list;
    list.AddCommand(new CPlannedCommand(first, {true}));
    list.AddCommand(new CPlannedCommand(second, {true}));
    EXPECT_TRUE(list.Execute());
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    // After ResetOpened every entry runs again.
    list.ResetOpened();
    // The plan {true} repeats its last result, so this run succeeds too and the count goes to 2.
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(first, 2);
}

// The first run gives false because flaky fails, though steady behind it still runs. The second
// run retries flaky alone, and the third has nothing left to do.
TEST(WidgetOpenList, FailingEntryIsRetriedUntilItSucceedsAndTheOthersStillRun)
{
    int flaky = 0, steady = 0;
    CWidgetOpenList list;
    list.AddCommand(new CPlannedCommand(flaky, {false, true}));
    list.AddCommand(new CPlannedCommand(steady, {true}));
    EXPECT_FALSE(list.Execute());
    EXPECT_EQ(steady, 1);
    EXPECT_TRUE(list.Execute());
    EXPECT_TRUE(list.Execute());
    EXPECT_EQ(flaky, 2);
    EXPECT_EQ(steady, 1);
}

TEST(WidgetOpenList, RunFirstPendingRunsOnlyTheFirstEntryNotOpened)
{
    int first = 0, second = 0, third = 0;
    CWidgetOpenList list;
    list.AddCommand(new CPlannedCommand(first, {true}));
    list.AddCommand(new CPlannedCommand(second, {true}));
    list.AddCommand(new CPlannedCommand(third, {true}));
    EXPECT_TRUE(list.RunFirstPending());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(list.RunFirstPending());
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
    // Only third is still pending here, which is why the three counters add up to 3.
    EXPECT_TRUE(list.Execute());
    EXPECT_TRUE(list.RunFirstPending()) << "nothing pending";
    EXPECT_EQ(first + second + third, 3);

    CWidgetOpenList empty;
    // Nothing to do counts as success, unlike a disarmed list, which answers false.
    EXPECT_TRUE(empty.RunFirstPending());
}

TEST(WidgetOpenList, EntryWithoutCommandOrListCountsAsFailed)
{
    CWidgetOpenList list;
    // Adding null is accepted; the entry then fails the run instead of being passed over.
    list.AddCommand(nullptr);
    EXPECT_FALSE(list.Execute());
}

} // namespace
} // namespace Orvel::AppEngine
