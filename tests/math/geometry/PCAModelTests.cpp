// Principal component analysis and its plane map: the eigen decomposition,
// explained variance and scaled projections, the round trip from an
// observation to the map and back, and the degenerate models.
#include "math/geometry/PCAModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/base/Random.h"

namespace
{
using Orvel::Math::CPCAModel;
using Orvel::Math::CPCAPlaneMap;
using Orvel::Math::SDenseMatrix;
using Observations = std::vector<std::vector<double>>;

// Hands over raw pointers with no length, so a row must hold at least as many values as the model
// was given variables.
void AddAll(CPCAModel& model, const Observations& observations)
{
    for (const std::vector<double>& observation : observations)
        model.AddObservation(observation.data());
}

// Builds one row per observation from a seeded generator, so repeated runs see the same numbers.
// Column v spans 0 to v + 1: with six variables the first ranges over 0 to 1 and the last over 0
// to 6. The spread also keeps the projected ranges from collapsing to zero, which the scaling
// checks divide by.
Observations RandomObservations(unsigned seed, int count, int variables)
{
    Orvel::Core::RandomGenerator generator;
    Orvel::Core::SeedRandomGenerator(generator, seed);
    Observations observations(static_cast<std::size_t>(count));
    for (std::vector<double>& observation : observations)
        for (int v = 0; v < variables; ++v)
            // Unequal spreads give distinct eigenvalues.
            observation.push_back(Orvel::Core::RandomDouble(generator, 0.0, 1.0) * (v + 1));
    return observations;
}

// observation x eigenvectors, computed plainly.
std::vector<double> Projection(const CPCAModel& model, const std::vector<double>& observation)
{
    // Eigenvectors are stored in columns, so entry j sums observation[i] times At(i, j). No mean
    // is subtracted: the result is the position along the axis measured from the origin, not from
    // the centre of the data.
    const SDenseMatrix& vectors = model.GetEigenvectors();
    std::vector<double> projected(observation.size(), 0.0);
    for (int j = 0; j < vectors.columns; ++j)
        for (int i = 0; i < vectors.rows; ++i)
            projected[j] += observation[i] * vectors.At(i, j);
    return projected;
}

// Rebuilds the scatter matrix independently and holds the model to the defining equations.
// Checking S v = lambda v and the dot products, rather than stored vectors, leaves the sign of an
// eigenvector free, since v and -v are equally valid.
TEST(PCAModelTest, EigenvectorsAreUnitEigenvectorsOfTheScatterMatrixInIncreasingOrder)
{
    const int k = 6;
    const Observations observations = RandomObservations(99, 40, k);
    CPCAModel model(k);
    AddAll(model, observations);
    EXPECT_TRUE(model.IsDirty());
    ASSERT_TRUE(model.Compute());
    EXPECT_FALSE(model.IsDirty());

    std::vector<double> mean(k, 0.0);
    for (const auto& o : observations)
        for (int v = 0; v < k; ++v)
            mean[v] += o[v] / observations.size();
    // The products are summed without dividing by the number of observations. The eigenvalues are
    // on this same scale; those of a covariance matrix would be smaller by a factor of 40 or 39
    // and fail below.
    std::vector<std::vector<double>> scatter(k, std::vector<double>(k, 0.0));
    for (const auto& o : observations)
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j)
                scatter[i][j] += (o[i] - mean[i]) * (o[j] - mean[j]);

    const std::vector<double>& values = model.GetEigenvalues();
    const SDenseMatrix& vectors = model.GetEigenvectors();
    ASSERT_EQ(values.size(), std::size_t(k));
    ASSERT_EQ(vectors.rows, k);
    ASSERT_EQ(vectors.columns, k);
    for (int j = 0; j < k; ++j)
    {
        SCOPED_TRACE(j);
        // The order is strict, so the strongest axis is the last column. Other code here relies on
        // that when it takes column k - 1 as the main axis.
        if (j > 0)
        {
            EXPECT_LT(values[j - 1], values[j]);
        }
        for (int i = 0; i < k; ++i)
        {
            // Row i of scatter times eigenvector j must equal the eigenvalue times component i.
            double product = 0.0;
            for (int m = 0; m < k; ++m)
                product += scatter[i][m] * vectors.At(m, j);
            EXPECT_NEAR(product, values[j] * vectors.At(i, j), 1e-9);
        }
        // The dot product of a column with itself must be 1 and with another column 0, so the
        // transposed matrix undoes a projection.
        for (int other = 0; other < k; ++other)
        {
            double dot = 0.0;
            for (int i = 0; i < k; ++i)
                dot += vectors.At(i, j) * vectors.At(i, other);
            EXPECT_NEAR(dot, other == j ? 1.0 : 0.0, 1e-12);
        }
    }

