/*
 * Checks an invoker that passes commands on to a target and remembers them until they have run. A
 * hand-driven target holds its queue until the test empties it, so the moments between posting,
 * running, cancelling and deletion can be looked at one by one; the last test uses a real loop
 * thread. A posted command is shared between the invoker's pending calls and the copy queued at
 * the target: whichever side comes first runs it, and an owned command is deleted when the last
 * holder lets go.
 */
#include "core/threads/CancellableThreadInvoker.h"
#include "core/timers/MessageLoop.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
using Orvel::System::CCancellableThreadInvoker;
using Orvel::System::CMessageLoopThread;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandRunInvoker;

TEST(CancellableThreadInvokerTest, PostedCallsRunOnTheTargetOnceAndOwnedOnesAreDeletedAfter)
{
    CHandRunInvoker target;
    CCancellableThreadInvoker invoker(&target);
    std::atomic<bool> deleted{false};
    auto* owned = new CRunCountingCommand(&deleted);
    CRunCountingCommand kept;

    EXPECT_TRUE(invoker.Post(owned, true));
    EXPECT_TRUE(invoker.Post(&kept, false));
    EXPECT_EQ(target.Pending(), 2u);
    EXPECT_FALSE(deleted);

    target.RunAll();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(kept.runs, 1);
    invoker.CancelAll();
    EXPECT_EQ(kept.runs, 1) << "nothing is pending once run";

    // Invoke runs the command before it returns, without the target's queue being emptied by hand.
    EXPECT_TRUE(invoker.Invoke(&kept, false));
    EXPECT_EQ(kept.runs, 2);
    EXPECT_TRUE(invoker.IsTargetThread());
}

TEST(CancellableThreadInvokerTest, CallsWhileDisabledAreRefusedAndOwnedCommandsDeleted)
{
    CHandRunInvoker target;
    CCancellableThreadInvoker invoker(&target);
    invoker.SetEnabled(false);
    std::atomic<bool> postedDeleted{false};
    std::atomic<bool> invokedDeleted{false};
    // A refused call still takes ownership: the command is deleted even though Post returned
    // false, so the caller must not touch or delete it afterwards.
    EXPECT_FALSE(invoker.Post(new CRunCountingCommand(&postedDeleted), true));
    EXPECT_FALSE(invoker.Invoke(new CRunCountingCommand(&invokedDeleted), true));
    EXPECT_TRUE(postedDeleted);
    EXPECT_TRUE(invokedDeleted);
    CRunCountingCommand kept;
    EXPECT_FALSE(invoker.Post(&kept, false));
    EXPECT_EQ(target.Pending(), 0u);
    EXPECT_EQ(kept.runs, 0);

    invoker.SetEnabled(true);
    EXPECT_TRUE(invoker.Post(&kept, false));
    // Leads to one run, not two: the call refused while disabled was not stored for later.
    target.RunAll();
    EXPECT_EQ(kept.runs, 1);
}

TEST(CancellableThreadInvokerTest, CancelAllRunsEveryPendingCallNowAndTheQueuedCopiesRunNothing)
{
    CHandRunInvoker target;
    std::string log;
    std::atomic<bool> deleted{false};
    {
        CCancellableThreadInvoker invoker(&target);
        invoker.Post(new CFunctionCommand([&] { log += 'a'; }), true);
        invoker.Post(new CRunCountingCommand(&deleted, [&] { log += 'b'; }), true);
        invoker.Post(new CFunctionCommand([&] {
                         log += 'c';
                         // Handed over while cancelling: stays pending.
                         invoker.Post(new CFunctionCommand([&] { log += 'd'; }), true);
                     }),
                     true);
        target.RunOne();
        EXPECT_EQ(log, "a");

        // Runs b, then c, whose body posts d. The cancel works through the calls that were pending
        // when it began, so d waits; otherwise a command that keeps posting a successor would hold
        // it here for ever.
        invoker.CancelAll();
        EXPECT_EQ(log, "abc") << "pending calls run at once, oldest first";
        EXPECT_FALSE(deleted) << "the target still holds its copy";
        invoker.CancelAll();
        EXPECT_EQ(log, "abcd") << "a call handed over during the first cancel waited for the next";
        invoker.CancelAll();
        EXPECT_EQ(log, "abcd");
    }
    // Four calls were queued and RunOne took one, so b, c and d are left as 3 copies. They outlive
    // the invoker and are still counted, though they have nothing to run.
    EXPECT_EQ(target.RunAll(), 3);
    EXPECT_EQ(log, "abcd") << "the copies at the target run nothing";
    EXPECT_TRUE(deleted) << "released with the last copy";
}

TEST(CancellableThreadInvokerTest, ACallTheTargetRefusesNeverRuns)
{
    CHandRunInvoker target;
    CCancellableThreadInvoker invoker(&target);
    target.accepting = false;
    std::atomic<bool> deleted{false};
    auto* command = new CRunCountingCommand(&deleted);
    EXPECT_FALSE(invoker.Post(command, true));
    EXPECT_TRUE(deleted);

    CRunCountingCommand kept;
    EXPECT_FALSE(invoker.Invoke(&kept, false));
    // Would run the call if the refusal had left it pending.
    invoker.CancelAll();
    EXPECT_EQ(kept.runs, 0);
}

TEST(CancellableThreadInvokerTest, DestroyingItWithCallsStillQueuedAtTheTargetIsSafe)
{
    CHandRunInvoker target;
    std::atomic<bool> deleted{false};
    std::atomic<bool> ran{false};
    {
        CCancellableThreadInvoker invoker(&target);
        invoker.Post(new CRunCountingCommand(&deleted, [&] { ran = true; }), true);
    }
    // The queued copy counts as 1 although its command is skipped: destroying the invoker withdrew
    // the call, unlike CancelAll, which would have run it.
    EXPECT_EQ(target.RunAll(), 1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(deleted);
}

TEST(CancellableThreadInvokerTest, DiscardAllRunsNothingAndLeavesTheDeletionToTheTarget)
{
    CHandRunInvoker target;
    CCancellableThreadInvoker invoker(&target);
    std::atomic<bool> deleted{false};
    std::atomic<bool> ran{false};
    invoker.Post(new CRunCountingCommand(&deleted, [&] { ran = true; }), true);
    invoker.DiscardAll();
    EXPECT_FALSE(ran);
    EXPECT_FALSE(deleted) << "the target still holds the call";
    invoker.CancelAll();
    EXPECT_FALSE(ran) << "a discarded call is no longer pending";

    EXPECT_EQ(target.RunAll(), 1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(deleted);
}

TEST(CancellableThreadInvokerTest, InvokeThroughALoopRunsOnItsThreadAndReturnsAfterTheRun)
{
    CMessageLoopThread loop;
    CCancellableThreadInvoker invoker(&loop);
    std::atomic<bool> onLoop{false};
    EXPECT_TRUE(invoker.Invoke(new CFunctionCommand([&] { onLoop = loop.IsTargetThread(); }), true));
    // Checked without any waiting, so it holds only if Invoke blocks until the loop thread has run
    // the command.
    EXPECT_TRUE(onLoop);

    loop.Stop();
    std::atomic<bool> deleted{false};
    CRunCountingCommand* refused = new CRunCountingCommand(&deleted);
    EXPECT_FALSE(invoker.Invoke(refused, true)) << "a stopped loop refuses";
    EXPECT_TRUE(deleted);
}

} // namespace
