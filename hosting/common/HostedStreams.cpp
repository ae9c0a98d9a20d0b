/*
 * Flattens a strided audio stream into a contiguous buffer that is always filled to the requested
 * length.
 */
#include "hosting/common/HostedStreams.h"

#include <algorithm>
#include <cstddef>

namespace Orvel::Audio::Hosting
{

void CopyStreamToBuffer(const DSP::IAudioStream& source, float* out, int frames)
{
    if (frames <= 0)
        return;
    const float* in = source.GetConstBuffer();
    if (in == nullptr || source.IsSilent())
    {
        std::fill(out, out + frames, 0.0f);
        return;
    }
    const int stride = source.GetStride();
    // A negative sample count becomes 0, so the padding below never starts before the buffer.
    const int available = std::max(std::min(frames, source.GetSamplesCount()), 0);
    // Widened before multiplying, so a large offset does not overflow int.
    for (int i = 0; i < available; ++i)
        out[i] = in[static_cast<std::ptrdiff_t>(i) * stride];
    std::fill(out + available, out + frames, 0.0f);
}

} // namespace Orvel::Audio::Hosting
