// What a sender's messages may cost the TCP audio server, on loopback: MIDI
// dated ahead is held only within what the receiver can still play and a read
// looks only at its own block's events; a flat form of tiny entries, a long
// value name or a long text costs no more than its frame; and what a
// connection's blocks needed is given back when it ends. Memory is counted, not
// timed: the heap's live bytes after each case, and the peak resident size
// (reset before it) while it is served.

#include "audioio/network/FramedMessage.h"
#include "audioio/network/NetworkLimits.h"
#include "platform/net/Socket.h"
#include "tests/audioio/network/PacedLines.h"
#include "tests/audioio/network/ServerTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's allocator (malloc's own counts are not kept under it): the bytes its
// live allocations hold.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Named, so that its helpers meet no other file's of the folder in a unity batch.
namespace ServerPayloadTests
{

using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Testing;
using Orvel::Tests::WaitFor;
using namespace std::chrono_literals;

constexpr auto kPayloadWait = 20000ms;
constexpr std::int64_t kMemorySlack = std::int64_t{16} << 20;

// Bytes the process's heap holds for live allocations (not what it keeps free or in quarantine).
std::int64_t LiveHeapBytes()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

std::int64_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

// The peak resident size is brought down to the present one; PeakGrowth tells what it rose by since.
struct SPeakResident
{
    std::int64_t start = 0;
    SPeakResident()
    {
        std::ofstream("/proc/self/clear_refs") << "5";
        start = StatusKiB("VmRSS:") * 1024;
    }
    std::int64_t Growth() const { return StatusKiB("VmHWM:") * 1024 - start; }
};

std::size_t CountLines(const std::string& text)
{
    return Orvel::Audio::Network::Testing::CountLinesButTheWaiting(text);
}

void PutU64(CMessageBuffer& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A flat form by hand: "OvMm", the count, then each entry's name, code and bytes.
struct SFlatForm
{
    CMessageBuffer bytes{'O', 'v', 'M', 'm'};
    explicit SFlatForm(std::uint64_t count) { PutU64(bytes, count); }
    void Name(const std::string& name)
    {
        bytes.insert(bytes.end(), name.c_str(), name.c_str() + name.size() + 1);
    }
    void Text(const std::string& name, const std::string& text)
    {
        Name(name);
        bytes.push_back(6);
        PutU64(bytes, text.size() + 1);
        bytes.insert(bytes.end(), text.c_str(), text.c_str() + text.size() + 1);
    }
    void Bytes(const std::string& name, std::size_t size)
    {
        Name(name);
        bytes.push_back(7);
        PutU64(bytes, size);
        bytes.resize(bytes.size() + size);
    }
    void EmptyBytes(const std::string& name) { Bytes(name, 0); }
    void EmptyObject(const std::string& name)
    {
        Name(name);
        bytes.insert(bytes.end(), {1, 'O', 'v', 'M', 'm'});
        PutU64(bytes, 0);
    }
};

// A connection that writes and reads whole frames and nothing else (the
// test client would take a full send buffer for a lost connection and open
// another), after a Connect that was answered.
struct SRawSender
{
    Orvel::Net::SocketHandle socket = Orvel::Net::kInvalidSocket;
    std::unique_ptr<Orvel::Net::CSocketStream> stream;

    explicit SRawSender(int port)
        : socket(Orvel::Net::ConnectTcp("localhost", port, {2, 0}, true, {})),
          stream(std::make_unique<Orvel::Net::CSocketStream>(socket, Orvel::Net::STimeout{30, 0},
                                                             Orvel::Net::STimeout{30, 0}))
    {
    }
    ~SRawSender() { Close(); }
    bool Send(const CMessageBuffer& payload) { return WriteFramedMessage(*stream, payload) > 0; }
    bool Receive(CMessageBuffer& reply) { return ReadFramedMessage(*stream, reply, 0) > 0; }
    bool Connect(const char* name)
    {
        CMemDataObject connect;
        connect.WriteString("msgType", "Connect");
        connect.WriteString("client", name);
        connect.WriteInt("v", kProtocolVersion);
        CMessageBuffer reply;
        return Send(Flatten(connect)) && Receive(reply);
    }
    void Close()
    {
        Orvel::Net::CloseSocket(socket);
        socket = Orvel::Net::kInvalidSocket;
    }
};

void ExpectReceived(SServer& s, const std::string& label)
{
    Orvel::Audio::Network::Testing::ExpectReceived(s, label, kPayloadWait);
}

// Forty Stream messages of 256 frames, each with one event in its block and
// `perMessage` events `ahead` frames on; the consumer reads each block as it
// arrives. Held events never exceed the channel's room (one a ring frame),
// events out of reach are dropped with a line, and each read looks at no more
// held events than it hands over, and one past them, twice (hand, then drop).
TEST(TCPServerPayload, MIDIIsHeldOnlyWithinReachAndAReadLooksOnlyAtItsBlock)
{
    constexpr int kRing = 8192;
    const struct
    {
        const char* label;
        double ahead;
        int perMessage;
        bool dropped;
        int heldAtMost; // after a read
    } cases[] = {
        {"2^31 frames ahead", 2147483648.0, 1000, true, 0},
        {"just past the block and the ring", 256.0 + kRing, 1000, true, 0},
        {"within the ring", 4000.0, 100, false, 40 * 100},
        {"within the ring, more than it has room for", 4000.0, 1000, true, kRing},
    };
    for (const auto& c : cases)
    {
        SServer s(48000.0);
        CNetworkAudioChannel& channel = *s.server.GetChannel();
        STestSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("MIDI"));
        ASSERT_NE(sender.Receive(), nullptr) << c.label;
        std::vector<double> times(static_cast<std::size_t>(c.perMessage), c.ahead);
        times.push_back(10.0);

        testing::internal::CaptureStderr();
        int heldMost = 0;
        std::int64_t handed = 0;
        for (int k = 0; k < 40; ++k)
        {
            ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 48000.0, times, false, k * 256))) << c.label;
            ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() >= (k + 1) * 256; }, kPayloadWait))
                << c.label << ": block " << k;
            CBufferMIDITarget played;
            SNetworkIOBlock read;
            read.frames = 256;
            read.midiOutput = &played;
            const std::int64_t touchedBefore = channel.GetMIDIEventsTouched();
            channel.Read(read, false);
            const std::int64_t touched = channel.GetMIDIEventsTouched() - touchedBefore;
            EXPECT_GE(played.GetCount(), 1) << c.label << ": the block's own event, block " << k;
            // Hand and drop each look one past the block's events; the first read's start drops once more.
            EXPECT_LE(touched, 2 * (played.GetCount() + 1) + 1) << c.label << ": block " << k;
            handed += played.GetCount();
            heldMost = std::max(heldMost, channel.GetHeldMIDIEvents());
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_LE(heldMost, c.heldAtMost) << c.label;
        EXPECT_EQ(channel.GetDroppedMIDIEvents() > 0, c.dropped) << c.label;
        EXPECT_EQ(said.find("MIDI events dropped") != std::string::npos, c.dropped) << c.label << "\n"
                                                                                    << said;
        EXPECT_GE(handed, 40) << c.label;
    }
}

