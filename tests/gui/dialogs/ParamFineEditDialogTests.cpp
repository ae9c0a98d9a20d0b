// The parameter fine-edit dialog on the memory backend: the window's whole life is one
// gesture on the control, Enter commits a typed value and closes, a text the
// parameter cannot take closes and changes nothing, Escape and focus loss close, the
// title is the parameter's display name, and the box follows the control's binding.

#include "../MemoryHostFixture.h"
#include "gui/dialogs/ParamFineEditDialog.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"
#include "datamodel/proxies/MTSharedMetadata.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Orvel::Tests::WidgetTests;
using namespace Orvel::GUI;
using namespace Orvel::WinUi;
using Orvel::DataModel::Controls::CParamControl;
using Orvel::DataModel::GUIWidgets::CGUISysParamFineEditDialog;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CMTSharedMetadata;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::DataModel::Objects::CStringInfo;
using Orvel::Tests::CCountingCommand;

class ParamFineEditDialogTest : public CMemoryHostTest
{
protected:
    void SetUp() override
    {
        CreateHost({400, 300});
        param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.3, "Drive"));
        param.SetValue(0.2);
        param.GetCaptureEvent().Connect(&onCapture);
        param.GetReleaseEvent().Connect(&onRelease);
        param.GetValueChangedEvent().Connect(&onChange);
        control.GetCaptureEvent().Connect(&onControlCapture);
        control.GetReleaseEvent().Connect(&onControlRelease);
    }
    void TearDown() override
    {
        param.GetCaptureEvent().Disconnect(&onCapture);
        param.GetReleaseEvent().Disconnect(&onRelease);
        param.GetValueChangedEvent().Disconnect(&onChange);
        control.GetCaptureEvent().Disconnect(&onControlCapture);
        control.GetReleaseEvent().Disconnect(&onControlRelease);
    }
    // As the knob opens it: hidden, created, moved, topmost, shown.
    bool Open(CGUISysParamFineEditDialog& dialog)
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
    std::string Title(CGUISysParamFineEditDialog& dialog)
    {
        char title[64] = {};
        GetWindowTextA(dialog.GetHandle(), title, sizeof title);
        return title;
    }
    // The gestures on the parameter that hold a value change: each is one undo step of a
    // plug-in model. A change outside any gesture counts as one step of its own.
    int StepsWithChanges() const
    {
        int steps = 0;
        bool open = false, changed = false;
        for (const std::string& entry : log)
        {
            if (entry == "capture")
                open = true, changed = false;
            else if (entry == "release")
                steps += changed ? 1 : 0, open = false, changed = false;
            else if (entry == "value")
                open ? void(changed = true) : void(++steps);
        }
        return steps;
    }

    CCaptureParam param;
    CParamControl control{&param};
    std::vector<std::string> log;
    CCountingCommand onCapture{[this] { log.push_back("capture"); }};
    CCountingCommand onRelease{[this] { log.push_back("release"); }};
    CCountingCommand onChange{[this] { log.push_back("value"); }};
    CCountingCommand onControlCapture, onControlRelease;
};

TEST_F(ParamFineEditDialogTest, OpensWithTheValueSelectedAndTheControlCapturedUntilItCloses)
{
    CGUISysParamFineEditDialog dialog(control);
    ASSERT_TRUE(Open(dialog));
    HWND edit = dialog.GetEditBox().GetNativeHandle();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), edit);
    std::string shown = dialog.GetEditBox().GetNativeText();
    EXPECT_EQ(shown.rfind("0.2", 0), 0u) << shown;
    EXPECT_EQ(SendMessageA(edit, EM_GETSEL, 0, 0), MAKELPARAM(0, int(shown.size())));
    RECT client{};
    GetClientRect(dialog.GetHandle(), &client);
    EXPECT_EQ(client.right, 110);
    EXPECT_TRUE(control.IsCaptured());
    EXPECT_TRUE(param.IsCaptured());
    EXPECT_EQ(onControlCapture.GetCount(), 1);
    dialog.DestroyNative();
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(onControlRelease.GetCount(), 1);
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.2);
}

TEST_F(ParamFineEditDialogTest, EachWayOfClosingKeepsWhatWasCommittedInOneUndoStep)
{
    enum class EClose
    {
        Enter,
        Escape,
        FocusToOwner
    };
    struct Case
    {
        const char* typed;
        EClose close;
        double value; // after closing
        int steps;
    };
    const Case cases[] = {
        {"0.5", EClose::Enter, 0.5, 1},
        {"0.75", EClose::FocusToOwner, 0.75, 1},
        {"loud", EClose::Enter, 0.2, 0},
        {"", EClose::Enter, 0.2, 0},
        {"7", EClose::Enter, 1.0, 1}, // clamped by the parameter
        {"0.5", EClose::Escape, 0.2, 0},
    };
    for (const Case& c : cases)
    {
        param.SetValue(0.2);
        log.clear();
        CGUISysParamFineEditDialog dialog(control);
        ASSERT_TRUE(Open(dialog));
        SendMessageA(dialog.GetEditBox().GetNativeHandle(), WM_SETTEXT, 0, LPARAM(""));
        Testing::TypeText(c.typed);
        Pump();
        switch (c.close)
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
        EXPECT_EQ(dialog.GetHandle(), nullptr) << c.typed;
        EXPECT_DOUBLE_EQ(param.GetValue(), c.value) << c.typed;
        EXPECT_FALSE(param.IsCaptured()) << c.typed;
        EXPECT_FALSE(control.IsCaptured()) << c.typed;
        EXPECT_EQ(StepsWithChanges(), c.steps) << c.typed;
    }
}

