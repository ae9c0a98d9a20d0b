#include "../LayoutTestCells.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Orvel::Layout
{
namespace
{

using Testing::AddBox;
using Testing::CBoxCell;
using Testing::CCounter;

TEST(LayoutCellTest, LimitsClampEverySizeWithTheMinimumAppliedLast)
{
    struct Case
    {
        int minWidth;
        int maxWidth;
        int requested;
        int expected;
    };
    const Case cases[] = {
        {50, 30, 40, 50}, // a minimum over a maximum wins
        {50, 30, 10, 50}, {-1, 30, 40, 30}, {10, -1, 5, 10}, {-1, -1, 7, 7},
    };
    for (const Case& c : cases)
    {
        CBoxCell cell(0, 0);
        cell.SetMinSize(C2DSize(c.minWidth, -1));
        cell.SetMaxSize(C2DSize(c.maxWidth, -1));
        cell.SetSize(C2DSize(c.requested, 5));
        EXPECT_EQ(cell.GetSize(), C2DSize(c.expected, 5))
            << c.minWidth << " " << c.maxWidth << " " << c.requested;
        cell.SetFixedWidth(C2DSize(c.requested + 1, 0));
        EXPECT_EQ(cell.GetSize().width, c.expected == c.requested ? c.requested + 1 : c.expected);
    }
}

TEST(LayoutCellTest, FixedWidthWithoutAutoLayoutChangesTheSizeButPlacesNothingUntilSwitchedOn)
{
    CBoxCell cell(20, 10);
    CCounter sizeEvents;
    cell.GetSizeChangedEvent().AddListener(&sizeEvents.command);

    cell.SetFixedWidth(C2DSize(70, 0));
    EXPECT_EQ(cell.GetSize().width, 70);
    EXPECT_EQ(sizeEvents.count, 1);
    EXPECT_EQ(cell.places, 0);

    cell.SetAutoLayout(true, true);
    EXPECT_EQ(cell.places, 1);
    EXPECT_EQ(cell.GetSize(), C2DSize(70, 10)); // the fixed width survives the measure

    // A parent's size request leaves a fixed dimension alone.
    cell.SetSize(C2DSize(99, 99));
    EXPECT_EQ(cell.GetSize(), C2DSize(70, 99));
}

TEST(LayoutCellTest, FixedWidthEqualToTheCurrentWidthStillFixesIt)
{
    CBoxCell cell(20, 10);
    cell.UpdateSize();
    cell.SetFixedWidth(C2DSize(20, 0));
    cell.SetSize(C2DSize(40, 40));
    EXPECT_EQ(cell.GetSize(), C2DSize(20, 40));
}

TEST(LayoutCellTest, AMaximumBelowTheSizeAppliesAtTheNextMeasure)
{
    CBoxCell cell(50, 50);
    cell.UpdateSize();
    cell.SetMaxSize(C2DSize(30, 30));
    EXPECT_EQ(cell.GetSize(), C2DSize(50, 50));
    cell.UpdateSize();
    EXPECT_EQ(cell.GetSize(), C2DSize(30, 30));
}

TEST(LayoutCellTest, NestedBatchesLayOutOnceAtTheOutermostEnd)
{
    CBoxCell root(10, 10);
    root.SetAutoLayout(true, true);
    root.places = 0;

    root.BeginLayoutChange();
    root.BeginLayoutChange();
    root.SetDefaultWidth(20);
    root.SetDefaultHeight(30);
    root.EndLayoutChange();
    EXPECT_EQ(root.places, 0);
    EXPECT_EQ(root.GetSize(), C2DSize(10, 10));
    root.EndLayoutChange();
    EXPECT_EQ(root.places, 1);
    EXPECT_EQ(root.GetSize(), C2DSize(20, 30));
    EXPECT_TRUE(root.GetAutoLayout());
}

TEST(LayoutCellTest, AnEndWithoutABeginDoesNotUnbalanceLaterBatches)
{
    CBoxCell root(10, 10);
    root.SetAutoLayout(true, true);
    root.places = 0;

    root.EndLayoutChange(); // stray: must not leave the next batch open-ended
    root.BeginLayoutChange();
    root.SetDefaultWidth(20);
    EXPECT_EQ(root.places, 0);
    EXPECT_FALSE(root.GetAutoLayout());
    root.EndLayoutChange();
    EXPECT_EQ(root.places, 1);
    EXPECT_TRUE(root.GetAutoLayout());
}

TEST(LayoutCellTest, SuspendedEventsFireAtMostOnceAndOnlyForARealChange)
{
    struct Case
    {
        std::vector<C2DSize> sizes;
        int expectedNotifications;
    };
    const Case cases[] = {
        {{{20, 20}, {10, 10}}, 0}, // back where it started
        {{{20, 20}}, 1},
        {{{20, 20}, {30, 30}, {40, 40}}, 1},
    };
    for (const Case& c : cases)
    {
        CBoxCell cell(0, 0);
        cell.SetSize(C2DSize(10, 10));
        CCounter sizeEvents;
        cell.GetSizeChangedEvent().AddListener(&sizeEvents.command);
        EXPECT_TRUE(cell.SetEventsEnabled(false));
        for (const C2DSize& size : c.sizes)
            cell.SetSize(size);
        EXPECT_EQ(sizeEvents.count, 0);
        EXPECT_FALSE(cell.SetEventsEnabled(true));
        EXPECT_EQ(sizeEvents.count, c.expectedNotifications) << c.sizes.size();
    }
}

TEST(LayoutCellTest, AListenerArrivingWhileEventsAreHeldBackHearsOnlyLaterChangesOnce)
{
    struct Case
    {
        std::vector<C2DSize> before; // while held back, before the listener arrives
        std::vector<C2DSize> after;  // while held back, after it arrived
        int expectedNotifications;
    };
    const Case cases[] = {
        {{{20, 20}}, {}, 0},
        {{{20, 20}}, {{30, 30}}, 1},
        {{}, {{20, 20}, {30, 30}}, 1},
        {{{20, 20}}, {{10, 10}}, 1}, // back at the size before the hold, not the one it met
        {{}, {{20, 20}, {10, 10}}, 0},
    };
    for (const Case& c : cases)
    {
        CBoxCell cell(0, 0);
        cell.SetSize(C2DSize(10, 10));
        EXPECT_TRUE(cell.SetEventsEnabled(false));
        for (const C2DSize& size : c.before)
            cell.SetSize(size);
        CCounter sizeEvents;
        cell.GetSizeChangedEvent().AddListener(&sizeEvents.command);
        for (const C2DSize& size : c.after)
            cell.SetSize(size);
        EXPECT_EQ(sizeEvents.count, 0);
        EXPECT_FALSE(cell.SetEventsEnabled(true));
        EXPECT_EQ(sizeEvents.count, c.expectedNotifications) << c.before.size() << " " << c.after.size();
    }
}

TEST(LayoutCellTest, LimitsAndOffsetReadNeutralUntilSet)
{
    CBoxCell cell(0, 0);
    EXPECT_EQ(cell.GetMinSize(), C2DSize(-1, -1));
    EXPECT_EQ(cell.GetMaxSize(), C2DSize(-1, -1));
    EXPECT_EQ(cell.GetOffset(), C2DVector());
    cell.SetSize(C2DSize(500, 500));
    EXPECT_EQ(cell.GetSize(), C2DSize(500, 500));
    cell.SetOffset(C2DVector(3, 4));
    cell.SetMaxSize(C2DSize(100, -1));
    EXPECT_EQ(cell.GetOffset(), C2DVector(3, 4));
    EXPECT_EQ(cell.GetMaxSize(), C2DSize(100, -1));
    EXPECT_EQ(cell.GetMinSize(), C2DSize(-1, -1));
    cell.SetSize(C2DSize(500, 500));
    EXPECT_EQ(cell.GetSize(), C2DSize(100, 500));
}

TEST(LayoutCellTest, DisplayAndZoomFollowTheAncestors)
{
    CGroupLayoutCell outer(0, 0, 0, 0, 0, ELayoutType::Vertical);
    CGroupLayoutCell* middle = new CGroupLayoutCell(0, 0, 0, 0, 0, ELayoutType::Vertical);
    outer.AddChild(middle, CLayoutOptions(), 1);
    CBoxCell* leaf = AddBox(*middle, 5, 5);

    outer.SetZoom(1.5);
    leaf->SetZoom(2.0);
    EXPECT_DOUBLE_EQ(leaf->GetGlobalZoom(), 3.0);

    middle->SetDisplay(false);
    EXPECT_TRUE(leaf->GetDisplay());
    EXPECT_FALSE(leaf->IsDisplayed());
    middle->SetDisplay(true);
    EXPECT_TRUE(leaf->IsDisplayed());
}

TEST(LayoutCellTest, SettingTheSameZoomLaysNothingOut)
{
    CBoxCell root(10, 10);
    root.SetAutoLayout(true, true);
    root.places = 0;
    root.SetZoom(1.0);
    EXPECT_EQ(root.places, 0);
    root.SetZoom(2.0);
    EXPECT_EQ(root.places, 1);
}

TEST(LayoutCellTest, ARelativeWidthIsTheParentsToDecideButAHeightChangeClimbs)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, ELayoutType::Horizontal);
    auto* child = new CGroupLayoutCell(0, 0, 0, 0, 0, ELayoutType::Vertical);
    CLayoutOptions half;
    half.SetWidth(0.5);
    row.AddChild(child, half, 1);
    CBoxCell* inner = AddBox(*child, 10, 10);
    AddBox(row, 40, 10);
    row.SetAutoLayout(true, true);

    CCounter rowMoves;
    const C2DSize rowBefore = row.GetSize();
    row.GetSizeChangedEvent().AddListener(&rowMoves.command);
    const int childWidth = child->GetSize().width;

    inner->SetFixedWidth(C2DSize(30, 0)); // the child's content grows wider
    EXPECT_EQ(child->GetSize().width, childWidth);
    EXPECT_EQ(row.GetSize(), rowBefore);

    inner->SetFixedHeight(C2DSize(0, 25)); // taller: the row must grow
    EXPECT_EQ(row.GetSize().height, 25);
    EXPECT_EQ(rowMoves.count, 1);
}

