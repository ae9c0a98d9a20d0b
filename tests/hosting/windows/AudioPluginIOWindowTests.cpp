// The audio I/O window of a hosted plug-in on the memory backend, run modally
// over a host window: the count lists and their items, rows shown per count,
// channel menus filled from the map without writing it, choices stored in the
// map, the ways the window ends (keys and close box included), and rows that
// continue in a second column past 420 pixels.

#include "tests/gui/MemoryHostFixture.h"
#include "tests/hosting/windows/AudioPluginIOWindowCases.h"

namespace
{
using namespace Orvel::Tests::IOWindow;

class AudioPluginIOWindow : public Orvel::Tests::WidgetTests::CMemoryHostTest
{
};

TEST_F(AudioPluginIOWindow, AutomaticMapShowsTheCountsHidesTheRowsAndFillsWithoutWriting)
{
    SIOWindowCases::AutomaticMapThenTwoInputs(host);
}

TEST_F(AudioPluginIOWindow, OkAndReturnConfirmCancelEscapeAndTheCloseBoxDoNot)
{
    SIOWindowCases::EndingsAnswerOnlyOkAsConfirmed(host, true);
}

TEST_F(AudioPluginIOWindow, ChosenChannelsAreStoredAndMissingChannelsShowNone)
{
    CTestProcessor processor(2, 2);
    CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetInputMapping(1, 7); // beyond the host's channels
    map.SetOutputsCount(1);
    CAudioPluginIOWindow window(map, &processor, 3, 0);
    int shownBeyond = -1;
    std::vector<std::string> outputItems;
    EXPECT_TRUE(RunIOWindow(host, window,
                            [&](CAudioPluginIOWindow& w)
                            {
                                shownBeyond = w.GetInputChannelMenu(1).GetSelectedIndex();
                                outputItems = ListItems(w.GetOutputChannelMenu(0));
                                // Input 0 from Channel 1 up to "None", input 1 down to Channel 1.
                                w.GetInputChannelMenu(0).SetFocus(true);
                                PressIOKey(VK_UP);
                                w.GetInputChannelMenu(1).SetFocus(true);
                                PressIOKey(VK_DOWN);
                                ClickIOWidget(w.GetMuteCheckBox()->GetNativeHandle());
                                w.GetOkButton().Click();
                            }));
    EXPECT_EQ(shownBeyond, 0) << "a channel beyond the host's shows None";
    EXPECT_EQ(outputItems, (std::vector<std::string>{"None"})) << "no host outputs: None only";
    EXPECT_EQ(map.GetInputMapping(0), -1);
    EXPECT_EQ(map.GetInputMapping(1), 0);
    EXPECT_TRUE(map.GetMuteUnusedChannels());
    EXPECT_EQ(map.GetOutputMapping(0), 0) << "untouched menus write nothing";
}

TEST_F(AudioPluginIOWindow, RowsPast420PixelsContinueInASecondColumn)
{
    SIOWindowCases::RowsPast420PixelsContinueInASecondColumn(host);
}

} // namespace