// The delays a sender states are held to what the receiver can use, so that
// the latency it reports stays within them too: each case is one Stream.
TEST(TCPServerPayload, StatedDelaysAreBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* label;
        double stated; // every one of "dly", "cdly", "xdly" and "clko"
        double delay;  // each delay as taken ("dly" is a round trip: half of it)
        double offset; // the clock offset as taken
    } cases[] = {
        {"2^31 ms", 2147483648.0, kMaxStatedDelayMs, kMaxStatedDelayMs},
        {"-2^31 ms", -2147483648.0, 0.0, -kMaxStatedDelayMs},
        {"infinity", std::numeric_limits<double>::infinity(), kMaxStatedDelayMs, kMaxStatedDelayMs},
        {"not a number", nan, 0.0, 0.0},
        {"12.5 ms", 12.5, 12.5, 12.5},
    };
    SServer s(48000.0);
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    SRawSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Delays"));
    for (const auto& c : cases)
    {
        CMemDataObject message = StreamMessage(2, 256, 48000.0, {});
        for (const char* key : {"dly", "cdly", "xdly", "clko"})
            message.WriteDouble(key, c.stated);
        const std::int64_t written = channel.GetWrittenFrames();
        ASSERT_TRUE(sender.Send(Flatten(message))) << c.label;
        ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() > written; }, kPayloadWait)) << c.label;
        SNetworkIOBlock read; // playing, so that the latency counts the network's part
        read.frames = 256;
        channel.Read(read, false);
        EXPECT_EQ(s.server.GetNetworkDelay(), c.delay * 0.5) << c.label;
        EXPECT_EQ(s.server.GetSenderLatency(), c.delay) << c.label;
        EXPECT_EQ(s.server.GetExtraDelay(), c.delay) << c.label;
        EXPECT_EQ(s.server.GetClockOffset(), c.offset) << c.label;
        const double latency =
            channel.GetLatency(s.server.GetSenderLatency() + s.server.GetNetworkDelay(), false);
        // Both delays at their bound, and the ring, in samples.
        EXPECT_LE(latency, 1.5 * kMaxStatedDelayMs * 0.001 * 48000.0 + 8192) << c.label;
        EXPECT_GE(latency, c.delay * 1.5 * 0.001 * 48000.0 - 256) << c.label << ": the network's part counts";
    }
}

