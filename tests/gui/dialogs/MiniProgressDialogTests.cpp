// The mini progress dialog on the memory backend: its column with and without a
// Cancel button, Cancel and the close box running the command while Cancel leaves the
// window open, the fixed line width, and the ownership of the cancel command.

#include "../NativeWidgetFixtures.h"
#include "gui/dialogs/MiniProgressDialog.h"
#include "platform/winui/queue/testing.h"

#include "../../datamodel/CaptureTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::GUI::Dialogs::CMiniProgressDialog;
using Orvel::Tests::CCountingCommand;

// Counts its runs into `runs` and its deletion into `deleted`.
class CTrackedCommand : public Orvel::Core::ICommand
{
public:
    CTrackedCommand(int& runs, int& deleted) : m_runs(runs), m_deleted(deleted) {}
    ~CTrackedCommand() override { ++m_deleted; }
    void Execute() override { ++m_runs; }

private:
    int& m_runs;
    int& m_deleted;
};

class MiniProgressDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Testing::UseMemoryBackend();
        owner.SetSize({800, 600});
        owner.SetPosition({100, 100});
        ASSERT_TRUE(owner.Create(HWND(nullptr)));
    }
    static void Pump() { Testing::PumpUntilIdle(LayerNowMs() + 2000); }
    static RECT ClientOf(HWND window)
    {
        RECT client{};
        GetClientRect(window, &client);
        return client;
    }

    CHostWindow owner;
};

TEST_F(MiniProgressDialogTest, CancelRunsTheCommandAndTheWindowStaysWhileTheCloseBoxRunsItAndCloses)
{
    int runs = 0, deleted = 0;
    {
        CMiniProgressDialog dialog;
        dialog.SetCancelCommand(new CTrackedCommand(runs, deleted), true);
        ASSERT_TRUE(dialog.Create(owner.GetHandle()));
        dialog.SetText("Scanning plug-ins");
        Pump();
        HWND button = dialog.GetCancelButton().GetNativeHandle();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(IsWindowVisible(button));
        EXPECT_EQ(owner.GetDefaultButtonManager().GetDefaultButton(), nullptr);
        EXPECT_EQ(dialog.GetDefaultButtonManager().GetDefaultButton(), &dialog.GetCancelButton());

        // A click on the button, as the user does it.
        RECT rectangle{};
        GetWindowRect(button, &rectangle);
        Testing::MoveMouse((rectangle.left + rectangle.right) / 2, (rectangle.top + rectangle.bottom) / 2);
        Testing::PressButton(0);
        Testing::ReleaseButton(0);
        Pump();
        EXPECT_EQ(runs, 1);
        EXPECT_NE(dialog.GetHandle(), nullptr);
        // Enter clicks the default button.
        Testing::KeyDown(VK_RETURN);
        Testing::KeyUp(VK_RETURN);
        Pump();
        EXPECT_EQ(runs, 2);
        EXPECT_NE(dialog.GetHandle(), nullptr);

        Testing::RequestClose(dialog.GetHandle());
        Pump();
        EXPECT_EQ(dialog.GetHandle(), nullptr);
        EXPECT_EQ(runs, 3);
    }
    EXPECT_EQ(runs, 3); // destroying the object is no cancel
    EXPECT_EQ(deleted, 1);
}

TEST_F(MiniProgressDialogTest, TheColumnHoldsTheLineAndTheButtonOnlyWithACommand)
{
    CCountingCommand cancel;
    for (bool cancellable : {false, true})
    {
        CMiniProgressDialog dialog;
        if (cancellable)
            dialog.SetCancelCommand(&cancel, false);
        dialog.SetText("Short");
        ASSERT_TRUE(dialog.Create(owner.GetHandle()));
        Pump();
        RECT client = ClientOf(dialog.GetHandle());
        EXPECT_EQ(client.right, 450 + 2 * 5) << cancellable;
        EXPECT_EQ(dialog.GetCancelButton().GetNativeHandle() != nullptr, cancellable);
        int lineHeight = dialog.GetCancelButton().GetNativeHandle() != nullptr ? 23 + 10 : 0;
        int oneLine = client.bottom - lineHeight;
        EXPECT_GT(oneLine, 10) << cancellable;

        // A longer text keeps the line's width.
        dialog.SetText(std::string(300, 'W').c_str());
        Pump();
        EXPECT_EQ(ClientOf(dialog.GetHandle()).right, 460) << cancellable;

        // Centred on the owner (800 x 600 at (100, 100)) and topmost.
        RECT window{};
        GetWindowRect(dialog.GetHandle(), &window);
        EXPECT_NEAR((window.left + window.right) / 2.0, 500.0, 1.0) << cancellable;
        EXPECT_NE(GetWindowLongPtrA(dialog.GetHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << cancellable;
        Testing::RequestClose(dialog.GetHandle());
        Pump();
    }
    EXPECT_EQ(cancel.GetCount(), 1); // only the cancellable dialog's close box ran it
}

TEST_F(MiniProgressDialogTest, ReplacingAnOwnedCommandDeletesItButSettingItAgainDoesNot)
{
    int runs = 0, firstDeleted = 0, secondDeleted = 0;
    auto* first = new CTrackedCommand(runs, firstDeleted);
    auto* second = new CTrackedCommand(runs, secondDeleted);
    {
        CMiniProgressDialog dialog;
        dialog.SetCancelCommand(first, true);
        dialog.SetCancelCommand(first, true);
        EXPECT_EQ(firstDeleted, 0);
        dialog.SetCancelCommand(second, true);
        EXPECT_EQ(firstDeleted, 1);
        EXPECT_EQ(secondDeleted, 0);
    }
    EXPECT_EQ(secondDeleted, 1);
    EXPECT_EQ(runs, 0);
}

} // namespace
