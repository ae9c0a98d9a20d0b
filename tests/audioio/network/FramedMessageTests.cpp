/*
 * Checks a framing of twelve header bytes, four of magic and a 64-bit length with the low byte
 * first, followed by the payload. Messages go through a socket pair, with one end writing and the
 * other reading, or are built by hand to present headers the writer would not send. A recording
 * stream takes the socket's place where the size of the single writes matters. Reading and writing
 * return the payload size on success; a reader answers kFrameRefused to a header it rejects and -1
 * to input that ends early.
 */
#include "audioio/network/FramedMessage.h"

#include "NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using Orvel::Audio::Network::Test::SSocketPair;

// Builds the header without the code under test, so an error there cannot cancel itself out. The
// magic needs at least four characters, as four are copied.
std::vector<unsigned char> Header(std::uint64_t length, const char* magic = "Ovcp")
{
    std::vector<unsigned char> header(12);
    std::memcpy(header.data(), magic, 4);
    // Shifting fixes the byte order whatever the host uses: a length of 258 gives 2, 1 and six
    // zeros.
    for (int i = 0; i < 8; ++i)
        header[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    return header;
}

TEST(FramedMessage, PingReplyIsFourteenBytes)
{
    SSocketPair pair;
    auto out = pair.Stream(0);
    const CMessageBuffer ok = {'O', 'k'};
    EXPECT_EQ(WriteFramedMessage(out, ok), 2);

    unsigned char wire[32] = {};
    // Reads the raw bytes instead of using the reader; the 32-byte buffer has room to show surplus
    // bytes.
    const ssize_t got = recv(pair.ends[1], wire, sizeof wire, 0);
    ASSERT_EQ(got, 14);
    const unsigned char expected[14] = {'O', 'v', 'c', 'p', 2, 0, 0, 0, 0, 0, 0, 0, 'O', 'k'};
    EXPECT_EQ(std::memcmp(wire, expected, 14), 0);
}

TEST(FramedMessage, RoundTripsAcrossChunksAndReusesTheBuffer)
{
    SSocketPair pair;
    auto out = pair.Stream(0);
    auto in = pair.Stream(1);
    CMessageBuffer payload(10000);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i * 7);
    // Starts with stale bytes, and the second round starts with a full buffer, so the reader must
    // replace the contents and not append.
    CMessageBuffer received = {1, 2, 3};
    for (int round = 0; round < 2; ++round)
    {
        // The write completes before the read starts on the same thread, so the socket has to hold
        // all 10012 bytes meanwhile.
        EXPECT_EQ(WriteFramedMessage(out, payload), 10000);
        EXPECT_EQ(ReadFramedMessage(in, received, 1), 10000);
        EXPECT_EQ(received, payload);
    }
}

