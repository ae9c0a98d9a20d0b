// The receiver product: its parameters, outputs and strings in their order,
// the fixed receive switch and the two network scopes, the default I/O
// configuration, and a whole product receiving from a loopback sender.

#include "tests/audioio/network/NetworkSendTestSupport.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include "datamodel/processing/ProcessingWake.h"
#include "products/tidewell/NetworkReceiverFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using namespace Orvel::Tidewell::Testing;
using Orvel::Audio::Network::Testing::SSender;
using PluginsFilters::CNetworkReceiverFilter;

std::vector<std::string> Names(const CParamInfos& infos)
{
    std::vector<std::string> names;
    for (int i = 0; i < infos.GetCount(); ++i)
        names.emplace_back(infos.GetAt(i).GetName());
    return names;
}

// Every channel of the sender's block at `level`.
void SendLevel(SSender& tx, float level)
{
    for (auto& channel : tx.block.samples)
        std::fill(channel.begin(), channel.end(), level);
}

// A stereo receiver listening on a free port of the local machine, with 256-frame
// streams for its blocks.
struct SListeningReceiver
{
    SListeningReceiver() : product(2)
    {
        CFilterInitConfig config;
        config.maxBlockSize = 256;
        product.Init(48000.0, config);
        CFilterProperties inputs;
        inputs.InitFromFilter(product);
        inputs.ClearChangedFlags();
        inputs.GetParamsValues().SetAt(1, 1.0); // Local Machine
        inputs.GetChanged(kInputParams).GetAt(1).SetDirty();
        inputs.GetParamsValues().SetAt(2, port);
        inputs.GetChanged(kInputParams).GetAt(2).SetDirty();
        product.UpdateInputs(inputs);
        in.GetVector().SetCount(2, true);
        out.GetVector().SetCount(2, true);
        for (int c = 0; c < 2; ++c)
        {
            in.GetVector()[c].SetSamplesCount(256, true);
            out.GetVector()[c].SetSamplesCount(256, true);
        }
    }

    // One block of 256 frames, processed or (as the program hands the product a
    // block whose inputs are silent) as silent input: then true when it produced
    // anything.
    void Process()
    {
        CAudioBlock block = MakeBlock(0);
        product.Process(block);
    }
    bool ProcessSilent(std::int32_t request = 0)
    {
        CAudioBlock block = MakeBlock(request);
        return product.ProcessSilentInput(block);
    }

    // Runs `block` until the receive filter's server listens.
    template <typename Block>
    bool AwaitServer(Block&& block)
    {
        return WaitFor(
            [&]
            {
                block();
                return product.GetReceiveFilter()->IsServerActive();
            });
    }

    // A sender's block, then `block`, a pass, until the sent level comes out of both
    // outputs: how many passes the receiver needs depends on when its server thread
    // runs, so only the time is bounded.
    template <typename Block>
    bool AwaitLevel(SSender& tx, float level, Block&& block)
    {
        SendLevel(tx, level);
        return WaitFor(
            [&]
            {
                tx.Process(false);
                block();
                return out.GetAt(0).GetConstBuffer()[10] == level &&
                       out.GetAt(1).GetConstBuffer()[10] == level;
            },
            20000ms);
    }

    // AwaitLevel, then 20 passes more at that level: past the meters' rise.
    template <typename Block>
    bool HoldLevel(SSender& tx, float level, Block&& block)
    {
        if (!AwaitLevel(tx, level, block))
            return false;
        for (int i = 0; i < 20; ++i)
        {
            tx.Process(false);
            block();
        }
        return true;
    }

    const int port = UnusedPort();
    CNetworkReceiverFilter product;
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;

private:
    CAudioBlock MakeBlock(std::int32_t request)
    {
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 256;
        block.request = request;
        return block;
    }
};