// Frames of tiny entries or a long value name, each refused with one line
// before their entries are stored: after a Stream of the same size has grown
// the frame buffer, the peak resident size rises by less than 16 MB while
// the frame is served, the heap comes back to within 16 MB, and a valid
// sender follows. (Only a Stream may be that large: a Connect of as many
// values is refused from its size alone.)
TEST(TCPServerPayload, AFlatFormBeyondItsEntriesIsRefusedBeforeItCostsMoreThanItsFrame)
{
    // Names of three bytes, each its own (a name met again would take back the storage of the first).
    const auto streamWith = [](std::uint64_t extra, void (SFlatForm::*add)(const std::string&))
    {
        SFlatForm form(extra + 1);
        form.Text("msgType", "Stream");
        for (std::uint64_t i = 0; i < extra; ++i)
            (form.*add)({static_cast<char>(1 + i % 255), static_cast<char>(1 + i / 255 % 255),
                         static_cast<char>(1 + i / 65025)});
        return form.bytes;
    };
    SFlatForm longName(2);
    longName.Text("msgType", "Stream");
    longName.EmptyBytes(std::string(1 << 20, 'k'));
    SFlatForm connect(2003);
    connect.Text("msgType", "Connect");
    connect.Text("client", "Many");
    for (int i = 0; i < 2001; ++i)
        connect.EmptyBytes("e" + std::to_string(i));

    const struct
    {
        const char* label;
        CMessageBuffer payload;
        const char* said;
    } cases[] = {
        {"1.49 M empty values", streamWith(1490000, &SFlatForm::EmptyBytes),
         "a message of more than 1024 values"},
        {"1.14 M empty nested objects", streamWith(1140000, &SFlatForm::EmptyObject),
         "a message of more than 1024 values"},
        {"a Connect of 2003 values", connect.bytes, "a Connect of "},
        {"a value name of 1 MiB", longName.bytes, "a value name longer than 64 bytes"},
    };
    SServer s(48000.0);
    s.server.SetLineInterval(0); // each case's line is read
    ExpectReceived(s, "the first sender");
    for (const auto& c : cases)
    {
        const std::int64_t liveBefore = LiveHeapBytes();
        CMemDataObject primer = StreamMessage(2, 256, 48000.0, {});
        primer.WriteString("pad", std::string(c.payload.size(), 'p').c_str());
        CMessageBuffer primerFrame = Flatten(primer);
        primer.Clear();
        SRawSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("Tiny")) << c.label;
        CMessageBuffer reply;
        const std::int64_t written = s.server.GetChannel()->GetWrittenFrames();
        ASSERT_TRUE(sender.Send(primerFrame)) << c.label;
        ASSERT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetWrittenFrames() > written; }, kPayloadWait))
            << c.label << ": the Stream of the frame's size";
        CMessageBuffer().swap(primerFrame);
        testing::internal::CaptureStderr();
        const SPeakResident peak;
        ASSERT_TRUE(sender.Send(c.payload)) << c.label;
        EXPECT_FALSE(sender.Receive(reply)) << c.label << ": answered";
        const std::int64_t peakGrowth = peak.Growth();
        sender.Close();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(said), 1u) << c.label << "\n" << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.label << "\n" << said;
        EXPECT_LE(peakGrowth, kMemorySlack) << c.label;

        ExpectReceived(s, c.label);
        EXPECT_LE(LiveHeapBytes() - liveBefore, kMemorySlack) << c.label;
    }
}

