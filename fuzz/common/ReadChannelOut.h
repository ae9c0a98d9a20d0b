#pragma once

// What a consumer does with a receive channel in the network fuzz targets: one
// stereo block of 256 frames read out, audio and MIDI, so that whatever was
// written into it is walked.

#include "audiodata/AudioStreams.h"
#include "audioio/network/NetworkAudioChannel.h"
#include "dsp/midi/BufferMIDITarget.h"

#include <vector>

namespace Orvel::Fuzz
{

inline void ReadStereoBlockOut(Audio::Network::CNetworkAudioChannel& channel)
{
    using namespace Orvel::Audio;
    std::vector<float> left(256), right(256);
    DSP::CAudioStream outputs[2];
    outputs[0].Set(left.data(), 0, 256, 1, false);
    outputs[1].Set(right.data(), 0, 256, 1, false);
    DSP::CAudioStreams view(2, outputs, false);
    MIDI::CBufferMIDITarget received;
    Network::SNetworkIOBlock out;
    out.outputs = &view;
    out.frames = 256;
    out.midiOutput = &received;
    channel.Read(out, false);
}

} // namespace Orvel::Fuzz
