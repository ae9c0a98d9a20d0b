// A DSP core as a plug-in: what one 64-frame block costs around a pass-through
// core (the plug-in's Process against the core's own Process on the same
// streams), with 0, 10 and 110 parameters changed before the block and slope
// limits on every parameter, so that changes ramp; the heap allocations counted
// inside Process; and how close the CPU meter comes to the load of a core that
// spins a known time per block.

#include "datamodel/description/PackageInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "tests/datamodel/TestFilters.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include <unistd.h>

namespace
{

thread_local bool g_counting = false;
thread_local long g_allocations = 0;

} // namespace

void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace
{

using namespace Orvel::Audio::Plugin;
using Orvel::DataModel::Objects::CParamInfo;

constexpr double kRate = 48000.0;
constexpr int kBlock = 64;
constexpr int kParams = 110;

// A core that spins a fixed time in every block (0: none) on top of the test core's copy.
class CSpinCore : public Orvel::Tests::CTestFilter
{
public:
    CSpinCore(int channels, std::chrono::nanoseconds spin) : CTestFilter(channels, channels), m_spin(spin) {}
    void Process(Orvel::Audio::DSP::CAudioBlock& block) override
    {
        if (m_spin.count() > 0)
        {
            const auto end = std::chrono::steady_clock::now() + m_spin;
            while (std::chrono::steady_clock::now() < end)
            {
            }
        }
        CTestFilter::Process(block);
    }

private:
    std::chrono::nanoseconds m_spin;
};

// The user folders of the run point into a fresh temporary folder.
struct CTempHome
{
    CTempHome()
    {
        root = std::filesystem::temp_directory_path() / ("orvel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
    }
    ~CTempHome() { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

struct CRig
{
    CRig(std::chrono::nanoseconds spin, bool slopes, bool meter)
    {
        auto owned = std::make_unique<CSpinCore>(2, spin);
        core = owned.get();
        for (int i = 0; i < kParams; ++i)
        {
            core->AddInputParam(("p" + std::to_string(i)).c_str(), 0.0, 10.0, 1.0);
            if (slopes)
            {
                auto* metadata = new Orvel::DataModel::Objects::CMTSharedMetadata;
                metadata->AddParam("max_slope", CParamInfo(2, 0.0, 1000.0, 100.0, "max_slope"));
                const_cast<CParamInfo&>(dynamic_cast<const CParamInfo&>(core->GetInputParams().GetAt(i)))
                    .AttachUserData(metadata, true);
            }
        }
        PluginFromCoreSettings record;
        record.core = owned.release();
        record.modelOptions.cpuMeter = meter;
        plugin = std::make_unique<CAudioPluginFromCore>(
            std::make_unique<CAudioPluginInternalsBase>(record, settings, "App"));
        plugin->GetModel().SetConnected(meter);
        CAudioInitSettings init;
        init.maxBlockSize = kBlock;
        plugin->Init(kRate, init);
        for (auto* streams : {&in, &out})
        {
            streams->GetVector().SetCount(2, false);
            for (int c = 0; c < 2; ++c)
                streams->GetVector()[c].SetSamplesCount(kBlock, false);
        }
        for (int k = 0; k < kBlock; ++k)
            in.GetVector()[0].GetBuffer()[k] = in.GetVector()[1].GetBuffer()[k] = 0.25f;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = kBlock;
        plugin->Start();
    }

    CTempHome home;
    TAudioPluginConfig<CAudioPluginDllFilePaths> settings{static_cast<const IPackageInfo*>(nullptr)};
    CSpinCore* core = nullptr;
    std::unique_ptr<CAudioPluginFromCore> plugin;
    Orvel::Audio::DSP::CDynamicAudioStreams in, out;
    CAudioProcessData block;
};

// The plug-in's Process with `changed` parameters moved before each block.
void BM_PluginBlock(benchmark::State& state)
{
    const int changed = static_cast<int>(state.range(0));
    CRig rig(std::chrono::nanoseconds(0), true, false);
    long allocations = 0;
    long blocks = 0;
    double value = 2.0;
    for (auto _ : state)
    {
        for (int i = 0; i < changed; ++i)
            rig.plugin->SetParamValue(1 + i, value);
        value = value == 2.0 ? 3.0 : 2.0;
        const auto start = std::chrono::steady_clock::now();
        g_allocations = 0;
        g_counting = true;
        rig.plugin->Process(rig.block);
        g_counting = false;
        allocations += g_allocations;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ++blocks;
    }
    state.counters["allocs_per_block"] = static_cast<double>(allocations) / static_cast<double>(blocks);
}
BENCHMARK(BM_PluginBlock)->Arg(0)->Arg(10)->Arg(110)->UseManualTime();

// The same core processing the same streams by itself: the baseline that the
// plug-in's overhead is measured against.
void BM_CoreAlone(benchmark::State& state)
{
    CRig rig(std::chrono::nanoseconds(0), true, false);
    Orvel::Audio::DSP::CAudioBlock block;
    block.inputs = &rig.in;
    block.outputs = &rig.out;
    block.sampleCount = kBlock;
    for (auto _ : state)
    {
        rig.core->Process(block);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CoreAlone);

// The CPU meter against a core that spins a known time per block: the meter's
// average load beside the expected load (spin time / block duration).
void BM_CpuMeterAccuracy(benchmark::State& state)
{
    const auto spin = std::chrono::microseconds(state.range(0));
    CRig rig(spin, false, true);
    const double blockSeconds = kBlock / kRate;
    for (auto _ : state)
        rig.plugin->Process(rig.block);
    const double expected = std::chrono::duration<double>(spin).count() / blockSeconds;
    state.counters["expected_load"] = expected;
    state.counters["average_load"] = rig.plugin->GetModel().GetAverageLoad();
    state.counters["peak_load"] = rig.plugin->GetModel().GetPeakLoad();
}
BENCHMARK(BM_CpuMeterAccuracy)->Arg(100)->Arg(400)->Arg(1000)->Iterations(3000);

} // namespace
