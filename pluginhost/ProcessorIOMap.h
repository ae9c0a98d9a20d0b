#pragma once

// Which host channel feeds each input of a hosted processor and which host
// channel receives each of its outputs, and what happens to host outputs that
// no processor output feeds (the host input of the same index passes through,
// or silence when "muteUnusedChannels" is on). A count of -1 means "not set":
// processor channel i is host channel i on that side.
//
// Stored as named values: "inputsCount", "outputsCount", "inputsMap" and
// "outputsMap" (vectors "inCount", "in0", ... / "outCount", "out0", ..., only
// when the count is set) and "muteUnusedChannels". A map read from a stream
// keeps the element count the stream gives, which may differ from the count;
// every reader of an entry checks both, so a stored map can never make
// processing read or write outside the block's channels.
//
// Threads: the setters and reading run while the map is not processing;
// Process runs on the audio thread, only reads the map and allocates nothing.

#include "core/base/CollectionViews.h"
#include "core/base/DynamicVector.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/processing/AudioStream.h"
#include "serialization/DataStream.h"

namespace Orvel::Audio::Plugin
{
class IAudioProcessor;
struct CAudioProcessData;
} // namespace Orvel::Audio::Plugin

namespace Orvel::Audio::DSP
{

class CProcessorIOMap : public virtual Serialization::ISerializable
{
public:
    CProcessorIOMap() = default;
    CProcessorIOMap(const CProcessorIOMap& other);
    CProcessorIOMap& operator=(const CProcessorIOMap& other);
    ~CProcessorIOMap() override = default;

    int GetInputsCount() const { return m_inputsCount; }
    int GetOutputsCount() const { return m_outputsCount; }
    // Setting a count maps processor channel i to host channel i when the
    // count was not set before; new entries of a set map are -1.
    void SetInputsCount(int count);
    void SetOutputsCount(int count);
    // The host channel of a processor channel; -1 when not set or beyond the map.
    int GetInputMapping(int processorInput) const;
    int GetOutputMapping(int processorOutput) const;
    // Ignored beyond the map; a negative host channel means silence (inputs)
    // or a discarded output.
    void SetInputMapping(int processorInput, int hostChannel);
    void SetOutputMapping(int processorOutput, int hostChannel);
    // The processor channel that reads (writes) a host channel; the highest
    // when several do; -1 for none.
    int GetPluginInputOfChannel(int hostChannel) const;
    int GetPluginOutputOfChannel(int hostChannel) const;
    bool GetMuteUnusedChannels() const { return m_muteUnusedChannels; }
    void SetMuteUnusedChannels(bool mute) { m_muteUnusedChannels = mute; }
    // False only while neither count is set.
    bool IsMapped() const { return m_inputsCount != -1 || m_outputsCount != -1; }

    // Compares counts, flag and map entries.
    bool operator==(const CProcessorIOMap& other) const;
    bool operator!=(const CProcessorIOMap& other) const { return !(*this == other); }

    // Runs one block through the processor with the map. `scratch` holds spare
    // streams (at least as many as the host has channels, each as long as the
    // block) for outputs that would overwrite a host input still to be read;
    // may be null. maxInputs / maxOutputs limit the processor's channels (-1: none).
    void Process(Plugin::IAudioProcessor& processor, const Plugin::CAudioProcessData& block,
                 Core::IVector<IAudioStream>* scratch, int maxInputs, int maxOutputs);

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    using CIntArray = Core::TDynamicVector<int>;

    static int EntryOf(const CIntArray& map, int count, int index);
    static void Rebuild(CIntArray& reverse, const CIntArray& map, int count);
    static void ResizeMap(CIntArray& map, CIntArray& reverse, int& current, int count);
    static void SetMapping(CIntArray& map, CIntArray& reverse, int count, int index, int hostChannel);
    void SizeWorkingMembers();

    int m_inputsCount = -1;
    int m_outputsCount = -1;
    CIntArray m_inputsMap;
    CIntArray m_outputsMap;
    bool m_muteUnusedChannels = false;

    // Rebuilt from the members above, never stored.
    CAudioStreamsMapper m_inputMapper;
    CAudioStreamsMapper m_outputMapper;
    // Sinks of discarded processor outputs, one per processor output.
    Core::TDynamicCollection<CEmptyStream, IAudioStream, Core::IVector<IAudioStream>, Core::TDynamicVector<CEmptyStream>>
        m_silentOutputs;
    CIntArray m_reverseInputs;
    CIntArray m_reverseOutputs;
};

} // namespace Orvel::Audio::DSP

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::CProcessorIOMap, "CProcessorIOMap", "{9CBE95AB-0FFA-4D53-BDC3-E36467C9CCC0}");
