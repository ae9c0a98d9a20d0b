#include "core/timers/MessageLoop.h"
#include "core/timers/ThreadInvokerSerializer.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Orvel::System::CEvent;
using Orvel::System::CMessageLoopThread;
using Orvel::System::CThreadInvokerSerializer;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CFunctionCommand;
using Orvel::Tests::CHandRunInvoker;
using Orvel::Tests::CHandTickedTimerProvider;

// Posts a command that appends a letter to the log.
void PostLetter(CThreadInvokerSerializer& serializer, std::string& log, char letter)
{
    EXPECT_TRUE(serializer.Post(new CFunctionCommand([&log, letter] { log += letter; }), true));
}

TEST(ThreadInvokerSerializerTest, WithoutATimerTheFirstPostRequestsOneDrainForTheWholeBatch)
{
    CHandRunInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Start();
    std::string log;

    PostLetter(serializer, log, 'a');
    PostLetter(serializer, log, 'b');
    PostLetter(serializer, log, 'c');
    EXPECT_EQ(target.posts, 1) << "one drain for the batch";
    EXPECT_EQ(log, "");

    EXPECT_EQ(target.RunAll(), 1);
    EXPECT_EQ(log, "abc");

    PostLetter(serializer, log, 'd');
    EXPECT_EQ(target.posts, 2) << "the queue stopped being empty again";
    target.RunAll();
    EXPECT_EQ(log, "abcd");
}

TEST(ThreadInvokerSerializerTest, CommandsWaitForStart)
{
    CHandRunInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    std::string log;
    PostLetter(serializer, log, 'a');
    target.RunAll(); // the drain requested by the post runs nothing yet
    EXPECT_EQ(log, "");

    serializer.Start();
    EXPECT_EQ(target.Pending(), 1u) << "start posts a drain for what waits";
    target.RunAll();
    EXPECT_EQ(log, "a");

    serializer.Stop();
    PostLetter(serializer, log, 'b');
    target.RunAll();
    EXPECT_EQ(log, "a");
}

TEST(ThreadInvokerSerializerTest, WithARefreshTimerItDrainsOnEveryTickAndNeverPostsADrain)
{
    CHandRunInvoker target;
    CHandTickedTimerProvider timers;
    CThreadInvokerSerializer serializer(&target, &timers, 20);
    serializer.Start();
    EXPECT_EQ(timers.PeriodOf(&serializer), 20.0);
    std::string log;

    PostLetter(serializer, log, 'a');
    PostLetter(serializer, log, 'b');
    EXPECT_EQ(target.posts, 0);
    timers.Tick(&serializer);
    EXPECT_EQ(log, "ab");

    serializer.Stop();
    EXPECT_EQ(timers.TimerCount(), 0u);
}

TEST(ThreadInvokerSerializerTest, ChangingTheRefreshTimeSwitchesBetweenTimerAndPostedDrains)
{
    CHandRunInvoker target;
    CHandTickedTimerProvider timers;
    CThreadInvokerSerializer serializer(&target, &timers, 20);
    serializer.Start();
    std::string log;

    serializer.SetRefreshTime(0);
    EXPECT_EQ(serializer.GetRefreshTime(), 0);
    EXPECT_EQ(timers.TimerCount(), 0u);
    PostLetter(serializer, log, 'a');
    EXPECT_EQ(target.posts, 1);
    target.RunAll();

    serializer.SetRefreshTime(20);
    EXPECT_EQ(timers.PeriodOf(&serializer), 20.0);
    serializer.SetRefreshTime(50);
    EXPECT_EQ(timers.PeriodOf(&serializer), 50.0);
    PostLetter(serializer, log, 'b');
    timers.Tick(&serializer);
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(target.posts, 1);

    serializer.Stop();
    serializer.SetRefreshTime(10); // while stopped: only stored
    EXPECT_EQ(timers.TimerCount(), 0u);
}