TEST(FramedMessage, EmptyPayloadIsHeaderOnly)
{
    SSocketPair pair;
    auto out = pair.Stream(0);
    auto in = pair.Stream(1);
    EXPECT_EQ(WriteFramedMessage(out, {}), 0);
    EXPECT_EQ(pair.Pending(), 12);
    CMessageBuffer received = {9};
    EXPECT_EQ(ReadFramedMessage(in, received, 1), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(pair.Pending(), 0);
}

// Headers as they arrive: what the reader answers and how much of the input it leaves unread.
TEST(FramedMessage, HeaderCases)
{
    struct SCase
    {
        const char* name;
        std::vector<unsigned char> wire;
        int result;
        // Payload bytes still in the socket afterwards; 3 means that just the header was consumed.
        long left;
    };
    // The low half is 3 and three bytes follow, so a reader that cut the length to 32 bits would
    // wrongly succeed.
    std::vector<unsigned char> highBits = Header((std::uint64_t{0xABCD} << 32) | 3);
    highBits.insert(highBits.end(), {'a', 'b', 'c'});
    std::vector<unsigned char> wrongMagic = Header(3, "Ovcq");
    wrongMagic.insert(wrongMagic.end(), {'a', 'b', 'c'});
    std::vector<unsigned char> overCap = Header(std::uint64_t{kMaxFramedPayload} + 1);
    overCap.insert(overCap.end(), {'a', 'b', 'c'});
    std::vector<unsigned char> hugeAnnounced = Header(0xFFFFFFFFu);
    std::vector<unsigned char> truncated = Header(100);
    truncated.insert(truncated.end(), {'a', 'b'});
    const SCase cases[] = {
        {"a length with any of its high 32 bits set is refused, not read as its low bits", highBits, kFrameRefused,
         3},
        {"a wrong magic breaks the connection; nothing is read past the header", wrongMagic, kFrameRefused, 3},
        {"a length above the cap breaks the connection before any allocation", overCap, kFrameRefused, 3},
        {"4 GiB announced is refused, not allocated", hugeAnnounced, kFrameRefused, 0},
        {"a short header", {'O', 'v', 'c'}, -1, 0},
        {"a payload cut short", truncated, -1, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSocketPair pair;
        pair.SendRaw(c.wire.data(), c.wire.size());
        shutdown(pair.ends[0], SHUT_WR); // the peer stops sending: short reads end at once
        auto in = pair.Stream(1);
        CMessageBuffer received;
        EXPECT_EQ(ReadFramedMessage(in, received, 1), c.result);
        EXPECT_EQ(pair.Pending(), c.left);
        // The truncated case announces 100 bytes, the largest buffer a case may need; a refused
        // length must not have grown it.
        EXPECT_LE(received.capacity(), std::size_t{100});
    }
}

TEST(FramedMessage, HeaderParsing)
{
    EXPECT_EQ(ParseFrameHeader(Header(0x12345678).data()), 0x12345678);
    EXPECT_EQ(ParseFrameHeader(Header((std::uint64_t{1} << 32) + 10).data()), (std::int64_t{1} << 32) + 10);
    // As a signed number this length would be negative and could pass for an error, so it is
    // clamped; -1 stays the answer to a wrong magic.
    EXPECT_EQ(ParseFrameHeader(Header(0xFFFFFFFF00000000ull).data()), INT64_MAX);
    EXPECT_EQ(ParseFrameHeader(Header(5, "OVCP").data()), -1);
}

// A stream that takes at most `limit` bytes per write and records each write.
class CShortWriteStream : public Orvel::Net::ISocketStream
{
public:
    explicit CShortWriteStream(std::size_t limit) : m_limit(limit) {}
    long Read(void*, std::size_t) override { return -1; }
    long Write(const void* bytes, std::size_t count) override
    {
        const std::size_t taken = std::min(count, m_limit);
        const auto* from = static_cast<const unsigned char*>(bytes);
        wire.insert(wire.end(), from, from + taken);
        // Records what was taken, not what was offered: 20 bytes at a limit of 7 count as 7, and
        // the caller must offer the rest again.
        writes.push_back(taken);
        return static_cast<long>(taken);
    }
    std::vector<unsigned char> wire;
    std::vector<std::size_t> writes;

private:
    std::size_t m_limit;
};

// The header leaves in one write with the first chunk, writes that take less
// than offered are carried on, and the wire holds the header and the payload
// whatever the writes took.
TEST(FramedMessage, HeaderGoesWithTheFirstChunkAndShortWritesAreCarriedOn)
{
    // The sizes lie on both sides of the chunk boundary; limits of 1 and 7 split even the header,
    // while the largest takes whatever is offered.
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kFrameChunk, kFrameChunk + 1, std::size_t{10000}})
        for (const std::size_t limit : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20})
        {
            SCOPED_TRACE(::testing::Message() << size << " bytes, " << limit << " per write");
            CMessageBuffer payload(size);
            for (std::size_t i = 0; i < size; ++i)
                payload[i] = static_cast<unsigned char>(i * 13 + 1);
            CShortWriteStream out(limit);
            EXPECT_EQ(WriteFramedMessage(out, payload), static_cast<int>(size));
            std::vector<unsigned char> expected = Header(size);
            expected.insert(expected.end(), payload.begin(), payload.end());
            EXPECT_EQ(out.wire, expected);
            ASSERT_FALSE(out.writes.empty());
            // Only a stream that can take header and full chunk together shows the writer's own
            // division; smaller limits would just show themselves.
            if (limit > kFrameHeaderSize + kFrameChunk)
            {
                // An empty payload gives a first write of the header alone; one byte over a chunk
                // leaves that byte for a later write.
                EXPECT_EQ(out.writes[0], kFrameHeaderSize + std::min(size, kFrameChunk));
                for (std::size_t i = 1; i < out.writes.size(); ++i)
                    EXPECT_LE(out.writes[i], kFrameChunk);
            }
        }
}

} // namespace
