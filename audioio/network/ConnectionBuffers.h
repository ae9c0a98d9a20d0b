#pragma once

// The buffers the network server keeps for the connection it serves, from
// block to block, so that a steady stream allocates nothing: the frame read
// and the values parsed from it, the reply, the decoding scratch, the block's
// MIDI and the resampled outputs.
//
// One rule trims them all after each block (Trim): a buffer that holds more
// than kKeptBytes and more than four times what the block needed is cut to the
// need. Release gives everything back when the connection ends.
//
// One thread at a time (the server's conversation lock).

#include "audioio/network/FramedMessage.h"
#include "core/base/Collections.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel::Serialization
{
class CMemDataObject;
}

namespace Orvel::Audio
{
namespace DSP
{
class IAudioStream;
class CAudioStream;
class CAudioStreams;
} // namespace DSP
namespace MIDI
{
class CBufferMIDITarget;
}
} // namespace Orvel::Audio

namespace Orvel::Audio::Network
{

class CConnectionBuffers
{
public:
    // What every buffer may hold whatever it needs.
    static constexpr std::size_t kKeptBytes = std::size_t{256} << 10;
    // The rule: whether `held` bytes are more than is kept for a need of `needed`.
    static bool IsOversized(std::size_t held, std::size_t needed)
    {
        return held > kKeptBytes && held / 4 > needed;
    }

    CConnectionBuffers();
    ~CConnectionBuffers();
    CConnectionBuffers(const CConnectionBuffers&) = delete;
    CConnectionBuffers& operator=(const CConnectionBuffers&) = delete;

    CMessageBuffer& Frame() { return m_frame; }
    CMessageBuffer& Reply() { return m_reply; }
    // The frame's values, read into the storage the last frame's left.
    Serialization::CMemDataObject& Message() { return *m_message; }
    std::vector<std::int32_t>& DecodeScratch() { return m_decodeScratch; }
    MIDI::CBufferMIDITarget& MIDI() { return *m_midi; }
    // Output streams of `frames` frames for `channels` channels.
    Core::IVector<DSP::IAudioStream>& PrepareOutputs(int channels, int frames);

    // After a block whose frame was `frameBytes` long: cuts what the rule says.
    // True when the frame's storage went (then worth handing to the system).
    bool Trim(std::size_t frameBytes);
    // Frees the storage the parsed values keep (a new sender does not inherit it).
    void ClearMessageStorage();
    // Everything back.
    void Release();
    std::size_t GetHeldBytes() const;

private:
    CMessageBuffer m_frame;
    CMessageBuffer m_reply;
    std::unique_ptr<Serialization::CMemDataObject> m_message;
    // The longest frame whose storage the message and the frame buffer keep.
    std::size_t m_heldFrameBytes = 0;
    std::vector<std::int32_t> m_decodeScratch;
    // Replaced rather than cleared to give back its room (a MIDI buffer never shrinks).
    std::unique_ptr<MIDI::CBufferMIDITarget> m_midi;
    std::vector<std::vector<float>> m_outputSamples;
    std::vector<DSP::CAudioStream> m_outputStreams;
    std::unique_ptr<DSP::CAudioStreams> m_outputView;
};

} // namespace Orvel::Audio::Network
