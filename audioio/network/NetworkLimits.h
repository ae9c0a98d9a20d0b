#pragma once

// What the network audio receiver takes from a sender, in one place. Every
// size a message states is checked against these before anything is sized
// for it; a message beyond them is refused and its connection closed. Stated
// delays are kept within theirs, and names and MIDI beyond theirs are cut or
// dropped, the stream going on.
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
// - names: shown in one line of the receiver's face;
// - message entries: a Stream of 32 channels holds about 150 values (its
//   own, each channel's name, its audio record's three a channel, its MIDI
//   record's) and its keys are at most 23 bytes long: the bounds leave room
//   for what a later version of the protocol adds;
// - stated delays: a sender's round trip, latency, extra delay or clock
//   offset beyond 10 s is no live stream; a latency compensated beyond it
//   would only move the receiver's audio out of reach;
// - frame sizes: a Stream holds the largest block as plain floats and its MIDI; the
//   other kinds hold a few names and values, so a few KiB are plenty;
// - time: a frame must come at least at 8 MiB a second (a sender that streams in
//   real time sends far faster); a new connection must send its first message
//   within a frame's floor, and a sender served while another waits must stream.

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
inline constexpr std::size_t kMaxMessageEntries = 1024;
inline constexpr std::size_t kMaxMessageKeyBytes = 64;
inline constexpr double kMaxStatedDelayMs = 10000.0;
// The most floats one block's record may hold: every channel at the largest block.
inline constexpr std::int64_t kMaxNetworkBlockFloats =
    std::int64_t{kMaxNetworkChannels} * kMaxNetworkBlockFrames;

// The largest payload a reader accepts, a Stream's: the largest block a
// receiver takes as plain floats, its MIDI events at 12 bytes each, and a MiB
// for the names and values beside them (about 18.5 MiB).
inline constexpr std::uint32_t kMaxFramedPayload = static_cast<std::uint32_t>(
    kMaxNetworkBlockFloats * 4 + std::int64_t{kMaxNetworkMIDIEvents} * 12 + (1 << 20));
// The largest payload of a Connect, a Ping or a Flush (and so of the first
// message of a connection): their names and values.
inline constexpr std::uint32_t kMaxControlFramePayload = 8 << 10;

// A frame's deadline: the floor, and a second more for every kMinFrameBytesPerSecond
// of its length (a frame of the largest size gets about 4.3 s).
inline constexpr int kFrameDeadlineFloorMs = 2000;
inline constexpr std::int64_t kMinFrameBytesPerSecond = std::int64_t{8} << 20;
// A connection must have sent its first message whole within this of being
// taken, or it is closed: it holds a place among the waiting ones.
inline constexpr int kFirstMessageDeadlineMs = kFrameDeadlineFloorMs;
// Connections taken but not yet served, at most; past it, the oldest one whose
// first message is not whole goes.
inline constexpr int kMaxWaitingConnections = 16;
// While another sender waits, the one served is let go when it sent no audio
// within this of its Connect reply (or of being served), ...
inline constexpr int kFirstAudioDeadlineMs = 1000;
// ... or none for this long since its last audio.
inline constexpr int kAudioGapDeadlineMs = 3000;
// How long a sender waits for the reply to its Connect: a busy server answers
// Connects in the order they came, after letting each waiting one ahead try
// (each may hold it until its first-audio deadline), so a sender that gave up
// sooner and connected again would only go to the back of the queue.
inline constexpr int kConnectReplyWaitMs = (kMaxWaitingConnections + 2) * kFirstAudioDeadlineMs;

// The time a frame of `length` payload bytes gets to arrive whole, in milliseconds.
int FrameDeadlineMs(std::int64_t length);
// The largest payload a message of `type` may have ("Stream" or the others).
std::int64_t MaxFramePayloadOf(const std::string& type);

// Empty when a block of `channels` x `frames` at `rate` can be taken by a
// receiver at `serverRate`; else the value that is out of bounds, said for the
// line that refuses it ("a sample rate of 0.001 Hz (...)").
std::string DescribeBlockOutOfBounds(std::int64_t channels, std::int64_t frames, double rate,
                                     double serverRate);

// A delay a sender states (ms: "dly", "cdly", "xdly") kept within 0 to
// kMaxStatedDelayMs; one that is not a number is 0.
double BoundStatedDelay(double ms);
// A clock offset a sender states (ms: "clko") kept within +-kMaxStatedDelayMs; not a number is 0.
double BoundClockOffset(double ms);

// The ratio kept within what the resampler converts.
double ClampResampleRatio(double ratio);

// `name` cut to at most kMaxNetworkNameBytes bytes, without splitting a UTF-8 character.
std::string BoundNetworkName(const std::string& name);

} // namespace Orvel::Audio::Network
