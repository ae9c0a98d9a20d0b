// The level stage: square-law gain, the plain copy at 100 %, in-block ramps
// that end exactly on the host's value, denormal flushing and blocks that
// lack streams.

#include "tests/dsp/DSPTestStreams.h"
#include "tests/products/tidewell/TidewellTestSupport.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/FilterProperties.h"
#include "products/tidewell/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::Audio::DSP::Filters::CLevel;
using Orvel::Tests::FillStreams;
using Orvel::Tests::Samples;

// A level stage that is already initialised, with one block of input and output to process. The
// block points at the rig's own streams, so a copied or moved rig would leave it pointing at the
// old ones.
struct SLevelRig
{
    explicit SLevelRig(int channels, int samples = 256) : level(channels), samples(samples)
    {
        CFilterInitConfig config;
        config.maxBlockSize = samples;
        config.maxVariations = 1;
        config.inputChannels = channels;
        config.outputChannels = channels;
        level.Init(48000.0, config);
        // Channel 1 runs seven samples ahead of channel 0, which keeps the two channels
        // distinguishable.
        FillStreams(in, channels, samples,
                    [](int c, int k) { return std::sin(0.013f * static_cast<float>(k + 7 * c)); });
        // A sine never reaches 9, so a sample that was not written stands out.
        FillStreams(out, channels, samples, [](int, int) { return 9.0f; });
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = samples;
    }
    // Sets parameter 0 for the whole block through UpdateInputs; the ramp test goes through the
    // block's variations instead.
    void SetPercent(double percent)
    {
        CFilterProperties inputs;
        Orvel::Tests::SetParam(inputs, level, 0, percent);
        level.UpdateInputs(inputs);
    }

    CLevel level;
    int samples;
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    CAudioBlock block;
};

TEST(Level, DescribesOnePercentParameterWithItsTextAndProductRecord)
{
    CLevel level(2);
    ASSERT_EQ(level.GetInputParams().GetCount(), 1);
    const auto& param = level.GetInputParams().GetAt(0);
    EXPECT_STREQ(param.GetName(), "Level");
    EXPECT_STREQ(param.GetUnit(), "%");
    EXPECT_EQ(param.GetMin(), 0.0);
    EXPECT_EQ(param.GetMax(), 100.0);
    EXPECT_EQ(param.GetDefault(), 100.0);
    // The text carries no decimals: 42.4 reads as 42.
    EXPECT_EQ(Orvel::Tidewell::Test::ParamText(param, 42.4), "42");
    EXPECT_STREQ(level.GetProductInfo().GetName(), "Level");
    EXPECT_STREQ(level.GetProductInfo().GetVersion(), "1.0");
    EXPECT_EQ(level.GetProductInfo().GetCategory(), 13);
    // The two inputs come from the channel count given to the constructor above.
    EXPECT_EQ(level.GetProcessInfo().GetInputs().GetCount(), 2);
}

TEST(Level, AppliesTheSquareOfTheLevelToEveryChannel)
{
    struct SCase
    {
        // The gain is the square of percent / 100, for example 0.8 x 0.8 = 0.64 for 80 %.
        double percent;
        double gain;
    };
    for (const SCase c : {SCase{50.0, 0.25}, SCase{0.0, 0.0}, SCase{80.0, 0.64}, SCase{100.0, 1.0}})
    {
        SLevelRig rig(2);
        rig.SetPercent(c.percent);
        // 0.8 x 0.8 in double is not exactly the literal 0.64, hence the comparison that allows a
        // few units in the last place.
        EXPECT_DOUBLE_EQ(rig.level.GetGain(), c.gain) << c.percent;
        rig.level.Process(rig.block);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto in = Samples(rig.in.GetAt(ch));
            const auto out = Samples(rig.out.GetAt(ch));
            // The expected value is multiplied in double and rounded to float once; a product
            // formed in float could differ in the last bit. At 0 % the negative input samples give
            // -0.0 here, which compares equal to 0.0.
            for (std::size_t k = 0; k < in.size(); ++k)
                ASSERT_EQ(out[k], static_cast<float>(static_cast<double>(in[k]) * c.gain))
                    << c.percent << " " << k;
        }
    }
}

