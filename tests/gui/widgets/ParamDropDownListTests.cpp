// The parameter drop-down list on the memory backend: items from the parameter's
// positions, the selection that follows the position, refills that never write, one
// gesture per choice (also for the arrow keys on the closed list), cancelled lists
// that change nothing, and hidden lists that do not repaint.

#include "../MemoryHostFixture.h"
#include "gui/widgets/ParamDropDownList.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CGUISysParamDropDownList;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CCountingCommand;

class ParamDropDownListTest : public CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CMemoryHostTest::SetUp();
        // Five steps: 0, 1, 2, 3, 4.
        param.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 4.0, 0.0, "Mode"));
        param.GetCaptureEvent().Connect(&captures);
        param.GetReleaseEvent().Connect(&releases);
        param.GetValueChangedEvent().Connect(&writes);
    }
    void TearDown() override
    {
        param.GetCaptureEvent().Disconnect(&captures);
        param.GetReleaseEvent().Disconnect(&releases);
        param.GetValueChangedEvent().Disconnect(&writes);
    }
    void CreateList(CGUISysParamDropDownList& list)
    {
        list.SetPosition({20, 30});
        list.GetTextViewer().GetConverter().SetTemplate("{value}");
        ASSERT_TRUE(list.Create(*hostWidget));
        Pump();
    }
    static std::vector<std::string> Items(CGUISysParamDropDownList& list)
    {
        std::vector<std::string> items;
        for (int i = 0; i < list.GetItemCount(); ++i)
        {
            char text[64] = {};
            SendMessageA(list.GetNativeHandle(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
            items.emplace_back(text);
        }
        return items;
    }
    static void ClickScreen(int x, int y)
    {
        Testing::MoveMouse(x, y);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }
    static void OpenList(CGUISysParamDropDownList& list)
    {
        ClickScreen(100 + 30, 100 + 40);
        ASSERT_TRUE(SendMessageA(list.GetNativeHandle(), CB_GETDROPPEDSTATE, 0, 0));
    }
    // Screen point of item n of the open list, which hangs below the control.
    static POINT ItemPoint(int n) { return {100 + 40, 100 + 30 + 23 + 1 + n * 18 + 9}; }

    CCaptureParam param;
    CCountingCommand captures, releases, writes;
};

TEST_F(ParamDropDownListTest, ItemsStandForThePositionsAndTheSelectionFollowsThePosition)
{
    CGUISysParamDropDownList list(&param, true);
    CreateList(list);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    list.GetParamControl().SetPositionsCount(-1); // continuous: the items stay
    EXPECT_EQ(list.GetItemCount(), 5);
    struct Case
    {
        double value; // of a real parameter over 0..1, so positions are free
        int item;
    };
    const Case cases[] = {{0.6, 2}, {0.63, 3}, {0.0, 0}, {1.0, 4}, {0.124, 0}, {0.125, 1}};
    CCaptureParam real;
    real.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.0, "Mix"));
    CGUISysParamDropDownList manual(&real, false);
    manual.SetPosition({150, 30});
    ASSERT_TRUE(manual.Create(*hostWidget));
    manual.InitStorage(5, 128);
    for (const char* text : {"off", "low", "mid", "high", "max"})
        manual.AddItem(text);
    for (const Case& c : cases)
    {
        real.SetValue(c.value);
        EXPECT_EQ(manual.GetSelectedIndex(), c.item) << c.value;
    }
    EXPECT_EQ(Items(manual), (std::vector<std::string>{"off", "low", "mid", "high", "max"}));
    EXPECT_EQ(writes.GetCount(), 0);
}

TEST_F(ParamDropDownListTest, OneStepGivesOneItemAndRefillsNeverWrite)
{
    CCaptureParam single;
    single.GetWritableInfo().CopyFrom(CParamInfo(1, 3.0, 3.0, 3.0, "Fixed"));
    CGUISysParamDropDownList one(&single, true);
    CreateList(one);
    EXPECT_EQ(Items(one), (std::vector<std::string>{"3"}));
    EXPECT_EQ(one.GetSelectedIndex(), 0);

    param.SetValue(3.0);
    writes.Reset();
    CGUISysParamDropDownList list(&param, true);
    list.SetPosition({150, 30});
    ASSERT_TRUE(list.Create(*hostWidget));
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    list.GetTextViewer().GetConverter().SetTemplate("mode {value}");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"mode 0", "mode 1", "mode 2", "mode 3", "mode 4"}));
    param.GetWritableInfo().CopyFrom(CParamInfo(1, 0.0, 2.0, 0.0, "Mode")); // fewer steps
    EXPECT_EQ(Items(list), (std::vector<std::string>{"mode 0", "mode 1", "mode 2"}));
    Pump();
    EXPECT_EQ(writes.GetCount(), 0);
    EXPECT_EQ(captures.GetCount(), 0);
    EXPECT_DOUBLE_EQ(param.GetValue(), 3.0);
}

TEST_F(ParamDropDownListTest, EveryChangeByTheUserIsOneGestureAndACancelChangesNothing)
{
    CGUISysParamDropDownList list(&param, true);
    CreateList(list);
    // Every write must happen inside a gesture of the parameter.
    int writesOutside = 0;
    CCountingCommand checkCaptured([&] { writesOutside += param.IsCaptured() ? 0 : 1; });
    param.GetValueChangedEvent().Connect(&checkCaptured);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        double value;
        int gestures;
    };
    const Step steps[] = {
        {"pick item 3 with the mouse",
         [&]
         {
             OpenList(list);
             POINT p = ItemPoint(3);
             ClickScreen(p.x, p.y);
         },
         3.0, 1},
        {"open and escape",
         [&]
         {
             OpenList(list);
             Press(VK_ESCAPE);
         },
         3.0, 1},
        {"open and press outside",
         [&]
         {
             OpenList(list);
             ClickScreen(100 + 250, 100 + 180);
         },
         3.0, 1},
        {"arrow up on the closed list", [&] { Press(VK_UP); }, 2.0, 2},
        {"arrow down on the closed list", [&] { Press(VK_DOWN); }, 3.0, 3},
    };
    for (const Step& step : steps)
    {
        step.act();
        EXPECT_DOUBLE_EQ(param.GetValue(), step.value) << step.what;
        EXPECT_EQ(captures.GetCount(), step.gestures) << step.what;
        EXPECT_EQ(releases.GetCount(), step.gestures) << step.what;
        EXPECT_FALSE(param.IsCaptured()) << step.what;
        EXPECT_EQ(list.GetSelectedIndex(), int(step.value)) << step.what;
    }
    EXPECT_EQ(writesOutside, 0);
    param.GetValueChangedEvent().Disconnect(&checkCaptured);
}

// Counts the paints that reach the list's control.
WNDPROC g_previousProc = nullptr;
int g_paints = 0;
LRESULT CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT)
        ++g_paints;
    return CallWindowProcA(g_previousProc, window, message, wParam, lParam);
}

TEST_F(ParamDropDownListTest, AHiddenListDoesNotRepaintUntilShown)
{
    CGUISysParamDropDownList list(&param, true);
    list.SetVisible(false);
    CreateList(list);
    g_paints = 0;
    g_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(list.GetNativeHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountPaints)));
    param.SetValue(2.0);
    param.SetValue(4.0);
    Pump();
    EXPECT_EQ(g_paints, 0);
    EXPECT_EQ(list.GetSelectedIndex(), 4);
    list.SetVisible(true);
    Pump();
    EXPECT_GT(g_paints, 0);
    SetWindowLongPtrA(list.GetNativeHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previousProc));
}

} // namespace
