// The native push button and the action button on the memory backend: the default
// look before and after creation and as the focus moves, Enter and clicks, and the
// action button following its action.

#include "../MemoryHostFixture.h"
#include "graphics/surface/Font.h"
#include "gui/widgets/ActionButton.h"

#include "../../datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CGUISysActionButton;
using Orvel::DataModel::Objects::CAction;
using Orvel::Tests::CCountingCommand;

class ButtonTest : public CMemoryHostTest
{
protected:
    void TearDown() override { SetTextScaleFactor(1.0); }
    static bool HasDefaultStyle(Widgets::CButton& button)
    {
        return (DWORD(GetWindowLongPtrA(button.GetNativeHandle(), GWL_STYLE)) & BS_DEFPUSHBUTTON) != 0;
    }
    // The notification as the parent reflects it, whatever the control's state.
    static void NotifyClicked(Widgets::CButton& button)
    {
        SendMessageW(button.GetNativeHandle(), kReflectedMessageBase + WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button.GetNativeHandle()));
    }
};

TEST_F(ButtonTest, DefaultSizeFollowsTheTextScale)
{
    struct Case
    {
        double scale;
        double width, height;
    };
    const Case cases[] = {{1.0, 75, 23}, {1.25, 94, 29}, {1.5, 113, 35}};
    for (const Case& c : cases)
    {
        SetTextScaleFactor(c.scale);
        Widgets::CButton button;
        EXPECT_EQ(button.GetSize().width, c.width) << c.scale;
        EXPECT_EQ(button.GetSize().height, c.height) << c.scale;
    }
}

TEST_F(ButtonTest, ADefaultChosenBeforeCreationShowsOnceTheButtonExists)
{
    Widgets::CButton button;
    button.SetCaption("OK");
    button.SetDefault(true);
    EXPECT_EQ(button.GetFont(), nullptr); // nothing chosen, no window yet
    ASSERT_TRUE(button.Create(*hostWidget));
    EXPECT_TRUE(HasDefaultStyle(button));
    EXPECT_EQ(DWORD(GetWindowLongPtrA(button.GetNativeHandle(), GWL_STYLE)) & WS_TABSTOP, WS_TABSTOP);
    char text[16] = {};
    GetWindowTextA(button.GetNativeHandle(), text, sizeof text);
    EXPECT_STREQ(text, "OK");
    // The control got the default system font, which GetFont reports back unchanged.
    const Orvel::Graphics::IFont* font = button.GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button.GetNativeHandle(), WM_GETFONT, 0, 0)),
              font->GetHandle());
    button.SetDefault(false);
    EXPECT_FALSE(HasDefaultStyle(button));
}

TEST_F(ButtonTest, TheDefaultLookFollowsTheFocusAndEnterClicksTheFocusedButtonOnce)
{
    Widgets::CButton ok, cancel;
    ok.SetPosition({10, 10});
    cancel.SetPosition({100, 10});
    ASSERT_TRUE(ok.Create(*hostWidget));
    ASSERT_TRUE(cancel.Create(*hostWidget));
    host.GetDefaultButtonManager().AddButton(&ok);
    host.GetDefaultButtonManager().AddButton(&cancel);
    std::vector<std::string> clicks;
    CCountingCommand okClicked([&] { clicks.push_back("ok"); });
    CCountingCommand cancelClicked([&] { clicks.push_back("cancel"); });
    ok.GetClickedEvent().Connect(&okClicked);
    cancel.GetClickedEvent().Connect(&cancelClicked);

    SetFocus(ok.GetNativeHandle());
    Pump();
    EXPECT_TRUE(HasDefaultStyle(ok));
    EXPECT_FALSE(HasDefaultStyle(cancel));
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), cancel.GetNativeHandle());
    EXPECT_FALSE(HasDefaultStyle(ok));
    EXPECT_TRUE(HasDefaultStyle(cancel));
    EXPECT_EQ(host.GetDefaultButtonManager().GetDefaultButton(), &cancel);

    Press(VK_RETURN);
    EXPECT_EQ(clicks, (std::vector<std::string>{"cancel"}));
    host.GetDefaultButtonManager().RemoveAllButtons();
}

