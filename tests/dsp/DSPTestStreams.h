#pragma once

// Streams, blocks and parameter ramps for the tests of leaf processors.

#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/Filter.h"
#include "datamodel/processing/FilterProperties.h"

#include <functional>
#include <vector>

namespace Orvel::Tests
{

using namespace Orvel::Audio::DSP;

// `channels` owned streams of `samples` samples, sample k of channel c = value(c, k).
inline void FillStreams(CDynamicAudioStreams& streams, int channels, int samples,
                        const std::function<float(int, int)>& value)
{
    streams.GetVector().SetCount(channels, true);
    for (int c = 0; c < channels; ++c)
    {
        CDynamicAudioStream& stream = streams.GetVector()[c];
        stream.SetSamplesCount(samples, true);
        for (int k = 0; k < samples; ++k)
            stream.GetBuffer()[k] = value(c, k);
    }
}

// One channel of an interleaved buffer, or (with a null buffer) a stream
// without one.
class CStridedStream : public virtual IAudioStream
{
public:
    CStridedStream(float* buffer, int count, int stride) : m_buffer(buffer), m_count(count), m_stride(stride)
    {
    }
    float* GetBuffer() override { return m_buffer; }
    const float* GetConstBuffer() const override { return m_buffer; }
    int GetSamplesCount() const override { return m_count; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return false; }
    void SetSilent(bool) override {}

private:
    float* m_buffer;
    int m_count;
    int m_stride;
};

inline std::vector<float> Samples(const IAudioStream& stream)
{
    std::vector<float> out(static_cast<std::size_t>(stream.GetSamplesCount()));
    for (int k = 0; k < stream.GetSamplesCount(); ++k)
        out[static_cast<std::size_t>(k)] = stream.GetConstBuffer()[k * stream.GetStride()];
    return out;
}

// A ramp of input parameter `index` from `start` to `end` over `samples`
// samples, with both records flagged changed.
inline void MakeRamp(CFilterPropertiesVariations& variations, const IFilter& filter, int index, double start,
                     double end, int samples)
{
    variations.InitFromFilter(filter, 1);
    variations.GetStartRecord().GetParamsValues().SetAt(index, start);
    variations.GetEndRecord().GetParamsValues().SetAt(index, end);
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(index).SetDirty();
    variations.ComputeRamps(samples, nullptr, nullptr);
}

// A record holding one changed parameter value.
inline void SetParam(CFilterProperties& properties, const IFilter& filter, int index, double value)
{
    properties.Resize(CFilterInputDescriptions::Of(filter));
    properties.ClearChangedFlags();
    properties.GetParamsValues().SetAt(index, value);
    properties.GetChanged(kInputParams).GetAt(index).SetDirty();
}

} // namespace Orvel::Tests
