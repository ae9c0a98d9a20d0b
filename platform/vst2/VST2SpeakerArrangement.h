#pragma once

// The speaker arrangement record for a channel count: the fixed record holds
// eight channels and grows by one entry per further channel.

#include "platform/vst2/VST2Interface.h"

#include <vector>

namespace Orvel::Platform::VST2
{

class CSpeakerArrangementRecord
{
public:
    // Type by count (empty, mono, stereo, user defined), every speaker unnamed
    // at the origin with the undefined speaker type.
    explicit CSpeakerArrangementRecord(int channels);

    CVSTSpeakerArrangement* Get() { return reinterpret_cast<CVSTSpeakerArrangement*>(m_bytes.data()); }
    std::size_t GetByteSize() const { return m_bytes.size(); }

    static int TypeForChannels(int channels);

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace Orvel::Platform::VST2
