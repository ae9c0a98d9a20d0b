#pragma once

// Multi-channel audio in memory with its sample rate: decoded files, impulse
// responses, audio-data properties and the blocks of the network protocol.
//
// Every channel of a CAudioData is a CAudioStream. Channels either own their
// buffers or view a block that another channel of the same data owns (an
// interleaved block is owned by channel 0 and viewed by the others).
//
// No locking: a CAudioData is used by one thread at a time.

#include "audiodata/AudioStreams.h"
#include "core/base/CollectionViews.h"
#include "core/objects/TypeInfo.h"

#include <cstdint>
#include <vector>

namespace Orvel::Audio::DSP
{

class IAudioData
{
public:
    // Hz; 0 when not set.
    virtual double GetSampleRate() const = 0;
    // Frames per channel.
    virtual std::uint64_t GetSamplesCount() const = 0;
    virtual Core::IVector<IAudioStream>& GetStreams() = 0;
    // The same list as GetStreams.
    virtual const Core::IVector<IAudioStream>& GetConstStreams() const = 0;

    virtual ~IAudioData() = default;
};

} // namespace Orvel::Audio::DSP

// Audio-data property values answer this facet (the convolver asks their dynamic object for it).
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::IAudioData, "IAudioData", "{629F8BB5-C3C2-4F6E-8C12-F93F8A275F4F}");

namespace Orvel::Audio
{

class CAudioData : public virtual DSP::IAudioData
{
public:
    CAudioData() = default;
    // `channels` default streams (no buffer), rate and count as given.
    CAudioData(int channels, double sampleRate, std::uint64_t samplesCount);
    // Copies the rate, the count and every stream: owned buffers deeply, views
    // as views. A channel that views a buffer owned by another channel of
    // `other` views the copy of that buffer, so the copy never points into
    // `other`.
    CAudioData(const CAudioData& other);
    CAudioData& operator=(const CAudioData& other);
    // A deep copy of any audio data: one owned buffer of samples-count floats
    // per channel (stride 1) holding the channel's samples; silent channels stay
    // silent. A channel shorter than the count is padded with zeros.
    explicit CAudioData(const DSP::IAudioData& other);
    ~CAudioData() override = default;

    double GetSampleRate() const override { return m_sampleRate; }
    std::uint64_t GetSamplesCount() const override { return m_samplesCount; }
    Core::IVector<DSP::IAudioStream>& GetStreams() override { return m_view; }
    const Core::IVector<DSP::IAudioStream>& GetConstStreams() const override { return m_view; }

    void SetSampleRate(double sampleRate) { m_sampleRate = sampleRate; }
    // The data's count only; the streams keep theirs.
    void SetSamplesCount(std::uint64_t samplesCount) { m_samplesCount = samplesCount; }
    // Added channels are default streams; removed channels are destroyed. A
    // channel that views a removed channel's buffer must be re-pointed first.
    void SetChannelsCount(int channels);
    int GetChannelsCount() const { return static_cast<int>(m_streams.size()); }
    // 0 <= channel < GetChannelsCount().
    DSP::CAudioStream& GetStream(int channel) { return m_streams[static_cast<std::size_t>(channel)]; }
    const DSP::CAudioStream& GetStream(int channel) const
    {
        return m_streams[static_cast<std::size_t>(channel)];
    }

private:
    using CStreams = std::vector<DSP::CAudioStream>;
    using CView = Core::TVectorAdapter<DSP::CAudioStream, DSP::IAudioStream, CStreams>;

    double m_sampleRate = 0.0;
    std::uint64_t m_samplesCount = 0;
    CStreams m_streams;
    CView m_view{m_streams};
};

} // namespace Orvel::Audio
