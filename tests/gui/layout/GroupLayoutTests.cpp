/*
 * Checks how a group cell measures its children and places them in a row, a column, a stack or,
 * with reflow, in several lines. A test fills a group with boxes, runs Layout, or UpdateSize and
 * Place separately where measuring and placing must be told apart, and reads the geometry back
 * from the boxes. Positions are whole numbers counted from inside the group's margins, while
 * origins are floating-point and include the margins, the zoom and the origin passed in. AddBox
 * hands the boxes to the group, so the raw pointers kept by the tests are valid only as long as
 * the group holds them.
 */
#include "../LayoutTestCells.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace Orvel::Layout
{
namespace
{

using Testing::AddBox;
using Testing::CBoxCell;
using Testing::CCounter;
using Testing::FlexOptions;

// A group of fixed main extent whose other extent follows its content.
std::unique_ptr<CGroupLayoutCell> MakeGroup(ELayoutType type, int extent, int hMargin = 0, int vMargin = 0,
                                            int spacing = 0)
{
    // Any type other than a row takes the extent as its height.
    const bool row = type == ELayoutType::Horizontal;
    auto group = std::make_unique<CGroupLayoutCell>(row ? extent : 0, row ? 0 : extent, hMargin, vMargin,
                                                    spacing, type);
    // Only the main axis is fixed. Left automatic, it would follow the content and there would be
    // no free space to share out or to fall short.
    if (row)
        group->SetAutoWidth(false);
    else
        group->SetAutoHeight(false);
    return group;
}

// Free space is the group's width less the children's, and it may be negative. With 100 for two
// boxes of 10 and flexes 1 and 2, 80 is free: a third, 26.67, rounds to 27 and gives 37, and the
// remaining 53 gives 63. With 10 for the same boxes, -10 is shared as -3 and -7, which leaves 7
// and 3. Passing on the remainder makes the widths add up to the group's exactly.
TEST(GroupLayoutTest, FlexSharesFreeSpaceWithRunningRemainders)
{
    struct Case
    {
        int width;
        std::vector<int> childWidths;
        std::vector<double> flexes;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {100, {10, 10}, {1, 2}, {37, 63}},
        {100, {10, 10, 10}, {1, 0, 1}, {45, 10, 45}},
        {20, {20, 20}, {1, 1}, {10, 10}}, // narrower than the content: both shrink
        {10, {10, 10}, {1, 2}, {7, 3}},
    };
    for (const Case& c : cases)
    {
        auto row = MakeGroup(ELayoutType::Horizontal, c.width);
        std::vector<CBoxCell*> boxes;
        for (size_t i = 0; i < c.childWidths.size(); ++i)
            boxes.push_back(AddBox(*row, c.childWidths[i], 10, FlexOptions(c.flexes[i])));
        row->Layout(C2DDoublePoint(0.0, 0.0));
        // With no spacing, each box must start where the previous one ends, so a rounding gap or
        // an overlap would show here.
        int x = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ(boxes[i]->GetSize().width, c.expected[i]) << c.width << " child " << i;
            EXPECT_EQ(boxes[i]->GetPosition().x, x) << c.width << " child " << i;
            x += c.expected[i];
        }
    }
}

TEST(GroupLayoutTest, FractionalSpacingSpreadsItsRemainderOverTheGaps)
{
    // Five children of 10 in 60 with flexible gaps of plain spacing 0: 2.5 each.
    auto row = MakeGroup(ELayoutType::Horizontal, 60);
    row->SetSpacingFlex(1.0);
    std::vector<CBoxCell*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(AddBox(*row, 10, 10));
    row->Layout(C2DDoublePoint(0.0, 0.0));
    // The effective spacing keeps its fraction; only the positions are whole.
    EXPECT_DOUBLE_EQ(row->GetEffectiveSpacing(), 2.5);
    std::vector<int> gaps;
    for (size_t i = 1; i < boxes.size(); ++i)
        gaps.push_back(boxes[i]->GetPosition().x - boxes[i - 1]->GetPosition().x - 10);
    // The offsets add up as 2.5, 5, 7.5 and 10 and are rounded to 3, 5, 8 and 10, hence the
    // alternating gaps. Rounding each gap alone would use 12 or 8 of the 10 that are free.
    EXPECT_EQ(gaps, (std::vector<int>{3, 2, 3, 2}));
    EXPECT_EQ(row->GetContentSize().width, 60);
}

TEST(GroupLayoutTest, FlexibleGapsGrowARowFromItsCurrentGapsAndAColumnFromThePlainSpacing)
{
    struct Case
    {
        ELayoutType type;
        double secondSpacing;
        std::vector<int> secondPositions;
    };
    const Case cases[] = {
        {ELayoutType::Horizontal, 45.0, {0, 55, 110}}, // 20 more / 2 gaps + 35
        {ELayoutType::Vertical, 15.0, {0, 25, 50}},    // 20 more / 2 gaps + 5
    };
    for (const Case& c : cases)
    {
        const bool horizontal = c.type == ELayoutType::Horizontal;
        // Three boxes of 10 and two gaps of 5 take 40 of 100. The other 60 adds 30 to each gap, so
        // the first layout gives 35 in both directions.
        auto group = MakeGroup(c.type, 100, 0, 0, 5);
        group->SetSpacingFlex(1.0);
        std::vector<CBoxCell*> boxes;
        for (int i = 0; i < 3; ++i)
            boxes.push_back(AddBox(*group, 10, 10));
        group->Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_DOUBLE_EQ(group->GetEffectiveSpacing(), 35.0);
        std::vector<int> first;
        for (CBoxCell* box : boxes)
            first.push_back(horizontal ? box->GetPosition().x : box->GetPosition().y);
        EXPECT_EQ(first, (std::vector<int>{0, 45, 90}));

        // A second placement without a full measure, 20 larger.
        const C2DSize size = group->GetSize();
        // Place alone works with the content measured before, which already fills 100 with the
        // widened gaps. So only the 20 added here count as free, not the 80 that a fresh measure
        // would find.
        group->SetSize(horizontal ? C2DSize(120, size.height) : C2DSize(size.width, 120));
        group->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
        EXPECT_DOUBLE_EQ(group->GetEffectiveSpacing(), c.secondSpacing);
        std::vector<int> second;
        for (CBoxCell* box : boxes)
            second.push_back(horizontal ? box->GetPosition().x : box->GetPosition().y);
        EXPECT_EQ(second, c.secondPositions);
    }
}

// A stack child grows by its flex times the room left around it: 20 + 0.5 * (100 - 20) = 60, and a
// flex of 1 fills the box. Siblings do not compete, as each is measured against the whole box.
TEST(GroupLayoutTest, StackFlexGrowsChildrenTowardTheContentBox)
{
    CGroupLayoutCell stack(100, 100, 0, 0, 0, ELayoutType::Stack);
    stack.SetAutoSize(false);
    CBoxCell* full = AddBox(stack, 20, 20, FlexOptions(1.0));
    CBoxCell* half = AddBox(stack, 20, 20, FlexOptions(0.5));
    stack.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(full->GetSize(), C2DSize(100, 100));
    EXPECT_EQ(half->GetSize(), C2DSize(60, 60));
    EXPECT_EQ(half->GetPosition(), C2DPoint(20, 20)); // centred by default
}

// A row counts its two horizontal margins, 2 * 3 = 6, and a column its two vertical ones, 2 * 4 =
// 8. The spacing of 2 does not appear, as there is no gap without children.
TEST(GroupLayoutTest, EmptyGroupsMeasureTheirMarginsOnlyAlongTheirAxis)
{
    struct Case
    {
        ELayoutType type;
        C2DSize expected;
    };
    const Case cases[] = {
        {ELayoutType::Horizontal, {6, 0}},
        {ELayoutType::Vertical, {0, 8}},
        {ELayoutType::Stack, {0, 0}},
        {static_cast<ELayoutType>(7), {0, 0}}, // unknown: nothing measured
    };
    for (const Case& c : cases)
    {
        CGroupLayoutCell group(0, 0, 3, 4, 2, c.type);
        group.UpdateSize();
        EXPECT_EQ(group.GetContentSize(), c.expected) << static_cast<int>(c.type);
    }
}

TEST(GroupLayoutTest, RelativeWidthTruncatesAndContributesOnlyTheMinimum)
{
    auto row = MakeGroup(ELayoutType::Horizontal, 101);
    CLayoutOptions half;
    half.SetWidth(0.5);
    CBoxCell* child = AddBox(*row, 30, 10, half);
    // Measuring alone: a child whose width is a fraction of the group adds neither its own 30 nor
    // the 50 it will get later.
    row->UpdateSize();
    EXPECT_EQ(row->GetContentSize().width, 0);

    // A minimum width is the one part of such a child that the group's content has to make room
    // for.
    child->SetMinSize(C2DSize(7, -1));
    row->InvalidateLayout();
    row->UpdateSize();
    EXPECT_EQ(row->GetContentSize().width, 7);

    // The fraction is applied in the full layout: 101 * 0.5 = 50.5 is cut to 50.
    row->Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(child->GetSize().width, 50);
}

TEST(GroupLayoutTest, AlignmentAndFixedPositionsAreMeasuredFromTheRightEdges)
{
    // Centred child of height 11 in a row 20 high with vertical margin 2.
    CGroupLayoutCell row(0, 20, 0, 2, 0, ELayoutType::Horizontal);
    row.SetAutoHeight(false);
    // Inside the margins 20 - 2 * 2 = 16 is left, and (16 - 11) / 2 is cut to 2. The origin adds
    // the top margin: 2 + 2 = 4.
    CBoxCell* centred = AddBox(row, 10, 11);
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(centred->lastPosition.y, 2);
    EXPECT_DOUBLE_EQ(centred->lastOrigin.y, 4.0);

    // A stack child at horizontal position 30 with margins 5, at global zoom 2.
    CGroupLayoutCell stack(100, 100, 5, 5, 0, ELayoutType::Stack);
    stack.SetAutoSize(false);
    stack.SetZoom(2.0);
    CLayoutOptions fixed;
    // The fixed position counts from the group's outer edge, so inside the margin it is 30 - 5 =
    // 25. The origin scales the whole distance by the zoom: 1 + (5 + 25) * 2 = 61.
    fixed.SetHPosition(30);
    CBoxCell* positioned = AddBox(stack, 10, 10, fixed);
    stack.Layout(C2DDoublePoint(1.0, 0.0));
    EXPECT_EQ(positioned->lastPosition.x, 25);
    EXPECT_DOUBLE_EQ(positioned->lastOrigin.x, 61.0);
}

// One number is cast to both alignment types, so 0, 1 and 2 have to mean start, centre and end in
// each. Centred, the child stands at (20 - 10) / 2 = 5 and the content at (100 - 40) / 2 = 30.
TEST(GroupLayoutTest, ChildAndInternalAlignmentsPlaceInsideTheBox)
{
    struct Case
    {
        int align;
        int childY;   // child of height 10 in a row 20 high
        int contentX; // content of 40 in a row 100 wide
    };
    const Case cases[] = {
        {0, 0, 0}, {1, 5, 30}, {2, 10, 60}, {7, 0, 0}, // unknown values place at 0
    };
    for (const Case& c : cases)
    {
        CGroupLayoutCell row(100, 20, 0, 0, 0, ELayoutType::Horizontal);
        row.SetAutoSize(false);
        row.SetInternalHAlign(static_cast<EHAlign>(c.align));
        CLayoutOptions options;
        options.SetVAlign(static_cast<EVAlign>(c.align));
        CBoxCell* child = AddBox(row, 40, 10, options);
        row.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(child->lastPosition, C2DPoint(c.contentX, c.childY)) << c.align;
    }
}

// Laid out from the last box to the first, the widths 30, 20 and 10 give the starts 0, 30 and 50.
// The current child is still the one added last, which shows that the list itself was not turned
// round.
TEST(GroupLayoutTest, FlipReversesMeasureAndPositionsButNotTheList)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, ELayoutType::Horizontal);
    CBoxCell* a = AddBox(row, 10, 10);
    CBoxCell* b = AddBox(row, 20, 10);
    CBoxCell* c = AddBox(row, 30, 10);
    row.SetFlip(true);
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(c->GetPosition().x, 0);
    EXPECT_EQ(b->GetPosition().x, 30);
    EXPECT_EQ(a->GetPosition().x, 50);
    EXPECT_EQ(row.GetCurrentChild(), c);
}

