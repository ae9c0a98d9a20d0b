// The filter cascade on its own: how an order (fractional, or out of range)
// becomes sections and weights, the Butterworth designs' levels, the blend of
// a fractional order, the all-pass phase shifter and the channels' states.

#include "dsp/filters/FiltersCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using Orvel::Audio::DSP::Algorithm::ButterworthFilterProc;

constexpr double kCutOff = 0.05; // radians per sample

// Steady-state gain of channel 0 for a sine at `omega`, every channel fed the same.
double SineGain(ButterworthFilterProc<double>& cascade, double omega)
{
    cascade.ResetState();
    const int channels = cascade.GetChannelCount();
    std::vector<double> frame(static_cast<std::size_t>(channels));
    const int samples = 16384;
    double in = 0.0;
    double out = 0.0;
    for (int k = 0; k < samples; ++k)
    {
        const double x = std::sin(omega * k);
        for (double& sample : frame)
            sample = x;
        cascade.Process(frame.data());
        if (k >= samples / 2)
        {
            in += x * x;
            out += frame[0] * frame[0];
        }
    }
    return std::sqrt(out / in);
}

ButterworthFilterProc<double> Designed(double order, bool lowPass, int channels = 1)
{
    ButterworthFilterProc<double> cascade(channels, 8);
    cascade.SetOrder(order);
    cascade.ResizeStates();
    if (lowPass)
        cascade.DesignLowPass(kCutOff);
    else
        cascade.DesignHighPass(kCutOff);
    return cascade;
}

TEST(FiltersCascade, AnOrderBecomesSectionsAndWeights)
{
    struct SCase
    {
        double order;
        int sections;
        bool odd;
        double lastSectionMix;
        double firstOrderMix;
    };
    const SCase cases[] = {
        {0.0, 0, false, 1.0, 0.0},
        {-2.0, 0, false, 1.0, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0, false, 1.0, 0.0},
        {1.0, 0, true, 0.0, 1.0},
        {2.0, 1, false, 1.0, 0.0},
        {2.5, 1, true, 0.0, 0.5},   // ceil 3: one section, the first-order one at half weight
        {3.25, 2, false, 0.25, 0.75}, // ceil 4: the last section at a quarter, first-order at the rest
        {4.0, 2, false, 1.0, 0.0},
        {7.0, 3, true, 0.0, 1.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.order);
        ButterworthFilterProc<double> cascade(1, 8);
        cascade.SetOrder(c.order);
        EXPECT_EQ(cascade.GetSectionCount(), c.sections);
        EXPECT_EQ(cascade.IsOdd(), c.odd);
        EXPECT_DOUBLE_EQ(cascade.GetLastSectionMix(), c.lastSectionMix);
        EXPECT_DOUBLE_EQ(cascade.GetFirstOrderMix(), c.firstOrderMix);
    }
}

TEST(FiltersCascade, DesignsPassTheirBandAndMeetAtMinusThreeDecibels)
{
    for (const double order : {1.0, 2.0, 3.0, 4.0, 7.0})
    {
        SCOPED_TRACE(order);
        ButterworthFilterProc<double> lowPass = Designed(order, true);
        ButterworthFilterProc<double> highPass = Designed(order, false);
        EXPECT_NEAR(SineGain(lowPass, kCutOff), 1.0 / std::sqrt(2.0), 0.01);
        EXPECT_NEAR(SineGain(highPass, kCutOff), 1.0 / std::sqrt(2.0), 0.01);
        EXPECT_GT(SineGain(lowPass, kCutOff / 8.0), 0.99);
        EXPECT_GT(SineGain(highPass, kCutOff * 8.0), 0.99);
    }
}

// A fractional order blends the structures of its neighbours: just above an
// integer it sounds like that integer's filter, just below like it too.
TEST(FiltersCascade, AFractionalOrderJoinsItsIntegerNeighboursContinuously)
{
    const double above = kCutOff * 4.0;
    for (const double order : {1.0, 2.0, 3.0, 4.0})
    {
        SCOPED_TRACE(order);
        ButterworthFilterProc<double> exact = Designed(order, true);
        ButterworthFilterProc<double> below = Designed(order - 0.001, true);
        ButterworthFilterProc<double> past = Designed(order + 0.001, true);
        const double gain = SineGain(exact, above);
        EXPECT_NEAR(SineGain(below, above), gain, 0.002);
        EXPECT_NEAR(SineGain(past, above), gain, 0.002);
    }
}

TEST(FiltersCascade, OrderZeroPassesAndTheAllPassKeepsTheLevel)
{
    ButterworthFilterProc<double> none = Designed(0.0, true);
    for (int k = 0; k < 64; ++k)
    {
        double x = std::sin(0.3 * k);
        const double in = x;
        none.Process(&x);
        EXPECT_EQ(x, in) << k;
    }

    ButterworthFilterProc<double> shifter(1, 8);
    shifter.SetOrder(4.0);
    shifter.ResizeStates();
    shifter.SetAllPassFrequency(0.3);
    for (const double omega : {0.02, 0.3, 1.5})
        EXPECT_NEAR(SineGain(shifter, omega), 1.0, 0.01) << omega;
}

TEST(FiltersCascade, EachChannelKeepsItsOwnState)
{
    ButterworthFilterProc<double> cascade = Designed(3.0, true, 2);
    double frame[2] = {};
    for (int k = 0; k < 256; ++k)
    {
        frame[0] = k == 0 ? 1.0 : 0.0; // an impulse on channel 0 only
        frame[1] = 0.0;
        cascade.Process(frame);
        EXPECT_EQ(frame[1], 0.0) << k;
    }
    ButterworthFilterProc<double> single = Designed(3.0, true, 1);
    double impulse = 1.0;
    single.Process(&impulse);
    cascade.ResetState();
    frame[0] = 1.0;
    frame[1] = 0.0;
    cascade.Process(frame);
    EXPECT_EQ(frame[0], impulse) << "the same response as a cascade of one channel";
}

} // namespace
