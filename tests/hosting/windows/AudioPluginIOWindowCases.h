/*
 * Drives the audio I/O window of a plug-in from inside its own modal loop and checks what it shows
 * and what it writes to the channel map. Each case builds a processor, a map and a window, then
 * gives RunIOWindow a function that reads lists and rows, makes an edit and ends the window.
 * Results are collected in locals of the case and checked after the loop has returned. The
 * function has to end the window itself, because RunIOWindow returns only when the modal run is
 * over.
 */
#pragma once

// The cases of the audio I/O window that both backends run: the window runs
// modally over a host window and each case drives it from inside its loop.

#include "tests/gui/NativeWidgetFixtures.h"
#include "tests/pluginhost/TestProcessor.h"

#include "gui/layout/LayoutCell.h"
#include "gui/widgets/ParamCheckBox.h"
#include "gui/widgets/ParamDropDownList.h"
#include "hosting/windows/AudioPluginIOWindow.h"
#include "platform/winui/queue/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Orvel::Tests::IOWindow
{
using namespace Orvel;
using namespace Orvel::WinUi;
using Audio::DSP::CProcessorIOMap;
using Audio::Hosting::CAudioPluginIOWindow;
using Orvel::Tests::CTestProcessor;

// Wraps a function as a command, so that a lambda can be posted to a window's thread invoker.
class CIORun : public Core::ICommand
{
public:
    explicit CIORun(std::function<void()> action) : m_action(std::move(action)) {}
    void Execute() override { m_action(); }

private:
    std::function<void()> m_action;
};

inline std::vector<std::string> ListItems(GUI::Widgets::CDropDownListWidgetBase& list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        // CB_GETLBTEXT is not told the size of the buffer, so this holds for items of up to 63
        // characters and the closing zero. "Automatic (2)" takes 13.
        char text[64] = {};
        SendMessageA(list.GetNativeHandle(), CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        items.emplace_back(text);
    }
    return items;
}

inline void PressIOKey(int key)
{
    Testing::KeyDown(key);
    Testing::KeyUp(key);
    // Handles the queued input before returning, for at most 2 seconds, so that the caller can
    // check the effect of the key at once.
    Testing::PumpUntilIdle(LayerNowMs() + 2000);
}

inline void ClickIOWidget(HWND widget)
{
    RECT rect{};
    GetWindowRect(widget, &rect);
    // The rectangle is in screen coordinates, and the middle of it is clicked.
    Testing::MoveMouse((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    Testing::PressButton(0);
    Testing::ReleaseButton(0);
    Testing::PumpUntilIdle(LayerNowMs() + 2000);
}

inline bool Shown(Layout::ILayoutCell* cell)
{
    // A null cell counts as not shown, so a caller can pass on a label or row without checking it
    // first.
    return cell != nullptr && cell->IsDisplayed();
}

// Runs the window modally over `owner`; `inside` runs within its loop.
inline bool RunIOWindow(GUI::CWindow& owner, CAudioPluginIOWindow& window, std::function<void(CAudioPluginIOWindow&)> inside)
{
    // Posted before RunModal, which blocks; the command then runs once the modal loop handles it.
    // `inside` is captured by copy, the window by reference, which holds because the window
    // outlives the run.
    owner.GetThreadInvoker().Post(new CIORun([&window, inside] { inside(window); }), true);
    window.SetTitle("Gain Audio I/O");
    return window.RunModal(owner.GetHandle());
}

// The cases that both backends run.
struct SIOWindowCases
{
    static void AutomaticMapThenTwoInputs(GUI::CWindow& owner)
    {
        CTestProcessor processor(2, 2);
        CProcessorIOMap map;
        CAudioPluginIOWindow window(map, &processor, 2, 2);
        std::vector<std::string> inputs, outputs, channelItems;
        // The starting values are the opposite of the expected ones, so the checks fail if the
        // function in the loop never ran.
        int selectedCount = -1;
        bool titleShownAtFirst = true, rowShownAtFirst = true, rowsShownAfter = false;
        std::vector<int> selected;
        CProcessorIOMap mapBeforeChoice;
        EXPECT_FALSE(RunIOWindow(owner, window,
                                 [&](CAudioPluginIOWindow& w)
                                 {
                                     inputs = ListItems(*w.GetInputsCountList());
                                     outputs = ListItems(*w.GetOutputsCountList());
                                     selectedCount = w.GetInputsCountList()->GetSelectedIndex();
                                     titleShownAtFirst = Shown(w.GetInputChannelsLabel());
                                     rowShownAtFirst = Shown(w.GetInputRow(0));
                                     // Choosing "2 Inputs".
                                     w.GetInputsCountParam().SetValue(2.0);
                                     rowsShownAfter = Shown(w.GetInputChannelsLabel()) &&
                                                      Shown(w.GetInputRow(0)) && Shown(w.GetInputRow(1));
                                     channelItems = ListItems(w.GetInputChannelMenu(1));
                                     selected = {w.GetInputChannelMenu(0).GetSelectedIndex(),
                                                 w.GetInputChannelMenu(1).GetSelectedIndex()};
                                     // Copied before the window ends, to hold the map as the count
                                     // change alone left it.
                                     mapBeforeChoice = map;
                                     w.GetCancelButton().Click();
                                 }));
        // Item 0 is the automatic choice with the processor's count in brackets, so a count of n
        // stands at index n + 1.
        EXPECT_EQ(inputs, (std::vector<std::string>{"Automatic (2)", "0 Inputs", "1 Input", "2 Inputs"}));
        EXPECT_EQ(outputs, (std::vector<std::string>{"Automatic (2)", "0 Outputs", "1 Output", "2 Outputs"}));
        EXPECT_EQ(selectedCount, 0);
        EXPECT_FALSE(titleShownAtFirst);
        EXPECT_FALSE(rowShownAtFirst);
        EXPECT_TRUE(rowsShownAfter);
        EXPECT_EQ(channelItems, (std::vector<std::string>{"None", "Channel 1", "Channel 2"}));
        // Item 0 is "None", so the index is the mapped channel plus 1: channels 0 and 1 select
        // items 1 and 2.
        EXPECT_EQ(selected, (std::vector<int>{1, 2}));
        // The refill after the count change wrote nothing: the map is the identity of the count.
        EXPECT_EQ(mapBeforeChoice.GetInputMapping(0), 0);
        EXPECT_EQ(mapBeforeChoice.GetInputMapping(1), 1);
        // Cancel keeps the edits in the caller's copy, which the caller discards.
        EXPECT_EQ(map.GetInputsCount(), 2);
    }

    // Each ending gets a fresh map and window. `withKeys` adds the endings that depend on injected
    // keys or a close request, for callers whose backend can deliver them.
    static void EndingsAnswerOnlyOkAsConfirmed(GUI::CWindow& owner, bool withKeys)
    {
        enum class EEnd
        {
            Ok,
            Return,
            Cancel,
            Escape,
            CloseBox
        };
        std::vector<EEnd> ends = {EEnd::Ok, EEnd::Cancel};
        if (withKeys)
            ends.insert(ends.end(), {EEnd::Return, EEnd::Escape, EEnd::CloseBox});
        for (EEnd end : ends)
        {
            SCOPED_TRACE(int(end));
            CTestProcessor processor(2, 2);
            CProcessorIOMap map;
            // Two outputs at the start make the edit to 0 visible in the map afterwards.
            map.SetOutputsCount(2);
            CAudioPluginIOWindow window(map, &processor, 4, 4);
            const bool confirmed = RunIOWindow(owner, window,
                                               [&](CAudioPluginIOWindow& w)
                                               {
                                                   // The edit comes before the ending in each round, so
                                                   // the check on the map covers confirmed and
                                                   // cancelled runs alike.
                                                   w.GetOutputsCountParam().SetValue(0.0);
                                                   switch (end)
                                                   {
                                                   case EEnd::Ok: w.GetOkButton().Click(); break;
                                                   case EEnd::Cancel: w.GetCancelButton().Click(); break;
                                                   case EEnd::Return: PressIOKey(VK_RETURN); break;
                                                   case EEnd::Escape: PressIOKey(VK_ESCAPE); break;
                                                   case EEnd::CloseBox: Testing::RequestClose(w.GetHandle()); break;
                                                   }
                                               });
            // Return counts as Ok; the other three endings answer false.
            EXPECT_EQ(confirmed, end == EEnd::Ok || end == EEnd::Return);
            EXPECT_FALSE(window.IsCreated());
            EXPECT_EQ(map.GetOutputsCount(), 0) << "edits stay in the copy whatever the ending";
            // A modal run disables its owner, which has to accept input again after every kind of
            // ending.
            EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
        }
    }

    static void RowsPast420PixelsContinueInASecondColumn(GUI::CWindow& owner)
    {
        CTestProcessor processor(32, 1);
        CProcessorIOMap map;
        map.SetInputsCount(32);
        CAudioPluginIOWindow window(map, &processor, 2, 2);
        std::vector<Core::C2DPoint> rows;
        Core::C2DSize client;
        EXPECT_TRUE(RunIOWindow(owner, window,
                                [&](CAudioPluginIOWindow& w)
                                {
                                    // Positions are read while the window is open, since the
                                    // widgets belong to it.
                                    for (int i = 0; i < w.GetInputChannelMenuCount(); ++i)
                                        rows.push_back(w.GetInputRow(i)->GetPosition());
                                    RECT rect{};
                                    GetClientRect(w.GetHandle(), &rect);
                                    client = {rect.right, rect.bottom};
                                    w.GetOkButton().Click();
                                }));
        ASSERT_EQ(rows.size(), 32u);
        int firstOfSecondColumn = -1;
        for (size_t i = 1; i < rows.size(); ++i)
        {
            // The first row further right than row 0 opens the second column. Up to there each row
            // has to lie below the one before it.
            if (rows[i].x > rows[0].x)
            {
                firstOfSecondColumn = static_cast<int>(i);
                break;
            }
            EXPECT_GT(rows[i].y, rows[i - 1].y) << i;
        }
        // Still -1 when there was only one column; the test has to stop here because the value is
        // used as an index below.
        ASSERT_GT(firstOfSecondColumn, 0) << "the rows never left the first column";
        EXPECT_EQ(rows[firstOfSecondColumn].y, rows[0].y) << "the second column starts at the top";
        // Measured from the top of the first row to the top of the last row in that column.
        EXPECT_LE(rows[firstOfSecondColumn - 1].y - rows[0].y, CAudioPluginIOWindow::kMaxRowsHeight);
        EXPECT_GE(rows[firstOfSecondColumn].x - rows[0].x, 140) << "a row is 140 pixels wide";
        // Two columns of 140 pixels, so the client area has to be wider than 280.
        EXPECT_GT(client.width, 2 * 140) << "the window takes the size of its content";
        EXPECT_LT(client.height, 420 + 300);
    }
};

} // namespace Orvel::Tests::IOWindow
