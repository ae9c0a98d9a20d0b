// Delaunay triangulation of 10,000 random points, beside qhull's qdelaunay
// program on the same points. The qdelaunay side times a whole run of the
// program (start, reading the points through a pipe from a file, triangulating,
// writing the triangles), so it includes the process and text overhead.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/base/Random.h"
#include "math/geometry/PlanarTriangulation.h"

namespace
{

constexpr int kPointCount = 10000;
constexpr char kQdelaunay[] = "/usr/bin/qdelaunay";

const std::vector<double>& Points()
{
    static const std::vector<double> points = []
    {
        Orvel::Core::RandomGenerator generator;
        Orvel::Core::SeedRandomGenerator(generator, 20240601u);
        std::vector<double> coords;
        coords.reserve(2 * kPointCount);
        for (int i = 0; i < 2 * kPointCount; ++i)
            coords.push_back(Orvel::Core::RandomDouble(generator, 0.0, 1000.0));
        return coords;
    }();
    return points;
}

void BM_PlanarTriangulation(benchmark::State& state)
{
    const std::vector<double>& points = Points();
    std::size_t triangles = 0;
    for (auto _ : state)
    {
        const Orvel::Math::CPlanarTriangulation triangulation(points);
        triangles = triangulation.GetTriangles().size() / 3;
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_PlanarTriangulation)->Unit(benchmark::kMillisecond);

// The points in qhull's input format, in a temporary file removed on destruction.
class CQhullInput
{
public:
    explicit CQhullInput(const std::vector<double>& coords)
    {
        char path[] = "/tmp/orvel-qdelaunay-XXXXXX";
        const int descriptor = mkstemp(path);
        if (descriptor == -1)
            return;
        m_path = path;
        std::FILE* file = fdopen(descriptor, "w");
        if (file == nullptr)
        {
            close(descriptor);
            return;
        }
        std::fprintf(file, "2\n%zu\n", coords.size() / 2);
        for (std::size_t i = 0; i + 1 < coords.size(); i += 2)
            std::fprintf(file, "%.17g %.17g\n", coords[i], coords[i + 1]);
        m_ready = std::fclose(file) == 0;
    }
    ~CQhullInput()
    {
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    CQhullInput(const CQhullInput&) = delete;
    CQhullInput& operator=(const CQhullInput&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
    bool m_ready = false;
};

// Runs qdelaunay once; the number of triangles it printed, -1 on failure.
long RunQdelaunay(const std::string& command)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    long triangles = -1;
    if (std::fscanf(pipe, "%ld", &triangles) != 1)
        triangles = -1;
    char buffer[1 << 16];
    while (std::fread(buffer, 1, sizeof buffer, pipe) > 0)
    {
    }
    return pclose(pipe) == 0 ? triangles : -1;
}

void BM_QhullQdelaunayProgram(benchmark::State& state)
{
    if (access(kQdelaunay, X_OK) != 0)
    {
        state.SkipWithError("qdelaunay is not installed (package qhull-bin): no comparison");
        return;
    }
    const CQhullInput input(Points());
    if (!input.IsReady())
    {
        state.SkipWithError("could not write the points for qdelaunay");
        return;
    }
    // Qt: triangulated output; i: the vertex indices of every triangle.
    const std::string command = std::string(kQdelaunay) + " Qt i < " + input.GetPath();
    long triangles = 0;
    for (auto _ : state)
    {
        triangles = RunQdelaunay(command);
        if (triangles < 0)
        {
            state.SkipWithError("qdelaunay failed");
            return;
        }
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_QhullQdelaunayProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
