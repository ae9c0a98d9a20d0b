/*
 * Moves audio frames and MIDI events from a network producer to an audio consumer through one ring
 * per channel. Write appends a block to every ring and raises the shared fill. Read waits until
 * the fill reaches a target, takes frames from a common read index, and stops to prime again after
 * running short or overfull. The rings advance in step, so the position of the first ring stands
 * for all of them, and the held MIDI events are dropped by the same frame counts as the audio.
 * GetLatency works from figures that Read records when playback starts. Buffer state and names
 * have separate locks, which are never held together.
 */
#include "audioio/network/NetworkAudioChannel.h"

#include "audioio/network/NetworkLimits.h"
#include "core/base/Command.h"
#include "datamodel/processing/AudioStream.h"
#include "datamodel/processing/AudioStreamFunctions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Orvel::Audio::Network
{

namespace
{

// Stores `count` samples (zeros for a null source) into a ring of `size` at
// `start`, going on at its beginning past its end; count <= size.
void StoreWrapped(float* data, int size, int start, const float* source, int count)
{
    // The part that fits before the ring's end goes first, the rest to its beginning. With size 8,
    // start 6 and count 5, 2 samples go to 6 and 7, and 3 to 0 to 2. A count above size would make
    // the second part run into the first or past the buffer.
    const int first = std::min(count, size - start);
    const auto bytes = [](int samples) { return static_cast<std::size_t>(samples) * sizeof(float); };
    if (source != nullptr)
    {
        std::memcpy(data + start, source, bytes(first));
        std::memcpy(data, source + first, bytes(count - first));
        return;
    }
    std::memset(data + start, 0, bytes(first));
    std::memset(data, 0, bytes(count - first));
}

// Appends `frames` samples to a ring: the ring pre-increments its position
// before each store. Samples beyond the source's length are zeros.
void PushSamples(Core::TCircularBuffer<float>& ring, const float* source, int stride, int available,
                 int frames)
{
    float* data = ring.GetData();
    const int mask = ring.GetMask();
    int position = ring.GetPosition();
    // A null source copies nothing and a short one only what it has, so the remaining frames
    // become zeros.
    const int copied = source != nullptr ? std::clamp(available, 0, frames) : 0;
    const int size = mask + 1;
    // A block longer than the ring breaks StoreWrapped's precondition, so it takes the loops
    // below, where later samples overwrite earlier ones. Strides other than 1 go there too.
    if (stride == 1 && data != nullptr && frames >= copied && frames <= size)
    {
        // The same stores as below, a block at a time: the usual case, and a
        // sample at a time cost the receiver a fifth of its work.
        const int start = (position + 1) & mask;
        StoreWrapped(data, size, start, source, copied);
        StoreWrapped(data, size, (start + copied) & mask, nullptr, frames - copied);
        // The position names the last sample stored, not the next free place. In a ring of 8 at
        // position 6, 3 frames fill 7, 0 and 1 and leave the position at 1.
        ring.SetPosition((position + frames) & mask);
        return;
    }
    for (int j = 0; j < copied; ++j)
    {
        position = (position + 1) & mask;
        data[position] = source[static_cast<std::ptrdiff_t>(j) * stride];
    }
    // Missing samples are stored as zeros rather than left out: each ring must advance by the full
    // `frames`, since Read derives one read index from the first ring and uses it for all.
    for (int j = copied; j < frames; ++j)
    {
        position = (position + 1) & mask;
        data[position] = 0.0f;
    }
    ring.SetPosition(position);
}

void PushStream(Core::TCircularBuffer<float>& ring, const DSP::IAudioStream& stream, int frames)
{
    PushSamples(ring, stream.GetConstBuffer(), stream.GetStride(), stream.GetSamplesCount(), frames);
}

// `copied` samples from the ring at `start`, then zeros up to `frames`, into the output.
void CopyOut(const Core::TCircularBuffer<float>& ring, int start, int copied, int frames,
             DSP::IAudioStream& output)
{
    // The output may be shorter than the block. Cutting `frames` first and then `copied` to it
    // keeps both the copy and the zero fill within the stream.
    frames = std::min(frames, output.GetSamplesCount());
    copied = std::min(copied, frames);
    float* out = output.GetBuffer();
    if (out == nullptr)
        return;
    const int stride = output.GetStride();
    const float* data = ring.GetData();
    const int mask = ring.GetMask();
    const int size = mask + 1;
    if (stride == 1 && data != nullptr && copied >= 0 && copied <= size)
    {
        // A block at a time, as the ring was written.
        const int from = start & mask;
        // With 8 places, `from` 6 and `copied` 5, the first copy takes 2 samples from 6 and 7, the
        // second 3 from the ring's beginning. Without a wrap the second copy has length 0.
        const int first = std::min(copied, size - from);
        std::memcpy(out, data + from, static_cast<std::size_t>(first) * sizeof(float));
        std::memcpy(out + first, data, static_cast<std::size_t>(copied - first) * sizeof(float));
        if (frames > copied)
            std::memset(out + copied, 0, static_cast<std::size_t>(frames - copied) * sizeof(float));
        return;
    }
    for (int j = 0; j < copied; ++j)
        out[static_cast<std::ptrdiff_t>(j) * stride] = data[(start + j) & mask];
    for (int j = copied; j < frames; ++j)
        out[static_cast<std::ptrdiff_t>(j) * stride] = 0.0f;
}

} // namespace

CNetworkAudioChannel::CNetworkAudioChannel(int port) : m_port(port) {}

// Negative arguments count as 0. The two locks are taken one after the other, never nested, so no
// lock order arises between them.
void CNetworkAudioChannel::Configure(int channels, int capacity)
{
    channels = std::max(channels, 0);
    capacity = std::max(capacity, 0);
    {
        Core::CLockGuard guard(m_bufferLock);
        m_rings.resize(static_cast<std::size_t>(channels));
        for (auto& ring : m_rings)
        {
            ring.SetCount(capacity);
            ring.Clear();
        }
        m_midi.Reserve(std::max(capacity, kMinHeldMIDIEvents));
    }
    Core::CLockGuard guard(m_namesLock);
    m_channelNames.assign(static_cast<std::size_t>(channels), std::string());
    m_namesChanged = true;
}

void CNetworkAudioChannel::Write(const SNetworkIOBlock& block, double latencyMs)
{
    {
        Core::CLockGuard guard(m_bufferLock);
        // The first block into an idle, empty channel starts the clock that Read stops when
        // playback begins. The producer's own time on that block is kept apart and added to the
        // measured time there.
        if (!m_playing && m_fill == 0)
        {
            m_writeTimeBase = latencyMs;
            m_watch.Start();
        }
        const int frames = std::max(block.frames, 0);

        if (block.midiInputs != nullptr && m_midiEnabled.load())
        {
            // An event dated past this block and the ring behind it would wait
            // for audio that the ring cannot hold: it is dropped, as is one that
            // finds the held events full.
            const double horizon =
                static_cast<double>(frames) + (m_rings.empty() ? 0 : m_rings[0].GetCount());
            std::int64_t dropped = 0;
            for (int i = 0; i < block.midiInputs->GetCount(); ++i)
            {
                const MIDI::IConstMIDIEvent& event = block.midiInputs->GetAt(i);
                const double time = event.GetTime();
                // m_fill is still the level before this block, so the sum is the event's distance
                // from the next frame to be read: with 256 frames waiting, an event at 10 is held
                // at 266. This must therefore run before m_fill is raised below. The negated
                // comparison also drops an event whose time is not a number.
                if (!(time < horizon) || !m_midi.Add(event, time + m_fill))
                    ++dropped;
            }
            if (dropped > 0)
                m_droppedMIDIEvents.fetch_add(dropped, std::memory_order_relaxed);
        }

        const int rings = static_cast<int>(m_rings.size());
        const int streams = block.inputs != nullptr ? block.inputs->GetCount() : 0;
        if (streams > 0 && m_audioEnabled.load())
        {
            // This is the sender's own stream count, which may be larger than the number of rings.
            m_receivedChannels.store(streams);
            const int k = std::min(streams, rings);
            for (int i = 0; i < k; ++i)
                PushStream(m_rings[i], block.inputs->GetAt(i), frames);
            for (int i = k; i < rings; ++i)
            {
                // A mono source feeds every channel; other short sources leave the rest silent.
                if (k == 1)
                    PushStream(m_rings[i], block.inputs->GetAt(0), frames);
                else
                    PushSamples(m_rings[i], nullptr, 1, 0, frames);
            }
        }
        else
        {
            // Silence is still pushed when there is no audio or it is switched off, so the fill
            // keeps rising and MIDI keeps its timing.
            m_receivedChannels.store(0);
            for (auto& ring : m_rings)
                PushSamples(ring, nullptr, 1, 0, frames);
        }

        // The sum is made in 64 bits and capped, so a channel without rings, whose fill has no
        // other bound, cannot overflow an int.
        const int fill =
            static_cast<int>(std::min<long long>(static_cast<long long>(m_fill) + frames, INT_MAX / 2));
        m_fill = m_rings.empty() ? fill : std::min(fill, m_rings[0].GetCount());
        // Whatever exceeds the ring has overwritten unread frames. With a ring of 1024 and 900
        // waiting, a write of 256 gives 1156: the fill stays at 1024 and 132 frames count as
        // skipped. Before playback has first started nothing is counted.
        if (m_hasPlayed && fill > m_fill)
            m_skippedFrames.fetch_add(fill - m_fill, std::memory_order_relaxed);
        m_lastWriteSize = frames;
        m_writtenFrames.fetch_add(frames, std::memory_order_relaxed);
    }
    CallBack(m_dataCallback);
}

bool CNetworkAudioChannel::Read(const SNetworkIOBlock& block, bool offline, int* available)
{
    Core::CLockGuard guard(m_bufferLock);
    int n = block.frames;
    if (available != nullptr)
    {
        n = std::min(n, m_fill);
        *available = std::max(n, 0);
    }
    // Returns before any state changes, so an empty read is not taken for an underrun.
    if (n < 1)
        return false;

    // An offline consumer that is still priming records how long it has waited since the first
    // block. A fill above 0 means that a block has come.
    if (offline && !m_playing && m_fill != 0)
    {
        m_watch.Stop();
        m_waitTime = m_watch.GetElapsedMs() + m_writeTimeBase;
    }

    const int minimumFill = m_minimumFill.load();
    // The target covers one whole read and one whole producer block. A read of 128, a last write
    // of 480 and a learnt margin of 256 give 480 + 256 = 736. A minimum fill or an offline read
    // leaves the margin out.
    int target = std::max({minimumFill, n, m_lastWriteSize});
    if (minimumFill == 0 && !offline)
        target += m_jitterMargin;
    // Once the sender has left no more comes: what waits for the target plays out as it
    // is (else it would never be heard, and would hold the buffer level up, showing a
    // sender that has gone, until the next sender's reset).
    if (m_senderLeft.load() && m_fill > 0)
        target = std::min(target, m_fill);
    if (!m_playing && target <= m_fill && !m_rings.empty())
    {
        // Start on the newest `target` frames: what is older would only add latency.
        // After an underrun every buffered frame is the stream's continuation that
        // came late: it all plays (unless so much came that it would overflow).
        m_watch.Stop();
        // With a target of 512 and a factor of 2, 900 late frames after an underrun all play,
        // since 900 is at most 1024. In other cases playback starts on 512 and the older 388 are
        // excess.
        const int start = m_afterUnderrun && m_fill <= target * m_overflowFactor ? m_fill : target;
        const int excess = m_fill - start;
        m_playing = m_hasPlayed = true;
        // The events of the skipped frames go with them; otherwise the remaining ones would sound
        // late by `excess` frames.
        m_midi.Drop(excess);
        m_fill = start;
        // The ring position is the last frame written, hence the + 1: at position 99, a start of
        // 64 reads from 36 through 99. The mask brings a negative result back into the ring.
        m_readIndex = (m_rings[0].GetPosition() - start + 1) & m_rings[0].GetMask();
        m_fillTarget = target;
        // Frames passed over at the first start, or at the start after a Flush, are not a loss in
        // playback and stay uncounted.
        if (m_afterDropout)
            m_skippedFrames.fetch_add(excess, std::memory_order_relaxed);
        m_afterDropout = m_afterUnderrun = false;
        if (!offline)
        {
            m_blockSize = n;
            // The frames left waiting behind each read are the delay that the buffer itself adds.
            m_latencyFill = std::max(start - n, 0);
        }
        else
        {
            m_latencyFill = excess;
            m_blockSize = std::min(n, m_lastWriteSize);
            if (available == nullptr)
                m_latencyFill = excess - m_blockSize + n;
        }
        // Measured at a first start only: after a dropout or a Flush the earlier offset stays, so
        // the latency reported to the sender does not jump at each restart.
        if (!m_reprime && !offline)
        {
            if (m_sampleRate == 0.0)
                m_measuredOffset = 0.0;
            else
            {
                // The wait beyond what the buffered frames account for, limited to one read's
                // duration. At 48000 Hz with reads of 480, a start on 960 and no excess, 480
                // frames or 10 ms remain; if 14 ms have passed, the offset is 4 ms.
                double offset = m_watch.GetElapsedMs() - (m_latencyFill + excess) / m_sampleRate * 1000.0;
                offset = std::max(std::min(offset, n / m_sampleRate * 1000.0), 0.0);
                m_measuredOffset = offset + m_writeTimeBase;
            }
        }
    }

    const int levelBase = minimumFill != 0 ? minimumFill : m_fillTarget;
    // Taken before this read removes its frames, so 1.0 means filled exactly to the target. Before
    // any target exists the level is 0.
    m_bufferLevel.store(levelBase > 0 ? std::max(m_fill, 0) / static_cast<double>(levelBase) : 0.0);
    const bool overflow = m_fill > m_fillTarget * m_overflowFactor;

    const int rings = static_cast<int>(m_rings.size());
    if (block.outputs != nullptr)
    {
        const int copied = std::min(n, m_fill);
        const int outputs = block.outputs->GetCount();
        // While priming, or with audio switched off, k is 0 and the loop below clears every
        // output.
        const int k = m_playing && m_audioEnabled.load() && copied >= 1 ? std::min(outputs, rings) : 0;
        for (int i = 0; i < k; ++i)
            CopyOut(m_rings[i], m_readIndex, copied, n, block.outputs->GetAt(i));
        for (int i = k; i < outputs; ++i)
        {
            if (k == 1)
                CopyOut(m_rings[0], m_readIndex, copied, n, block.outputs->GetAt(i));
            else
                DSP::ClearAudioStream(block.outputs->GetAt(i), n); // marked silent when whole
        }
    }

    if (m_playing && block.midiOutput != nullptr)
    {
        // Activity falls in proportion to the frames read: with a decay of 48000 samples, a read
        // of 480 takes off 0.01. A handed event sets it back to 1.
        const double decayed = std::max(m_midiActivity.load() - n / m_midiDecay, 0.0);
        const bool handed = m_midiEnabled.load() && m_midi.Hand(n, *block.midiOutput) > 0;
        m_midiActivity.store(handed ? 1.0 : decayed);
    }

    // The branches below change m_fill, but the result must tell whether this read had enough
    // frames.
    const int fillBefore = m_fill;
    if (m_playing && !m_rings.empty())
    {
        if (n <= m_fill)
        {
            m_midi.Drop(n);
            m_readIndex = (m_readIndex + n) & m_rings[0].GetMask();
            m_fill -= n;
            // This read's frames have already gone out; only then does playback stop, to start
            // again on the newest frames. The read returns false because m_playing is cleared.
            if (overflow)
            {
                m_playing = false;
                m_dropouts.fetch_add(1);
                m_overflows.fetch_add(1, std::memory_order_relaxed);
                m_reprime = m_afterDropout = true;
            }
        }
        else if (!offline || overflow)
        {
            if (!offline && !overflow && minimumFill == 0)
                LearnJitter(n);
            m_midi.Drop(n);
            m_fill = 0;
            m_playing = false;
            m_dropouts.fetch_add(1);
            (overflow ? m_overflows : m_underruns).fetch_add(1, std::memory_order_relaxed);
            m_reprime = m_afterDropout = true;
            m_afterUnderrun = !overflow;
        }
    }
    return m_playing && n <= fillBefore;
}

// m_hasPlayed and m_reprime are cleared too, so the next start measures its offset afresh. The
// resampler latency returns to 0 and must be set again, while the extra latency and the minimum
// fill stay.
void CNetworkAudioChannel::Reset(double sampleRate)
{
    {
        Core::CLockGuard guard(m_bufferLock);
        m_readIndex = 0;
        m_fill = 0;
        m_fillTarget = 0;
        m_latencyFill = 0;
        m_lastWriteSize = 0;
        m_blockSize = 0;
        m_jitterMargin = 0;
        m_bufferLevel.store(0.0);
        m_dropouts.store(0);
        m_midiActivity.store(0.0);
        m_playing = m_hasPlayed = m_reprime = m_afterDropout = m_afterUnderrun = false;
        m_senderLeft.store(false);
        m_resamplerLatency = 0.0;
        m_writeTimeBase = 0.0;
        m_measuredOffset = 0.0;
        m_waitTime = 0.0;
        m_sampleRate = sampleRate;
    }
    CallBack(m_resetCallback);
}

void CNetworkAudioChannel::Flush()
{
    {
        Core::CLockGuard guard(m_bufferLock);
        // A channel that has played keeps its measured offset through the next start; one that has
        // not still measures it.
        m_reprime = m_hasPlayed;
        m_afterDropout = m_afterUnderrun = false;
        m_fill = 0;
        m_playing = false;
        m_midi.Clear();
    }
    CallBack(m_flushCallback);
}

double CNetworkAudioChannel::GetLatency(double delayMs, bool offline)
{
    Core::CLockGuard guard(m_bufferLock);
    double network = 0.0;
    // No block size is known until playback has started, and dividing by 0 is avoided.
    if (m_blockSize != 0 && !offline)
    {
        // Taking off 0.4 before rounding up forgives a small excess over whole blocks. At 48000 Hz
        // with blocks of 480, 23 ms is 2.3 blocks, which gives 2 or 960 samples; 29 ms is 2.9,
        // which gives 3 or 1440.
        const double blocks =
            std::max((delayMs + m_measuredOffset) * m_sampleRate * 0.001, 0.0) / m_blockSize - 0.4;
        network = std::ceil(blocks) * m_blockSize;
    }
    const double latency = m_latencyFill + m_resamplerLatency + m_extraLatency + network;
    // The test for not-a-number comes first because std::max would pass such a value through.
    return std::isnan(latency) ? 0.0 : std::max(latency, 0.0);
}

// An index out of range is ignored, and an equal name does not raise the flag, so a sender
// repeating its names causes no further updates.
void CNetworkAudioChannel::SetChannelName(int index, const std::string& text)
{
    const std::string name = BoundNetworkName(text);
    Core::CLockGuard guard(m_namesLock);
    if (index < 0 || index >= static_cast<int>(m_channelNames.size()) || m_channelNames[index] == name)
        return;
    m_channelNames[index] = name;
    m_namesChanged = true;
}

void CNetworkAudioChannel::SetClientName(const std::string& text)
{
    const std::string name = BoundNetworkName(text);
    Core::CLockGuard guard(m_namesLock);
    if (m_clientName != name)
        m_clientName = name;
}

void CNetworkAudioChannel::SetServerName(const std::string& name)
{
    Core::CLockGuard guard(m_namesLock);
    if (m_serverName != name)
        m_serverName = name;
}

// Returns a copy made under the lock, since another thread may replace the string right
// afterwards.
std::string CNetworkAudioChannel::GetClientName() const
{
    Core::CLockGuard guard(m_namesLock);
    return m_clientName;
}

std::string CNetworkAudioChannel::GetServerName() const
{
    Core::CLockGuard guard(m_namesLock);
    return m_serverName;
}

std::string CNetworkAudioChannel::GetChannelName(int index) const
{
    Core::CLockGuard guard(m_namesLock);
    return index >= 0 && index < static_cast<int>(m_channelNames.size()) ? m_channelNames[index]
                                                                         : std::string();
}

int CNetworkAudioChannel::GetChannelNamesCount() const
{
    Core::CLockGuard guard(m_namesLock);
    return static_cast<int>(m_channelNames.size());
}

// Reading and clearing under one lock means that a name set in between cannot lose its flag.
bool CNetworkAudioChannel::TakeNamesChanged()
{
    Core::CLockGuard guard(m_namesLock);
    const bool changed = m_namesChanged;
    m_namesChanged = false;
    return changed;
}

double CNetworkAudioChannel::GetWaitTime() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_waitTime;
}

