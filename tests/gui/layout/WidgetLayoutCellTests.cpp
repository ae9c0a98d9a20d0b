/*
 * Checks that a layout cell and the native widget it wraps agree on size, position and visibility.
 * Sizes travel both ways: the cell sets the widget's size, and the fake widget fires its size
 * event within SetSize, so an outside resize has reached the cell before the call returns. The
 * tests can therefore compare both sides right after a step. Cells are given plain pointers to
 * widgets, so the widgets are declared first and outlive them.
 */
#include "../LayoutTestCells.h"

#include "gui/layout/TableLayoutCell.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/win32/windows/WidgetBase.h"

#include <gtest/gtest.h>

namespace Orvel::GUI
{
namespace
{

using Core::C2DDoublePoint;
using Core::C2DPoint;
using Core::C2DSize;
using Layout::ELayoutType;
using Layout::Testing::AddBox;
using Layout::Testing::CBoxCell;

// A native widget without a window whose size change is reported at once, as a
// live widget reports its WM_SIZE, with a frame of `frame` pixels on each side.
class CFramedWidget : public CWidgetBase
{
public:
    // Writes m_size directly, so construction counts no resize and fires no event.
    CFramedWidget(int width, int height, int frame = 0) : m_frame(frame) { m_size = C2DSize(width, height); }

    void SetSize(const C2DSize& size) override
    {
        ++resizes;
        // Ends the exchange between cell and widget: setting the size it already has brings no
        // second event.
        if (size == m_size)
            return;
        // Stored before the event fires, so a listener that asks for the size gets the new one.
        m_size = size;
        m_sizeChanged.Notify();
    }

    // Sizes the widget as the user or another window would.
    void ResizeFromOutside(const C2DSize& size) { SetSize(size); }

    Core::C2DRectangle GetClientArea() override
    {
        // With a frame of 2, a 100 x 50 widget has a client area of 96 x 46. Nothing is clamped,
        // so a widget narrower than two frames reports a negative width.
        return {0, 0, m_size.width - 2 * m_frame, m_size.height - 2 * m_frame};
    }

    int resizes = 0;

private:
    int m_frame;
};

TEST(WidgetLayoutCellTest, ANewCellTakesItsWidgetsSizeAndKeepsIt)
{
    CFramedWidget widget(120, 30);
    CWidgetLayoutCell cell(&widget, 0, 0, 0, ELayoutType::Horizontal);
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(120, 30));
    EXPECT_FALSE(cell.GetAutoWidth());
    EXPECT_FALSE(cell.GetAutoHeight());
    // The child is smaller than the cell, yet nothing shrinks, because neither dimension is
    // automatic.
    AddBox(cell, 10, 10);
    cell.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(cell.GetSize(), C2DSize(120, 30));
    EXPECT_EQ(widget.GetSize(), C2DSize(120, 30));
}

TEST(WidgetLayoutCellTest, ZoomScalesTheWidgetAndOutsideResizesScaleBack)
{
    CFramedWidget widget(200, 100);
    CWidgetLayoutCell cell(&widget, 0, 0, 0, ELayoutType::Horizontal);
    cell.SetZoom(2.0);
    cell.SetAutoLayout(true, true);
    // Cell sizes are in unzoomed units: 200 / 2 = 100 and 100 / 2 = 50.
    EXPECT_EQ(cell.GetSize(), C2DSize(100, 50));
    EXPECT_EQ(widget.GetSize(), C2DSize(200, 100));

    widget.ResizeFromOutside(C2DSize(300, 100));
    // 300 / 2 = 150 becomes the new default; zoomed again it is 300, so the widget keeps the size
    // it was given.
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(150, 50));
    EXPECT_EQ(cell.GetSize(), C2DSize(150, 50));
    EXPECT_EQ(widget.GetSize(), C2DSize(300, 100));

    // An explicit default size, even one set in a live tree, is no longer taken from the widget.
    cell.SetDefaultSize(C2DSize(40, 20));
    EXPECT_EQ(cell.GetSize(), C2DSize(40, 20));
    EXPECT_EQ(widget.GetSize(), C2DSize(80, 40));
    widget.ResizeFromOutside(C2DSize(500, 500));
    EXPECT_EQ(cell.GetDefaultSize(), C2DSize(40, 20));
}

TEST(WidgetLayoutCellTest, TheFrameIsAddedSoThatTheClientAreaHoldsTheContent)
{
    CFramedWidget widget(100, 50, 2);
    CWidgetLayoutCell cell(&widget, 0, 0, 0, ELayoutType::Horizontal);
    cell.SetAutoWidth(true);
    CBoxCell* content = AddBox(cell, 100, 10);
    cell.Layout(C2DDoublePoint(0.0, 0.0));
    // The width is automatic: 100 of content plus 2 on each side. The height is not, so it stays
    // 50 with no frame added.
    EXPECT_EQ(cell.GetSize(), C2DSize(104, 50));
    EXPECT_EQ(widget.GetSize(), C2DSize(104, 50));

    // Measuring again without a change does not add the frame a second time.
    cell.UpdateSize();
    cell.Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
    EXPECT_EQ(cell.GetSize(), C2DSize(104, 50));
    EXPECT_EQ(content->GetSize(), C2DSize(100, 10));
}

