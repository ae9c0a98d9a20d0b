/*
 * Reuses one connection's buffers from block to block and gives memory back when a block needs far
 * less than is held. PrepareOutputs sizes the output samples, Trim judges the other buffers after
 * the block, and Release empties them all. These calls may replace the MIDI buffer, the output
 * samples and the view, so references to them must be fetched again afterwards.
 */
#include "audioio/network/ConnectionBuffers.h"

#include "audiodata/AudioStreams.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"

#include <algorithm>

namespace Orvel::Audio::Network
{

namespace
{

// A vector cut to its size when the rule says it holds too much for it.
template <class T>
void TrimVector(std::vector<T>& values)
{
    // 1 MiB held for 200 KiB used is cut, since a quarter of it, 256 KiB, exceeds the use; with
    // 300 KiB used it stays.
    if (CConnectionBuffers::IsOversized(values.capacity() * sizeof(T), values.size() * sizeof(T)))
        values.shrink_to_fit();
}

} // namespace

CConnectionBuffers::CConnectionBuffers()
    : m_message(std::make_unique<Serialization::CMemDataObject>()),
      m_midi(std::make_unique<MIDI::CBufferMIDITarget>())
{
    m_message->SetKeepStorage(true);
}

CConnectionBuffers::~CConnectionBuffers() = default;

Core::IVector<DSP::IAudioStream>& CConnectionBuffers::PrepareOutputs(int channels, int frames)
{
    // The view is built on the stream array's address, which resizing may change, so both are
    // renewed together. Release leaves no view, hence the null test.
    if (static_cast<int>(m_outputStreams.size()) != channels || m_outputView == nullptr)
    {
        m_outputSamples.resize(static_cast<std::size_t>(channels));
        m_outputStreams.resize(static_cast<std::size_t>(channels));
        m_outputView = std::make_unique<DSP::CAudioStreams>(channels, m_outputStreams.data(), false);
    }
    const auto needed = static_cast<std::size_t>(std::max(frames, 0));
    for (int c = 0; c < channels; ++c)
    {
        auto& samples = m_outputSamples[c];
        // The old samples are not needed, so a fresh vector replaces them; otherwise the buffer
        // only grows and keeps earlier contents.
        if (IsOversized(samples.capacity() * sizeof(float), needed * sizeof(float)))
            std::vector<float>(needed).swap(samples);
        else if (samples.size() < needed)
            samples.resize(needed);
        m_outputStreams[c].Set(samples.data(), 0, frames, 1, false);
    }
    return *m_outputView;
}

bool CConnectionBuffers::Trim(std::size_t frameBytes)
{
    bool frameTrimmed = false;
    // The mark stands for frame and message storage alike: after a 2 MiB frame, one of 400 KiB is
    // below a quarter and cuts both, while one of 600 KiB changes nothing.
    if (frameBytes > m_heldFrameBytes)
        m_heldFrameBytes = frameBytes;
    else if (IsOversized(m_heldFrameBytes, frameBytes))
    {
        m_frame.shrink_to_fit();
        ClearMessageStorage();
        m_heldFrameBytes = frameBytes;
        frameTrimmed = true;
    }
    TrimVector(m_reply);
    TrimVector(m_decodeScratch);
    const auto eventBytes = [](int events) { return static_cast<std::size_t>(events) * sizeof(MIDI::CMIDIEvent); };
    if (IsOversized(eventBytes(m_midi->GetCapacity()), eventBytes(m_midi->GetCount())))
        m_midi = std::make_unique<MIDI::CBufferMIDITarget>();
    return frameTrimmed;
}

void CConnectionBuffers::ClearMessageStorage()
{
    // Keeping is switched off so that Clear frees the storage, then on again for the next frames.
    m_message->SetKeepStorage(false);
    m_message->Clear();
    m_message->SetKeepStorage(true);
}

void CConnectionBuffers::Release()
{
    // Swapping with an empty buffer frees the memory that clear() would keep as capacity.
    CMessageBuffer().swap(m_frame);
    CMessageBuffer().swap(m_reply);
    ClearMessageStorage();
    m_heldFrameBytes = 0;
    std::vector<std::int32_t>().swap(m_decodeScratch);
    m_midi = std::make_unique<MIDI::CBufferMIDITarget>();
    std::vector<std::vector<float>>().swap(m_outputSamples);
    m_outputStreams.clear();
    m_outputView.reset();
}

std::size_t CConnectionBuffers::GetHeldBytes() const
{
    std::size_t bytes = m_frame.capacity() + m_reply.capacity() + m_message->GetStorageBytes() +
                        m_decodeScratch.capacity() * sizeof(std::int32_t) +
                        static_cast<std::size_t>(m_midi->GetCapacity()) * sizeof(MIDI::CMIDIEvent);
    for (const auto& samples : m_outputSamples)
        bytes += samples.capacity() * sizeof(float);
    return bytes;
}

} // namespace Orvel::Audio::Network
