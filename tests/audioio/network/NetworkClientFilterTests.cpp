// The network send filter: its descriptions, its block queue, and streaming to
// real and scripted receivers over loopback and inside the process.

#include "NetworkSendTestSupport.h"

#include "audioio/network/AppChannelRegistry.h"
#include "audioio/network/AsyncBlockQueue.h"
#include "audioio/network/NetworkRecords.h"
#include "audioio/network/ThreadedTCPAudioMIDIServer.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/StringInfo.h"
#include "datamodel/processing/TransportInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using namespace Orvel::Audio::Network::Test;
using Orvel::Audio::DSP::Filters::CNetworkClientFilter;
using Orvel::Audio::MIDI::CMIDIEvent;
using F = CNetworkClientFilter;

// ValueToText hands back a new[] buffer that the caller owns, so the text is copied into the
// string before delete[] frees it. If the pointer stays null, the result is an empty string and
// the delete[] does nothing.
std::string ValueText(const Orvel::DataModel::Objects::IConstParamInfo& info, double value)
{
    char* text = nullptr;
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// A deterministic signal whose samples are (almost surely) all distinct.
float SignalAt(std::uint32_t index, int channel)
{
    // Unsigned 32-bit arithmetic wraps by definition, so a test can recompute an expected sample
    // from its index and channel instead of storing what it sent.
    std::uint32_t x = index * 2654435761u + static_cast<std::uint32_t>(channel) * 40503u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    // The remainder runs from 0 to 2000000, which puts the samples between -0.5 and 0.5: a
    // remainder of 0 gives -0.5 and 1000000 gives 0.
    return static_cast<float>(x % 2000001u) / 2000000.0f - 0.5f;
}

// Entries are compared by position, since constants such as kSendPacket index the same lists.
// Moving or inserting one fails here even if each entry is still right by itself.
TEST(NetworkClientFilter, DescriptionsAsTabled)
{
    F filter(3);
    const auto& params = filter.GetInputParams();
    ASSERT_EQ(params.GetCount(), 9);
    struct SRow
    {
        const char* name;
        int type;
        double max;
        double defaultValue;
        double probe;
        const char* probeText;
    };
    const SRow rows[] = {
        {"Send", 0, 1, 0, 1, "On"},
        {"Send Scope", 1, 2, 0, 1, "Local Machine"},
        {"Send Port", 1, 65535, 8080, 9000, "9000"},
        {"Send Packet", 2, 4096, 0, 0, "auto"},
        {"Send Audio", 0, 1, 1, 0, "Off"},
        {"Send MIDI", 0, 1, 1, 1, "On"},
        {"Compression", 1, 5, 1, 5, "Lossiest"},
        {"Send Clock", 1, 3, 0, 3, "Roundtrip"},
        {"Latency Comp", 0, 1, 0, 0, "Off"},
    };
    for (int i = 0; i < 9; ++i)
    {
        const auto& info = params.GetAt(i);
        EXPECT_STREQ(info.GetName(), rows[i].name);
        EXPECT_EQ(info.GetType(), rows[i].type) << rows[i].name;
        EXPECT_EQ(info.GetMin(), 0.0) << rows[i].name;
        EXPECT_EQ(info.GetMax(), rows[i].max) << rows[i].name;
        EXPECT_EQ(info.GetDefault(), rows[i].defaultValue) << rows[i].name;
        EXPECT_EQ(ValueText(info, rows[i].probe), rows[i].probeText) << rows[i].name;
    }
    // A second point where one probe per row is not enough: Send Packet shows a word for 0 but
    // plain digits for 256.
    EXPECT_EQ(ValueText(params.GetAt(F::kSendPacket), 256.0), "256");
    EXPECT_EQ(ValueText(params.GetAt(F::kCompression), 2.0), "Lossy UHD");

    ASSERT_EQ(filter.GetPrivateInputParams().GetCount(), 1);
    EXPECT_STREQ(filter.GetPrivateInputParams().GetAt(0).GetName(), "Offline Support");
    EXPECT_EQ(filter.GetPrivateInputParams().GetAt(0).GetDefault(), 0.0);

    const auto& strings = filter.GetInputStrings();
    ASSERT_EQ(strings.GetCount(), 5);
    // Two fixed strings come first, then one name per channel: 2 + 3 = 5 for this three-channel
    // filter.
    const char* names[] = {"Nickname", "Hostname", "Ch1 Name", "Ch2 Name", "Ch3 Name"};
    const char* defaults[] = {"Anonymous", "localhost", "", "", ""};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(strings.GetAt(i).GetName(), names[i]);
        // A null default counts as empty here, because EXPECT_STREQ treats a null pointer and ""
        // as different.
        const char* value = strings.GetAt(i).GetDefault();
        EXPECT_STREQ(value != nullptr ? value : "", defaults[i]);
    }
    ASSERT_EQ(filter.GetOutputStrings().GetCount(), 1);
    EXPECT_STREQ(filter.GetOutputStrings().GetAt(0).GetName(), "Sending To");
    EXPECT_EQ(filter.GetOutputParams().GetCount(), 0);

    const auto& product = filter.GetProductInfo();
    EXPECT_STREQ(product.GetManufacturer(), "Zentrik");
    EXPECT_STREQ(product.GetName(), "DavIraz Adivez");
    EXPECT_STREQ(product.GetDescription(), "Network Send");
    EXPECT_EQ(product.GetCategory(), 12);
    // A sink: N inputs, no outputs; alternatives 1..N.
    EXPECT_EQ(filter.GetProcessInfo().GetInputs().GetCount(), 3);
    EXPECT_EQ(filter.GetProcessInfo().GetOutputs().GetCount(), 0);
    EXPECT_EQ(filter.GetProcessInfo().GetAlternativeConfigurations().GetCount(), 3);
}

