// The shaped envelope follower: coefficients from times, the bent attack and
// release, no overshoot, the floor at 0, the hold phase and the overload flag.

#include "dsp/distortion/ShapedEnvelopeProc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Orvel::Audio::DSP::Algorithm::ShapedEnvelopeCoefficient;
using Orvel::Audio::DSP::Algorithm::ShapedEnvelopeProc;

TEST(ShapedEnvelopeProc, CoefficientsFromTimes)
{
    EXPECT_EQ(ShapedEnvelopeCoefficient(0.0), 1.0);
    EXPECT_EQ(ShapedEnvelopeCoefficient(-3.0), 1.0);
    EXPECT_NEAR(ShapedEnvelopeCoefficient(1.0), 0.9, 1e-15);
    EXPECT_NEAR(1.0 - std::pow(1.0 - ShapedEnvelopeCoefficient(240.0), 240.0), 0.9, 1e-12);
}

TEST(ShapedEnvelopeProc, FollowsStepsAlongItsShapes)
{
    // A step from `from` to `to` for `samples` samples.
    struct
    {
        double attack, attackPower, release, releasePower;
        double from, to;
        int samples;
        double expected;
    } const cases[] = {
        {0, 1, 0, 1, 0.0, 0.7, 1, 0.7},     // instant attack
        {100, 1, 0, 1, 0.0, 1.0, 100, 0.9}, // 90 % of the step in the attack time
        {100, 1, 0, 1, 0.0, 0.5, 100, 0.45},
        {0, 0.5, 0, 1, 0.0, 0.25, 1, 0.25}, // the bent step (0.5) would pass the input: held at it
        {0, 1, 100, 1, 1.0, 0.0, 100, 0.1}, // release to 10 % in the release time
        {0, 1, 100, 0, 1.0, 0.0, 3, 1.0 - 3 * 0.02276277904418933},    // power 0: a fixed step per sample
        {0, 1, 1, 0, 1.0, 0.0, 5, 0.0},                                // never below 0
        {0, 1, 100, 2, 0.5, 0.0, 1, 0.5 - 0.25 * 0.02276277904418933}, // power 2: the squared distance
    };
    for (const auto& c : cases)
    {
        ShapedEnvelopeProc<double> envelope;
        envelope.SetAttack(c.attack, c.attackPower);
        envelope.SetRelease(c.release, c.releasePower);
        ShapedEnvelopeProc<double>::CState state;
        state.level = c.from;
        double level = 0.0;
        for (int k = 0; k < c.samples; ++k)
            level = envelope.Process(state, -c.to);
        EXPECT_NEAR(level, c.expected, 1e-9) << c.attack << " " << c.release << " " << c.releasePower;
        EXPECT_EQ(state.level, level);
    }
}

TEST(ShapedEnvelopeProc, HoldsAfterARiseAndFlagsOverloads)
{
    ShapedEnvelopeProc<double> envelope;
    envelope.SetAttack(0, 1);
    envelope.SetRelease(0, 1);
    envelope.holdCount = 3;
    ShapedEnvelopeProc<double>::CState state;
    EXPECT_EQ(envelope.Process(state, 1.5), 1.5);
    EXPECT_TRUE(state.overload);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(envelope.Process(state, 0.2), 1.5) << "held " << k;
    EXPECT_DOUBLE_EQ(envelope.Process(state, 0.2), 0.2);
    EXPECT_TRUE(state.overload) << "sticky";
    ShapedEnvelopeProc<double>::CState fresh;
    EXPECT_EQ(envelope.Process(fresh, 1e-310), 0.0) << "tiny levels are stored as 0";
}

} // namespace
