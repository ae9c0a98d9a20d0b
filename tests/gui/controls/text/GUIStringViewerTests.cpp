// The skin's string text widget: its size follows the followed string's text through
// the viewer and the drawer, switching strings redraws only for a new text, and a
// widget that follows nothing shows an empty text.

#include "gui/controls/text/GUIStringViewer.h"

#include "../../../datamodel/CaptureTestHelpers.h"
#include "datamodel/capture/objects/CaptureObjects.h"

#include "graphics/surface/Bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace
{
using Orvel::DataModel::GUIWidgets::CGUIStringViewer;
using Orvel::DataModel::Objects::CCaptureString;
using Orvel::Tests::CCountingCommand;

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

// Pixels of the widget's drawing that differ from its background.
int InkedPixels(CGUIStringViewer& widget)
{
    const Orvel::Core::C2DSize size = widget.GetSize();
    Orvel::Graphics::CDIBBitmap bitmap(size, 32);
    std::unique_ptr<Orvel::Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    widget.GetDrawer().Draw(*surface);
    surface->Flush();
    const auto* pixels = static_cast<const std::uint32_t*>(bitmap.GetBits());
    int inked = 0;
    for (int i = 0; i < size.width * size.height; ++i)
        inked += (pixels[i] & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    return inked;
}

TEST(GUIStringViewerTest, FollowingNothingDrawsAnEmptyText)
{
    CCaptureString status("Idle");
    CGUIStringViewer widget(&status, false, false);
    widget.SetSize({60, 20});
    widget.GetDrawer().SetBackgroundColor({255, 255, 255});
    EXPECT_GT(InkedPixels(widget), 0);
    CCountingCommand changes;
    widget.GetBinding().GetValueChangedEvent().Connect(&changes);
    widget.GetBinding().Disconnect();
    EXPECT_EQ(changes.GetCount(), 0) << "following nothing is silent";
    EXPECT_EQ(widget.GetBinding().GetValue(), nullptr);
    EXPECT_EQ(InkedPixels(widget), 0);
    widget.GetBinding().GetValueChangedEvent().Disconnect(&changes);
}

} // namespace
