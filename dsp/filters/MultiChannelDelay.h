#pragma once

// Per-channel delay lines that line up signals of different latencies: each
// channel delays its stream, in place, by its own number of samples. The rings
// are powers of two (TCircularBuffer), at least as long as a minimum capacity
// so that small latency changes do not re-allocate; a ring that must grow is
// re-allocated and starts from silence.
//
// Silent input costs nothing once a ring holds only zeros; ProcessSilent lets
// the stored remainder come out and tells whether some of it is still on its way.
//
// Threads: Init and the setters that grow a ring allocate (never in a steady
// state on the audio thread); Process and ProcessSilent neither allocate nor lock.

#include "datamodel/processing/AudioStreamFunctions.h"
#include "dsp/runtime/CircularBuffer.h"

#include <vector>

namespace Orvel::Audio::DSP
{

class CMultiChannelDelay
{
public:
    CMultiChannelDelay() = default;
    CMultiChannelDelay(const CMultiChannelDelay& other) = default;
    CMultiChannelDelay& operator=(const CMultiChannelDelay& other) = default;

    // `channels` channels (negative counts as 0) with delay 0 and rings of at
    // least `minimumCapacity` samples, all cleared.
    void Init(int minimumCapacity, int channels);
    // Every channel's delay becomes max(delay, 0); rings too short for it (or
    // for the minimum capacity) are resized to the next power of two, which clears them.
    void SetDelay(int delay);
    // One channel's delay (max(delay, 0)), when the channel exists; its ring
    // grows (and clears) when it is too short.
    void SetChannelDelay(int channel, int delay);
    // Zeroes every ring (nothing to do for rings that hold only zeros).
    void Clear();

    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    // 0 for a channel that does not exist.
    int GetChannelDelay(int channel) const;
    int GetChannelCapacity(int channel) const;

    // In place over the first min(channel count, streams) streams: every
    // output sample is the input sample of its channel's delay earlier (a delay
    // of 0 leaves the stream alone). Streams beyond the channel count are left alone.
    void Process(IAudioStreams& streams, int n);
    // Feeds silence and writes the stored samples into the streams. True while
    // a channel may still emit signal: fewer silent samples than its delay have
    // been fed since the last Process and its ring holds something.
    bool ProcessSilent(IAudioStreams& streams, int n);
    // What the next ProcessSilent would answer for streams on every channel.
    bool HasPendingSignal() const;

private:
    struct CChannel
    {
        Core::TCircularBuffer<float> ring;
        int delay = 0;
        // The ring holds only zeros.
        bool cleared = true;
        // Zeros written since the last non-silent sample; once it reaches the
        // capacity the ring is cleared by itself.
        int zerosFed = 0;
    };

    void Fit(CChannel& channel, int delay);
    static void Run(CChannel& channel, IAudioStream* stream, int n, bool silentInput);

    std::vector<CChannel> m_channels;
    int m_minimumCapacity = 0;
    // Silent samples fed since the last Process.
    int m_flushed = 0;
};

} // namespace Orvel::Audio::DSP
