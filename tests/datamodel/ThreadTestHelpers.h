#pragma once

// Two real threads for the cross-thread tests: each test body runs on a helper
// thread under a time limit, so that a deadlock fails the run instead of
// hanging it, and owner and client each have a message loop of their own.

#include "core/base/Command.h"
#include "core/timers/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace Orvel::Tests
{

class CCallCommand : public Orvel::Core::ICommand
{
public:
    explicit CCallCommand(std::function<void()> call) : m_call(std::move(call)) {}
    void Execute() override { m_call(); }

private:
    std::function<void()> m_call;
};

// Runs the call on the invoker's thread and waits for it.
inline void RunOn(Orvel::System::IThreadInvoker& invoker, std::function<void()> call)
{
    CCallCommand command(std::move(call));
    invoker.Invoke(&command, false);
}

// Runs the call on the invoker's thread and waits for it; a refused call fails
// the test.
inline void InvokeOrFail(Orvel::System::IThreadInvoker& invoker, std::function<void()> call)
{
    CCallCommand command(std::move(call));
    ASSERT_TRUE(invoker.Invoke(&command, false));
}

// Returns once every command posted to the loop before the call has run.
inline void Flush(Orvel::System::IThreadInvoker& loop)
{
    RunOn(loop, [] {});
}

// Runs the body on its own thread; a body that does not finish within the
// limit (a deadlock) ends the test program with a failure.
inline void RunWithTimeout(const std::function<void()>& body, std::chrono::seconds limit = std::chrono::seconds(60))
{
    auto done = std::async(std::launch::async, body);
    if (done.wait_for(limit) != std::future_status::ready)
    {
        std::fprintf(stderr, "%s: timed out (deadlock?)\n",
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::abort();
    }
    done.get();
}

// An owner thread and a client thread, each running a message loop.
struct SOwnerAndClient
{
    Orvel::System::CMessageLoopThread owner;
    Orvel::System::CMessageLoopThread client;
};

} // namespace Orvel::Tests
