#include "math/geometry/PlanarTriangulation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "core/base/NumericCast.h"

namespace Orvel::Math
{

namespace
{

using Core::C2DDoublePoint;

constexpr double kEpsilon = 2.220446049250313e-16; // 2^-52
// Squared distances below this share of the squared bounding-box diagonal
// count as the same place.
constexpr double kProximityLimit = 1e-20;
// Beyond this ratio of squared side lengths to twice the area, three points
// count as collinear.
constexpr double kCollinearityGuard = 1e14;
constexpr double kLargest = std::numeric_limits<double>::max();

double SquaredDistance(const C2DDoublePoint& a, const C2DDoublePoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool NearlyEqual(const C2DDoublePoint& a, const C2DDoublePoint& b)
{
    return std::fabs(a.x - b.x) <= kEpsilon && std::fabs(a.y - b.y) <= kEpsilon;
}

// The circumcentre of a, b, c relative to a (not finite for a degenerate triangle).
C2DDoublePoint CircumcentreOffset(const C2DDoublePoint& a, const C2DDoublePoint& b, const C2DDoublePoint& c)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double ex = c.x - a.x;
    const double ey = c.y - a.y;
    const double bl = dx * dx + dy * dy;
    const double cl = ex * ex + ey * ey;
    const double det = dx * ey - dy * ex;
    return {(ey * bl - dy * cl) * 0.5 / det, (dx * cl - ex * bl) * 0.5 / det};
}

bool IsDegenerate(const C2DDoublePoint& a, const C2DDoublePoint& b, const C2DDoublePoint& c)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double ex = c.x - a.x;
    const double ey = c.y - a.y;
    return dx * dx + dy * dy == 0.0 || ex * ex + ey * ey == 0.0 || dx * ey - dy * ex == 0.0;
}

} // namespace

bool CPlanarTriangulation::Orient(const C2DDoublePoint& p, const C2DDoublePoint& q, const C2DDoublePoint& r)
{
    const double g = (r.y - p.y) * (q.x - p.x) - (r.x - p.x) * (q.y - p.y);
    if (g == 0.0 || std::isnan(g))
        return false;
    if (std::fabs((SquaredDistance(r, p) + SquaredDistance(q, p)) / g) > kCollinearityGuard)
        return false;
    return g > 0.0;
}

double CPlanarTriangulation::Circumradius(const C2DDoublePoint& a, const C2DDoublePoint& b,
                                          const C2DDoublePoint& c)
{
    if (IsDegenerate(a, b, c))
        return kLargest;
    const C2DDoublePoint offset = CircumcentreOffset(a, b, c);
    return offset.x * offset.x + offset.y * offset.y;
}

C2DDoublePoint CPlanarTriangulation::Circumcentre(const C2DDoublePoint& a, const C2DDoublePoint& b,
                                                  const C2DDoublePoint& c)
{
    const C2DDoublePoint offset = CircumcentreOffset(a, b, c);
    return {a.x + offset.x, a.y + offset.y};
}

bool CPlanarTriangulation::InCircle(const C2DDoublePoint& a, const C2DDoublePoint& b, const C2DDoublePoint& c,
                                    const C2DDoublePoint& p)
{
    const double dx = a.x - p.x;
    const double dy = a.y - p.y;
    const double ex = b.x - p.x;
    const double ey = b.y - p.y;
    const double fx = c.x - p.x;
    const double fy = c.y - p.y;
    const double ap = dx * dx + dy * dy;
    const double bp = ex * ex + ey * ey;
    const double cp = fx * fx + fy * fy;
    const double det = dx * (ey * cp - bp * fy) - dy * (ex * cp - bp * fx) + ap * (ex * fy - ey * fx);
    return !(det >= 0.0);
}

CPlanarTriangulation::CPlanarTriangulation(const std::vector<double>& coords) : m_coords(coords)
{
    Triangulate();
}

int CPlanarTriangulation::HashKey(double x, double y) const
{
    const double dx = x - m_centre.x;
    const double dy = y - m_centre.y;
    const double p = dx / (std::fabs(dx) + std::fabs(dy));
    const double angle = (dy > 0.0 ? 3.0 - p : 1.0 + p) / 4.0;
    const double scaled = std::floor(angle * m_hashSize);
    // At the centre itself the direction is 0/0: no bucket is better than another.
    if (std::isnan(scaled) || m_hashSize <= 0)
        return 0;
    const int key = Core::SaturatingCast<int>(scaled); // scaled lies in [0, hash size]
    return key >= m_hashSize ? key % m_hashSize : key;
}

