// The receive filter's descriptions, published values and texts, its
// persistent channel names, and the drift measurement against a sender whose
// clock is simulated (so that a minute of audio takes no minute of test).

#include "tests/products/tidewell/SimulatedClockServer.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include "datamodel/capture/objects/CaptureObject.h"
#include "datamodel/description/FilterProductInfo.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Tidewell::Testing;
using Orvel::Serialization::CMemDataObject;

using F = CNetworkServerFilter;

// Names are compared by position because callers index these lists by number, as F::kPort does
// below. Moving an entry would shift what each of those indices reaches, even with every name
// still present.
TEST(NetworkServerFilter, DescribesItsInputsOutputsAndStringsInOrder)
{
    F filter(2, "Test", false);
    const std::vector<std::string> inputs = {"Receive",      "Rcv Scope",  "Rcv Port",       "Rcv Buffer",
                                             "Resampling",   "Drift Comp", "Dropouts Reset", "uPnP Redirect",
                                             "Latency Comp", "MIDI Thru"};
    // The count is asserted before the loop, since a filter with more parameters than the list
    // would index past the end of the vector.
    ASSERT_EQ(filter.GetInputParams().GetCount(), static_cast<int>(inputs.size()));
    for (int i = 0; i < filter.GetInputParams().GetCount(); ++i)
        EXPECT_EQ(filter.GetInputParams().GetAt(i).GetName(), inputs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(filter.GetInputParams().GetAt(F::kPort).GetDefault(), 8080.0);

    const std::vector<std::string> outputs = {"Buffer Level",  "Drop Outs",   "Drift",
                                              "MIDI Activity", "uPnP Status", "Network Latency"};
    ASSERT_EQ(filter.GetPrivateOutputParams().GetCount(), static_cast<int>(outputs.size()));
    for (int i = 0; i < filter.GetPrivateOutputParams().GetCount(); ++i)
        EXPECT_EQ(filter.GetPrivateOutputParams().GetAt(i).GetName(), outputs[static_cast<std::size_t>(i)]);

    // Two strings describe the link and then comes one name per channel, so a filter of 2 channels
    // has 2 + 2 = 4. Channel names are therefore reached as F::kFirstChannelName plus the channel
    // counted from 0.
    const std::vector<std::string> strings = {"Receiving From", "External IP", "Ch1 Name", "Ch2 Name"};
    ASSERT_EQ(filter.GetOutputStrings().GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(filter.GetOutputStrings().GetAt(i).GetName(), strings[static_cast<std::size_t>(i)]);
    EXPECT_EQ(filter.GetOutputStringsValues().GetCount(), 4);
    EXPECT_STREQ(filter.GetInputStrings().GetAt(0).GetDefault(), "anonymous");
    EXPECT_STREQ(filter.GetPrivateInputParams().GetAt(0).GetName(), "Offline Support");
    EXPECT_STREQ(filter.GetProductInfo().GetName(), "ZivIrurode Vuzadu");
    EXPECT_EQ(filter.GetProductInfo().GetCategory(), 12);
    EXPECT_EQ(filter.GetTailSize(), -1);
    // The constructor's third argument, false here, decides this: without kept names there is no
    // state object, and with true (see the round trip below) the pointer is not null.
    EXPECT_EQ(filter.GetPersistentState(), nullptr);
}

TEST(NetworkServerFilter, ShowsValuesWithTheirTexts)
{
    F filter(2, "Test", false);
    struct SCase
    {
        // A reference to the filter's own description, so the filter has to outlive the table of
        // cases.
        const Orvel::DataModel::Objects::IConstParamInfo& info;
        double value;
        const char* text;
    };
    const auto& in = filter.GetInputParams();
    const auto& out = filter.GetPrivateOutputParams();
    // Some of these values are markers and not measurements: 101 is where PublishStatus caps the
    // drop-out count, hence "100+", and a latency of -1 stands for one not known. Drift carries
    // its sign even when positive.
    const SCase cases[] = {
        {in.GetAt(F::kBuffer), 0.0, "none"},         {in.GetAt(F::kBuffer), 512.0, "512"},
        {in.GetAt(F::kPort), 8080.0, "8080"},        {in.GetAt(F::kScope), 2.0, "Network"},
        {in.GetAt(F::kResampling), 2.0, "Best"},     {out.GetAt(F::kDropOuts), 101.0, "100+"},
        {out.GetAt(F::kDropOuts), 7.0, "7"},         {out.GetAt(F::kNetworkLatency), -1.0, "Unknown"},
        {out.GetAt(F::kNetworkLatency), 2.5, "2.5"}, {out.GetAt(F::kDrift), 100.0, "+100"},
        {out.GetAt(F::kUPnPStatus), 3.0, "Error"},   {out.GetAt(F::kMIDIActivity), 1.0, "Active"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ParamText(c.info, c.value), c.text) << c.info.GetName() << " " << c.value;
}

// The receive port as a user types it: a port from 1 to 65535 is taken; 0 (the system's
// pick, a port no sender knows), a number beyond them or a fraction is refused with a
// line on stderr, and the port stays. Dragging or turning stays within the same range.
TEST(NetworkServerFilter, ATypedReceivePortOutside1To65535IsRefusedAndSaid)
{
    F filter(2, "Test", false);
    const auto& port = filter.GetInputParams().GetAt(F::kPort);
    EXPECT_EQ(port.GetMin(), 1.0);
    EXPECT_EQ(port.GetMax(), 65535.0);
    struct SCase
    {
        const char* text;
        bool taken;
    };
    const SCase cases[] = {{"9000", true}, {"1", true},      {"65535", true}, {"0", false},
                           {"-5", false},  {"70000", false}, {"80.5", false}, {"port", false}};
    for (const SCase& c : cases)
    {
        double value = 8080.0;
        // The capture opens and closes around a single parse, so each text is judged by its own
        // output. Google Test allows one stderr capture at a time, so it has to be closed before
        // the next case begins.
        testing::internal::CaptureStderr();
        const bool taken = Orvel::DataModel::Detail::ParseParamValueText(port, c.text, &value);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(taken, c.taken) << c.text;
        if (c.taken)
        {
            EXPECT_EQ(value, std::stod(c.text));
            EXPECT_EQ(said, "");
        }
        else if (std::string(c.text) != "port") // no number: the framework's own silent refusal
            EXPECT_EQ(
                said,
                std::string("network: Rcv Port ") + c.text +
                    " refused: a receiver listens on a port from 1 to 65535; the port stays as it was\n");
    }
}

TEST(NetworkServerFilter, PublishesTheLinkStateWithinTheOutputRanges)
{
    struct SCase
    {
        F::SLinkStatus status;
        double level, dropouts, drift, latency;
    };
    // Level is published in percent and drift in parts per million, rounded and then held to the
    // output's range. A level of 1.006 gives 100.6, so 101, and 2.5 gives 250, held to 200. A
    // drift of 0.0015 gives 1500, held to 1000. Halves go away from zero: 12.5 becomes 13 and
    // -42.5 becomes -43. Drop-outs stay exact up to 100 and stop at 101. The last status field,
    // the latency, passes through unchanged.
    const SCase cases[] = {
        {{0.0, 0, 0.0, 0.0, 0, -1.0}, 0.0, 0.0, 0.0, -1.0},
        {{1.006, 250, 0.0015, 0.0, 0, 3.25}, 101.0, 101.0, 1000.0, 3.25},
        {{2.5, 101, -0.0015, 0.0, 0, 0.0}, 200.0, 101.0, -1000.0, 0.0},
        {{0.994, 3, 0.0000995, 0.0, 0, 1.0}, 99.0, 3.0, 100.0, 1.0},
        {{0.125, 100, -0.0000425, 0.0, 0, 1.0}, 13.0, 100.0, -43.0, 1.0},
    };
    for (const SCase& c : cases)
    {
        // PublishStatus gets a bare array without a length, so it must have room for all
        // F::kOutputCount values. No filter or server is needed for the call.
        double values[F::kOutputCount] = {};
        F::PublishStatus(c.status, values);
        EXPECT_EQ(values[F::kBufferLevel], c.level) << c.status.level;
        EXPECT_EQ(values[F::kDropOuts], c.dropouts) << c.status.dropouts;
        EXPECT_EQ(values[F::kDrift], c.drift) << c.status.drift;
        EXPECT_EQ(values[F::kNetworkLatency], c.latency);
    }
}

TEST(NetworkServerFilter, BeforeASenderShowsNotConnectedUnknownLatencyAndSilence)
{
    SReceiver rx(2, 256, "Test", false);
    rx.Listen(F::kScopeLocalMachine, UnusedPort());
    ASSERT_TRUE(rx.WaitActive());
    // A non-zero sample is planted first, so that the 0 read after Process shows that the filter
    // wrote silence and did not merely leave the buffer alone.
    for (int c = 0; c < 2; ++c)
        rx.out.GetVector()[c].GetBuffer()[0] = 5.0f;
    rx.Process();
    EXPECT_EQ(rx.Sample(0, 0), 0.0f);
    EXPECT_EQ(rx.Text(F::kReceivingFrom), "[NOT CONNECTED]");
    // The marker for an unknown latency, which the parameter shows as "Unknown"; 0 would claim a
    // measured latency of nothing.
    EXPECT_EQ(rx.Output(F::kNetworkLatency), -1.0);
    EXPECT_EQ(rx.Output(F::kBufferLevel), 0.0);
    EXPECT_EQ(rx.Output(F::kDropOuts), 0.0);
    EXPECT_EQ(rx.Text(F::kFirstChannelName), "");
    EXPECT_EQ(rx.filter->GetLatency(), 0);
}

TEST(NetworkServerFilter, ReportsLatencyOnlyWithCompensationOnAndTheSenderNotSynced)
{
    TReceiver<CSimulatedClockReceiver> rx(2, 256);
    rx.Param(F::kBuffer, 1024.0).Listen(F::kScopeLocalMachine, 39298);
    ASSERT_TRUE(rx.WaitActive());
    // The pointer is null until the filter has called CreateServer, so it is dereferenced only
    // after the wait for an active server.
    CSimulatedClockServer& server = *rx.filter->GetSimulatedServer();
    // 12 blocks of 256 are 3072 frames, three times the 1024 set as the buffer, which gets the
    // stream past its start and gives a latency to report.
    for (int b = 0; b < 12; ++b)
    {
        server.Produce(256, 0.0);
        rx.Process();
    }
    // With a latency of 0 the compensated case below would look just like the two that expect 0,
    // and the test would prove nothing.
    ASSERT_GT(rx.filter->GetLatencySamples(), 0.0);
    // The filter measures in fractions of a sample but reports whole ones, so the expected value
    // is rounded in the same way. It is taken once and must still hold in the cases below, where
    // each block produces as many frames as it consumes.
    const int latency = static_cast<int>(std::lround(rx.filter->GetLatencySamples()));
    struct SCase
    {
        double compensation;
        bool synced;
        int expected;
    };
    // The last two cases differ only in the sender's sync, so the drop back to 0 can come from
    // nothing else.
    for (const SCase c : {SCase{0.0, false, 0}, SCase{1.0, false, latency}, SCase{1.0, true, 0}})
    {
        server.SetSynced(c.synced);
        rx.Param(F::kLatencyComp, c.compensation).Apply();
        // The new sync state and parameter are read back only after another block has been
        // processed, with its 256 frames supplied first so that it does not run short.
        server.Produce(256, 0.0);
        rx.Process();
        EXPECT_EQ(rx.filter->GetLatency(), c.expected) << c.compensation << " " << c.synced;
    }
}

// Persistent channel names -----------------------------------------------------------

// A stored "rcvChannels" record as another writer may have left it.
struct SStoredItem : public virtual Orvel::Serialization::ISerialize
{
    // Not owned: the text must live until the item has been written.
    const char* name;
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        return out.WriteString("name", name);
    }
};

// The count is kept apart from the names so that a record can claim more or fewer items than it
// holds. The items are written under "c0", "c1" and so on, next to "cCount".
struct SStoredList : public virtual Orvel::Serialization::ISerialize
{
    int count;
    std::vector<const char*> names;
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        out.WriteInt("cCount", count);
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            SStoredItem item;
            item.name = names[i];
            out.WriteObject(("c" + std::to_string(i)).c_str(), item);
        }
        return true;
    }
};