TEST(AsyncBlockQueue, OverflowDropsWhatIsQueuedAndPacketsTakeExactLengths)
{
    CAsyncBlockQueue queue;
    queue.Init(1, std::max(4096, 512), 4);
    // Storage is four blocks of up to 4096 samples, 16384 in all. The limit met below is the
    // number of blocks: the fifth push finds only 1024 samples queued and still drops them.
    EXPECT_EQ(queue.GetStorageSamples(), 4 * 4096);
    SStreams block(1, 256);
    // Each sample holds its own index, so a value read from a packet tells which place in a pushed
    // block it came from.
    for (int i = 0; i < 256; ++i)
        block.samples[0][i] = static_cast<float>(i);
    Orvel::Audio::MIDI::CBufferMIDITarget events;
    CMIDIEvent event;
    event.SetTime(10.0);
    events.AddEvent(event);
    events.SeekTime(-1.0);
    const auto& midi = events.GetEvents();
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_TRUE(queue.Push(block.view.get(), 256, &midi, false));
        EXPECT_EQ(queue.GetQueuedSamples(), 256 * n);
    }
    // The fifth unsent block drops the four before it.
    EXPECT_EQ(queue.GetDroppedSamples(), 0);
    queue.Push(block.view.get(), 256, &midi, true);
    EXPECT_EQ(queue.GetQueuedSamples(), 256);
    EXPECT_EQ(queue.GetDroppedSamples(), 4 * 256); // counted, for the sender's diagnostics
    // An empty block is refused and leaves the queue as it was; the takes below still find two
    // blocks of 256.
    EXPECT_FALSE(queue.Push(block.view.get(), 0, nullptr, false));

    queue.Push(block.view.get(), 256, &midi, true);
    SQueuedPacket packet;
    // The packet takes the whole first block and 44 samples of the second. Index 299 is therefore
    // sample 299 - 256 = 43 of the second block, whose event moves from 10 to 256 + 10 = 266.
    queue.Take(300, packet);
    EXPECT_EQ(packet.samples, 300);
    EXPECT_TRUE(packet.offline);
    EXPECT_EQ(packet.audio[0][299], 43.0f);
    ASSERT_EQ(packet.midi.GetCount(), 2); // at 10 and 266
    EXPECT_EQ(packet.midi.GetAllEvents().GetAt(1).GetTime(), 266.0);
    queue.Take(300, packet); // 212 left: not a whole packet
    EXPECT_EQ(packet.samples, 0);
    queue.Take(0, packet); // "auto": everything
    EXPECT_EQ(packet.samples, 212);
    // The take that could not be filled removed nothing, so reading goes on at 300 - 256 = 44 in
    // the second block.
    EXPECT_EQ(packet.audio[0][0], 44.0f);
    EXPECT_EQ(queue.GetQueuedSamples(), 0);
}

