#include "audioio/network/LightTCPClient.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "audioio/network/WavpackCoding.h"
#include "tests/audioio/network/ServerTestSupport.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioStreams.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "serialization/MemDataObject.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Test;
using Orvel::Audio::CAudioData;
using Orvel::Audio::DSP::CAudioStream;
using Orvel::Audio::DSP::CAudioStreams;
using Orvel::Audio::MIDI::CBufferMIDITarget;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Serialization::CMemDataObject;
using Orvel::Tests::WaitFor;
using namespace std::chrono_literals;

// How long a connection or a transfer gets to settle.
constexpr auto kSettle = 3000ms;

// Reads `frames` frames of `channels` outputs from the channel, with its MIDI.
struct SConsumer
{
    std::vector<std::vector<float>> samples;
    std::vector<CAudioStream> streams;
    std::unique_ptr<CAudioStreams> view;
    CBufferMIDITarget midi;

    bool Read(CNetworkAudioChannel& channel, int channels, int frames)
    {
        samples.assign(static_cast<std::size_t>(channels),
                       std::vector<float>(static_cast<std::size_t>(frames)));
        streams.resize(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
            streams[c].Set(samples[c].data(), 0, frames, 1, false);
        view = std::make_unique<CAudioStreams>(channels, streams.data(), false);
        midi.Clear();
        SNetworkIOBlock block;
        block.outputs = view.get();
        block.frames = frames;
        block.midiOutput = &midi;
        return channel.Read(block, false);
    }
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

TEST(TCPServer, PingBeforeConnectThenTheConnectReply)
{
    SServer s(48000.0);
    ASSERT_GT(s.Port(), 0);
    STestSender sender(s.Port());

    CMemDataObject ping;
    ping.WriteString("msgType", "Ping");
    ASSERT_TRUE(sender.Send(ping));
    CMessageBuffer ok;
    ASSERT_TRUE(sender.client.Receive(ok, 1));
    EXPECT_EQ(ok, (CMessageBuffer{'O', 'k'}));

    ASSERT_TRUE(sender.Connect("Guitar"));
    auto reply = sender.Receive();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Text(*reply, "server"), "Rack");
    int version = 0, channels = 0;
    EXPECT_TRUE(reply->ReadInt("v", version));
    EXPECT_EQ(version, 3);
    EXPECT_TRUE(reply->ReadInt("chCount", channels));
    EXPECT_EQ(channels, 2);
    EXPECT_FALSE(reply->Contains("msgType"));
    EXPECT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetClientName() == "Guitar"; }, kSettle));
    EXPECT_TRUE(s.server.GetChannel()->IsConnected());
    EXPECT_EQ(s.server.GetNetworkDelay(), -1.0);
    EXPECT_EQ(s.server.GetActiveChannel(), s.server.GetChannel());
}

TEST(TCPServer, ResamplesToItsOwnRate)
{
    const int frames = 256;
    SServer s(48000.0);
    s.server.SetResamplingQuality(1);
    std::thread senderThread(
        [port = s.Port(), frames]
        {
            STestSender sender(port);
            ASSERT_TRUE(sender.Connect("Synth"));
            ASSERT_NE(sender.Receive(), nullptr);
            ASSERT_TRUE(sender.Send(StreamMessage(2, frames, 44100.0, {100.0})));
        });
    senderThread.join();
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    const int expected = static_cast<int>(std::ceil(frames * 48000.0 / 44100.0));
    ASSERT_TRUE(WaitFor([&] { return channel.GetFill() > 0; }, kSettle));
    EXPECT_EQ(channel.GetFill(), expected);
    EXPECT_TRUE(s.server.HasResampler());
    EXPECT_EQ(s.server.GetNetworkDelay(), 0.25);
    const double latency = s.server.GetResamplerLatency();
    EXPECT_GT(latency, 0.0);

    SConsumer consumer;
    EXPECT_TRUE(consumer.Read(channel, 2, expected));
    ASSERT_EQ(consumer.midi.GetCount(), 1);
    EXPECT_NEAR(consumer.midi.GetAllEvents().GetAt(0).GetTime(), 100.0 * 48000.0 / 44100.0 + latency, 1e-9);
    EXPECT_EQ(channel.GetReceivedChannelsCount(), 2);
}

