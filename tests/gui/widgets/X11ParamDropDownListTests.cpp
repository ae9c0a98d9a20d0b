// The parameter drop-down list on a real X server: opened and picked with XTest like a
// person would, the pick reaches the parameter as one gesture. Needs DISPLAY (the test
// script runs the X11* suites under Xvfb); skips without it.

#include "../NativeWidgetFixtures.h"

#include "gui/core/native/WidgetAdapter.h"
#include "gui/widgets/ParamDropDownList.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"

#include "../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/ParamInfo.h"

#include <gtest/gtest.h>

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
namespace W = Orvel::WinUi;
using Orvel::DataModel::GUIWidgets::CGUISysParamDropDownList;

using X11ParamDropDownList = Orvel::Tests::X11PeerFixture;

TEST_F(X11ParamDropDownList, OpenedAndPickedWithTheMouseSetsTheParameterInOneGesture)
{
    Orvel::DataModel::Objects::CCaptureParam mode;
    mode.GetWritableInfo().CopyFrom(Orvel::DataModel::Objects::CParamInfo(1, 0.0, 4.0, 0.0, "Mode"));
    Orvel::Tests::CCountingCommand captures;
    mode.GetCaptureEvent().Connect(&captures);
    Orvel::Tests::WidgetTests::CHostWindow window;
    window.SetSize({300, 250});
    window.SetPosition({400, 300});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    CGUISysParamDropDownList list(&mode, true);
    list.SetPosition({20, 30});
    list.GetTextViewer().GetConverter().SetTemplate("{value}");
    ASSERT_TRUE(list.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
    ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    Settle();
    ASSERT_EQ(list.GetItemCount(), 5);

    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(m_peer, xwindow, DefaultRootWindow(m_peer), 0, 0, &x, &y, &child);
    XTestFakeMotionEvent(m_peer, -1, x + 40, y + 40, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    ASSERT_TRUE(W::SendMessageA(list.GetNativeHandle(), W::CB_GETDROPPEDSTATE, 0, 0));
    // Item 3 of the open list below the control (rows of 18 pixels).
    XTestFakeMotionEvent(m_peer, -1, x + 40, y + 30 + 23 + 1 + 3 * 18 + 9, 0);
    XTestFakeButtonEvent(m_peer, 1, True, 0);
    XTestFakeButtonEvent(m_peer, 1, False, 0);
    Settle();
    EXPECT_FALSE(W::SendMessageA(list.GetNativeHandle(), W::CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_DOUBLE_EQ(mode.GetValue(), 3.0);
    EXPECT_EQ(list.GetSelectedIndex(), 3);
    EXPECT_EQ(captures.GetCount(), 1);
    EXPECT_FALSE(mode.IsCaptured());
    mode.GetCaptureEvent().Disconnect(&captures);
}

} // namespace
