// Reads the input as an audio file image through the same decoder that loads
// files from disk; small results also go through the sample-rate converter.

#include "audiodata/AudioData.h"
#include "audiodata/AudioFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::CAudioData;
    std::unique_ptr<CAudioData> decoded(Orvel::Audio::LoadAudioFileFromMemory(data, size, -1.0, nullptr, 0));
    if (decoded != nullptr && decoded->GetSamplesCount() <= 4096 && decoded->GetChannelsCount() <= 8)
    {
        const double rate = decoded->GetSampleRate() == 48000.0 ? 44100.0 : 48000.0;
        std::unique_ptr<CAudioData> converted(
            Orvel::Audio::LoadAudioFileFromMemory(data, size, rate, nullptr, 0));
    }
    return 0;
}