TEST(NetworkReceiverFilter, ExposesThirteenInputsAndItsOutputsInOrder)
{
    CNetworkReceiverFilter product(32);
    const std::vector<std::string> inputs = {"Thru Level", "Rcv Scope",  "Rcv Port",       "Rcv Buffer",
                                             "Resampling", "Drift Comp", "Dropouts Reset", "uPnP Redirect",
                                             "Rcv Gain",   "Rcv Level",  "Out Gain",       "Latency Comp",
                                             "MIDI Thru"};
    EXPECT_EQ(Names(product.GetInputParams()), inputs);

    const auto& scope = product.GetInputParams().GetAt(1);
    EXPECT_EQ(scope.GetMin(), 1.0);
    EXPECT_EQ(scope.GetMax(), 2.0);
    EXPECT_EQ(scope.GetDefault(), 2.0);
    EXPECT_EQ(ParamText(scope, 1.0), "Local Machine");
    EXPECT_EQ(ParamText(scope, 2.0), "Network");

    EXPECT_EQ(Names(product.GetPrivateInputParams()), std::vector<std::string>{"Offline Support"});
    ASSERT_EQ(product.GetInputStrings().GetCount(), 1);
    EXPECT_STREQ(product.GetInputStrings().GetAt(0).GetName(), "Nickname");
    EXPECT_STREQ(product.GetInputStrings().GetAt(0).GetDefault(), "Anonymous");

    const auto outputs = Names(product.GetPrivateOutputParams());
    ASSERT_EQ(outputs.size(), 6u + 2u * 32u + 2u * 32u);
    const std::vector<std::string> head = {"Buffer Level",  "Drop Outs",   "Drift",
                                           "MIDI Activity", "uPnP Status", "Network Latency"};
    EXPECT_EQ(std::vector<std::string>(outputs.begin(), outputs.begin() + 6), head);
    EXPECT_EQ(outputs[6], "Peak(1)");
    EXPECT_EQ(outputs[7], "Peak Hold(1)");
    EXPECT_EQ(outputs[6 + 64], "Peak(1)");

    ASSERT_EQ(product.GetOutputStrings().GetCount(), 2 + 32);
    EXPECT_STREQ(product.GetOutputStrings().GetAt(0).GetName(), "Receiving From");
    EXPECT_STREQ(product.GetOutputStrings().GetAt(1).GetName(), "External IP");
    EXPECT_STREQ(product.GetOutputStrings().GetAt(33).GetName(), "Ch32 Name");

    EXPECT_STREQ(product.GetProductInfo().GetName(), "ZuzAdor Arozerud");
    EXPECT_STREQ(product.GetProductInfo().GetDescription(), "Audio Network Reception Filter");
}

TEST(NetworkReceiverFilter, DefaultConfigurationIsStereoFromTwoChannelsAndMonoForOne)
{
    struct SCase
    {
        int channels;
        int index;
    };
    for (const SCase c : {SCase{1, 0}, SCase{2, 1}, SCase{32, 1}})
    {
        CNetworkReceiverFilter product(c.channels);
        EXPECT_EQ(product.GetProcessInfo().GetDefaultConfigurationIndex(), c.index) << c.channels;
        EXPECT_EQ(product.GetProcessInfo().GetInputs().GetCount(), c.channels);
        EXPECT_EQ(product.GetProcessInfo().GetAlternativeConfigurations().GetCount(), c.channels);
    }
}

TEST(NetworkReceiverFilter, ReceivesFromALoopbackSenderWithReceiveFixedOn)
{
    SListeningReceiver rig;
    CNetworkReceiverFilter& product = rig.product;
    auto* receiver = product.GetReceiveFilter();
    ASSERT_NE(receiver, nullptr);
    ASSERT_TRUE(rig.AwaitServer([&] { rig.Process(); }));
    EXPECT_TRUE(receiver->IsReceiveEnabled());

    SSender tx(2, 256, false);
    tx.String(0, "Studio").Target(rig.port, 0);
    EXPECT_TRUE(rig.AwaitLevel(tx, 0.5f, [&] { rig.Process(); }));
    product.UpdateOutputObjects();
    EXPECT_STREQ(product.GetOutputStringsValues().GetAt(0), "Studio");
    EXPECT_EQ(tx.SendingTo(), "Anonymous");
}

// The output meter reads what passes through: a 0.5 (-6 dB) input reaches it over the
// pass-through branch, nothing having been received; the receive meter stays at its floor.
// The program's product has 32 channels and runs the stereo configuration.
TEST(NetworkReceiverFilter, ItsMetersReadTheLevelsThatPass)
{
    constexpr int kChannels = 2;
    constexpr int kProductChannels = 32;
    CNetworkReceiverFilter product(kProductChannels);
    CFilterInitConfig config;
    config.maxBlockSize = 256;
    config.ioConfigurationIndex = 1;
    config.inputChannels = kChannels;
    config.outputChannels = kChannels;
    product.Init(48000.0, config);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    in.GetVector().SetCount(kChannels, true);
    out.GetVector().SetCount(kChannels, true);
    for (int c = 0; c < kChannels; ++c)
    {
        in.GetVector()[c].SetSamplesCount(256, true);
        out.GetVector()[c].SetSamplesCount(256, true);
        float* samples = in.GetVector()[c].GetBuffer();
        std::fill(samples, samples + 256, 0.5f);
    }
    for (int i = 0; i < 20; ++i)
    {
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 256;
        product.Process(block);
    }
    product.UpdateOutputParams();
    const auto& values = product.GetPrivateOutputParamsValues();
    const int receiveMeter = 6;
    const int outputMeter = receiveMeter + 2 * kProductChannels;
    ASSERT_EQ(values.GetCount(), outputMeter + 2 * kProductChannels);
    for (int c = 0; c < kChannels; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_NEAR(values.GetAt(outputMeter + 2 * c), -6.02, 0.1) << "the output's peak";
        EXPECT_EQ(values.GetAt(receiveMeter + 2 * c), -60.0) << "the received stream's peak";
    }
}