TEST_F(ButtonTest, TheActionButtonRunsItsActionInOneGestureAndFollowsTheAction)
{
    std::vector<std::string> log;
    CAction action(new CCountingCommand([&] { log.push_back("run"); }), true);
    action.GetWritableActionInfo().SetName("Rescan");
    CGUISysActionButton button(&action);
    CCountingCommand capture([&] { log.push_back("capture"); });
    CCountingCommand release([&] { log.push_back("release"); });
    CCountingCommand clicked([&] { log.push_back("clicked"); });
    button.GetActionControl().GetCaptureEvent().Connect(&capture);
    button.GetActionControl().GetReleaseEvent().Connect(&release);
    button.GetClickedEvent().Connect(&clicked);
    EXPECT_EQ(button.GetCaption(), "Rescan");
    ASSERT_TRUE(button.Create(*hostWidget));

    SetFocus(button.GetNativeHandle());
    Press(VK_RETURN);
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "run", "release", "clicked"}));

    // Disabling the action disables the native button; a click that still arrives
    // runs nothing.
    action.SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(button.GetNativeHandle()));
    log.clear();
    NotifyClicked(button);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked"}));
    action.SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(button.GetNativeHandle()));

    // Unbound: the caption stays (unbinding fires nothing), a click only fires the
    // clicked event.
    button.GetActionControl().Disconnect();
    EXPECT_EQ(button.GetCaption(), "Rescan");
    CAction other;
    other.GetWritableActionInfo().SetName("Stop");
    button.GetActionControl().Connect(other);
    EXPECT_EQ(button.GetCaption(), "Stop");
    EXPECT_TRUE(IsWindowEnabled(button.GetNativeHandle()));
    button.GetActionControl().Disconnect();
    log.clear();
    NotifyClicked(button);
    EXPECT_EQ(log, (std::vector<std::string>{"clicked"}));
}

TEST_F(ButtonTest, ButtonsDestroyedWithTheirSkinLeaveTheWindowsDefaultButtonsBehind)
{
    // A skin build registers its action buttons with the window and marks one the
    // default; a reload destroys them while the window lives, then builds new ones.
    std::vector<std::string> runs;
    CAction apply(new CCountingCommand([&] { runs.push_back("apply"); }), true);
    CAction close(new CCountingCommand([&] { runs.push_back("close"); }), true);
    CDefaultButtonManager& buttons = host.GetDefaultButtonManager();
    auto build = [&](int x) {
        std::vector<std::unique_ptr<CGUISysActionButton>> skin;
        for (CAction* action : {&apply, &close})
        {
            skin.push_back(std::make_unique<CGUISysActionButton>(action));
            skin.back()->SetPosition({x, 10});
            x += 90;
            EXPECT_TRUE(skin.back()->Create(*hostWidget));
            buttons.AddButton(skin.back().get());
        }
        buttons.SetDefaultButton(skin.front().get());
        return skin;
    };
    auto skin = build(10);
    SetFocus(skin[1]->GetNativeHandle());
    Pump();
    EXPECT_EQ(buttons.GetDefaultButton(), skin[1].get());
    skin.clear();
    EXPECT_EQ(buttons.GetDefaultButton(), nullptr);
    Press(VK_RETURN); // on the window: no default to click
    EXPECT_TRUE(runs.empty());

    // A default from before the reload whose focus is gone: not even a look is kept.
    skin = build(20);
    EXPECT_TRUE(HasDefaultStyle(*skin[0]));
    SetFocus(skin[0]->GetNativeHandle());
    Pump();
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), skin[1]->GetNativeHandle());
    EXPECT_FALSE(HasDefaultStyle(*skin[0]));
    EXPECT_TRUE(HasDefaultStyle(*skin[1]));
    Press(VK_RETURN);
    EXPECT_EQ(runs, (std::vector<std::string>{"close"}));
    skin.erase(skin.begin()); // the other one goes first this time
    Press(VK_TAB);
    Press(VK_RETURN);
    EXPECT_EQ(runs, (std::vector<std::string>{"close", "close"}));
    skin.clear();
    Press(VK_TAB);
    Press(VK_RETURN);
    EXPECT_EQ(runs.size(), 2u);
    EXPECT_EQ(buttons.GetDefaultButton(), nullptr);
}

TEST_F(ButtonTest, AButtonGivenToAnotherWindowLeavesTheFirst)
{
    Widgets::CButton button;
    CDefaultButtonManager first;
    first.SetDefaultButton(&button);
    host.GetDefaultButtonManager().AddButton(&button);
    EXPECT_EQ(first.GetDefaultButton(), nullptr);
    host.GetDefaultButtonManager().SetDefaultButton(&button);
    EXPECT_EQ(host.GetDefaultButtonManager().GetDefaultButton(), &button);
}

} // namespace
