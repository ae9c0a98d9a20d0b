/*
 * Delays each audio channel through its own ring buffer, in place. Process and ProcessSilent pair
 * channels with streams by index and hand each pair to Run, which reads the old sample, stores the
 * new one and notes whether the ring holds only zeros. That note lets silent blocks skip the
 * sample loop. One count of flushed samples, shared by the channels, tells when the stored tail
 * has come out. Init comes first, since without channels the other calls have nothing to work on.
 */
#include "dsp/filters/MultiChannelDelay.h"

#include "datamodel/processing/AudioStream.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace Orvel::Audio::DSP
{

void CMultiChannelDelay::Init(int minimumCapacity, int channels)
{
    m_minimumCapacity = std::max(minimumCapacity, 0);
    m_channels.resize(static_cast<std::size_t>(std::max(channels, 0)));
    for (CChannel& channel : m_channels)
    {
        channel.delay = 0;
        channel.ring.SetCount(std::max(m_minimumCapacity, 1));
        channel.ring.Clear();
        channel.cleared = true;
        // A zeroed ring counts as fully fed, which keeps the rule the class relies on: a cleared
        // channel has a zerosFed of at least its ring's count.
        channel.zerosFed = channel.ring.GetCount();
    }
    m_flushed = 0;
}

void CMultiChannelDelay::Fit(CChannel& channel, int delay)
{
    channel.delay = std::max(delay, 0);
    const int needed = std::max({channel.delay, m_minimumCapacity, 1});
    // A shorter delay keeps the ring and its samples and only moves the read position: going from
    // 800 to 300 in a ring of 1024 loses no history.
    if (channel.ring.GetCount() >= needed)
        return;
    channel.ring.SetCount(needed);
    channel.ring.Clear();
    channel.cleared = true;
    channel.zerosFed = channel.ring.GetCount();
}

void CMultiChannelDelay::SetDelay(int delay)
{
    for (CChannel& channel : m_channels)
        Fit(channel, delay);
}

void CMultiChannelDelay::SetChannelDelay(int channel, int delay)
{
    if (channel >= 0 && channel < GetChannelCount())
        Fit(m_channels[static_cast<std::size_t>(channel)], delay);
}

void CMultiChannelDelay::Clear()
{
    for (CChannel& channel : m_channels)
    {
        if (channel.cleared)
            continue;
        channel.ring.Clear();
        channel.cleared = true;
        channel.zerosFed = channel.ring.GetCount();
    }
    m_flushed = 0;
}

int CMultiChannelDelay::GetChannelDelay(int channel) const
{
    return channel >= 0 && channel < GetChannelCount() ? m_channels[static_cast<std::size_t>(channel)].delay : 0;
}

int CMultiChannelDelay::GetChannelCapacity(int channel) const
{
    return channel >= 0 && channel < GetChannelCount() ? m_channels[static_cast<std::size_t>(channel)].ring.GetCount()
                                                        : 0;
}

void CMultiChannelDelay::Run(CChannel& channel, IAudioStream* stream, int n, bool silentInput)
{
    if (channel.delay == 0)
    {
        // Nothing is stored while the delay is 0; what the ring held is stale.
        if (!channel.cleared)
        {
            channel.ring.Clear();
            channel.cleared = true;
            channel.zerosFed = channel.ring.GetCount();
        }
        if (silentInput && stream != nullptr)
            ClearAudioStream(*stream, n);
        return;
    }
    if (silentInput && channel.cleared)
    {
        if (stream != nullptr)
            ClearAudioStream(*stream, n);
        return;
    }

    // The read comes before the write, so index 0 is still the previous input: a delay of 1 reads
    // index 0, a delay of 5 reads index 4. Writing first would shorten the delay by one sample.
    const int back = channel.delay - 1;
    Core::TCircularBuffer<float>& ring = channel.ring;
    float* samples = nullptr;
    int stride = 0;
    if (stream != nullptr)
    {
        n = std::min(n, stream->GetSamplesCount());
        samples = stream->GetBuffer();
        stride = stream->GetStride();
    }
    int zeros = channel.zerosFed;
    for (int k = 0; k < n; ++k)
    {
        float* sample = samples + static_cast<std::ptrdiff_t>(k) * stride;
        const float input = silentInput || samples == nullptr ? 0.0f : *sample;
        const float delayed = ring.Read(back);
        ring.Write(input);
        if (samples != nullptr && stride != 0)
            *sample = delayed;
        // The count stops at the largest int instead of overflowing in a long silence. In a ring
        // of 8, the eighth zero in a row makes the channel cleared.
        zeros = input != 0.0f ? 0 : (zeros < std::numeric_limits<int>::max() ? zeros + 1 : zeros);
    }
    channel.zerosFed = zeros;
    // Every element has been overwritten with zero: nothing left to emit.
    channel.cleared = zeros >= ring.GetCount();
}

void CMultiChannelDelay::Process(IAudioStreams& streams, int n)
{
    m_flushed = 0;
    const int count = std::min(GetChannelCount(), streams.GetCount());
    for (int c = 0; c < count; ++c)
    {
        IAudioStream& stream = streams.GetAt(c);
        Run(m_channels[static_cast<std::size_t>(c)], &stream, n, stream.IsSilent());
    }
}

bool CMultiChannelDelay::HasPendingSignal() const
{
    for (const CChannel& channel : m_channels)
        if (channel.delay > 0 && !channel.cleared && m_flushed < channel.delay)
            return true;
    return false;
}

bool CMultiChannelDelay::ProcessSilent(IAudioStreams& streams, int n)
{
    const int count = std::min(GetChannelCount(), streams.GetCount());
    bool pending = false;
    for (int c = 0; c < count; ++c)
    {
        CChannel& channel = m_channels[static_cast<std::size_t>(c)];
        // Tested before Run, because Run may mark the ring cleared in the very block that emits
        // its last samples.
        if (channel.delay > 0 && !channel.cleared && m_flushed < channel.delay)
            pending = true;
        Run(channel, &streams.GetAt(c), n, true);
    }
    // With a delay of 100 and blocks of 64, m_flushed goes 0, 64, 128, so two calls answer true
    // and the third false.
    if (pending)
        m_flushed = n > std::numeric_limits<int>::max() - m_flushed ? std::numeric_limits<int>::max() : m_flushed + n;
    return pending;
}

} // namespace Orvel::Audio::DSP
