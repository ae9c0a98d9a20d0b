// The impulse capture and the out-of-process plug-in scan:
// - capturing the impulse response of Debian's LSP 16-band graphic equalizer
//   (lsp-plugins-vst) through a slot's capture action (a second instance of the
//   plug-in made and restored, rendering in blocks of 512 at 48 kHz, the WAV file
//   written): "capture s"; the rendering alone on a loaded instance: "render s",
//   of which "in Process s" inside the processor (VST adapter and plug-in);
//   "frames" rendered and "x real time" for both. Beside it the same plug-in from
//   lsp-plugins-lv2 on the same number of frames: lv2file applying it to an
//   impulse file ("lv2file s"; -1: lv2file cannot run it, it crashes in the
//   plug-in's instantiation, which needs host features lv2file does not give)
//   and lv2bench ("lv2bench s"); lv2file applying lv2-examples' eg-amp to the
//   same file shows lv2file's own cost ("lv2file eg-amp s"); "capture/lv2bench"
//   and "render/lv2bench";
// - scanning /usr/lib/vst (every LSP module loaded into a fresh output folder)
//   through the scan action, whose child is this program (its main dispatches the
//   scan switch as the programs do), beside lv2ls listing the installed LV2
//   plug-ins: "scan s", "lv2ls s", "plugins".
// Times are the best of the runs; counters are -1 where a program or package is
// missing or fails.

#include "core/objects/DynamicObject.h"
#include "datamodel/capture/objects/CaptureCustomProperty.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "hosting/capture/ImpulseCapture.h"
#include "hosting/scan/InteractivePluginsScanner.h"
#include "hosting/scan/ScanPluginsAction.h"
#include "hosting/vst2/VSTPluginAdapter.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "plugin/interfaces/AudioPlugin.h"

#include "bench/common/BenchProcesses.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace Orvel;

constexpr double kCaptureBenchRate = 48000.0;
constexpr int kCaptureBenchBlock = 512;
constexpr char kCaptureBenchVST[] = "/usr/lib/vst/lsp-plugins/graph-equalizer-x16-stereo.so";
constexpr char kCaptureBenchLV2[] = "http://lsp-plug.in/plugins/lv2/graph_equalizer_x16_stereo";

double CaptureBenchNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs a program to its end with its output dropped; its seconds, -1 when it failed.
double CaptureBenchRun(const std::vector<std::string>& arguments)
{
    const double start = CaptureBenchNow();
    const pid_t child = Bench::Spawn(arguments, "/dev/null");
    if (child <= 0)
        return -1.0;
    int status = 0;
    waitpid(child, &status, 0);
    const double seconds = CaptureBenchNow() - start;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

class CCaptureBenchModel : public AppEngine::IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* identifier) override
    {
        if (global != nullptr && std::strcmp(identifier, "global") == 0)
            return global;
        const auto found = objects.find(identifier);
        return found != objects.end() ? found->second.get() : nullptr;
    }
    Runtime::IDynamicObject* global = nullptr;
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    template <class T>
    void Publish(const char* identifier, T* facet)
    {
        auto object = std::make_unique<Runtime::CDynamicObject>();
        object->AddTypedInterface<T>(facet, false);
        objects[identifier] = std::move(object);
    }
    std::map<std::string, std::unique_ptr<Runtime::CDynamicObject>> objects;
};

// Frames of audio that the capture rendered: the processor's blocks, counted.
class CCountingProcessor : public Audio::Plugin::IAudioProcessor
{
public:
    explicit CCountingProcessor(Audio::Plugin::IAudioProcessor& inner) : m_inner(inner) {}
    const Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_inner.GetProcessInfo(); }
    const Audio::DSP::IIOConfiguration& GetCurrentIOConfiguration() const override
    {
        return m_inner.GetCurrentIOConfiguration();
    }
    int GetTailSize() const override { return m_inner.GetTailSize(); }
    int GetLatency() const override { return m_inner.GetLatency(); }
    void Init(double rate, const Audio::Plugin::CAudioInitSettings& settings) override { m_inner.Init(rate, settings); }
    void Start() override { m_inner.Start(); }
    void Process(Audio::Plugin::CAudioProcessData& block) override
    {
        frames += block.sampleCount;
        const double start = CaptureBenchNow();
        m_inner.Process(block);
        processSeconds += CaptureBenchNow() - start;
    }
    void Reset() override { m_inner.Reset(); }
    void Stop() override { m_inner.Stop(); }
    void SetBypass(bool bypass) override { m_inner.SetBypass(bypass); }
    bool IsBypassed() const override { return m_inner.IsBypassed(); }
    Core::IEventProvider* GetBypassChangedEvent() override { return m_inner.GetBypassChangedEvent(); }
    Audio::Plugin::CParamObjects& GetParams() override { return m_inner.GetParams(); }
    const Audio::Plugin::CConstParamObjects& GetConstParams() const override { return m_inner.GetConstParams(); }
    Audio::Plugin::CStringObjects* GetStrings() override { return m_inner.GetStrings(); }
    const Audio::Plugin::CConstStringObjects* GetConstStrings() const override { return m_inner.GetConstStrings(); }
    void SetParamValue(int index, double value) override { m_inner.SetParamValue(index, value); }

    long frames = 0;
    double processSeconds = 0.0;

