// The native check box on the memory backend: its default sizes under the text scale,
// the state that lives in the control, the order of toggle, handler and event on a
// click, and the parent's background behind the control.

#include "../NativeWidgetFixtures.h"
#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/CheckBoxBase.h"
#include "platform/winui/queue/testing.h"

#include "core/base/Command.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;

// Connected events refer to this object by pointer, so the tests disconnect it before it goes out
// of scope.
class CLambdaCommand : public Orvel::Core::ICommand
{
public:
    explicit CLambdaCommand(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

// The log is public so that a test's event command can write into the same list as the click
// handler; one list is what makes their order visible.
class CRecordingCheckBox : public Widgets::CCheckBoxBase
{
public:
    explicit CRecordingCheckBox(bool pushLike) : CCheckBoxBase(pushLike) {}
    std::vector<std::string> log;

protected:
    Orvel::Core::ICommand& GetClickHandler() override { return m_handler; }

private:
    // The handler captures this, so a box must stay at the address where it was built. It reads
    // the state when it runs, which shows whether the toggle came first.
    CLambdaCommand m_handler{[this]
                             { log.push_back(IsChecked() ? "handler checked" : "handler unchecked"); }};
};

class CheckBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be chosen before any window is created.
        Testing::UseMemoryBackend();
        host.SetSize({300, 200});
        // ClickAt and the screen coordinates in the tests rely on this position.
        host.SetPosition({100, 100});
        host.SetBackgroundColour({250, 250, 0});
        ASSERT_TRUE(host.Create(HWND(nullptr)));
        // The adapter is looked up by window handle, so the host must already exist.
        hostWidget = GetOrCreateWidgetAdapter(host.GetHandle());
        ASSERT_NE(hostWidget, nullptr);
    }
    // The text scale is global and would otherwise leak into the next test.
    void TearDown() override { SetTextScaleFactor(1.0); }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    // Takes coordinates relative to the host and adds its screen position of (100, 100).
    static void ClickAt(int x, int y)
    {
        Testing::MoveMouse(100 + x, 100 + y);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
    }

    CHostWindow host;
    CWidgetBase* hostWidget = nullptr;
};

TEST_F(CheckBoxTest, DefaultSizeFollowsTheTextScaleForPushLikeBoxesOnly)
{
    struct Case
    {
        bool pushLike;
        double scale;
        double width, height;
    };
    const Case cases[] = {
        {true, 1.25, 94, 29}, // 93.75 x 28.75 rounded half away from zero
        {true, 1.0, 75, 23},
        {true, 1.5, 113, 35}, // 112.5 x 34.5
        {false, 1.25, 13, 13},
    };
    for (const Case& c : cases)
    {
        // Set before the box is built, because the size is read before any window exists.
        SetTextScaleFactor(c.scale);
        CRecordingCheckBox box(c.pushLike);
        EXPECT_EQ(box.GetSize().width, c.width) << c.pushLike << " " << c.scale;
        EXPECT_EQ(box.GetSize().height, c.height) << c.pushLike << " " << c.scale;
        ASSERT_TRUE(box.Create(*hostWidget));
        auto style = DWORD(GetWindowLongPtrA(box.GetNativeHandle(), GWL_STYLE));
        EXPECT_EQ((style & BS_PUSHLIKE) != 0, c.pushLike);
        // The mask isolates the button type from flags such as BS_PUSHLIKE, so both kinds of box
        // must be automatic check boxes.
        EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_NE(style & WS_TABSTOP, 0u);
    }
}

TEST_F(CheckBoxTest, StateLivesInTheControlAndSettingItFiresNothing)
{
    CRecordingCheckBox box(false);
    int events = 0;
    CLambdaCommand counter([&] { ++events; });
    box.GetClickedEvent().Connect(&counter);
    // Without a window there is nowhere to keep the state, and creating the control later does not
    // bring it back.
    box.SetChecked(true); // no window: lost
    EXPECT_FALSE(box.IsChecked());
    ASSERT_TRUE(box.Create(*hostWidget));
    EXPECT_FALSE(box.IsChecked());
    box.SetChecked(true);
    EXPECT_TRUE(box.IsChecked());
    box.SetChecked(false);
    EXPECT_FALSE(box.IsChecked());
    Pump();
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(box.log.empty());
    // The command is declared after the box and destroyed before it, so it is unhooked while both
    // exist.
    box.GetClickedEvent().Disconnect(&counter);
}

TEST_F(CheckBoxTest, AClickTogglesThenRunsTheHandlerThenFiresTheEvent)
{
    CRecordingCheckBox box(true);
    box.SetPosition({20, 30});
    ASSERT_TRUE(box.Create(*hostWidget));
    box.SetText("Loud");
    EXPECT_EQ(box.GetText(), "Loud");
    CLambdaCommand recorder([&]
                            { box.log.push_back(box.IsChecked() ? "event checked" : "event unchecked"); });
    box.GetClickedEvent().Connect(&recorder);
    Pump();

    // The box covers x 20 to 95 and y 30 to 53 at its default size of 75 x 23, so (40, 40) hits
    // it.
    ClickAt(40, 40);
    ClickAt(40, 40);
    // A press inside and a release outside is no click.
    Testing::MoveMouse(140, 140);
    Testing::PressButton(0);
    // This is (190, 190) within the host: outside the box but still over the window.
    Testing::MoveMouse(290, 290);
    Testing::ReleaseButton(0);
    Pump();
    // The keyboard clicks too (Space on the focused control).
    SetFocus(box.GetNativeHandle());
    Testing::KeyDown(VK_SPACE);
    Testing::KeyUp(VK_SPACE);
    Pump();

    // Three clicks give six entries, two from the mouse and one from the keyboard. The abandoned
    // press adds none, and the state alternates checked, unchecked, checked.
    std::vector<std::string> expected{"handler checked", "event checked",   "handler unchecked",
                                      "event unchecked", "handler checked", "event checked"};
    EXPECT_EQ(box.log, expected);
    box.GetClickedEvent().Disconnect(&recorder);
}

TEST_F(CheckBoxTest, ThePlainBoxShowsTheParentsBackgroundBesideTheBox)
{
    CRecordingCheckBox box(false);
    box.SetPosition({20, 30});
    box.SetSize({120, 20});
    ASSERT_TRUE(box.Create(*hostWidget));
    box.SetChecked(true);
    Pump();
    std::uint32_t beside = 0;
    std::uint32_t inBox = 0;
    // This point is 100 pixels into a control 120 wide, well to the right of the box, which is
    // drawn at the left edge. The second point, 6 across and 10 down, falls within the box.
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 20 + 100, 30 + 2, &beside));
    ASSERT_TRUE(Testing::ReadPixel(host.GetHandle(), 20 + 6, 30 + 10, &inBox));
    // The mask drops the top byte. The host's colour 250, 250, 0 is FA, FA, 00 in hexadecimal.
    EXPECT_EQ(beside & 0xFFFFFF, 0xFAFA00u); // the host's background, painted by the parent
    EXPECT_NE(inBox & 0xFFFFFF, 0xFAFA00u);  // the box and its check mark
}

} // namespace
