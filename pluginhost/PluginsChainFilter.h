#pragma once

// A leaf filter that hosts N plug-ins in series, one per slot. Each slot's
// plug-in arrives as the value of one input custom property; the plug-ins run
// one after another in place on the filter's outputs. A plug-in may use fewer
// channels than the filter: the others pass through, and per-channel delay
// lines make every output channel late by exactly the sum of the slots'
// latencies. Channel limits come from an automatic I/O mapper, so a stereo
// plug-in in a mono place runs in stereo.
//
// Threads: as every leaf filter; plug-ins are attached in UpdateInputs on the
// audio thread between blocks. After Init a block allocates nothing.

#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/composition/AutoAudioIOMapper.h"
#include "dsp/filters/MultiChannelDelay.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "pluginhost/PluginChainSlot.h"

#include <memory>

namespace Orvel::DataModel::Objects
{
class CMTSharedMetadata;
}

namespace Orvel::Audio::PluginHost
{

// Adds the loaders of plug-in module files ("so_file_loader", "vst3_file_loader")
// to a slot's metadata, so that a file chosen or dropped on a slot becomes its
// plug-in. The loaders live in a later layer: the application installs the hook
// at start, before it builds a chain. Null (the default): slots take no files.
using PluginFileLoadersHook = void (*)(DataModel::Objects::CMTSharedMetadata& metadata);
void SetPluginFileLoadersHook(PluginFileLoadersHook hook);
PluginFileLoadersHook GetPluginFileLoadersHook();

struct CPluginsChainSettings
{
    std::int32_t slotCount = 1;
    // The default value of every slot's property (copied); null: the empty value.
    const DataModel::Objects::IDynamicPropertyValue* sharedValue = nullptr;
};

class CPluginsChainFilter : public DSP::CBaseCoreDSPFilter
{
public:
    CPluginsChainFilter(const DSP::IProcessInfo& processInfo, const CPluginsChainSettings& settings);
    // Same descriptions and layout; empty slots, fresh delay lines: the clone's
    // plug-ins arrive with its inputs.
    CPluginsChainFilter(const CPluginsChainFilter& other);
    ~CPluginsChainFilter() override = default;

    int GetSlotCount() const { return m_slotCount; }
    const CPluginChainSlot& GetSlot(int index) const { return m_slots[static_cast<std::size_t>(index)]; }
    // The latency each channel accumulated in the last block.
    int GetChannelLatency(int channel) const;
    const DSP::CMultiChannelDelay& GetDelayLines() const { return m_delay; }

    // Hooks --------------------------------------------------------------------------
    void OnIOConfigurationChanged(const DSP::CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(DSP::CAudioBlock& block) override;
    // Clears the delay lines.
    void OnResetState() override;
    // A slot hosts an instrument or generator.
    bool IsProcessingAlwaysRequired() const override;
    bool IsMIDIInputHandled() const override;

    // IFilter ------------------------------------------------------------------------
    DSP::IFilter* Clone() const override { return new CPluginsChainFilter(*this); }
    const DSP::IConstFilterProductInfo& GetProductInfo() const override;
    // Attaches the plug-ins of changed slot properties; nothing before the first Init.
    void UpdateInputs(const DSP::IConstFilterProperties& inputs) override;
    const DSP::IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // The sum of the slots' tails; -1 as soon as one is endless.
    std::int32_t GetTailSize() const override;
    // Refreshes every slot's latency and answers the sum over the slots in
    // use; while bypassed, the sum as last read (see RefreshLatency).
    std::int32_t GetLatency() const override;
    // Stops (or starts) every hosted processor.
    void SetSuspended(bool suspended) override;
    // Reads the plug-ins' latencies again on entering and on leaving bypass.
    void SetBypassed(bool bypassed) override;

private:
    // Reads every slot's latency (its override or its plug-in's) and answers
    // the sum over the slots in use.
    std::int32_t ReadSlotLatencies() const;
    // Keeps ReadSlotLatencies as the latency a bypassed chain reports. An
    // owner that skips its bypassed branches (a parallelizer) asks each of
    // them every block; a hosted plug-in's latency only changes when it is
    // attached or initialised, when its options change or when it processes,
    // so the kept sum is refreshed at Init, on attaching, after every
    // processed block and on entering and leaving bypass.
    void RefreshLatency();
    void BuildDescriptions(const CPluginsChainSettings& settings);
    void SizeStreams(int capacity);

    int m_slotCount;
    std::unique_ptr<CPluginChainSlot[]> m_slots;
    DSP::CProcessInfo m_processInfo;
    DSP::CDynamicAudioStreams m_scratch;
    DSP::CDynamicAudioStreams m_extraOutputs;
    DSP::CAudioStreamsMapper m_outputMap;
    PluginChainRunContext m_context;
    DSP::CMultiChannelDelay m_delay;
    DSP::CAutoAudioIOMapper m_mapper;
};

} // namespace Orvel::Audio::PluginHost
