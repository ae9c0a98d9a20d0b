// The skin's string text widget: its size follows the followed string's text through
// the viewer and the drawer, switching strings redraws only for a new text, and a
// widget that follows nothing shows an empty text.

#include "gui/controls/GUIStringViewer.h"

#include "../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/CaptureObjects.h"

#include <gtest/gtest.h>

namespace
{
using Orvel::DataModel::GUIWidgets::CGUIStringViewer;
using Orvel::DataModel::Objects::CCaptureString;
using OrvelTests::CCountingCommand;

TEST(GUIStringViewerTest, TheWidgetFollowsTheStringThroughItsBinding)
{
    CCaptureString status("Idle"), sameText("Idle"), other("Receiving from the network");
    CGUIStringViewer widget(nullptr, true, true);
    EXPECT_EQ(widget.GetBinding().GetValue(), nullptr);
    CCountingCommand redraws;
    widget.GetRedrawRequestedEvent().AddListener(&redraws);

    widget.GetBinding().Connect(status);
    const int idleWidth = widget.GetSize().width;
    EXPECT_GT(idleWidth, 10);
    EXPECT_EQ(widget.GetSize(), widget.GetDrawer().GetSize());
    int before = redraws.GetCount();
    widget.GetBinding().Connect(sameText); // an equal text: nothing to redraw
    EXPECT_EQ(redraws.GetCount(), before);
    widget.GetBinding().Connect(other);
    EXPECT_GT(redraws.GetCount(), before);
    EXPECT_GT(widget.GetSize().width, idleWidth);

    other.SetValue("Idle");
    EXPECT_EQ(widget.GetSize().width, idleWidth);
    widget.GetBinding().Disconnect();
    EXPECT_EQ(widget.GetBinding().GetValue(), nullptr);
    widget.GetRedrawRequestedEvent().Disconnect(&redraws);
}

} // namespace
