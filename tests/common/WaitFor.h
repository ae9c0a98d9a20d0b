#pragma once

// Waits for something another thread (or process) brings about. Tests check
// the result: a condition that never comes fails the test instead of hanging
// it. Limits are generous on purpose, so that a loaded machine does not fail
// a test that only runs slowly.

#include <chrono>
#include <thread>

namespace Orvel::Tests
{

// Polls `condition` with a short sleep until it holds or `limit` has passed;
// whether it held. A condition that must drive the work it waits for (process
// a block, publish outputs) does so inside `condition`.
template <class Predicate>
bool WaitFor(Predicate&& condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The end of a loop that pumps or polls until something happens, for loops
// that cannot be a WaitFor. It bounds a wait that would never end, never the
// time the wait is expected to take, so it is as generous as WaitFor's.
class CDeadline
{
public:
    explicit CDeadline(std::chrono::milliseconds limit = std::chrono::seconds(20))
        : m_end(std::chrono::steady_clock::now() + limit)
    {
    }
    bool Passed() const { return std::chrono::steady_clock::now() > m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

} // namespace Orvel::Tests