TEST(Level, FullLevelCopiesExactlyAndAnOutputOnlyBlockIsCleared)
{
    SLevelRig rig(2);
    // No SetPercent before this call: the stage starts on its default of 100 %.
    rig.level.Process(rig.block);
    EXPECT_EQ(Samples(rig.out.GetAt(1)), Samples(rig.in.GetAt(1)));

    // The outputs still hold the copy from the block before, so the zeros below must have been
    // written by this call.
    rig.block.inputs = nullptr;
    rig.level.Process(rig.block);
    EXPECT_EQ(Samples(rig.out.GetAt(0)), std::vector<float>(static_cast<std::size_t>(rig.samples), 0.0f));
}

TEST(Level, RampFromFullToSilenceIsLinearInLevelAndEndsOnZero)
{
    SLevelRig rig(1, 200);
    // With an input of constant 1 the output is the gain itself.
    FillStreams(rig.in, 1, 200, [](int, int) { return 1.0f; });
    CFilterPropertiesVariations ramp;
    Orvel::Tests::MakeRamp(ramp, rig.level, 0, 100.0, 0.0, 200);
    rig.block.variations = &ramp;
    rig.level.Process(rig.block);
    const auto out = Samples(rig.out.GetAt(0));
    for (int k = 0; k < 200; ++k)
    {
        // The level falls linearly and the gain is its square: sample 100 has level 0.5 and gain
        // 0.25. The last sample, 199, is still at 0.005; zero is reached at the end of the block,
        // which GetLevel confirms below.
        const double level = 1.0 - k / 200.0;
        ASSERT_NEAR(out[static_cast<std::size_t>(k)], level * level, 1e-6) << k;
    }
    EXPECT_EQ(rig.level.GetLevel(), 0.0);

    // The next block starts exactly where the host left the level.
    rig.block.variations = nullptr;
    rig.level.Process(rig.block);
    EXPECT_EQ(Samples(rig.out.GetAt(0)), std::vector<float>(200, 0.0f));
}

TEST(Level, DenormalResultsAreWrittenAsZero)
{
    SLevelRig rig(1, 64);
    // The input itself is a normal number, so it is the multiplication that makes the result
    // denormal. The alternating sign covers negative results too.
    const float tiny = std::numeric_limits<float>::min() * 2.0f;
    FillStreams(rig.in, 1, 64, [&](int, int k) { return k % 2 == 0 ? tiny : -tiny; });
    rig.SetPercent(50.0); // tiny x 0.25 is below the smallest normal float
    rig.level.Process(rig.block);
    for (float value : Samples(rig.out.GetAt(0)))
    {
        ASSERT_EQ(value, 0.0f);
        // -0.0 compares equal to 0.0, so the sign needs a check of its own.
        ASSERT_FALSE(std::signbit(value));
    }
}

TEST(Level, BlockWithFewerStreamsThanConfiguredIsLeftUntouched)
{
    SLevelRig rig(2);
    // The stage is set up for two channels and the input still has both; the output list alone is
    // one short.
    CDynamicAudioStreams oneOut;
    FillStreams(oneOut, 1, rig.samples, [](int, int) { return 5.0f; });
    rig.block.outputs = &oneOut;
    // At 100 % the stage copies; 50 % sends this block through the gain instead.
    rig.SetPercent(50.0);
    rig.level.Process(rig.block);
    EXPECT_EQ(Samples(oneOut.GetAt(0)), std::vector<float>(static_cast<std::size_t>(rig.samples), 5.0f));
}

TEST(Level, CloneKeepsTheLevel)
{
    SLevelRig rig(2);
    rig.SetPercent(50.0);
    std::unique_ptr<IFilter> clone(rig.level.Clone());
    // The cast to a reference throws if the clone is of another type. 0.5 x 0.5 is exact in
    // binary, so plain equality is enough.
    EXPECT_EQ(dynamic_cast<CLevel&>(*clone).GetGain(), 0.25);
}

} // namespace