TEST(TCPServer, EqualRatesPassThroughUnchanged)
{
    for (bool wavpack : {false, true})
    {
        SCOPED_TRACE(wavpack ? "WavPack" : "plain record");
        SServer s(48000.0);
        std::thread senderThread(
            [port = s.Port(), wavpack]
            {
                STestSender sender(port);
                ASSERT_TRUE(sender.Connect("Keys"));
                ASSERT_NE(sender.Receive(), nullptr);
                ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 48000.0, {17.25}, wavpack)));
            });
        senderThread.join();
        CNetworkAudioChannel& channel = *s.server.GetChannel();
        ASSERT_TRUE(WaitFor([&] { return channel.GetFill() == 256; }, kSettle));
        EXPECT_FALSE(s.server.HasResampler());
        SConsumer consumer;
        ASSERT_TRUE(consumer.Read(channel, 2, 256));
        ASSERT_EQ(consumer.midi.GetCount(), 1);
        EXPECT_EQ(consumer.midi.GetAllEvents().GetAt(0).GetTime(), 17.25);
        for (int k : {0, 100, 255})
        {
            EXPECT_EQ(consumer.samples[0][k], static_cast<float>((k + 1) / 4096.0));
            EXPECT_EQ(consumer.samples[1][k], static_cast<float>((k + 1) / 4096.0 + 0.125));
        }
    }
}

// NaN, infinities and subnormals from the peer reach the channel as zeros,
// wherever they lie in the block (in a group of samples or in the tail); zeros
// of either sign and the smallest normal values pass unchanged.
TEST(TCPServer, NonNormalSamplesArriveAsZeros)
{
    constexpr int kFrames = 250;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float subnormal = std::numeric_limits<float>::denorm_min() * 3.0f;
    const float smallest = std::numeric_limits<float>::min();
    const struct
    {
        int frame;
        float sent;
        float heard;
    } cases[] = {{0, nan, 0.0f},       {5, infinity, 0.0f},     {16, -infinity, 0.0f}, {31, subnormal, 0.0f},
                 {47, -subnormal, 0.0f}, {100, -0.0f, -0.0f},   {101, smallest, smallest},
                 {102, -smallest, -smallest}, {240, nan, 0.0f}, {249, subnormal, 0.0f}};
    SServer s(48000.0);
    std::thread senderThread(
        [port = s.Port(), &cases, nan]
        {
            CAudioData block(2, 48000.0, kFrames);
            for (int c = 0; c < 2; ++c)
            {
                float* samples = new float[kFrames];
                for (int k = 0; k < kFrames; ++k)
                    samples[k] = 0.25f + k / 1024.0f;
                if (c == 0)
                    for (const auto& entry : cases)
                        samples[entry.frame] = entry.sent;
                else
                    samples[kFrames - 1] = nan;
                block.GetStream(c).Set(samples, 0, kFrames, 1, true, kFrames);
            }
            CMemDataObject message;
            message.WriteString("msgType", "Stream");
            CAudioDataSerializer audio(&block);
            message.WriteObject("audio", audio);
            STestSender sender(port);
            ASSERT_TRUE(sender.Connect("Keys"));
            ASSERT_NE(sender.Receive(), nullptr);
            ASSERT_TRUE(sender.Send(message));
        });
    senderThread.join();
    CNetworkAudioChannel& channel = *s.server.GetChannel();
    ASSERT_TRUE(WaitFor([&] { return channel.GetFill() == kFrames; }, kSettle));
    SConsumer consumer;
    ASSERT_TRUE(consumer.Read(channel, 2, kFrames));
    std::vector<float> expected(kFrames);
    for (int k = 0; k < kFrames; ++k)
        expected[k] = 0.25f + k / 1024.0f;
    for (const auto& entry : cases)
        expected[entry.frame] = entry.heard;
    for (int k = 0; k < kFrames; ++k)
    {
        EXPECT_EQ(consumer.samples[0][k], expected[k]) << "frame " << k;
        EXPECT_EQ(std::signbit(consumer.samples[0][k]), std::signbit(expected[k])) << "frame " << k;
    }
    EXPECT_EQ(consumer.samples[1][kFrames - 1], 0.0f);
    EXPECT_EQ(consumer.samples[1][kFrames - 2], 0.25f + (kFrames - 2) / 1024.0f);
}