TEST(WidgetLayoutCellTest, AUserResizableWindowSpringsBackToItsMinimum)
{
    CFramedWidget window(400, 200);
    CWidgetLayoutCell cell(&window, 0, 0, 0, ELayoutType::Vertical);
    cell.SetUserResizable(true);
    // -1 sets no minimum height, which is why a height of 180 is accepted below while a width of
    // 250 is not.
    cell.SetMinSize(C2DSize(300, -1));
    cell.SetAutoLayout(true, true);
    EXPECT_EQ(cell.GetSize(), C2DSize(400, 200));

    window.ResizeFromOutside(C2DSize(250, 180));
    EXPECT_EQ(cell.GetSize(), C2DSize(300, 180));
    // The cell has already corrected the widget from 250 to 300 inside the resize call; no layout
    // pass is needed.
    EXPECT_EQ(window.GetSize(), C2DSize(300, 180));

    window.ResizeFromOutside(C2DSize(500, 220));
    EXPECT_EQ(cell.GetSize(), C2DSize(500, 220));
    EXPECT_EQ(window.GetSize(), C2DSize(500, 220));
}

TEST(WidgetLayoutCellTest, PositionAndOffsetMoveTheWidgetButNotItsChildren)
{
    struct Case
    {
        bool positionsWidget;
        Core::C2DVector offset;
        C2DPoint expectedWidget;
    };
    const Case cases[] = {
        {true, {0, 0}, {10, 20}}, {true, {5, 0}, {15, 20}}, {false, {5, 0}, {0, 0}}, // sized but never moved
    };
    for (const Case& c : cases)
    {
        CFramedWidget widget(50, 50);
        CWidgetLayoutCell cell(&widget, 3, 3, 0, ELayoutType::Horizontal);
        cell.SetPositionsWidget(c.positionsWidget);
        cell.SetOffset(c.offset);
        CBoxCell* child = AddBox(cell, 10, 10);
        cell.Layout(C2DDoublePoint(10.0, 20.0));
        EXPECT_EQ(widget.GetPosition(), c.expectedWidget) << c.positionsWidget << " " << c.offset.x;
        // Children are placed relative to the widget: x is 3 in all three cases, and neither the
        // cell's 10 nor the offset of 5 enters it.
        EXPECT_EQ(child->lastOrigin, C2DDoublePoint(3.0, 20.0)) << c.positionsWidget << " " << c.offset.x;
        // The offset shifts the widget alone; the cell still reports the origin it was laid out
        // at.
        EXPECT_EQ(cell.GetOrigin(), C2DDoublePoint(10.0, 20.0));
    }
}

TEST(WidgetLayoutCellTest, DisplayAndWidgetVisibilityCombine)
{
    CFramedWidget widget(50, 50);
    CWidgetLayoutCell cell(&widget, 0, 0, 0, ELayoutType::Horizontal);
    CBoxCell* child = AddBox(cell, 10, 10);
    cell.Layout(C2DDoublePoint(4.0, 4.0));
    EXPECT_TRUE(widget.IsVisible());

    cell.SetDisplay(false);
    cell.Place(C2DDoublePoint(4.0, 4.0), C2DPoint(0, 0));
    EXPECT_FALSE(widget.IsVisible());
    EXPECT_EQ(child->lastOrigin, C2DDoublePoint(0.0, 0.0));

    // The widget shows only while the cell's display, its widget flag and the parent's display are
    // all on. Each is switched off by itself in this test.
    cell.SetDisplay(true);
    cell.SetWidgetVisible(false);
    EXPECT_FALSE(widget.IsVisible());
    cell.SetWidgetVisible(true);
    EXPECT_TRUE(widget.IsVisible());
    cell.SetParentDisplayed(false);
    EXPECT_FALSE(widget.IsVisible());

    // With management off, the parent's return would make all three conditions true, but the
    // widget keeps its last state, hidden.
    cell.SetManagesVisibility(false);
    cell.SetParentDisplayed(true);
    EXPECT_FALSE(widget.IsVisible());
}

TEST(WidgetLayoutCellTest, AHiddenTableHidesTheWidgetsOfItsCells)
{
    CFramedWidget first(20, 10);
    CFramedWidget second(30, 10);
    Layout::CTableLayoutCell table(0, 0, 0, 0, 4, 0);
    table.AddRow(Layout::CTableRowDesc{});
    // The table takes over the cells made with new; the widgets stay with the test.
    table.AddChild(new CWidgetLayoutCell(&first, 0, 0, 0, ELayoutType::Horizontal), Layout::CLayoutOptions(),
                   1);
    table.AddChild(new CWidgetLayoutCell(&second, 0, 0, 0, ELayoutType::Horizontal), Layout::CLayoutOptions(),
                   1);
    table.Layout(C2DDoublePoint(100.0, 50.0));
    EXPECT_EQ(first.GetPosition(), C2DPoint(100, 50));
    // 100 + 20 for the first widget + 4 of spacing = 124.
    EXPECT_EQ(second.GetPosition(), C2DPoint(124, 50));

    table.SetParentDisplayed(false);
    EXPECT_FALSE(first.IsVisible());
    EXPECT_FALSE(second.IsVisible());
    table.SetParentDisplayed(true);
    EXPECT_TRUE(first.IsVisible());

    table.SetDisplay(false);
    table.Place(C2DDoublePoint(100.0, 50.0), C2DPoint(0, 0));
    EXPECT_FALSE(first.IsVisible());
    EXPECT_FALSE(second.IsVisible());
}

} // namespace
} // namespace Orvel::GUI
