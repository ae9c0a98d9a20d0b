#pragma once

// The stored form of audio data as named values, used by the network protocol,
// presets and the model state:
//
//   "channelsCount" int, "samplesCount" int64, "sampleRate" double,
//   "interleaved" bool; when interleaved: "silent" bool, then either
//   "interleavedDataLength" int64 (silent) or "samples" (the whole block, 4
//   bytes per float, little-endian); per channel i: "audioChannel<i>Silent"
//   bool, "audioChannel<i>Increment" int (stride), "audioChannel<i>Offset" int
//   (interleaved) or "audioChannel<i>Samples" (separate and not silent).
//
// The record comes from the network and from files, so the reader checks every
// layout value against the samples it actually holds.

#include <cstdint>

namespace Orvel::Serialization
{
class IReadDataStream;
class IWriteDataStream;
} // namespace Orvel::Serialization

namespace Orvel::Audio
{

namespace DSP
{
class IAudioData;
}
class CAudioData;

// Limits of a record that the reader accepts: channels, and floats held by all
// buffers together (256 MiB of samples), which also bounds the channels times
// the samples count.
inline constexpr int kMaxAudioDataChannels = 1024;
inline constexpr std::int64_t kMaxAudioDataSamples = std::int64_t{1} << 26;

// Writes the values above in order; true when every write succeeded (writing
// goes on after a failed write). A separate channel with stride s writes the
// s * (count - 1) + 1 floats that it spans from its first sample (one float for
// stride 0).
bool SerializeAudioData(Serialization::IWriteDataStream& out, const DSP::IAudioData& data);

// Reads a record back. Without `previous`, or from a complete stream, every
// value but "silent" and the per-channel "Silent" flags is required. From a
// partial stream with `previous`, every absent value is taken from `previous`
// (its counts, rate, layout, flags and samples). Returns a new CAudioData that
// the caller owns, or null when a required value is missing or the layout is
// unsound: a negative count or stride, more than kMaxAudioDataChannels
// channels, more than kMaxAudioDataSamples floats or channels times samples,
// or a channel whose offset + stride * (count - 1) lies outside its block.
// Samples that a short value leaves out are zeros, but a separate channel
// with a stride above 1 is refused unless its floats (the stored value, or
// the previous buffer) reach its last sample, so that no buffer takes more
// floats than the record holds or the samples count; a silent one with such a
// stride is read with stride 1. `maxFloats` lowers the floats limit (a reader
// that can use no more than that many).
CAudioData* DeSerializeAudioData(const Serialization::IReadDataStream& in, const DSP::IAudioData* previous,
                                 std::int64_t maxFloats = kMaxAudioDataSamples);

} // namespace Orvel::Audio
