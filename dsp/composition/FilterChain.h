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
// A child that works in place and sits steady in its bypass with nothing left
// to hear is not run at all once its processor has had one silent block past
// its tail (see SkipsSettledBypass): what its bypass manager would do then is
// copy each stream onto itself and hand the processor silence it ignores.
//
// Threads: as CAggregateFilter. After Init nothing allocates per block.

#include "datamodel/processing/AggregateFilter.h"
#include "dsp/composition/TransportInfoAdapter.h"

#include <vector>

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
    // The aggregate's reset; every child takes its next settled bypass through its manager again.
    void Reset() override;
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
    // Whether the bypass manager of `child` would leave the block's streams
    // as they are (its dry path maps each input onto the same output, with no
    // delay): fixed by the child's configuration at Init.
    bool IsDryPathInPlace(int child) const;
    // Whether `child` has output channels (its item's count, else its
    // configuration's): fixed by the child's configuration at Init.
    bool HasOutputs(int child) const;
    // True when `child`, working in place on the outputs, can be left out of
    // this block without changing a sample: steady and fully bypassed, no
    // latency, no input changes or MIDI events for it, a dry path in place,
    // and a processor that requires no processing of silence and has already
    // been handed one such silent block (so a stage reset on its first block
    // past the tail has happened). The manager is marked started, as a run
    // would, so that leaving the bypass later still fades.
    bool SkipsSettledBypass(int child, const CAudioBlock& block, const IConstFilterPropertiesVariations* variations);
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
    // Per child, fixed at Init: IsDryPathInPlace.
    std::vector<char> m_dryInPlace;
    // Per child: the last block found it skippable (it ran once more then, or was skipped).
    std::vector<char> m_settledBypass;
    // Per child, fixed at Init: HasOutputs (a child added later is asked at once).
    std::vector<char> m_hasOutputs;
    int m_widest = 0;
    int m_firstPassThrough = 0;
    // The maps hold the block's in-place streams at the widest count (their
    // items stay in the room sized at Init when a child's count cuts them).
    bool m_inPlaceMaps = false;
    mutable int m_latency = 0;
    mutable bool m_latencyStale = true;
};

} // namespace Orvel::Audio::DSP
