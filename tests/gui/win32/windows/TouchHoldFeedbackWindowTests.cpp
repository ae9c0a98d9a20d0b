// The press-and-hold cue on the memory backend: a hidden, click-through, quarter-opaque
// topmost square centred on the finger that its timer shows after the hold time (from
// the stored setting), and the translator that makes it at a deciding touch-down and
// deletes it when the touch is decided.

#include "gui/core/events/InputTargets.h"
#include "gui/core/events/TouchToMouse.h"
#include "gui/win32/messages/NativeEvents.h"
#include "gui/win32/windows/TouchHoldFeedbackWindow.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::Core::C2DPoint;
using SystemTouchUtils::CreateTouchHoldFeedbackWindow;
using SystemTouchUtils::CTouchHoldFeedbackWindow;

class CFinger : public virtual IMultiTouchEvent
{
public:
    CFinger(int x, int y, std::int32_t time) : m_native(nullptr, WM_POINTERDOWN, 1, 0, time), m_at{x, y} {}
    INativeEvent* GetNativeEvent() override { return &m_native; }
    C2DPoint GetPosition() override { return m_at; }
    std::uint16_t GetTouchId() override { return 1; }
    bool IsModifierDown(int) override { return false; }
    C2DPoint GetScreenPosition() override { return {m_at.x + 300, m_at.y + 200}; }

private:
    CWin32NativeEvent m_native;
    C2DPoint m_at;
};

class CQuietTarget : public CMouseTarget
{
public:
    CQuietTarget() : CMouseTarget(nullptr) {}
};

class TouchHoldFeedback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        SetLayerClock(&clock);
    }
    void TearDown() override
    {
        SetTouchSettings({});
        SetLayerClock(nullptr);
    }
    void Wait(std::uint64_t ms)
    {
        clock.Advance(ms);
        Testing::PumpUntilIdle(LayerNowMs());
    }

    CManualClock clock;
};

TEST_F(TouchHoldFeedback, ACentredClickThroughSquareShowsAfterTheHoldTime)
{
    struct Case
    {
        std::optional<std::uint32_t> setting;
        int holdMs;
    };
    const Case cases[] = {{std::nullopt, 500}, {40u, 520}, {0u, 200}, {101u, 500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.holdMs);
        SetTouchSettings({c.setting, std::nullopt});
        std::unique_ptr<CTouchHoldFeedbackWindow> cue(CreateTouchHoldFeedbackWindow({500, 400}));
        ASSERT_NE(cue, nullptr);
        const HWND window = cue->GetHandle();
        RECT placed{};
        GetWindowRect(window, &placed);
        EXPECT_EQ(placed.left, 455);
        EXPECT_EQ(placed.top, 355);
        EXPECT_EQ(placed.right, 545);
        EXPECT_EQ(placed.bottom, 445);
        const auto exStyle = DWORD(GetWindowLongPtrA(window, GWL_EXSTYLE));
        EXPECT_EQ(exStyle & (WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED),
                  WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED);
        EXPECT_EQ(DWORD(GetWindowLongPtrA(window, GWL_STYLE)) & (WS_POPUP | WS_BORDER), WS_POPUP);
        EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
        EXPECT_NEAR(cue->GetOpacity(), 0.25, 1.0 / 255) << "a layered alpha of one byte";
        EXPECT_TRUE(cue->IsShowScheduled());

        Testing::PumpUntilIdle(LayerNowMs());
        Wait(std::uint64_t(c.holdMs) - 1);
        EXPECT_FALSE(IsWindowVisible(window));
        Wait(1);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_NE(GetActiveWindow(), window) << "the cue never takes the activation";
        std::uint32_t inside = 0, edge = 0;
        ASSERT_TRUE(Testing::ReadPixel(window, 45, 45, &inside));
        ASSERT_TRUE(Testing::ReadPixel(window, 0, 45, &edge));
        EXPECT_EQ(inside & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(edge & 0xFFFFFF, 0u);
        Wait(std::uint64_t(c.holdMs));
        EXPECT_TRUE(IsWindowVisible(window)) << "a later tick changes nothing";
        // The window passes clicks to what lies below it.
        EXPECT_NE(WindowFromPoint(POINT{500, 400}), window);
    }
}

TEST_F(TouchHoldFeedback, TheTranslatorShowsTheCueOnlyWhilePressAndHoldDecides)
{
    CQuietTarget target;
    CTouchToMouseTranslator& translator = target.GetTouchToMouseTranslator();

    CFinger down(10, 10, 1000);
    translator.OnTouchDown(down);
    CTouchHoldFeedbackWindow* cue = translator.GetFeedbackWindow();
    ASSERT_NE(cue, nullptr);
    RECT placed{};
    GetWindowRect(cue->GetHandle(), &placed);
    EXPECT_EQ(placed.left, 310 - 45) << "centred on the finger's screen point";
    const HWND first = cue->GetHandle();

    // Jitter inside the drag metrics keeps it; a real move decides and deletes it.
    CFinger jitter(11, 10, 1010);
    translator.OnTouchMove(jitter);
    EXPECT_EQ(translator.GetFeedbackWindow(), cue);
    CFinger away(40, 10, 1020);
    translator.OnTouchMove(away);
    EXPECT_EQ(translator.GetFeedbackWindow(), nullptr);
    EXPECT_FALSE(IsWindow(first));
    translator.OnTouchUp(away);

    // The release deletes it too; the next touch-down makes a new one.
    CFinger second(100, 100, 3000);
    translator.OnTouchDown(second);
    ASSERT_NE(translator.GetFeedbackWindow(), nullptr);
    translator.OnTouchUp(second);
    EXPECT_EQ(translator.GetFeedbackWindow(), nullptr);

    // Without press-and-hold there is no cue.
    target.SetTouchHoldEnabled(false);
    CFinger plain(100, 100, 6000);
    translator.OnTouchDown(plain);
    EXPECT_EQ(translator.GetFeedbackWindow(), nullptr);
    translator.OnTouchUp(plain);
    SetTouchSettings({std::nullopt, 0u});
    target.SetTouchHoldEnabled(true);
    CFinger switchedOff(100, 100, 9000);
    translator.OnTouchDown(switchedOff);
    EXPECT_EQ(translator.GetFeedbackWindow(), nullptr);
    translator.OnTouchCancel(switchedOff);
}

} // namespace
