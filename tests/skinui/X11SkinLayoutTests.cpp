// A skin's layout on a real X server after the load: cells that a link shows or
// hides take their room and show their widgets, whether the skin was loaded into
// a widget that already had its window or before the widget got one. Needs
// DISPLAY (the test script runs the X11* suites under Xvfb); skips without it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datamodel/capture/base/CaptureInterfaces.h"
#include "gui/core/LightWidget.h"
#include "gui/core/WidgetAdapter.h"
#include "gui/win32/Window.h"
#include "platform/winui/backend.h"
#include "platform/winui/testing.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skinui/GUISkinWidget.h"
#include "tests/skinui/SkinUITestSupport.h"

// After GoogleTest and the layer: Xlib's macros would break them.
#include "tests/common/X11PeerFixture.h"

namespace
{

namespace W = Orvel::WinUi;
namespace A = Orvel::AppEngine;
namespace Obj = Orvel::DataModel::Objects;
// A column of a blue, a red and a green bar (20 x 10 each); the red bar's row is
// hidden at first and shown by "p" through a link.
constexpr const char* kLinkedRowSkin =
    "<SKIN width='60' height='60' background_color='#FFFFFF'>"
    "<PARAM id='p' type='boolean' default='0'/>"
    "<COLUMN v_margin='5'>"
    "<WIDGET background_color='#0000FF' width='20' height='10'/>"
    "<ROW id='linked' display='false'><WIDGET background_color='#FF0000' width='20' height='10'/></ROW>"
    "<WIDGET background_color='#00FF00' width='20' height='10'/>"
    "</COLUMN>"
    "<PARAM_LINK from='p' to='linked.display' formula='x==1'/>"
    "</SKIN>";

class X11SkinLayout : public Orvel::Tests::X11PeerFixture
{
public:
    // The colours of the three 10-pixel slots below the blue bar, read in its
    // middle column once the server shows the wanted ones (or after a while).
    std::vector<unsigned long> SlotsBelowBlue(::Window xwindow, const std::vector<unsigned long>& wanted)
    {
        std::vector<unsigned long> colours;
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            Settle();
            colours.clear();
            for (int y = 0; y < 60 && colours.empty(); ++y)
            {
                for (int x = 0; x < 60; ++x)
                {
                    if (PixelAt(xwindow, x, y) != 0x0000FFul)
                        continue;
                    for (int slot = 0; slot < 3; ++slot)
                        colours.push_back(PixelAt(xwindow, x + 10, y + 15 + 10 * slot));
                    break;
                }
            }
            if (colours == wanted)
                break;
        }
        return colours;
    }
};

Obj::ICaptureParam* SkinParam(A::CGUISkinWidget& widget, const char* id)
{
    return Orvel::Runtime::GetInterfaceAs<Obj::ICaptureParam>(
        widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id));
}

TEST_F(X11SkinLayout, RowsShownAndHiddenByALinkAfterTheLoadTakeTheirPlace)
{
    // Whether the skin is loaded before its widget has a window (as a dialog that
    // fills its model first does) or into a widget already on screen.
    for (const bool loadFirst : {true, false})
    {
        SCOPED_TRACE(loadFirst ? "loaded before the window" : "loaded into the window");
        A::Testing::CTopWindow window;
        window.SetSize({60, 60});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        A::CGUISkinWidget widget;
        widget.SetShowMessages(false);
        if (loadFirst)
        {
            ASSERT_TRUE(widget.LoadSkinText(kLinkedRowSkin, nullptr, 1.0));
            // Shown through the link right after the load, before the widget has a window.
            SkinParam(widget, "p")->SetValue(1.0);
            ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        }
        else
        {
            ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
            ASSERT_TRUE(widget.LoadSkinText(kLinkedRowSkin, nullptr, 1.0));
        }
        window.SetVisible(true);
        const ::Window xwindow = WaitMapped(window.GetHandle());
        ASSERT_NE(xwindow, 0u);
        using V = std::vector<unsigned long>;
        const V shown{0xFF0000, 0x00FF00, 0xFFFFFF};
        const V hidden{0x00FF00, 0xFFFFFF, 0xFFFFFF};

        ASSERT_NE(SkinParam(widget, "p"), nullptr);
        if (loadFirst)
        {
            EXPECT_EQ(SlotsBelowBlue(xwindow, shown), shown);
            SkinParam(widget, "p")->SetValue(0.0);
            EXPECT_EQ(SlotsBelowBlue(xwindow, hidden), hidden);
        }
        else
        {
            // Hidden at first, shown later, then hidden again.
            EXPECT_EQ(SlotsBelowBlue(xwindow, hidden), hidden);
            SkinParam(widget, "p")->SetValue(1.0);
            EXPECT_EQ(SlotsBelowBlue(xwindow, shown), shown);
            SkinParam(widget, "p")->SetValue(0.0);
            EXPECT_EQ(SlotsBelowBlue(xwindow, hidden), hidden);
        }
        widget.UnloadSkin();
    }
}

