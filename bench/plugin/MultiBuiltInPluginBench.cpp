// Per-block cost of a filter holding several instances of one built-in
// plug-in (a stereo gain core made a plug-in) with one slot selected: seven
// slots against one slot. The bypassed branches are not run, so the seven
// should cost little more than the one (aim: within 1.2x).

#include "core/objects/StaticFactory.h"
#include "datamodel/description/PackageInfo.h"
#include "dsp/filters/Gain.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "pluginhost/MultiBuiltInPluginDSPFilter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{

using namespace Orvel::Audio;
using namespace Orvel::Audio::Plugin;

constexpr double kRate = 48000.0;
constexpr int kChannels = 2;
constexpr char kGainPluginId[] = "{9D3A6E21-4C0B-4F87-A5D2-3B1E60C4F728}";

// The user folders of the run point into a fresh temporary folder.
struct CTempHome
{
    CTempHome()
    {
        root = std::filesystem::temp_directory_path() / ("orvel-multi-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    }
    ~CTempHome() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

class CGainPluginFactory : public Orvel::Runtime::IObjectFactory
{
public:
    void* CreateObject(const char* classId, const char* categoryId) override
    {
        if (std::strcmp(classId, kGainPluginId) != 0 ||
            std::strcmp(categoryId, PluginHost::kAudioPluginInterfaceId) != 0)
            return nullptr;
        DSP::Filters::CGainSettings gain;
        gain.channelCount = kChannels;
        PluginFromCoreSettings record;
        record.core = new DSP::Filters::CGain(gain);
        return static_cast<IAudioPlugin*>(
            new CAudioPluginFromCore(std::make_unique<CAudioPluginInternalsBase>(record, settings, "App")));
    }

    CTempHome home;
    TAudioPluginConfig<CAudioPluginDllFilePaths> settings{static_cast<const IPackageInfo*>(nullptr)};
};

CGainPluginFactory& Factory()
{
    static CGainPluginFactory* factory = []
    {
        auto* created = new CGainPluginFactory;
        Orvel::Runtime::RegisterObjectFactory(kGainPluginId, PluginHost::kAudioPluginInterfaceId, created);
        return created;
    }();
    return *factory;
}

DSP::CDynamicAudioStreams MakeStreams(int block)
{
    DSP::CDynamicAudioStreams streams;
    streams.GetVector().SetCount(kChannels, false);
    for (int c = 0; c < kChannels; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(block, false);
        for (int k = 0; k < block; ++k)
            streams.GetVector()[c].GetBuffer()[k] = static_cast<float>((k + c) % 17) * 0.03f;
    }
    return streams;
}

// Arg 0: block size; arg 1: slots (the middle one selected).
void BM_MultiBuiltInOneSelected(benchmark::State& state)
{
    Factory();
    const int block = static_cast<int>(state.range(0));
    const int slots = static_cast<int>(state.range(1));
    PluginHost::CMultiBuiltInPluginDSPFilter filter(DSP::CProcessInfo(kChannels, kChannels), kGainPluginId,
                                                    slots);
    DSP::CFilterInitConfig config;
    config.maxBlockSize = block;
    config.pushDefaultInputs = true;
    config.inputChannels = kChannels;
    config.outputChannels = kChannels;
    filter.Init(kRate, config);
    filter.SelectSlot(slots / 2);
    DSP::CDynamicAudioStreams in = MakeStreams(block);
    DSP::CDynamicAudioStreams out = MakeStreams(block);
    DSP::CAudioBlock audio;
    audio.inputs = &in;
    audio.outputs = &out;
    audio.sampleCount = block;
    // Past the cross-fade, so the bypassed branches rest.
    for (int k = 0; k < 2 * static_cast<int>(kRate) / 50 / block + 2; ++k)
        filter.Process(audio);
    for (auto _ : state)
    {
        filter.Process(audio);
        benchmark::DoNotOptimize(out.GetAt(0).GetConstBuffer()[block - 1]);
    }
    state.SetItemsProcessed(state.iterations() * block);
}

} // namespace

BENCHMARK(BM_MultiBuiltInOneSelected)
    ->Args({64, 1})
    ->Args({64, 7})
    ->Args({256, 1})
    ->Args({256, 7})
    ->Args({1024, 1})
    ->Args({1024, 7});