TEST(ThreadInvokerSerializerTest, APostWhileNotAcceptingIsRefusedAndAnOwnedCommandDeleted)
{
    CHandRunInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Start();
    serializer.SetAccepting(false);

    std::atomic<bool> deleted{false};
    auto* owned = new CRunCountingCommand(&deleted);
    EXPECT_FALSE(serializer.Post(owned, true));
    EXPECT_TRUE(deleted);
    CRunCountingCommand kept;
    EXPECT_FALSE(serializer.Post(&kept, false));
    target.RunAll();
    EXPECT_EQ(kept.runs, 0);
    EXPECT_EQ(target.posts, 0);

    serializer.SetAccepting(true);
    EXPECT_TRUE(serializer.Post(&kept, false));
    target.RunAll();
    EXPECT_EQ(kept.runs, 1);
}

TEST(ThreadInvokerSerializerTest, FlushRunsTheQueueHereAndRefusesPostsMeanwhile)
{
    CHandRunInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.Start();
    std::string log;
    std::atomic<int> refusedFromOtherThread{-1};
    PostLetter(serializer, log, 'a');
    serializer.Post(new CFunctionCommand([&] {
                        log += 'b';
                        std::thread poster([&] {
                            CRunCountingCommand late;
                            refusedFromOtherThread = serializer.Post(&late, false) ? 0 : 1;
                        });
                        poster.join();
                    }),
                    true);

    serializer.Flush();
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(refusedFromOtherThread, 1);
    target.RunAll(); // the drain requested by the first post finds nothing
    EXPECT_EQ(log, "ab");
    PostLetter(serializer, log, 'c'); // accepting again
    target.RunAll();
    EXPECT_EQ(log, "abc");
}

TEST(ThreadInvokerSerializerTest, ClearAndDestructionDeleteOwnedCommandsWithoutRunningThem)
{
    CHandRunInvoker target;
    std::atomic<bool> clearedDeleted{false};
    std::atomic<bool> destroyedDeleted{false};
    auto* cleared = new CRunCountingCommand(&clearedDeleted);
    auto* destroyed = new CRunCountingCommand(&destroyedDeleted);
    CRunCountingCommand notOwned;
    {
        CThreadInvokerSerializer serializer(&target, nullptr, 0);
        serializer.Post(cleared, true);
        serializer.Post(&notOwned, false);
        serializer.Clear();
        EXPECT_TRUE(clearedDeleted);
        serializer.Post(destroyed, true);
        serializer.Stop();
        target.RunAll(); // drains posted before the serializer goes
    }
    EXPECT_TRUE(destroyedDeleted);
    EXPECT_EQ(notOwned.runs, 0);
}

TEST(ThreadInvokerSerializerTest, InvokeGoesStraightToTheTarget)
{
    CHandRunInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    CRunCountingCommand command;
    EXPECT_TRUE(serializer.Invoke(&command, false));
    EXPECT_EQ(command.runs, 1);
    EXPECT_EQ(target.invokes, 1);
    EXPECT_TRUE(serializer.IsTargetThread());

    CThreadInvokerSerializer withoutTarget(nullptr, nullptr, 0);
    std::atomic<bool> deleted{false};
    EXPECT_FALSE(withoutTarget.Invoke(new CRunCountingCommand(&deleted), true));
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(withoutTarget.IsTargetThread());
}

TEST(ThreadInvokerSerializerTest, PostsFromManyThreadsRunInOrderOnTheTargetLoop)
{
    CMessageLoopThread loop;
    CThreadInvokerSerializer serializer(&loop, &loop, 0);
    serializer.Start();
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    std::mutex mutex;
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<bool> offLoop{false};
    std::atomic<int> total{0};
    CEvent allRan(false);

    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
    {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i)
            {
                serializer.Post(new CFunctionCommand([&, t, i] {
                                    if (!loop.IsTargetThread())
                                        offLoop = true;
                                    {
                                        std::lock_guard lock(mutex);
                                        seen[t].push_back(i);
                                    }
                                    if (++total == kThreads * kPosts)
                                        allRan.Set();
                                }),
                                true);
            }
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    ASSERT_TRUE(allRan.Wait(10000));

    serializer.SetAccepting(false);
    serializer.Stop();
    loop.Invoke(new CFunctionCommand([] {}), true); // the last posted drains have run
    EXPECT_FALSE(offLoop);
    for (int t = 0; t < kThreads; ++t)
    {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i)
            ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

} // namespace
