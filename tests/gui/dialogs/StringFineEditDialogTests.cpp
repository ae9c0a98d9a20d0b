// The string fine-edit dialog on the memory backend: it opens sized to its box with the
// text selected, holds one gesture on the string while its window exists, and closes
// on Enter, Escape and focus loss; a creation that fails ends the gesture at once.

#include "../MemoryHostFixture.h"
#include "gui/dialogs/StringFineEditDialog.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CGUISysStringFineEditDialog;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::Tests::CCountingCommand;

class FineEditDialogTest : public CMemoryHostTest
{
protected:
    // The dialog's owner is a bare window: no widget adapter.
    void SetUp() override
    {
        CreateHost({400, 300});
        string.GetWritableInfo().SetName("Preset name");
        string.GetCaptureEvent().Connect(&onCapture);
        string.GetReleaseEvent().Connect(&onRelease);
        string.GetValueChangedEvent().Connect(&onChange);
    }
    void TearDown() override
    {
        string.GetCaptureEvent().Disconnect(&onCapture);
        string.GetReleaseEvent().Disconnect(&onRelease);
        string.GetValueChangedEvent().Disconnect(&onChange);
    }
    // As the string viewer opens it: hidden, created, moved, topmost, shown.
    bool Open(CGUISysStringFineEditDialog& dialog)
    {
        dialog.SetVisible(false);
        if (!dialog.Create(host.GetHandle()))
            return false;
        dialog.SetPosition({150, 150});
        dialog.MakeTopMost();
        dialog.SetVisible(true);
        Pump();
        return true;
    }

    CCaptureString string{"old text"};
    std::vector<std::string> log;
    CCountingCommand onCapture{[this] { log.push_back("capture"); }};
    CCountingCommand onRelease{[this] { log.push_back("release"); }};
    CCountingCommand onChange{[this] { log.push_back(std::string("value ") + string.GetValue()); }};
};

TEST_F(FineEditDialogTest, OpensSizedToTheBoxWithTheWholeTextSelectedAndTheStringCaptured)
{
    CGUISysStringFineEditDialog dialog(string);
    dialog.SetEditWidth(120);
    ASSERT_TRUE(Open(dialog));
    char title[32] = {};
    GetWindowTextA(dialog.GetHandle(), title, sizeof title);
    EXPECT_STREQ(title, "Preset name");
    HWND edit = dialog.GetEditBox().GetNativeHandle();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, 8));
    RECT client{};
    GetClientRect(dialog.GetHandle(), &client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 23); // the box's natural height
    EXPECT_TRUE(string.IsCaptured());
}

TEST_F(FineEditDialogTest, EnterEscapeAndFocusLossCloseItAndEveryChangeFallsInsideTheGesture)
{
    enum class EClose
    {
        Enter,
        Escape,
        FocusToOwner
    };
    for (EClose close : {EClose::Enter, EClose::Escape, EClose::FocusToOwner})
    {
        string.SetValue("old text");
        log.clear();
        CGUISysStringFineEditDialog dialog(string);
        ASSERT_TRUE(Open(dialog));
        Testing::TypeText("new");
        Pump();
        switch (close)
        {
        case EClose::Enter:
            Press(VK_RETURN);
            break;
        case EClose::Escape:
            Press(VK_ESCAPE);
            break;
        case EClose::FocusToOwner:
            SetFocus(host.GetHandle());
            Pump();
            break;
        }
        EXPECT_EQ(dialog.GetHandle(), nullptr) << int(close);
        EXPECT_STREQ(string.GetValue(), "new") << int(close);
        EXPECT_FALSE(string.IsCaptured()) << int(close);
        // One gesture holds every change; whatever follows it changes nothing.
        ASSERT_GE(log.size(), 5u) << int(close);
        EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
                  (std::vector<std::string>{"capture", "value n", "value ne", "value new", "release"}))
            << int(close);
        for (std::size_t i = 5; i < log.size(); ++i)
            EXPECT_TRUE(log[i] == "capture" || log[i] == "release") << log[i];
    }
}

// A dialog whose window offers no content widget: its creation fails after the
// gesture began.
class CNoContentDialog : public CGUISysStringFineEditDialog
{
public:
    using CGUISysStringFineEditDialog::CGUISysStringFineEditDialog;
    IWidget* GetContent() override { return nullptr; }
};

TEST_F(FineEditDialogTest, ACreationThatFailsEndsTheGestureAtOnce)
{
    CNoContentDialog dialog(string);
    EXPECT_FALSE(dialog.Create(host.GetHandle()));
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    EXPECT_FALSE(string.IsCaptured());
    EXPECT_EQ(log, (std::vector<std::string>{"capture", "release"}));
}

// A dialog whose queued work runs on its owner window's queue, which outlives it (as
// with a window whose invoker is shared): discarding the dialog window's own queue
// cannot withdraw a close posted there.
class COwnerQueuedDialog : public CGUISysStringFineEditDialog
{
public:
    COwnerQueuedDialog(Orvel::DataModel::Objects::ICaptureString& string, CWindow& owner)
        : CGUISysStringFineEditDialog(string), m_owner(owner)
    {
    }
    Orvel::System::IThreadInvoker& GetThreadInvoker() override { return m_owner.GetThreadInvoker(); }

private:
    CWindow& m_owner;
};

TEST_F(FineEditDialogTest, AFocusLossQueuesTheCloseAndADialogDeletedMeanwhileIsNotTouched)
{
    for (bool deleteFirst : {false, true})
    {
        auto dialog = std::make_unique<COwnerQueuedDialog>(string, host);
        ASSERT_TRUE(Open(*dialog));
        const HWND window = dialog->GetHandle();
        // The dialog window loses the focus while its box still has it: the close waits
        // in the queue.
        SendMessageW(window, WM_KILLFOCUS, 0, 0);
        ASSERT_TRUE(IsWindow(window)) << deleteFirst;
        if (deleteFirst)
        {
            // As the text field does at the next click: the object goes before the queue runs.
            dialog.reset();
            EXPECT_FALSE(IsWindow(window));
            Pump(); // the queued close must not reach the deleted dialog (ASan)
        }
        else
        {
            Pump();
            EXPECT_FALSE(IsWindow(window)) << "the queued close ran";
            EXPECT_EQ(dialog->GetHandle(), nullptr);
        }
        EXPECT_FALSE(string.IsCaptured()) << deleteFirst;
    }
}

} // namespace