// Reads back the stored count alone, to check what was written without going through the filter's
// own reader.
struct SCountReader : public virtual Orvel::Serialization::IDeSerialize
{
    int count = -1;
    bool DeSerialize(const Orvel::Serialization::IReadDataStream& in) override
    {
        return in.ReadInt("cCount", count);
    }
};

TEST(NetworkServerFilter, ChannelNamesRoundTripThroughTheStoredState)
{
    F source(4, "Test", true);
    ASSERT_NE(source.GetPersistentState(), nullptr);
    // Three names for four channels, with an empty one in the middle: it has to keep its place, or
    // "Vox" would move from the third channel to the second. The stored count is 3, the number of
    // items, not the number of channels.
    source.GetPersistentState()->items = {{"Kick"}, {""}, {"Vox"}};
    CMemDataObject stream;
    ASSERT_TRUE(source.GetPersistentState()->Serialize(stream));
    SCountReader list;
    ASSERT_TRUE(stream.ReadObject("rcvChannels", list));
    EXPECT_EQ(list.count, 3);

    F target(4, "Test", true);
    ASSERT_TRUE(target.GetPersistentState()->DeSerialize(stream));
    // Reading the stream only fills the items; this call hands them to the filter. The sync after
    // it goes the other way, and must give back the same three items without padding them to four
    // channels.
    target.OnPersistentStateLoaded();
    target.SyncPersistentState();
    const auto& items = target.GetPersistentState()->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Kick");
    EXPECT_EQ(items[1].name, "");
    EXPECT_EQ(items[2].name, "Vox");
    // The shown strings are brought up to date by this refresh, so it comes before they are read.
    target.UpdateOutputObjects();
    EXPECT_STREQ(target.GetOutputStringsValues().GetAt(F::kFirstChannelName), "Kick");
    EXPECT_STREQ(target.GetOutputStringsValues().GetAt(F::kFirstChannelName + 2), "Vox");
}

