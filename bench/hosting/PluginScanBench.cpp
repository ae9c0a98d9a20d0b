// The plug-in scanner and the hosted parameters:
// - rescanning 2000 unchanged modules (generated files in 20 folders: none is
//   loaded, every one is stamped and skipped) beside
//   `find DIR -name '*.so' -printf '%s-%C@-%T@\n'`, which stats the same files;
//   counters "scan s" and "find s" (best of the runs), "scan/find";
// - the first scan of Debian's lsp-plugins-vst folder (every module loaded and
//   described into a fresh output folder): "s", "modules", "plugins" (-1 when
//   the package is missing);
// - a VST 2 parameter's get and set through CVSTHostParamAdapter (the host
//   callback included, as the processor sets it up) beside direct calls of
//   the effect's getParameter and setParameter: "ns/call" and "direct ns/call".

#include "core/objects/MessageLog.h"
#include "hosting/common/PluginScanner.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTScanFormat.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel::Audio::Hosting;
using namespace Orvel::Audio::VSTHost;
using namespace Orvel::Platform::VST2;

constexpr int kScanBenchModules = 2000;

double ScanBenchNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Counts the messages that start with the prefix; the scanner logs from its own thread.
class CCountingScanLog : public Orvel::Core::IMessageLog
{
public:
    explicit CCountingScanLog(std::string prefix) : m_prefix(std::move(prefix)) {}
    void LogMessage(int, const char* text, int) override
    {
        if (text != nullptr && std::string(text).rfind(m_prefix, 0) == 0)
            ++count;
    }
    std::atomic<int> count{0};

private:
    std::string m_prefix;
};

fs::path MakeScanBenchFolder()
{
    char pattern[] = "/tmp/orvel-scanbench-XXXXXX";
    return mkdtemp(pattern) != nullptr ? fs::path(pattern) : fs::path();
}

// One run of the scanner over `folder` into `out`; the number of messages with the prefix.
int RunScan(const fs::path& folder, const fs::path& out, const char* prefix)
{
    CVSTScanFormat format;
    CPluginsScanner scanner(out.c_str());
    scanner.SetFormats(&format, nullptr);
    scanner.SetVSTPluginsPaths(folder.c_str());
    CCountingScanLog log(prefix);
    scanner.Start(&log, nullptr, nullptr);
    scanner.Wait();
    return log.count.load();
}

void BM_RescanUnchangedModules(benchmark::State& state)
{
    const fs::path root = MakeScanBenchFolder();
    const fs::path folder = root / "vst";
    for (int i = 0; i < kScanBenchModules; ++i)
    {
        const fs::path sub = folder / ("Vendor" + std::to_string(i / 100));
        fs::create_directories(sub);
        std::ofstream(sub / ("Module" + std::to_string(i) + ".so")) << "not a module " << i;
    }
    // The first scan lists them all (none of them loads).
    RunScan(folder, root / "out", "Found New: ");
    double scan = 1e9;
    double find = 1e9;
    int skipped = 0;
    const std::string command = "find '" + folder.string() + "' -name '*.so' -printf '%s-%C@-%T@\\n' >/dev/null";
    for (auto _ : state)
    {
        double start = ScanBenchNow();
        skipped = RunScan(folder, root / "out", "Skipping ");
        scan = std::min(scan, ScanBenchNow() - start);
        start = ScanBenchNow();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
        find = std::min(find, ScanBenchNow() - start);
    }
    if (skipped != kScanBenchModules)
        state.SkipWithError("a module was not skipped as unchanged");
    state.counters["scan s"] = scan;
    state.counters["find s"] = find;
    state.counters["scan/find"] = scan / find;
    fs::remove_all(root);
}
BENCHMARK(BM_RescanUnchangedModules)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_FirstScanOfLSPPlugins(benchmark::State& state)
{
    const fs::path lsp = "/usr/lib/vst/lsp-plugins";
    if (!fs::is_directory(lsp))
    {
        state.SkipWithError("lsp-plugins-vst is not installed");
        state.counters["s"] = -1.0;
        return;
    }
    double best = 1e9;
    int modules = 0;
    int plugins = 0;
    for (auto _ : state)
    {
        const fs::path root = MakeScanBenchFolder();
        const double start = ScanBenchNow();
        CVSTScanFormat format;
        CPluginsScanner scanner((root / "out").c_str());
        scanner.SetFormats(&format, nullptr);
        scanner.SetVSTPluginsPaths(lsp.c_str());
        CCountingScanLog log("Adding ");
        scanner.Start(&log, nullptr, nullptr);
        scanner.Wait();
        best = std::min(best, ScanBenchNow() - start);
        plugins = log.count.load();
        std::ifstream list(root / "out" / "scanned-vst.txt");
        modules = static_cast<int>(std::count(std::istreambuf_iterator<char>(list), {}, '\n'));
        fs::remove_all(root);
    }
    state.counters["s"] = best;
    state.counters["modules"] = modules;
    state.counters["plugins"] = plugins;
}
BENCHMARK(BM_FirstScanOfLSPPlugins)->Iterations(3)->Unit(benchmark::kMillisecond);

// An effect with four parameters held in memory.
struct SBenchEffect
{
    AEffect effect{};
    float values[4] = {};
};

float BenchGetParameter(AEffect* effect, int32_t index)
{
    return static_cast<SBenchEffect*>(effect->object)->values[index & 3];
}
void BenchSetParameter(AEffect* effect, int32_t index, float value)
{
    static_cast<SBenchEffect*>(effect->object)->values[index & 3] = value;
}
intptr_t BenchDispatch(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}
void BenchProcess(AEffect*, float**, float**, int32_t) {}

SBenchEffect* MakeBenchEffect()
{
    auto* bench = new SBenchEffect;
    bench->effect.magic = ORVEL_VST2_EFFECT_MAGIC;
    bench->effect.object = bench;
    bench->effect.dispatcher = &BenchDispatch;
    bench->effect.setParameter = &BenchSetParameter;
    bench->effect.getParameter = &BenchGetParameter;
    bench->effect.processReplacing = &BenchProcess;
    bench->effect.numParams = 4;
    bench->effect.numInputs = 2;
    bench->effect.numOutputs = 2;
    return bench;
}

// Arg 0: get, 1: set.
void BM_ParameterThroughTheAdapter(benchmark::State& state)
{
    SBenchEffect* bench = MakeBenchEffect();
    {
        CVSTPluginAdapter adapter(&bench->effect, nullptr, "Bench");
        auto& param = adapter.GetVSTProcessor().GetParamsAdapter().GetAt(1);
        const bool set = state.range(0) != 0;
        double sum = 0.0;
        int i = 0;
        for (auto _ : state)
        {
            if (set)
                param.SetValue((++i & 1) != 0 ? 0.25 : 0.75);
            else
                sum += param.GetValue();
        }
        benchmark::DoNotOptimize(sum);
        state.counters["ns/call"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    delete bench;
}
BENCHMARK(BM_ParameterThroughTheAdapter)->Arg(0)->Arg(1);

void BM_ParameterDirect(benchmark::State& state)
{
    SBenchEffect* bench = MakeBenchEffect();
    AEffect* volatile effect = &bench->effect;
    const bool set = state.range(0) != 0;
    double sum = 0.0;
    int i = 0;
    for (auto _ : state)
    {
        if (set)
            effect->setParameter(effect, 1, (++i & 1) != 0 ? 0.25f : 0.75f);
        else
            sum += effect->getParameter(effect, 1);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["direct ns/call"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    delete bench;
}
BENCHMARK(BM_ParameterDirect)->Arg(0)->Arg(1);

} // namespace
