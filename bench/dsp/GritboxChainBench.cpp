// The guitar amplifier's whole chain (input gain, meter, amplifier model,
// mono-to-stereo, a 1 s stereo cabinet response, reverb at 30 %, meter) at
// 48 kHz stereo in 128-frame blocks (deadline 2.67 ms), once per amplifier
// model, beside guitarix's LV2 amplifiers run by lv2bench (lilv-utils) in
// the same run plus zita-convolver's Convproc with the same 1 s response in
// this process (guitarix's cabinet plug-in takes only its own short
// responses).
//
// Each model runs in "Stereo" (the amplifier on both channels, the figure
// asked for) and in "Mono > Stereo" (one guitar into the amplifier, the
// chain's default).
//
// Counters, all in % of real time (= % of every block's deadline on
// average): "wall%" the chain's wall time per second of audio, "cpu%" the
// process's CPU time (every thread: the convolver's tail stage and the
// models' worker pool count), "worst%" the slowest block against its
// deadline. Peers: "amp%" the plug-in's wall time per second of audio in
// this process's own LV2 host (liblilv, with the URID, worker, options and
// bounded-block-length features that guitarix's amplifiers require, so
// gx_amp, gx_amp_stereo and gxmetal_amp run too; a mono plug-in runs as two
// instances, one per channel, to match the stereo chain), "ampcpu%" its
// process CPU time, "lv2bench%" lv2bench's own figure (-1 where it refuses
// the plug-in for its bounded block length), "zita%" the convolver's CPU
// time, "amp+conv%" = amp% + zita%, "cpu amp+conv%" = ampcpu% + zita%;
// "ampRMS" the plug-in's output level in the last block (input noise RMS
// 0.144), to show it really processed. On a loaded machine compare the cpu
// figures: wall time there counts the time the process waited for a core.

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/FilterProperties.h"
#include "dsp/convolution/Convolver.h"
#include "products/gritbox/Gritbox.h"

#include "bench/common/BenchProcesses.h"
#include "bench/common/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>
#include <zita-convolver.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Orvel::Bench::Noise;
using Orvel::Bench::Now;
using Orvel::Bench::ProcessCpuSeconds;
using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP;
using Orvel::PluginsFilters::CGritbox;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kAudioSeconds = 5;

// A decaying stereo cabinet-like response of 1 s.
std::vector<std::vector<float>> CabinetResponse()
{
    const auto n = static_cast<std::size_t>(kRate);
    std::vector<std::vector<float>> ir;
    for (unsigned c = 0; c < 2; ++c)
    {
        std::vector<float> x = Noise(n, 17u + c, 0.05f);
        for (std::size_t i = 0; i < n; ++i)
            x[i] *= std::exp(-8.0f * static_cast<float>(i) / static_cast<float>(n));
        x[0] = 1.0f;
        ir.push_back(std::move(x));
    }
    return ir;
}

void SetChainInputs(CGritbox& chain, int model, const std::vector<std::vector<float>>& ir)
{
    CFilterProperties properties;
    properties.InitFromFilter(chain);
    properties.GetParamsValues().SetAt(CGritbox::kModel, model);
    properties.GetParamsValues().SetAt(CGritbox::kReverb, 30.0);
    const auto n = static_cast<std::uint64_t>(ir[0].size());
    auto* data = new CAudioData(2, kRate, n);
    for (int c = 0; c < 2; ++c)
    {
        data->GetStream(c).Allocate(static_cast<std::size_t>(n), 0, static_cast<int>(n), 1);
        std::copy(ir[c].begin(), ir[c].end(), data->GetStream(c).GetBuffer());
    }
    const CAudioDataPropertyValue value(data, false);
    CPropertyItem* item = CreatePropertyItem(value);
    properties.GetPropertiesValues().SetAt(0, *item);
    item->Release();
    chain.UpdateInputs(properties);
}

