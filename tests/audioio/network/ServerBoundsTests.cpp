// The TCP audio server against hostile senders on loopback: a message whose
// sizes are beyond what the receiver takes closes its connection with one line
// and allocates nothing for it, a frame that drips in is cut off so that a
// waiting sender is answered, anything thrown while a message is served ends
// only that connection, and the buffers sized for a large block come back
// down. After each, a valid sender is received.

#include "audioio/network/FramedMessage.h"
#include "audioio/network/NetworkLimits.h"
#include "core/base/Command.h"
#include "platform/net/Socket.h"
#include "tests/audioio/network/PacedLines.h"
#include "tests/audioio/network/ServerTestSupport.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Testing;
using Orvel::Tests::WaitFor;
using namespace std::chrono_literals;

constexpr auto kBoundsWait = 10000ms;

// The process's resident memory in bytes.
std::int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

std::size_t CountLines(const std::string& text)
{
    return Orvel::Audio::Network::Testing::CountLinesButTheWaiting(text);
}

// An interleaved audio record written value by value, as a hostile sender
// would: whatever counts it states, it holds no samples.
struct SRecord : Orvel::Serialization::ISerializable
{
    int channels = 2;
    std::int64_t frames = 256;
    double rate = 48000.0;
    std::int64_t length = -1; // the interleaved block: channels x frames when -1
    int stride = -1;          // each channel's: the channel count when -1
    int offsetStep = 1;       // channel c starts at c x this
    int listed = -1;          // channels whose values are written: all when -1

    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        out.WriteInt("channelsCount", channels);
        out.WriteInt64("samplesCount", frames);
        out.WriteDouble("sampleRate", rate);
        out.WriteBool("interleaved", true);
        out.WriteBool("silent", true);
        out.WriteInt64("interleavedDataLength", length >= 0 ? length : channels * frames);
        for (int c = 0; c < (listed >= 0 ? listed : channels); ++c)
        {
            const std::string name = "audioChannel" + std::to_string(c);
            out.WriteBool((name + "Silent").c_str(), true);
            out.WriteInt((name + "Increment").c_str(), stride >= 0 ? stride : channels);
            out.WriteInt((name + "Offset").c_str(), c * offsetStep);
        }
        return true;
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return false; }
};

CMemDataObject StreamOf(const SRecord& record)
{
    CMemDataObject message;
    message.WriteString("msgType", "Stream");
    message.WriteObject("audio", record);
    return message;
}

// A MIDI record that states `count` events and holds one.
struct SMIDICount : Orvel::Serialization::ISerializable
{
    int count = 0;
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        const unsigned char event[kMIDIEventRecordSize] = {0x90, 60, 100};
        out.WriteInt("count", count);
        out.WriteData("events", event, sizeof event);
        return true;
    }
    bool DeSerialize(const Orvel::Serialization::IReadDataStream&) override { return false; }
};

// The payload after a header that announces `announced` bytes.
CMessageBuffer Framed(const CMessageBuffer& payload, std::uint64_t announced)
{
    CMessageBuffer wire(kFrameMagic, kFrameMagic + 4);
    for (int i = 0; i < 8; ++i)
        wire.push_back(static_cast<unsigned char>(announced >> (8 * i)));
    wire.insert(wire.end(), payload.begin(), payload.end());
    return wire;
}

// A raw connection whose Connect was answered, so that what follows is served
// as a sender's; kInvalidSocket when it was not.
Orvel::Net::SocketHandle ConnectedSender(int port)
{
    const Orvel::Net::SocketHandle raw = Orvel::Net::ConnectTcp("localhost", port, {2, 0}, true, {});
    if (raw == Orvel::Net::kInvalidSocket)
        return raw;
    Orvel::Net::CSocketStream stream(raw, {2, 0}, {2, 0});
    CMemDataObject connect;
    connect.WriteString("msgType", "Connect");
    connect.WriteString("client", "Hostile");
    connect.WriteInt("v", kProtocolVersion);
    CMessageBuffer reply;
    if (WriteFramedMessage(stream, Flatten(connect)) <= 0 || ReadFramedMessage(stream, reply, 1) <= 0)
    {
        Orvel::Net::CloseSocket(raw);
        return Orvel::Net::kInvalidSocket;
    }
    return raw;
}

void ExpectReceived(SServer& s, const std::string& label)
{
    Orvel::Audio::Network::Testing::ExpectReceived(s, label, kBoundsWait);
}

