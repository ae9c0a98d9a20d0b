#include "../LayoutTestCells.h"

#include "gui/layout/TableLayoutCell.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace Orvel::Layout
{
namespace
{

using Testing::AddBox;
using Testing::CBoxCell;
using Testing::FlexOptions;

CTableRowDesc Row(double ratio = -1.0, int height = -1, double flex = 0.0)
{
    CTableRowDesc desc;
    desc.heightRatio = ratio;
    desc.height = height;
    desc.flex = flex;
    return desc;
}

TEST(TableLayoutTest, ColumnsTakeTheWidestCellAndRowsTheTallest)
{
    CTableLayoutCell table(0, 0, 0, 0, 10, 5);
    const C2DSize cells[3][2] = {{{10, 5}, {20, 6}}, {{15, 7}, {5, 8}}, {{12, 3}, {25, 4}}};
    std::vector<CBoxCell*> boxes;
    for (const auto& row : cells)
    {
        table.AddRow(Row());
        for (const C2DSize& cell : row)
            boxes.push_back(AddBox(table, cell.width, cell.height));
    }
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(table.GetContentSize(), C2DSize(10 + 15 + 25, 10 + 6 + 8 + 4));
    EXPECT_EQ(table.GetSize(), table.GetContentSize());
    // Second row, second column: x 15 + 10, centred in a box of 25 x 8; row top 6 + 5.
    EXPECT_EQ(boxes[3]->lastOrigin, C2DDoublePoint(25.0 + 10.0, 11.0));
    EXPECT_EQ(boxes[3]->lastPosition, C2DPoint(35, 0));
}

// Finite but huge cell sizes and spacings: sums and positions saturate at the
// int range instead of overflowing (UBSan watches the run).
TEST(TableLayoutTest, HugeSizesSaturateInsteadOfOverflowing)
{
    const struct
    {
        int spacing;
        C2DSize first;
        C2DSize second;
        C2DSize size;
        C2DPoint secondPosition;
    } cases[] = {
        {10, {INT_MAX - 1, 5}, {INT_MAX - 1, 5}, {INT_MAX, 20}, {INT_MAX, 0}},
        {INT_MAX, {10, 5}, {10, 5}, {INT_MAX, INT_MAX}, {INT_MAX, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.spacing);
        CTableLayoutCell table(0, 0, 0, 0, c.spacing, c.spacing);
        table.AddRow(Row());
        AddBox(table, c.first.width, c.first.height);
        CBoxCell* second = AddBox(table, c.second.width, c.second.height);
        table.AddRow(Row());
        AddBox(table, c.first.width, c.first.height);
        table.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(table.GetSize(), c.size);
        EXPECT_EQ(second->lastPosition, c.secondPosition);
    }
}

TEST(TableLayoutTest, FixedAndRelativeRowHeights)
{
    CTableLayoutCell table(0, 210, 0, 5, 0, 0);
    table.SetAutoHeight(false);
    table.AddRow(Row(-1.0, 40));
    AddBox(table, 10, 10);
    table.AddRow(Row(0.5));
    CBoxCell* inHalf = AddBox(table, 10, 10);
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(table.GetRowHeight(0), 40);
    EXPECT_EQ(table.GetRowHeight(1), 100); // (210 - 2 x 5) x 0.5
    EXPECT_DOUBLE_EQ(inHalf->lastOrigin.y, 5.0 + 40.0 + 45.0);
}

TEST(TableLayoutTest, RowFlexSharesExtraHeightWithARunningRemainder)
{
    struct Case
    {
        int height;
        double ratio;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {100, 0.3, {33, 32, 35}},  // 3 x 30 and 10 extra: +3, +2, +5
        {80, 0.375, {27, 28, 25}}, // 3 x 30 and 10 short: -3, -2, -5
    };
    for (const Case& c : cases)
    {
        CTableLayoutCell table(0, c.height, 0, 0, 0, 0);
        table.SetAutoHeight(false);
        const double flexes[] = {1.0, 1.0, 2.0};
        std::vector<CBoxCell*> boxes;
        for (double flex : flexes)
        {
            table.AddRow(Row(c.ratio, -1, flex));
            boxes.push_back(AddBox(table, 10, 10));
        }
        table.Layout(C2DDoublePoint(0.0, 0.0));
        std::vector<int> heights;
        for (int i = 0; i < 3; ++i)
            heights.push_back(table.GetRowHeight(i));
        EXPECT_EQ(heights, c.expected) << c.height;
        const int thirdTop = c.expected[0] + c.expected[1];
        EXPECT_DOUBLE_EQ(boxes[2]->lastOrigin.y, thirdTop + (c.expected[2] - 10) / 2);
    }
}

TEST(TableLayoutTest, ColumnFlexSharesExtraWidthAndNonPositiveColumnsGetNoShare)
{
    struct Case
    {
        std::vector<double> flexes;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{1.0, 0.0}, {90, 10}},  {{1.0, 1.0}, {50, 50}},
        {{-1.0, 0.0}, {10, 10}}, // no positive flex at all: nothing to divide
        {{-1.0, 1.0}, {10, 90}}, {{std::nan(""), INFINITY}, {10, 10}}, // ignored by the options
    };
    for (const Case& c : cases)
    {
        CTableLayoutCell table(100, 0, 0, 0, 0, 0);
        table.SetAutoWidth(false);
        table.AddRow(Row());
        CBoxCell* first = AddBox(table, 10, 10, FlexOptions(c.flexes[0]));
        CBoxCell* second = AddBox(table, 10, 10, FlexOptions(c.flexes[1]));
        table.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(first->GetSize().width, c.expected[0]) << c.flexes[0] << " " << c.flexes[1];
        EXPECT_EQ(second->GetSize().width, c.expected[1]) << c.flexes[0] << " " << c.flexes[1];
    }
}

TEST(TableLayoutTest, ARowFlexThatIsNotFiniteCountsAsNone)
{
    for (double bad : {static_cast<double>(INFINITY), std::nan("")})
    {
        CTableLayoutCell table(0, 100, 0, 0, 0, 0);
        table.SetAutoHeight(false);
        table.AddRow(Row(0.4, -1, bad));
        AddBox(table, 10, 10);
        table.AddRow(Row(0.4, -1, 1.0));
        AddBox(table, 10, 10);
        table.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(table.GetRowHeight(0), 40) << bad;
        EXPECT_EQ(table.GetRowHeight(1), 60) << bad; // all 20 extra to the one flexible row
    }
}

TEST(TableLayoutTest, AHiddenCellTakesNoColumn)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    table.AddRow(Row());
    CBoxCell* hidden = AddBox(table, 40, 10);
    CBoxCell* b = AddBox(table, 10, 10);
    AddBox(table, 20, 10);
    hidden->SetDisplay(false);
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(table.GetColumnWidth(0), 10);
    EXPECT_EQ(table.GetColumnWidth(1), 20);
    EXPECT_EQ(table.GetContentSize().width, 30);
    EXPECT_EQ(b->lastPosition.x, 0);
}

TEST(TableLayoutTest, RemovingCellsRowsAndEverythingShrinksTheCounts)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    CBoxCell orphan(1, 1);
    EXPECT_EQ(table.AddChild(&orphan, CLayoutOptions(), 0), nullptr); // no row yet
    EXPECT_EQ(orphan.GetParent(), nullptr);
    table.AddRow(Row());
    AddBox(table, 10, 10);
    CBoxCell* wide = AddBox(table, 30, 10);
    table.AddRow(Row());
    AddBox(table, 10, 20);
    EXPECT_EQ(table.GetColumnCount(), 2);
    EXPECT_EQ(table.GetRowCount(), 2);

    table.RemoveChild(wide, true);
    EXPECT_EQ(table.GetColumnCount(), 1);
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(table.GetSize(), C2DSize(10, 30));

    table.GetCurrentRow()->Remove();
    EXPECT_EQ(table.GetRowCount(), 1);
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(table.GetSize(), C2DSize(10, 10));

    table.RemoveAllChildren();
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetColumnCount(), 0);
    table.Layout(C2DDoublePoint(0.0, 0.0)); // measures nothing, keeps the last content size
    EXPECT_EQ(table.GetContentSize(), C2DSize(10, 10));
}

TEST(TableLayoutTest, AnEarlierCurrentRowTakesNewCellsAndNewRowsFollowIt)
{
    CTableLayoutCell table(0, 0, 0, 0, 0, 0);
    table.AddRow(Row());
    ITableLayoutRow* first = table.GetCurrentRow();
    AddBox(table, 10, 10);
    table.AddRow(Row());
    AddBox(table, 10, 10);

    table.SetCurrentRow(first);
    CBoxCell* appended = AddBox(table, 20, 10);
    EXPECT_EQ(table.GetColumnCount(), 2);
    table.AddRow(Row(-1.0, 33));
    CBoxCell* middle = AddBox(table, 5, 5);
    table.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(appended->lastPosition.x, 10);
    EXPECT_EQ(table.GetRowHeight(1), 33); // inserted between the two
    EXPECT_EQ(table.GetCurrentChild(), middle);

    table.SetCurrentRow(nullptr);
    EXPECT_EQ(table.GetCurrentRow(), nullptr);
    CBoxCell orphan(1, 1);
    EXPECT_EQ(table.AddChild(&orphan, CLayoutOptions(), 0), nullptr);
}

} // namespace
} // namespace Orvel::Layout