// The program hands the product silent inputs as silent (the stream comes from the
// network): the receive and output meters still hold the received level, 0.5 (-6 dB).
TEST(NetworkReceiverFilter, ItsMetersReadAStreamReceivedWhileTheInputsAreSilent)
{
    SListeningReceiver rig;
    CNetworkReceiverFilter& product = rig.product;
    const auto process = [&] { rig.ProcessSilent(1); };
    ASSERT_TRUE(rig.AwaitServer(process));
    SSender tx(2, 256, false);
    tx.Target(rig.port, 0);
    // Past the meters' rise, as in the pass-through case.
    ASSERT_TRUE(rig.HoldLevel(tx, 0.5f, process));
    product.UpdateOutputParams();
    const auto& values = product.GetPrivateOutputParamsValues();
    // The held peaks: the stream's blocks come as the server thread delivers them, so
    // the moving peak may have fallen a little between two of them.
    for (const int hold : {7, 9, 11, 13}) // receive meter, then output meter, two channels each
        EXPECT_NEAR(values.GetAt(hold), -6.02, 0.1) << "private output " << hold;
}

// Listening with nobody there, the product's silent blocks produce nothing and
// note no processing wake, so the program's host may rest over them; a sender's
// data ends the rest by itself (no block is processed until it has), and what
// it sends is heard.
TEST(NetworkReceiverFilter, ListeningAloneItRestsUntilASendersDataComes)
{
    SListeningReceiver rig;
    auto* receiver = rig.product.GetReceiveFilter();
    const auto process = [&] { return rig.ProcessSilent(); };
    ASSERT_TRUE(rig.AwaitServer(process));

    // At rest: a stretch of polls in which every block produced nothing and the
    // wake count stood still (a set-up run that ends just then restarts the count).
    int quiet = 0;
    const bool rested = WaitFor(
        [&]
        {
            const std::uint64_t wakes = GetProcessingWakeCount();
            const bool produced = process();
            quiet = !produced && GetProcessingWakeCount() == wakes && !receiver->IsProcessingAlwaysRequired()
                        ? quiet + 1
                        : 0;
            return quiet >= 25;
        });
    ASSERT_TRUE(rested) << "the listening receiver never rested";

    const std::uint64_t beforeData = GetProcessingWakeCount();
    SSender tx(2, 256, false);
    tx.Target(rig.port, 0);
    SendLevel(tx, 0.5f);
    const bool woken = WaitFor(
        [&]
        {
            tx.Process(false);
            return receiver->IsProcessingAlwaysRequired() && GetProcessingWakeCount() != beforeData;
        });
    ASSERT_TRUE(woken) << "the sender's data did not end the rest";
    EXPECT_TRUE(rig.AwaitLevel(tx, 0.5f, process));
}

// Once the sender has gone, the meters of both the received stream and the output
// fall to their floor before the product rests: a falling meter is work the host
// must not rest over, and the stages after the receive branch see its silence as
// silence, not as sound, so that the rest comes once the meters have settled.
TEST(NetworkReceiverFilter, AfterTheSenderLeavesItsMetersFallToTheFloorAndItRests)
{
    SListeningReceiver rig;
    CNetworkReceiverFilter& product = rig.product;
    const auto process = [&] { return rig.ProcessSilent(1); };
    ASSERT_TRUE(rig.AwaitServer(process));
    {
        SSender tx(2, 256, false);
        tx.Target(rig.port, 0);
        ASSERT_TRUE(rig.HoldLevel(tx, 0.5f, process));
    }
    product.UpdateOutputParams();
    const auto& values = product.GetPrivateOutputParamsValues();
    const int firstMeter = 6;
    ASSERT_EQ(values.GetCount(), firstMeter + 8);
    for (int i = firstMeter; i < firstMeter + 8; ++i)
        ASSERT_GT(values.GetAt(i), -20.0) << "private output " << i << " did not rise with the stream";

    // The meters' fall takes about 5 s of blocks; each poll runs a batch of them.
    int quiet = 0;
    const bool rested = WaitFor(
        [&]
        {
            for (int b = 0; b < 16; ++b)
            {
                const std::uint64_t wakes = GetProcessingWakeCount();
                const bool produced = process();
                quiet = !produced && GetProcessingWakeCount() == wakes ? quiet + 1 : 0;
            }
            return quiet >= 25;
        },
        60000ms);
    ASSERT_TRUE(rested) << "the product never rested after the sender left";
    product.UpdateOutputParams();
    for (int i = firstMeter; i < firstMeter + 8; ++i)
        EXPECT_EQ(values.GetAt(i), -60.0) << "private output " << i << " rests above the floor";
}

TEST(NetworkReceiverFilter, ACloneHasItsOwnReceiveFilter)
{
    CNetworkReceiverFilter product(2);
    std::unique_ptr<IFilter> clone(product.Clone());
    auto* copy = dynamic_cast<CNetworkReceiverFilter*>(clone.get());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetReceiveFilter(), nullptr);
    EXPECT_NE(copy->GetReceiveFilter(), product.GetReceiveFilter());
}

} // namespace
