/*
 * Checks the integer geometry types against exact expected values, with most of the weight on rows
 * where plain int arithmetic would overflow. Most tests walk a local table of cases: each row
 * supplies inputs, the method changes a fresh object in place, and operator== compares the whole
 * result. Intersection is the exception, since it is a free function that returns a new rectangle.
 * The rules that recur are that sums and negations saturate at the int limits and that an extent
 * cut below zero becomes zero.
 */
#include "core/base/Geometry.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace Orvel::Core
{
// Readable failure messages.
static std::ostream& operator<<(std::ostream& out, const C2DRectangle& r)
{
    // The operator lives in the namespace of C2DRectangle because googletest finds it by
    // argument-dependent lookup. Declared elsewhere, it would not be picked up and failures would
    // print raw bytes.
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace Orvel::Core

namespace
{
using Orvel::Core::C2DDoublePoint;
using Orvel::Core::C2DPoint;
using Orvel::Core::C2DRectangle;
using Orvel::Core::C2DSize;
using Orvel::Core::C2DVector;
using Orvel::Core::IntersectRectangles;

TEST(IntPairTest, InequalityComparesBothMembersForPointsAndSizesAlike)
{
    struct Case
    {
        int a1, a2, b1, b2;
        bool differs;
    };
    // The second row swaps the members, so a comparison by sum or in any order would fail. The
    // last two rows differ in just one member each.
    const Case cases[] = {
        {3, 4, 3, 4, false},
        {3, 4, 4, 3, true},
        {3, 4, 3, 5, true},
        {3, 4, 2, 4, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a1 << "," << c.a2 << " vs " << c.b1 << "," << c.b2);
        EXPECT_EQ(C2DPoint(c.a1, c.a2).IntPairDiffers(C2DPoint(c.b1, c.b2)), c.differs);
        EXPECT_EQ(C2DVector(c.a1, c.a2).IntPairDiffers(C2DVector(c.b1, c.b2)), c.differs);
        EXPECT_EQ(C2DSize(c.a1, c.a2).IntPairNotEqual(C2DSize(c.b1, c.b2)), c.differs);
    }
}

TEST(IntPairTest, InitCopyAddAndNegateWorkMemberWise)
{
    C2DPoint p;
    p.InitIntPair(7, -2);
    C2DPoint q;
    q.CopyIntPair(p);
    EXPECT_EQ(q, C2DPoint(7, -2));

    q.IntPairAdd(C2DPoint(3, 5));
    EXPECT_EQ(q, C2DPoint(10, 3));
    q.NegateIntPair();
    EXPECT_EQ(q, C2DPoint(-10, -3));

    C2DSize s(-4, 6); // negative sizes are stored unchanged
    s.IntPairAdd(C2DSize(1, 1));
    EXPECT_EQ(s, C2DSize(-3, 7));

    C2DDoublePoint d;
    d.InitDoublePair(0.25, -1.5);
    EXPECT_EQ(d, C2DDoublePoint(0.25, -1.5));
}

TEST(IntPairTest, AddAndNegateSaturateInsteadOfOverflowing)
{
    // INT_MAX + 10 and INT_MIN - 10 both stay at their limits. Negation then turns INT_MAX into
    // -INT_MAX, which fits, while INT_MIN has no positive counterpart and becomes INT_MAX.
    C2DPoint p(INT_MAX, INT_MIN);
    p.IntPairAdd(C2DPoint(10, -10));
    EXPECT_EQ(p, C2DPoint(INT_MAX, INT_MIN));
    p.NegateIntPair();
    EXPECT_EQ(p, C2DPoint(-INT_MAX, INT_MAX));
}

TEST(RectangleTest, InitFromPointAndSizeTakesBoth)
{
    C2DRectangle r;
    r.InitRectFromPointAndSize(C2DPoint(3, 4), C2DSize(-5, 6));
    EXPECT_EQ(r, C2DRectangle(3, 4, -5, 6));
}

TEST(RectangleTest, CornersCountAsInsideAndNormalizeKeepsTheSameCells)
{
    struct Case
    {
        C2DPoint first, second;
        C2DRectangle fromCorners, normalized;
    };
    // An extent is second - first + 1, whatever the direction. From x 10 to 5 this gives 5 - 10 +
    // 1 = -4, and normalizing moves x to 10 - 4 = 6 with width 4. From 10 to 9 it gives 0, which
    // normalizing leaves alone.
    const Case cases[] = {
        {{5, 5}, {5, 5}, {5, 5, 1, 1}, {5, 5, 1, 1}},
        {{10, 4}, {5, 4}, {10, 4, -4, 1}, {6, 4, 4, 1}},
        {{10, 10}, {9, 9}, {10, 10, 0, 0}, {10, 10, 0, 0}},
        {{2, 8}, {6, 1}, {2, 8, 5, -6}, {2, 2, 5, 6}},
    };
    for (const Case& c : cases)
    {
        C2DRectangle r;
        r.InitRectFromCorners(c.first, c.second);
        EXPECT_EQ(r, c.fromCorners);
        r.NormalizeRect();
        EXPECT_EQ(r, c.normalized);
    }
}

TEST(RectangleTest, NormalizeFlipsNegativeExtentsOnlyAndNeverOverflows)
{
    struct Case
    {
        C2DRectangle in, out;
    };
    // Each axis is handled by itself, so the first row flips its width and keeps its zero height.
    // In the last row INT_MIN - 1 stays at INT_MIN, and the height INT_MIN flips to INT_MAX.
    const Case cases[] = {
        {{5, 5, -3, 0}, {2, 5, 3, 0}},
        {{5, 5, 3, -2}, {5, 3, 3, 2}},
        {{1, 2, 3, 4}, {1, 2, 3, 4}},
        {{INT_MIN, 0, -1, INT_MIN}, {INT_MIN, INT_MIN, 1, INT_MAX}},
    };
    for (const Case& c : cases)
    {
        C2DRectangle r = c.in;
        r.NormalizeRect();
        EXPECT_EQ(r, c.out) << "from " << c.in;
    }
}

TEST(RectangleTest, IntersectionClampsToZeroButKeepsItsPosition)
{
    struct Case
    {
        C2DRectangle a, b, expected;
    };
    // The result starts at the larger of the two left edges and ends at the smaller right edge.
    // For the boxes that lie apart this is 20 and 10, so the width -10 becomes 0 while x stays 20.
    // In the last row the first box ends at INT_MIN + INT_MAX = -1, short of 0.
    const Case cases[] = {
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},       // contained
        {{0, 0, 10, 10}, {5, -5, 10, 10}, {5, 0, 5, 5}},     // corner overlap
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},    // apart: not moved to (0, 0)
        {{0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}},    // touching edges
        {{INT_MAX - 5, 0, 100, 10}, {INT_MAX - 2, 0, 50, 10}, {INT_MAX - 2, 0, 50, 10}}, // edges past INT_MAX
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, INT_MAX, INT_MAX}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Both orders are tried because the result must not depend on which rectangle comes first.
        EXPECT_EQ(IntersectRectangles(c.a, c.b), c.expected) << c.a << " & " << c.b;
        EXPECT_EQ(IntersectRectangles(c.b, c.a), c.expected) << c.b << " & " << c.a;
    }
}

