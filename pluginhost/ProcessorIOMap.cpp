/*
 * Runs a hosted processor on a host block through two forward maps, from processor channel to host
 * channel, each paired with a reverse map from host channel back to processor channel. Changing a
 * count or an entry brings the reverse map up to date at once, and a new count also sizes the
 * mapper items and sinks, so a block only fills in what is already there. Process points those
 * items at host, silent or scratch streams, calls the processor, then copies its results and fills
 * the host outputs that nothing wrote. Copying a map and reading one from a stream both end by
 * sizing these working members.
 */
#include "pluginhost/ProcessorIOMap.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "datamodel/processing/ProcessInfo.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "pluginhost/StreamsPrefix.h"

#include <algorithm>
#include <string>

namespace Orvel::Audio::DSP
{

namespace
{

// A vector stored under "<prefix>Count", "<prefix>0", ...
class CIntVectorValue : public virtual Serialization::ISerializable
{
public:
    // Keeps a reference, so the vector must outlive this object; the map's storage code creates
    // one just for the length of a single read or write.
    CIntVectorValue(Core::TDynamicVector<int>& values, const char* prefix) : m_values(values), m_prefix(prefix) {}

    bool Serialize(Serialization::IWriteDataStream& out) const override
    {
        const int count = m_values.GetCount();
        bool ok = out.WriteInt((m_prefix + "Count").c_str(), count);
        // The write stands left of "&& ok", so one failed entry lowers the result but does not
        // stop the entries after it.
        for (int i = 0; i < count; ++i)
            ok = out.WriteInt((m_prefix + std::to_string(i)).c_str(), m_values[i]) && ok;
        return ok;
    }

    bool DeSerialize(const Serialization::IReadDataStream& in) override
    {
        int count = 0;
        if (in.ReadInt((m_prefix + "Count").c_str(), count))
        {
            // A stored count is outside input: never below 0, and never more
            // entries than a host could have channels.
            count = std::clamp(count, 0, kMaxEntries);
            // The entries beyond the old length start at 0. An entry the stream lacks then keeps
            // its earlier value, or 0 if it is new.
            const int old = m_values.GetCount();
            m_values.SetCount(count, false);
            for (int i = old; i < count; ++i)
                m_values[i] = 0;
        }
        else if (!in.IsPartial())
        {
            // A full stream must carry the count; the vector is left as it was. A partial stream
            // without one goes on and updates entries within the present length.
            return false;
        }
        bool ok = true;
        for (int i = 0; i < m_values.GetCount(); ++i)
        {
            int value = m_values[i];
            if (in.ReadInt((m_prefix + std::to_string(i)).c_str(), value))
                m_values[i] = value;
            else
                ok = ok && in.IsPartial();
        }
        return ok;
    }

