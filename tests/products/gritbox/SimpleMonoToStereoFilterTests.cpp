// The mono-to-stereo stage: copies per configuration, silence flags, blocks
// without streams, and blocks with fewer output streams than configured.

#include "tests/dsp/FilterTestRig.h"

#include "datamodel/processing/AudioStreamFunctions.h"
#include "products/gritbox/SimpleMonoToStereoFilter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Orvel::Tests;
using Orvel::PluginsFilters::CSimpleMonoToStereoFilter;

TEST(SimpleMonoToStereoFilter, DescribesItsThreeConfigurations)
{
    CSimpleMonoToStereoFilter stage;
    EXPECT_STREQ(stage.GetProductInfo().GetManufacturer(), "Zentrik");
    EXPECT_STREQ(stage.GetProductInfo().GetName(), "Bypass Filter");
    EXPECT_STREQ(stage.GetProductInfo().GetVersion(), "1");
    EXPECT_EQ(stage.GetProductInfo().GetCategory(), 13);
    const IProcessInfo& info = stage.GetProcessInfo();
    ASSERT_EQ(info.GetAlternativeConfigurations().GetCount(), 3);
    // Each pair is inputs, then outputs, in the order of the configuration index. Index 2 is the
    // one whose counts differ, so the later tests pick it for mono to stereo.
    const int expected[3][2] = {{1, 1}, {2, 2}, {1, 2}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(info.GetAlternativeConfigurations().GetAt(i).GetInputs().GetCount(), expected[i][0]) << i;
        EXPECT_EQ(info.GetAlternativeConfigurations().GetAt(i).GetOutputs().GetCount(), expected[i][1]) << i;
    }
    // The lists outside the alternatives say two in and two out, although the default index 0
    // points at the 1 to 1 entry.
    EXPECT_EQ(info.GetInputs().GetCount(), 2);
    EXPECT_EQ(info.GetOutputs().GetCount(), 2);
    EXPECT_EQ(info.GetDefaultConfigurationIndex(), 0);
    EXPECT_EQ(stage.GetInputParams().GetCount(), 0);
    // The temporary stage lives until the end of this expression, so equal addresses mean that two
    // live instances hand out one object and not a member each.
    EXPECT_EQ(&stage.GetProcessInfo(), &CSimpleMonoToStereoFilter().GetProcessInfo()) << "shared";
}

// Init on configuration `index` with its channel counts.
void InitConfiguration(IFilter& filter, int index)
{
    CFilterInitConfig config;
    config.pushDefaultInputs = true;
    config.maxBlockSize = 4096;
    // Only the index is passed, no channel counts; the copy test then checks that the stage
    // derives them from it.
    config.ioConfigurationIndex = index;
    filter.Init(48000.0, config);
}

TEST(SimpleMonoToStereoFilter, CopiesPerConfigurationWithoutLevelChange)
{
    // Index -1 selects none of the three alternatives and must give two in and two out.
    struct
    {
        int index, inputs, outputs;
    } const cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 1, 2}, {-1, 2, 2}};
    for (const auto& c : cases)
    {
        CSimpleMonoToStereoFilter stage;
        InitConfiguration(stage, c.index);
        ASSERT_EQ(stage.GetInputChannelCount(), c.inputs);
        ASSERT_EQ(stage.GetOutputChannelCount(), c.outputs);
        // Channel 0 gets 440 Hz and channel 1 gets 880 Hz, so swapped or doubled channels cannot
        // compare equal.
        std::vector<std::vector<float>> in;
        for (int ch = 0; ch < c.inputs; ++ch)
            in.push_back(Sine(440.0 * (ch + 1), 48000.0, 1000, 0.9));
        // The clone is taken after Init and never gets an Init of its own, so it must carry the
        // configuration over. The caller owns it.
        std::unique_ptr<IFilter> clone(stage.Clone());
        // The cast gives both list elements the type IFilter*; with two different pointer types
        // the braced list would not compile.
        for (IFilter* filter : {static_cast<IFilter*>(&stage), clone.get()})
        {
            const auto out = Render(*filter, in, c.outputs, 256);
            // An output without an input of its own takes input 0: for 1 -> 2, channel 1 fails ch
            // < 1 and is compared with in[0]. The comparison has no tolerance.
            for (int ch = 0; ch < c.outputs; ++ch)
                EXPECT_EQ(out[static_cast<std::size_t>(ch)],
                          in[static_cast<std::size_t>(ch < c.inputs ? ch : 0)])
                    << c.inputs << " -> " << c.outputs << " channel " << ch;
        }
    }
}

// One block of `samples` samples with the given streams.
CAudioBlock Block(const CDynamicAudioStreams* in, CDynamicAudioStreams* out, int samples)
{
    // The block holds bare pointers, so the streams must outlive it.
    CAudioBlock block;
    block.inputs = in;
    block.outputs = out;
    block.sampleCount = samples;
    return block;
}

TEST(SimpleMonoToStereoFilter, SilentInputAndMissingStreams)
{
    CSimpleMonoToStereoFilter stage;
    InitConfiguration(stage, 2);
    // A sounding block first, so that the silent one below is processed, not skipped.
    Render(stage, {std::vector<float>(64, 0.25f)}, 2, 64);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 1, 64, [](int, int) { return 0.0f; });
    // The flag is set by hand on top of the zero samples, and the checks below read the flags of
    // both outputs, not their samples.
    in.GetVector()[0].SetSilent(true);
    FillStreams(out, 2, 64, [](int, int) { return 0.5f; });
    CAudioBlock block = Block(&in, &out, 64);
    stage.Process(block);
    EXPECT_TRUE(out.GetAt(0).IsSilent());
    EXPECT_TRUE(out.GetAt(1).IsSilent());

    // Refilled with 0.5 so that a write of any other value, zero included, would show up.
    FillStreams(out, 2, 64, [](int, int) { return 0.5f; });
    CDynamicAudioStreams none;
    // Two forms of missing input: no stream list at all, and a list that holds no streams.
    // Elements of a braced list are const, hence the copy in the loop variable.
    for (CAudioBlock empty : {Block(nullptr, &out, 64), Block(&none, &out, 64)})
    {
        stage.Process(empty);
        EXPECT_EQ(Samples(out.GetAt(0)), std::vector<float>(64, 0.5f));
        EXPECT_EQ(Samples(out.GetAt(1)), std::vector<float>(64, 0.5f));
    }
}

TEST(SimpleMonoToStereoFilter, FewerOutputStreamsThanConfiguredAreAllFilled)
{
    CSimpleMonoToStereoFilter stage;
    InitConfiguration(stage, 2);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    // Every sample has a value of its own, from 0 to 0.31, so a shifted or partial copy differs
    // from the input.
    FillStreams(in, 1, 32, [](int, int k) { return 0.01f * static_cast<float>(k); });
    FillStreams(out, 1, 32, [](int, int) { return 0.0f; });
    CAudioBlock block = Block(&in, &out, 32);
    stage.Process(block);
    EXPECT_EQ(Samples(out.GetAt(0)), Samples(in.GetAt(0)));
}

} // namespace
