// The sample-rate reducer: held samples without anti-aliasing, filtered ones
// with it, and a change of the stage count that neither delays nor reorders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SpectrumProbe.h"
#include "dsp/distortion/SampleRateReducer.h"

namespace
{
using Orvel::Audio::DSP::Algorithm::CSampleRateReducer;
using namespace Orvel::Tests;

std::vector<double> Reduce(CSampleRateReducer& reducer, const std::vector<double>& in)
{
    std::vector<double> out;
    out.reserve(in.size());
    for (double x : in)
        out.push_back(reducer.Process(x));
    return out;
}

// 1, 2, 3, ...: every output names the input it came from.
std::vector<double> ReducerRamp(int samples, int from = 1)
{
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n)
        out[static_cast<std::size_t>(n)] = from + n;
    return out;
}

TEST(SampleRateReducerTest, WithoutAntiAliasingHoldsTheLastInputOfEachGroup)
{
    CSampleRateReducer two;
    two.SetStageCount(1);
    EXPECT_EQ(Reduce(two, {10.0, 11.0, 12.0, 13.0, 14.0, 15.0}),
              (std::vector<double>{10.0, 11.0, 11.0, 13.0, 13.0, 15.0}));

    for (int stages = 1; stages <= CSampleRateReducer::kMaxStages; ++stages)
    {
        CSampleRateReducer reducer;
        reducer.SetStageCount(stages);
        const int group = 1 << stages;
        const std::vector<double> in = ReducerRamp(3 * group + 5);
        const std::vector<double> out = Reduce(reducer, in);
        for (int n = 0; n < static_cast<int>(in.size()); ++n)
        {
            // Inputs pass while the pipeline fills; then input group - 1 + m
            // group is held for `group` samples.
            const int source = n < group - 1 ? n : (n + 1) / group * group - 1;
            ASSERT_EQ(out[static_cast<std::size_t>(n)], in[static_cast<std::size_t>(source)])
                << stages << " stages, sample " << n;
        }
    }
}

TEST(SampleRateReducerTest, NoStagePassesTheInputAndKeepsNoState)
{
    CSampleRateReducer reducer;
    reducer.SetAntiAlias(6);
    const std::vector<double> in = SineSignal(0.37, 300);
    EXPECT_EQ(Reduce(reducer, in), in);
    reducer.SetStageCount(3);
    reducer.SetStageCount(0);
    EXPECT_EQ(Reduce(reducer, in), in);
}

TEST(SampleRateReducerTest, AChangeOfTheStageCountKeepsOrderAndLatency)
{
    struct SCase
    {
        int from, to, samplesBefore, antiAlias;
    };
    // Sample counts that leave the deeper pipeline part-way through a group,
    // with values pending in several stages.
    const SCase cases[] = {{8, 1, 300, 0}, {8, 1, 300, 4}, {5, 2, 77, 0},
                           {1, 8, 3, 0},   {3, 6, 13, 6},  {8, 7, 511, 0}};
    for (const SCase& c : cases)
    {
        CSampleRateReducer changed;
        changed.SetAntiAlias(c.antiAlias);
        changed.SetStageCount(c.from);
        Reduce(changed, SineSignal(0.01, c.samplesBefore));
        changed.SetStageCount(c.to);

        CSampleRateReducer fresh;
        fresh.SetAntiAlias(c.antiAlias);
        fresh.SetStageCount(c.to);
        const std::vector<double> after = ReducerRamp(1200, 1000);
        EXPECT_EQ(Reduce(changed, after), Reduce(fresh, after)) << c.from << " -> " << c.to;
    }
}

TEST(SampleRateReducerTest, AntiAliasingSuppressesTonesAboveTheReducedRate)
{
    constexpr int kWindow = 1024;
    constexpr int kSettle = 8192;
    // 0.4 of the rate: beyond the new Nyquist frequency (0.25), it would
    // fold to 0.1; every decimation design stops it from 0.35 on.
    constexpr int kHigh = 410;
    constexpr int kFolded = kWindow / 2 - kHigh;
    const std::vector<double> high = SineSignal(BinFrequency(kHigh, kWindow), kSettle + kWindow);

    CSampleRateReducer held;
    held.SetStageCount(1);
    const double heldAlias = BinAmplitude(Reduce(held, high), kSettle, kWindow, kFolded);
    EXPECT_GT(heldAlias, 0.1);

    struct SCase
    {
        int antiAlias;
        double minSuppressiondB;
    };
    for (const SCase& c : {SCase{1, 36.0}, SCase{2, 69.0}, SCase{3, 79.0}, SCase{6, 150.0}})
    {
        CSampleRateReducer reducer;
        reducer.SetAntiAlias(c.antiAlias);
        reducer.SetStageCount(1);
        EXPECT_TRUE(reducer.IsAntiAliased());
        EXPECT_EQ(reducer.GetStage(0).down.GetOrder(), c.antiAlias);
        const std::vector<double> out = Reduce(reducer, high);
        const std::vector<double> spectrum = Spectrum(out, kSettle, kWindow);
        double strongest = 0.0;
        for (double amplitude : spectrum)
            strongest = std::max(strongest, amplitude);
        EXPECT_LT(ToDecibels(strongest), -c.minSuppressiondB) << "anti-alias " << c.antiAlias;
    }

    // A tone well inside the reduced band passes at unit gain, through any depth.
    for (int stages : {1, 4, 8})
    {
        CSampleRateReducer reducer;
        reducer.SetAntiAlias(6);
        reducer.SetStageCount(stages);
        const int window = 1 << 14;
        // 0.15 of the reduced rate.
        const int bin = std::max(1, static_cast<int>(0.15 * window / (1 << stages)));
        const std::vector<double> low = SineSignal(BinFrequency(bin, window), 2 * window);
        EXPECT_NEAR(BinAmplitude(Reduce(reducer, low), window, window, bin), 1.0, 1e-3) << stages;
    }

    // Anti-alias 0 switches the filters off again: plain holding.
    CSampleRateReducer reducer;
    reducer.SetAntiAlias(3);
    reducer.SetAntiAlias(0);
    reducer.SetStageCount(1);
    EXPECT_FALSE(reducer.IsAntiAliased());
    EXPECT_EQ(Reduce(reducer, {1.0, 2.0, 3.0, 4.0}), (std::vector<double>{1.0, 2.0, 2.0, 4.0}));
}

} // namespace