int CNetworkAudioChannel::GetFillTarget() const
{
    const int minimum = m_minimumFill.load();
    if (minimum != 0)
        return minimum;
    Core::CLockGuard guard(m_bufferLock);
    return m_fillTarget;
}

int CNetworkAudioChannel::GetJitterMargin() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_jitterMargin;
}

void CNetworkAudioChannel::LearnJitter(int readFrames)
{
    // The block came late by up to one read: one more read's worth of margin.
    // Half the ring stays free so the overflow rule and writes ahead still fit.
    const int ring = m_rings.empty() ? 0 : m_rings[0].GetCount();
    const int base = std::max(readFrames, m_lastWriteSize);
    // With reads of 128, writes of 480 and a ring of 4096, the limit is min(1024, 2048 - 480) =
    // 1024, reached after eight underruns. A ring of 1024 allows only 512 - 480 = 32, and a
    // smaller one may allow none, hence the lower bound of 0.
    const int limit = std::max(std::min(kMaxJitterMarginBlocks * readFrames, ring / 2 - base), 0);
    m_jitterMargin = std::min(m_jitterMargin + readFrames, limit);
}

int CNetworkAudioChannel::GetHeldMIDIEvents() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_midi.GetCount();
}

std::int64_t CNetworkAudioChannel::GetMIDIEventsTouched() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_midi.GetTouchedCount();
}

