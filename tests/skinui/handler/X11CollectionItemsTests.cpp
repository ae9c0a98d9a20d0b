// Collection items of a skin on a real X server: the pixels the server shows
// for a row whose collection grows, shrinks and grows again. Needs DISPLAY
// (the test script runs the X11* suites under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/backend.h"
#include "platform/winui/queue/testing.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinCollection.h"
#include "skinui/loader/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"
#include "tests/common/WaitFor.h"

namespace
{

namespace W = Orvel::WinUi;
namespace A = Orvel::AppEngine;
using X11CollectionItems = Orvel::Tests::X11PeerFixture;

TEST_F(X11CollectionItems, ItemsShowInTheirPlacesAsTheCountChanges)
{
    A::Testing::CTopWindow window;
    window.SetSize({200, 60});
    window.SetPosition({100, 100});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    {
        A::CGUISkinWidget widget;
        widget.SetSize({200, 60});
        ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        window.SetVisible(true);
        const ::Window xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        ASSERT_TRUE(widget.LoadSkinText(
            "<SKIN width='200' height='60' background_color='#FFFFFF'><ROW>"
            "<WIDGET background_color='#0000FF' width='10' height='10'/>"
            "<COLLECTION id='c' count='3'><WIDGET background_color='#8$item_index$0000' width='10' height='10'/>"
            "</COLLECTION><WIDGET background_color='#00FF00' width='10' height='10'/></ROW></SKIN>",
            nullptr, 1.0));
        auto* collection = dynamic_cast<A::CSkinCollection*>(Orvel::Runtime::GetInterfaceAs<A::ICollection>(
            widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c")));
        ASSERT_NE(collection, nullptr);

        // The server's colours of the 10-pixel cells from the blue widget on.
        const auto row = [&](int cells)
        {
            std::vector<unsigned long> colours;
            for (const Orvel::Tests::CDeadline limit; (colours.empty()) && !limit.Passed();)
            {
                Settle();
                for (int y = 0; y < 60 && colours.empty(); ++y)
                {
                    for (int x = 0; x < 200; ++x)
                    {
                        if (PixelAt(xwindow, x, y) != 0x0000FFul)
                            continue;
                        for (int cell = 0; cell < cells; ++cell)
                            colours.push_back(PixelAt(xwindow, x + 10 * cell + 5, y + 5));
                        break;
                    }
                }
            }
            return colours;
        };
        using V = std::vector<unsigned long>;
        EXPECT_EQ(row(6), (V{0x0000FF, 0x800000, 0x810000, 0x820000, 0x00FF00, 0xFFFFFF}));
        collection->SetCount(1);
        EXPECT_EQ(row(4), (V{0x0000FF, 0x800000, 0x00FF00, 0xFFFFFF}));
        collection->SetCount(2);
        EXPECT_EQ(row(5), (V{0x0000FF, 0x800000, 0x810000, 0x00FF00, 0xFFFFFF}));
        widget.UnloadSkin();
    }
}

} // namespace
