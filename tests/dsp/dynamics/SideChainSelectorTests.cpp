// The side-chain selector's routing: own signal, external key and bypass.

#include "../DSPTestStreams.h"

#include "dsp/dynamics/SideChainSelector.h"

#include <gtest/gtest.h>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::DSP::Filters::CSideChainSelector;
using Orvel::Audio::DSP::Filters::CSideChainSelectorSettings;
using Orvel::Tests::FillStreams;

// One row of the routing table: the parameter value and bypass flag going in, and the input index
// expected on each of the four outputs.
struct CRoutingCase
{
    double sideChain;
    bool bypassed;
    int sources[4]; // input feeding each output
};

// Tags input channel c with the constant c + 1, runs one block and reads the tag back from each
// output. An output holding 3.0 received input 2. An output the selector never writes keeps its -1
// fill and reads as -2, and one filled with silence reads as -1, so neither can pass for a valid
// route.
std::vector<int> Route(CSideChainSelector& selector, CAudioBlock* variations = nullptr)
{
    CDynamicAudioStreams in, out;
    FillStreams(in, 4, 8, [](int c, int) { return static_cast<float>(c + 1); });
    FillStreams(out, 4, 8, [](int, int) { return -1.0f; });
    CAudioBlock block{&in, &out, 8};
    // Only the variations pointer is taken from the caller's block; its streams and sample count
    // are ignored, so a bare carrier is enough.
    if (variations != nullptr)
        block.variations = variations->variations;
    selector.Process(block);
    std::vector<int> sources;
    for (int c = 0; c < 4; ++c)
        sources.push_back(static_cast<int>(out.GetAt(c).GetConstBuffer()[7]) - 1);
    return sources;
}

// The block size matches the 8 frames that Route processes.
CSideChainSelector MakeSelector()
{
    CSideChainSelectorSettings settings;
    settings.channelCount = 2;
    CSideChainSelector selector(settings);
    CFilterInitConfig config;
    config.maxBlockSize = 8;
    selector.Init(48000.0, config);
    return selector;
}

TEST(SideChainSelector, RoutingTable)
{
    // The switch lies just above 0.5: that value still repeats the main pair on outputs 2 and 3,
    // while 0.51 lets inputs 2 and 3 through. Bypass passes all four inputs straight on even with
    // the parameter at 0.
    const CRoutingCase cases[] = {
        {0.0, false, {0, 1, 0, 1}},
        {1.0, false, {0, 1, 2, 3}},
        {0.0, true, {0, 1, 2, 3}},
        {0.5, false, {0, 1, 0, 1}},
        {0.51, false, {0, 1, 2, 3}},
    };
    for (const CRoutingCase& test : cases)
    {
        // A new selector for each row keeps the parameter and bypass state of one case out of the
        // next.
        CSideChainSelector selector = MakeSelector();
        CFilterProperties inputs;
        Orvel::Tests::SetParam(inputs, selector, 0, test.sideChain);
        selector.UpdateInputs(inputs);
        selector.SetBypassed(test.bypassed);
        EXPECT_EQ(Route(selector), std::vector<int>(test.sources, test.sources + 4))
            << "side chain " << test.sideChain << " bypassed " << test.bypassed;
    }
}

TEST(SideChainSelector, RampIsProcessedWithItsStartValue)
{
    CSideChainSelector selector = MakeSelector();
    CFilterPropertiesVariations ramp;
    Orvel::Tests::MakeRamp(ramp, selector, 0, 0.0, 1.0, 8);
    CAudioBlock carrier;
    carrier.variations = &ramp;
    // Route samples the last frame, where the ramp has already passed the threshold. The main pair
    // is still there, so one decision holds for the whole block, and the end value shows only in
    // the state read afterwards.
    EXPECT_EQ(Route(selector, &carrier), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_TRUE(selector.IsSideChainSelected());
}

TEST(SideChainSelector, Descriptions)
{
    CSideChainSelectorSettings settings;
    settings.channelCount = 2;
    const CSideChainSelector selector(settings);
    const IProcessInfo& info = selector.GetProcessInfo();
    EXPECT_EQ(info.GetInputs().GetCount(), 4);
    ASSERT_EQ(info.GetInputBuses().GetCount(), 2);
    EXPECT_STREQ(info.GetInputBuses().GetAt(0).GetName(), "Main");
    EXPECT_STREQ(info.GetOutputBuses().GetAt(1).GetName(), "Aux");
    EXPECT_EQ(info.GetOutputBuses().GetAt(1).GetChannelCount(), 2);
    // Fatal on a mismatch, because the next line indexes into the list.
    ASSERT_EQ(info.GetAlternativeConfigurations().GetCount(), 2);
    EXPECT_EQ(info.GetAlternativeConfigurations().GetAt(0).GetInputs().GetCount(), 2);
    EXPECT_EQ(CSideChainSelector().GetProcessInfo().GetAlternativeConfigurations().GetCount(), 0);

    const auto& param = selector.GetInputParams().GetAt(0);
    EXPECT_STREQ(param.GetName(), "Side Chain");
    EXPECT_EQ(param.GetType(), 0);
    EXPECT_TRUE(selector.IsExtendedModeSupported());
    EXPECT_STREQ(selector.GetProductInfo().GetName(), "Side Chain selector");
}

} // namespace