// Whichever reader serves each block (the server thread or the standby), the
// channel holds the sender's stream unchanged and in order; and an idle
// connection watched by both readers costs no processor time.
TEST(TCPServer, TheStreamIsTheSameWhoeverReadsIt)
{
    constexpr int kBlocks = 64;
    constexpr int kFrames = 64;
    for (bool standby : {true, false})
    {
        SCOPED_TRACE(standby ? "with the standby reader" : "server thread alone");
        SServer s(48000.0, 2, true, standby);
        STestSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("Keys"));
        ASSERT_NE(sender.Receive(), nullptr);
        for (int b = 0; b < kBlocks; ++b)
            ASSERT_TRUE(sender.Send(StreamMessage(2, kFrames, 48000.0, {}, b % 2 == 1, b * kFrames)));
        CNetworkAudioChannel& channel = *s.server.GetChannel();
        ASSERT_TRUE(WaitFor([&] { return channel.GetWrittenFrames() == kBlocks * kFrames; }, kSettle));

        SConsumer consumer;
        ASSERT_TRUE(consumer.Read(channel, 2, kBlocks * kFrames));
        int wrong = 0;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kBlocks * kFrames; ++k)
                wrong += consumer.samples[c][k] != static_cast<float>((k + 1) / 4096.0 + c / 8.0) ? 1 : 0;
        EXPECT_EQ(wrong, 0);
        if (!standby)
        {
            EXPECT_EQ(s.server.GetStandbyServedCount(), 0);
        }

        const double cpuBefore = ProcessCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(500ms);
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        EXPECT_LT(cpu, 0.5 * wall);
        EXPECT_TRUE(channel.IsConnected());
    }
}

// Stream updates go only to senders of version 1 or more; a Connect without "v" counts as version 0.
TEST(TCPServer, StreamUpdatesFollowTheSenderVersion)
{
    const struct
    {
        int version; // -1: no "v" at all
        bool updated;
    } cases[] = {{-1, false}, {0, false}, {2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        SServer s(48000.0);
        STestSender sender(s.Port());
        ASSERT_TRUE(sender.Connect("Versioned", c.version));
        ASSERT_NE(sender.Receive(), nullptr);
        ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 48000.0, {})));
        CNetworkAudioChannel& channel = *s.server.GetChannel();
        ASSERT_TRUE(WaitFor([&] { return channel.GetFill() == 256; }, kSettle));
        SConsumer consumer;
        ASSERT_TRUE(consumer.Read(channel, 2, 128)); // playing: the server can now tell its latency
        ASSERT_TRUE(sender.Send(StreamMessage(2, 256, 48000.0, {})));
        if (c.updated)
        {
            auto update = sender.Receive();
            ASSERT_NE(update, nullptr);
            double latency = -1.0;
            EXPECT_TRUE(update->ReadDouble("serverLatency", latency));
            EXPECT_GT(latency, 0.0);
            EXPECT_FALSE(update->Contains("chCount")); // unchanged since the Connect reply
        }
        else
        {
            EXPECT_FALSE(WaitFor([&] { return sender.client.HasIncomingData(); }, 300ms));
        }
    }
}

TEST(TCPServer, StartedButNotEnabledHoldsTheSenderWithoutSpinning)
{
    SServer s(48000.0, 2, false);
    STestSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Early"));
    // Data waits on the connection: a handler that returned at once would make the loop spin.
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    EXPECT_EQ(sender.Receive(), nullptr); // no reply within 1 s
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    EXPECT_LT(cpu, 0.5 * wall);
    EXPECT_EQ(s.server.GetActiveChannel(), nullptr);

    // The sender's connection was closed by the failed read; it connects again and is answered once enabled.
    s.server.Enable();
    ASSERT_TRUE(sender.Connect("Early"));
    auto reply = sender.Receive();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Text(*reply, "server"), "Rack");
}

