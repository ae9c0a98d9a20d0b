// The program shows hosted plug-ins that fail to load: the error box over its
// windows, and the missing plug-ins report gathered from any thread into one
// top-most report window on the GUI thread.

#include "tests/app/AppFixture.h"

#include "app/PluginErrorDisplay.h"
#include "pluginhost/PluginLoadErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Orvel::Tests
{
namespace
{

using namespace Orvel::WinUi;
using Audio::PluginHost::ErrorReporter;

// Both helpers reach the display through the process-wide ErrorReporter, so they follow whatever
// display is registered there at the moment. ReportLines() dereferences Display() unchecked: call
// it only between Start() and Stop(), after a test has asserted that the display is there.
class PluginErrorDisplayTest : public AppFixture
{
protected:
    App::CPluginErrorDisplay* Display()
    {
        // Null both when no display is registered and when the registered one is of another type.
        return dynamic_cast<App::CPluginErrorDisplay*>(ErrorReporter::GetInstance().GetDisplay());
    }
    std::vector<std::string> ReportLines()
    {
        std::vector<std::string> lines;
        for (const auto& line : Display()->GetReportWindow().GetReportDrawer().GetLines())
            lines.push_back(line);
        return lines;
    }
};

TEST_F(PluginErrorDisplayTest, MissingPluginsFromSeveralThreadsShowOnceSortedInATopMostReport)
{
    Start();
    ASSERT_NE(Display(), nullptr);
    EXPECT_EQ(Display()->GetReportWindow().GetHandle(), nullptr) << "made only when there is something to show";
    // Twenty repeats here and one more from the main thread must fold into a single "Bass" line.
    // The empty name and the empty path check the fallbacks: the file name alone, or the name
    // alone.
    std::thread other([] {
        for (int i = 0; i < 20; ++i)
            Audio::PluginHost::ReportMissingPlugin("Bass", "/plugins/Bass.so");
        Audio::PluginHost::ReportMissingPlugin("", "/plugins/Lead.so");
    });
    Audio::PluginHost::ReportMissingPlugin("Pad", "");
    Audio::PluginHost::ReportMissingPlugin("Bass", "/plugins/Bass.so");
    // Joined before pumping so that all 23 reports are in before the window shows them; a late one
    // could land below the sorted lines as a second burst.
    other.join();
    Pump();
    HWND report = Display()->GetReportWindow().GetHandle();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report, Testing::FindWindowByTitle(ErrorReporter::GetInstance().GetTitle().c_str()));
    EXPECT_NE(GetWindowLongPtrW(report, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), report);
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{"Bass (Bass.so)", "Lead.so", "Pad"}));

    // A later burst adds its lines below the earlier ones.
    Audio::PluginHost::ReportMissingPlugin("Arp", "/plugins/Arp.so");
    Pump();
    // "Arp" would sort first, yet it comes last: a new burst does not reorder the lines already
    // shown.
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{"Bass (Bass.so)", "Lead.so", "Pad", "Arp (Arp.so)"}));
    Stop();
    EXPECT_EQ(ErrorReporter::GetInstance().GetDisplay(), nullptr);
}

TEST_F(PluginErrorDisplayTest, ALoadErrorIsAnErrorBoxAboveTheProgramsWindows)
{
    Start();
    ASSERT_NE(Display(), nullptr);
    // A quit left by an earlier application of this process would close the box at once.
    MSG quit;
    while (PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
    Testing::AttachTestDriver(true);
    std::atomic<bool> topMost{false};
    // The error box holds this thread until it is answered, so a second thread has to find it and
    // press Return. The deadline makes the driver return false if no box turns up.
    auto driver = std::async(std::launch::async, [&] {
        HWND box = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (box == nullptr && std::chrono::steady_clock::now() < deadline)
        {
            box = Testing::FindWindowByTitle(Audio::PluginHost::kPluginLoadErrorTitle);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (box == nullptr)
            return false;
        Testing::WaitUntilIdle(box, 2000);
        // Read before Return is pressed, since the box is gone afterwards.
        topMost = (GetWindowLongPtrW(box, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        Testing::KeyDown(VK_RETURN);
        Testing::KeyUp(VK_RETURN);
        return true;
    });
    Audio::PluginHost::ShowPluginLoadError("Bass", "VST");
    // Waits for the driver to end, so topMost is final and no key is still being sent when the
    // driver is detached.
    EXPECT_TRUE(driver.get());
    EXPECT_TRUE(topMost.load());
    Testing::AttachTestDriver(false);
}

} // namespace
} // namespace Orvel::Tests
