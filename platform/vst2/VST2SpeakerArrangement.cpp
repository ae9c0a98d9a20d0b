/*
 * Builds a variable-length speaker arrangement record in one zeroed byte buffer sized from the
 * channel count, then fills in the header and speaker types through a pointer into it.
 */
#include "platform/vst2/VST2SpeakerArrangement.h"

#include <algorithm>
#include <cstring>

namespace Orvel::Platform::VST2
{

int CSpeakerArrangementRecord::TypeForChannels(int channels)
{
    switch (channels)
    {
    case 0:
        return kSpeakerArrEmpty;
    case 1:
        return kSpeakerArrMono;
    case 2:
        return kSpeakerArrStereo;
    default:
        return kSpeakerArrUserDefined;
    }
}

CSpeakerArrangementRecord::CSpeakerArrangementRecord(int channels)
{
    // A negative count becomes 0 and gets the empty type; unclamped, TypeForChannels would answer
    // user defined.
    channels = std::max(channels, 0);
    // Ten channels take 904 + 2 * 112 = 1128 bytes; eight or fewer take 904.
    const std::size_t size =
        sizeof(CVSTSpeakerArrangement) + sizeof(CVSTSpeakerProperties) * static_cast<std::size_t>(std::max(0, channels - 8));
    // Must come before Get, whose pointer a later resize could leave dangling.
    m_bytes.assign(size, 0);
    CVSTSpeakerArrangement* record = Get();
    record->type = TypeForChannels(channels);
    record->numChannels = channels;
    // Entries past the eighth lie beyond the declared array, inside the record.
    CVSTSpeakerProperties* speakers = record->speakers;
    for (int i = 0; i < channels; ++i)
        speakers[i].type = ORVEL_VST2_SPEAKER_UNDEFINED;
}

} // namespace Orvel::Platform::VST2