TEST(TCPServer, ASecondSenderWaitsWhileTheFirstStreams)
{
    SServer s(48000.0);
    STestSender first(s.Port());
    ASSERT_TRUE(first.Connect("First"));
    ASSERT_NE(first.Receive(), nullptr);
    // A holder that streams audio keeps the receiver while another waits.
    ASSERT_TRUE(first.Send(StreamMessage(2, 256, 48000.0, {})));
    ASSERT_TRUE(WaitFor([&] { return s.server.GetChannel()->GetWrittenFrames() >= 256; }, kSettle));

    STestSender second(s.Port());
    ASSERT_TRUE(second.Connect("Second")); // taken and queued, not yet served
    EXPECT_FALSE(WaitFor([&] { return second.client.HasIncomingData(); }, 300ms));
    EXPECT_EQ(s.server.GetChannel()->GetClientName(), "First");

    first.client.Close();
    auto reply = second.Receive();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(Text(*reply, "server"), "Rack");
    EXPECT_EQ(s.server.GetChannel()->GetClientName(), "Second");
}

TEST(TCPServer, BrokenFramesAndUnknownMessagesAreHandledApart)
{
    SServer s(48000.0);
    STestSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Sender"));
    ASSERT_NE(sender.Receive(), nullptr);

    // An unknown kind and a payload that is no value set are ignored; the connection stays.
    CMemDataObject unknown;
    unknown.WriteString("msgType", "Dance");
    ASSERT_TRUE(sender.Send(unknown));
    ASSERT_TRUE(sender.client.Send(CMessageBuffer{'n', 'o', 'p', 'e'}));
    CMemDataObject ping;
    ping.WriteString("msgType", "Ping");
    ASSERT_TRUE(sender.Send(ping));
    CMessageBuffer ok;
    ASSERT_TRUE(sender.client.Receive(ok, 1));
    EXPECT_EQ(ok, (CMessageBuffer{'O', 'k'}));

    sender.client.Close();

    // A header without the magic whose payload is itself a whole Ping frame: a reader that went on would
    // take the payload as the next header and answer "Ok". The server drops the connection instead.
    const Orvel::Net::SocketHandle raw = Orvel::Net::ConnectTcp("localhost", s.Port(), {2, 0}, true, {});
    ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
    const CMessageBuffer pingPayload = Flatten(ping);
    CMessageBuffer wire = {'X', 'v', 'c', 'p', 0, 0, 0, 0, 0, 0, 0, 0};
    wire[4] = static_cast<unsigned char>(12 + pingPayload.size());
    const unsigned char header[4] = {'O', 'v', 'c', 'p'};
    wire.insert(wire.end(), header, header + 4);
    wire.push_back(static_cast<unsigned char>(pingPayload.size()));
    wire.insert(wire.end(), 7, 0);
    wire.insert(wire.end(), pingPayload.begin(), pingPayload.end());
    Orvel::Net::CSocketStream stream(raw, {2, 0}, {2, 0});
    ASSERT_EQ(stream.Write(wire.data(), wire.size()), static_cast<long>(wire.size()));
    char reply[64];
    EXPECT_EQ(stream.Read(reply, sizeof reply), 0); // closed by the server, nothing answered
    Orvel::Net::CloseSocket(raw);
}

