#pragma once

// Principal component analysis of observations (vectors of k variables; one
// per preset, say) and the two-dimensional map that it spans: the plane of the
// two strongest axes, triangulated, answering where a vector lies on the map
// and which vector lies at a point of the map.
//
// In the plane, x is the coordinate on the strongest axis (k-1) and y that on
// the second strongest (k-2). Map positions are normalised to the extent of
// the observations: [0, 1] covers them, values outside are allowed.
//
// Neither class locks; each belongs to one thread at a time.

#include <vector>

namespace Orvel::Math
{

// A dense matrix of doubles, row-major: element (r, c) is values[r * columns + c].
struct SDenseMatrix
{
    int rows = 0;
    int columns = 0;
    std::vector<double> values;

    double At(int row, int column) const { return values[static_cast<std::size_t>(row) * columns + column]; }
    bool IsEmpty() const { return rows == 0 || columns == 0; }
};

class CPCAModel
{
public:
    explicit CPCAModel(int variablesCount);

    // Drops the observations and the decomposition; the model is dirty.
    void Clear();
    // A different count clears the model; the same count changes nothing
    // (negative counts count as 0).
    void SetVariablesCount(int variablesCount);
    int GetVariablesCount() const { return m_variablesCount; }

    // Appends one observation of GetVariablesCount() values (copied); the
    // model is dirty. Nothing for a null pointer.
    void AddObservation(const double* values);
    int GetObservationsCount() const { return m_observations.rows; }
    const SDenseMatrix& GetObservations() const { return m_observations; }

    // Decomposes the scatter matrix of the centred observations when the model
    // is dirty. True when a decomposition is available afterwards; false for a
    // model without observations or variables (any earlier decomposition is
    // kept) or when the eigen solver fails (the decomposition is dropped).
    bool Compute();
    bool IsDirty() const { return m_dirty; }
    bool HasDecomposition() const;

    // Eigenvalues of the scatter matrix (not divided by the observation count),
    // increasing; empty before Compute.
    const std::vector<double>& GetEigenvalues() const { return m_eigenvalues; }
    // k x k; column j is the unit eigenvector of eigenvalue j.
    const SDenseMatrix& GetEigenvectors() const { return m_eigenvectors; }

    // Share of the total variance on the n strongest axes (n above k counts
    // as k); the bare sum when the total is 0, and 0 before Compute.
    double GetExplainedVariance(int n) const;
    // Every observation (not centred) on every axis, each axis column scaled
    // to [0, 1]; a column that does not vary becomes 0. When no column varies
    // the raw projections are returned. Empty before Compute.
    SDenseMatrix ProjectAll() const;

    // Replaces the k values by their coordinates on the axes, in place. False,
    // leaving the values untouched, without a decomposition or for null.
    bool ProjectPoint(double* values) const;
    // Replaces k axis coordinates by the variable values, in place; the same
    // failure rule.
    bool InverseProjectPoint(double* values) const;

private:
    int m_variablesCount = 0;
    SDenseMatrix m_observations;
    bool m_dirty = true;
    std::vector<double> m_eigenvalues;
    SDenseMatrix m_eigenvectors;
};

// The map of a model: the observations on all axes plus four corner points
// that close the rectangle around them, and the triangles of their plane
// positions. It holds the result of its last Build and is stale once the model
// changes.
class CPCAPlaneMap
{
public:
    // The model is not owned and must outlive the map.
    explicit CPCAPlaneMap(const CPCAModel* model);

    // Projects, bounds, adds the corners and triangulates; run after the
    // model's Compute. Without observations, a decomposition or at least two
    // variables the previous map is kept and the result is false.
    bool Build();

    // The normalised map position of a k-value vector, which is replaced by its
    // axis coordinates. (0, 0) when the observations span no area. False,
    // leaving vector, x and y untouched, when k < 2 or the model has no
    // decomposition.
    bool ProjectToPlane(double* values, double* x, double* y) const;
    // The k-value vector at normalised map position (x, y), interpolated in
    // the triangle that holds it, and the observation that dominates that
    // triangle. Outside every triangle: -1, and only the two plane coordinates
    // replace the caller's axis coordinates before the inverse projection.
    // -1 with the values untouched when k < 2 or the model has no decomposition.
    int Synthesize(double x, double y, double* values) const;

    // (observations + 4) rows of k axis coordinates; the corners are rows
    // n to n + 3: (min x, min y), (max x, min y), (min x, max y), (max x, max y).
    const SDenseMatrix& GetPoints() const { return m_points; }
    const std::vector<int>& GetTriangles() const { return m_triangles; }
    double GetMinX() const { return m_minX; }
    double GetMaxX() const { return m_maxX; }
    double GetMinY() const { return m_minY; }
    double GetMaxY() const { return m_maxY; }

private:
    const CPCAModel* m_model = nullptr;
    SDenseMatrix m_points;
    double m_minX = 0.0;
    double m_maxX = 0.0;
    double m_minY = 0.0;
    double m_maxY = 0.0;
    std::vector<int> m_triangles;
};

} // namespace Orvel::Math
