/*
 * Scopes on the marked thread share one depth count; the outermost publishes its start to an
 * atomic from which another thread works out the elapsed wait.
 */
#include "core/threads/LibraryWaits.h"

#include <atomic>
#include <chrono>

namespace Orvel::System
{

namespace
{
thread_local bool t_quitThread = false;
thread_local int t_depth = 0;
// The steady clock's count when the quit thread's outermost wait began; 0: none.
std::atomic<long long> g_waitSince{0};

long long Now()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}
} // namespace

void MarkQuitThread()
{
    t_quitThread = true;
}

CLibraryWaitScope::CLibraryWaitScope()
{
    // On an unmarked thread the test stops before the increment, so its depth stays 0 and the
    // shared start is untouched.
    if (t_quitThread && t_depth++ == 0)
        g_waitSince.store(Now(), std::memory_order_release);
}

CLibraryWaitScope::~CLibraryWaitScope()
{
    if (t_quitThread && --t_depth == 0)
        g_waitSince.store(0, std::memory_order_release);
}

double GetQuitThreadLibraryWaitSeconds()
{
    const long long since = g_waitSince.load(std::memory_order_acquire);
    if (since == 0)
        return 0.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::duration(Now() - since)).count();
}

} // namespace Orvel::System
