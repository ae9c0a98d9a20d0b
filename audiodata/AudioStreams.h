#pragma once

// CAudioStream: one channel of float samples seen through a buffer pointer,
// an offset and a stride (sample k lies at buffer[offset + k * stride]). A
// stream either views a buffer that somebody else owns or owns it (allocated
// with new float[]). The silence mark is applied lazily when the stream is set
// to defer zeroing, which audio sessions use when they re-point streams each
// block; streams made here write the zeros at once.
//
// CAudioStreams: a list view over an array of CAudioStream, handed to
// processing callbacks as a vector of IAudioStream.
//
// No locking: a stream belongs to one thread at a time.

#include "core/base/Collections.h"
#include "datamodel/processing/AudioStream.h"

#include <cstddef>

namespace Orvel::Audio::DSP
{

class CAudioStream : public virtual IAudioStream
{
public:
    // No buffer, offset 0, count 0, stride 1, every flag clear.
    CAudioStream() = default;
    // See Set.
    CAudioStream(float* samples, int offset, int count, int stride, bool ownsBuffer,
                 std::size_t bufferLength = 0);
    // An owned buffer is copied deeply (bufferLength floats, or stride * count +
    // offset when the length is not known); a viewed buffer stays a view of the
    // same samples. The flags are copied.
    CAudioStream(const CAudioStream& other);
    CAudioStream& operator=(const CAudioStream& other);
    // Takes over the buffer; `other` is left as a default stream.
    CAudioStream(CAudioStream&& other) noexcept;
    CAudioStream& operator=(CAudioStream&& other) noexcept;
    // Deletes an owned buffer.
    ~CAudioStream() override;

    // Applies a pending silence, clears the silent flag (the caller is about to
    // write) and returns samples + offset (null without a buffer).
    float* GetBuffer() override;
    // Applies a pending silence; the silent flag is unchanged.
    const float* GetConstBuffer() const override;
    int GetSamplesCount() const override { return m_count; }
    int GetStride() const override { return m_stride; }
    bool IsSilent() const override { return m_silent; }
    // No effect when the value is unchanged. Marking silent writes the zeros at
    // once unless the stream defers zeroing; then they are written at the next
    // buffer access.
    void SetSilent(bool silent) override;

    // Re-points the stream, deleting a previously owned buffer first. With
    // ownsBuffer the stream deletes `samples` (a new float[] array) when it is
    // destroyed or re-pointed; bufferLength is that array's length in floats
    // (0: stride * count + offset). The silent and pending flags are cleared.
    void Set(float* samples, int offset, int count, int stride, bool ownsBuffer,
             std::size_t bufferLength = 0);
    // Points the stream at a new owned buffer of `length` zeroed floats (at
    // least one), viewed from `offset` with the given count and stride.
    // False, with the stream unchanged, when the allocation fails.
    bool Allocate(std::size_t length, int offset, int count, int stride);
    // Changes the count only; the caller keeps it within the buffer.
    void SetSamplesCount(int count) { m_count = count; }
    // Whether marking silent is deferred to the next buffer access.
    void SetDeferZeroing(bool defer) { m_deferZeroing = defer; }

    // The start of the underlying buffer (not offset); null without one.
    float* GetSamplePointer() const { return m_samples; }
    int GetOffset() const { return m_offset; }
    bool OwnsBuffer() const { return m_ownsBuffer; }
    // Floats in the underlying buffer when the stream owns it, else 0.
    std::size_t GetBufferLength() const { return m_ownsBuffer ? m_bufferLength : 0; }

private:
    void ApplyPendingSilence() const;
    void Release();

    float* m_samples = nullptr;
    int m_offset = 0;
    int m_count = 0;
    int m_stride = 1;
    std::size_t m_bufferLength = 0;
    bool m_ownsBuffer = false;
    bool m_silent = false;
    // Written from the const read access, which has to apply a pending silence.
    mutable bool m_silencePending = false;
    bool m_deferZeroing = false;
};

// Element i is the i-th stream of the array. With ownsArray the view deletes
// the array (a new CAudioStream[] array) and with it the streams.
class CAudioStreams : public virtual Core::IVector<IAudioStream>
{
public:
    CAudioStreams() = default;
    // A null array gives an empty view whatever the count.
    CAudioStreams(int count, CAudioStream* streams, bool ownsArray);
    CAudioStreams(const CAudioStreams&) = delete;
    CAudioStreams& operator=(const CAudioStreams&) = delete;
    ~CAudioStreams() override;

    int GetCount() const override { return m_count; }
    const IAudioStream& GetAt(int index) const override { return m_streams[index]; }
    IAudioStream& GetAt(int index) override { return m_streams[index]; }

    CAudioStream* GetArray() const { return m_streams; }

private:
    CAudioStream* m_streams = nullptr;
    int m_count = 0;
    bool m_ownsArray = false;
};

} // namespace Orvel::Audio::DSP
