// Decodes the input as a "wpsAudio" WavPack block, as the network server
// does; a block that decodes must hold what it announced.

#include "audiodata/AudioData.h"
#include "audioio/network/WavpackCoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Audio;
    std::vector<std::int32_t> scratch;
    std::unique_ptr<CAudioData> audio(Network::DecodeWavpackBlock(scratch, data, size));
    if (audio == nullptr)
        return 0;
    const int channels = audio->GetChannelsCount();
    if (channels <= 0 || channels > Network::kMaxWavpackChannels || audio->GetSampleRate() <= 0.0 ||
        audio->GetSamplesCount() == 0 || audio->GetSamplesCount() > Network::kMaxWavpackBlockSamples)
        std::abort();
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c)
    {
        const auto& stream = audio->GetStream(c);
        if (static_cast<std::uint64_t>(stream.GetSamplesCount()) != audio->GetSamplesCount())
            std::abort();
        sum += stream.GetConstBuffer()[stream.GetSamplesCount() - 1];
    }
    return sum == 12345.0f ? 1 : 0;
}