TEST(TCPServerBounds, MessagesBeyondTheBoundsCloseTheirConnectionWithOneLineAndTheNextSenderIsReceived)
{
    SServer s(48000.0);
    s.server.SetLineInterval(0); // each case's line is read
    const std::int64_t residentBefore = ResidentBytes();
    const std::size_t heldBefore = s.server.GetHeldBlockBytes();

    SRecord manyChannels;
    manyChannels.channels = 5000;
    manyChannels.listed = 2;
    SRecord manyValues; // 15,000 channel values: beyond any message before a count is checked
    manyValues.channels = 5000;
    SRecord longBlock;
    longBlock.channels = 32;
    longBlock.frames = std::int64_t{1} << 21;
    longBlock.rate = 24000.0;
    SRecord fewFramesTooLongHere; // within the frames, but beyond them once resampled
    fewFramesTooLongHere.frames = kMaxNetworkBlockFrames;
    fewFramesTooLongHere.rate = 8000.0;
    SRecord hugeBlock;
    hugeBlock.length = std::int64_t{1} << 26;
    SRecord farStride;
    farStride.stride = 1 << 20;
    CMemDataObject midi = StreamOf(SRecord{});
    SMIDICount billion;
    billion.count = 1000000000;
    midi.WriteObject("midi", billion);
    CMemDataObject wavpack = StreamMessage(2, 256, 1.0, {}, true);
    // A Connect and a Ping as long as a Stream may be: refused from their first values.
    CMemDataObject longConnect;
    longConnect.WriteString("msgType", "Connect");
    longConnect.WriteString("client", std::string(1 << 20, 'c').c_str());
    CMemDataObject longPing;
    longPing.WriteString("msgType", "Ping");
    longPing.WriteData("pad", std::vector<unsigned char>(1 << 20).data(), std::size_t{1} << 20);

    const std::string overCap =
        "a frame of " + std::to_string(std::uint64_t{kMaxFramedPayload} + 1) + " bytes";
    const auto whole = [](const CMemDataObject& message)
    {
        const CMessageBuffer payload = Flatten(message);
        return Framed(payload, payload.size());
    };
    const auto headOnly = [&whole](const CMemDataObject& message)
    {
        CMessageBuffer wire = whole(message);
        wire.resize(kFrameHeaderSize + kFrameChunk);
        return wire;
    };
    const struct
    {
        const char* label;
        CMessageBuffer wire;
        const char* said; // in the line, beside the sender and the port
    } cases[] = {
        {"a rate of 0.001 Hz", whole(StreamMessage(2, 256, 0.001, {})), "a sample rate of 0.001 Hz"},
        {"a rate of 1 Hz", whole(StreamMessage(2, 256, 1.0, {})), "a sample rate of 1 Hz"},
        {"a WavPack block at 1 Hz", whole(wavpack), "a WavPack block: a sample rate of 1 Hz"},
        {"5000 channels", whole(StreamOf(manyChannels)), "a block of 5000 channels"},
        {"the values of 5000 channels", whole(StreamOf(manyValues)), "a message of more than 1024 values"},
        {"32 x 2^21 frames", whole(StreamOf(longBlock)), "a block of 2097152 frames"},
        {"a block that resamples beyond the bound", whole(StreamOf(fewFramesTooLongHere)),
         "a block of 131072 frames at 8000 Hz"},
        {"an interleaved block of 2^26 floats", whole(StreamOf(hugeBlock)),
         "an audio block of 67108864 floats"},
        {"a stride of 2^20", whole(StreamOf(farStride)), "with a stride of 1048576"},
        {"a billion MIDI events", whole(midi), "1000000000 MIDI events in one block"},
        {"a frame longer than any message", Framed({}, std::uint64_t{kMaxFramedPayload} + 1),
         overCap.c_str()},
        {"a frame of 2^32 + 10 bytes", Framed(CMessageBuffer(10), (std::uint64_t{1} << 32) + 10),
         "a frame of 4294967306 bytes"},
        {"a Connect of a MiB", whole(longConnect), "a Connect of 1048"},
        // Only its first chunk is sent: it is refused from it, not waited for until its deadline.
        {"a Ping of a MiB, its first chunk sent", headOnly(longPing), "a Ping of 1048"},
    };
    for (const auto& c : cases)
    {
        const CMessageBuffer& wire = c.wire;
        testing::internal::CaptureStderr();
        const Orvel::Net::SocketHandle raw = ConnectedSender(s.Port());
        ASSERT_NE(raw, Orvel::Net::kInvalidSocket) << c.label;
        Orvel::Net::CSocketStream stream(raw, {2, 0}, {2, 0});
        for (std::size_t sent = 0; sent < wire.size();)
        {
            const long written = stream.Write(wire.data() + sent, wire.size() - sent);
            if (written <= 0)
                break;
            sent += static_cast<std::size_t>(written);
        }
        char rest[64];
        long got = 1;
        WaitFor([&] { return (got = stream.Read(rest, sizeof rest)) <= 0; }, kBoundsWait);
        EXPECT_LE(got, 0) << c.label << ": the connection stays open";
        Orvel::Net::CloseSocket(raw);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(said), 1u) << c.label << "\n" << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.label << "\n" << said;
        EXPECT_NE(said.find("127.0.0.1:"), std::string::npos) << c.label << ": the sender is named\n" << said;
        EXPECT_NE(said.find("port " + std::to_string(s.Port())), std::string::npos) << said;
        EXPECT_NE(said.find("the connection was closed"), std::string::npos) << said;

        ExpectReceived(s, c.label);
        // Nothing sized for the refused message is held; a 256-frame block needs a few kB.
        EXPECT_LT(s.server.GetHeldBlockBytes(), heldBefore + (std::size_t{1} << 20)) << c.label;
    }
    // Generous for the allocator and a sanitizer's own pools: the cases asked for gigabytes.
    EXPECT_LT(ResidentBytes() - residentBefore, std::int64_t{64} << 20);
}

