// Collection items among a skin's widgets, in a running skin widget on the
// memory backend: where each item lands in its container, the container's
// layout held while items change, the reports of items that fail, and what
// removing an item takes along (its gesture, its objects, its widgets).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/core/native/WidgetAdapter.h"
#include "gui/layout/LayoutCell.h"
#include "gui/win32/windows/Window.h"
#include "platform/winui/queue/testing.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/SkinCollection.h"
#include "skinui/loader/GUISkinWidget.h"
#include "skinui/handler/SkinUICollectionItems.h"
#include "tests/skinui/SkinUITestSupport.h"

namespace Orvel::AppEngine
{
namespace
{

using Testing::CRecordingWidgetParser;
namespace T = WinUi::Testing;

// A blue widget, the collection's items (red 0x80 + index), a green widget.
const char* const kRowSkin =
    "<SKIN width='200' height='40' background_color='#FFFFFF'><ROW>"
    "<WIDGET background_color='#0000FF' width='10' height='10'/>"
    "<COLLECTION id='c' count='3'><WIDGET background_color='#8$item_index$0000' width='10' height='10'/>"
    "$EXTRA$</COLLECTION>"
    "<WIDGET background_color='#00FF00' width='10' height='10'/></ROW></SKIN>";

// Puts `extra` inside the COLLECTION element, after its red widget, so it is built once for each
// item and may use $item_index$ and $item_id$. The 7 is the length of the marker "$EXTRA$"; an
// empty `extra` just removes it.
std::string RowSkin(const std::string& extra)
{
    std::string skin = kRowSkin;
    skin.replace(skin.find("$EXTRA$"), 7, extra);
    return skin;
}

// Runs a skin widget inside a window of the memory backend. A test loads markup, changes the item
// count through Collection(), and lets RowColours read the row back as one colour for each
// 10-pixel cell.
class CCollectionItemsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend is chosen before the window is created, so the window lives in memory and no
        // display is needed.
        T::UseMemoryBackend();
        window.SetSize({300, 100});
        window.SetPosition({50, 50});
        ASSERT_TRUE(window.Create(WinUi::HWND(nullptr)));
        widget.SetSize({200, 40});
        ASSERT_TRUE(widget.Create(*GUI::GetOrCreateWidgetAdapter(window.GetHandle())));
        window.SetVisible(true);
    }
    void TearDown() override { widget.UnloadSkin(); }
    static void Pump() { T::PumpUntilIdle(WinUi::LayerNowMs() + 2000); }
    // Returns the parser so that the test can set its onBuild. Call it before LoadSkinText, which
    // already builds the elements.
    CRecordingWidgetParser& AddElement(const char* name)
    {
        auto* element = new CRecordingWidgetParser;
        widget.GetLoader().GetHandler().AddCustomWidgetParser(name, element, true);
        return *element;
    }
    CSkinCollection& Collection()
    {
        auto* collection = dynamic_cast<CSkinCollection*>(
            Runtime::GetInterfaceAs<ICollection>(widget.GetSkinData().GetSkinModel().GetObjects()->GetObject("c")));
        EXPECT_NE(collection, nullptr);
        return *collection;
    }
    bool HasObject(const char* id) { return widget.GetSkinData().GetSkinModel().GetObjects()->GetObject(id) != nullptr; }
    std::uint32_t Pixel(int x, int y)
    {
        std::uint32_t argb = 0;
        // Alpha is masked off. A failed read gives 0xFFFFFFFF, whose top byte is set, so it cannot
        // pass for a real colour, not even for white, 0xFFFFFF.
        return T::ReadPixel(window.GetHandle(), x, y, &argb) ? argb & 0xFFFFFF : 0xFFFFFFFFu;
    }
    // The colours (RGB) of the 10-pixel cells along the row, from the blue widget on.
    std::vector<std::uint32_t> RowColours(int cells)
    {
        Pump();
        // Searches for the first pure blue pixel, the blue widget's top left corner, so the tests
        // do not depend on where the layout puts the row.
        for (int y = 0; y < 40; ++y)
        {
            for (int x = 0; x < 200; ++x)
            {
                if (Pixel(x, y) != 0x0000FF)
                    continue;
                std::vector<std::uint32_t> colours;
                // Reads the middle of each cell, away from its edges: cell 2 is read at x + 25, y
                // + 5.
                for (int cell = 0; cell < cells; ++cell)
                    colours.push_back(Pixel(x + 10 * cell + 5, y + 5));
                return colours;
            }
        }
        // The empty result then fails the caller's comparison as well.
        ADD_FAILURE() << "no blue widget";
        return {};
    }

    // Declared before the widget, so it is destroyed after the widget that lives in it.
    Testing::CTopWindow window;
    CGUISkinWidget widget;
};

TEST_F(CCollectionItemsTest, EachItemFollowsThePreviousOneAndANewItemResumesAfterTheLastKept)
{
    ASSERT_TRUE(widget.LoadSkinText(RowSkin("").c_str(), nullptr, 1.0));
    using V = std::vector<std::uint32_t>;
    // Item n is painted #8n0000, so item 1 reads 0x810000. The white cell at the end shows that
    // nothing follows the green widget.
    EXPECT_EQ(RowColours(6), (V{0x0000FF, 0x800000, 0x810000, 0x820000, 0x00FF00, 0xFFFFFF}));

    // 3 -> 1 -> 2: the new second item starts where the first one ended,
    // not after the items that went.
    Collection().SetCount(1);
    EXPECT_EQ(RowColours(4), (V{0x0000FF, 0x800000, 0x00FF00, 0xFFFFFF}));
    Collection().SetCount(2);
    EXPECT_EQ(RowColours(5), (V{0x0000FF, 0x800000, 0x810000, 0x00FF00, 0xFFFFFF}));
    // With no item kept there is none to resume after, yet the new item still has to land between
    // blue and green.
    Collection().SetCount(0);
    Collection().SetCount(1);
    EXPECT_EQ(RowColours(4), (V{0x0000FF, 0x800000, 0x00FF00, 0xFFFFFF}));
}