// Another protocol on the port (random bytes, a web browser's request) is said in one line
// per connection, however much it sends, and the connection is closed unanswered.
TEST(TCPServer, AnotherProtocolOnThePortIsSaidOnceAConnectionAndClosed)
{
    SServer s(48000.0);
    s.server.SetLineInterval(0); // each connection's line is read
    std::vector<unsigned char> noise(4096);
    std::uint32_t seed = 12345;
    for (unsigned char& byte : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    noise[0] = 'x'; // never the frame magic
    const std::string http = "GET / HTTP/1.1\r\nHost: localhost\r\nAccept: */*\r\n\r\n";
    const std::vector<std::vector<unsigned char>> peers = {noise, {http.begin(), http.end()}};

    testing::internal::CaptureStderr();
    for (const std::vector<unsigned char>& wire : peers)
    {
        const Orvel::Net::SocketHandle raw = Orvel::Net::ConnectTcp("localhost", s.Port(), {2, 0}, true, {});
        ASSERT_NE(raw, Orvel::Net::kInvalidSocket);
        Orvel::Net::CSocketStream stream(raw, {2, 0}, {2, 0});
        stream.Write(wire.data(), wire.size()); // the server may close before it took everything
        char reply[64];
        EXPECT_LE(stream.Read(reply, sizeof reply), 0) << "closed by the server, nothing answered";
        Orvel::Net::CloseSocket(raw);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    const std::string line = "not a network audio stream; the connection was closed";
    const std::size_t first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_NE(said.find(line, first + 1), std::string::npos) << said;
    EXPECT_NE(said.find("port " + std::to_string(s.Port())), std::string::npos) << said;
    EXPECT_EQ(said.find("an unknown peer"), std::string::npos) << "the peer is named\n" << said;

    // A sender of this protocol is still served afterwards.
    STestSender sender(s.Port());
    ASSERT_TRUE(sender.Connect("Sender"));
    EXPECT_NE(sender.Receive(), nullptr);
}

TEST(TCPServer, SettingsAndStopping)
{
    ThreadedTCPAudioMIDIServer server("localhost", 0, 44100.0);
    const struct
    {
        int set;
        int stored;
    } qualities[] = {{7, 2}, {-3, 0}, {1, 1}};
    for (const auto& q : qualities)
    {
        server.SetResamplingQuality(q.set);
        EXPECT_EQ(server.GetResamplingQuality(), q.stored);
    }
    server.SetDriftRatio(1.01);
    EXPECT_EQ(server.GetDriftRatio(), 1.0);
    server.SetDriftCompensation(true);
    EXPECT_EQ(server.GetDriftRatio(), 1.01);

    ASSERT_TRUE(server.Start());
    EXPECT_TRUE(server.Start()); // already started
    EXPECT_TRUE(server.Stop());
    EXPECT_TRUE(WaitFor([&] { return !server.IsStarted(); }, kSettle));
    EXPECT_FALSE(server.Stop());

    // A port that is taken cannot be listened on: Start answers false.
    ThreadedTCPAudioMIDIServer first("127.0.0.1", 0, 48000.0);
    ASSERT_TRUE(first.Start());
    ThreadedTCPAudioMIDIServer second("127.0.0.1", first.GetBoundPort(), 48000.0);
    EXPECT_FALSE(second.Start());
}

TEST(TCPServer, DestroyingWithASenderConnectedReturnsPromptly)
{
    auto s = std::make_unique<SServer>(48000.0);
    STestSender sender(s->Port());
    ASSERT_TRUE(sender.Connect("Stays"));
    ASSERT_NE(sender.Receive(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    s.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    CMessageBuffer none;
    EXPECT_FALSE(sender.client.Receive(none, 0)); // the server closed the connection
}

} // namespace

// A sender whose socket buffer is full (a slow link, a receiver busy for a
// moment) keeps its connection: only a failed socket is dropped and connected
// again, which would put the sender at the back of a busy receiver's queue.
TEST(LightTCPClient, AFullSendBufferKeepsTheConnection)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    CLightTCPClient client("127.0.0.1", ntohs(address.sin_port));
    client.SetWriteTimeout({0, 100000});
    ASSERT_TRUE(client.EnsureConnected());
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    // The receiver reads nothing: frames go until the buffers are full.
    const CMessageBuffer frame(1 << 20, 'f');
    int sent = 0;
    while (sent < 256 && client.Send(frame))
        ++sent;
    ASSERT_LT(sent, 256) << "the socket buffers never filled";

    ASSERT_TRUE(client.EnsureConnected());
    pollfd waiting{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 500), 0) << "the sender connected again";
    ::close(accepted);
    ::close(listener);
}