// Each new set of names shows at the next refresh, a name gone back to empty as
// the channel's default, and a refresh with nothing new leaves every flag clear.
TEST(NetworkServerFilter, ShownChannelNamesFollowEachChange)
{
    F filter(3, "Test", true);
    const auto& texts = filter.GetOutputStringsValues();
    auto& flags = filter.GetOutputStringsChanged();
    // Goes through the steps of a real load in order: replace the items, tell the filter, refresh
    // the shown strings.
    const auto load = [&](std::vector<F::CPersistentState::ChannelItem> items)
    {
        filter.GetPersistentState()->items = std::move(items);
        filter.OnPersistentStateLoaded();
        filter.UpdateOutputObjects();
    };
    const auto flagged = [&](int channel) { return flags.GetAt(F::kFirstChannelName + channel).IsDirty(); };
    // Flags stay set until their reader clears them, so without this the next checks would still
    // see the marks of the earlier load.
    const auto clearFlags = [&]
    {
        for (int i = 0; i < flags.GetCount(); ++i)
            flags.GetAt(i).Clear();
    };

    load({{"Kick"}, {"Snare"}});
    EXPECT_STREQ(texts.GetAt(F::kFirstChannelName), "Kick");
    EXPECT_STREQ(texts.GetAt(F::kFirstChannelName + 1), "Snare");
    clearFlags();
    filter.UpdateOutputObjects();
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_FALSE(flagged(channel)) << channel;

    // Against the names before it, channel 0 goes from "Kick" to empty, channel 1 keeps "Snare"
    // and channel 2 goes from empty to "Vox". Only the first and last may be flagged, which shows
    // that texts are compared one by one.
    load({{""}, {"Snare"}, {"Vox"}});
    EXPECT_STREQ(texts.GetAt(F::kFirstChannelName), "");
    EXPECT_STREQ(texts.GetAt(F::kFirstChannelName + 2), "Vox");
    EXPECT_TRUE(flagged(0));
    EXPECT_FALSE(flagged(1));
    EXPECT_TRUE(flagged(2));
}

