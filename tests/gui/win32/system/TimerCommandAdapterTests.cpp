// The adapter on a real window's timers under the layer's manual clock, so that ticks
// arrive as WM_TIMER from the message loop exactly when the clock says.

#include "gui/win32/system/TimerCommandAdapter.h"

#include "../../WidgetTestWindows.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::WinUi;
using Orvel::System::CTimerCommandAdapter;

class CAdapterCounter : public Orvel::Core::ICommand
{
public:
    explicit CAdapterCounter(bool* deleted = nullptr) : m_deleted(deleted) {}
    ~CAdapterCounter() override
    {
        if (m_deleted != nullptr)
            *m_deleted = true;
    }
    void Execute() override { ++count; }
    int count = 0;

private:
    bool* m_deleted;
};

class TimerCommandAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        SetLayerClock(&clock);
        host = CreateHost();
        ASSERT_TRUE(widget.Create(host, 0, 0, 10, 10));
    }
    void TearDown() override
    {
        widget.DestroyNative();
        DestroyWindow(host);
        SetLayerClock(nullptr);
    }
    void Advance(int ms)
    {
        clock.Advance(std::uint64_t(ms));
        Testing::PumpUntilIdle(LayerNowMs());
    }

    CManualClock clock;
    HWND host = nullptr;
    CTestWidget widget;
};

TEST_F(TimerCommandAdapterTest, ABurstOfRequestsRunsOnceAtTheNextTick)
{
    CAdapterCounter command;
    CTimerCommandAdapter adapter(&widget.GetTimerProvider(), &command, false);
    EXPECT_EQ(adapter.GetRefreshTime(), 50);

    for (int i = 0; i < 10; ++i)
    {
        adapter.Execute();
        Advance(4);
    }
    EXPECT_EQ(command.count, 0) << "nothing runs before the tick";
    Advance(10);
    EXPECT_EQ(command.count, 1);

    Advance(50);
    EXPECT_EQ(command.count, 1) << "a tick without a request runs nothing";

    // A request right after a tick waits for the following one.
    adapter.Execute();
    Advance(49);
    EXPECT_EQ(command.count, 1);
    Advance(1);
    EXPECT_EQ(command.count, 2);
}

TEST_F(TimerCommandAdapterTest, ANewPeriodKeepsThePendingRequest)
{
    CAdapterCounter command;
    CTimerCommandAdapter adapter(&widget.GetTimerProvider(), &command, false);
    adapter.Execute();
    adapter.SetRefreshTime(200);
    EXPECT_EQ(adapter.GetRefreshTime(), 200);

    Advance(150);
    EXPECT_EQ(command.count, 0) << "the old 50 ms timer is gone";
    Advance(50);
    EXPECT_EQ(command.count, 1);
}

TEST_F(TimerCommandAdapterTest, TeardownDropsThePendingRequestAndDeletesOnlyAnOwnedCommand)
{
    struct Case
    {
        bool owned;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases)
    {
        bool deleted = false;
        auto* command = new CAdapterCounter(&deleted);
        {
            CTimerCommandAdapter adapter(&widget.GetTimerProvider(), command, c.owned);
            adapter.Execute();
        }
        // A tick that still reached a deleted adapter would be a use after free.
        Advance(100);
        EXPECT_EQ(deleted, c.owned) << "owned " << c.owned;
        if (!c.owned)
        {
            EXPECT_EQ(command->count, 0) << "the pending request never runs";
            delete command;
        }
    }
}

} // namespace
