// Tooltips over light widgets on the memory backend, with the layer's tooltip control:
// three widgets sharing one tip show their own texts, leaving hides the tip, a pressed
// button hides it unless it shows on click, a parameter's tip follows the value while
// shown, and creating the tooltip again keeps its areas. The tip shows after the
// pointer rests, so these tests wait (with a generous deadline) for it to appear.

#include "../LightWidgetHostFixture.h"
#include "gui/widgets/Tooltip.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/capture/gestures/CaptureText.h"
#include "datamodel/controls/ParamTextViewer.h"
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
using namespace Orvel::Tests::LightWidgetTests;
using Orvel::DataModel::CCaptureText;
using Orvel::GUI::Widgets::CTooltip;
using Orvel::GUI::Widgets::CTooltipBase;
namespace W = Orvel::WinUi;

class TooltipTest : public LightWidgetHostTest
{
public:
    void SetUp() override
    {
        LightWidgetHostTest::SetUp();
        root.AddChild(&c, 0, nullptr);
    }
    // Pumps until the tip is shown (or hidden); false when the deadline passes first.
    static bool WaitShown(W::HWND tip, bool shown)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline)
        {
            Pump();
            if ((W::IsWindowVisible(tip) != W::FALSE) == shown)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static std::string TipText(W::HWND tip)
    {
        char text[256] = {};
        W::GetWindowTextA(tip, text, int(sizeof text));
        return text;
    }
    // Hovers a client point of the host and waits for the tip; its text then.
    static std::string HoverAndRead(W::HWND tip, int x, int y)
    {
        MoveTo(x, y);
        MoveTo(x + 1, y + 1); // a rest starts after the last move
        if (!WaitShown(tip, true))
            return "(not shown)";
        return TipText(tip);
    }

    CBox c{"C", &log, {200, 10, 50, 50}};
};

TEST_F(TooltipTest, WidgetsSharingOneTipShowTheirOwnTextsAndLeavingHidesIt)
{
    CTooltip tooltip(0);
    tooltip.GetText().SetValue("default text");
    ASSERT_TRUE(tooltip.AddArea(a, new CCaptureText("alpha"), true));
    ASSERT_TRUE(tooltip.AddArea(b, new CCaptureText("beta\nsecond line"), true));
    ASSERT_TRUE(tooltip.CreateInLightWidget(c)); // c gets the default text
    EXPECT_EQ(tooltip.GetAreaCount(), 3u);
    W::HWND tip = tooltip.GetTooltipWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(W::IsWindowVisible(tip));
    EXPECT_EQ(W::GetWindowLongPtrA(tip, W::GWL_STYLE) & 0xFF, 0x03);

    struct Step
    {
        int x, y;
        const char* text;
    };
    const Step steps[] = {{20, 20, "alpha"}, {110, 20, "beta\nsecond line"}, {210, 20, "default text"},
                          {30, 30, "alpha"}};
    for (const Step& step : steps)
    {
        EXPECT_EQ(HoverAndRead(tip, step.x, step.y), step.text) << step.x;
        // Below-right of the pointer.
        W::RECT where{};
        W::GetWindowRect(tip, &where);
        EXPECT_GT(where.left, 100 + step.x);
        EXPECT_GT(where.top, 100 + step.y);
    }
    // Two lines are taller than one.
    W::RECT one{}, two{};
    W::GetWindowRect(tip, &one);
    HoverAndRead(tip, 120, 30);
    W::GetWindowRect(tip, &two);
    EXPECT_GT(two.bottom - two.top, one.bottom - one.top);

    MoveTo(70, 100); // onto the root box, outside every area
    EXPECT_TRUE(WaitShown(tip, false));
    EXPECT_FALSE(W::IsWindowVisible(tip));
}

TEST_F(TooltipTest, ALongLineWrapsAtTheMaximumWidthWhileShown)
{
    CTooltip tooltip(0);
    tooltip.GetText().SetValue("one two three four five six");
    ASSERT_TRUE(tooltip.CreateInLightWidget(a));
    W::HWND tip = tooltip.GetTooltipWindow();
    ASSERT_EQ(HoverAndRead(tip, 20, 20), "one two three four five six");
    W::RECT wide{};
    W::GetWindowRect(tip, &wide);
    EXPECT_EQ(W::SendMessageA(tip, W::TTM_SETMAXTIPWIDTH, 0, 60), 4096);
    tooltip.GetText().SetValue("one two three four five six seven"); // re-laid out at once
    Pump();
    ASSERT_TRUE(W::IsWindowVisible(tip));
    W::RECT narrow{};
    W::GetWindowRect(tip, &narrow);
    EXPECT_LT(narrow.right - narrow.left, wide.right - wide.left);
    EXPECT_GE(narrow.bottom - narrow.top, 3 * (wide.bottom - wide.top) / 2);
}