void CPlanarTriangulation::SetHalfedge(int x, int y)
{
    const std::size_t index = static_cast<std::size_t>(x);
    if (index < m_halfedges.size())
        m_halfedges[index] = y;
    else if (index == m_halfedges.size())
        m_halfedges.push_back(y);
}

void CPlanarTriangulation::Link(int a, int b)
{
    SetHalfedge(a, b);
    if (b != -1)
        SetHalfedge(b, a);
}

int CPlanarTriangulation::AddTriangle(int i0, int i1, int i2, int a, int b, int c)
{
    const int t = static_cast<int>(m_triangles.size());
    m_triangles.push_back(i0);
    m_triangles.push_back(i1);
    m_triangles.push_back(i2);
    Link(t, a);
    Link(t + 1, b);
    Link(t + 2, c);
    return t;
}

int CPlanarTriangulation::Legalize(int a)
{
    m_edgeStack.clear();
    while (true)
    {
        const int b = m_halfedges[a];
        const int a0 = a - a % 3;
        const int ar = a0 + (a + 2) % 3;

        if (b == -1)
        {
            if (m_edgeStack.empty())
                return ar;
            a = m_edgeStack.back();
            m_edgeStack.pop_back();
            continue;
        }

        const int b0 = b - b % 3;
        const int al = a0 + (a + 1) % 3;
        const int bl = b0 + (b + 2) % 3;
        const int p0 = m_triangles[ar];
        const int pr = m_triangles[a];
        const int pl = m_triangles[al];
        const int p1 = m_triangles[bl];

        if (!InCircle(Point(p0), Point(pr), Point(pl), Point(p1)))
        {
            if (m_edgeStack.empty())
                return ar;
            a = m_edgeStack.back();
            m_edgeStack.pop_back();
            continue;
        }

        m_triangles[a] = p1;
        m_triangles[b] = p0;

        const int hbl = m_halfedges[bl];
        if (hbl == -1)
        {
            // The flipped edge was on the hull: the hull point that named it as
            // its triangle edge now names `a`.
            int e = m_hullStart;
            do
            {
                if (m_hullTri[e] == bl)
                {
                    m_hullTri[e] = a;
                    break;
                }
                e = m_hullPrev[e];
            } while (e != m_hullStart);
        }
        Link(a, hbl);
        Link(b, m_halfedges[ar]);
        Link(ar, bl);

        m_edgeStack.push_back(b0 + (b + 1) % 3);
    }
}