TEST(LayoutOptionsTest, ValuesThatAreNotFiniteAreIgnoredWithoutNotification)
{
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    using Setter = void (ILayoutOptions::*)(double);
    using Getter = double (ILayoutOptions::*)();
    struct Field
    {
        Setter set;
        Getter get;
        double initial;
    };
    const Field fields[] = {
        {&ILayoutOptions::SetWidth, &ILayoutOptions::GetWidth, -1.0},
        {&ILayoutOptions::SetHeight, &ILayoutOptions::GetHeight, -1.0},
        {&ILayoutOptions::SetFlex, &ILayoutOptions::GetFlex, 0.0},
    };
    for (const Field& field : fields)
    {
        CLayoutOptions options;
        CCounter changes;
        options.GetChangedEvent()->AddListener(&changes.command);
        for (double value : bad)
            (options.*field.set)(value);
        EXPECT_EQ((options.*field.get)(), field.initial);
        EXPECT_EQ(changes.count, 0);
        (options.*field.set)(0.25);
        (options.*field.set)(0.25);
        EXPECT_EQ((options.*field.get)(), 0.25);
        EXPECT_EQ(changes.count, 1);
    }
}

TEST(LayoutOptionsTest, APositionNotifiesWhenFirstSetEvenAtItsDefaultAndCopiesKeepNoListeners)
{
    CLayoutOptions options;
    CCounter changes;
    options.GetChangedEvent()->AddListener(&changes.command);
    options.SetHPosition(0);
    options.SetHPosition(0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(options.IsHPositionSet());
    EXPECT_FALSE(options.IsVPositionSet());

    CLayoutOptions copy(options);
    EXPECT_TRUE(copy.IsHPositionSet());
    copy.SetFlex(2.0);
    EXPECT_EQ(changes.count, 1);
}

TEST(LayoutOptionsTest, ChangingAChildsOptionsLaysTheGroupOutAgain)
{
    CGroupLayoutCell row(100, 0, 0, 0, 0, ELayoutType::Horizontal);
    row.SetAutoWidth(false);
    ILayoutOptions* options = row.AddChild(new CBoxCell(10, 10), CLayoutOptions(), 1);
    CBoxCell* other = AddBox(row, 10, 10);
    row.SetAutoLayout(true, true);
    EXPECT_EQ(other->GetSize().width, 10);

    ASSERT_NE(options, nullptr);
    options->SetFlex(1.0);
    other->places = 0;
    EXPECT_EQ(row.GetSize().width, 100);
    options->SetFlex(3.0);
    EXPECT_EQ(other->places, 1);
}

TEST(LayoutOptionsTest, TheGroupAndAnOutsideListenerBothHearAChildsOptionsChange)
{
    CGroupLayoutCell row(100, 0, 0, 0, 0, ELayoutType::Horizontal);
    row.SetAutoWidth(false);
    ILayoutOptions* options = row.AddChild(new CBoxCell(10, 10), CLayoutOptions(), 1);
    CBoxCell* other = AddBox(row, 10, 10);
    row.SetAutoLayout(true, true);
    ASSERT_NE(options, nullptr);
    CCounter changes;
    options->GetChangedEvent()->AddListener(&changes.command);
    other->places = 0;
    options->SetFlex(2.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(other->places, 1);
    options->SetFlex(2.0);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(other->places, 1);
    options->GetChangedEvent()->Disconnect(&changes.command);
}

} // namespace
} // namespace Orvel::Layout
