#pragma once

// One channel of 32-bit float samples for one processing block, and the
// vectors of channels that processors read and write.
//
// Addressing: a stream of n samples with buffer p and stride s holds sample k
// at p[k * s]. Stride 1 is a contiguous buffer, a larger stride one channel of
// an interleaved buffer, and stride 0 means every sample is the single value p[0].
//
// The silent flag says that the stream is known to hold zeros; setting it
// zeroes the samples at once. It is never derived from the content.
//
// Buffer pointers stay valid until the stream is resized or destroyed. Vector
// indices are not checked: callers keep 0 <= index < GetCount().

#include "core/base/CollectionViews.h"
#include "core/base/DynamicVector.h"
#include "core/base/Holder.h"

#include <cstdint>

namespace Orvel::Audio::DSP
{

class IAudioStream
{
public:
    // Buffer for writing; may clear the silent flag (the caller is expected to write).
    virtual float* GetBuffer() = 0;
    // Buffer for reading; the silent flag is unchanged.
    virtual const float* GetConstBuffer() const = 0;
    virtual int GetSamplesCount() const = 0;
    // Distance in floats between consecutive samples; 0 for a single shared value.
    virtual int GetStride() const = 0;
    virtual bool IsSilent() const = 0;
    // Marks the stream silent (its samples become zero) or not silent.
    virtual void SetSilent(bool silent) = 0;

    virtual ~IAudioStream() = default;
};

// A stream that owns its samples; stride 1. New streams have no samples and
// are not silent.
struct CDynamicAudioStream : public virtual IAudioStream
{
    CDynamicAudioStream() = default;
    // Copies the samples and the flag.
    CDynamicAudioStream(const CDynamicAudioStream& other) = default;
    CDynamicAudioStream& operator=(const CDynamicAudioStream& other);
    ~CDynamicAudioStream() override = default;

    // Clears the silent flag.
    float* GetBuffer() override;
    const float* GetConstBuffer() const override { return m_samples.GetArray(); }
    int GetSamplesCount() const override { return m_samples.GetCount(); }
    int GetStride() const override { return 1; }
    bool IsSilent() const override { return m_silent; }
    // A change of the flag, either way, zeroes every sample.
    void SetSilent(bool silent) override;

    // Sets every sample to 0.0; the flag is unchanged.
    void ZeroSamples();
    // Growing first clears the silent flag (zeroing the old samples when it was
    // set); kept samples keep their values, added samples are 0.0. `compact`
    // allows the storage to shrink. Allocates only when the capacity grows.
    void SetSamplesCount(int count, bool compact);

    Core::TDynamicVector<float> m_samples;
    bool m_silent = false;
};

// A silent channel of any length without a buffer: every sample reads the one
// embedded value (0.0 unless somebody wrote through GetBuffer).
class CEmptyStream : public virtual IAudioStream
{
public:
    explicit CEmptyStream(int samplesCount = 0) : m_samplesCount(samplesCount) {}
    CEmptyStream(const CEmptyStream& other) = default;
    CEmptyStream& operator=(const CEmptyStream& other) = default;
    ~CEmptyStream() override = default;

    // The address of the value.
    float* GetBuffer() override { return &m_value; }
    const float* GetConstBuffer() const override { return &m_value; }
    int GetSamplesCount() const override { return m_samplesCount; }
    int GetStride() const override { return 0; }
    // True while the value is +0.0 or -0.0 (false for NaN).
    bool IsSilent() const override { return m_value == 0.0f; }
    // True resets the value to 0.0; false does nothing.
    void SetSilent(bool silent) override;

    void SetSamplesCount(int samplesCount) { m_samplesCount = samplesCount; }

private:
    float m_value = 0.0f;
    std::int32_t m_samplesCount = 0;
};

// A vector of `count` streams that are all the same embedded silent stream;
// every index, even past the count, gives that stream.
class CEmptyStreams : public virtual Core::IVector<IAudioStream>
{
public:
    explicit CEmptyStreams(int count = 0, int samplesCount = 0) : m_count(count), m_stream(samplesCount) {}
    CEmptyStreams(const CEmptyStreams& other) = default;
    CEmptyStreams& operator=(const CEmptyStreams& other) = default;
    ~CEmptyStreams() override = default;

    int GetCount() const override { return m_count; }
    const IAudioStream& GetAt(int) const override { return m_stream; }
    IAudioStream& GetAt(int) override { return m_stream; }

    void SetCount(int count) { m_count = count; }
    void SetSamplesCount(int samplesCount) { m_stream.SetSamplesCount(samplesCount); }

private:
    std::int32_t m_count = 0;
    CEmptyStream m_stream;
};

// The owning vector of streams: resize through GetVector().SetCount(count,
// compact). Within the capacity nothing is constructed or destroyed, so
// streams past the count keep their samples and reappear when it grows again.
using CDynamicAudioStreams = Core::TDynamicCollection<CDynamicAudioStream, IAudioStream, Core::IVector<IAudioStream>,
                                                      Core::TDynamicVector<CDynamicAudioStream>>;
using CDynamicAudioStreamsHolder = Core::THolder<CDynamicAudioStreams>;

// Presents streams of other vectors under other indices; owns nothing but its
// items (source, index).
using CAudioStreamsMapper = Core::TVectorMapper<IAudioStream, Core::IVector<IAudioStream>>;

} // namespace Orvel::Audio::DSP
