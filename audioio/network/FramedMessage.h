#pragma once

// Framing of the network audio protocol: every message is a 12-byte header
// ("Ovcp", then the payload length as an unsigned 64-bit little-endian value)
// followed by the payload. Payloads are moved in chunks of at most 4096 bytes.
//
// The length comes from the peer, so a reader never allocates what it is told
// blindly: a length above kMaxFramedPayload, or a header without the magic,
// means the stream is no longer in step (or hostile), and the reader reports
// the connection broken (-1) rather than read on or allocate. A frame must
// also arrive whole within a deadline that grows with its length: a peer that
// sends it a byte at a time would otherwise hold the connection (and a server
// that serves one sender at a time) for as long as it likes.
//
// No locks: one connection is used by one thread at a time.

#include "audioio/network/NetworkLimits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvel::Net
{
class ISocketStream;
}

namespace Orvel::Audio::Network
{

using CMessageBuffer = std::vector<unsigned char>;

inline constexpr char kFrameMagic[4] = {'O', 'v', 'c', 'p'};
inline constexpr std::size_t kFrameHeaderSize = 12;
// The largest payload a reader accepts: the largest block a receiver takes as
// plain floats, its MIDI events at 12 bytes each, and a MiB for the names and
// values beside them (about 18.5 MiB).
inline constexpr std::uint32_t kMaxFramedPayload = static_cast<std::uint32_t>(
    kMaxNetworkBlockFloats * 4 + std::int64_t{kMaxNetworkMIDIEvents} * 12 + (1 << 20));
// A frame's deadline: the floor, and a second more for every kMinFrameBytesPerSecond
// of its length (a frame of the largest size gets about 4.3 s; a sender that
// streams in real time sends far faster than this).
inline constexpr int kFrameDeadlineFloorMs = 2000;
inline constexpr std::int64_t kMinFrameBytesPerSecond = std::int64_t{8} << 20;
inline constexpr std::size_t kFrameChunk = 4096;

// Writes the header with the buffer's byte count, then the payload (the
// header in one write with the first chunk). Returns
// the count, 0 for an empty payload (header only), -1 on a failed write or a
// payload of 2^31 bytes or more (the length field is filled from a signed
// 32-bit count).
int WriteFramedMessage(Net::ISocketStream& stream, const CMessageBuffer& buffer);

// ReadFramedMessage's answer for a whole header that is no frame of this
// protocol: the peer speaks something else (random bytes, an HTTP request...).
inline constexpr int kFrameRefused = -2;
// ReadFramedMessage's answer for a frame that did not arrive whole within its deadline.
inline constexpr int kFrameLate = -3;

// The time a frame of `length` payload bytes gets to arrive whole, in milliseconds.
int FrameDeadlineMs(std::int64_t length);

// Empties the buffer, reads the header and the payload into the buffer.
// Returns the payload length; 0 for a length of 0 (nothing read past the
// header); -1 when the header could not be read whole or the payload could
// not be read (a chunk read that yields nothing is tried `retries` more
// times); kFrameRefused when the magic is wrong or the length (its low 32
// bits, the high ones are ignored) exceeds kMaxFramedPayload; kFrameLate when
// the payload was not whole within FrameDeadlineMs of the header (a read may
// overrun it by the stream's own time-out). On any of them the caller closes
// the connection. `announced`, when given, receives the length that a header
// with the magic announced (-1 for none), so that a refusal can say it.
int ReadFramedMessage(Net::ISocketStream& stream, CMessageBuffer& buffer, int retries,
                      std::int64_t* announced = nullptr);

// The payload length announced by a 12-byte header (low 32 bits), or -1
// without the magic.
std::int64_t ParseFrameHeader(const unsigned char* header);

} // namespace Orvel::Audio::Network
