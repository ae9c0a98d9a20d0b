// The shared peak follower: attack, hold and release ballistics, sticky
// overload, flushing of tiny levels and the compressor's linked gain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/dynamics/MultiChannelEnvelopeProc.h"

namespace
{
using Orvel::Audio::DSP::Algorithm::MultiChannelEnvelopeProc;

TEST(MultiChannelEnvelopeProcTest, FollowsWithAttackHoldAndRelease)
{
    MultiChannelEnvelopeProc envelope(1);
    envelope.SetTimes(0.0, 0, 10.0);
    EXPECT_EQ(envelope.releaseLength, 10);
    const double one = 1.0;
    const double zero = 0.0;
    EXPECT_EQ(envelope.ProcessFrame(&one), 1.0); // attack 0: jumps at once
    EXPECT_NEAR(envelope.ProcessFrame(&zero), 0.7943282347242815, 1e-12);
    for (int i = 1; i < 10; ++i)
        envelope.ProcessFrame(&zero);
    EXPECT_NEAR(envelope.channels[0].level, 0.1, 1e-12);

    envelope.SetTimes(0.0, 3, 10.0);
    envelope.ProcessFrame(&one);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(envelope.ProcessFrame(&zero), 1.0) << "held sample " << i;
    EXPECT_LT(envelope.ProcessFrame(&zero), 1.0);

    // An attack time glides up: 10 samples cover 90 % of a step.
    MultiChannelEnvelopeProc gliding(1);
    gliding.SetTimes(10.0, 0, 10.0);
    for (int i = 0; i < 10; ++i)
        gliding.ProcessFrame(&one);
    EXPECT_NEAR(gliding.channels[0].level, 0.9, 1e-12);
}

TEST(MultiChannelEnvelopeProcTest, KeepsOverloadAndFlushesTinyLevels)
{
    MultiChannelEnvelopeProc envelope(1);
    envelope.SetTimes(0.0, 0, 1.0); // a tenth per sample
    const double loud = 1.5;
    const double zero = 0.0;
    envelope.ProcessFrame(&loud);
    EXPECT_TRUE(envelope.channels[0].overload);
    int steps = 0;
    while (envelope.channels[0].level != 0.0 && steps < 400)
    {
        envelope.ProcessFrame(&zero);
        ++steps;
        EXPECT_TRUE(envelope.channels[0].level == 0.0 ||
                    envelope.channels[0].level >= std::ldexp(1.0, -1021));
    }
    EXPECT_EQ(envelope.channels[0].level, 0.0);
    EXPECT_LT(steps, 400);
    EXPECT_TRUE(envelope.channels[0].overload);

    envelope.SetChannelCount(3);
    EXPECT_TRUE(envelope.channels[0].overload);
    EXPECT_FALSE(envelope.channels[2].overload);
    EXPECT_EQ(envelope.channels.capacity(), 3u);
}

TEST(MultiChannelEnvelopeProcTest, FlushesExactlyBelowTwoToTheMinus1021)
{
    // One release step from `from` towards 0 with factor k lands on from x k:
    // kept from 2^-1021 up, 0 below (the lowest binade of normal doubles as
    // well as the subnormals).
    struct SCase
    {
        double from, k, expected;
    };
    const SCase cases[] = {
        {std::ldexp(1.0, -1020), 0.5, std::ldexp(1.0, -1021)},
        {std::ldexp(1.0, -1020), 0.75, std::ldexp(1.5, -1021)},
        {std::ldexp(1.0, -1020), 0.49, 0.0},
        {std::ldexp(1.0, -1021), 0.5, 0.0},
        {std::ldexp(1.0, -1022), 0.9, 0.0},
        {std::ldexp(1.0, -1000), 0.5, std::ldexp(1.0, -1001)},
    };
    for (const SCase& c : cases)
    {
        MultiChannelEnvelopeProc envelope(2);
        envelope.releaseCoefficient = c.k;
        envelope.channels[0].level = c.from;
        envelope.channels[1].level = 0.5;
        const double frame[] = {0.0, 0.0};
        envelope.ProcessFrame(frame);
        EXPECT_EQ(envelope.channels[0].level, c.expected) << c.from << " x " << c.k;
        EXPECT_EQ(envelope.channels[1].level, 0.5 * c.k);
    }
}

TEST(MultiChannelEnvelopeProcTest, CompressorGainFollowsTheLoudestChannel)
{
    MultiChannelEnvelopeProc envelope(2);
    envelope.threshold = 0.5;
    envelope.power = -0.5;
    struct SCase
    {
        double left, right, gain;
    };
    const SCase cases[] = {
        {2.0, 0.1, 0.5}, {0.4, 0.0, 1.0}, {0.5, 0.5, 1.0}, {0.2, 0.8, std::pow(1.6, -0.5)}};
    for (const SCase& c : cases)
    {
        envelope.ClearLevels();
        const double frame[] = {c.left, c.right};
        EXPECT_DOUBLE_EQ(envelope.ProcessCompressorFrame(frame), c.gain) << c.left << " " << c.right;
        EXPECT_EQ(frame[0], c.left);
    }
}

} // namespace

