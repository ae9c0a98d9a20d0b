// Planar Delaunay triangulation: small and degenerate point sets, and on random
// point sets the Delaunay property, the triangle count and a consistent
// half-edge structure.
#include "math/geometry/PlanarTriangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "core/base/Random.h"

namespace
{
using Orvel::Core::C2DDoublePoint;
using Orvel::Math::CPlanarTriangulation;

// Coordinates lie flat as x, y pairs, so point 2 is read from entries 4 and 5. The index is not
// checked.
C2DDoublePoint PointOf(const std::vector<double>& coords, int i)
{
    return {coords[2 * i], coords[2 * i + 1]};
}

// Gives twice the signed area of the triangle o, a, b. It is positive when the corners run
// counter-clockwise with y pointing up, negative when clockwise and 0 on one line: (0,0), (1,0),
// (0,1) gives 1.
double Cross(const C2DDoublePoint& o, const C2DDoublePoint& a, const C2DDoublePoint& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Collapses the corner indices to a set, so an index missing from it belongs to a point the
// triangulation left out.
std::set<int> UsedPoints(const std::vector<int>& triangles)
{
    return std::set<int>(triangles.begin(), triangles.end());
}

// Adds the unsigned areas, so triangles that overlap push the sum above the area of the hull and
// gaps pull it below.
double TotalArea(const std::vector<double>& coords, const std::vector<int>& triangles)
{
    double area = 0.0;
    for (std::size_t t = 0; t < triangles.size(); t += 3)
        area += std::fabs(Cross(PointOf(coords, triangles[t]), PointOf(coords, triangles[t + 1]),
                                PointOf(coords, triangles[t + 2]))) /
                2.0;
    return area;
}

// Number of points on the convex hull (strict corners only), by a monotone chain.
int HullCornerCount(const std::vector<double>& coords)
{
    std::vector<C2DDoublePoint> points;
    for (std::size_t i = 0; i + 1 < coords.size(); i += 2)
        points.push_back({coords[i], coords[i + 1]});
    // The chain needs the points from left to right, with ties in x broken by y.
    std::sort(points.begin(), points.end(),
              [](const C2DDoublePoint& a, const C2DDoublePoint& b)
              { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<C2DDoublePoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const C2DDoublePoint& p : points)
    {
        // Drops the last corner while it does not make a left turn. Equality drops points in the
        // middle of a straight edge too, so what remains are true corners.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    // Walks back for the upper side, starting at the last but one point because the last already
    // ends the lower side. The bound keeps the finished lower side from being popped. For the unit
    // square the lower side leaves k at 3, so popping starts at k = 4.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;)
    {
        while (k >= lower && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    // The walk ends on the point it began with, which is stored twice. The unit square ends with k
    // = 5 and gives 4 corners.
    return static_cast<int>(k) - 1;
}

// Strictly inside the circumcircle of a, b, c, beyond a rounding margin.
bool StrictlyInsideCircumcircle(const C2DDoublePoint& a, const C2DDoublePoint& b, const C2DDoublePoint& c,
                                const C2DDoublePoint& p)
{
    // Moves p to the origin and evaluates the in-circle determinant. If p is a corner of the
    // triangle, the three terms are 0 and the strict comparison at the end gives false, so callers
    // need not skip the corners.
    const long double ax = a.x - p.x, ay = a.y - p.y;
    const long double bx = b.x - p.x, by = b.y - p.y;
    const long double cx = c.x - p.x, cy = c.y - p.y;
    const long double terms[] = {(ax * ax + ay * ay) * (bx * cy - cx * by),
                                 -(bx * bx + by * by) * (ax * cy - cx * ay),
                                 (cx * cx + cy * cy) * (ax * by - bx * ay)};
    const long double det = terms[0] + terms[1] + terms[2];
    // The margin grows with the size of the terms, so it fits small and large coordinates alike.
    // Points on the circle, whose determinant is 0 up to rounding, do not count as inside.
    const long double margin = 1e-10L * (std::fabs(terms[0]) + std::fabs(terms[1]) + std::fabs(terms[2]));
    // The determinant is positive inside for counter-clockwise triangles.
    const long double orientation = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A clockwise triangle reverses the sign of the determinant, and the triangulation delivers
    // clockwise ones, so the sign is turned back before comparing.
    return det * (orientation > 0 ? 1 : -1) > margin;
}

std::vector<double> RandomPoints(unsigned seed, int count)
{
    Orvel::Core::RandomGenerator generator;
    Orvel::Core::SeedRandomGenerator(generator, seed);
    std::vector<double> coords;
    for (int i = 0; i < 2 * count; ++i)
        coords.push_back(Orvel::Core::RandomDouble(generator, -100.0, 100.0));
    return coords;
}

TEST(PlanarTriangulationTest, SmallPointSets)
{
    // Input that spans no area gives empty arrays, whether it has too few points, repeated points
    // or points on one line.
    const struct
    {
        const char* label;
        std::vector<double> coords;
        int triangles;
        double area;
    } cases[] = {
        {"three points", {0, 0, 1, 0, 0, 1}, 1, 0.5},
        {"unit square", {0, 0, 1, 0, 1, 1, 0, 1}, 2, 1.0},
        {"square and its centre", {0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5}, 4, 1.0},
        {"two points", {0, 0, 1, 1}, 0, 0.0},
        {"one point", {3, 4}, 0, 0.0},
        {"no point", {}, 0, 0.0},
        {"points on one line", {0, 0, 1, 1, 2, 2, 3, 3, -1, -1}, 0, 0.0},
        {"one point five times", {2, 5, 2, 5, 2, 5, 2, 5, 2, 5}, 0, 0.0},
        {"two distinct points repeated", {0, 0, 1, 0, 0, 0, 1, 0}, 0, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        const CPlanarTriangulation triangulation(c.coords);
        const std::vector<int>& triangles = triangulation.GetTriangles();
        // There are three corner indices per triangle and one half-edge entry for each of them, so
        // the two arrays run in parallel.
        EXPECT_EQ(triangles.size(), std::size_t(3 * c.triangles));
        EXPECT_EQ(triangulation.GetHalfedges().size(), triangles.size());
        EXPECT_DOUBLE_EQ(TotalArea(c.coords, triangles), c.area);
        for (std::size_t t = 0; t < triangles.size(); t += 3)
            EXPECT_LT(Cross(PointOf(c.coords, triangles[t]), PointOf(c.coords, triangles[t + 1]),
                            PointOf(c.coords, triangles[t + 2])),
                      0.0)
                << "triangles run clockwise";
    }
}

TEST(PlanarTriangulationTest, DuplicatesAndNearDuplicatesTakePartInNoTriangle)
{
    // Point 4 repeats point 2 exactly.
    const std::vector<double> duplicate = {0, 0, 1, 0, 1, 1, 0, 1, 1, 1};
    const CPlanarTriangulation withDuplicate(duplicate);
    // Six indices are two triangles. The first of two equal points, index 2, is kept and the later
    // index 4 is dropped.
    EXPECT_EQ(withDuplicate.GetTriangles().size(), 6u);
    EXPECT_EQ(UsedPoints(withDuplicate.GetTriangles()), (std::set<int>{0, 1, 2, 3}));

    // Point 5 lies 1e-11 beside the hull point 2: a relative squared distance of 1.25e-23.
    const std::vector<double> nearDuplicate = {0, 0, 2, 0, 2, 2, 0, 2, 1, 1, 2 + 1e-11, 2};
    const CPlanarTriangulation withNearDuplicate(nearDuplicate);
    // Twelve indices are the four triangles around the inner point (1, 1).
    EXPECT_EQ(withNearDuplicate.GetTriangles().size(), 12u);
    EXPECT_EQ(UsedPoints(withNearDuplicate.GetTriangles()), (std::set<int>{0, 1, 2, 3, 4}));
    // Using point 5 as a corner would add a sliver of about 1e-11, far more than this comparison
    // tolerates.
    EXPECT_DOUBLE_EQ(TotalArea(nearDuplicate, withNearDuplicate.GetTriangles()), 4.0);

    // Points that cannot be placed are left out as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Points 1 and 3 have a NaN or infinite x. The remaining three keep their original indices, so
    // the result is not renumbered.
    const std::vector<double> nonFinite = {0, 0, nan, 0.5, 1, 0, inf, 1, 0, 1};
    const CPlanarTriangulation withNonFinite(nonFinite);
    EXPECT_EQ(UsedPoints(withNonFinite.GetTriangles()), (std::set<int>{0, 2, 4}));
}

// For n points with h of them on the hull, a full triangulation has 2n - 2 - h triangles: four
// points with three on the hull give 3, and with four on the hull 2. The formula needs distinct
// points with none in the middle of a hull edge, which these random sets provide.
TEST(PlanarTriangulationTest, RandomPointSetsAreDelaunayWithTwoNMinusTwoMinusHullTriangles)
{
    const struct
    {
        unsigned seed;
        int count;
    } cases[] = {{1, 4}, {7, 10}, {12345, 100}, {2024, 400}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        const std::vector<double> coords = RandomPoints(c.seed, c.count);
        const CPlanarTriangulation triangulation(coords);
        const std::vector<int>& triangles = triangulation.GetTriangles();
        const std::vector<int>& halfedges = triangulation.GetHalfedges();

        const int hull = HullCornerCount(coords);
        EXPECT_EQ(static_cast<int>(triangles.size() / 3), 2 * c.count - 2 - hull);
        EXPECT_EQ(static_cast<int>(UsedPoints(triangles).size()), c.count);

        // Neighbouring triangles share their edge in opposite directions.
        ASSERT_EQ(halfedges.size(), triangles.size());
        int hullEdges = 0;
        // Entry e stands for the edge from corner e to the next corner of the same triangle. It
        // holds the matching edge of the neighbour, or -1 on the hull.
        for (int e = 0; e < static_cast<int>(halfedges.size()); ++e)
        {
            const int opposite = halfedges[e];
            if (opposite == -1)
            {
                ++hullEdges;
                continue;
            }
            // The link must lead back to its start. This stops the test on failure, as the corner
            // comparisons below mean nothing for a broken link.
            ASSERT_EQ(halfedges[opposite], e);
            // Steps to the next corner while staying inside the triangle: 3 goes to 4, and 5 wraps
            // around to 3.
            const int next = e - e % 3 + (e + 1) % 3;
            const int oppositeNext = opposite - opposite % 3 + (opposite + 1) % 3;
            EXPECT_EQ(triangles[e], triangles[oppositeNext]);
            EXPECT_EQ(triangles[next], triangles[opposite]);
        }
        // The hull is a closed polygon, so it has as many edges as corners.
        EXPECT_EQ(hullEdges, hull);

        for (std::size_t t = 0; t < triangles.size(); t += 3)
        {
            const C2DDoublePoint a = PointOf(coords, triangles[t]);
            const C2DDoublePoint b = PointOf(coords, triangles[t + 1]);
            const C2DDoublePoint d = PointOf(coords, triangles[t + 2]);
            // Tries the whole point set against the triangle, including points far away, so the
            // check does not depend on the half-edge links being right.
            for (int p = 0; p < c.count; ++p)
                ASSERT_FALSE(StrictlyInsideCircumcircle(a, b, d, PointOf(coords, p)))
                    << "point " << p << " inside the circle of triangle " << t / 3;
        }
    }
}

TEST(PlanarTriangulationTest, PredicatesAndHashBuckets)
{
    // True means a counter-clockwise turn with y pointing up. The reversed order and an exact
    // straight line both give false.
    EXPECT_TRUE(CPlanarTriangulation::Orient({0, 0}, {1, 0}, {0, 1}));
    EXPECT_FALSE(CPlanarTriangulation::Orient({0, 0}, {0, 1}, {1, 0}));
    EXPECT_FALSE(CPlanarTriangulation::Orient({0, 0}, {1, 1}, {2, 2}));
    // The plain cross product is 10 here, not 0. It is tiny beside coordinates of 1e8, so the turn
    // has to be judged relative to their size.
    EXPECT_FALSE(CPlanarTriangulation::Orient({0, 0}, {1e8, 0}, {2e8, 1e-7})) << "nearly collinear";

    // The value is the squared radius: the centre is (1, 1), the radius is the square root of 2,
    // and the result is 2.
    EXPECT_DOUBLE_EQ(CPlanarTriangulation::Circumradius({0, 0}, {2, 0}, {0, 2}), 2.0);
    // Points on one line have no circle. The largest double makes them compare as worse than a
    // proper triangle when a small circle is sought.
    EXPECT_EQ(CPlanarTriangulation::Circumradius({0, 0}, {1, 1}, {2, 2}), std::numeric_limits<double>::max());
    const C2DDoublePoint centre = CPlanarTriangulation::Circumcentre({0, 0}, {2, 0}, {0, 2});
    EXPECT_DOUBLE_EQ(centre.x, 1.0);
    EXPECT_DOUBLE_EQ(centre.y, 1.0);

    // Clockwise triangle (0,0), (0,2), (2,0): circle of centre (1, 1), radius sqrt 2.
    EXPECT_TRUE(CPlanarTriangulation::InCircle({0, 0}, {0, 2}, {2, 0}, {1.5, 1.5}));
    EXPECT_FALSE(CPlanarTriangulation::InCircle({0, 0}, {0, 2}, {2, 0}, {2.5, 2.5}));

    // Nine points: three buckets around the seed circumcentre (1, 1).
    const std::vector<double> coords = {0, 0, 2, 0, 0, 2, 10, 10, 11, 10, 10, 11, -10, 5, 5, -10, 20, 20};
    const CPlanarTriangulation triangulation(coords);
    const C2DDoublePoint seedCentre = triangulation.GetCentre();
    EXPECT_EQ(triangulation.HashKey(seedCentre.x, seedCentre.y), 0) << "0/0 at the centre itself";
    // The buckets divide the turn around the centre, starting at the negative x direction and
    // running counter-clockwise. Straight down is a quarter turn, 0.25 x 3 = 0.75, so bucket 0;
    // straight up is 0.75 x 3 = 2.25, so bucket 2. The tiny offsets of 0.01 probe both sides of
    // the start, where the number jumps from 2 back to 0.
    const struct
    {
        double dx, dy;
        int bucket;
    } directions[] = {{-1, 0, 0}, {-1, -0.01, 0}, {0, -1, 0}, {1, -0.01, 1},
                      {1, 0, 1},  {1, 1, 1},      {0, 1, 2},  {-1, 0.01, 2}};
    for (const auto& d : directions)
        EXPECT_EQ(triangulation.HashKey(seedCentre.x + d.dx, seedCentre.y + d.dy), d.bucket)
            << d.dx << ", " << d.dy;
}

} // namespace