TEST(NetworkClientFilter, QueueFollowsSendAndDropsOnOverflow)
{
    // Nothing listens on the port: the task keeps trying, nothing is taken
    // while less than a packet is queued.
    SSender sender(1, 256, false, 512);
    // A packet of 4096 samples cannot fill up, as the queue is cut back after 4 * 256 = 1024. That
    // keeps the counts below exact although the task is running.
    sender.Target(UnusedPort(), 1, 4096.0);
    for (int n = 1; n <= 4; ++n)
    {
        sender.Process(false);
        EXPECT_EQ(sender.filter.GetQueuedSamples(), 256 * n);
    }
    // The fifth block replaces the four before it. The sixth adds to it, 256 + 256 = 512, which
    // shows that queueing carries on normally after an overflow.
    sender.Process(false);
    EXPECT_EQ(sender.filter.GetQueuedSamples(), 256);
    sender.Process(false);
    ASSERT_EQ(sender.filter.GetQueuedSamples(), 512);

    sender.Param(F::kSend, 0.0).Apply();
    sender.Process(false); // not queued while off
    EXPECT_EQ(sender.filter.GetQueuedSamples(), 512);
    // Switching off leaves the queued samples in place; switching on again clears them, so sound
    // from before the pause is not sent after it.
    sender.Param(F::kSend, 1.0).Apply();
    EXPECT_EQ(sender.filter.GetQueuedSamples(), 0);
    EXPECT_TRUE(WaitFor([&] { return sender.SendingTo() == "[CONNECTING...]"; }));
}

TEST(NetworkClientFilter, NothingChangesBeforeInit)
{
    F filter(1);
    Orvel::Audio::DSP::CFilterProperties inputs;
    inputs.InitFromFilter(filter);
    inputs.GetParamsValues().SetAt(F::kLatencyComp, 1.0);
    // The same inputs are applied before and after Init. The early update must leave a filter
    // without sample rate or block size unchanged, and Latency Comp alone adds no latency.
    filter.UpdateInputs(inputs);
    Orvel::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = 64;
    filter.Init(48000.0, config);
    EXPECT_EQ(filter.GetLatency(), 0);
    filter.UpdateInputs(inputs);
    EXPECT_EQ(filter.GetLatency(), 0); // no receiver latency yet
}

