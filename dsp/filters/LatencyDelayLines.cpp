/*
 * Keeps a ring of past samples per channel and plays them back late. Feed only records,
 * ProcessBypassed reads and records together, and FlushTail records zeros while reading. All three
 * share the rings, so control can pass between them from block to block; m_flushed counts the
 * samples drained since input last arrived. Delays and ring sizes are separate settings, and the
 * rings must be sized before audio runs.
 */
#include "dsp/filters/LatencyDelayLines.h"

#include "datamodel/processing/AudioStream.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Orvel::Audio::DSP
{

void CLatencyDelayLines::Zero(CChannel& channel)
{
    channel.ring.Clear();
    channel.cleared = true;
}

void CLatencyDelayLines::Reset(int latency, int channels)
{
    if (channels >= 0)
        SetChannelCount(channels);
    // Stored before ResizeBuffers, which reads it as a lower bound. The later Clear is still
    // needed, because rings that already have the right size keep their contents. Delays are not
    // touched.
    m_minimumSize = std::max(latency, 0);
    ResizeBuffers(latency);
    Clear();
}

void CLatencyDelayLines::SetChannelCount(int count)
{
    m_channels.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void CLatencyDelayLines::ResizeBuffers(int size)
{
    const int target = Core::TCircularBuffer<float>::RoundedCount(std::max({size, m_minimumSize, 2}));
    for (CChannel& channel : m_channels)
    {
        // Any difference counts, so rings shrink as well as grow. With a minimum of 100, a size of
        // 300 gives 512 and a later size of 50 gives 128.
        if (channel.ring.GetCount() == target)
            continue;
        channel.ring.SetCount(target);
        Zero(channel);
    }
}

void CLatencyDelayLines::SetAllDelays(int delay)
{
    delay = std::max(delay, 0);
    for (CChannel& channel : m_channels)
        channel.delay = delay;
    ResizeBuffers(delay);
}

void CLatencyDelayLines::SetDelay(int channel, int delay)
{
    if (channel >= 0 && channel < GetChannelCount())
        m_channels[static_cast<std::size_t>(channel)].delay = std::max(delay, 0);
}

void CLatencyDelayLines::Clear()
{
    for (CChannel& channel : m_channels)
        Zero(channel);
}

int CLatencyDelayLines::GetCapacity(int channel) const
{
    return channel >= 0 && channel < GetChannelCount() ? m_channels[static_cast<std::size_t>(channel)].ring.GetCount()
                                                        : 0;
}

int CLatencyDelayLines::GetDelay(int channel) const
{
    return channel >= 0 && channel < GetChannelCount() ? m_channels[static_cast<std::size_t>(channel)].delay : 0;
}

void CLatencyDelayLines::Feed(const IConstAudioStreams* inputs, int n)
{
    if (inputs == nullptr)
        return;
    m_flushed = 0;
    const int count = std::min(GetChannelCount(), inputs->GetCount());
    for (int c = 0; c < count; ++c)
    {
        CChannel& channel = m_channels[static_cast<std::size_t>(c)];
        const IAudioStream& input = inputs->GetAt(c);
        const float* samples = input.GetConstBuffer();
        const int stride = input.GetStride();
        // Samples past the stream's end, and silent streams, feed zeros.
        const int length = samples != nullptr && !input.IsSilent() ? std::min(n, input.GetSamplesCount()) : 0;
        for (int k = 0; k < length; ++k)
            channel.ring.Write(samples[static_cast<std::ptrdiff_t>(k) * stride]);
        // Writing n samples in total keeps the history aligned in time even when the stream is
        // short.
        for (int k = std::max(length, 0); k < n; ++k)
            channel.ring.Write(0.0f);
        channel.cleared = false;
    }
}

void CLatencyDelayLines::ProcessBypassed(const IConstAudioStreams* inputs, IAudioStreams* outputs, int n)
{
    if (inputs == nullptr)
    {
        FlushTail(outputs, n);
        return;
    }
    if (outputs == nullptr)
        return;
    m_flushed = 0;
    const int count = std::min({outputs->GetCount(), inputs->GetCount(), GetChannelCount()});
    for (int c = 0; c < count; ++c)
    {
        CChannel& channel = m_channels[static_cast<std::size_t>(c)];
        const IAudioStream& input = inputs->GetAt(c);
        IAudioStream& output = outputs->GetAt(c);
        // Without delay the ring is not used. It is zeroed once, with the flag sparing later
        // blocks the work, so that a delay set afterwards starts from silence and not from old
        // audio.
        if (channel.delay == 0)
        {
            if (!channel.cleared)
                Zero(channel);
            CopyAudioStream(input, output, n);
            continue;
        }
        channel.cleared = false;
        // One less than the delay because the read comes before the write: at delay 1 the wanted
        // sample is the newest one stored, index 0. The min limits the delay to the ring, so 200
        // in a ring of 128 reads at 127.
        const int back = std::min(channel.delay, channel.ring.GetCount()) - 1;
        const float* in = input.GetConstBuffer();
        const int inStride = input.GetStride();
        const int inLength = input.IsSilent() || in == nullptr ? 0 : std::min(n, input.GetSamplesCount());
        const int outLength = std::min(n, output.GetSamplesCount());
        float* out = output.GetBuffer();
        const int outStride = output.GetStride();
        // Covers all n samples even if the output is shorter, since the ring must advance by the
        // full block.
        for (int k = 0; k < n; ++k)
        {
            // Read before writing: the same buffer may be both input and output.
            const float x = k < inLength ? in[static_cast<std::ptrdiff_t>(k) * inStride] : 0.0f;
            const float delayed = channel.ring.Read(back);
            channel.ring.Write(x);
            // With stride 0 every k lands on out[0], so only the first sample is written and later
            // ones cannot replace it.
            if (k < outLength && out != nullptr && (outStride != 0 || k == 0))
                out[static_cast<std::ptrdiff_t>(k) * outStride] = delayed;
        }
    }
    const int silent = std::min(GetChannelCount(), outputs->GetCount());
    for (int c = count; c < silent; ++c)
        outputs->GetAt(c).SetSilent(true);
}

bool CLatencyDelayLines::FlushTail(IAudioStreams* outputs, int n)
{
    if (outputs == nullptr)
        return false;
    const int count = std::min(GetChannelCount(), outputs->GetCount());
    bool pending = false;
    for (int c = 0; c < count; ++c)
    {
        CChannel& channel = m_channels[static_cast<std::size_t>(c)];
        IAudioStream& output = outputs->GetAt(c);
        // Tests the count from before this block. With delay 100 and blocks of 64, the calls see
        // 0, 64 and 128 and answer true, true, false.
        if (m_flushed < channel.delay)
            pending = true;
        if (channel.delay == 0)
        {
            if (!channel.cleared)
                Zero(channel);
            ClearAudioStream(output, n);
            continue;
        }
        channel.cleared = false;
        const int back = std::min(channel.delay, channel.ring.GetCount()) - 1;
        const int outLength = std::min(n, output.GetSamplesCount());
        float* out = output.GetBuffer();
        const int outStride = output.GetStride();
        for (int k = 0; k < n; ++k)
        {
            const float delayed = channel.ring.Read(back);
            channel.ring.Write(0.0f);
            if (k < outLength && out != nullptr && (outStride != 0 || k == 0))
                out[static_cast<std::ptrdiff_t>(k) * outStride] = delayed;
        }
    }
    // Updated after the loop so that all channels compare against the same count. The subtraction
    // tests for overflow without causing it, and the count then stays at the int maximum.
    if (pending)
        m_flushed = n > std::numeric_limits<int>::max() - m_flushed ? std::numeric_limits<int>::max() : m_flushed + n;
    return pending;
}

} // namespace Orvel::Audio::DSP
