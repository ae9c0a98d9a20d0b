// The distortion's displays: sliding-window value histograms (bins, window,
// normalisation, publication) and the input waveform ring read from its
// oldest value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "dsp/distortion/ValueHistogram.h"
#include "dsp/tables/LUTFunction.h"

namespace
{
using Orvel::Math::CFloatNearestCircularLUTFunction;
using Orvel::Math::CValueHistogram;

// As the distortion core sets its histograms up.
CValueHistogram CoreHistogram(int window)
{
    CValueHistogram histogram;
    histogram.SetCount(151);
    histogram.SetRange(-1.0f, 1.0f);
    histogram.Clear();
    histogram.SetWindowLength(window);
    return histogram;
}

float Total(const CValueHistogram& histogram)
{
    float total = 0.0f;
    for (int i = 0; i < histogram.GetCount(); ++i)
        total += histogram.GetBin(i);
    return total;
}

TEST(ValueHistogramTest, CountsEachValueInItsBin)
{
    const CValueHistogram empty = CoreHistogram(10);
    EXPECT_EQ(empty.GetCount(), 151);
    EXPECT_EQ(empty.GetScale(), 75.0f);

    struct SCase
    {
        double value;
        int bin;
    };
    const SCase cases[] = {
        {0.0, 75},
        {1.0, 150},
        {-1.0, 0},
        {-5.0, 0},
        {7.0, 150},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {0.5, 113},
        {-0.5, 38},
        {0.006, 75},
        {0.007, 76},
        {std::numeric_limits<double>::infinity(), 150},
    };
    for (const SCase& c : cases)
    {
        CValueHistogram histogram = CoreHistogram(10);
        histogram.Push(c.value);
        EXPECT_EQ(histogram.GetBin(c.bin), 1.0f) << c.value;
        EXPECT_EQ(Total(histogram), 1.0f) << c.value;
    }

    // A window of 0 counts nothing.
    CValueHistogram off = CoreHistogram(0);
    for (int n = 0; n < 20; ++n)
        off.Push(0.25);
    EXPECT_EQ(Total(off), 0.0f);
}

TEST(ValueHistogramTest, CountsTheWindowPlusOneMostRecentValues)
{
    // 4 and 8 are powers of two: the ring still reaches the oldest counted value.
    for (int window : {1, 3, 4, 5, 8, 100})
    {
        CValueHistogram histogram = CoreHistogram(window);
        for (int n = 0; n <= window; ++n)
            histogram.Push(0.0);
        EXPECT_EQ(histogram.GetBin(75), static_cast<float>(window + 1)) << window;
        histogram.Push(0.5);
        EXPECT_EQ(histogram.GetBin(75), static_cast<float>(window)) << window;
        for (int n = 1; n <= window; ++n)
            histogram.Push(0.5);
        EXPECT_EQ(histogram.GetBin(75), 0.0f) << window;
        EXPECT_EQ(histogram.GetBin(113), static_cast<float>(window + 1)) << window;
        EXPECT_EQ(Total(histogram), static_cast<float>(window + 1)) << window;
    }

    // A new window length forgets the values but keeps the counts; a new bin
    // count starts the counts over without uncounting into bins that are gone.
    CValueHistogram histogram = CoreHistogram(6);
    for (int n = 0; n < 7; ++n)
        histogram.Push(0.9);
    histogram.SetWindowLength(2);
    EXPECT_EQ(histogram.GetBin(143), 7.0f);
    histogram.SetCount(11);
    EXPECT_EQ(histogram.GetScale(), 5.0f);
    EXPECT_EQ(Total(histogram), 0.0f);
    for (int n = 0; n < 10; ++n)
        histogram.Push(-0.2);
    EXPECT_EQ(histogram.GetBin(4), 3.0f);
    EXPECT_EQ(Total(histogram), 3.0f);
}

TEST(ValueHistogramTest, NormalisesTheFullestBinToOneAndPublishesACopy)
{
    CValueHistogram histogram = CoreHistogram(10);
    histogram.Normalise();
    EXPECT_EQ(histogram.GetFactor(), 0.0);
    for (double x = -1.2; x <= 1.2; x += 0.1)
        EXPECT_EQ(histogram.GetCurve().Evaluate(x), 0.0) << x;

    for (double v : {0.0, 0.0, 0.0, 0.5, -2.0})
        histogram.Push(v);
    histogram.Normalise();
    EXPECT_DOUBLE_EQ(histogram.GetFactor(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(histogram.GetCurve().Evaluate(0.0), 1.0);
    EXPECT_DOUBLE_EQ(histogram.GetCurve().Evaluate(0.5), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(histogram.GetCurve().Evaluate(-1.5), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(histogram.GetCurve().Evaluate(std::numeric_limits<double>::quiet_NaN()), 1.0 / 3.0);
    EXPECT_EQ(histogram.GetCurve().Evaluate(0.8), 0.0);

    // The published histogram shows the state of the copy and no later push.
    CValueHistogram published;
    histogram.CopyDisplayTo(published);
    EXPECT_EQ(published.GetCount(), 151);
    EXPECT_EQ(published.GetMin(), -1.0f);
    EXPECT_EQ(published.GetMax(), 1.0f);
    EXPECT_EQ(published.GetScale(), 75.0f);
    EXPECT_EQ(published.GetWindowLength(), 0);
    histogram.Push(0.8);
    histogram.Normalise();
    for (double x = -1.0; x <= 1.0; x += 0.01)
    {
        if (std::fabs(x - 0.8) > 0.01)
        {
            EXPECT_EQ(published.GetCurve().Evaluate(x), histogram.GetCurve().Evaluate(x)) << x;
        }
    }
    EXPECT_EQ(published.GetCurve().Evaluate(0.8), 0.0);

    // A copy's curve reads the copy, not its source.
    const CValueHistogram copy(histogram);
    histogram.Clear();
    histogram.Normalise();
    EXPECT_DOUBLE_EQ(copy.GetCurve().Evaluate(0.0), 1.0);
}

TEST(WaveformRingTest, ReadsFromTheOldestValueAtTheOffset)
{
    // 0.2 s at 100 Hz, over x from -0.2 to 0 s, written as the core writes it.
    constexpr int kCount = 20;
    CFloatNearestCircularLUTFunction ring(kCount, nullptr, -0.2f, 0.0f);
    int current = 0;
    for (int n = 1; n <= 27; ++n)
    {
        ring.GetFunction().GetTable().SetValue(current, static_cast<float>(n));
        current = (current + 1) % kCount;
    }
    ring.SetCurrentIndex(current);
    ring.SetOffset(current);
    ring.SetLimit(current);
    // The oldest value kept is 8; the points after it follow in time order up
    // to the end of the table.
    const double step = 0.2 / (kCount - 1);
    for (int k = 0; k < kCount - 1 - current; ++k)
        EXPECT_EQ(ring.Evaluate(-0.2 + k * step), 8.0 + k) << k;

    // A limit short of the current index marks the rest of the ring invalid:
    // it reads the point at the current index.
    ring.SetLimit(current + 3);
    EXPECT_EQ(ring.Evaluate(-0.2 + 2 * step), 10.0);
    EXPECT_EQ(ring.Evaluate(-0.2 + 5 * step), 8.0);
}

} // namespace
