#pragma once

// Framing of the network audio protocol: every message is a 12-byte header
// ("Ovcp", then the payload length as an unsigned 64-bit little-endian value)
// followed by the payload. Payloads are moved in chunks of at most 4096 bytes.
//
// The length comes from the peer, so a reader never allocates what it is told
// blindly: a length above the reader's bound (at most kMaxFramedPayload, see
// NetworkLimits.h), or a header without the magic, means the stream is no
// longer in step (or hostile), and the reader refuses the frame
// (kFrameRefused) rather than read on or allocate. TCP may cut a frame
// anywhere, the header included: a read that yields part of it is carried on.
// But a frame must arrive whole, header and payload, within a deadline that
// grows with its length: a peer that sends it a byte at a time would otherwise
// hold the connection (and a server that serves one sender at a time) for as
// long as it likes (kFrameLate).
//
// No locks: one connection is used by one thread at a time.

#include "audioio/network/NetworkLimits.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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
inline constexpr std::size_t kFrameChunk = 4096;

// Writes the header with the buffer's byte count, then the payload (the
// header in one write with the first chunk). Returns
// the count, 0 for an empty payload (header only), -1 on a failed write or a
// payload of 2^31 bytes or more (the length field is filled from a signed
// 32-bit count).
int WriteFramedMessage(Net::ISocketStream& stream, const CMessageBuffer& buffer);

// ReadFramedMessage's answer for a whole header that is no frame of this
// protocol (the peer speaks something else: random bytes, an HTTP request...)
// or that announces more than the reader takes.
inline constexpr int kFrameRefused = -2;
// ReadFramedMessage's answer for a frame that did not arrive whole within its deadline.
inline constexpr int kFrameLate = -3;

// Empties the buffer, reads the header and the payload into the buffer.
// Returns the payload length; 0 for a length of 0 (nothing read past the
// header); -1 when nothing came within the stream's read time-out, or when
// the rest of the header or of the payload stopped coming (a read that yields
// nothing is tried again, `retries` times in all for the frame);
// kFrameRefused when the magic is wrong or the
// length exceeds `maxPayload` (nothing past the header is read); kFrameLate
// when the frame was not whole within FrameDeadlineMs of its first bytes (a
// read may overrun it by the stream's own time-out). On any of them the caller
// closes the connection. `announced`, when given, receives the length that a
// header with the magic announced (-1 for none), so that a refusal can say it.
// `head`, when given, is asked once the payload's first kFrameHeadBytes (or
// all of a shorter payload) are in the buffer, with the announced length:
// false refuses the frame (kFrameRefused) before the rest is read.
using FrameHeadCheck = std::function<bool(const CMessageBuffer& head, std::int64_t length)>;
inline constexpr std::size_t kFrameHeadBytes = 64;
int ReadFramedMessage(Net::ISocketStream& stream, CMessageBuffer& buffer, int retries,
                      std::int64_t* announced = nullptr, std::int64_t maxPayload = kMaxFramedPayload,
                      const FrameHeadCheck* head = nullptr);

// The payload length announced by a 12-byte header (all 64 bits; a length past
// INT64_MAX reads as INT64_MAX), or -1 without the magic.
std::int64_t ParseFrameHeader(const unsigned char* header);

} // namespace Orvel::Audio::Network