// Raw and lossless audio, and MIDI, reach a real server bit for bit.
TEST(NetworkClientFilter, LoopbackToARealServerIsBitExact)
{
    for (int compression : {0, 1})
    {
        // Port 0 lets the system pick a free port, so the real number has to be asked for with
        // GetBoundPort once the server has started.
        ThreadedTCPAudioMIDIServer server("localhost", 0, 48000.0);
        CNetworkAudioChannel& channel = *server.GetChannel();
        channel.Configure(2, 1 << 16);
        channel.SetServerName("Loopback Receiver");
        channel.SetOverflowFactor(1000.0);
        ASSERT_TRUE(server.Start());
        server.Enable();

        // Offline with "Offline Support": every block is sent before Process returns.
        SSender sender(2, 64, true);
        // Both settings have to be in place before Target, which starts the sending. With offline
        // support the handshake is complete when Target returns, so the checks below need no wait.
        sender.Private(F::kOfflineSupport, 1.0).String(F::kNickname, "Looper");
        sender.Target(server.GetBoundPort(), compression);
        ASSERT_TRUE(sender.filter.IsConnected());
        EXPECT_EQ(sender.filter.GetServerVersion(), 3);
        EXPECT_EQ(sender.SendingTo(), "Loopback Receiver");
        EXPECT_EQ(channel.GetClientName(), "Looper");

        // The receiver reads as it goes, like a consumer with the sender's block size.
        SChannelReader reader;
        int total = 0;
        constexpr int kBlocks = 200;
        for (int b = 0; b < kBlocks; ++b)
        {
            // The index runs on across blocks: sample 5 of block 3 is 3 * 64 + 5 = 197. The 200
            // blocks form one signal of 12800 samples per channel, in which a lost or repeated
            // block shows as a break.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 64; ++i)
                    sender.block.samples[c][i] = SignalAt(static_cast<std::uint32_t>(b * 64 + i), c);
            // The streams only refer to the vectors: the final false leaves ownership with them.
            sender.block.streams[0].Set(sender.block.samples[0].data(), 0, 64, 1, false);
            sender.block.streams[1].Set(sender.block.samples[1].data(), 0, 64, 1, false);
            sender.midi.Clear();
            // Notes go out in blocks 0, 50, 100 and 150, with keys 60 to 63.
            if (b % 50 == 0)
            {
                CMIDIEvent note;
                note.GetData()[0] = 0x90;
                note.GetData()[1] = static_cast<unsigned char>(60 + b / 50);
                note.GetData()[2] = 100;
                note.SetTime(5.0);
                sender.midi.AddEvent(note);
            }
            sender.Process(true);
            total += reader.Drain(channel);
        }
        // Then until nothing more arrives for a while.
        int quiet = 0;
        // More than 50 polls in a row without audio count as the end, and new audio restarts the
        // count. Asking for total > 0 keeps the wait from ending before the first frame arrives.
        // The result is not checked here because the assertion below judges the amount.
        WaitFor(
            [&]
            {
                const int got = reader.Drain(channel);
                total += got;
                quiet = got > 0 ? 0 : quiet + 1;
                return total > 0 && quiet > 50;
            });
        // A late start of playback may cost frames, so anything above half, 6400 of 12800, will
        // do.
        ASSERT_GT(total, kBlocks * 64 / 2) << "compression " << compression;
        // Playback may start on later frames; from there on every sample matches.
        const std::vector<float>& left = reader.received[0];
        std::uint32_t start = 0;
        // Finds where playback began by looking up the first received sample in the sent signal,
        // which relies on the samples being distinct. Without a match start ends at 12800, and the
        // assertion refuses that.
        while (start < kBlocks * 64 && SignalAt(start, 0) != left[0])
            ++start;
        ASSERT_LT(start, kBlocks * 64u);
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // The comparison is exact, with no tolerance. Channel 1 uses the start found in
            // channel 0, so a shift between the channels fails too.
            ASSERT_EQ(left[i], SignalAt(start + static_cast<std::uint32_t>(i), 0)) << i;
            ASSERT_EQ(reader.received[1][i], SignalAt(start + static_cast<std::uint32_t>(i), 1)) << i;
        }
        int notes = 0;
        for (int i = 0; i < reader.midi.GetCount(); ++i)
            notes += reader.midi.GetAllEvents().GetAt(i).GetData()[0] == 0x90 ? 1 : 0;
        // One of the four notes is enough, since those before the start of playback may be
        // missing.
        EXPECT_GE(notes, 1);
    }
}