TEST_F(TooltipTest, AWindowAreaShowsTheDefaultTextAndFollowsIt)
{
    CTooltip tooltip(0);
    tooltip.GetText().SetValue("window tip");
    ASSERT_TRUE(tooltip.CreateInHost(window));
    W::HWND tip = tooltip.GetTooltipWindow();
    ASSERT_EQ(HoverAndRead(tip, 380, 280), "window tip"); // beside the light-widget host
    tooltip.GetText().SetValue("changed");
    Pump();
    EXPECT_TRUE(W::IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip), "changed");
}

TEST_F(TooltipTest, APressedButtonHidesTheTipUnlessItShowsOnClick)
{
    for (bool showOnClick : {false, true})
    {
        CTooltip tooltip(1);
        tooltip.GetText().SetValue("tip");
        tooltip.SetShowOnClick(showOnClick);
        ASSERT_TRUE(tooltip.CreateInLightWidget(a));
        W::HWND tip = tooltip.GetTooltipWindow();
        EXPECT_EQ(W::GetWindowLongPtrA(tip, W::GWL_STYLE) & 0xFF, 0x43); // the balloon
        ASSERT_EQ(HoverAndRead(tip, 20, 20), "tip");
        W::Testing::PressButton(0);
        Pump();
        EXPECT_EQ(W::IsWindowVisible(tip) != W::FALSE, showOnClick) << showOnClick;
        W::Testing::ReleaseButton(0);
        Pump();
        EXPECT_EQ(W::IsWindowVisible(tip) != W::FALSE, showOnClick) << showOnClick;
        MoveTo(70, 100);
        EXPECT_TRUE(WaitShown(tip, false));
    }
}

TEST_F(TooltipTest, AParameterTipFollowsTheValueWhileShown)
{
    Orvel::DataModel::Objects::CCaptureParam gain;
    gain.GetWritableInfo().CopyFrom(Orvel::DataModel::Objects::CParamInfo(2, 0.0, 10.0, 1.0, "Gain"));
    gain.SetValue(1.5);
    auto* text = new Orvel::DataModel::Controls::CParamTextViewer(&gain, nullptr);
    text->GetConverter().SetTemplate("{value} dB");
    CTooltipBase tooltip(nullptr, 0, false);
    tooltip.AddArea(b, text, true);
    ASSERT_TRUE(tooltip.CreateInLightWidget(b));
    W::HWND tip = tooltip.GetTooltipWindow();
    ASSERT_EQ(HoverAndRead(tip, 120, 20), "1.5 dB");
    gain.SetValue(7.5);
    Pump();
    EXPECT_TRUE(W::IsWindowVisible(tip));
    EXPECT_EQ(TipText(tip), "7.5 dB");
}

TEST_F(TooltipTest, CreatingAgainReplacesTheNativeTipAndKeepsTheAreas)
{
    CTooltip tooltip(0);
    tooltip.AddArea(a, new CCaptureText("alpha"), true);
    tooltip.AddArea(b, new CCaptureText("beta"), true);
    ASSERT_TRUE(tooltip.CreateInLightWidget(a));
    W::HWND first = tooltip.GetTooltipWindow();
    ASSERT_TRUE(tooltip.CreateInLightWidget(a));
    W::HWND second = tooltip.GetTooltipWindow();
    EXPECT_FALSE(W::IsWindow(first));
    EXPECT_TRUE(W::IsWindow(second));
    EXPECT_EQ(tooltip.GetAreaCount(), 2u);
    EXPECT_EQ(HoverAndRead(second, 110, 20), "beta");
    // A native tip destroyed by its owner leaves the areas for the next creation.
    tooltip.DestroyNative();
    EXPECT_EQ(tooltip.GetTooltipWindow(), nullptr);
    ASSERT_TRUE(tooltip.CreateInLightWidget(a));
    EXPECT_EQ(HoverAndRead(tooltip.GetTooltipWindow(), 20, 20), "alpha");
    // Without a host there is no tip.
    CBox loose{"loose", nullptr, {0, 0, 10, 10}};
    CTooltip orphan(0);
    EXPECT_FALSE(orphan.CreateInLightWidget(loose));
}

} // namespace
