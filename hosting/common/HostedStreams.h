#pragma once

// Audio handed to a hosted plug-in, which wants plain contiguous buffers.

#include "datamodel/processing/AudioStream.h"

namespace Orvel::Audio::Hosting
{

// `frames` samples of `source` (any stride) into `out`: a silent or
// bufferless source gives zeros, a shorter one is padded with zeros.
void CopyStreamToBuffer(const DSP::IAudioStream& source, float* out, int frames);

} // namespace Orvel::Audio::Hosting
