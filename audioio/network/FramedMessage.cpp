#include "audioio/network/FramedMessage.h"

#include "platform/net/Socket.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace Orvel::Audio::Network
{

namespace
{
// Room reserved before the first chunk of a payload: a whole typical audio block.
constexpr std::size_t kInitialReserve = std::size_t{1} << 20;
} // namespace

int WriteFramedMessage(Net::ISocketStream& stream, const CMessageBuffer& buffer)
{
    if (buffer.size() > static_cast<std::size_t>(INT_MAX))
        return -1;
    const int count = static_cast<int>(buffer.size());
    // The header goes out with the first chunk in one write: a header alone
    // reaches the receiver as a segment of its own and wakes its readers for a
    // message they cannot read yet (and costs the sender a wait and a send more).
    unsigned char first[kFrameHeaderSize + kFrameChunk];
    std::memcpy(first, kFrameMagic, 4);
    // Sign-extended from the 32-bit count; the count is never negative here.
    const std::uint64_t length = static_cast<std::uint64_t>(static_cast<std::int64_t>(count));
    for (int i = 0; i < 8; ++i)
        first[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    const std::size_t firstChunk = std::min(kFrameChunk, buffer.size());
    if (firstChunk > 0)
        std::memcpy(first + kFrameHeaderSize, buffer.data(), firstChunk);
    const std::size_t firstTotal = kFrameHeaderSize + firstChunk;
    for (std::size_t sent = 0; sent < firstTotal;)
    {
        const long written = stream.Write(first + sent, firstTotal - sent);
        if (written <= 0)
            return -1;
        sent += static_cast<std::size_t>(written);
    }
    std::size_t done = firstChunk;
    while (done < buffer.size())
    {
        const std::size_t chunk = std::min(kFrameChunk, buffer.size() - done);
        const long written = stream.Write(buffer.data() + done, chunk);
        if (written <= 0)
            return -1;
        done += static_cast<std::size_t>(written);
    }
    return count;
}

std::int64_t ParseFrameHeader(const unsigned char* header)
{
    if (std::memcmp(header, kFrameMagic, 4) != 0)
        return -1;
    std::uint64_t length = 0;
    for (int i = 0; i < 8; ++i)
        length |= static_cast<std::uint64_t>(header[4 + i]) << (8 * i);
    return static_cast<std::int64_t>(std::min<std::uint64_t>(length, INT64_MAX));
}

int ReadFramedMessage(Net::ISocketStream& stream, CMessageBuffer& buffer, int retries,
                      std::int64_t* announced, std::int64_t maxPayload, const FrameHeadCheck* head)
{
    buffer.clear();
    if (announced != nullptr)
        *announced = -1;
    unsigned char header[kFrameHeaderSize];
    long got = stream.Read(header, kFrameHeaderSize);
    if (got <= 0)
        return -1;
    // The frame's time runs from its first bytes: the header's floor, then its whole length's.
    const auto start = std::chrono::steady_clock::now();
    const auto late = [&start](std::int64_t length)
    { return std::chrono::steady_clock::now() > start + std::chrono::milliseconds(FrameDeadlineMs(length)); };
    int attemptsLeft = std::max(retries, 0);
    std::size_t have = static_cast<std::size_t>(got);
    while (have < kFrameHeaderSize)
    {
        if (late(0))
            return kFrameLate;
        got = stream.Read(header + have, kFrameHeaderSize - have);
        if (got <= 0)
        {
            if (attemptsLeft-- > 0)
                continue;
            return -1;
        }
        have += static_cast<std::size_t>(got);
    }
    const std::int64_t length = ParseFrameHeader(header);
    if (announced != nullptr)
        *announced = length;
    if (length < 0 || length > std::min<std::int64_t>(maxPayload, kMaxFramedPayload))
        return kFrameRefused;
    if (length == 0)
        return 0;

    // The buffer grows with what actually arrives, not with what was announced.
    const std::size_t total = static_cast<std::size_t>(length);
    buffer.reserve(std::min(total, kInitialReserve));
    unsigned char chunk[kFrameChunk];
    while (buffer.size() < total)
    {
        const std::size_t wanted = std::min(kFrameChunk, total - buffer.size());
        got = stream.Read(chunk, wanted);
        if (got <= 0)
        {
            if (attemptsLeft-- > 0)
                continue;
            return -1;
        }
        const std::size_t before = buffer.size();
        buffer.insert(buffer.end(), chunk, chunk + std::min(static_cast<std::size_t>(got), wanted));
        const std::size_t headBytes = std::min(total, kFrameHeadBytes);
        if (head != nullptr && before < headBytes && buffer.size() >= headBytes && !(*head)(buffer, length))
            return kFrameRefused;
        if (buffer.size() < total && late(length))
            return kFrameLate;
    }
    return static_cast<int>(length);
}

} // namespace Orvel::Audio::Network
