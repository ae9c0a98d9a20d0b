#pragma once

// A composed filter whose children run in series: the first child reads the
// chain's inputs and writes its outputs, every later child works in place on
// the output streams. Channels a child does not produce pass through from
// what it read, so a mono stage in a stereo chain leaves the other channel
// alone. Each child sees the host's transport moved back by the latency of
// the children before it; the chain's latency is the sum of theirs.
//
// Channels beyond the block's own streams (a child wider than the chain) live
// in scratch streams that are cleared at every block.
//
// Threads: as CAggregateFilter. After Init nothing allocates per block.

#include "datamodel/processing/AggregateFilter.h"
#include "dsp/composition/TransportInfoAdapter.h"

namespace Orvel::Audio::DSP
{

class CFilterChain : public CAggregateFilter
{
public:
    CFilterChain() = default;
    CFilterChain(const CFilterChain& other);
    ~CFilterChain() override = default;

    // The output channel count the child's item fixed at Init.
    virtual int GetChildOutputCount(int child) const { return GetChildOutputChannels(child); }
    // Called just before a child is processed; nothing by default.
    virtual void OnChildProcess(int child);

    int GetWidestChannelCount() const { return m_widest; }

    // IFilter -------------------------------------------------------------------------

    IFilter* Clone() const override { return new CFilterChain(*this); }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    // -1 when a child's tail is endless; a child without outputs adds its own
    // tail but does not lengthen the tails that follow.
    std::int32_t GetTailSize() const override;
    // The sum of the children's latencies; cached, refreshed after every block and Init.
    std::int32_t GetLatency() const override;
    void Process(CAudioBlock& block) override;
    // Children are skipped one by one while all before them are quiet; from the
    // first child that produces output on, the rest are processed normally.
    bool ProcessSilentInput(CAudioBlock& block) override;

private:
    // Stream j of the chain's full width: the block's own stream below `count`
    // (at most the source's), a scratch stream beyond, silence past the scratch.
    const IAudioStream& InputStream(const Core::IConstVector<IAudioStream>& source, int count, int j);
    IAudioStream& OutputStream(Core::IVector<IAudioStream>* outputs, int j);
    void MapInputs(const Core::IConstVector<IAudioStream>* source, int sourceCount, int count);
    void MapOutputs(Core::IVector<IAudioStream>* outputs, int count);
    // Child i of the active path: mapping, processing and pass-through.
    void RunChild(int child, CAudioBlock& block, const Core::IConstVector<IAudioStream>* source, int sourceCount,
                  int latency);
    const IConstFilterPropertiesVariations* MapVariations(int child, const CAudioBlock& block);
    CAudioBlock MakeChildBlock(const CAudioBlock& block, int latency);
    void PrepareScratch(int n);

    Core::TConstVectorMapper<IAudioStream> m_inputMap;
    CAudioStreamsMapper m_outputMap;
    CDynamicAudioStreams m_scratch;
    CEmptyStreams m_silence{1, 0};
    CTransportInfoAdapter m_transport;
    int m_widest = 0;
    int m_firstPassThrough = 0;
    mutable int m_latency = 0;
    mutable bool m_latencyStale = true;
};

} // namespace Orvel::Audio::DSP