void BM_GritboxChain(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const int configuration = static_cast<int>(state.range(1));
    CGritbox chain;
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = kBlock;
    config.maxVariations = 1;
    config.ioConfigurationIndex = configuration;
    // The response is prepared before the run starts, as a host loads it ahead
    // of playback: offline, the cabinet waits for its preparation.
    config.offline = true;
    chain.Init(kRate, config);
    SetChainInputs(chain, model, CabinetResponse());

    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.25f);
    const std::vector<float> right = Noise(total, 2u, 0.25f);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    const int inputCount = configuration == CGritbox::kStereo ? 2 : 1;
    inputs.GetVector().SetCount(inputCount, true);
    outputs.GetVector().SetCount(2, true);
    for (int c = 0; c < 2; ++c)
    {
        if (c < inputCount)
            inputs.GetVector()[c].SetSamplesCount(kBlock, true);
        outputs.GetVector()[c].SetSamplesCount(kBlock, true);
    }
    CAudioBlock block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = kBlock;
    // Settle the model's fade-in and the response's hand-over, then run in real time.
    block.offline = true;
    for (int b = 0; b < 100; ++b)
        chain.Process(block);
    block.offline = false;

    double wall = 0.0;
    double cpu = 0.0;
    double worst = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ProcessCpuSeconds();
        const double start = Now();
        for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
        {
            std::copy(left.data() + at, left.data() + at + kBlock, inputs.GetVector()[0].GetBuffer());
            if (inputCount == 2)
                std::copy(right.data() + at, right.data() + at + kBlock, inputs.GetVector()[1].GetBuffer());
            const double blockStart = Now();
            chain.Process(block);
            worst = std::max(worst, Now() - blockStart);
            benchmark::DoNotOptimize(outputs.GetAt(0).GetBuffer()[0]);
        }
        wall += Now() - start;
        cpu += ProcessCpuSeconds() - cpuStart;
    }
    const double seconds = static_cast<double>(kAudioSeconds) * static_cast<double>(state.iterations());
    state.counters["wall%"] = 100.0 * wall / seconds;
    state.counters["cpu%"] = 100.0 * cpu / seconds;
    state.counters["worst%"] = 100.0 * worst / (kBlock / kRate);
    state.SetLabel("model " + std::to_string(model) +
                   (configuration == CGritbox::kStereo ? " stereo" : " mono > stereo"));
}
BENCHMARK(BM_GritboxChain)
    ->ArgNames({"model", "configuration"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {CGritbox::kStereo, CGritbox::kMonoToStereoConfiguration}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Percent of real time that lv2bench reports for the plug-in over
// kAudioSeconds of audio in kBlock-frame blocks; -1 when it skips or fails.
double MeasureLV2(const std::string& uri)
{
    const double seconds =
        Orvel::Bench::LV2BenchSeconds(uri, kBlock, static_cast<int>(kAudioSeconds * kRate));
    return seconds < 0.0 ? -1.0 : 100.0 * seconds / kAudioSeconds;
}

// A minimal LV2 host: URIDs from a table, the worker run inline (its
// responses are delivered after the block that scheduled them, as a host's
// worker thread would), fixed 128-frame blocks announced through options.
class CLV2Host
{
public:
    CLV2Host()
    {
        m_map.handle = this;
        m_map.map = &CLV2Host::Map;
        m_unmap.handle = this;
        m_unmap.unmap = &CLV2Host::Unmap;
        m_schedule.handle = this;
        m_schedule.schedule_work = &CLV2Host::ScheduleWork;
        m_blockLength = kBlock;
        m_rate = static_cast<float>(kRate);
        const LV2_URID intType = Map(this, LV2_ATOM__Int);
        const LV2_URID floatType = Map(this, LV2_ATOM__Float);
        m_options = {
            {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType,
             &m_blockLength},
            {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
             &m_blockLength},
            {LV2_OPTIONS_INSTANCE, 0, Map(this, LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType,
             &m_blockLength},
            {LV2_OPTIONS_INSTANCE, 0, Map(this, "http://lv2plug.in/ns/ext/parameters#sampleRate"),
             sizeof(float), floatType, &m_rate},
            {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
        };
        m_featureValues = {
            {LV2_URID__map, &m_map},
            {LV2_URID__unmap, &m_unmap},
            {LV2_WORKER__schedule, &m_schedule},
            {LV2_OPTIONS__options, m_options.data()},
            {LV2_BUF_SIZE__boundedBlockLength, nullptr},
            {LV2_BUF_SIZE__fixedBlockLength, nullptr},
            {LV2_BUF_SIZE__powerOf2BlockLength, nullptr},
        };
        for (LV2_Feature& feature : m_featureValues)
            m_features.push_back(&feature);
        m_features.push_back(nullptr);
    }

    const LV2_Feature* const* Features() const { return m_features.data(); }

    LV2_URID UridOf(const char* uri) { return Map(this, uri); }

    // The instance whose worker runs next; the worker interface is per instance.
    void SetWorker(LilvInstance* instance)
    {
        m_instance = instance;
        m_worker = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    }

    void DeliverResponses()
    {
        if (m_worker == nullptr || m_worker->work_response == nullptr)
            return;
        for (const std::vector<char>& response : m_responses)
            m_worker->work_response(lilv_instance_get_handle(m_instance),
                                    static_cast<uint32_t>(response.size()), response.data());
        m_responses.clear();
        if (m_worker->end_run != nullptr)
            m_worker->end_run(lilv_instance_get_handle(m_instance));
    }

private:
    static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        auto [at, added] = host->m_urids.emplace(uri, static_cast<LV2_URID>(host->m_uris.size() + 1));
        if (added)
            host->m_uris.push_back(at->first);
        return at->second;
    }

    static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        return urid >= 1 && urid <= host->m_uris.size() ? host->m_uris[urid - 1].c_str() : nullptr;
    }

    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        const auto* bytes = static_cast<const char*>(data);
        host->m_responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        if (host->m_worker == nullptr || host->m_worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        return host->m_worker->work(lilv_instance_get_handle(host->m_instance), &CLV2Host::Respond, host,
                                    size, data);
    }

    LV2_URID_Map m_map{};
    LV2_URID_Unmap m_unmap{};
    LV2_Worker_Schedule m_schedule{};
    int32_t m_blockLength = 0;
    float m_rate = 0.0f;
    std::map<std::string, LV2_URID> m_urids;
    std::vector<std::string> m_uris;
    std::vector<LV2_Options_Option> m_options;
    std::vector<LV2_Feature> m_featureValues;
    std::vector<const LV2_Feature*> m_features;
    LilvInstance* m_instance = nullptr;
    const LV2_Worker_Interface* m_worker = nullptr;
    std::vector<std::vector<char>> m_responses;
};

struct SLV2Figures
{
    double wall = -1.0; // % of real time
    double cpu = -1.0;
    double rms = -1.0; // of the first instance's outputs in the last block: shows the plug-in really ran
};

// One instance of the plug-in with every control at its default, its audio
// inputs fed from the given channels in order and its outputs into scratch
// buffers; atom inputs get an empty sequence, atom outputs room for notices.
struct SLV2Instance
{
    LilvInstance* instance = nullptr;
    std::vector<float> controls;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<std::vector<std::uint64_t>> atoms;
    std::vector<std::pair<LV2_Atom_Sequence*, std::uint32_t>> atomOutputs;
};

SLV2Figures MeasureLV2Hosted(const std::string& uri)
{
    SLV2Figures figures;
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uriNode = lilv_new_uri(world, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
    LilvNode* audioClass = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* inputClass = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* atomClass = lilv_new_uri(world, LV2_ATOM__AtomPort);
    CLV2Host host;
    const LV2_URID sequenceType = host.UridOf(LV2_ATOM__Sequence);
    const LV2_URID chunkType = host.UridOf(LV2_ATOM__Chunk);
    std::vector<std::unique_ptr<SLV2Instance>> instances;
    if (plugin != nullptr)
    {
        const uint32_t portCount = lilv_plugin_get_num_ports(plugin);
        std::vector<float> defaults(portCount, 0.0f);
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        const uint32_t audioInputs =
            lilv_plugin_get_num_ports_of_class(plugin, audioClass, inputClass, nullptr);
        const int instanceCount = audioInputs == 1 ? 2 : 1;
        for (int i = 0; i < instanceCount && plugin != nullptr; ++i)
        {
            auto one = std::make_unique<SLV2Instance>();
            one->instance = lilv_plugin_instantiate(plugin, kRate, host.Features());
            if (one->instance == nullptr)
                break;
            one->controls.assign(portCount, 0.0f);
            one->inputs.reserve(portCount);
            one->outputs.reserve(portCount);
            one->atoms.reserve(portCount);
            for (uint32_t p = 0; p < portCount; ++p)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
                const bool input = lilv_port_is_a(plugin, port, inputClass);
                void* location = nullptr;
                if (lilv_port_is_a(plugin, port, audioClass))
                {
                    auto& buffers = input ? one->inputs : one->outputs;
                    buffers.emplace_back(kBlock, 0.0f);
                    location = buffers.back().data();
                }
                else if (lilv_port_is_a(plugin, port, atomClass))
                {
                    constexpr std::uint32_t capacity = 8192;
                    one->atoms.emplace_back(capacity / sizeof(std::uint64_t), 0);
                    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(one->atoms.back().data());
                    sequence->atom.type = input ? sequenceType : chunkType;
                    sequence->atom.size =
                        input ? sizeof(LV2_Atom_Sequence_Body) : capacity - sizeof(LV2_Atom);
                    if (!input)
                        one->atomOutputs.emplace_back(sequence, capacity - sizeof(LV2_Atom));
                    location = sequence;
                }
                else
                {
                    one->controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                    location = &one->controls[p];
                }
                lilv_instance_connect_port(one->instance, p, location);
            }
            lilv_instance_activate(one->instance);
            instances.push_back(std::move(one));
        }
        if (instances.size() == static_cast<std::size_t>(instanceCount))
        {
            const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
            const std::vector<float> left = Noise(total, 1u, 0.25f);
            const std::vector<float> right = Noise(total, 2u, 0.25f);
            const auto runBlock = [&](std::size_t at)
            {
                for (std::size_t i = 0; i < instances.size(); ++i)
                {
                    SLV2Instance& one = *instances[i];
                    for (std::size_t c = 0; c < one.inputs.size(); ++c)
                    {
                        const std::vector<float>& source = (i + c) % 2 == 0 ? left : right;
                        std::copy(source.data() + at, source.data() + at + kBlock, one.inputs[c].data());
                    }
                    for (auto& [sequence, capacity] : one.atomOutputs)
                    {
                        sequence->atom.type = chunkType;
                        sequence->atom.size = capacity;
                    }
                    host.SetWorker(one.instance);
                    lilv_instance_run(one.instance, kBlock);
                    host.DeliverResponses();
                    benchmark::DoNotOptimize(one.outputs.front()[0]);
                }
            };
            // Settle, as the chain does before its run.
            for (int b = 0; b < 100; ++b)
                runBlock(0);
            const double cpuStart = ProcessCpuSeconds();
            const double start = Now();
            for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
                runBlock(at);
            figures.wall = 100.0 * (Now() - start) / kAudioSeconds;
            figures.cpu = 100.0 * (ProcessCpuSeconds() - cpuStart) / kAudioSeconds;
            double energy = 0.0;
            for (const std::vector<float>& output : instances.front()->outputs)
                for (float x : output)
                    energy += static_cast<double>(x) * x;
            const auto samples = static_cast<double>(kBlock * instances.front()->outputs.size());
            figures.rms = samples > 0.0 ? std::sqrt(energy / samples) : 0.0;
        }
    }
    for (auto& one : instances)
    {
        if (one->instance == nullptr)
            continue;
        lilv_instance_deactivate(one->instance);
        lilv_instance_free(one->instance);
    }
    lilv_node_free(atomClass);
    lilv_node_free(inputClass);
    lilv_node_free(controlClass);
    lilv_node_free(audioClass);
    lilv_node_free(uriNode);
    lilv_world_free(world);
    return figures;
}

// Percent of real time (process CPU) of zita-convolver with the 1 s stereo response.
double MeasureZita(const std::vector<std::vector<float>>& ir)
{
    Convproc zita;
    const auto length = static_cast<uint32_t>(ir[0].size());
    if (zita.configure(2, 2, length, kBlock, kBlock, Convproc::MAXPART, 0.0f) != 0)
        return -1.0;
    for (uint32_t c = 0; c < 2; ++c)
        zita.impdata_create(c, c, 1, const_cast<float*>(ir[c].data()), 0, static_cast<int32_t>(length));
    if (zita.start_process(10, SCHED_FIFO) != 0 && zita.start_process(0, SCHED_OTHER) != 0)
        return -1.0;
    const std::size_t total = static_cast<std::size_t>(kAudioSeconds * kRate);
    const std::vector<float> left = Noise(total, 1u, 0.25f);
    const std::vector<float> right = Noise(total, 2u, 0.25f);
    std::vector<float> out(kBlock);
    const double cpuStart = ProcessCpuSeconds();
    for (std::size_t at = 0; at + kBlock <= total; at += kBlock)
    {
        std::copy(left.data() + at, left.data() + at + kBlock, zita.inpdata(0));
        std::copy(right.data() + at, right.data() + at + kBlock, zita.inpdata(1));
        zita.process(true);
        std::copy(zita.outdata(0), zita.outdata(0) + kBlock, out.data());
        std::copy(zita.outdata(1), zita.outdata(1) + kBlock, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    zita.stop_process();
    while (!zita.check_stop())
        usleep(1000);
    zita.cleanup();
    return 100.0 * cpu / kAudioSeconds;
}

const char* const kGuitarixAmplifiers[] = {
    "http://guitarix.sourceforge.net/plugins/gx_studiopre_st#studiopre_st",
    "http://guitarix.sourceforge.net/plugins/gx_studiopre#studiopre",
    "http://guitarix.sourceforge.net/plugins/gx_alembic#alembic",
    "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST",
    "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX",
    "http://guitarix.sourceforge.net/plugins/gxmetal_amp#metal_amp",
};

void BM_GuitarixAmpPlusConvolver(benchmark::State& state)
{
    const std::string uri = kGuitarixAmplifiers[state.range(0)];
    SLV2Figures amp;
    double lv2bench = -1.0;
    double zita = -1.0;
    for (auto _ : state)
    {
        amp = MeasureLV2Hosted(uri);
        lv2bench = MeasureLV2(uri);
        zita = MeasureZita(CabinetResponse());
    }
    state.counters["amp%"] = amp.wall;
    state.counters["ampcpu%"] = amp.cpu;
    state.counters["ampRMS"] = amp.rms;
    state.counters["lv2bench%"] = lv2bench;
    state.counters["zita%"] = zita;
    state.counters["amp+conv%"] = amp.wall >= 0.0 && zita >= 0.0 ? amp.wall + zita : -1.0;
    state.counters["cpu amp+conv%"] = amp.cpu >= 0.0 && zita >= 0.0 ? amp.cpu + zita : -1.0;
    state.SetLabel(uri.substr(uri.rfind('/') + 1) + (amp.wall < 0.0 ? " (failed to instantiate)" : ""));
}
BENCHMARK(BM_GuitarixAmpPlusConvolver)
    ->DenseRange(0, static_cast<int>(std::size(kGuitarixAmplifiers)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
