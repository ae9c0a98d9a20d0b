// The programs at rest: silent inputs, the editor open, the first-run question gone and
// nothing moving on the face. The main thread then sleeps until there is something to
// do; a timer that looked at the face every 100 ms had woken it ten times a second.
// Only what holds under load is asserted: a quiet spell comes, however long it waits.

#include "tests/programs/ProgramProcessFixture.h"

#include "tests/common/WaitFor.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace Orvel::Tests
{
namespace
{

using namespace std::chrono_literals;
using X11ProgramRest = CProgramProcessTest;

// How often the thread was put on a processor (the third figure of its schedstat);
// -1 once it is gone.
long long RunsOf(pid_t pid, pid_t thread)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread) + "/schedstat");
    long long running = 0, waiting = 0, runs = -1;
    if (!(file >> running >> waiting >> runs))
        return -1;
    return runs;
}

TEST_F(X11ProgramRest, TheMainThreadSleepsWhileNothingMoves)
{
    constexpr auto kSpell = 3s;
    // A late paint or a settings write may come in a spell; the old tick made 30.
    constexpr long long kMostRuns = 3;
    for (const char* program : {"Gritbox", "Tidewell"})
    {
        SCOPED_TRACE(program);
        Start(program);
        ASSERT_TRUE(CloseQuestion()) << "no first-run question\n" << Log();
        const Window editor = WaitForWindow(program);
        ASSERT_NE(editor, 0u) << "no editor window\n" << Log();
        const pid_t pid = m_child;
        long long fewest = -1;
        const bool quiet = WaitFor(
            [&]
            {
                const long long before = RunsOf(pid, pid);
                std::this_thread::sleep_for(kSpell);
                const long long after = RunsOf(pid, pid);
                if (before < 0 || after < 0)
                    return true;
                fewest = fewest < 0 ? after - before : std::min(fewest, after - before);
                return after - before <= kMostRuns;
            },
            kWindowWait);
        ASSERT_TRUE(Running()) << Log();
        EXPECT_TRUE(quiet) << "the main thread never slept through " << kSpell.count() << " s: at least "
                           << fewest << " runs in each spell\n"
                           << Log();
        RequestClose(editor);
        EXPECT_EQ(WaitForExit(), 0) << Log();
    }
}

} // namespace
} // namespace Orvel::Tests