void CPlanarTriangulation::Triangulate()
{
    const std::size_t pointCount = m_coords.size() / 2;
    // Indices are ints: a point set whose triangle list could not be indexed by
    // one is refused (it would need gigabytes of coordinates).
    if (pointCount < 3 || pointCount > static_cast<std::size_t>(INT_MAX / 6))
        return;
    const int n = static_cast<int>(pointCount);

    // Points with a NaN or infinite coordinate have no place in the plane.
    std::vector<int> ids;
    ids.reserve(pointCount);
    for (int i = 0; i < n; ++i)
        if (std::isfinite(m_coords[2 * i]) && std::isfinite(m_coords[2 * i + 1]))
            ids.push_back(i);

    double minX = kLargest;
    double minY = kLargest;
    double maxX = -kLargest;
    double maxY = -kLargest;
    for (int i : ids)
    {
        const C2DDoublePoint p = Point(i);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const double diag2 = (maxY - minY) * (maxY - minY) + (maxX - minX) * (maxX - minX);
    m_centre = {(minX + maxX) / 2.0, (minY + maxY) / 2.0};

    // Seed: the point nearest the centre, its nearest neighbour, and the point
    // that makes the smallest circle with them.
    int i0 = -1;
    double minDistance = kLargest;
    for (int i : ids)
    {
        const double d = SquaredDistance(m_centre, Point(i));
        if (d < minDistance)
        {
            i0 = i;
            minDistance = d;
        }
    }
    if (i0 == -1)
        return;
    const C2DDoublePoint p0 = Point(i0);

    int i1 = -1;
    minDistance = kLargest;
    for (int i : ids)
    {
        if (i == i0)
            continue;
        const double d = SquaredDistance(p0, Point(i));
        if (d < minDistance && d > 0.0)
        {
            i1 = i;
            minDistance = d;
        }
    }
    if (i1 == -1)
        return;
    C2DDoublePoint p1 = Point(i1);

    int i2 = -1;
    double minRadius = kLargest;
    for (int i : ids)
    {
        if (i == i0 || i == i1)
            continue;
        const double r = Circumradius(p0, p1, Point(i));
        if (r < minRadius)
        {
            i2 = i;
            minRadius = r;
        }
    }
    if (i2 == -1 || !(minRadius < kLargest))
        return;
    C2DDoublePoint p2 = Point(i2);

    if (Orient(p0, p1, p2))
    {
        std::swap(i1, i2);
        std::swap(p1, p2);
    }

    m_centre = Circumcentre(p0, p1, p2);

    std::vector<double> dists(pointCount, 0.0);
    for (int i : ids)
        dists[static_cast<std::size_t>(i)] = SquaredDistance(Point(i), m_centre);
    std::sort(ids.begin(), ids.end(),
              [&dists](int a, int b)
              { return dists[static_cast<std::size_t>(a)] < dists[static_cast<std::size_t>(b)]; });

    m_hashSize = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    m_hullHash.assign(static_cast<std::size_t>(m_hashSize), -1);
    m_hullPrev.assign(pointCount, 0);
    m_hullNext.assign(pointCount, 0);
    m_hullTri.assign(pointCount, 0);

    m_hullStart = i0;
    m_hullNext[i0] = m_hullPrev[i2] = i1;
    m_hullNext[i1] = m_hullPrev[i0] = i2;
    m_hullNext[i2] = m_hullPrev[i1] = i0;
    m_hullTri[i0] = 0;
    m_hullTri[i1] = 1;
    m_hullTri[i2] = 2;
    m_hullHash[HashKey(p0.x, p0.y)] = i0;
    m_hullHash[HashKey(p1.x, p1.y)] = i1;
    m_hullHash[HashKey(p2.x, p2.y)] = i2;

    const std::size_t maxTriangles = 2 * pointCount - 5;
    m_triangles.reserve(maxTriangles * 3);
    m_halfedges.reserve(maxTriangles * 3);
    AddTriangle(i0, i1, i2, -1, -1, -1);

    C2DDoublePoint previous;
    for (std::size_t k = 0; k < ids.size(); ++k)
    {
        const int i = ids[k];
        const C2DDoublePoint p = Point(i);

        if (k > 0 && NearlyEqual(p, previous))
            continue;
        previous = p;
        if (NearlyEqual(p, p0) || NearlyEqual(p, p1) || NearlyEqual(p, p2))
            continue;

        // A visible hull edge, starting from the hull point of the nearest
        // occupied bucket.
        int start = -1;
        const int key = HashKey(p.x, p.y);
        for (int j = 0; j < m_hashSize; ++j)
        {
            const int candidate = m_hullHash[(key + j) % m_hashSize];
            if (candidate != -1 && candidate != m_hullNext[candidate])
            {
                start = candidate;
                break;
            }
        }
        if (start == -1)
            continue;
        start = m_hullPrev[start];

        int e = start;
        if (SquaredDistance(Point(e), p) / diag2 < kProximityLimit)
            continue;
        bool visible = false;
        int q = m_hullNext[e];
        while (SquaredDistance(Point(q), p) / diag2 >= kProximityLimit)
        {
            if (Orient(p, Point(e), Point(q)))
            {
                visible = true;
                break;
            }
            e = q;
            if (e == start)
                break;
            q = m_hullNext[e];
        }
        // Inside the hull (no visible edge), or too close to a hull point.
        if (!visible)
            continue;

        int t = AddTriangle(e, i, m_hullNext[e], -1, -1, m_hullTri[e]);
        m_hullTri[i] = Legalize(t + 2);
        m_hullTri[e] = t;

        // Walk forward through the hull, adding triangles and flipping.
        int m = m_hullNext[e];
        while (Orient(p, Point(m), Point(m_hullNext[m])))
        {
            const int next = m_hullNext[m];
            t = AddTriangle(m, i, next, m_hullTri[i], -1, m_hullTri[m]);
            m_hullTri[i] = Legalize(t + 2);
            m_hullNext[m] = m; // off the hull
            m = next;
        }

        // Walk backward from the other side.
        if (e == start)
        {
            q = m_hullPrev[e];
            while (Orient(p, Point(q), Point(e)))
            {
                t = AddTriangle(q, i, e, -1, m_hullTri[e], m_hullTri[q]);
                Legalize(t + 2);
                m_hullTri[q] = t;
                m_hullNext[e] = e; // off the hull
                e = q;
                q = m_hullPrev[e];
            }
        }

        m_hullStart = e;
        m_hullPrev[i] = e;
        m_hullNext[i] = m;
        m_hullPrev[m] = i;
        m_hullNext[e] = i;
        m_hullHash[HashKey(p.x, p.y)] = i;
        m_hullHash[HashKey(Point(e).x, Point(e).y)] = e;
    }
}

} // namespace Orvel::Math
