#include "core/threads/DeliveringWorker.h"

#include "tests/core/HandDrivenDoubles.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Orvel::System::CDeliveringWorker;
using Orvel::Tests::CRunCountingCommand;
using Orvel::Tests::CHandRunInvoker;

// The work of the tests: hands one delivery over and records where it ran, whether
// its deliveries were posted, and how often the delivery had run when it ended.
class CRecordingWork : public virtual Orvel::Core::ICommand
{
public:
    void Execute() override
    {
        thread = std::this_thread::get_id();
        delivering = worker->IsDelivering();
        worker->Deliver(delivery);
        deliveriesRunInside = delivery.runs;
    }

    CDeliveringWorker* worker = nullptr;
    CRunCountingCommand delivery;
    std::thread::id thread;
    bool delivering = false;
    int deliveriesRunInside = -1;
};

TEST(DeliveringWorkerTest, WithoutOwnerThreadOrUnthreadedTheWorkAndItsDeliveriesRunInTheCaller)
{
    struct SCase
    {
        const char* what;
        bool connect;
        bool threaded;
    };
    const SCase cases[] = {
        {"threaded but not connected", false, true},
        {"connected but not threaded", true, false},
    };
    for (const SCase& row : cases)
    {
        SCOPED_TRACE(row.what);
        CHandRunInvoker owner;
        CRecordingWork work;
        CDeliveringWorker worker(&work);
        work.worker = &worker;
        if (row.connect)
            worker.Connect(&owner);
        EXPECT_EQ(worker.GetInvoker() != nullptr, row.connect);

        worker.Run(row.threaded);
        EXPECT_EQ(work.thread, std::this_thread::get_id());
        EXPECT_FALSE(work.delivering);
        EXPECT_EQ(work.deliveriesRunInside, 1);
        worker.Join();
        EXPECT_EQ(owner.Pending(), 0u);
        EXPECT_EQ(work.delivery.runs, 1);
    }
}

TEST(DeliveringWorkerTest, AThreadedRunWorksOnItsOwnThreadAndPostsItsDeliveriesToTheOwner)
{
    CHandRunInvoker owner;
    CRecordingWork work;
    CDeliveringWorker worker(&work);
    work.worker = &worker;
    worker.Connect(&owner);
    worker.Connect(nullptr); // the first owner stays
    ASSERT_NE(worker.GetInvoker(), nullptr);

    worker.Run(true);
    worker.Join();
    EXPECT_NE(work.thread, std::this_thread::get_id());
    EXPECT_TRUE(work.delivering);
    EXPECT_EQ(work.deliveriesRunInside, 0);
    ASSERT_EQ(owner.Pending(), 1u);
    owner.RunAll();
    EXPECT_EQ(work.delivery.runs, 1);

    // Joined: a delivery now runs at once; a second run takes the worker again.
    EXPECT_FALSE(worker.IsDelivering());
    worker.Deliver(work.delivery);
    EXPECT_EQ(work.delivery.runs, 2);
    worker.Run(true);
    worker.Join();
    EXPECT_TRUE(work.delivering);
    EXPECT_EQ(owner.Pending(), 1u);
    owner.RunAll();
    EXPECT_EQ(work.delivery.runs, 3);

    // Disconnected, the work runs in the caller again.
    worker.Disconnect();
    EXPECT_EQ(worker.GetInvoker(), nullptr);
    worker.Run(true);
    EXPECT_EQ(work.thread, std::this_thread::get_id());
    EXPECT_EQ(work.delivery.runs, 4);
}

} // namespace