// Ten Streams whose client name is 10 MB: the name is cut as the message is
// read, so that once the first has grown the frame buffer the other nine
// raise the peak resident size by less than 16 MB, and nothing is left after.
TEST(TCPServerPayload, ALongNameCostsNoMoreThanItsFrame)
{
    SServer s(48000.0);
    ExpectReceived(s, "the first sender");
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    CMemDataObject message = StreamMessage(2, 256, 48000.0, {});
    message.WriteString("client", std::string(10 << 20, 'n').c_str());
    const CMessageBuffer frame = Flatten(message);
    message.Clear();

    const std::int64_t liveBefore = LiveHeapBytes();
    {
        SRawSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("Long"));
        std::unique_ptr<SPeakResident> peak;
        for (int i = 0; i < 10; ++i)
        {
            const std::int64_t written = channel.GetWrittenFrames();
            ASSERT_TRUE(sender.Send(frame)) << i;
            ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() > written; }, kPayloadWait)) << i;
            if (i == 0)
                peak = std::make_unique<SPeakResident>();
        }
        EXPECT_LE(peak->Growth(), kMemorySlack);
        EXPECT_EQ(channel.GetClientName(), std::string(kMaxNetworkNameBytes, 'n'));
    }
    ExpectReceived(s, "ten long names");
    EXPECT_LE(LiveHeapBytes() - liveBefore, kMemorySlack);
}

// The largest block at 32 channels, resampled to the largest output, held
// while its sender streams, is given back when the sender leaves.
TEST(TCPServerPayload, WhatAConnectionsBlocksNeededIsGivenBackWhenItEnds)
{
    SServer s(48000.0, 32);
    ExpectReceived(s, "the first sender");
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    const std::int64_t liveBefore = LiveHeapBytes();
    CMessageBuffer frame = Flatten(StreamMessage(32, kMaxNetworkBlockFrames, 24000.0, {10.0, 20.0}));
    {
        SRawSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("Large"));
        const std::int64_t written = channel.GetWrittenFrames();
        ASSERT_TRUE(sender.Send(frame));
        ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() > written; }, kPayloadWait));
        EXPECT_GT(LiveHeapBytes() - liveBefore, 2 * kMemorySlack) << "the large block's buffers are held";
    }
    CMessageBuffer().swap(frame);
    EXPECT_TRUE(WaitFor([&] { return LiveHeapBytes() - liveBefore <= kMemorySlack; }, kPayloadWait))
        << "still held after the sender left: " << LiveHeapBytes() - liveBefore << " bytes";
    ExpectReceived(s, "a large block");
}

} // namespace ServerPayloadTests