TEST(NetworkServerFilter, AStoredChannelCountIsBoundedByTheFiltersChannels)
{
    struct SCase
    {
        int stored;
        std::vector<const char*> names;
        std::size_t items;
    };
    // The stored count is held between 0 and the filter's 2 channels before it sizes anything:
    // 2000000000 gives 2 items, 1 gives 1 although a second name is stored, and -5 gives none.
    const SCase cases[] = {
        {2000000000, {"Bass"}, 2},
        {1 << 20, {"Bass", "Keys", "Pad"}, 2},
        {1, {"Bass", "Keys"}, 1},
        {-5, {"Bass"}, 0},
    };
    for (const SCase& c : cases)
    {
        CMemDataObject stream;
        SStoredList list;
        list.count = c.stored;
        list.names = c.names;
        stream.WriteObject("rcvChannels", list);

        F filter(2, "Test", true);
        filter.GetPersistentState()->DeSerialize(stream);
        const auto& items = filter.GetPersistentState()->items;
        ASSERT_EQ(items.size(), c.items) << c.stored;
        // An item within the count but without a record, such as the second one in the first case,
        // is left with an empty name.
        for (std::size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i].name, i < c.names.size() ? c.names[i] : "") << c.stored;
    }
}

TEST(NetworkServerFilter, WithoutKeptNamesThePersistentOperationsDoNothing)
{
    F filter(2, "Test", false);
    // Both calls have to cope with the missing state object, since a caller may make them without
    // asking whether names are kept.
    filter.OnPersistentStateLoaded();
    filter.SyncPersistentState();
    EXPECT_EQ(filter.GetPersistentState(), nullptr);
    EXPECT_EQ(filter.UpdateOutputObjects(), true); // "[NOT CONNECTED]" on the first refresh
    EXPECT_STREQ(filter.GetOutputStringsValues().GetAt(F::kFirstChannelName), "");
}