TEST(NetworkClientFilter, PacketLengthGroupsBlocksIntoOneStream)
{
    CScriptedServer server(3, 8);
    SSender sender(2, 64, true);
    sender.Private(F::kOfflineSupport, 1.0);
    // Channel 0 carries sound because silent audio travels to a version 3 server in another form,
    // as WavPack.
    sender.block.samples[0].assign(64, 0.25f);
    sender.Target(server.GetPort(), 0, 256.0);
    ASSERT_TRUE(sender.filter.IsConnected());
    EXPECT_EQ(server.MessagesOf("Ping").size(), 1u);
    // Eight blocks of 64 make 512 samples, exactly two packets of 256. The first three blocks, 192
    // samples, have to wait until the fourth completes a packet.
    for (int b = 0; b < 8; ++b)
        sender.Process(true);
    ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Stream").size() == 2; }));
    for (const SRecorded& stream : server.MessagesOf("Stream"))
        EXPECT_EQ(stream.AudioShape(), std::make_pair(256, 2));
    // The first Stream after a Connect carries the delays.
    const auto streams = server.MessagesOf("Stream");
    EXPECT_TRUE(streams[0].Has("dly"));
    EXPECT_TRUE(streams[0].Has("cdly"));
    EXPECT_FALSE(streams[1].Has("dly"));
}

TEST(NetworkClientFilter, ServerVersionsShapeTheMessages)
{
    struct SCase
    {
        int version;
        bool ping;
        bool flushOffline;
        bool packed; // silent "None" audio as WavPack
        bool emptyMIDI;
    };
    // Version 0 gets no Ping and no WavPack, but a MIDI record in each Stream even without events.
    // Version 1 gets silence as WavPack. Version 3 also gets a Ping, and the offlineMode value in
    // its Flush.
    const SCase cases[] = {
        {0, false, false, false, true}, {1, false, false, true, false}, {3, true, true, true, false}};
    for (const SCase& c : cases)
    {
        CScriptedServer server(c.version, 2);
        SSender sender(2, 4800, true);
        sender.Private(F::kOfflineSupport, 1.0);
        sender.Target(server.GetPort(), 0); // "None", silent blocks
        ASSERT_TRUE(sender.filter.IsConnected()) << c.version;
        sender.filter.Reset();      // asks for a Flush
        constexpr int kBlocks = 50; // 5 s
        for (int b = 0; b < kBlocks; ++b)
            sender.Process(true);
        // Each block is sent before Process returns, so 50 blocks give 50 Streams and a Stream's
        // index is that of its block. The positions collected in nameAt rest on this.
        ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Stream").size() == kBlocks; })) << c.version;

        EXPECT_EQ(server.MessagesOf("Ping").size(), c.ping ? 1u : 0u) << c.version;
        const auto flushes = server.MessagesOf("Flush");
        ASSERT_FALSE(flushes.empty());
        EXPECT_EQ(flushes.back().Has("offlineMode"), c.flushOffline) << c.version;
        int named = 0;
        std::vector<int> nameAt;
        const auto streams = server.MessagesOf("Stream");
        for (std::size_t i = 0; i < streams.size(); ++i)
        {
            EXPECT_EQ(streams[i].Has("wpsAudio"), c.packed) << c.version;
            EXPECT_EQ(streams[i].Has("audio"), !c.packed) << c.version;
            EXPECT_EQ(streams[i].Has("midi"), c.emptyMIDI) << c.version;
            if (streams[i].Has("sendName"))
                nameAt.push_back(static_cast<int>(i));
            named += streams[i].Has("chName0") ? 1 : 0;
        }
        // Twenty blocks of 4800 are 96000 samples, 2 s at 48000 Hz. The name goes with the
        // twentieth block, index 19, and again at 39; the next would be 59, past the 50 sent.
        if (c.version == 0)
        {
            // About every 2 s of sent audio: 20 blocks of 4800 samples.
            EXPECT_EQ(nameAt, (std::vector<int>{19, 39})) << c.version;
        }
        else
            EXPECT_TRUE(nameAt.empty()) << c.version;
        EXPECT_EQ(named, 1) << c.version; // names go once, in the first Stream
    }
}

