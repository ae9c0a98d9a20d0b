// The directory scan over 100k files (100 folders of 1000, half of them
// "*.preset") beside `find ROOT -type f -name '*.preset'` (the aim: at most
// twice find's time) and, with the content search, beside `grep -rli`; and
// one chunked delivery step (the aim: under 5 ms per step).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/objects/MessageLog.h"
#include "datamodel/capture/links/Action.h"
#include "datamodel/capture/base/CollectionInterfaces.h"
#include "skin/SkinParser.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/model/SkinModel.h"
#include "tests/core/HandDrivenDoubles.h"

namespace
{

using namespace Orvel;
using namespace Orvel::AppEngine;
namespace fs = std::filesystem;

constexpr int kScanFolders = 100;
constexpr int kScanFilesPerFolder = 1000;

// Makes the tree of 100000 files once and leaves it on disk for later runs. The marker file tells
// only that a build came to its end, so a change to the counts, names or contents shows after the
// old folder is deleted.
const fs::path& ScanTree()
{
    static const fs::path root = [] {
        const fs::path made = fs::temp_directory_path() / "orvel-scan-bench";
        if (!fs::exists(made / "done"))
        {
            // Without the marker the folder may hold part of a tree from an interrupted run, so it
            // is rebuilt from nothing.
            fs::remove_all(made);
            for (int folder = 0; folder < kScanFolders; ++folder)
            {
                const fs::path sub = made / ("folder" + std::to_string(folder));
                fs::create_directories(sub);
                // Even numbers become presets, 500 in a folder. Numbers 0, 100 and so on to 900
                // hold Warm, 10 in a folder, and being even they are all presets. The capital W
                // means that a search for warm succeeds only if it ignores case.
                for (int file = 0; file < kScanFilesPerFolder; ++file)
                    std::ofstream(sub / ("file" + std::to_string(file) + (file % 2 == 0 ? ".preset" : ".txt")))
                        << (file % 100 == 0 ? "<P name='Warm'/>\n" : "<P name='cold'/>\n");
            }
            // Written last, so an interrupted build leaves no marker. Its name and empty content
            // match none of the searches below.
            std::ofstream(made / "done");
        }
        return made;
    }();
    return root;
}

// The given attributes end up inside the ACTION tag, which is how each benchmark picks its own
// filter. Constructing the model also makes the tree if needed, so this belongs before the timed
// loop.
struct CScanBenchModel
{
    explicit CScanBenchModel(const std::string& attributes)
    {
        const fs::path path = fs::temp_directory_path() / "orvel-scan-bench.xml";
        std::ofstream(path) << "<MODEL id='m'><COLLECTION id='files'><STRING id='$item_id$.path'/></COLLECTION>"
                               "<ACTION type='ScanDirectory' id='scan' files_collection_id='files' recursive='true' "
                               "root_path='" << ScanTree().string() << "' " << attributes << "/></MODEL>";
        CSkinModelFactory factory(&log, parser, model, nullptr);
        built = factory.Parse(path.string().c_str(), false);
        fs::remove(path);
    }
    DataModel::Objects::IConstAction& Action()
    {
        return *Runtime::GetInterfaceAs<DataModel::Objects::IConstAction>(model.GetObjects()->GetObject("scan"));
    }
    ICollection& Files() { return *Runtime::GetInterfaceAs<ICollection>(model.GetObjects()->GetObject("files")); }

    // The order of these members matters: parser and model are given the addresses of log and
    // timers, which must therefore be built before them and destroyed after them.
    CoreUtilities::CMemMessageLog log;
    Orvel::Tests::CHandTickedTimerProvider timers;
    Skin::CSkinParser parser{&log};
    CSkinModel model{&timers, nullptr, nullptr, &log};
    bool built = false;
};

void BM_ScanPresets(benchmark::State& state)
{
    CScanBenchModel bench("file_types='*.preset'");
    if (!bench.built)
        state.SkipWithError("the model did not build");
    for (auto _ : state)
    {
        // The list is emptied off the clock, so each pass delivers into an empty list and the
        // clearing is not counted.
        state.PauseTiming();
        bench.Files().SetCount(0);
        state.ResumeTiming();
        bench.Action().Execute();
    }
    // 100 folders of 1000 files, half of them presets, give 50000 items.
    if (bench.Files().GetCount() != kScanFolders * kScanFilesPerFolder / 2)
        state.SkipWithError("not every preset was listed");
}
BENCHMARK(BM_ScanPresets)->Unit(benchmark::kMillisecond)->UseRealTime();

// The walk and the filter alone: a type that no file has, so nothing is delivered.
void BM_ScanWalkOnly(benchmark::State& state)
{
    CScanBenchModel bench("file_types='*.none'");
    if (!bench.built)
        state.SkipWithError("the model did not build");
    for (auto _ : state)
        bench.Action().Execute();
}
BENCHMARK(BM_ScanWalkOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindPresets(benchmark::State& state)
{
    // The inner quotes keep the shell from expanding the pattern, so find receives it as written.
    const std::string command = "find " + ScanTree().string() + " -type f -name '*.preset' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
}
BENCHMARK(BM_FindPresets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanContent(benchmark::State& state)
{
    // No name that ScanTree gives a file or folder contains warm, so these files match by content
    // alone: 10 in a folder, 1000 in all.
    CScanBenchModel bench("wildcards='*warm*' search_in_files='true'");
    if (!bench.built)
        state.SkipWithError("the model did not build");
    for (auto _ : state)
    {
        state.PauseTiming();
        bench.Files().SetCount(0);
        state.ResumeTiming();
        bench.Action().Execute();
    }
    if (bench.Files().GetCount() != kScanFolders * kScanFilesPerFolder / 100)
        state.SkipWithError("the content search missed files");
}
BENCHMARK(BM_ScanContent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GrepContent(benchmark::State& state)
{
    // The -i option is what lets warm find Warm. grep returns non-zero when nothing matches, so a
    // tree without the word also ends in the error below.
    const std::string command = "grep -rli warm " + ScanTree().string() + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("grep failed");
}
BENCHMARK(BM_GrepContent)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 10 ms step of a chunked delivery of 500 items into a list that already holds many.
void BM_ScanChunkStep(benchmark::State& state)
{
    CScanBenchModel bench("file_types='*.preset' chunk_size='500'");
    if (!bench.built)
        state.SkipWithError("the model did not build");
    // Starts the first delivery. The timers are ticked by hand, so the timer steps run only when
    // the loop calls Tick.
    bench.Action().Execute();
    // The reported time is a mean, which would hide one slow step, so the longest tick is kept
    // separately.
    double longest = 0.0;
    for (auto _ : state)
    {
        const auto commands = bench.timers.Commands();
        // No command left means that the delivery has ended. The list is emptied and a new scan
        // started off the clock, and this iteration ticks nothing.
        if (commands.empty())
        {
            state.PauseTiming();
            bench.Files().SetCount(0);
            bench.Action().Execute();
            state.ResumeTiming();
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        bench.timers.Tick(commands.front());
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_ms"] = longest;
}
// At 500 items a step the 50000 presets take about 100 steps, so 200 iterations cover about two
// deliveries, each growing the list from empty to full.
BENCHMARK(BM_ScanChunkStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

} // namespace
