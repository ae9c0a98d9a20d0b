#pragma once

// Delaunay triangulation of points in the plane by a sweep hull: a seed
// triangle near the centre of the points, the other points added in order of
// distance from its circumcentre, each joined to the hull edges it sees, and
// the Delaunay property restored by edge flips.
//
// Triangles are listed clockwise (in a y-up frame) as three point indices
// each. Degenerate input (fewer than three points, all points equal, all on
// one line) gives no triangle and no error. Points left out of the result:
// exact or near duplicates (within 2^-52 in x and y of the previously added
// point or of a seed point), points whose squared distance to a hull point is
// below 1e-20 of the squared diagonal of the bounding box, and points with a
// NaN or infinite coordinate. Such points are merely absent from the
// triangles.

#include <vector>

#include "core/base/Geometry.h"

namespace Orvel::Math
{

class CPlanarTriangulation
{
public:
    // Triangulates the points held as consecutive (x, y) pairs (a trailing
    // odd value is ignored). The coordinates are referenced, not copied: keep
    // them alive and unchanged while AddTriangle or Legalize may be called.
    explicit CPlanarTriangulation(const std::vector<double>& coords);

    CPlanarTriangulation(const CPlanarTriangulation&) = delete;
    CPlanarTriangulation& operator=(const CPlanarTriangulation&) = delete;

    // Three point indices per triangle.
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    // Per half-edge (index into the triangles), the opposite half-edge of the
    // neighbouring triangle, or -1 on the hull.
    const std::vector<int>& GetHalfedges() const { return m_halfedges; }
    // The circumcentre of the seed triangle once one exists, else the centre
    // of the bounding box.
    Core::C2DDoublePoint GetCentre() const { return m_centre; }

    // AddTriangle and Legalize are the steps of the construction; called later
    // they extend a non-empty result (an empty one has no hull to update).

    // Appends the triangle (i0, i1, i2) and links its half-edges t, t+1, t+2
    // with the half-edges a, b, c (-1 for none); returns t.
    int AddTriangle(int i0, int i1, int i2, int a, int b, int c);
    // Restores the Delaunay property around half-edge `a` by flipping edges.
    // Returns the half-edge that precedes the last edge examined in its
    // triangle: for a new triangle's third edge, its edge on the hull.
    int Legalize(int a);
    // The angular bucket of (x, y) around the centre, in [0, hash size); the
    // centre itself (and any NaN direction) falls into bucket 0.
    int HashKey(double x, double y) const;

    // True when p, q, r turn counter-clockwise and are not nearly collinear.
    static bool Orient(const Core::C2DDoublePoint& p, const Core::C2DDoublePoint& q,
                       const Core::C2DDoublePoint& r);
    // Squared circumradius; the largest finite double for a degenerate triangle.
    static double Circumradius(const Core::C2DDoublePoint& a, const Core::C2DDoublePoint& b,
                               const Core::C2DDoublePoint& c);
    // True when p lies strictly inside the circumcircle of the clockwise
    // triangle a, b, c (also when the test is not a number).
    static bool InCircle(const Core::C2DDoublePoint& a, const Core::C2DDoublePoint& b,
                         const Core::C2DDoublePoint& c, const Core::C2DDoublePoint& p);
    // Not finite for a degenerate triangle.
    static Core::C2DDoublePoint Circumcentre(const Core::C2DDoublePoint& a, const Core::C2DDoublePoint& b,
                                             const Core::C2DDoublePoint& c);

private:
    Core::C2DDoublePoint Point(int index) const { return {m_coords[2 * index], m_coords[2 * index + 1]}; }
    void Triangulate();
    // halfedges[x] := y, appending when x is the current length (x beyond it is ignored).
    void SetHalfedge(int x, int y);
    void Link(int a, int b);

    const std::vector<double>& m_coords;
    std::vector<int> m_triangles;
    std::vector<int> m_halfedges;
    std::vector<int> m_hullPrev;
    std::vector<int> m_hullNext;
    std::vector<int> m_hullTri;
    int m_hullStart = -1;
    std::vector<int> m_hullHash;
    Core::C2DDoublePoint m_centre;
    int m_hashSize = 0;
    std::vector<int> m_edgeStack;
};

} // namespace Orvel::Math
