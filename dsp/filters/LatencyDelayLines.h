#pragma once

// One delay line per audio channel that reproduces a processor's input late by
// the processor's latency: a hosted plug-in that cannot bypass itself without
// a jump in timing is bypassed through these lines. While the processor runs,
// Feed keeps the input history, so switching to bypass continues the signal
// without a gap; ProcessBypassed writes the delayed input; FlushTail lets the
// stored remainder out when no input comes.
//
// Rings are powers of two, at least the minimum size given at Reset, and are
// re-allocated (and restarted from silence) only when their size changes.
// Blocks of any length are taken sample by sample.
//
// Threads: Reset, SetChannelCount and a SetAllDelays that changes a ring's
// size allocate; Feed, ProcessBypassed and FlushTail neither allocate nor lock.

#include "datamodel/processing/AudioStreamFunctions.h"
#include "dsp/runtime/CircularBuffer.h"

#include <vector>

namespace Orvel::Audio::DSP
{

class CLatencyDelayLines
{
public:
    // `channels` (when 0 or more) lines, minimum size max(latency, 0), rings
    // sized for the latency and cleared.
    void Reset(int latency, int channels);
    // Keeps existing channels as they are; new ones are empty with delay 0.
    void SetChannelCount(int count);
    // Every ring to the next power of two of at least max(size, minimum size)
    // (at least 2); a ring whose size changes starts from silence.
    void ResizeBuffers(int size);
    // Every channel's delay (below 0 counts as 0), rings sized for it.
    void SetAllDelays(int delay);
    // One channel's delay (below 0 counts as 0); the caller has sized the rings.
    void SetDelay(int channel, int delay);
    void Clear();

    int GetChannelCount() const { return static_cast<int>(m_channels.size()); }
    int GetCapacity(int channel) const;
    int GetDelay(int channel) const;

    // Records the inputs (the processor runs); nothing without inputs.
    void Feed(const IConstAudioStreams* inputs, int n);
    // Outputs = inputs delayed; without inputs it flushes the tail. Outputs
    // past the inputs (within the channels) come out silent.
    void ProcessBypassed(const IConstAudioStreams* inputs, IAudioStreams* outputs, int n);
    // Emits the stored samples while zeros go in. True while delayed signal is
    // still coming out: fewer samples than some channel's delay have been
    // flushed since the last block with input.
    bool FlushTail(IAudioStreams* outputs, int n);

private:
    struct CChannel
    {
        Core::TCircularBuffer<float> ring;
        int delay = 0;
        // The ring holds only zeros.
        bool cleared = true;
    };

    static void Zero(CChannel& channel);

    std::vector<CChannel> m_channels;
    int m_minimumSize = 0;
    int m_flushed = 0;
};

} // namespace Orvel::Audio::DSP
