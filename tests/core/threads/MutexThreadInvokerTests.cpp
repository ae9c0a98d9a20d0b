/*
 * Checks that CMutexThreadInvoker runs a command on the thread that calls Post or Invoke, before
 * the call returns, and keeps commands from two threads apart. The recording command stores the id
 * of the thread that executed it and reports its destruction through a flag outside itself, which
 * the test can still read once the command is gone.
 */
#include "core/base/Command.h"
#include "core/threads/MutexThreadInvoker.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

class CRecordingCommand : public Orvel::Core::ICommand
{
public:
    explicit CRecordingCommand(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~CRecordingCommand() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    void Execute() override { thread = std::this_thread::get_id(); }
    std::thread::id thread;

private:
    bool* m_deleted;
};

TEST(MutexThreadInvokerTests, RunsEveryCommandAtOnceOnTheCallingThread)
{
    Orvel::System::CMutexThreadInvoker invoker;
    EXPECT_TRUE(invoker.IsTargetThread());
    CRecordingCommand kept;
    EXPECT_TRUE(invoker.Post(&kept, false));
    EXPECT_EQ(kept.thread, std::this_thread::get_id());

    bool deleted = false;
    EXPECT_TRUE(invoker.Invoke(new CRecordingCommand(&deleted), true));
    EXPECT_TRUE(deleted);
}

// Two threads counting through the invoker are kept apart by its section.
TEST(MutexThreadInvokerTests, SerialisesCommandsWithItsLock)
{
    Orvel::System::CMutexThreadInvoker invoker;
    // A plain int, so the exact total of 2 x 1000 depends on the invoker holding its section
    // around Execute.
    int counter = 0;
    struct CIncrement : Orvel::Core::ICommand
    {
        int* counter;
        void Execute() override { ++*counter; }
    };
    auto work = [&] {
        CIncrement increment;
        increment.counter = &counter;
        for (int i = 0; i < 1000; ++i)
            invoker.Invoke(&increment, false);
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
    Orvel::Core::CLockGuard guard(invoker.GetLock());
    EXPECT_EQ(counter, 2000);
}

} // namespace