    // Also caps the stored channel counts and the length of the reverse maps, so a huge channel
    // number cannot make them grow without limit.
    static constexpr int kMaxEntries = 4096;

private:
    Core::TDynamicVector<int>& m_values;
    std::string m_prefix;
};

} // namespace

// The mappers and sinks are sized afresh, not copied: the source's mapper items point at the
// streams of the last block it ran.
CProcessorIOMap::CProcessorIOMap(const CProcessorIOMap& other)
    : IDeSerialize(), ISerialize(), ISerializable(), m_inputsCount(other.m_inputsCount),
      m_outputsCount(other.m_outputsCount), m_inputsMap(other.m_inputsMap), m_outputsMap(other.m_outputsMap),
      m_muteUnusedChannels(other.m_muteUnusedChannels), m_reverseInputs(other.m_reverseInputs),
      m_reverseOutputs(other.m_reverseOutputs)
{
    SizeWorkingMembers();
}

CProcessorIOMap& CProcessorIOMap::operator=(const CProcessorIOMap& other)
{
    if (this == &other)
        return *this;
    m_inputsCount = other.m_inputsCount;
    m_outputsCount = other.m_outputsCount;
    m_inputsMap = other.m_inputsMap;
    m_outputsMap = other.m_outputsMap;
    m_muteUnusedChannels = other.m_muteUnusedChannels;
    m_reverseInputs = other.m_reverseInputs;
    m_reverseOutputs = other.m_reverseOutputs;
    SizeWorkingMembers();
    return *this;
}

// One mapper item per mapped processor channel and one sink per processor output; a count of -1
// gives none. Process loops over these sizes and never changes them, so this must follow every
// change of a count.
void CProcessorIOMap::SizeWorkingMembers()
{
    m_inputMapper.GetItems().SetCount(std::max(m_inputsCount, 0), false);
    m_outputMapper.GetItems().SetCount(std::max(m_outputsCount, 0), false);
    m_silentOutputs.GetVector().SetCount(std::max(m_outputsCount, 0), false);
}

// Here count only tells whether the map is set; the index is checked against the map's own length,
// which can differ from the count after reading a stream.
int CProcessorIOMap::EntryOf(const CIntArray& map, int count, int index)
{
    if (count < 0 || index < 0 || index >= map.GetCount())
        return -1;
    return map[index];
}

// The caller sizes the reverse map first, since host channels beyond its end are skipped. Going
// upwards lets the highest processor channel win: the map {0, 1, 1} gives the reverse {0, 2}.
void CProcessorIOMap::Rebuild(CIntArray& reverse, const CIntArray& map, int count)
{
    for (int c = 0; c < reverse.GetCount(); ++c)
        reverse[c] = -1;
    const int used = std::min(std::max(count, 0), map.GetCount());
    for (int i = 0; i < used; ++i)
    {
        const int channel = map[i];
        if (channel >= 0 && channel < reverse.GetCount())
            reverse[channel] = i;
    }
}

// `current` refers to the member holding the count, so its old value is saved before it is
// overwritten. Going from -1 to 2 gives the map {0, 1}; going on to 3 gives {0, 1, -1}, because a
// map already set keeps its entries and the new one stays unconnected. A count of -1 empties the
// map and clears the reverse entries.
void CProcessorIOMap::ResizeMap(CIntArray& map, CIntArray& reverse, int& current, int count)
{
    if (count == current)
        return;
    const int previous = current;
    current = count;
    const int size = std::max(count, 0);
    const int old = map.GetCount();
    map.SetCount(size, false);
    for (int i = old; i < size; ++i)
        map[i] = -1;
    if (previous < 0)
    {
        // Not set before: channel i is host channel i.
        reverse.SetCount(size, false);
        for (int i = 0; i < size; ++i)
        {
            map[i] = i;
            reverse[i] = i;
        }
    }
    else
    {
        Rebuild(reverse, map, count);
    }
}

void CProcessorIOMap::SetInputsCount(int count)
{
    ResizeMap(m_inputsMap, m_reverseInputs, m_inputsCount, count);
    SizeWorkingMembers();
}

void CProcessorIOMap::SetOutputsCount(int count)
{
    ResizeMap(m_outputsMap, m_reverseOutputs, m_outputsCount, count);
    SizeWorkingMembers();
}

int CProcessorIOMap::GetInputMapping(int processorInput) const
{
    return EntryOf(m_inputsMap, m_inputsCount, processorInput);
}

int CProcessorIOMap::GetOutputMapping(int processorOutput) const
{
    return EntryOf(m_outputsMap, m_outputsCount, processorOutput);
}

// The reverse map first grows to hold the new host channel. A channel number of kMaxEntries or
// more stays in the forward map but gets no reverse entry.
void CProcessorIOMap::SetMapping(CIntArray& map, CIntArray& reverse, int count, int index, int hostChannel)
{
    if (index < 0 || index >= map.GetCount())
        return;
    map[index] = hostChannel;
    if (hostChannel >= 0 && hostChannel < CIntVectorValue::kMaxEntries && reverse.GetCount() <= hostChannel)
    {
        const int old = reverse.GetCount();
        reverse.SetCount(hostChannel + 1, false);
        for (int c = old; c <= hostChannel; ++c)
            reverse[c] = -1;
    }
    // Rebuilt whole, because moving one entry can uncover another that shared its host channel.
    // With {1, 1}, host channel 1 belongs to processor channel 1; after setting that entry to 0,
    // the reverse map is {1, 0}.
    Rebuild(reverse, map, count);
}

void CProcessorIOMap::SetInputMapping(int processorInput, int hostChannel)
{
    SetMapping(m_inputsMap, m_reverseInputs, m_inputsCount, processorInput, hostChannel);
}

void CProcessorIOMap::SetOutputMapping(int processorOutput, int hostChannel)
{
    SetMapping(m_outputsMap, m_reverseOutputs, m_outputsCount, processorOutput, hostChannel);
}

int CProcessorIOMap::GetPluginInputOfChannel(int hostChannel) const
{
    return hostChannel >= 0 && hostChannel < m_reverseInputs.GetCount() ? m_reverseInputs[hostChannel] : -1;
}

int CProcessorIOMap::GetPluginOutputOfChannel(int hostChannel) const
{
    return hostChannel >= 0 && hostChannel < m_reverseOutputs.GetCount() ? m_reverseOutputs[hostChannel] : -1;
}

// Reverse maps and working members follow from what is compared and are left out. Map lengths are
// compared apart from the counts, as a stored map may have a length of its own.
bool CProcessorIOMap::operator==(const CProcessorIOMap& other) const
{
    auto same = [](const CIntArray& a, const CIntArray& b) {
        if (a.GetCount() != b.GetCount())
            return false;
        for (int i = 0; i < a.GetCount(); ++i)
            if (a[i] != b[i])
                return false;
        return true;
    };
    return m_inputsCount == other.m_inputsCount && m_outputsCount == other.m_outputsCount &&
           m_muteUnusedChannels == other.m_muteUnusedChannels && same(m_inputsMap, other.m_inputsMap) &&
           same(m_outputsMap, other.m_outputsMap);
}

// Processing ------------------------------------------------------------------------

void CProcessorIOMap::Process(Plugin::IAudioProcessor& processor, const Plugin::CAudioProcessData& data,
                              Core::IVector<IAudioStream>* scratch, int maxInputs, int maxOutputs)
{
    const int n = data.sampleCount;
    // One silent stream as long as the block serves every unconnected input, and stands behind the
    // views below when the host passes no streams.
    CEmptyStreams silence(1, n);
    // The sinks are set up again for each block, since the last one may have had another length
    // and the processor was free to write to them.
    for (int j = 0; j < m_silentOutputs.GetCount(); ++j)
    {
        CEmptyStream& sink = m_silentOutputs.GetVector()[j];
        sink.SetSilent(true);
        sink.SetSamplesCount(n);
    }

    const IIOConfiguration& configuration = processor.GetCurrentIOConfiguration();
    const int processorInputs = configuration.GetInputs().GetCount();
    const int processorOutputs = configuration.GetOutputs().GetCount();
    Core::IVector<IAudioStream>* hostInputs = data.inputs;
    Core::IVector<IAudioStream>* hostOutputs = data.outputs;
    const int hostInputCount = hostInputs != nullptr ? hostInputs->GetCount() : 0;
    const int hostOutputCount = hostOutputs != nullptr ? hostOutputs->GetCount() : 0;
    // The smallest of the caller's limit, the host's count and the processor's count wins: with no
    // limit, 6 host channels and a stereo processor, 2 are used.
    int effectiveInputs = maxInputs >= 0 ? maxInputs : processorInputs;
    if (hostInputs != nullptr)
        effectiveInputs = std::min(effectiveInputs, hostInputCount);
    effectiveInputs = std::min(effectiveInputs, processorInputs);
    int effectiveOutputs = maxOutputs >= 0 ? maxOutputs : processorOutputs;
    if (hostOutputs != nullptr)
        effectiveOutputs = std::min(effectiveOutputs, hostOutputCount);
    effectiveOutputs = std::min(effectiveOutputs, processorOutputs);

    // The caller's record stays untouched. The copy points at views on this stack frame and at the
    // mappers, so its stream pointers hold only for this call.
    Plugin::CAudioProcessData local = data;
    PluginHost::CStreamsPrefix inputView(hostInputs != nullptr ? *hostInputs : silence, std::max(effectiveInputs, 0));
    PluginHost::CStreamsPrefix outputView(hostOutputs != nullptr ? *hostOutputs : silence, std::max(effectiveOutputs, 0));

    if (hostInputs != nullptr)
    {
        if (m_inputsCount < 0)
        {
            local.inputs = &inputView;
        }
        else
        {
            auto& items = m_inputMapper.GetItems();
            for (int i = 0; i < items.GetCount(); ++i)
            {
                // The host channel is checked against this block, because the map is set without
                // knowing how many channels a block will bring.
                const int c = EntryOf(m_inputsMap, m_inputsCount, i);
                if (c >= 0 && c < hostInputCount)
                    items[i] = {hostInputs, c};
                else
                    items[i] = {&silence, 0};
            }
            local.inputs = &m_inputMapper;
        }
    }
    if (hostOutputs != nullptr)
    {
        if (m_outputsCount < 0)
        {
            local.outputs = &outputView;
        }
        else
        {
            auto& items = m_outputMapper.GetItems();
            for (int j = 0; j < items.GetCount(); ++j)
            {
                const int c = EntryOf(m_outputsMap, m_outputsCount, j);
                if (c < 0 || c >= hostOutputCount)
                {
                    // A discarded output.
                    items[j] = {&m_silentOutputs, j};
                    continue;
                }
                // With inputs {1, 0} and outputs {0, 1} on an in-place block, output 0 would write
                // host channel 0 while input 1 still needs it, so it goes to scratch stream 0.
                // When the reader is j itself, the channel is processed in place as usual.
                const int reader = GetPluginInputOfChannel(c);
                // Writing host output c in place would overwrite host input c,
                // which another processor input has yet to read.
                if (hostInputs != nullptr && c < hostInputCount && reader != -1 && reader != j &&
                    AudioStreamsOverlap(hostInputs->GetAt(c), hostOutputs->GetAt(c)) && scratch != nullptr &&
                    c < scratch->GetCount())
                    items[j] = {scratch, c};
                else
                    items[j] = {hostOutputs, c};
            }
            local.outputs = &m_outputMapper;
        }
    }

    processor.Process(local);

    if (hostOutputs == nullptr)
        return;
    // Without an output map, host outputs from the last used processor channel on count as unfed;
    // with one, the reverse map tells which they are.
    const int used = m_outputsCount >= 0 ? m_outputsCount : effectiveOutputs;
    for (int c = 0; c < hostOutputCount; ++c)
    {
        const int m = m_outputsCount < 0 ? c : GetPluginOutputOfChannel(c);
        IAudioStream& output = hostOutputs->GetAt(c);
        if (m < 0 || m >= used)
        {
            if (hostInputs != nullptr && c < hostInputCount && !m_muteUnusedChannels)
                CopyAudioStream(hostInputs->GetAt(c), output, n);
            else
                MarkStreamSilent(output);
        }
        else if (m_outputsCount >= 0 && m < m_outputMapper.GetCount())
        {
            // Brings a scratch result to its host channel, now that the processor has read all its
            // inputs. Without a map the processor wrote into the host streams directly and nothing
            // is left to copy.
            CopyAudioStream(m_outputMapper.GetAt(m), output, n);
        }
    }
}

// Storage ---------------------------------------------------------------------------

bool CProcessorIOMap::Serialize(Serialization::IWriteDataStream& out) const
{
    // Each write runs even if an earlier one failed. The casts below exist because the vector
    // helper serves both directions and holds a mutable reference; writing does not change the
    // maps.
    bool ok = out.WriteInt("inputsCount", m_inputsCount);
    ok = out.WriteInt("outputsCount", m_outputsCount) && ok;
    if (m_inputsCount >= 0)
        ok = out.WriteObject("inputsMap", CIntVectorValue(const_cast<CIntArray&>(m_inputsMap), "in")) && ok;
    if (m_outputsCount >= 0)
        ok = out.WriteObject("outputsMap", CIntVectorValue(const_cast<CIntArray&>(m_outputsMap), "out")) && ok;
    ok = out.WriteBool("muteUnusedChannels", m_muteUnusedChannels) && ok;
    return ok;
}

bool CProcessorIOMap::DeSerialize(const Serialization::IReadDataStream& in)
{
    const bool partial = in.IsPartial();
    int count = m_inputsCount;
    // A stored -7 becomes -1 (not set) and 9000 becomes 4096. A missing count keeps the present
    // one. Both counts are read before the maps, as they decide whether a map is expected at all.
    if (in.ReadInt("inputsCount", count))
        m_inputsCount = std::clamp(count, -1, CIntVectorValue::kMaxEntries);
    count = m_outputsCount;
    bool result = in.ReadInt("outputsCount", count);
    if (result)
        m_outputsCount = std::clamp(count, -1, CIntVectorValue::kMaxEntries);

    if (m_inputsCount >= 0)
    {
        CIntVectorValue vector(m_inputsMap, "in");
        result = in.ReadObject("inputsMap", vector) && result;
    }
    else
    {
        // An unset side holds no entries, so none from an earlier state can come back.
        m_inputsMap.SetCount(0, false);
    }
    if (m_outputsCount >= 0)
    {
        CIntVectorValue vector(m_outputsMap, "out");
        result = in.ReadObject("outputsMap", vector) && result;
    }
    else
    {
        m_outputsMap.SetCount(0, false);
    }

    // Reverse maps: as long as the largest host channel named, + 1.
    auto rebuild = [](CIntArray& reverse, const CIntArray& map, int count) {
        // The map {5, -1} gives a reverse map of 6 entries; a map with no connected channel gives
        // an empty one. Capping the largest channel keeps the length within kMaxEntries.
        const int used = std::min(std::max(count, 0), map.GetCount());
        int largest = -1;
        for (int i = 0; i < used; ++i)
            largest = std::max(largest, std::min(map[i], CIntVectorValue::kMaxEntries - 1));
        reverse.SetCount(largest + 1, false);
        Rebuild(reverse, map, count);
    };
    rebuild(m_reverseInputs, m_inputsMap, m_inputsCount);
    rebuild(m_reverseOutputs, m_outputsMap, m_outputsCount);
    SizeWorkingMembers();

    // A full stream without the flag switches muting off; a partial one leaves it as it is.
    bool mute = m_muteUnusedChannels;
    if (in.ReadBool("muteUnusedChannels", mute))
        m_muteUnusedChannels = mute;
    else if (!partial)
        m_muteUnusedChannels = false;
    return result || partial;
}

} // namespace Orvel::Audio::DSP
