// Principal component analysis of a preset map: 200 presets of 100 parameters.
// Measures the decomposition, the map build (projection and triangulation) and
// the two questions the map answers.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/base/Random.h"
#include "math/geometry/PCAModel.h"

namespace
{

constexpr int kPresets = 200;
constexpr int kParameters = 100;

// Normalised parameter positions, correlated through a few shared controls as
// presets of one product are.
const std::vector<std::vector<double>>& Presets()
{
    static const std::vector<std::vector<double>> presets = []
    {
        Orvel::Core::RandomGenerator generator;
        // The fixed seed gives every run the same presets, so that times can be compared between
        // runs.
        Orvel::Core::SeedRandomGenerator(generator, 4711u);
        std::vector<std::vector<double>> all(kPresets, std::vector<double>(kParameters));
        for (std::vector<double>& preset : all)
        {
            // Three controls are drawn per preset, and parameter p follows control p % 3, so
            // parameters 0, 3, 6 and so on rise and fall together.
            const double macros[3] = {Orvel::Core::RandomDouble(generator, 0.0, 1.0),
                                      Orvel::Core::RandomDouble(generator, 0.0, 1.0),
                                      Orvel::Core::RandomDouble(generator, 0.0, 1.0)};
            // The weights add up to 1, which keeps every value between 0 and 1: a control of 0.5
            // and a draw of 0.25 give 0.3 + 0.1 = 0.4.
            for (int p = 0; p < kParameters; ++p)
                preset[p] = 0.6 * macros[p % 3] + 0.4 * Orvel::Core::RandomDouble(generator, 0.0, 1.0);
        }
        return all;
    }();
    return presets;
}

// The model must have been made for kParameters values, because AddObservation gets a bare pointer
// without a length.
void Fill(Orvel::Math::CPCAModel& model)
{
    for (const std::vector<double>& preset : Presets())
        model.AddObservation(preset.data());
}

void BM_PcaCompute(benchmark::State& state)
{
    Orvel::Math::CPCAModel model(kParameters);
    for (auto _ : state)
    {
        // Each iteration starts from an emptied model, so the 200 observations do not pile up.
        // Clearing and filling are part of the measured time.
        model.Clear();
        Fill(model);
        benchmark::DoNotOptimize(model.Compute());
    }
}
BENCHMARK(BM_PcaCompute)->Unit(benchmark::kMillisecond);

void BM_PcaBuildMap(benchmark::State& state)
{
    Orvel::Math::CPCAModel model(kParameters);
    Fill(model);
    // The decomposition comes before the map and outside the loop, so only Build is timed.
    model.Compute();
    Orvel::Math::CPCAPlaneMap map(&model);
    for (auto _ : state)
        benchmark::DoNotOptimize(map.Build());
    // The list holds three entries per triangle.
    state.counters["triangles"] = static_cast<double>(map.GetTriangles().size() / 3);
}
BENCHMARK(BM_PcaBuildMap)->Unit(benchmark::kMicrosecond);

void BM_PcaProjectAndSynthesize(benchmark::State& state)
{
    Orvel::Math::CPCAModel model(kParameters);
    Fill(model);
    model.Compute();
    Orvel::Math::CPCAPlaneMap map(&model);
    map.Build();
    std::vector<double> values(kParameters);
    int preset = 0;
    for (auto _ : state)
    {
        // Copies the preset afresh each time, since Synthesize gets this same buffer. The sizes
        // match, so the copy needs no allocation, but it is timed.
        values = Presets()[preset];
        // Steps through all the presets and wraps from 199 to 0, so the result does not rest on
        // one point of the map.
        preset = (preset + 1) % kPresets;
        double x = 0.0;
        double y = 0.0;
        map.ProjectToPlane(values.data(), &x, &y);
        benchmark::DoNotOptimize(map.Synthesize(x, y, values.data()));
    }
}
BENCHMARK(BM_PcaProjectAndSynthesize)->Unit(benchmark::kMicrosecond);

} // namespace