TEST(NetworkClientFilter, ChannelCountOfTheServerLimitsChannelsAndNames)
{
    struct SCase
    {
        int serverChannels;
        int sentChannels;
        bool names;
    };
    // A server channel count of -1 sets no limit, so all three channels go out, but without names.
    // A count of 2 cuts the third channel along with its name.
    const SCase cases[] = {{-1, 3, false}, {2, 2, true}};
    for (const SCase& c : cases)
    {
        CScriptedServer server(3, c.serverChannels);
        SSender sender(3, 64, true);
        sender.Private(F::kOfflineSupport, 1.0)
            .String(F::kFirstChannelName, "Kick")
            .String(F::kFirstChannelName + 1, "Snare");
        sender.Target(server.GetPort(), 0);
        // Sound in the third channel shows that it is left out because of the server's count and
        // not because it is silent.
        sender.block.samples[2].assign(64, 0.5f);
        sender.Process(true);
        ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Stream").size() == 1; }));
        const SRecorded stream = server.MessagesOf("Stream")[0];
        EXPECT_EQ(stream.AudioShape(), std::make_pair(64, c.sentChannels)) << c.serverChannels;
        EXPECT_EQ(stream.Has("chName0"), c.names);
        if (c.names)
        {
            EXPECT_EQ(stream.Text("chName0"), "Kick");
            EXPECT_EQ(stream.Text("chName1"), "Snare");
        }
        EXPECT_FALSE(stream.Has("chName2"));
    }
}

TEST(NetworkClientFilter, OfflineSupportWaitsForTheTaskAfterEveryBlock)
{
    CScriptedServer server(3, 1);
    SSender sender(1, 64, true);
    sender.Private(F::kOfflineSupport, 1.0);
    sender.Target(server.GetPort(), 0);
    ASSERT_TRUE(sender.filter.IsConnected());
    // The queue has to be read directly here: a WaitFor would also pass if the task sent the block
    // some time after Process had returned.
    for (int b = 0; b < 20; ++b)
    {
        sender.Process(true);
        // The task took and sent the block before Process returned.
        ASSERT_EQ(sender.filter.GetQueuedSamples(), 0) << b;
    }
    EXPECT_TRUE(WaitFor([&] { return server.MessagesOf("Stream").size() == 20; }));
}

TEST(NetworkClientFilter, ApplicationScopeUsesTheInProcessChannel)
{
    // In the application scope the port is a key into the registry, where sender and receiver find
    // the same channel.
    constexpr int kPort = 47123;
    CAppChannelRegistry& registry = GetAppChannelRegistry();
    CNetworkAudioChannel* receiver = registry.AcquireAsReceiver(kPort);
    ASSERT_NE(receiver, nullptr);
    receiver->Configure(1, 8192);
    receiver->SetServerName("In-Process Receiver");

    // Held by pointer so that it can be destroyed in the middle of the test, which frees the port
    // for the second sender.
    auto first = std::make_unique<SSender>(1, 64, false);
    first->String(F::kNickname, "First")
        .Param(F::kSendScope, F::kScopeApplication)
        .Param(F::kSendPort, kPort)
        .Param(F::kSend, 1.0)
        .Apply();
    first->block.samples[0].assign(64, 0.5f);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            first->Process(false);
            return first->SendingTo() == "In-Process Receiver";
        }));
    EXPECT_FALSE(first->filter.IsConnected()); // no socket, no handshake
    EXPECT_EQ(receiver->GetClientName(), "First");
    // Nothing reads from the receiver, so its fill grows by exactly one block of 64. The check
    // needs no wait: the samples are in the channel when Process returns.
    const int fill = receiver->GetFill();
    first->Process(false);
    EXPECT_EQ(receiver->GetFill(), fill + 64);

    // A second sender on the port waits until the first leaves.
    SSender second(1, 64, false);
    second.Param(F::kSendScope, F::kScopeApplication).Param(F::kSendPort, kPort).Param(F::kSend, 1.0).Apply();
    for (int b = 0; b < 5; ++b)
        second.Process(false);
    EXPECT_TRUE(WaitFor([&] { return second.SendingTo() == "[NOT CONNECTED]"; }));
    // The second sender gets no new settings after this; it has to notice by itself that the port
    // is free and take it over.
    first.reset();
    EXPECT_TRUE(WaitFor(
        [&]
        {
            second.Process(false);
            return second.SendingTo() == "In-Process Receiver";
        }));
    registry.ReleaseAsReceiver(receiver);
}

