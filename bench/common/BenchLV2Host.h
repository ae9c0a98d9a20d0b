/*
 * Runs an LV2 plug-in inside the benchmark process. The instance set finds the plug-in in the lilv
 * world, instantiates it with the host's feature list, connects each port to memory it owns, and
 * activates it. Each block then goes through the instances in turn: the atom outputs are reset,
 * the host is pointed at that instance's worker, the plug-in runs, and the queued worker responses
 * are delivered. The instances share one host, and so one URID table, one current worker and one
 * response queue, which is why they run one after another and not in parallel.
 */
#pragma once

// The benchmarks' in-process LV2 host (liblilv): URIDs, an inline worker,
// block-length and sample-rate options (the features guitarix's amplifiers
// require), and a set of instances of one plug-in with every control at its
// default, run block by block.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Orvel::Bench
{

// A minimal LV2 host: URIDs from a table, the worker run inline (its
// responses are delivered after the block that scheduled them, as a host's
// worker thread would), fixed-length blocks announced through options.
class CLV2Host
{
public:
    // The feature structs carry `this`, and the options carry the addresses of m_blockLength and
    // m_rate, so a host must stay at its address for as long as a plug-in uses it.
    CLV2Host(int blockLength, double rate)
    {
        m_map.handle = this;
        m_map.map = &CLV2Host::Map;
        m_unmap.handle = this;
        m_unmap.unmap = &CLV2Host::Unmap;
        m_schedule.handle = this;
        m_schedule.schedule_work = &CLV2Host::ScheduleWork;
        m_blockLength = blockLength;
        m_rate = static_cast<float>(rate);
        // These are the first two entries of the table, so Int gets URID 1 and Float 2; the option
        // keys below follow from 3, in the order they are listed.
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
        // m_features points into m_featureValues, so that vector must not grow after this loop.
        // The null pushed at the end is how a plug-in finds the end of the list.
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
        // Null when the plug-in has no worker interface; ScheduleWork and DeliverResponses both
        // check for that.
        m_worker = static_cast<const LV2_Worker_Interface*>(
            lilv_instance_get_extension_data(instance, LV2_WORKER__interface));
    }

    // Call after the instance's run and before SetWorker selects another one, since the queue does
    // not record which instance a response belongs to. end_run is called even when no response was
    // queued.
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
        // emplace leaves an existing entry alone, so a URI seen before keeps its URID and the
        // number offered here is dropped. Numbering starts at 1 because LV2 reserves 0 for "no
        // URID".
        auto [at, added] = host->m_urids.emplace(uri, static_cast<LV2_URID>(host->m_uris.size() + 1));
        if (added)
            host->m_uris.push_back(at->first);
        return at->second;
    }

    static const char* Unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        // URID n is stored at index n - 1; 0 and numbers not yet handed out give null.
        return urid >= 1 && urid <= host->m_uris.size() ? host->m_uris[urid - 1].c_str() : nullptr;
    }

    static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        const auto* bytes = static_cast<const char*>(data);
        // The bytes are copied because the plug-in's data need only last for this call, while
        // delivery waits until the run is over.
        host->m_responses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    static LV2_Worker_Status ScheduleWork(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto* host = static_cast<CLV2Host*>(handle);
        // No worker is selected until the first Run, so work scheduled while a plug-in is being
        // instantiated or activated is refused with an error.
        if (host->m_worker == nullptr || host->m_worker->work == nullptr)
            return LV2_WORKER_ERR_UNKNOWN;
        // The work runs on the calling thread inside the plug-in's own run call, so its time
        // counts towards the block's.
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

// One instance of a plug-in with every control at its default, its audio
// inputs and outputs in buffers of one block; atom inputs get an empty
// sequence, atom outputs room for notices.
struct SLV2Instance
{
    LilvInstance* instance = nullptr;
    // Indexed by port index, with unused slots for audio and atom ports; inputs and outputs are
    // indexed by the order of the audio ports instead.
    std::vector<float> controls;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    // 64-bit elements give the sequences the 8-byte alignment that atoms need.
    std::vector<std::vector<std::uint64_t>> atoms;
    std::vector<std::pair<LV2_Atom_Sequence*, std::uint32_t>> atomOutputs;
};

// `count` instances of the plug-in `uri` from the system's LV2 world, activated
// (kTwoChannels: two of a plug-in with one audio input, else one); Valid() is
// false when the plug-in is missing or an instance could not be made.
class CLV2Instances
{
public:
    // A marker passed as the count, replaced once the plug-in's audio inputs have been counted.
    static constexpr int kTwoChannels = 0;

    CLV2Instances(const std::string& uri, int count, int blockLength, double rate)
        : m_host(blockLength, rate), m_block(blockLength)
    {
        m_world = lilv_world_new();
        lilv_world_load_all(m_world);
        LilvNode* uriNode = lilv_new_uri(m_world, uri.c_str());
        m_plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(m_world), uriNode);
        lilv_node_free(uriNode);
        // m_valid stays false here and m_plugin null; the destructor still frees the world.
        if (m_plugin == nullptr)
            return;
        LilvNode* audioClass = lilv_new_uri(m_world, LV2_CORE__AudioPort);
        LilvNode* inputClass = lilv_new_uri(m_world, LV2_CORE__InputPort);
        LilvNode* atomClass = lilv_new_uri(m_world, LV2_ATOM__AtomPort);
        m_audioInputs = lilv_plugin_get_num_ports_of_class(m_plugin, audioClass, inputClass, nullptr);
        const LV2_URID sequenceType = m_host.UridOf(LV2_ATOM__Sequence);
        m_chunkType = m_host.UridOf(LV2_ATOM__Chunk);
        const uint32_t portCount = lilv_plugin_get_num_ports(m_plugin);
        std::vector<float> defaults(portCount, 0.0f);
        lilv_plugin_get_port_ranges_float(m_plugin, nullptr, nullptr, defaults.data());
        if (count == kTwoChannels)
            count = m_audioInputs == 1 ? 2 : 1;
        for (int i = 0; i < count; ++i)
        {
            auto one = std::make_unique<SLV2Instance>();
            one->instance = lilv_plugin_instantiate(m_plugin, rate, m_host.Features());
            if (one->instance == nullptr)
                break;
            // Sized once and never resized, because the ports keep the addresses of single
            // elements.
            one->controls.assign(portCount, 0.0f);
            one->inputs.reserve(portCount);
            one->outputs.reserve(portCount);
            one->atoms.reserve(portCount);
            for (uint32_t p = 0; p < portCount; ++p)
            {
                const LilvPort* port = lilv_plugin_get_port_by_index(m_plugin, p);
                const bool input = lilv_port_is_a(m_plugin, port, inputClass);
                void* location = nullptr;
                if (lilv_port_is_a(m_plugin, port, audioClass))
                {
                    auto& buffers = input ? one->inputs : one->outputs;
                    buffers.emplace_back(static_cast<std::size_t>(blockLength), 0.0f);
                    location = buffers.back().data();
                }
                else if (lilv_port_is_a(m_plugin, port, atomClass))
                {
                    constexpr std::uint32_t capacity = 8192;
                    one->atoms.emplace_back(capacity / sizeof(std::uint64_t), 0);
                    auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(one->atoms.back().data());
                    sequence->atom.type = input ? sequenceType : m_chunkType;
                    // An empty input sequence is just its 8-byte body header. An output announces
                    // its room instead: 8192 - 8 = 8184 bytes after the atom header.
                    sequence->atom.size = input ? sizeof(LV2_Atom_Sequence_Body) : capacity - sizeof(LV2_Atom);
                    if (!input)
                        one->atomOutputs.emplace_back(sequence, capacity - sizeof(LV2_Atom));
                    location = sequence;
                }
                else
                {
                    // lilv reports NaN for a port without a default, which would otherwise reach
                    // the plug-in as a control value.
                    one->controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                    location = &one->controls[p];
                }
                lilv_instance_connect_port(one->instance, p, location);
            }
            lilv_instance_activate(one->instance);
            // Only the pointer moves, so the addresses connected above stay valid.
            m_instances.push_back(std::move(one));
        }
        m_valid = m_instances.size() == static_cast<std::size_t>(count);
        lilv_node_free(atomClass);
        lilv_node_free(inputClass);
        lilv_node_free(audioClass);
    }

    CLV2Instances(const CLV2Instances&) = delete;
    CLV2Instances& operator=(const CLV2Instances&) = delete;

    // Instances go before the world they came from; m_host, whose features they hold, is destroyed
    // after this body.
    ~CLV2Instances()
    {
        for (auto& one : m_instances)
        {
            lilv_instance_deactivate(one->instance);
            lilv_instance_free(one->instance);
        }
        m_instances.clear();
        lilv_world_free(m_world);
    }

    bool Valid() const { return m_valid; }
    uint32_t AudioInputs() const { return m_audioInputs; }
    SLV2Instance& operator[](std::size_t i) { return *m_instances[i]; }
    std::size_t Count() const { return m_instances.size(); }

    // Sets the control port `symbol` of every instance to the value at
    // `position` (0 to 1) of its range; false when the plug-in has no such port.
    bool SetControlPosition(const char* symbol, double position)
    {
        // Needs a plug-in that was found, so check Valid() first. The position is not clamped.
        LilvNode* node = lilv_new_string(m_world, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(m_plugin, node);
        lilv_node_free(node);
        if (port == nullptr)
            return false;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        lilv_port_get_range(m_plugin, port, nullptr, &minimum, &maximum);
        // A missing bound counts as 0 or 1. The scale is linear: from -20 to 20, position 0.75
        // gives -20 + 0.75 * 40 = 10.
        const double low = minimum != nullptr ? lilv_node_as_float(minimum) : 0.0;
        const double high = maximum != nullptr ? lilv_node_as_float(maximum) : 1.0;
        lilv_node_free(minimum);
        lilv_node_free(maximum);
        const uint32_t index = lilv_port_get_index(m_plugin, port);
        for (auto& one : m_instances)
            one->controls[index] = static_cast<float>(low + position * (high - low));
        return true;
    }

    // Runs every instance over one block of its input buffers.
    void Run()
    {
        for (auto& one : m_instances)
        {
            for (auto& [sequence, capacity] : one->atomOutputs)
            {
                // The last run left the type and size of what the plug-in wrote; without this
                // reset it would take that size as its room.
                sequence->atom.type = m_chunkType;
                sequence->atom.size = capacity;
            }
            // Must precede the run, or scheduled work would go to the previous instance's worker.
            m_host.SetWorker(one->instance);
            lilv_instance_run(one->instance, static_cast<uint32_t>(m_block));
            m_host.DeliverResponses();
        }
    }

private:
    CLV2Host m_host;
    // Frames per run, equal to the length of each audio buffer and to the block length announced
    // in the options.
    int m_block = 0;
    LilvWorld* m_world = nullptr;
    const LilvPlugin* m_plugin = nullptr;
    uint32_t m_audioInputs = 0;
    LV2_URID m_chunkType = 0;
    std::vector<std::unique_ptr<SLV2Instance>> m_instances;
    bool m_valid = false;
};

} // namespace Orvel::Bench
