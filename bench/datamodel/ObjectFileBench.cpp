// A curve of 2000 points saved to a file of its own and loaded back
// (SaveObjectToFile, LoadObjectFromFile), beside tinyxml2 alone printing the
// same document to a file and parsing it back. Aim: within 2 times tinyxml2.

#include <benchmark/benchmark.h>

#include <tinyxml2.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/persistence/DynamicObjectBuilder.h"
#include "datamodel/persistence/ObjectFiles.h"
#include "datamodel/persistence/PersistencyPolicy.h"
#include "math/functions/SweptValues.h"

namespace
{

using namespace Orvel;
namespace fs = std::filesystem;

// Fills a curve with generated points, wraps it in a dynamic object and times writing that object
// to an XML file in the temp folder and reading it back. Each benchmark builds its own CCurveFile
// and uses its own file name, so none overwrites the file of another. The tinyxml2 run takes its
// input from a file written by SaveObjectToFile, so both sides handle the same content.
constexpr int kCurvePoints = 2000;

fs::path ObjectFileBenchFolder()
{
    const fs::path folder = fs::temp_directory_path() / "orvel-object-file-bench";
    fs::create_directories(folder);
    return folder;
}

struct CCurveFile
{
    CCurveFile()
    {
        auto* points = new Math::CSweptValues();
        points->SetSize(kCurvePoints);
        // Point 1 lies at 0.001 with 7919 % 1000 = 919, giving 0.5 + 0.25 * 0.919 = 0.72975. The
        // values jump about between 0.5 and 0.75 and come out the same in each run.
        for (int point = 0; point < kCurvePoints; ++point)
            points->AddPoint(0.001 * point, 0.5 + 0.25 * ((point * 7919) % 1000) / 1000.0);
        curve.SetValue(*points);
        delete points;
        object.reset(builder.MakeSerializableCurveDynamicObject(&curve, false));
    }

    // The object is built from the address of curve, so curve is declared first: members are
    // destroyed in reverse order, and the object goes before it.
    DataModel::Objects::CCaptureCurve curve;
    const DataModel::CDynamicObjectBuilder builder{DataModel::GetDefaultPersistencyPolicy()};
    std::unique_ptr<Runtime::CDynamicObject> object;
};

void BM_SaveAndLoadCurveFile(benchmark::State& state)
{
    CCurveFile file;
    const std::string path = (ObjectFileBenchFolder() / "curve.xml").string();
    for (auto _ : state)
    {
        // The load is tried only after a good save, and it fills the same object that the next
        // iteration saves.
        if (!DataModel::SaveObjectToFile(*file.object, path.c_str(), "Curve", "") ||
            !DataModel::LoadObjectFromFile(*file.object, path.c_str(), "Curve", ""))
            state.SkipWithError("the curve file did not save or load");
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
// Wall time is used because time spent waiting on the disk does not count as CPU time.
BENCHMARK(BM_SaveAndLoadCurveFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two halves alone, to see where the time goes.
void BM_SaveCurveFile(benchmark::State& state)
{
    CCurveFile file;
    const std::string path = (ObjectFileBenchFolder() / "save.xml").string();
    for (auto _ : state)
        if (!DataModel::SaveObjectToFile(*file.object, path.c_str(), "Curve", ""))
            state.SkipWithError("the curve file did not save");
}
BENCHMARK(BM_SaveCurveFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadCurveFile(benchmark::State& state)
{
    CCurveFile file;
    const std::string path = (ObjectFileBenchFolder() / "load.xml").string();
    DataModel::SaveObjectToFile(*file.object, path.c_str(), "Curve", "");
    for (auto _ : state)
        if (!DataModel::LoadObjectFromFile(*file.object, path.c_str(), "Curve", ""))
            state.SkipWithError("the curve file did not load");
}
BENCHMARK(BM_LoadCurveFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TinyXmlPrintAndParse(benchmark::State& state)
{
    CCurveFile file;
    const std::string path = (ObjectFileBenchFolder() / "reference.xml").string();
    DataModel::SaveObjectToFile(*file.object, path.c_str(), "Curve", "");
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
        state.SkipWithError("the document did not parse");
    for (auto _ : state)
    {
        // A new document per iteration puts building and freeing the parsed tree inside the
        // timing.
        tinyxml2::XMLDocument parsed;
        if (document.SaveFile(path.c_str()) != tinyxml2::XML_SUCCESS ||
            parsed.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS)
            state.SkipWithError("tinyxml2 failed");
        benchmark::DoNotOptimize(parsed.RootElement());
    }
    // SaveFile has written over the first file by now, so this is the size of tinyxml2's own
    // print.
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}
BENCHMARK(BM_TinyXmlPrintAndParse)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