// A playing transport at 120 quarter notes per minute, for the clock tests.
struct STransport : Orvel::Audio::ITransportInfo
{
    // In samples, moved on by the test after each block. Time and quarter-note position are
    // derived from it, so they cannot disagree.
    std::int64_t position = 0;
    double GetTempo() const override { return 120.0; }
    int GetTimeSigNumerator() const override { return 4; }
    int GetTimeSigDenominator() const override { return 4; }
    bool IsPlaying() const override { return true; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return position; }
    double GetTimePosition() const override { return position / 48000.0; }
    // At 48000 Hz and 120 quarter notes per minute a quarter lasts 24000 samples. MIDI clock has
    // 24 ticks to the quarter, so one is due every 1000 samples.
    double GetPPQPosition() const override { return position / 24000.0; }
    double GetBarStartPPQPosition() const override { return 0.0; }
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    int GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

TEST(NetworkClientFilter, SendClockAndSendMIDIChooseWhatTravels)
{
    struct SCase
    {
        int clock;
        bool midi;
        bool clocks; // 0xF8 reaches the receiver
        bool notes;  // the block's own note reaches it
    };
    // The two settings work independently: with Send MIDI off the clock still travels, and with
    // Send Clock at 0 only the note does.
    const SCase cases[] = {{1, false, true, false}, {0, true, false, true}, {3, true, true, true}};
    for (const SCase& c : cases)
    {
        CScriptedServer server(3, 1);
        SSender sender(1, 1024, true);
        sender.Private(F::kOfflineSupport, 1.0)
            .Param(F::kSendClock, c.clock)
            .Param(F::kSendMIDI, c.midi ? 1.0 : 0.0);
        sender.Target(server.GetPort(), 0);
        STransport transport;
        for (int b = 0; b < 3; ++b)
        {
            sender.midi.Clear();
            sender.midi.AddEvent(
                []
                {
                    CMIDIEvent note;
                    note.GetData()[0] = 0x90;
                    note.GetData()[1] = 64;
                    note.SetTime(100.0);
                    return note;
                }());
            sender.midi.SeekTime(-1.0);
            // The block is put together by hand because it has to carry the transport, from which
            // the clock is made.
            Orvel::Audio::DSP::CAudioBlock block;
            block.inputs = sender.block.view.get();
            block.sampleCount = 1024;
            block.offline = true;
            block.midiInput = &sender.midi.GetEvents();
            block.transport = &transport;
            sender.filter.Process(block);
            // Without this step each block would start at position 0 again. The three blocks
            // together cover 3072 samples, enough for several ticks.
            transport.position += 1024;
        }
        ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Stream").size() == 3; })) << c.clock;
        bool clocks = false;
        bool notes = false;
        for (const SRecorded& stream : server.MessagesOf("Stream"))
        {
            Orvel::Audio::MIDI::CBufferMIDITarget events;
            CMIDIDataSerializer record(events);
            // A Stream without a "midi" value is no failure, since a version 3 server is sent no
            // empty MIDI records.
            if (!stream.values->ReadObject("midi", record))
                continue;
            for (int i = 0; i < events.GetCount(); ++i)
            {
                const unsigned char status = events.GetAllEvents().GetAt(i).GetData()[0];
                clocks |= status == 0xF8;
                notes |= status == 0x90;
            }
        }
        EXPECT_EQ(clocks, c.clocks) << "clock " << c.clock;
        EXPECT_EQ(notes, c.notes) << "clock " << c.clock;
    }
}

TEST(NetworkClientFilter, PacketChangeRepeatsTheHandshakeOnTheSameSocket)
{
    CScriptedServer server(3, 1);
    SSender sender(1, 64, true);
    sender.Private(F::kOfflineSupport, 1.0);
    sender.Target(server.GetPort(), 0);
    ASSERT_TRUE(sender.filter.IsConnected());
    sender.Param(F::kSendPacket, 128.0).Apply();
    // One block is only half of the new packet length of 128, so the handshake does not wait for a
    // whole packet.
    sender.Process(true);
    ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Connect").size() == 2; }));
    EXPECT_EQ(server.MessagesOf("Ping").size(), 2u);
    EXPECT_EQ(server.Connections(), 1);

    // An empty host name in the Network scope makes no connection at all.
    sender.Param(F::kSendScope, F::kScopeNetwork).String(F::kHostname, "").Apply();
    for (int b = 0; b < 4; ++b)
        sender.Process(true);
    EXPECT_FALSE(sender.filter.IsConnected());
    EXPECT_EQ(sender.SendingTo(), "[NOT CONNECTED]");
    // Still 2: the sender did not turn back to the server it had before.
    EXPECT_EQ(server.MessagesOf("Connect").size(), 2u);
}

// A receiver busy with other senders answers a Connect in turn, long after a
// read time-out: the sender keeps waiting on its first connection, rather than
// connecting again to the back of the receiver's queue.
TEST(NetworkClientFilter, ASenderWaitsOnItsConnectionForAConnectReplyHeldBack)
{
    CScriptedServer server(3, 1);
    // Must come before Target, or the server could answer the first Connect at once.
    server.HoldConnectReplies(true);
    SSender sender(1, 64, false);
    sender.Target(server.GetPort(), 0);
    sender.Process(false);
    ASSERT_TRUE(WaitFor([&] { return server.MessagesOf("Connect").size() == 1; }));
    // Twice the sender's read time-out on this machine and more: a sender that
    // gave up would have connected again by now.
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(server.Connections(), 1);
    server.HoldConnectReplies(false);
    ASSERT_TRUE(WaitFor([&] {
        sender.Process(false);
        return sender.filter.IsConnected();
    }));
    // Both counts staying at 1 show that the late reply was accepted for the first Connect, on the
    // first connection.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_EQ(server.MessagesOf("Connect").size(), 1u);
}

TEST(NetworkClientFilter, AReceiverRenamingItselfReachesSendingTo)
{
    ThreadedTCPAudioMIDIServer server("localhost", 0, 48000.0);
    server.GetChannel()->Configure(1, 8192);
    server.GetChannel()->SetServerName("Before");
    ASSERT_TRUE(server.Start());
    server.Enable();
    SSender sender(1, 64, false);
    sender.Target(server.GetBoundPort(), 0);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            sender.Process(false);
            return sender.SendingTo() == "Before";
        }));
    // Blocks have to keep flowing during the wait that follows, because the server sends its
    // update in response to a Stream.
    server.GetChannel()->SetServerName("After");
    EXPECT_TRUE(WaitFor(
        [&]
        {
            sender.Process(false);
            return sender.SendingTo() == "After";
        }));
}

TEST(NetworkClientFilter, ARepeatedHandshakeSkipsUpdatesStillWaiting)
{
    ThreadedTCPAudioMIDIServer server("localhost", 0, 48000.0);
    server.GetChannel()->Configure(1, 8192);
    server.GetChannel()->SetServerName("First Name");
    ASSERT_TRUE(server.Start());
    server.Enable();
    SSender sender(1, 64, true);
    sender.Private(F::kOfflineSupport, 1.0);
    sender.Target(server.GetBoundPort(), 0);
    ASSERT_EQ(sender.filter.GetServerVersion(), 3);

    // The next Stream makes the server send an update, which nobody reads yet:
    // the handshake repeated at once finds it waiting or still on its way.
    server.GetChannel()->SetServerName("Second Name");
    sender.Process(true);
    // The reply to the repeated Connect comes after the update on the same socket. Taking the
    // first message for the reply would spoil the version or the connection, so the sender has to
    // read on until the reply itself.
    sender.filter.Restart(0); // the handshake again, on the same socket
    EXPECT_EQ(sender.filter.GetServerVersion(), 3);
    EXPECT_TRUE(sender.filter.IsConnected());
    EXPECT_EQ(sender.SendingTo(), "Second Name");
}

} // namespace