private:
    Audio::Plugin::IAudioProcessor& m_inner;
};

bool WriteCaptureBenchImpulse(const fs::path& path, long frames)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(kCaptureBenchRate);
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2, 0.0f);
    samples[0] = samples[1] = 1.0f;
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

void BM_LSPImpulseCaptureVsLV2File(benchmark::State& state)
{
    if (!fs::exists(kCaptureBenchVST))
    {
        state.SkipWithError("lsp-plugins-vst is not installed");
        return;
    }
    char pattern[] = "/tmp/orvel-capture-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    setenv("XDG_DOCUMENTS_DIR", (root / "Documents").c_str(), 1);

    // The frames one capture renders, counted on a processor of the same plug-in.
    long frames = 0;
    {
        std::unique_ptr<Audio::VSTHost::CVSTPluginAdapter> adapter(Audio::VSTHost::LoadVSTPlugin(kCaptureBenchVST, 0));
        Audio::Plugin::CAudioInitSettings settings;
        settings.maxBlockSize = kCaptureBenchBlock;
        settings.offline = true;
        CCountingProcessor counting(*adapter->GetAudioProcessor());
        counting.Init(kCaptureBenchRate, settings);
        Audio::PluginHost::RenderImpulseResponse(counting, kCaptureBenchRate, kCaptureBenchBlock,
                                                 (root / "count.wav").c_str());
        frames = counting.frames;
    }

    DataModel::Objects::CCaptureCustomProperty property;
    DataModel::Objects::CCaptureParam rate;
    DataModel::Objects::CCaptureParam block;
    rate.SetClipValue(false);
    block.SetClipValue(false);
    rate.SetValue(kCaptureBenchRate);
    block.SetValue(kCaptureBenchBlock);
    {
        Audio::VSTHost::CVSTPluginPropertyValue value;
        Audio::PluginHost::CAudioProcessingSettings settings;
        settings.sampleRate = kCaptureBenchRate;
        settings.maxBlockSize = kCaptureBenchBlock;
        value.SetProcessingSettings(settings);
        value.LoadPlugin(kCaptureBenchVST, 0);
        property.SetValue(value);
    }
    CCaptureBenchModel model;
    model.Publish<DataModel::Objects::IConstCaptureCustomProperty>("dsp.input_property0", &property);
    model.Publish<DataModel::Objects::IConstCaptureParam>("dsp.sample_rate", &rate);
    model.Publish<DataModel::Objects::IConstCaptureParam>("dsp.max_block_size", &block);
    Audio::PluginHost::CCapturePluginAsImpulseAction action;
    action.SetPluginPropertyId("dsp.input_property0");
    action.SetSampleRateParamId("dsp.sample_rate");
    action.SetMaxBlockSizeParamId("dsp.max_block_size");
    action.Connect(model);

    const fs::path impulse = root / "impulse.wav";
    const bool haveImpulse = WriteCaptureBenchImpulse(impulse, frames);
    const auto lv2file = [&](const char* uri) {
        return haveImpulse ? CaptureBenchRun({"lv2file", "-b", std::to_string(kCaptureBenchBlock), "-i",
                                              impulse.string(), "-o", (root / "lv2file.wav").string(), uri})
                           : -1.0;
    };
    const auto best = [](double& kept, double measured) { kept = measured < 0.0 ? -1.0 : std::min(kept, measured); };
    std::unique_ptr<Audio::VSTHost::CVSTPluginAdapter> loaded(Audio::VSTHost::LoadVSTPlugin(kCaptureBenchVST, 0));
    Audio::Plugin::CAudioInitSettings renderSettings;
    renderSettings.maxBlockSize = kCaptureBenchBlock;
    renderSettings.offline = true;
    loaded->GetAudioProcessor()->Init(kCaptureBenchRate, renderSettings);
    double capture = 1e9;
    double render = 1e9;
    double processing = 0.0;
    double lv2fileLSP = 1e9;
    double lv2fileAmp = 1e9;
    double lv2bench = 1e9;
    for (auto _ : state)
    {
        double start = CaptureBenchNow();
        action.Execute();
        capture = std::min(capture, CaptureBenchNow() - start);
        CCountingProcessor timed(*loaded->GetAudioProcessor());
        start = CaptureBenchNow();
        Audio::PluginHost::RenderImpulseResponse(timed, kCaptureBenchRate, kCaptureBenchBlock,
                                                 (root / "render.wav").c_str());
        const double rendered = CaptureBenchNow() - start;
        if (rendered < render)
        {
            render = rendered;
            processing = timed.processSeconds;
        }
        fs::remove_all(root / "Documents");
        best(lv2fileLSP, lv2file(kCaptureBenchLV2));
        best(lv2fileAmp, lv2file("http://lv2plug.in/plugins/eg-amp"));
        best(lv2bench, Bench::LV2BenchSeconds(kCaptureBenchLV2, kCaptureBenchBlock, frames));
    }
    loaded.reset();
    action.Disconnect();
    property.SetValue(DataModel::Objects::CEmptyDynamicPropertyValue());
    const double seconds = static_cast<double>(frames) / kCaptureBenchRate;
    state.counters["capture s"] = capture;
    state.counters["render s"] = render;
    state.counters["in Process s"] = processing;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["capture x real time"] = seconds / capture;
    state.counters["render x real time"] = seconds / render;
    state.counters["lv2file s"] = lv2fileLSP;
    state.counters["lv2file eg-amp s"] = lv2fileAmp;
    state.counters["lv2bench s"] = lv2bench;
    state.counters["capture/lv2bench"] = lv2bench > 0.0 ? capture / lv2bench : -1.0;
    state.counters["render/lv2bench"] = lv2bench > 0.0 ? render / lv2bench : -1.0;
    unsetenv("XDG_DOCUMENTS_DIR");
    fs::remove_all(root);
}
BENCHMARK(BM_LSPImpulseCaptureVsLV2File)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ScanLSPFolderInAChildVsLV2ls(benchmark::State& state)
{
    if (!fs::exists("/usr/lib/vst/lsp-plugins"))
    {
        state.SkipWithError("lsp-plugins-vst is not installed");
        return;
    }
    char pattern[] = "/tmp/orvel-scan-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    // The host's folders preference names the LSP folder.
    DataModel::Objects::CMTSharedMetadata preferences;
    if (auto* folders = preferences.AddWritableString("vst_plugins_path", DataModel::Objects::CStringInfo(nullptr)))
        folders->SetValue("/usr/lib/vst");
    Runtime::CDynamicObject global;
    global.AddNamedObjectsFactory(&preferences, false);
    CCaptureBenchModel model;
    model.global = &global;
    double scan = 1e9;
    double lv2ls = 1e9;
    long plugins = 0;
    for (auto _ : state)
    {
        const fs::path out = root / "out";
        fs::remove_all(out);
        Audio::PluginHost::CScanPluginsAction action(out.c_str());
        action.Connect(model);
        const double start = CaptureBenchNow();
        action.Execute();
        action.WaitDone(-1);
        scan = std::min(scan, CaptureBenchNow() - start);
        plugins = 0;
        if (fs::exists(out / "Plugins"))
            for (const auto& entry : fs::recursive_directory_iterator(out / "Plugins"))
                plugins += entry.is_regular_file() ? 1 : 0;
        const double measured = CaptureBenchRun({"lv2ls"});
        lv2ls = measured < 0.0 ? -1.0 : std::min(lv2ls, measured);
    }
    state.counters["scan s"] = scan;
    state.counters["lv2ls s"] = lv2ls;
    state.counters["plugins"] = static_cast<double>(plugins);
    fs::remove_all(root);
}
BENCHMARK(BM_ScanLSPFolderInAChildVsLV2ls)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// The scan action starts this program as its child: the scan switch runs the
// scan entry, as in the programs; anything else runs the benchmarks.
int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], Audio::PluginHost::kProgramEntrySwitch) == 0 &&
        std::strcmp(argv[2], Audio::PluginHost::kPluginsScanEntryName) == 0)
    {
        argv[1] = argv[0];
        return PluginsScanExec(argc - 1, const_cast<const char**>(argv + 1));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
