// The parameter fine-edit dialog on a real X server: when another window takes the
// input focus, the dialog closes, keeping what was committed and ending its gesture.
// Needs DISPLAY (the test script runs the X11* suites under Xvfb) and skips without it.

#include "../NativeWidgetFixtures.h"
#include "gui/dialogs/ParamFineEditDialog.h"

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ParamControl.h"

#include <gtest/gtest.h>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"

namespace
{
using namespace Orvel::Tests::WidgetTests;
using Orvel::DataModel::Controls::CParamControl;
using Orvel::DataModel::GUIWidgets::CGUISysParamFineEditDialog;
using Orvel::DataModel::Objects::CCaptureParam;
using Orvel::DataModel::Objects::CParamInfo;
namespace W = Orvel::WinUi;

class X11FineEditDialog : public Orvel::Tests::X11PeerFixture
{
};

TEST_F(X11FineEditDialog, FocusTakenByAnotherWindowClosesItAndEndsTheGesture)
{
    CCaptureParam param;
    param.GetWritableInfo().CopyFrom(CParamInfo(2, 0.0, 1.0, 0.3, "Drive"));
    param.SetValue(0.2);
    CParamControl control(&param);
    CHostWindow owner, other;
    owner.SetSize({300, 200});
    owner.SetPosition({40, 40});
    other.SetSize({200, 150});
    other.SetPosition({400, 40});
    ASSERT_TRUE(owner.Create(W::HWND(nullptr)));
    ASSERT_TRUE(other.Create(W::HWND(nullptr)));
    ::Window otherX = WaitMapped(other.GetHandle());
    ASSERT_NE(otherX, 0u);
    {
        CGUISysParamFineEditDialog dialog(control);
        dialog.SetVisible(false);
        ASSERT_TRUE(dialog.Create(owner.GetHandle()));
        dialog.SetPosition({100, 100});
        dialog.MakeTopMost();
        dialog.SetVisible(true);
        ::Window dialogX = WaitMapped(dialog.GetHandle());
        ASSERT_NE(dialogX, 0u);
        XSetInputFocus(m_peer, dialogX, RevertToParent, CurrentTime);
        Settle();
        ASSERT_NE(dialog.GetHandle(), nullptr);
        EXPECT_TRUE(param.IsCaptured());

        XSetInputFocus(m_peer, otherX, RevertToParent, CurrentTime);
        for (const Orvel::Tests::CDeadline limit; (dialog.GetHandle() != nullptr) && !limit.Passed();)
            Settle();
        EXPECT_EQ(dialog.GetHandle(), nullptr);
        EXPECT_FALSE(param.IsCaptured());
        EXPECT_FALSE(control.IsCaptured());
        EXPECT_DOUBLE_EQ(param.GetValue(), 0.2);
    }
    other.DestroyNative();
    owner.DestroyNative();
}

} // namespace
