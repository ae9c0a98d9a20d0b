// The drop-down list on the memory backend: the selection-changed event fires for the
// user's choices (open list with the mouse, closed list with the arrow keys) and for
// nothing else.

#include "../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/DropDownList.h"
#include "platform/winui/queue/testing.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

class CListCountingCommand : public Orvel::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

// A list whose handler writes down every notification, in order.
class CRecordingDropDownList : public Widgets::CDropDownListWidgetBase
{
public:
    std::string calls;

protected:
    Widgets::IDropDownListEventsHandler* GetEventsHandler() override { return &m_handler; }

private:
    struct SHandler : public Widgets::IDropDownListEventsHandler
    {
        explicit SHandler(std::string& calls) : calls(calls) {}
        void OnSelectionEnd() override { calls += "end "; }
        void OnSelectionChanged(int index) override { calls += "changed " + std::to_string(index) + " "; }
        void OnSelectionCancel() override { calls += "cancel "; }
        void OnDropDown() override { calls += "open "; }
        void OnCloseUp() override { calls += "close "; }
        std::string& calls;
    };
    SHandler m_handler{calls};
};

class DropDownListTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        host.SetSize({300, 300});
        host.SetPosition({100, 100});
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        hostWidget = GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
        list.SetPosition({20, 30});
        ASSERT_TRUE(list.Create(*hostWidget));
        for (const char* item : {"44100", "48000", "96000"})
            list.AddItem(item);
        list.GetSelectionChangedEvent().Connect(&changes);
        Pump();
    }
    void TearDown() override { list.GetSelectionChangedEvent().Disconnect(&changes); }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    static void ClickScreen(int x, int y)
    {
        Testing::MoveMouse(x, y);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }
    void OpenList()
    {
        ClickScreen(100 + 30, 100 + 40);
        ASSERT_TRUE(SendMessageA(list.GetNativeHandle(), CB_GETDROPPEDSTATE, 0, 0));
    }
    // Screen point of item n of the open list, which hangs below the control.
    static POINT ItemPoint(int n) { return {100 + 40, 100 + 30 + 23 + 1 + n * 18 + 9}; }

    CHostWindow host;
    CWidgetBase* hostWidget = nullptr;
    Widgets::CDropDownList list;
    CListCountingCommand changes;
};

TEST_F(DropDownListTest, ItemsAndSelectionFromCodeFireNothing)
{
    EXPECT_EQ(list.GetSize().width, 75);
    EXPECT_EQ(list.GetSize().height, 23);
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    list.SetSelectedIndex(1);
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    list.RemoveAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetSelectedIndex(), -1);
    EXPECT_EQ(list.AddItem("only"), 0);
    Pump();
    EXPECT_EQ(changes.count, 0);
}

TEST_F(DropDownListTest, UserChoicesFireOnceEachAndAbandonedListsNothing)
{
    struct Step
    {
        const char* what;
        std::function<void(DropDownListTest&)> act;
        int selected;
        int changes;
    };
    const Step steps[] = {
        {"open and choose with the mouse",
         [](DropDownListTest& t)
         {
             t.OpenList();
             POINT p = ItemPoint(2);
             ClickScreen(p.x, p.y);
         },
         2, 1},
        {"open and press outside",
         [](DropDownListTest& t)
         {
             t.OpenList();
             ClickScreen(100 + 250, 100 + 250);
         },
         2, 1},
        {"open and escape",
         [](DropDownListTest& t)
         {
             t.OpenList();
             Testing::KeyDown(VK_ESCAPE);
             Pump();
         },
         2, 1},
        {"open, and the keyboard goes to another program",
         [](DropDownListTest& t)
         {
             t.OpenList();
             Testing::KeyboardToAnotherProgram();
             Pump();
         },
         2, 1},
        {"arrow up on the closed list",
         [](DropDownListTest&)
         {
             Testing::KeyDown(VK_UP);
             Pump();
         },
         1, 2},
        {"arrow up again",
         [](DropDownListTest&)
         {
             Testing::KeyDown(VK_UP);
             Pump();
         },
         0, 3},
        {"arrow up at the first item",
         [](DropDownListTest&)
         {
             Testing::KeyDown(VK_UP);
             Pump();
         },
         0, 3},
        {"open, arrow down and enter",
         [](DropDownListTest& t)
         {
             t.OpenList();
             Testing::KeyDown(VK_DOWN);
             Testing::KeyDown(VK_RETURN);
             Pump();
         },
         1, 4},
    };
    for (const Step& step : steps)
    {
        step.act(*this);
        EXPECT_FALSE(SendMessageA(list.GetNativeHandle(), CB_GETDROPPEDSTATE, 0, 0)) << step.what;
        EXPECT_EQ(list.GetSelectedIndex(), step.selected) << step.what;
        EXPECT_EQ(changes.count, step.changes) << step.what;
    }
}

// The handler hears the list open and close around the choice or the cancel.
TEST_F(DropDownListTest, TheHandlerHearsTheListOpenAndCloseAroundEachOutcome)
{
    CRecordingDropDownList recorded;
    recorded.SetPosition({150, 30});
    ASSERT_TRUE(recorded.Create(*hostWidget));
    for (const char* item : {"a", "b", "c"})
        recorded.AddItem(item);
    Pump();
    const auto open = [&recorded]
    {
        ClickScreen(100 + 160, 100 + 40);
        ASSERT_TRUE(SendMessageA(recorded.GetNativeHandle(), CB_GETDROPPEDSTATE, 0, 0));
    };

    open();
    const POINT item = ItemPoint(1);
    ClickScreen(item.x + 130, item.y);
    EXPECT_EQ(recorded.calls, "open end changed 1 close ");

    recorded.calls.clear();
    open();
    Testing::KeyDown(VK_ESCAPE);
    Pump();
    EXPECT_EQ(recorded.calls, "open cancel close ");
}

} // namespace