// Drift against a simulated sender clock ------------------------------------------

struct SDriftRun
{
    // The drift as the filter publishes it: what it still measures after any compensation, not the
    // sender's raw error.
    double driftPpm;
    // The server's ratio in force, which the simulated server gives as 1.0 while compensation is
    // off.
    double ratio;
};

// Blocks of 256 frames at 48 kHz for `seconds` of simulated time, the sender
// running `ppm` fast.
SDriftRun RunDrift(bool compensation, double ppm, double seconds)
{
    TReceiver<CSimulatedClockReceiver> rx(2, 256);
    rx.Param(F::kBuffer, 2048.0).Param(F::kDriftComp, compensation ? 1.0 : 0.0);
    rx.Listen(F::kScopeLocalMachine, 39299);
    // EXPECT and not ASSERT, because Google Test's ASSERT macros return without a value and this
    // function returns one. The null check below ends the run instead.
    EXPECT_TRUE(rx.WaitActive());
    CSimulatedClockServer* server = rx.filter->GetSimulatedServer();
    if (server == nullptr)
        return {};
    // Cut to whole blocks: 9 s gives 1687 and 120 s gives 22500.
    const int blocks = static_cast<int>(seconds * 48000.0 / 256.0);
    for (int b = 0; b < blocks; ++b)
    {
        // The frames come before the block that plays them. At 100 ppm the sender makes 256.0256
        // frames per block, so an uncompensated run of 120 s gathers 576 extra frames, and the
        // server carries the fractions from call to call.
        server->Produce(256, ppm);
        rx.Process();
    }
    // A drop-out would disturb the stream being measured, so the drift figures count only for a
    // run without one.
    EXPECT_EQ(rx.Output(F::kDropOuts), 0.0);
    return {rx.Output(F::kDrift), server->GetDriftRatio()};
}

// A block that comes short: the frames that did come reach the output, then silence
// (they are the stream's audio: clearing them lost whatever they held).
TEST(NetworkServerFilter, AnUnderrunPlaysTheFramesThatCameThenSilence)
{
    TReceiver<CSimulatedClockReceiver> rx(1, 256);
    rx.Listen(F::kScopeLocalMachine, 39298);
    ASSERT_TRUE(rx.WaitActive());
    CSimulatedClockServer* server = rx.filter->GetSimulatedServer();
    ASSERT_NE(server, nullptr);
    // The simulated sender writes 0.25 in every sample, so that level marks received audio. Its
    // source block is sized by the first call, so the full block comes before the short one.
    server->Produce(256, 0.0);
    rx.Process();
    EXPECT_EQ(rx.Sample(0, 0), 0.25f);
    EXPECT_EQ(rx.Sample(0, 255), 0.25f);
    server->Produce(100, 0.0); // the sender's next block is late: 100 of 256 frames
    rx.Process();
    EXPECT_EQ(rx.Output(F::kDropOuts), 1.0);
    // Both sides of the edge are checked: 99 is the last frame that came and 100 the first of the
    // silence.
    for (int k : {0, 99})
        EXPECT_EQ(rx.Sample(0, k), 0.25f) << k;
    for (int k : {100, 255})
        EXPECT_EQ(rx.Sample(0, k), 0.0f) << k;
    rx.Process(); // priming again: silence
    EXPECT_EQ(rx.Sample(0, 0), 0.0f);
}

TEST(NetworkServerFilter, MeasuresASenderClockRunningFastOnceTheStartTimeHasPassed)
{
    // Until the start time has passed the published drift is exactly 0, not an early estimate,
    // hence the exact comparison. After 120 s a tolerance of 10 ppm is allowed.
    const SDriftRun early = RunDrift(false, 100.0, 9.0);
    EXPECT_EQ(early.driftPpm, 0.0);
    const SDriftRun settled = RunDrift(false, 100.0, 120.0);
    EXPECT_NEAR(settled.driftPpm, 100.0, 10.0);
}

TEST(NetworkServerFilter, CompensatesTheDriftThroughTheServersResamplingRatio)
{
    const SDriftRun run = RunDrift(true, 100.0, 90.0);
    // A sender 100 ppm fast is undone by 1 / 1.0001, about 0.9999. The tolerance of 10e-6 is 10
    // ppm, the same as for the drift left over, which must come out near 0 because the server's
    // output already includes the ratio.
    EXPECT_NEAR(run.ratio, 0.9999, 10e-6);
    EXPECT_NEAR(run.driftPpm, 0.0, 10.0);
}

} // namespace
