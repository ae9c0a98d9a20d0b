// Half-band filters: the design tables, their measured pass and stop bands,
// and the oversampling chain that nests 2x stages around a wave shaper.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "SpectrumProbe.h"
#include "dsp/distortion/HalfBandFilter.h"

namespace
{
using Orvel::Audio::DSP::Algorithm::CHalfBandFilter;
using Orvel::Audio::DSP::Algorithm::COversamplingChain;
using EDesign = CHalfBandFilter::EDesign;
using namespace Orvel::Tests;

// The expected coefficients for one design and order. Both vectors must hold exactly `order`
// values, since the test builds vectors of that length from the filter's chain pointers and
// compares them whole.
struct STable
{
    EDesign design;
    int order;
    std::vector<double> chainA;
    std::vector<double> chainB;
};

TEST(HalfBandFilterTest, ConfiguresTheDesignTables)
{
    // The vectors compare with exact double equality, so each literal has to parse to the very
    // same double the filter holds; a changed last digit can fail the test. Decimation is pinned
    // by value for orders 1 to 6 and Oversampling for order 3. The other Oversampling orders get
    // only the ordering check further down.
    const STable tables[] = {
        {EDesign::Decimation, 1, {0.23647102099689224}, {0.7145421497126001}},
        {EDesign::Decimation,
         2,
         {0.07986642623635751, 0.5453536510711322},
         {0.28382934487410993, 0.8344118914807379}},
        {EDesign::Decimation,
         3,
         {0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
         {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
        {EDesign::Decimation,
         4,
         {0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
         {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
        {EDesign::Decimation,
         5,
         {0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995,
          0.860015542499582},
         {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808,
          0.9524772837866754}},
        {EDesign::Decimation,
         6,
         {0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
          0.8821858402078155},
         {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348,
          0.8037808679411123, 0.9599687404800694}},
        {EDesign::Oversampling,
         3,
         {0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
         {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
    };
    for (const STable& t : tables)
    {
        CHalfBandFilter filter;
        filter.Configure(t.order, t.design);
        // Fatal on purpose: the next two lines read t.order values through raw pointers, which
        // means nothing if the filter settled on another order.
        ASSERT_EQ(filter.GetOrder(), t.order);
        EXPECT_EQ(std::vector<double>(filter.GetChainA(), filter.GetChainA() + t.order), t.chainA) << t.order;
        EXPECT_EQ(std::vector<double>(filter.GetChainB(), filter.GetChainB() + t.order), t.chainB) << t.order;
    }

    // Every order of both designs: sorted, the coefficients alternate between
    // the chains, starting with A, and all lie in (0, 1) (stable sections).
    for (EDesign design : {EDesign::Decimation, EDesign::Oversampling})
        for (int order = 1; order <= CHalfBandFilter::kMaxOrder; ++order)
        {
            CHalfBandFilter filter;
            filter.Configure(order, design);
            for (int i = 0; i < order; ++i)
            {
                EXPECT_GT(filter.GetChainA()[i], 0.0);
                // Together with the next check this walks one rising sequence A0, B0, A1, B1 and
                // so on. For Decimation at order 2 it is 0.0799 < 0.2838 < 0.5454 < 0.8344 < 1.
                EXPECT_LT(filter.GetChainA()[i], filter.GetChainB()[i]) << order << " " << i;
                // The last B has no following A, so it is held against 1.0 instead; reading index
                // i + 1 there would go past the configured coefficients.
                EXPECT_LT(filter.GetChainB()[i], i + 1 < order ? filter.GetChainA()[i + 1] : 1.0) << order;
            }
        }
}

TEST(HalfBandFilterTest, OrdersOutsideTheTableFallBackToFourAndKeepGainAndState)
{
    for (EDesign design : {EDesign::Decimation, EDesign::Oversampling})
    {
        CHalfBandFilter four;
        four.Configure(4, design);
        // One value just below the range, a negative one, one just above the range and one far
        // beyond it.
        for (int order : {0, -1, 7, 100})
        {
            CHalfBandFilter filter;
            // Set before Configure, so that the gain check below shows that falling back to order
            // 4 leaves the gain alone.
            filter.SetGain(1.0);
            filter.Configure(order, design);
            EXPECT_EQ(filter.GetOrder(), 4) << order;
            EXPECT_EQ(filter.GetDesign(), design);
            EXPECT_EQ(std::vector<double>(filter.GetChainA(), filter.GetChainA() + 4),
                      std::vector<double>(four.GetChainA(), four.GetChainA() + 4));
            EXPECT_EQ(filter.GetGain(), 1.0);
        }
    }

    // Reconfiguring mid-stream keeps the histories: the impulse's tail goes on.
    CHalfBandFilter filter;
    filter.Configure(2, EDesign::Decimation);
    // The impulse leaves nonzero histories behind. Had Configure cleared them, the zero input that
    // follows would give exactly 0.0, because a linear filter at rest answers silence with
    // silence.
    filter.Step(0, 1.0);
    filter.Configure(3, EDesign::Decimation);
    EXPECT_NE(filter.Step(0, 0.0), 0.0);
}

TEST(HalfBandFilterTest, PolyphaseStepsGiveTheFullRateValues)
{
    // Interpolating is a full-rate step of v and one of 0; decimating keeps
    // the full-rate step of u0 and runs one of u1. The polyphase forms skip
    // the work whose results are never read, not the results themselves.
    for (EDesign design : {EDesign::Decimation, EDesign::Oversampling})
        for (int order = 1; order <= CHalfBandFilter::kMaxOrder; ++order)
        {
            CHalfBandFilter reference;
            reference.Configure(order, design);
            reference.SetGain(1.0);
            // Copied once the order and gain are set and before any step, so both filters start
            // from the same state.
            CHalfBandFilter up = reference;
            for (int n = 0; n < 500; ++n)
            {
                const double v = std::sin(n * 0.37) + 0.3 * std::sin(n * 2.1);
                double u0 = 0.0;
                double u1 = 0.0;
                // One call stands for two steps of the reference, v and then 0.0, so the 500 turns
                // cover 1000 high-rate samples. The equality is exact: a polyphase form that
                // rounds differently fails even if it is right mathematically.
                up.Interpolate(0, v, u0, u1);
                ASSERT_EQ(u0, reference.Step(0, v)) << order << " " << n;
                ASSERT_EQ(u1, reference.Step(0, 0.0)) << order << " " << n;
            }

            // Puts the filter back at rest, so the decimation half does not start on the tail of
            // the interpolation half. The copy comes after this and after the new gain, and so
            // carries both.
            reference.ClearState();
            reference.SetGain(0.5);
            CHalfBandFilter down = reference;
            for (int n = 0; n < 500; ++n)
            {
                const double u0 = std::sin(n * 0.61) - 0.5 * std::cos(n * 1.7);
                const double u1 = std::cos(n * 0.23);
                const double expected = reference.Step(0, u0);
                // The result is dropped but the step is needed: it moves the histories on by the
                // second high-rate sample. Without it the reference would lag the decimator by one
                // sample from the second turn on.
                reference.Step(0, u1);
                ASSERT_EQ(down.Decimate(0, u0, u1), expected) << order << " " << n;
            }
        }
}

TEST(HalfBandFilterTest, RunsGiveTheValuesOfTheSampleSteps)
{
    // Runs of uneven lengths, decimation in place (the output overwriting
    // the input it was read from), against the per-sample steps of a copy:
    // channel 1 alone, then channels 2 and 0 as a pair with signals of their own.
    struct
    {
        // One entry selects the single-channel run, two entries the pair form. The pair is listed
        // as 2, 0 so that a lane's position differs from its channel number; code that mixed the
        // two up would use the wrong histories.
        std::vector<int> channels;
    } const cases[] = {{{1}}, {{2, 0}}};
    for (const auto& c : cases)
        for (int order = 1; order <= CHalfBandFilter::kMaxOrder; ++order)
        {
            CHalfBandFilter up;
            up.Configure(order, EDesign::Oversampling);
            up.SetGain(1.0);
            // Channels up to index 2 are used, so the count has to be raised before the copies
            // below are made and before any processing.
            up.SetChannelCount(3);
            CHalfBandFilter down = up;
            down.SetGain(0.5);
            CHalfBandFilter upSteps = up;
            CHalfBandFilter downSteps = down;
            const std::size_t width = c.channels.size();
            int n = 0;
            // The filters live on across these five runs, 108 low-rate samples in all, so each run
            // has to pick up the histories the previous one left. The lengths are odd and even and
            // include a run of a single sample.
            for (const int count : {1, 7, 64, 3, 33})
            {
                std::vector<std::vector<double>> low(width,
                                                     std::vector<double>(static_cast<std::size_t>(count)));
                for (std::size_t k = 0; k < low[0].size(); ++k)
                {
                    // Counts on across the runs, which keeps the test signal continuous where one
                    // run ends and the next begins.
                    ++n;
                    for (std::size_t p = 0; p < width; ++p)
                        low[p][k] = std::sin(n * (0.37 + 0.2 * p)) + 0.3 * std::sin(n * 2.1);
                }
                std::vector<std::vector<double>> high(width, std::vector<double>(2 * low[0].size()));
                // With one channel, width - 1 is 0 and both pointers name the same buffer. That
                // keeps the index in range; the single-channel branch uses only the first pointer.
                const double* in[2] = {low[0].data(), low[width - 1].data()};
                double* out[2] = {high[0].data(), high[width - 1].data()};
                if (width == 1)
                    up.InterpolateRun(c.channels[0], in[0], out[0], count);
                else
                    up.InterpolateRunPair(c.channels.data(), in, out, count);
                std::vector<std::vector<double>> expected(width, std::vector<double>(low[0].size()));
                for (std::size_t p = 0; p < width; ++p)
                {
                    for (int k = 0; k < count; ++k)
                    {
                        double u0 = 0.0;
                        double u1 = 0.0;
                        upSteps.Interpolate(c.channels[p], low[p][static_cast<std::size_t>(k)], u0, u1);
                        // Interpolated values are interleaved: low-rate sample k becomes entries
                        // 2k and 2k + 1.
                        ASSERT_EQ(high[p][static_cast<std::size_t>(2 * k)], u0)
                            << order << " " << n << " " << k;
                        ASSERT_EQ(high[p][static_cast<std::size_t>(2 * k + 1)], u1)
                            << order << " " << n << " " << k;
                    }
                    // Shaping overwrites the interpolated values, so it has to come after their
                    // check. Both decimators then read the same shaped samples.
                    for (double& v : high[p])
                        v = std::tanh(3.0 * v);
                    // The expected values are taken now, because the in-place run below overwrites
                    // the start of the buffer they are computed from.
                    for (int k = 0; k < count; ++k)
                        expected[p][static_cast<std::size_t>(k)] =
                            downSteps.Decimate(c.channels[p], high[p][static_cast<std::size_t>(2 * k)],
                                               high[p][static_cast<std::size_t>(2 * k + 1)]);
                }
                // Input and output share one buffer. Output k lands at index k, never beyond its
                // inputs at 2k and 2k + 1: output 3, for instance, is made from entries 6 and 7.
                const double* shaped[2] = {high[0].data(), high[width - 1].data()};
                if (width == 1)
                    down.DecimateRun(c.channels[0], shaped[0], out[0], count);
                else
                    down.DecimateRunPair(c.channels.data(), shaped, out, count);
                // Only the first `count` entries are output; the rest of the buffer still belongs
                // to the high-rate signal and is left out of the comparison.
                for (std::size_t p = 0; p < width; ++p)
                    ASSERT_EQ(std::vector<double>(high[p].begin(), high[p].begin() + count), expected[p])
                        << order << " " << n << " channel " << c.channels[p];
            }
        }
}

TEST(HalfBandFilterTest, RunsFlushTheDecayingTailAsTheSampleStepsDo)
{
    // An impulse into a pair of channels, then silence until the recursions
    // have decayed through the tiny range: the runs flush the same values
    // to 0 as the steps and end silent.
    constexpr int kRun = 64;
    // 1500 runs of 64 make 96000 low-rate samples per channel. The final check for exact silence
    // depends on this being long enough for the slowest decay among the orders, so a shorter test
    // may end before the tail is flushed.
    constexpr int kRuns = 1500;
    for (int order = 1; order <= CHalfBandFilter::kMaxOrder; ++order)
    {
        CHalfBandFilter up;
        up.Configure(order, EDesign::Oversampling);
        up.SetGain(1.0);
        up.SetChannelCount(2);
        CHalfBandFilter down = up;
        down.SetGain(0.5);
        CHalfBandFilter upSteps = up;
        CHalfBandFilter downSteps = down;
        const int channels[2] = {0, 1};
        std::vector<double> low[2] = {std::vector<double>(kRun), std::vector<double>(kRun)};
        std::vector<double> high[2] = {std::vector<double>(2 * kRun), std::vector<double>(2 * kRun)};
        // Starts above zero so that the final check can pass only on a value measured in the loop.
        double last = 1.0;
        for (int r = 0; r < kRuns; ++r)
        {
            // The buffers outlive the loop, so the first entry has to be set back to 0 after run
            // 0; the other 63 were zero from the start. The two lanes get different sizes and
            // signs, so their values differ while they decay.
            low[0][0] = r == 0 ? 1.0 : 0.0;
            low[1][0] = r == 0 ? -0.5 : 0.0;
            const double* in[2] = {low[0].data(), low[1].data()};
            double* out[2] = {high[0].data(), high[1].data()};
            up.InterpolateRunPair(channels, in, out, kRun);
            std::vector<double> expected[2] = {std::vector<double>(kRun), std::vector<double>(kRun)};
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < kRun; ++k)
                {
                    double u0 = 0.0;
                    double u1 = 0.0;
                    upSteps.Interpolate(c, low[c][static_cast<std::size_t>(k)], u0, u1);
                    ASSERT_EQ(high[c][static_cast<std::size_t>(2 * k)], u0) << order << " run " << r;
                    ASSERT_EQ(high[c][static_cast<std::size_t>(2 * k + 1)], u1) << order << " run " << r;
                    // There is no shaper here, and the checks above have just found u0 and u1
                    // equal to the run's values, so the steps can decimate them directly.
                    expected[c][static_cast<std::size_t>(k)] = downSteps.Decimate(c, u0, u1);
                }
            const double* shaped[2] = {high[0].data(), high[1].data()};
            down.DecimateRunPair(channels, shaped, out, kRun);
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ(std::vector<double>(high[c].begin(), high[c].begin() + kRun), expected[c])
                    << order << " run " << r;
            // The last low-rate output of each channel, read after the in-place decimation. Only
            // the value from the final run survives the loop, and it must be exactly 0.0: a tiny
            // leftover would fail too.
            last = std::fabs(high[0][kRun - 1]) + std::fabs(high[1][kRun - 1]);
        }
        EXPECT_EQ(last, 0.0) << order;
    }
}

// The bits of each value, so that -0.0 and +0.0 differ.
std::vector<std::uint64_t> Bits(const std::vector<double>& values, std::size_t count)
{
    // Takes the first `count` values only, so a caller can compare the output part of a buffer
    // that was decimated in place. `values` must hold at least that many.
    std::vector<std::uint64_t> bits(count);
    for (std::size_t k = 0; k < count; ++k)
        bits[k] = std::bit_cast<std::uint64_t>(values[k]);
    return bits;
}

TEST(HalfBandFilterTest, ValuesGoingTinyMidRunAreFlushedAsTheSampleStepsDo)
{
    // Signals near the flush bound (2^-1021): the section outputs go tiny
    // now and then in the middle of a run, in one lane and not the other,
    // with exact zeros of both signs among the inputs. The pair form, the
    // one-channel runs and the per-sample steps give the same bits. The last
    // case reconfigures the order between runs: the added section's
    // history then does not follow the others', and the runs still step as
    // the per-sample form does. Gains below 1 make tiny outputs of values
    // that are not.
    struct SCase
    {
        // One amplitude per channel. Where one is ordinary and the other near the flush bound,
        // only one lane of the pair has tiny values to flush.
        double amplitude[2];
        int reconfigureTo; // 0: keep the order
        double upGain;
        double downGain;
    };
    // In the third case 2^-1018 times the up gain of 0.25 is 2^-1020, twice the flush bound, while
    // 2^-1019 times 0.25 falls right on 2^-1021. As the sines swing, values therefore cross the
    // bound again and again instead of staying on one side.
    const SCase cases[] = {
        {{0x1p-1017, 1.0}, 0, 1.0, 0.5},
        {{1.0, 0x1p-1018}, 0, 0.5, 1.0},
        {{0x1p-1018, -0x1p-1019}, 0, 0.25, 0.5},
        {{0x1p-1017, 0.5}, 1, 1.0, 0.5},
    };
    for (const SCase& t : cases)
        for (EDesign design : {EDesign::Oversampling, EDesign::Decimation})
            for (int order = 1; order <= CHalfBandFilter::kMaxOrder; ++order)
            {
                // Three up and down pairs take the same input: one through the pair form, one
                // through single-channel runs, one sample by sample. The copies are made before
                // any processing, so all three start alike.
                CHalfBandFilter pairUp;
                pairUp.Configure(order, design);
                pairUp.SetGain(t.upGain);
                pairUp.SetChannelCount(2);
                CHalfBandFilter pairDown = pairUp;
                pairDown.SetGain(t.downGain);
                CHalfBandFilter runUp = pairUp;
                CHalfBandFilter runDown = pairDown;
                CHalfBandFilter stepUp = pairUp;
                CHalfBandFilter stepDown = pairDown;
                const int channels[2] = {0, 1};
                int n = 0;
                int run = 0;
                for (const int count : {5, 64, 200, 1, 37, 128})
                {
                    // The counter moves only in the case that reconfigures, and it equals 2 just
                    // once, ahead of the run of 200. The field is added to order % kMaxOrder, not
                    // used as the order itself: with 1, order 3 becomes 4 and kMaxOrder wraps
                    // round to 1. All six filters have to change together or the comparison loses
                    // its meaning.
                    if (t.reconfigureTo != 0 && run++ == 2)
                        for (CHalfBandFilter* f : {&pairUp, &pairDown, &runUp, &runDown, &stepUp, &stepDown})
                            f->Configure(order % CHalfBandFilter::kMaxOrder + t.reconfigureTo, design);
                    const auto size = static_cast<std::size_t>(count);
                    std::vector<double> low[2] = {std::vector<double>(size), std::vector<double>(size)};
                    // n runs on across the runs. At n = 7 channel 0 gets -0.0 and channel 1 gets
                    // +0.0, at n = 3 both get +0.0, and both patterns repeat with periods of 23
                    // and 31 samples.
                    for (std::size_t k = 0; k < size; ++k, ++n)
                        for (int c = 0; c < 2; ++c)
                            low[c][k] = n % 23 == 7   ? (c == 0 ? -0.0 : 0.0)
                                        : n % 31 == 3 ? 0.0
                                                      : t.amplitude[c] * (std::sin(n * (0.37 + 0.2 * c)) +
                                                                          0.3 * std::sin(n * 2.1));
                    std::vector<double> pair[2] = {std::vector<double>(2 * size),
                                                   std::vector<double>(2 * size)};
                    std::vector<double> alone[2] = {pair[0], pair[1]};
                    std::vector<double> steps[2] = {pair[0], pair[1]};
                    const double* in[2] = {low[0].data(), low[1].data()};
                    double* out[2] = {pair[0].data(), pair[1].data()};
                    pairUp.InterpolateRunPair(channels, in, out, count);
                    for (int c = 0; c < 2; ++c)
                    {
                        runUp.InterpolateRun(c, low[c].data(), alone[c].data(), count);
                        for (std::size_t k = 0; k < size; ++k)
                            stepUp.Interpolate(c, low[c][k], steps[c][2 * k], steps[c][2 * k + 1]);
                        // Compared as bits because == takes -0.0 and +0.0 as equal and would let a
                        // wrong sign of zero through.
                        ASSERT_EQ(Bits(pair[c], 2 * size), Bits(steps[c], 2 * size))
                            << order << " up, channel " << c << ", value " << n;
                        ASSERT_EQ(Bits(alone[c], 2 * size), Bits(steps[c], 2 * size))
                            << order << " up, channel " << c << ", value " << n;
                    }

                    // Down again (in place for the runs) from the same high-rate values.
                    for (int c = 0; c < 2; ++c)
                    {
                        // All three decimators have to read the values the pair form interpolated.
                        // They are copied and stepped here, before DecimateRunPair overwrites them
                        // in place.
                        alone[c] = pair[c];
                        for (std::size_t k = 0; k < size; ++k)
                            steps[c][k] = stepDown.Decimate(c, pair[c][2 * k], pair[c][2 * k + 1]);
                        runDown.DecimateRun(c, alone[c].data(), alone[c].data(), count);
                    }
                    const double* shaped[2] = {pair[0].data(), pair[1].data()};
                    pairDown.DecimateRunPair(channels, shaped, out, count);
                    for (int c = 0; c < 2; ++c)
                    {
                        ASSERT_EQ(Bits(pair[c], size), Bits(steps[c], size))
                            << order << " down, channel " << c << ", value " << n;
                        ASSERT_EQ(Bits(alone[c], size), Bits(steps[c], size))
                            << order << " down, channel " << c << ", value " << n;
                    }
                }
            }
}

// Gain in dB of one filter, run at the high rate, for a coherent tone.
double MeasureStepGain(const CHalfBandFilter& design, int bin)
{
    constexpr int kWindow = 2048;
    constexpr int kSettle = 8192;
    // Works on a cleared copy, so the caller's filter stays as it is and no measurement starts on
    // the tail of the one before.
    CHalfBandFilter filter = design;
    filter.ClearState();
    const std::vector<double> in = SineSignal(BinFrequency(bin, kWindow), kSettle + kWindow);
    std::vector<double> out(in.size());
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = filter.Step(0, in[n]);
    // The first kSettle outputs are left out, so the start-up transient does not leak into the
    // measured bin.
    return ToDecibels(BinAmplitude(out, kSettle, kWindow, bin));
}

TEST(HalfBandFilterTest, MeasuredPassBandRippleAndStopBandLevel)
{
    struct SCase
    {
        EDesign design;
        int order;
        double transition; // of the high rate, each side of a quarter
        double maxRippledB;
        double minStopdB;
    };
    const SCase cases[] = {
        {EDesign::Decimation, 1, 0.1, 0.002, 36.0},   {EDesign::Decimation, 2, 0.1, 1e-5, 69.0},
        {EDesign::Decimation, 3, 0.05, 1e-5, 79.0},   {EDesign::Decimation, 4, 0.05, 1e-5, 105.0},
        {EDesign::Decimation, 5, 0.05, 1e-5, 102.0},  {EDesign::Decimation, 6, 0.05, 1e-5, 150.0},
        {EDesign::Oversampling, 1, 0.01, 0.11, 16.0}, {EDesign::Oversampling, 2, 0.01, 0.002, 33.0},
        {EDesign::Oversampling, 3, 0.01, 1e-4, 51.0}, {EDesign::Oversampling, 4, 0.01, 1e-5, 69.0},
        {EDesign::Oversampling, 5, 0.01, 1e-5, 86.0}, {EDesign::Oversampling, 6, 0.01, 1e-5, 104.0},
    };
    constexpr int kWindow = 2048;
    constexpr int kPoints = 12;
    for (const SCase& c : cases)
    {
        // No gain is set, so the pass band's 0 dB rests on the gain a new filter starts with.
        CHalfBandFilter filter;
        filter.Configure(c.order, c.design);
        // Rounded down here and up on the next line, both away from the quarter rate, so no tone
        // falls inside the transition. A transition of 0.1 gives bins 307 and 717 of 2048; 0.01
        // gives 491 and 533.
        const int passEnd = static_cast<int>(std::floor((0.25 - c.transition) * kWindow));
        const int stopStart = static_cast<int>(std::ceil((0.25 + c.transition) * kWindow));
        double ripple = 0.0;
        // A floor far below the levels being tested, so that the first measured level replaces it.
        double stop = -400.0;
        for (int k = 0; k <= kPoints; ++k)
        {
            // Spreads 13 tones from bin 1 to passEnd, both included, leaving out DC. With passEnd
            // at 307, k = 6 measures bin 154. Ripple is the largest distance from 0 dB in either
            // direction.
            ripple = std::max(ripple, std::fabs(MeasureStepGain(filter, 1 + (passEnd - 1) * k / kPoints)));
            // The stop-band tones run from stopStart to bin 1023, the last one below the Nyquist
            // frequency. The highest level, not the average, has to meet the limit.
            stop = std::max(stop,
                            MeasureStepGain(filter, stopStart + (kWindow / 2 - 1 - stopStart) * k / kPoints));
        }
        EXPECT_LE(ripple, c.maxRippledB) << static_cast<int>(c.design) << " order " << c.order;
        EXPECT_LE(stop, -c.minStopdB) << static_cast<int>(c.design) << " order " << c.order;
        // Half-band: the power splits evenly at a quarter of the rate.
        EXPECT_NEAR(MeasureStepGain(filter, kWindow / 4), -3.0103, 1e-3) << c.order;
    }
}

// The chain with an identity inner operation, k stages, on one tone.
double MeasureChainGain(int stages, int bin, int window)
{
    COversamplingChain chain(1);
    chain.SetStageCount(stages);
    const int settle = 4096;
    const std::vector<double> in = SineSignal(BinFrequency(bin, window), settle + window);
    std::vector<double> out(in.size());
    // With an identity inside, whatever differs from 0 dB comes from the up and down filters
    // alone.
    for (std::size_t n = 0; n < in.size(); ++n)
        out[n] = chain.Process(0, in[n], [](double x) { return x; });
    return ToDecibels(BinAmplitude(out, static_cast<std::size_t>(settle), window, bin));
}

TEST(OversamplingChainTest, RunsTheInnerOperationTwoToTheKTimesAndStaysFlat)
{
    for (int stages = 0; stages <= COversamplingChain::kMaxStages; ++stages)
    {
        COversamplingChain chain(2);
        chain.SetStageCount(stages);
        int calls = 0;
        for (int n = 0; n < 10; ++n)
            chain.Process(n % 2, 0.25,
                          [&calls](double x)
                          {
                              ++calls;
                              return x;
                          });
        // Every stage doubles the rate at which the inner operation runs: ten inputs through 3
        // stages make 10 << 3 = 80 calls, whichever channel they belong to.
        EXPECT_EQ(calls, 10 << stages) << stages;
        for (int i = 0; i < stages; ++i)
        {
            EXPECT_EQ(chain.GetStage(i).up.GetOrder(), COversamplingChain::kOrder);
            EXPECT_EQ(chain.GetStage(i).up.GetDesign(), EDesign::Oversampling);
            // Filling in zeros between samples halves the level of the wanted band, so the up
            // filter needs twice the gain of the down filter for the chain to come out flat.
            EXPECT_EQ(chain.GetStage(i).up.GetGain(), 1.0);
            EXPECT_EQ(chain.GetStage(i).down.GetGain(), 0.5);
        }
    }

    // Without a stage the inner operation alone makes the output.
    COversamplingChain direct(1);
    // Exact equality works here because no filter touches the value.
    EXPECT_EQ(direct.Process(0, 0.3, [](double x) { return x * x; }), 0.3 * 0.3);

    // Pass band of the whole chain: flat up to 90 % of the Nyquist frequency.
    constexpr int kWindow = 1024;
    // The highest tone, bin 460 of 1024, lies at 460 / 512 = 0.898 of the Nyquist frequency. Any
    // loss adds up over the nested stages, so each depth is measured on its own.
    for (int stages = 1; stages <= COversamplingChain::kMaxStages; ++stages)
        for (int bin : {3, 100, 250, 400, 460})
            EXPECT_NEAR(MeasureChainGain(stages, bin, kWindow), 0.0, 1e-3)
                << stages << " stages, bin " << bin;
}

TEST(OversamplingChainTest, OversamplingRemovesTheAliasesOfACubicShaper)
{
    // A tone at 0.3 of the rate: its third harmonic (0.9) folds to 0.1
    // without oversampling; with it, the harmonic is filtered out above the
    // Nyquist frequency before the rate comes down again. What remains is the
    // shaper's mixing of the tone with the up filter's image residue (51 dB
    // down), so every depth leaves the aliases more than 45 dB below the tone
    // where a plain shaper leaves them at -9.5 dB.
    constexpr int kWindow = 1024;
    constexpr int kTone = 307;
    // 3 * 307 = 921, and 1024 - 921 = 103, or about 0.1 of the rate. The tone sits on a whole bin,
    // so its folded harmonic does too and can be read from a single bin.
    constexpr int kAlias = kWindow - 3 * kTone;
    constexpr int kSettle = 4096;
    const std::vector<double> in = SineSignal(BinFrequency(kTone, kWindow), kSettle + kWindow, 0.9);
    for (int stages = 0; stages <= COversamplingChain::kMaxStages; ++stages)
    {
        COversamplingChain chain(1);
        chain.SetStageCount(stages);
        std::vector<double> out(in.size());
        for (std::size_t n = 0; n < in.size(); ++n)
            out[n] = chain.Process(0, in[n], [](double x) { return x * x * x; });
        const std::vector<double> spectrum = Spectrum(out, kSettle, kWindow);
        const double fundamental = spectrum[kTone];
        // Cubing a sine of amplitude A leaves 0.75 * A^3 at the tone and 0.25 * A^3 at its third
        // harmonic. For A = 0.9 that is 0.54675 and 0.18225.
        EXPECT_NEAR(fundamental, 0.75 * 0.9 * 0.9 * 0.9, 1e-3) << stages;
        double strongestOther = 0.0;
        for (std::size_t bin = 0; bin < spectrum.size(); ++bin)
            if (bin != kTone)
                strongestOther = std::max(strongestOther, spectrum[bin]);
        // Without a stage no filter is involved, so the alias must match the formula to 1e-9 and
        // be the strongest bin besides the tone. Its ratio to the tone is 1/3, the -9.5 dB named
        // above.
        if (stages == 0)
        {
            EXPECT_NEAR(spectrum[kAlias], 0.25 * 0.9 * 0.9 * 0.9, 1e-9);
            EXPECT_EQ(strongestOther, spectrum[kAlias]);
        }
        else
            EXPECT_LT(ToDecibels(strongestOther / fundamental), -45.0) << stages << " stages";
    }
}

TEST(OversamplingChainTest, RunsGiveTheValuesOfTheSampleSteps)
{
    // An inner operation that depends on the input sample it belongs to
    // (through the index the run passes) and runs of uneven lengths, in
    // place: channel 1 alone, then channels 2 and 0 as a pair.
    const auto shape = [](double x, int sample) { return std::tanh((2.0 + 0.1 * sample) * x); };
    for (const std::vector<int>& channels : {std::vector<int>{1}, std::vector<int>{2, 0}})
        for (int stages = 0; stages <= COversamplingChain::kMaxStages; ++stages)
        {
            COversamplingChain runs(3);
            runs.SetStageCount(stages);
            COversamplingChain steps = runs;
            const std::size_t width = channels.size();
            int n = 0;
            // Both chains keep their histories from one run to the next, while the index given to
            // the inner operation starts again at 0 in every run.
            for (const int count : {COversamplingChain::kMaxRun, 1, 5, 40})
            {
                std::vector<std::vector<double>> values(width,
                                                        std::vector<double>(static_cast<std::size_t>(count)));
                for (std::size_t k = 0; k < values[0].size(); ++k)
                {
                    ++n;
                    for (std::size_t p = 0; p < width; ++p)
                        values[p][k] = 0.8 * std::sin(n * (0.21 + 0.1 * p)) + 0.2 * std::cos(n * 1.3);
                }
                // Filled before the runs are called, because they write their output over
                // `values`.
                std::vector<std::vector<double>> expected = values;
                // The steps finish one channel before starting the next, while the pair form takes
                // both in one call. The results agree only if no channel reads another's history.
                for (std::size_t p = 0; p < width; ++p)
                    for (int k = 0; k < count; ++k)
                        expected[p][static_cast<std::size_t>(k)] =
                            steps.Process(channels[p], values[p][static_cast<std::size_t>(k)],
                                          [&](double x) { return shape(x, k); });
                if (width == 1)
                    runs.ProcessRun(channels[0], values[0].data(), values[0].data(), count, shape);
                else
                {
                    const double* in[2] = {values[0].data(), values[1].data()};
                    double* out[2] = {values[0].data(), values[1].data()};
                    runs.ProcessRunPair(channels.data(), in, out, count, shape);
                }
                ASSERT_EQ(values, expected)
                    << stages << " stages, run of " << count << ", " << width << " channels";
            }
        }
}

TEST(OversamplingChainTest, StagesComingIntoUseStartClearedAndChannelsStayApart)
{
    COversamplingChain chain(2);
    chain.SetStageCount(2);
    // Leaves signal in the histories of both stages; without it the silence checked below would
    // show nothing.
    for (int n = 0; n < 50; ++n)
        chain.Process(0, n % 3 == 0 ? 1.0 : -0.5, [](double x) { return x; });
    // Going down to 0 and back takes both stages out of use and in again. If they kept their old
    // histories, the zero inputs below would bring out the earlier signal's tail instead of exact
    // zeros.
    chain.SetStageCount(0);
    chain.SetStageCount(2);
    for (int n = 0; n < 50; ++n)
        EXPECT_EQ(chain.Process(0, 0.0, [](double x) { return x; }), 0.0) << n;

    // An impulse on channel 0 never reaches channel 1.
    chain.ClearState();
    chain.Process(0, 1.0, [](double x) { return x; });
    // Records that the impulse does ring on in channel 0. Without this check, a chain that gave
    // out nothing at all would also pass the test of channel 1.
    bool echoed = false;
    for (int n = 0; n < 50; ++n)
    {
        // Once an echo has been seen, || skips the call, so from then on only channel 1 is
        // stepped.
        echoed = echoed || chain.Process(0, 0.0, [](double x) { return x; }) != 0.0;
        EXPECT_EQ(chain.Process(1, 0.0, [](double x) { return x; }), 0.0) << n;
    }
    EXPECT_TRUE(echoed);
}

} // namespace