    // One more observation makes the computed result stale: the model turns dirty again by itself,
    // and the count goes from 40 to 41.
    model.AddObservation(observations[0].data());
    EXPECT_TRUE(model.IsDirty());
    EXPECT_EQ(model.GetObservationsCount(), 41);
}

TEST(PCAModelTest, ExplainedVarianceIsTheShareOfTheStrongestAxes)
{
    // Spreads 3, 2 and 1 along the variables: scatter diag(18, 8, 2).
    CPCAModel model(3);
    // Without eigenvalues the share is 0, not an error.
    EXPECT_EQ(model.GetExplainedVariance(2), 0.0) << "before Compute";
    AddAll(model, {{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, -1}});
    ASSERT_TRUE(model.Compute());
    // The n largest eigenvalues are summed and divided by the total of 28: one axis gives 18 / 28,
    // two give (18 + 8) / 28. A count below 1 gives 0, and a count above the number of variables
    // acts like the full number, so 7 gives 1.
    const struct
    {
        int n;
        double share;
    } cases[] = {{-1, 0.0}, {0, 0.0}, {1, 18.0 / 28.0}, {2, 26.0 / 28.0}, {3, 1.0}, {7, 1.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(model.GetExplainedVariance(c.n), c.share, 1e-12) << c.n;

    // Two observations span a single direction, so one of the two eigenvalues is zero up to
    // rounding. Both together must still come to the full share.
    CPCAModel pair(2);
    AddAll(pair, {{0.2, 0.9}, {0.7, 0.1}});
    ASSERT_TRUE(pair.Compute());
    EXPECT_NEAR(pair.GetExplainedVariance(2), 1.0, 1e-12);

    // Identical observations make the total 0. Dividing by it would give NaN, which the comparison
    // with 0 would reject.
    CPCAModel same(2);
    AddAll(same, {{0.5, 0.5}, {0.5, 0.5}});
    ASSERT_TRUE(same.Compute());
    EXPECT_EQ(same.GetExplainedVariance(2), 0.0) << "no variance at all: the bare sum";
}

TEST(PCAModelTest, ProjectAllScalesVaryingAxesToUnitRangeAndZeroesConstantOnes)
{
    const Observations observations = RandomObservations(7, 15, 4);
    CPCAModel model(4);
    AddAll(model, observations);
    ASSERT_TRUE(model.Compute());
    const SDenseMatrix all = model.ProjectAll();
    ASSERT_EQ(all.rows, 15);
    ASSERT_EQ(all.columns, 4);
    std::vector<std::vector<double>> raw;
    for (const auto& o : observations)
        raw.push_back(Projection(model, o));
    // Takes the range of the plain projections per axis and rescales by hand. Subtracting the
    // minimum cancels a constant offset, so it makes no difference here whether the model centres
    // its data first.
    for (int c = 0; c < 4; ++c)
    {
        double lo = raw[0][c];
        double hi = raw[0][c];
        for (const auto& r : raw)
        {
            lo = std::min(lo, r[c]);
            hi = std::max(hi, r[c]);
        }
        for (int r = 0; r < 15; ++r)
            EXPECT_NEAR(all.At(r, c), (raw[r][c] - lo) / (hi - lo), 1e-12);
    }

    // Two observations that differ in one variable: only the strongest axis varies.
    CPCAModel pair(3);
    AddAll(pair, {{0.25, 0.5, 0.75}, {0.25, 0.9, 0.75}});
    ASSERT_TRUE(pair.Compute());
    const SDenseMatrix pairAll = pair.ProjectAll();
    ASSERT_EQ(pairAll.rows, 2);
    // Column 2 belongs to the largest eigenvalue. The sign of its eigenvector decides which
    // observation lands on 0 and which on 1, so the distance between them is compared instead of
    // the two values.
    EXPECT_EQ(std::fabs(pairAll.At(0, 2) - pairAll.At(1, 2)), 1.0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(pairAll.At(r, c), 0.0);

    // A single observation: nothing varies, the raw projections come back.
    CPCAModel single(3);
    const std::vector<double> only = {0.3, -1.5, 2.0};
    single.AddObservation(only.data());
    ASSERT_TRUE(single.Compute());
    const SDenseMatrix singleAll = single.ProjectAll();
    // With zero scatter any orthonormal basis is a valid set of eigenvectors. The expected values
    // therefore come from the basis the model itself chose.
    const std::vector<double> expected = Projection(single, only);
    ASSERT_EQ(singleAll.rows, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(singleAll.At(0, c), expected[c]);
}

TEST(PCAModelTest, SynthesizingAtAnObservationsMapPositionReturnsIt)
{
    const int k = 5;
    const Observations observations = RandomObservations(4242, 12, k);
    CPCAModel model(k);
    AddAll(model, observations);
    ASSERT_TRUE(model.Compute());
    CPCAPlaneMap map(&model);
    ASSERT_TRUE(map.Build());
    // The map holds four points more than the twelve observations, so a row number below 12 can be
    // read as an observation's index.
    EXPECT_EQ(map.GetPoints().rows, 16);
    EXPECT_FALSE(map.GetTriangles().empty());

    for (int i = 0; i < 12; ++i)
    {
        SCOPED_TRACE(i);
        // Works on a copy, so the observation stays intact as the reference for the comparison at
        // the end.
        std::vector<double> values = observations[i];
        // Starts outside the range 0 to 1, so a call that reports success without writing the
        // coordinates is caught.
        double x = -1.0;
        double y = -1.0;
        ASSERT_TRUE(map.ProjectToPlane(values.data(), &x, &y));
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x, 1.0);
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 1.0);
        // The extreme observations lie on the border of the map: they are found all the same.
        std::vector<double> synthesized(k, 0.0);
        // The returned number is the index of the observation at this position. The vector starts
        // as zeros, yet all five variables must come back, so the map restores the axes outside
        // the plane too and not just the two it draws.
        EXPECT_EQ(map.Synthesize(x, y, synthesized.data()), i);
        for (int v = 0; v < k; ++v)
            EXPECT_NEAR(synthesized[v], observations[i][v], 1e-9);
    }
}

TEST(PCAModelTest, PointsOutsideTheMapGiveMinusOneAndOnlyTheirPlaneCoordinates)
{
    const int k = 4;
    CPCAModel model(k);
    AddAll(model, RandomObservations(5, 10, k));
    ASSERT_TRUE(model.Compute());
    CPCAPlaneMap map(&model);
    ASSERT_TRUE(map.Build());

    // On input the entries are read as coordinates along the eigenvectors. The first two are kept,
    // while the two values of 9.0 must be replaced by the plane position before the vector is
    // turned back into variables.
    std::vector<double> values = {0.125, -0.5, 9.0, 9.0};
    ASSERT_EQ(map.Synthesize(2.0, 0.5, values.data()), -1);
    // Map coordinates are fractions of the plane's extent. The y value 0.5 gives the middle of the
    // second strongest axis, and the x value 2.0 lies one full width beyond the maximum of the
    // strongest one, hence outside the map.
    const std::vector<double> axes = {0.125, -0.5, map.GetMinY() + 0.5 * (map.GetMaxY() - map.GetMinY()),
                                      map.GetMinX() + 2.0 * (map.GetMaxX() - map.GetMinX())};
    const SDenseMatrix& vectors = model.GetEigenvectors();
    for (int i = 0; i < k; ++i)
    {
        double expected = 0.0;
        for (int j = 0; j < k; ++j)
            expected += axes[j] * vectors.At(i, j);
        EXPECT_NEAR(values[i], expected, 1e-12);
    }
}

TEST(PCAModelTest, DegenerateModelsGiveNoTrianglesAndLeaveValuesAlone)
{
    // Two observations that differ in one variable: every plane point on one line.
    CPCAModel pair(3);
    // The single difference lies along the x axis of the map, so the y extent is zero and no
    // triangle can have an area. Building still succeeds.
    AddAll(pair, {{0.0, 0.5, 0.5}, {1.0, 0.5, 0.5}});
    ASSERT_TRUE(pair.Compute());
    CPCAPlaneMap pairMap(&pair);
    ASSERT_TRUE(pairMap.Build());
    EXPECT_TRUE(pairMap.GetTriangles().empty());
    for (const std::vector<double>& probe :
         {std::vector<double>{0.0, 0.5, 0.5}, std::vector<double>{3.0, -1.0, 7.0}})
    {
        std::vector<double> values = probe;
        double x = 9.0;
        double y = 9.0;
        // With no triangles the projection still succeeds but gives the origin, both for an
        // observation and for a point far away. The starting value 9.0 shows that the outputs
        // really are written.
        EXPECT_TRUE(pairMap.ProjectToPlane(values.data(), &x, &y));
        EXPECT_EQ(x, 0.0);
        EXPECT_EQ(y, 0.0);
    }
    std::vector<double> values(3, 0.0);
    EXPECT_EQ(pairMap.Synthesize(0.5, 0.5, values.data()), -1);

    // A single observation: all plane points coincide.
    CPCAModel single(3);
    single.AddObservation(std::vector<double>{0.1, 0.2, 0.3}.data());
    ASSERT_TRUE(single.Compute());
    CPCAPlaneMap singleMap(&single);
    ASSERT_TRUE(singleMap.Build());
    EXPECT_TRUE(singleMap.GetTriangles().empty());
    EXPECT_EQ(singleMap.Synthesize(0.5, 0.5, values.data()), -1);

    // One variable: no plane.
    CPCAModel line(1);
    AddAll(line, {{0.0}, {1.0}});
    ASSERT_TRUE(line.Compute());
    CPCAPlaneMap lineMap(&line);
    // A plane needs two axes, so building fails although the model itself was computed. The later
    // calls then leave their arguments alone: x and y keep 7 and 8, and the variable keeps 0.5.
    EXPECT_FALSE(lineMap.Build());
    double one = 0.5;
    double x = 7.0;
    double y = 8.0;
    EXPECT_FALSE(lineMap.ProjectToPlane(&one, &x, &y));
    EXPECT_EQ(x, 7.0);
    EXPECT_EQ(y, 8.0);
    EXPECT_EQ(lineMap.Synthesize(0.5, 0.5, &one), -1);
    EXPECT_EQ(one, 0.5);
}

TEST(PCAModelTest, UncomputedOrClearedModelsLeaveEveryVectorUntouched)
{
    const std::vector<double> untouched = {0.25, 0.5, 0.75};
    CPCAModel model(3);
    CPCAPlaneMap map(&model);
    // Captures by reference, so a later call checks the model and map as they are at that moment.
    // The map is created while the model is still empty and follows it through the pointer, so the
    // model must outlive the map.
    const auto expectUntouched = [&](const char* state)
    {
        SCOPED_TRACE(state);
        std::vector<double> values = untouched;
        EXPECT_FALSE(model.ProjectPoint(values.data()));
        EXPECT_FALSE(model.InverseProjectPoint(values.data()));
        double x = 3.0;
        double y = 4.0;
        EXPECT_FALSE(map.ProjectToPlane(values.data(), &x, &y));
        EXPECT_EQ(x, 3.0);
        EXPECT_EQ(y, 4.0);
        EXPECT_EQ(map.Synthesize(0.5, 0.5, values.data()), -1);
        EXPECT_EQ(values, untouched);
        EXPECT_TRUE(model.ProjectAll().IsEmpty());
    };

    expectUntouched("empty");
    EXPECT_FALSE(model.Compute());
    EXPECT_FALSE(map.Build());
    AddAll(model, RandomObservations(3, 8, 3));
    expectUntouched("not computed");
    ASSERT_TRUE(model.Compute());
    ASSERT_TRUE(map.Build());
    const std::size_t triangles = map.GetTriangles().size();

    // The same count changes nothing; another count clears the model.
    model.SetVariablesCount(3);
    EXPECT_EQ(model.GetObservationsCount(), 8);
    EXPECT_FALSE(model.IsDirty());
    model.Clear();
    EXPECT_EQ(model.GetObservationsCount(), 0);
    EXPECT_TRUE(model.IsDirty());
    // The map still holds triangles from its earlier build, but its calls must fail because the
    // model behind it has no result any more.
    expectUntouched("cleared");
    EXPECT_FALSE(map.Build());
    EXPECT_EQ(map.GetTriangles().size(), triangles) << "a failed build keeps the previous map";

    AddAll(model, RandomObservations(3, 8, 3));
    ASSERT_TRUE(model.Compute());
    // The model is filled and computed again first, so there are observations and eigenvalues to
    // lose when the count goes from 3 to 4.
    model.SetVariablesCount(4);
    EXPECT_EQ(model.GetObservationsCount(), 0);
    EXPECT_TRUE(model.GetEigenvalues().empty());
}

} // namespace
