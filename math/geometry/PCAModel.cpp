/*
 * Finds the principal components of a set of observations and uses the two strongest as a plane in
 * which new points can be synthesized. CPCAModel collects observations as matrix rows, and Compute
 * turns them into eigenvalues and eigenvectors that the projecting methods multiply with.
 * CPCAPlaneMap::Build needs a computed model; it projects the observations, adds four corner
 * points and triangulates them in the plane. Synthesize then finds the triangle around a plane
 * position, interpolates the remaining components and transforms the result back to the original
 * variables. Projections use the observations as given, without subtracting the mean, in both
 * directions.
 */
#include "math/geometry/PCAModel.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>

#include "math/geometry/PlanarTriangulation.h"

namespace Orvel::Math
{

namespace
{

// The stored matrices are row-major (observations grow by rows); Eigen works
// on its default column-major matrices only, so that the products share the
// code that the eigen solver instantiates anyway.
Eigen::MatrixXd ToEigen(const SDenseMatrix& matrix)
{
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // The map only views the stored values; returning it as a MatrixXd copies them into
    // column-major order, so the result does not depend on the argument's lifetime.
    return Eigen::Map<const RowMajor>(matrix.values.data(), matrix.rows, matrix.columns);
}

// Walks row by row because the dense form is row-major, whereas Eigen's own storage here runs by
// columns and could not be copied straight across.
SDenseMatrix ToDense(const Eigen::MatrixXd& matrix)
{
    SDenseMatrix dense;
    dense.rows = static_cast<int>(matrix.rows());
    dense.columns = static_cast<int>(matrix.cols());
    dense.values.reserve(static_cast<std::size_t>(matrix.size()));
    for (Eigen::Index r = 0; r < matrix.rows(); ++r)
        for (Eigen::Index c = 0; c < matrix.cols(); ++c)
            dense.values.push_back(matrix(r, c));
    return dense;
}

// Within this distance of 0 the third barycentric weight counts as 0, so that
// a point on a shared edge is held by the first of its triangles.
constexpr double kWeightTolerance = 1e-6;

// A barycentric weight within the tolerance outside 0..1 is snapped onto the
// range: points on a triangle's edge (observations on the border of the map
// among them) must not fall outside every triangle by one rounding step.
// False for a weight clearly outside (NaN included).
bool SnapWeight(double& weight)
{
    // For example, -5e-7 becomes 0 and 1.0000005 becomes 1, while -0.001 is left alone and refused
    // below.
    if (weight > -kWeightTolerance && weight < 0.0)
        weight = 0.0;
    else if (weight > 1.0 && weight < 1.0 + kWeightTolerance)
        weight = 1.0;
    return weight >= 0.0 && weight <= 1.0;
}

} // namespace

// Model ---------------------------------------------------------------------------------

CPCAModel::CPCAModel(int variablesCount) : m_variablesCount(std::max(variablesCount, 0))
{
    // The width is set even without rows, so that the matrix has the right shape as soon as the
    // first observation is appended.
    m_observations.columns = m_variablesCount;
}

void CPCAModel::Clear()
{
    m_observations = SDenseMatrix();
    m_observations.columns = m_variablesCount;
    m_eigenvalues.clear();
    m_eigenvectors = SDenseMatrix();
    m_dirty = true;
}

void CPCAModel::SetVariablesCount(int variablesCount)
{
    variablesCount = std::max(variablesCount, 0);
    if (variablesCount == m_variablesCount)
        return;
    // Rows of the old width cannot be mixed with new ones, so a changed count drops the
    // observations and the decomposition. An unchanged count keeps both.
    m_variablesCount = variablesCount;
    Clear();
}

void CPCAModel::AddObservation(const double* values)
{
    if (values == nullptr)
        return;
    // Reads exactly m_variablesCount numbers, which the caller must provide. An existing
    // decomposition stays in use until Compute runs again.
    m_observations.values.insert(m_observations.values.end(), values, values + m_variablesCount);
    ++m_observations.rows;
    m_dirty = true;
}

bool CPCAModel::HasDecomposition() const
{
    return m_variablesCount > 0 && m_eigenvectors.rows == m_variablesCount &&
           m_eigenvectors.columns == m_variablesCount;
}

bool CPCAModel::Compute()
{
    // Without new observations the earlier result stands and nothing is solved again.
    if (!m_dirty || m_observations.IsEmpty())
        return HasDecomposition();

    const Eigen::MatrixXd observations = ToEigen(m_observations);
    const Eigen::RowVectorXd mean = observations.colwise().sum() * (1.0 / m_observations.rows);
    const Eigen::MatrixXd centred = observations.rowwise() - mean;
    // Not divided by the observation count: neither the eigenvectors nor the
    // ratios of the eigenvalues depend on it.
    const Eigen::MatrixXd scatter = centred.transpose() * centred;

    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(scatter, Eigen::ComputeEigenvectors);
    // The model stays dirty after a failure, so the next call tries again, and the emptied
    // eigenvectors make HasDecomposition false meanwhile.
    if (solver.info() != Eigen::Success)
    {
        m_eigenvalues.clear();
        m_eigenvectors = SDenseMatrix();
        return false;
    }
    // Eigen returns the eigenvalues in increasing order with the eigenvectors as matching columns.
    // The strongest component is therefore the last column, which GetExplainedVariance and the
    // plane map rely on.
    const Eigen::VectorXd& eigenvalues = solver.eigenvalues();
    m_eigenvalues.assign(eigenvalues.data(), eigenvalues.data() + eigenvalues.size());
    m_eigenvectors = ToDense(solver.eigenvectors());
    m_dirty = false;
    return true;
}

// Sums the n largest eigenvalues from the end of the list. For 1, 3, 6 and n = 2 this gives 9 / 10
// = 0.9. An n outside the list is clamped, and a total of 0, as from identical observations, is
// not divided by.
double CPCAModel::GetExplainedVariance(int n) const
{
    const int count = static_cast<int>(m_eigenvalues.size());
    const int strongest = std::clamp(n, 0, count);
    double total = 0.0;
    for (double value : m_eigenvalues)
        total += value;
    double part = 0.0;
    for (int i = count - strongest; i < count; ++i)
        part += m_eigenvalues[static_cast<std::size_t>(i)];
    return total != 0.0 ? part / total : part;
}

SDenseMatrix CPCAModel::ProjectAll() const
{
    if (!HasDecomposition() || m_observations.rows == 0)
        return SDenseMatrix();

    Eigen::MatrixXd projected = ToEigen(m_observations) * ToEigen(m_eigenvectors);
    const Eigen::RowVectorXd lo = projected.colwise().minCoeff();
    const Eigen::RowVectorXd hi = projected.colwise().maxCoeff();
    // Each component is scaled by its own range, so 2, 4, 6 becomes 0, 0.5, 1, and a constant one
    // becomes 0. When no component varies at all, as with a single observation, the projections
    // are returned unscaled.
    if ((hi.array() != lo.array()).any())
    {
        for (Eigen::Index c = 0; c < projected.cols(); ++c)
        {
            const double range = hi[c] - lo[c];
            if (range != 0.0)
                projected.col(c) = (projected.col(c).array() - lo[c]) / range;
            else
                projected.col(c).setZero();
        }
    }
    return ToDense(projected);
}

bool CPCAModel::ProjectPoint(double* values) const
{
    if (values == nullptr || !HasDecomposition())
        return false;
    Eigen::Map<Eigen::RowVectorXd> vector(values, m_variablesCount);
    // The product is evaluated in full before it is assigned, because the map reads from and
    // writes to the same caller memory.
    vector = (vector * ToEigen(m_eigenvectors)).eval();
    return true;
}

bool CPCAModel::InverseProjectPoint(double* values) const
{
    if (values == nullptr || !HasDecomposition())
        return false;
    Eigen::Map<Eigen::RowVectorXd> vector(values, m_variablesCount);
    // The eigenvectors are orthonormal, so the transposed matrix is the inverse. This undoes
    // ProjectPoint up to rounding.
    vector = (vector * ToEigen(m_eigenvectors).transpose()).eval();
    return true;
}

// Plane map -------------------------------------------------------------------------------

CPCAPlaneMap::CPCAPlaneMap(const CPCAModel* model) : m_model(model) {}

// The ranges, points and triangles describe the model as it is at this call, so the map has to be
// built again after the model is recomputed. Every refusal happens before a member is changed,
// which keeps an earlier map.
bool CPCAPlaneMap::Build()
{
    if (m_model == nullptr || !m_model->HasDecomposition() || m_model->GetObservationsCount() == 0)
        return false;
    const int k = m_model->GetVariablesCount();
    // A map needs two axes.
    if (k < 2)
        return false;
    const int n = m_model->GetObservationsCount();
    const int xColumn = k - 1;
    const int yColumn = k - 2;

    // Left unscaled, unlike the result of ProjectAll, because Synthesize has to transform
    // interpolated points back with the same eigenvectors.
    const Eigen::MatrixXd projected =
        ToEigen(m_model->GetObservations()) * ToEigen(m_model->GetEigenvectors());
    m_minX = projected.col(xColumn).minCoeff();
    m_maxX = projected.col(xColumn).maxCoeff();
    m_minY = projected.col(yColumn).minCoeff();
    m_maxY = projected.col(yColumn).maxCoeff();

    // Rows 0 to n - 1 are the observations; rows n to n + 3 are the corners of their range, in the
    // order min x min y, max x min y, min x max y, max x max y.
    Eigen::MatrixXd points(n + 4, k);
    points.topRows(n) = projected;

    // The extreme observations, the last of equal ones.
    int xExtremes[2] = {0, 0}; // min x, max x
    int yExtremes[2] = {0, 0}; // min y, max y
    for (int r = 0; r < n; ++r)
    {
        // Exact comparison works here because the extremes were taken from these same numbers.
        if (projected(r, xColumn) == m_minX)
            xExtremes[0] = r;
        if (projected(r, xColumn) == m_maxX)
            xExtremes[1] = r;
        if (projected(r, yColumn) == m_minY)
            yExtremes[0] = r;
        if (projected(r, yColumn) == m_maxY)
            yExtremes[1] = r;
    }

    // Each corner takes x from an x extreme a and y from a y extreme b; its
    // other coordinates blend a and b, the one nearer the corner weighing more.
    for (int yOrder = 0; yOrder < 2; ++yOrder)
    {
        for (int xOrder = 0; xOrder < 2; ++xOrder)
        {
            const int a = xExtremes[xOrder];
            const int b = yExtremes[yOrder];
            const double cornerX = projected(a, xColumn);
            const double cornerY = projected(b, yColumn);
            const double dy = cornerY - projected(a, yColumn);
            const double dx = cornerX - projected(b, xColumn);
            const double sum = dx * dx + dy * dy;
            // Take a corner at (0, 0) with a at (0, 3) and b at (4, 0): dx is -4, dy is -3, so a
            // weighs 16 / 25 = 0.64 and b 0.36. When both extremes lie on the corner the sum is 0
            // and each gets half.
            const double wa = sum != 0.0 ? dx * dx / sum : 0.5;
            const double wb = sum != 0.0 ? dy * dy / sum : 0.5;
            auto corner = points.row(n + 2 * yOrder + xOrder);
            for (int c = 0; c < yColumn; ++c)
                corner[c] = wa * projected(a, c) + wb * projected(b, c);
            corner[yColumn] = cornerY;
            corner[xColumn] = cornerX;
        }
    }

    std::vector<double> plane;
    plane.reserve(static_cast<std::size_t>(n + 4) * 2);
    for (int r = 0; r < n + 4; ++r)
    {
        // One x, y pair per row of points, in the same order, so that a triangle's indices can be
        // used directly as rows of m_points.
        plane.push_back(points(r, xColumn));
        plane.push_back(points(r, yColumn));
    }
    const CPlanarTriangulation triangulation(plane);

    m_points = ToDense(points);
    m_triangles = triangulation.GetTriangles();
    return true;
}

bool CPCAPlaneMap::ProjectToPlane(double* values, double* x, double* y) const
{
    if (m_model == nullptr || x == nullptr || y == nullptr)
        return false;
    const int k = m_model->GetVariablesCount();
    if (k < 2 || !m_model->ProjectPoint(values))
        return false;
    *x = 0.0;
    *y = 0.0;
    // Both ranges must be non-zero to divide by them; otherwise x and y stay 0. With a range of -2
    // to 6, a component of 0 maps to 0.25. Points beyond the observations give results outside
    // 0..1.
    if (m_maxX != m_minX && m_maxY != m_minY)
    {
        *x = (values[k - 1] - m_minX) / (m_maxX - m_minX);
        *y = (values[k - 2] - m_minY) / (m_maxY - m_minY);
    }
    return true;
}

// Returns the observation that weighs most at the position, or -1. The array first serves as the
// point in component space and ends up in the original variables. Its first k - 2 entries are
// input as well: they are kept as passed when no triangle holds the position, and the result is
// then -1.
int CPCAPlaneMap::Synthesize(double x, double y, double* values) const
{
    if (m_model == nullptr || values == nullptr)
        return -1;
    const int k = m_model->GetVariablesCount();
    if (k < 2 || !m_model->HasDecomposition())
        return -1;
    const int n = m_model->GetObservationsCount();

    const double planeX = m_minX + x * (m_maxX - m_minX);
    const double planeY = m_minY + y * (m_maxY - m_minY);
    values[k - 1] = planeX;
    values[k - 2] = planeY;

    int result = -1;
    // A map built for another variables count has no triangle for this model.
    const bool mapMatchesModel = m_points.columns == k;
    const std::size_t triangleEnd = mapMatchesModel ? m_triangles.size() : 0;
    for (std::size_t t = 0; t + 2 < triangleEnd; t += 3)
    {
        const int i0 = m_triangles[t];
        const int i1 = m_triangles[t + 1];
        const int i2 = m_triangles[t + 2];
        const double x0 = m_points.At(i0, k - 1);
        const double y0 = m_points.At(i0, k - 2);
        const double x1 = m_points.At(i1, k - 1);
        const double y1 = m_points.At(i1, k - 2);
        const double x2 = m_points.At(i2, k - 1);
        const double y2 = m_points.At(i2, k - 2);

        // Shared divisor of the barycentric weights; its sign follows the triangle's orientation
        // and cancels out. A triangle without area gives 0, so the weights become infinite or NaN
        // and SnapWeight refuses them.
        const double d = (y0 - y2) * (x2 - x1) + (x0 - x2) * (y1 - y2);
        double w0 = ((y1 - y2) * (planeX - x2) + (x2 - x1) * (planeY - y2)) / d;
        if (!SnapWeight(w0))
            continue;
        double w1 = ((y2 - y0) * (planeX - x2) + (x0 - x2) * (planeY - y2)) / d;
        if (!SnapWeight(w1))
            continue;
        double w2 = 1.0 - w0 - w1;
        if (std::fabs(w2) < kWeightTolerance)
            w2 = 0.0;
        if (!SnapWeight(w2))
            continue;

        for (int c = 0; c < k - 2; ++c)
            values[c] = w1 * m_points.At(i1, c) + w0 * m_points.At(i0, c) + w2 * m_points.At(i2, c);

        // Rows n and above are corners, not observations.
        const bool observation0 = i0 < n;
        const bool observation1 = i1 < n;
        const bool observation2 = i2 < n;
        // Picks the heaviest corner of the triangle that is an observation. With weights 0.5, 0.2,
        // 0.3 and i0 a map corner, i0 is passed over and i2 wins over i1. On equal weights i1
        // yields to the others. If all three are map corners, observation 0 is reported.
        if (observation1 && (w1 > w0 || !observation0) && (w1 > w2 || !observation2))
            result = i1;
        else if (w2 <= w0 && observation0)
            result = i0;
        else if (observation2)
            result = i2;
        else if (observation0)
            result = i0;
        else
            result = n > 0 ? 0 : -1;
        break;
    }

    // Runs even when no triangle was found, so the array is in the original variables in either
    // case.
    m_model->InverseProjectPoint(values);
    return result;
}

} // namespace Orvel::Math