std::size_t CNetworkAudioChannel::GetHeldMIDIBytes() const
{
    Core::CLockGuard guard(m_bufferLock);
    // Counts the room reserved, not the events held, so it does not vary with traffic.
    return static_cast<std::size_t>(m_midi.GetCapacity()) * sizeof(MIDI::CMIDIEvent);
}

int CNetworkAudioChannel::GetFill() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_fill;
}

bool CNetworkAudioChannel::IsPlaying() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_playing;
}

int CNetworkAudioChannel::GetChannelsCount() const
{
    Core::CLockGuard guard(m_bufferLock);
    return static_cast<int>(m_rings.size());
}

int CNetworkAudioChannel::GetRingSize() const
{
    Core::CLockGuard guard(m_bufferLock);
    return m_rings.empty() ? 0 : m_rings[0].GetCount();
}

void CNetworkAudioChannel::SetMIDIActivityDecay(double samples)
{
    Core::CLockGuard guard(m_bufferLock);
    // Read divides by this value, so anything not above 0 becomes 1, and activity then fades
    // within a single read.
    m_midiDecay = samples > 0.0 ? samples : 1.0;
}

void CNetworkAudioChannel::SetOverflowFactor(double factor)
{
    Core::CLockGuard guard(m_bufferLock);
    // Read uses the factor twice: to stop playback when the fill is too high, and to decide
    // whether all late frames play after an underrun.
    m_overflowFactor = factor;
}

void CNetworkAudioChannel::SetResamplerLatency(double samples)
{
    Core::CLockGuard guard(m_bufferLock);
    m_resamplerLatency = samples;
}

void CNetworkAudioChannel::SetExtraLatency(double samples)
{
    Core::CLockGuard guard(m_bufferLock);
    m_extraLatency = samples;
}

void CNetworkAudioChannel::SetConnected(bool connected)
{
    // The exchange lets only one of several threads reporting the same disconnect see the change,
    // so the callback runs once for it.
    const bool was = m_connected.exchange(connected);
    m_senderLeft.store(was && !connected);
    if (was && !connected)
        CallBack(m_disconnectCallback);
}

void CNetworkAudioChannel::CallBack(Core::ICommand* command)
{
    // Callbacks are optional, and a null one is skipped.
    if (command != nullptr)
        command->Execute();
}

} // namespace Orvel::Audio::Network