TEST_F(ParamFineEditDialogTest, TheTitleIsTheDisplayNameOrTheParameterName)
{
    {
        CGUISysParamFineEditDialog dialog(control);
        ASSERT_TRUE(Open(dialog));
        EXPECT_EQ(Title(dialog), "Drive");
    }
    auto* metadata = new CMTSharedMetadata();
    metadata->AddWritableString("display_name", CStringInfo("Display Name", "", "Input drive"));
    param.GetWritableInfo().AttachUserData(metadata, true);
    control.UpdatePositionsCount();
    CGUISysParamFineEditDialog dialog(control);
    ASSERT_TRUE(Open(dialog));
    EXPECT_EQ(Title(dialog), "Input drive");
}

TEST_F(ParamFineEditDialogTest, TheBoxFollowsTheControlsBindingAndAnUnboundBoxSetsNothing)
{
    CParamControl unbound;
    CGUISysParamFineEditDialog dialog(unbound);
    ASSERT_TRUE(Open(dialog));
    EXPECT_STREQ(dialog.GetEditBox().GetNativeText(), "");
    Testing::TypeText("0.9");
    Pump();
    SetFocus(host.GetHandle());
    Pump();
    EXPECT_DOUBLE_EQ(param.GetValue(), 0.2);
    EXPECT_TRUE(log.empty());

    // A binding change reaches the box through the control's binding event.
    unbound.Bind(&param);
    dynamic_cast<Orvel::Core::INotify&>(unbound.GetSecondaryChangedEvent()).Notify();
    EXPECT_EQ(dialog.GetEditBox().GetParamTextControl().GetControlledParam(), &param);
    unbound.Bind(nullptr);
    dynamic_cast<Orvel::Core::INotify&>(unbound.GetSecondaryChangedEvent()).Notify();
    EXPECT_EQ(dialog.GetEditBox().GetParamTextControl().GetControlledParam(), nullptr);

    // The control's own binding changes tell the box too: a skin that unbinds its
    // controls before deleting its parameters leaves no box on a deleted one.
    unbound.Bind(&param);
    EXPECT_EQ(dialog.GetEditBox().GetParamTextControl().GetControlledParam(), &param);
    unbound.Bind(nullptr);
    EXPECT_EQ(dialog.GetEditBox().GetParamTextControl().GetControlledParam(), nullptr);
}

// A dialog whose window offers no content widget: its creation fails.
class CContentlessParamDialog : public CGUISysParamFineEditDialog
{
public:
    using CGUISysParamFineEditDialog::CGUISysParamFineEditDialog;
    IWidget* GetContent() override { return nullptr; }
};

TEST_F(ParamFineEditDialogTest, ACreationThatFailsLeavesNoGestureOpen)
{
    CContentlessParamDialog dialog(control);
    EXPECT_FALSE(dialog.Create(host.GetHandle()));
    EXPECT_EQ(dialog.GetHandle(), nullptr);
    EXPECT_FALSE(control.IsCaptured());
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(onControlCapture.GetCount(), onControlRelease.GetCount());
    EXPECT_EQ(dialog.GetEditBox().GetParamTextControl().GetControlledParam(), nullptr);
}

// A dialog whose queued work runs on its owner window's queue, which outlives it (as
// with a window whose invoker is shared): discarding the dialog window's own queue
// cannot withdraw a close posted there.
class COwnerQueuedParamDialog : public CGUISysParamFineEditDialog
{
public:
    COwnerQueuedParamDialog(Orvel::DataModel::Controls::IParamControl& control, CWindow& owner)
        : CGUISysParamFineEditDialog(control), m_owner(owner)
    {
    }
    Orvel::System::IThreadInvoker& GetThreadInvoker() override { return m_owner.GetThreadInvoker(); }

private:
    CWindow& m_owner;
};

TEST_F(ParamFineEditDialogTest, AQueuedCloseNeverReachesADialogDeletedBeforeTheQueueRuns)
{
    for (bool deleteFirst : {false, true})
    {
        auto dialog = std::make_unique<COwnerQueuedParamDialog>(control, host);
        ASSERT_TRUE(Open(*dialog));
        const HWND window = dialog->GetHandle();
        // The dialog window loses the focus while its box still has it: the close waits
        // in the queue.
        SendMessageW(window, WM_KILLFOCUS, 0, 0);
        ASSERT_TRUE(IsWindow(window)) << deleteFirst;
        if (deleteFirst)
        {
            // As a knob does at the next double click: the object goes before the queue runs.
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
        EXPECT_FALSE(param.IsCaptured()) << deleteFirst;
        EXPECT_FALSE(control.IsCaptured()) << deleteFirst;
    }
}

} // namespace