// The buffers a large block needed shrink once blocks need much less, and go when the sender leaves.
TEST(TCPServerBounds, TheBuffersOfALargeBlockComeBackDown)
{
    SServer s(48000.0);
    STestSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Large"));
    ASSERT_NE(sender.Receive(), nullptr);
    CNetworkAudioChannel& channel = *s.server.GetChannel();

    // The largest block taken, resampled to the largest output: 2 x 1 MiB in, 2 x 2 MiB out.
    ASSERT_TRUE(sender.Send(StreamMessage(2, kMaxNetworkBlockFrames, 24000.0, {})));
    ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() > 0; }, kBoundsWait));
    const std::size_t large = s.server.GetHeldBlockBytes();
    EXPECT_GT(large, std::size_t{4} << 20) << "the large block's buffers are counted";

    const std::int64_t written = channel.GetWrittenFrames();
    ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 24000.0, {})));
    ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() > written; }, kBoundsWait));
    const std::size_t small = s.server.GetHeldBlockBytes();
    EXPECT_LT(small, std::size_t{512} << 10) << "held after a small block: " << small << " of " << large;

    sender.client.Close();
    EXPECT_TRUE(WaitFor([&] { return s.server.GetHeldBlockBytes() < (std::size_t{64} << 10); }, kBoundsWait))
        << "held after the sender left: " << s.server.GetHeldBlockBytes();
    ExpectReceived(s, "a large block");
}

// A frame that comes a byte at a time is cut off at its deadline: the sender waiting behind it is answered.
TEST(TCPServerBounds, ADrippingFrameIsCutOffAndTheWaitingSenderIsAnswered)
{
    SServer s(48000.0);
    s.server.SetLineInterval(0); // each line is read
    testing::internal::CaptureStderr();
    const Orvel::Net::SocketHandle raw = ConnectedSender(s.Port());
    ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
    std::atomic<bool> answered = false;
    std::thread drip(
        [&]
        {
            Orvel::Net::CSocketStream stream(raw, {0, 200000}, {1, 0});
            const CMessageBuffer header = Framed({}, 4096);
            stream.Write(header.data(), header.size());
            // Far longer than any deadline of a 4 KiB frame, unless the server closes first.
            for (int i = 0; i < 300 && !answered.load(); ++i)
            {
                const unsigned char byte = 0;
                if (stream.Write(&byte, 1) <= 0)
                    return;
                std::this_thread::sleep_for(100ms);
            }
        });
    STestSender waiting(s.Port());
    // One read that waits for as long as the dripper could hold the server (a read that
    // times out would close the waiting sender's connection).
    waiting.client.SetReadTimeout({30, 0});
    ASSERT_TRUE(waiting.Connect("Waiting"));
    const std::unique_ptr<CMemDataObject> reply = waiting.Receive();
    answered.store(true);
    drip.join();
    // Closed by the server: the dripper's read ends without an answer.
    char probe = 0;
    Orvel::Net::CSocketStream dripped(raw, {2, 0}, {2, 0});
    const long closed = dripped.Read(&probe, 1);
    Orvel::Net::CloseSocket(raw);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(reply, nullptr) << said;
    EXPECT_EQ(closed, 0) << "the dripper's connection was not closed";
    EXPECT_EQ(Text(*reply, "server"), "Rack");
    EXPECT_EQ(CountLines(said), 1u) << said;
    EXPECT_NE(said.find("a frame too slowly"), std::string::npos) << said;
}