namespace
{
// The select form used over whole runs does what the branching form does,
// sample for sample: levels, hold counters and overload flags, for every
// kind of ballistics, on a signal that rises, holds, falls, overloads and
// decays into tiny values.
TEST(MultiChannelEnvelopeProcTest, SelectFormFollowsAsTheBranchingForm)
{
    struct SCase
    {
        double attack;
        int hold;
        double release;
    };
    const SCase cases[] = {{0.0, 0, 10.0}, {25.0, 0, 400.0}, {5.0, 12, 50.0}, {0.0, 100, 0.0}, {3.0, 3, 1.0}};
    std::vector<double> signal;
    std::uint32_t seed = 99;
    // The silence is long enough for the slowest release to reach 2^-1021.
    for (int k = 0; k < 140000; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double envelope = k < 1000 ? 1.3 : (k < 2000 ? 0.2 : 0.0);
        signal.push_back(envelope * std::sin(0.05 * k) + 0.01 * envelope * noise);
    }
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "attack " << c.attack << ", hold " << c.hold << ", release " << c.release);
        MultiChannelEnvelopeProc envelope(1);
        envelope.SetTimes(c.attack, c.hold, c.release);
        Orvel::Audio::DSP::Algorithm::SEnvelopeChannelState branching;
        Orvel::Audio::DSP::Algorithm::SEnvelopeChannelState selecting;
        for (std::size_t k = 0; k < signal.size(); ++k)
        {
            const double x = std::fabs(signal[k]);
            ASSERT_EQ(envelope.Follow(branching, x), envelope.FollowSelect(selecting, x)) << "sample " << k;
            ASSERT_EQ(branching.holdCounter, selecting.holdCounter) << "sample " << k;
            ASSERT_EQ(branching.overload, selecting.overload) << "sample " << k;
        }
        EXPECT_TRUE(selecting.overload);
        EXPECT_EQ(selecting.level, 0.0) << "the tail decays to an exact 0";
    }
}
} // namespace

namespace
{
using Orvel::Audio::DSP::Algorithm::SEnvelopeChannelState;
using Orvel::Audio::DSP::Algorithm::TEnvelopePair;

double Lane(__m128d pair, int lane)
{
    return _mm_cvtsd_f64(lane == 0 ? pair : _mm_unpackhi_pd(pair, pair));
}

// The two lanes of a follower pair each step as the branching form on their
// own channel: levels after every sample, then hold counters and overload
// flags, for every kind of ballistics. The channels differ (one loud and
// overloading, one quiet, both decaying into tiny values), and the form
// without the hold test is checked on the followers that never hold.
TEST(MultiChannelEnvelopeProcTest, PairLanesFollowAsTheBranchingForm)
{
    struct SCase
    {
        double attack;
        int hold;
        double release;
        bool pairOfOne;
    };
    const SCase cases[] = {{0.0, 0, 10.0, false},  {25.0, 0, 150.0, false}, {5.0, 12, 50.0, false},
                           {0.0, 100, 0.0, false}, {3.0, 3, 1.0, false},    {8.0, 0, 30.0, true},
                           {2.0, 7, 20.0, true}};
    std::vector<float> signal[2];
    std::uint32_t seed = 5;
    for (int k = 0; k < 60000; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double envelope = k < 1500 ? 1.0 : (k < 2500 ? 0.1 : 0.0);
        signal[0].push_back(static_cast<float>(1.4 * envelope * noise));
        signal[1].push_back(static_cast<float>(0.3 * envelope * std::sin(0.02 * k)));
    }
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << ", hold " << c.hold << ", release "
                                        << c.release << (c.pairOfOne ? ", one channel" : ""));
        MultiChannelEnvelopeProc envelope(2);
        envelope.SetTimes(c.attack, c.hold, c.release);
        // A state that carries a hold count and an overload into the run.
        SEnvelopeChannelState branching[2];
        branching[1].holdCounter = 2;
        branching[1].overload = true;
        SEnvelopeChannelState paired[2] = {branching[0], branching[1]};
        const auto run = [&](auto& pair)
        {
            for (std::size_t k = 0; k < signal[0].size(); ++k)
            {
                const float second = c.pairOfOne ? signal[0][k] : signal[1][k];
                const __m128d levels = pair.Step(pair.Magnitudes(signal[0][k], second));
                for (int lane = 0; lane < (c.pairOfOne ? 1 : 2); ++lane)
                {
                    const float x = lane == 0 ? signal[0][k] : second;
                    const double expected =
                        envelope.Follow(branching[lane], std::fabs(static_cast<double>(x)));
                    ASSERT_EQ(Lane(levels, lane), expected) << "lane " << lane << ", sample " << k;
                }
            }
            pair.Store();
        };
        SEnvelopeChannelState* second = c.pairOfOne ? nullptr : &paired[1];
        if (c.hold > 0)
        {
            TEnvelopePair<true> pair(envelope, &paired[0], second);
            run(pair);
        }
        else
        {
            TEnvelopePair<false> pair(envelope, &paired[0], second);
            run(pair);
        }
        for (int lane = 0; lane < (c.pairOfOne ? 1 : 2); ++lane)
        {
            EXPECT_EQ(paired[lane].level, branching[lane].level) << "lane " << lane;
            EXPECT_EQ(paired[lane].level, 0.0) << "lane " << lane << " decays to an exact 0";
            EXPECT_EQ(paired[lane].holdCounter, branching[lane].holdCounter) << "lane " << lane;
            EXPECT_EQ(paired[lane].overload, branching[lane].overload) << "lane " << lane;
        }
        EXPECT_TRUE(paired[0].overload);
        if (c.pairOfOne)
        {
            EXPECT_EQ(paired[1].holdCounter, 2) << "a pair of one leaves the other state alone";
        }
    }
}
} // namespace
