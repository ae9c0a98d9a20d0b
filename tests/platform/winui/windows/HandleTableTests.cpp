/*
 * Creates and destroys two thousand windows one after another, and checks that no handle value
 * comes back and that destroyed ones stay invalid.
 */
#include "tests/platform/winui/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace Orvel::Tests::WinUiTest;

TEST(HandleTableTest, StaleHandlesNeverNameALaterWindow)
{
    std::set<HWND> seen;
    std::vector<HWND> dead;
    for (int i = 0; i < 2000; ++i)
    {
        HWND window = CreateWindowExA(0, RecordingClass(), "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(seen.insert(window).second) << "handle handed out twice at round " << i;
        ASSERT_TRUE(DestroyWindow(window));
        dead.push_back(window);
    }
    // Checked only after the last round, so a value brought back to life by a later window would
    // show here.
    for (HWND window : dead)
        EXPECT_FALSE(IsWindow(window));
    // Values that were never handed out, or that are special, name nothing.
    for (HWND bogus : {HWND(nullptr), HWND_BOTTOM, HWND_TOPMOST, HWND_MESSAGE, reinterpret_cast<HWND>(0x7FFF)})
        EXPECT_FALSE(IsWindow(bogus));
}

} // namespace