// A reset callback that throws (here: memory that could not be had) ends the connection it
// was serving with a line; the thread goes on and serves the next sender.
TEST(TCPServerBounds, WhatIsThrownWhileAMessageIsServedEndsOnlyItsConnection)
{
    struct CThrowOnce : Orvel::Core::ICommand
    {
        std::atomic<int> calls = 0;
        void Execute() override
        {
            if (calls++ == 0)
                throw std::bad_alloc();
        }
    } command;
    SServer s(48000.0);
    s.server.GetChannel()->SetResetCallback(&command);
    testing::internal::CaptureStderr();
    {
        STestSender first(s.Port());
        ASSERT_TRUE(first.Connect("First"));
        EXPECT_EQ(first.Receive(), nullptr) << "answered a Connect whose serving failed";
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(said), 1u) << said;
    EXPECT_NE(said.find("a message that needed more memory than there is; the connection was closed"),
              std::string::npos)
        << said;
    ExpectReceived(s, "a throwing callback");
}

// A thrown handler of the plain server ends its connection, not the listening thread.
TEST(TCPServerBounds, APlainServersThrowingHandlerEndsOnlyItsConnection)
{
    CLightTCPServer server;
    std::atomic<int> served = 0;
    server.SetStreamHandler(
        [&](Orvel::Net::ISocketStream&) -> bool
        {
            if (served++ == 0)
                throw std::runtime_error("handler failed");
            return false;
        });
    server.ExchangeKeepRunning(true);
    std::thread thread([&] { server.Listen("localhost", 0, 0); });
    ASSERT_TRUE(WaitFor([&] { return server.GetBoundPort() > 0; }, kBoundsWait));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i)
    {
        const Orvel::Net::SocketHandle raw =
            Orvel::Net::ConnectTcp("localhost", server.GetBoundPort(), {2, 0}, true, {});
        ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
        // A whole header (of no frame): the server serves a connection once its first message can be judged.
        const char header[kFrameHeaderSize] = {'x'};
        send(raw, header, sizeof header, MSG_NOSIGNAL);
        const int before = i + 1;
        EXPECT_TRUE(WaitFor([&] { return served.load() >= before; }, kBoundsWait));
        Orvel::Net::CloseSocket(raw);
    }
    server.Stop();
    thread.join();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(served.load(), 2) << "the second connection was served after the throw";
    EXPECT_NE(said.find("failed (handler failed); the connection was closed"), std::string::npos) << said;
}

// Names longer than the bound are cut, at a character boundary, and the stream goes on.
TEST(TCPServerBounds, LongNamesAreCutAndTheStreamGoesOn)
{
    SServer s(48000.0);
    STestSender sender(s.Port());
    CMemDataObject connect;
    connect.WriteString("msgType", "Connect");
    connect.WriteString("client", std::string(kMaxControlFramePayload / 2, 'c').c_str());
    connect.WriteInt("v", kProtocolVersion);
    ASSERT_TRUE(sender.Send(connect));
    ASSERT_NE(sender.Receive(), nullptr);
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    // Sizes first: a failure should not print a megabyte.
    EXPECT_EQ(channel.GetClientName().size(), kMaxNetworkNameBytes);
    EXPECT_EQ(channel.GetClientName().find_first_not_of('c'), std::string::npos);

    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "\xC3\xA9"; // two bytes each: 255 would split one
    CMemDataObject stream = StreamMessage(2, 256, 48000.0, {});
    stream.WriteString("chName0", accented.c_str());
    stream.WriteString("chName1", std::string(1 << 20, 'n').c_str());
    ASSERT_TRUE(sender.Send(stream));
    ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() >= 256; }, kBoundsWait));
    EXPECT_EQ(channel.GetChannelName(0), accented.substr(0, kMaxNetworkNameBytes - 1));
    EXPECT_EQ(channel.GetChannelName(1).size(), kMaxNetworkNameBytes);
    sender.client.Close();
    ExpectReceived(s, "long names");
}

} // namespace