TEST_F(CCollectionItemsTest, TheContainerIsNotLaidOutWhileItemsAreBeingMade)
{
    // Each item's probe notes how wide the row is while the item is built.
    std::vector<int> widths;
    AddElement("PROBE").onBuild = [&](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes&)
    {
        // Read during the build and without pumping, so a layout pass in the middle of SetCount
        // would show as a larger width.
        widths.push_back(handler.GetCurrentLayoutCell()->GetSize().width);
        return true;
    };
    ASSERT_TRUE(widget.LoadSkinText(RowSkin("<PROBE/>").c_str(), nullptr, 1.0));
    Pump();
    Collection().SetCount(1);
    Pump();
    // Drops what the load and the first change noted, so only the 4 - 1 = 3 items made next are
    // counted.
    widths.clear();
    Collection().SetCount(4);
    ASSERT_EQ(widths.size(), 3u);
    EXPECT_EQ(widths[0], 30) << "blue, item 0, green";
    // A layout after each new item would give 30, 40, 50 instead.
    EXPECT_EQ(widths[1], 30) << "the row waits for the end of the changes";
    EXPECT_EQ(widths[2], 30);
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(RowColours(7), (V{0x0000FF, 0x800000, 0x810000, 0x820000, 0x830000, 0x00FF00, 0xFFFFFF}))
        << "laid out once at the end";
}

TEST_F(CCollectionItemsTest, AnItemWithAnErrorIsReportedOnceEachTimeItIsBuilt)
{
    // Only item 2 has a fault, so the skin itself loads.
    AddElement("FAULT").onBuild = [](CSkinUIElementsHandler& handler, const Core::IConstNamedAttributes& attributes)
    {
        if (std::string(attributes.GetValue("tag")) == "2")
            handler.GetMessageLog()->LogMessage(0, "item fault", 0);
        // True is returned for the faulty item too, so the logged message alone marks it as
        // failed.
        return true;
    };
    const std::string skin = RowSkin("<FAULT tag='$item_index$'/>");
    ::testing::internal::CaptureStderr();
    // With a count of 3 the load itself builds item 2, so the fault makes the load fail.
    EXPECT_FALSE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0));
    std::string box = ::testing::internal::GetCapturedStderr();
    const auto count = [](const std::string& text, const std::string& part)
    {
        int found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count(box, "OVML Loading Error"), 1) << "the load's own report lists it: " << box;
    EXPECT_EQ(count(box, "c[2]: item fault"), 1) << box;

    // Built while the skin runs, each time in a report of its own.
    std::string running = RowSkin("<FAULT tag='$item_index$'/>");
    // Starts with items 0 and 1, which have no fault, so this load succeeds and SetCount(3) builds
    // item 2 later, in the running skin.
    running.replace(running.find("count='3'"), 9, "count='2'");
    ASSERT_TRUE(widget.LoadSkinText(running.c_str(), nullptr, 1.0));
    // The second round shows that an item removed and built again is reported again, not just the
    // first time.
    for (int round = 0; round < 2; ++round)
    {
        ::testing::internal::CaptureStderr();
        Collection().SetCount(3);
        box = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(count(box, "OVML Loading Error"), 1) << box;
        EXPECT_EQ(count(box, "c[2]: item fault"), 1) << box;
        ::testing::internal::CaptureStderr();
        Collection().SetCount(2);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "removing the item reports nothing";
    }
}

TEST_F(CCollectionItemsTest, RemovingAnItemEndsItsGestureAndTakesItsObjectsAndWidgetsAlong)
{
    const std::string skin = RowSkin("<PARAM id='$item_id$.v' persistent='true'/>");
    ASSERT_TRUE(widget.LoadSkinText(skin.c_str(), nullptr, 1.0));
    ASSERT_TRUE(HasObject("c[2].v"));
    auto* item = dynamic_cast<CSkinUICollectionItem*>(Collection().GetItem(2));
    ASSERT_NE(item, nullptr);
    item->GetSkinData().Capture();
    // Captured twice, so the removal has to undo both: a single release would leave the skin
    // captured.
    item->GetSkinData().Capture();
    ASSERT_TRUE(widget.GetSkinData().IsCaptured());

    Collection().SetCount(2);
    EXPECT_FALSE(widget.GetSkinData().IsCaptured()) << "the gesture of the removed item ended with it";
    // The third item's $item_id$ is c[2], which makes its parameter c[2].v. The parameter of the
    // kept item, c[1].v, has to stay.
    EXPECT_FALSE(HasObject("c[2].v"));
    EXPECT_TRUE(HasObject("c[1].v"));
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(RowColours(5), (V{0x0000FF, 0x800000, 0x810000, 0x00FF00, 0xFFFFFF}));

    // The whole skin's gestures still count.
    widget.GetSkinData().Capture();
    // One capture and one release have to switch the state on and off again, which shows that the
    // removed item left the count at zero, neither above nor below it.
    EXPECT_TRUE(widget.GetSkinData().IsCaptured());
    widget.GetSkinData().Release();
    EXPECT_FALSE(widget.GetSkinData().IsCaptured());
}

} // namespace
} // namespace Orvel::AppEngine
