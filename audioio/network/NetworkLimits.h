#pragma once

// What the network audio receiver takes from a sender, in one place. Every
// size a message states is checked against these before anything is sized
// for it; a message beyond them is refused and its connection closed.
//
// Where the numbers come from:
// - channels: the send filter and the receivers have 32 channels at most;
// - frames: the send queue hands over up to four engine blocks at once, and
//   the engine's largest block is 32768 frames;
// - resampled frames: such a block may grow twofold in the resampling (to 96
//   kHz from 48 kHz); beyond that the receive ring keeps only the newest
//   frames anyway;
// - rate: libsamplerate converts at ratios up to 256 either way;
// - MIDI: one event a frame is far beyond any MIDI stream;
// - names: shown in one line of the receiver's face.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel::Audio::Network
{

inline constexpr int kMaxNetworkChannels = 32;
inline constexpr int kMaxNetworkBlockFrames = 4 * 32768;
inline constexpr int kMaxResampledBlockFrames = 2 * kMaxNetworkBlockFrames;
inline constexpr double kMaxResampleRatio = 256.0;
inline constexpr int kMaxNetworkMIDIEvents = kMaxNetworkBlockFrames;
// Longer names are cut (at a character boundary) to this many bytes.
inline constexpr std::size_t kMaxNetworkNameBytes = 255;
// The most floats one block's record may hold: every channel at the largest block.
inline constexpr std::int64_t kMaxNetworkBlockFloats =
    std::int64_t{kMaxNetworkChannels} * kMaxNetworkBlockFrames;

// Empty when a block of `channels` x `frames` at `rate` can be taken by a
// receiver at `serverRate`; else the value that is out of bounds, said for the
// line that refuses it ("a sample rate of 0.001 Hz (...)").
std::string DescribeBlockOutOfBounds(std::int64_t channels, std::int64_t frames, double rate,
                                     double serverRate);

// The ratio kept within what the resampler converts.
double ClampResampleRatio(double ratio);

// `name` cut to at most kMaxNetworkNameBytes bytes, without splitting a UTF-8 character.
std::string BoundNetworkName(const std::string& name);

} // namespace Orvel::Audio::Network