TEST(RectangleTest, SubtractCutsOnlyBandsThatSpanAWholeEdge)
{
    struct Case
    {
        const char* what;
        C2DRectangle r, other, expected;
    };
    // A cut happens only where the other rectangle spans the full width or height of r. The top
    // band ends at -10 + 30 = 20, so r starts at 20 and keeps 30 of its 50 rows. When everything
    // is covered the top cut wins: y moves to -1 + 200 = 199 and the height falls to 0. A negative
    // width turns into 0 even without contact.
    const Case cases[] = {
        {"top band", {0, 0, 100, 50}, {-10, -10, 200, 30}, {0, 20, 100, 30}},
        {"bottom band", {0, 0, 100, 50}, {0, 40, 100, 20}, {0, 0, 100, 40}},
        {"left band", {0, 0, 100, 50}, {-5, -5, 30, 100}, {25, 0, 75, 50}},
        {"right band", {0, 0, 100, 50}, {90, -5, 30, 100}, {0, 0, 90, 50}},
        {"inside", {0, 0, 100, 50}, {10, 10, 20, 20}, {0, 0, 100, 50}},
        {"corner only", {0, 0, 100, 50}, {80, 40, 50, 50}, {0, 0, 100, 50}},
        {"covers all", {0, 0, 100, 50}, {-1, -1, 200, 200}, {0, 199, 100, 0}},
        {"band above, not touching", {0, 10, 100, 50}, {0, 0, 100, 5}, {0, 10, 100, 50}},
        {"band below, not touching", {0, 0, 100, 50}, {0, 60, 100, 5}, {0, 0, 100, 50}},
        {"negative width, no contact", {0, 0, -3, 10}, {500, 500, 1, 1}, {0, 0, 0, 10}},
        {"huge band ending before", {0, 0, 10, 10}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 10, 10}},
        {"cut past INT_MAX saturates", {0, INT_MAX - 5, 10, 10}, {-10, INT_MAX - 5, 100, 100}, {0, INT_MAX, 10, 0}},
    };
    for (const Case& c : cases)
    {
        C2DRectangle r = c.r;
        r.SubtractRect(c.other);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

} // namespace