TEST_F(X11SkinLayout, ARowOfACollectionItemShownByALinkTakesItsPlace)
{
    // The linked row of the red bar stands in a collection item made after the load.
    A::Testing::CTopWindow window;
    window.SetSize({60, 60});
    window.SetPosition({100, 100});
    ASSERT_TRUE(window.Create(W::HWND(nullptr)));
    A::CGUISkinWidget widget;
    widget.SetShowMessages(false);
    ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
    ASSERT_TRUE(widget.LoadSkinText(
        "<SKIN width='60' height='60' background_color='#FFFFFF'>"
        "<PARAM id='p' type='boolean' default='0'/>"
        "<COLUMN v_margin='5'>"
        "<WIDGET background_color='#0000FF' width='20' height='10'/>"
        "<COLLECTION id='c' count='0'>"
        "<ROW id='linked$item_index$' display='false'><WIDGET background_color='#FF0000' width='20' height='10'/></ROW>"
        "<PARAM_LINK from='p' to='linked$item_index$.display' formula='x==1'/>"
        "</COLLECTION>"
        "<WIDGET background_color='#00FF00' width='20' height='10'/>"
        "</COLUMN></SKIN>",
        nullptr, 1.0));
    window.SetVisible(true);
    const ::Window xwindow = WaitMapped(window.GetHandle());
    ASSERT_NE(xwindow, 0u);
    auto* collection = dynamic_cast<A::CSkinCollection*>(Orvel::Runtime::GetInterfaceAs<A::ICollection>(
        widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c")));
    ASSERT_NE(collection, nullptr);
    collection->SetCount(1);
    using V = std::vector<unsigned long>;
    const V shown{0xFF0000, 0x00FF00, 0xFFFFFF};
    const V hidden{0x00FF00, 0xFFFFFF, 0xFFFFFF};
    EXPECT_EQ(SlotsBelowBlue(xwindow, hidden), hidden);
    SkinParam(widget, "p")->SetValue(1.0);
    EXPECT_EQ(SlotsBelowBlue(xwindow, shown), shown);
    SkinParam(widget, "p")->SetValue(0.0);
    EXPECT_EQ(SlotsBelowBlue(xwindow, hidden), hidden);
    widget.UnloadSkin();
}

TEST_F(X11SkinLayout, WidgetsSizedRelativeToTheirRowOrByFlexTakeTheirShare)
{
    // A row of 80 (a 100 wide skin less its margins) holding two widgets, a text and
    // a native check box; each case gives the x and width the layout must give them.
    struct SWidgetBox
    {
        int x;
        int width;
    };
    const struct
    {
        const char* name;
        const char* row;
        SWidgetBox first;
        SWidgetBox second;
    } cases[] = {
        {"a share and a flex", "<WIDGET width='25%' height='10'/><WIDGET flex='1' height='10'/>", {10, 20}, {30, 60}},
        {"fixed and a flex", "<WIDGET width='20' height='10'/><WIDGET flex='1' height='10'/>", {10, 20}, {30, 60}},
        {"two flexes", "<WIDGET flex='1' height='10'/><WIDGET flex='3' height='10'/>", {10, 20}, {30, 60}},
        {"a text and a flexible check box",
         "<TEXT value='ab' width='50%'/><SYSTEM_PARAM_CHECKBOX param_id='p' flex='1'/>", {10, 40}, {50, 40}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        A::Testing::CTopWindow window;
        window.SetSize({100, 40});
        window.SetPosition({100, 100});
        ASSERT_TRUE(window.Create(W::HWND(nullptr)));
        A::CGUISkinWidget widget;
        widget.SetShowMessages(false);
        const std::string skin = std::string("<SKIN width='100' height='40' h_margin='10'><PARAM id='p' type='boolean'/>"
                                             "<ROW width='100%'>") +
                                 test.row + "</ROW></SKIN>";
        ASSERT_TRUE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0));
        ASSERT_TRUE(widget.Create(*Orvel::GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        window.SetVisible(true);
        ASSERT_NE(WaitMapped(window.GetHandle()), 0u);
        Settle();
        // The light widgets in document order, then the native check box (a child window).
        std::vector<SWidgetBox> boxes;
        auto& root = dynamic_cast<Orvel::GUI::CLightWidget&>(widget.GetRootLightWidget());
        for (std::size_t i = 0; i < root.GetChildCount(); ++i)
            boxes.push_back({root.GetChildAt(i)->GetPosition().x, root.GetChildAt(i)->GetSize().width});
        const auto visit = [&](auto&& self, W::HWND parent) -> void
        {
            for (W::HWND child = W::GetWindow(parent, W::GW_CHILD); child != nullptr;
                 child = W::GetWindow(child, W::GW_HWNDNEXT))
            {
                char name[32] = {};
                W::GetClassNameA(child, name, sizeof name);
                W::RECT rect{};
                if (std::string(name) == "Button" && W::GetWindowRect(child, &rect))
                {
                    W::POINT corner{rect.left, rect.top};
                    W::ScreenToClient(window.GetHandle(), &corner);
                    boxes.push_back({corner.x, rect.right - rect.left});
                }
                self(self, child);
            }
        };
        visit(visit, window.GetHandle());
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].x, test.first.x);
        EXPECT_EQ(boxes[0].width, test.first.width);
        EXPECT_EQ(boxes[1].x, test.second.x);
        EXPECT_EQ(boxes[1].width, test.second.width);
        widget.UnloadSkin();
    }
}

} // namespace