TEST(GroupLayoutTest, AHiddenGroupPlacesItsChildrenAtZeroAndKeepsItsOwnPlace)
{
    CGroupLayoutCell row(0, 0, 3, 3, 0, ELayoutType::Horizontal);
    CBoxCell* child = AddBox(row, 10, 10);
    row.Layout(C2DDoublePoint(5.0, 6.0));
    EXPECT_DOUBLE_EQ(child->lastOrigin.x, 8.0);

    // Once hidden, the group ignores the new origin and position it is given, and its children go
    // to plain zero without even the margin of 3.
    row.SetDisplay(false);
    row.Place(C2DDoublePoint(50.0, 60.0), C2DPoint(4, 4));
    EXPECT_EQ(row.GetOrigin(), C2DDoublePoint(5.0, 6.0));
    EXPECT_EQ(row.GetPosition(), C2DPoint(0, 0));
    EXPECT_EQ(child->lastOrigin, C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(child->lastPosition, C2DPoint(0, 0));
}

// Only one gap is counted: 10 + 4 + 10 = 24. The hidden box adds neither its width, nor a second
// gap, nor its height of 50.
TEST(GroupLayoutTest, HiddenChildrenTakeNoRoom)
{
    CGroupLayoutCell row(0, 0, 0, 0, 4, ELayoutType::Horizontal);
    CBoxCell* a = AddBox(row, 10, 10);
    CBoxCell* hidden = AddBox(row, 50, 50);
    CBoxCell* c = AddBox(row, 10, 10);
    hidden->SetDisplay(false);
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(row.GetSize(), C2DSize(24, 10));
    EXPECT_EQ(a->GetPosition().x, 0);
    EXPECT_EQ(c->GetPosition().x, 14);
    EXPECT_EQ(hidden->lastOrigin, C2DDoublePoint(0.0, 0.0));
}

TEST(GroupLayoutTest, PlacementRestoresEachChildsEventStateAndCoalescesItsEvents)
{
    auto row = MakeGroup(ELayoutType::Horizontal, 100);
    CBoxCell* flexible = AddBox(*row, 10, 10, FlexOptions(1.0));
    CBoxCell* muted = AddBox(*row, 10, 10);
    // Everything is measured before the listener is attached, so the count below covers only what
    // placement itself causes.
    row->UpdateSize();
    flexible->UpdateSize();
    muted->UpdateSize();
    CCounter sizeEvents;
    flexible->GetSizeChangedEvent().AddListener(&sizeEvents.command);
    muted->SetEventsEnabled(false);

    // The flexible box grows from 10 to 100 - 10 = 90, and its listener must hear of that once,
    // however often placement touches the size.
    row->Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
    EXPECT_EQ(flexible->GetSize().width, 90);
    EXPECT_EQ(sizeEvents.count, 1);
    // SetEventsEnabled returns the previous state, so these calls reveal what placement left
    // behind: events on for one box and still off for the other.
    EXPECT_TRUE(flexible->SetEventsEnabled(true));
    EXPECT_FALSE(muted->SetEventsEnabled(true));
}

// Sizes, positions and margins from skins may be finite but huge: every sum
// saturates at the int range instead of overflowing (UBSan watches the run).
TEST(GroupLayoutTest, HugeSizesSaturateInsteadOfOverflowing)
{
    constexpr int kMax = INT_MAX;
    constexpr int kMin = INT_MIN;
    constexpr int kNone = 0; // no fixed position
    struct SChild
    {
        C2DSize size;
        double flex = 0.0;
        int hPosition = kNone;
    };
    struct SCase
    {
        const char* name;
        ELayoutType type;
        bool reflow;
        int fixedWidth; // -1: auto width
        int margin;
        int spacing;
        std::vector<SChild> children;
        C2DSize size;
        C2DPoint lastPosition;
    };
    // In the row, 5 + (kMax - 1) + 3 + (kMax - 1) + 5 stops at kMax, as does the second box's
    // start. In the stack, kMin + 1 less the margin of 5 stops at kMin. The reflow case puts each
    // box on its own line: 5 + 10 + 5 + 10 + 5 = 35. In the last case the content is capped at
    // kMax, so the shrink is kMax - 1000 and the huge box keeps 999, where its neighbour starts.
    const SCase cases[] = {
        {"row", ELayoutType::Horizontal, false, -1, 5, 3,
         {{{kMax - 1, 10}}, {{kMax - 1, 10}}}, {kMax, 20}, {kMax, 0}},
        {"column", ELayoutType::Vertical, false, -1, 5, 3,
         {{{10, kMax - 1}}, {{10, kMax - 1}}}, {20, kMax}, {0, kMax}},
        {"margins", ELayoutType::Horizontal, false, -1, kMax, kMax, {{{10, 10}}, {{10, 10}}}, {kMax, kMax},
         {kMax, (kMax - 10) / 2 - kMax}}, // centred across a box the margins overfill
        {"stack at the far ends", ELayoutType::Stack, false, -1, 5, 0,
         {{{100, 10}, 0.0, kMax - 2}, {{100, 10}, 0.0, kMin + 1}}, {kMax, 20}, {kMin, 0}},
        {"reflow", ELayoutType::Horizontal, true, 100, 5, 3,
         {{{kMax - 1, 10}}, {{kMax - 1, 10}}}, {100, 35}, {0, 15}},
        {"flex shrinking a huge child", ELayoutType::Horizontal, false, 1000, 0, 0,
         {{{kMax - 1, 10}, 1.0}, {{10, 10}}}, {1000, 10}, {999, 0}},
    };
    for (const SCase& c : cases)
    {
        // Adds the case's name to every failure reported in this pass of the loop.
        SCOPED_TRACE(c.name);
        CGroupLayoutCell group(0, 0, c.margin, c.margin, c.spacing, c.type);
        group.SetReflow(c.reflow);
        if (c.fixedWidth >= 0)
        {
            group.SetDefaultWidth(c.fixedWidth);
            group.SetAutoWidth(false);
        }
        // Only the last box is checked, because its position carries the sums of all that come
        // before it.
        CBoxCell* last = nullptr;
        for (const SChild& child : c.children)
        {
            CLayoutOptions options = FlexOptions(child.flex);
            if (child.hPosition != kNone)
                options.SetHPosition(child.hPosition);
            last = AddBox(group, child.size.width, child.size.height, options);
        }
        group.Layout(C2DDoublePoint(0.0, 0.0));
        EXPECT_EQ(group.GetSize(), c.size);
        EXPECT_EQ(last->GetPosition(), c.lastPosition);
    }
}

TEST(GroupLayoutTest, ChildListKeepsInsertionPointsAndOwnership)
{
    CGroupLayoutCell row(0, 0, 0, 0, 0, ELayoutType::Horizontal);
    // A null child is refused: nothing is returned and the current child stays unset.
    EXPECT_EQ(row.AddChild(nullptr, CLayoutOptions(), 1), nullptr);
    EXPECT_EQ(row.GetCurrentChild(), nullptr);

    CBoxCell* a = AddBox(row, 10, 10);
    CBoxCell* c = AddBox(row, 30, 10);
    // A new child goes in right after the current one and becomes current itself, so this puts b
    // between a and c.
    row.SetCurrentChild(a);
    CBoxCell* b = AddBox(row, 20, 10);
    EXPECT_EQ(row.GetCurrentChild(), b);
    // With no current child the next one goes to the front of the list. The widths 5, 10, 20 and
    // 30 then give the starts 0, 5, 15 and 35.
    row.SetCurrentChild(nullptr);
    CBoxCell* front = AddBox(row, 5, 10);
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(front->GetPosition().x, 0);
    EXPECT_EQ(a->GetPosition().x, 5);
    EXPECT_EQ(b->GetPosition().x, 15);
    EXPECT_EQ(c->GetPosition().x, 35);

    // Not owned: removal unlinks it and leaves it alive.
    CBoxCell loose(7, 7);
    // The 0 keeps ownership with the caller. It is needed here, as the box is a local variable
    // that the group must not delete.
    row.AddChild(&loose, CLayoutOptions(), 0);
    EXPECT_EQ(loose.GetParent(), &row);
    // Detaching clears the link to the parent and the options that came with it.
    loose.Detach();
    EXPECT_EQ(loose.GetParent(), nullptr);
    EXPECT_EQ(loose.GetOptions(), nullptr);

    // The pointer b is dead after this call. The boxes left are 5 + 10 + 30 = 45 wide.
    row.RemoveChild(b, true); // owned: deleted (the sanitiser build catches a leak or a double free)
    row.InvalidateLayout();
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(row.GetSize().width, 45);
    row.RemoveAllChildren();
    row.Layout(C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(row.GetSize(), C2DSize(0, 0));
}

// ---------------------------------------------------------------------------
// Reflow

struct ReflowCase
{
    // The row's fixed width, which decides where a line ends.
    int limit;
    std::vector<int> widths;
    std::vector<double> flexes;
    std::vector<C2DPoint> positions;
    std::vector<int> finalWidths;
};

// Two boxes of 40 and a gap of 10 take 90 of 100, so a third starts a new line at 20 + 4 = 24. A
// box of 120 is wider than the limit but keeps its width and has the first line to itself. In the
// last case the flexible box of 20 is alone on its line and takes all 100, untouched by the boxes
// above it.
TEST(ReflowLayoutTest, RowsBreakIntoLinesSeparatedByTheVerticalMargin)
{
    // Margins (0, 4), spacing 10, children 20 high.
    const ReflowCase cases[] = {
        {100, {40, 40, 40}, {0, 0, 0}, {{0, 0}, {50, 0}, {0, 24}}, {40, 40, 40}},
        {100, {120, 40}, {0, 0}, {{0, 0}, {0, 24}}, {120, 40}}, // the first child always starts a line
        {100, {40, 40, 20}, {0, 0, 1}, {{0, 0}, {50, 0}, {0, 24}}, {40, 40, 100}}, // flex within its line
    };
    for (const ReflowCase& c : cases)
    {
        CGroupLayoutCell row(c.limit, 0, 0, 4, 10, ELayoutType::Horizontal);
        row.SetAutoWidth(false);
        row.SetReflow(true);
        std::vector<CBoxCell*> boxes;
        for (size_t i = 0; i < c.widths.size(); ++i)
            boxes.push_back(AddBox(row, c.widths[i], 20, FlexOptions(c.flexes[i])));
        row.Layout(C2DDoublePoint(0.0, 0.0));
        // Two lines of 20, with the margin of 4 above, between and below them.
        EXPECT_EQ(row.GetSize().height, 4 + 20 + 4 + 20 + 4) << c.widths.size();
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ(boxes[i]->lastPosition, c.positions[i]) << "child " << i;
            // The origin includes the top margin that the position leaves out.
            EXPECT_DOUBLE_EQ(boxes[i]->lastOrigin.y, c.positions[i].y + 4.0) << "child " << i;
            EXPECT_EQ(boxes[i]->GetSize().width, c.finalWidths[i]) << "child " << i;
        }
    }
}

// Had the hidden box counted, it would have filled the first column with a, and b would have moved
// to the second.
TEST(ReflowLayoutTest, ColumnsBreakIntoColumnsAndHiddenChildrenTakeNoRoom)
{
    CGroupLayoutCell column(0, 50, 3, 0, 5, ELayoutType::Vertical);
    column.SetAutoHeight(false);
    column.SetReflow(true);
    CBoxCell* a = AddBox(column, 10, 20);
    CBoxCell* hidden = AddBox(column, 10, 20);
    CBoxCell* b = AddBox(column, 10, 20);
    CBoxCell* c = AddBox(column, 10, 20);
    hidden->SetDisplay(false);
    column.Layout(C2DDoublePoint(0.0, 0.0));
    // 20 + 5 + 20 fit in 50; the third starts a column 3 to the right of the first.
    EXPECT_EQ(a->lastPosition, C2DPoint(0, 0));
    EXPECT_EQ(b->lastPosition, C2DPoint(0, 25));
    // The first column's width of 10 plus the horizontal margin of 3, which also separates the
    // columns; the spacing of 5 applies only within a column.
    EXPECT_EQ(c->lastPosition, C2DPoint(13, 0));
    EXPECT_EQ(hidden->lastPosition, C2DPoint(0, 0));
    EXPECT_EQ(hidden->lastOrigin, C2DDoublePoint(0.0, 0.0));
    EXPECT_EQ(column.GetSize().width, 3 + 10 + 3 + 10 + 3);
}

} // namespace
} // namespace Orvel::Layout
