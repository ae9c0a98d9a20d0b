// The preset map analysis of 1000 preset files of 50 parameters (the aim:
// under 1 s warm), beside `xmllint --noout` over the same files.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "actions/model/PCADataPropertyValue.h"
#include "core/objects/MessageLog.h"
#include "core/base/Random.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
namespace fs = std::filesystem;

constexpr int kAnalyzeFiles = 1000;
constexpr int kAnalyzeParams = 50;

// Writes the preset files on the first call and returns the same path afterwards, so both
// benchmarks read one set whichever runs first. Each calls it before its timed loop, so making the
// files is not timed.
const fs::path& AnalyzeTree()
{
    static const fs::path root = [] {
        const fs::path made = fs::temp_directory_path() / "orvel-analyze-bench";
        // Leftovers of an earlier run go first: the xmllint pattern takes in every preset in the
        // folder, and the analysis must count exactly 1000 observations.
        fs::remove_all(made);
        fs::create_directories(made);
        Core::RandomGenerator generator;
        // The fixed seed gives the files the same values on every run, so timings of separate runs
        // can be compared.
        Core::SeedRandomGenerator(generator, 17u);
        for (int file = 0; file < kAnalyzeFiles; ++file)
        {
            std::ofstream out(made / ("preset" + std::to_string(file) + ".preset"));
            out << "<Preset name='p" << file << "'>\n  <Values";
            for (int param = 0; param < kAnalyzeParams; ++param)
                out << " p" << param << "='" << Core::RandomDouble(generator, 0.0, 10.0) << "'";
            out << "/>\n</Preset>\n";
        }
        return made;
    }();
    return root;
}

void BM_PCAnalyze(benchmark::State& state)
{
    std::string params;
    std::string paths;
    std::string ids;
    // Builds three lists in step. For two parameters ids is p0;p1 and paths is
    // Values/p0;Values/p1, while params holds one PARAM element for each. The first entry gets no
    // separator, and max='10' matches the upper end of the random values in the files.
    for (int param = 0; param < kAnalyzeParams; ++param)
    {
        const std::string name = "p" + std::to_string(param);
        params += "<PARAM id='" + name + "' max='10'/>";
        paths += (param == 0 ? "" : ";") + std::string("Values/") + name;
        ids += (param == 0 ? "" : ";") + name;
    }
    const fs::path section = fs::temp_directory_path() / "orvel-analyze-bench.xml";
    // The stream is a temporary that closes at the end of this statement, so the whole section is
    // written out before Parse opens it.
    std::ofstream(section) << "<MODEL id='m'><PROPERTY id='map'/><STRING id='results'/>" << params
                           << "<ACTION type='PCAnalyze' id='analyze' property_id='map' param_ids='" << ids
                           << "' param_paths='" << paths << "' root_path='" << AnalyzeTree().string()
                           << "' results_string_id='results'/></MODEL>";
    CoreUtilities::CMemMessageLog log;
    Skin::CSkinParser parser(&log);
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    bool built = false;
    {
        CSkinModelFactory factory(&log, parser, model, nullptr);
        built = factory.Parse(section.string().c_str(), false);
    }
    fs::remove(section);
    auto* action = Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(model.GetObjects()->GetObject("analyze"));
    if (!built || action == nullptr)
    {
        state.SkipWithError("the model did not build");
        return;
    }
    action->Execute(); // warm: files in the page cache
    for (auto _ : state)
        action->Execute();
    auto* map = Runtime::GetInterfaceAs<DataModel::Objects::IConstCaptureCustomProperty>(
        model.GetObjects()->GetObject("map"));
    // The static_cast checks nothing at run time: it relies on the requested type id naming the
    // same class as the cast, so the two must change together.
    const auto* value = static_cast<const CPCADataPropertyValue*>(
        map->GetValue().GetConstInterface(Runtime::TypeIdOf<CPCADataPropertyValue>()));
    // Another count would mean that the timed runs did a different amount of work from the 1000
    // files claimed, so the result becomes an error.
    if (value == nullptr || value->GetModel().GetObservationsCount() != kAnalyzeFiles)
        state.SkipWithError("not every file was analysed");
}
BENCHMARK(BM_PCAnalyze)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State& state)
{
    // The shell expands the pattern, so a single xmllint process checks all the files. The time
    // includes starting the shell and that process.
    const std::string command = "xmllint --noout " + AnalyzeTree().string() + "/*.preset";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("xmllint failed");
}
// Wall time is needed here because the work runs in a child process, whose CPU time is not counted
// as this one's.
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
