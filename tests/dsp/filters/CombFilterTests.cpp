// The comb filter: line sizes per sample rate, peaks and notches on rendered
// sines, the glide of its delay and the stored form of its gain curve.

#include "../FilterTestRig.h"

#include "core/objects/ObjectsFactory.h"
#include "dsp/filters/CombFilter.h"
#include "dsp/filters/CombFilterResponse.h"
#include "serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace Orvel::Tests;
using Orvel::Audio::DSP::Filters::CCombFilter;
using Orvel::Audio::DSP::Functions::CCombFilterGain;

// The line must hold one period of 20 Hz plus a sample, rounded up to a power of two: 32000 / 20 +
// 1 = 1601 gives 2048, 2206 gives 4096 and 4801 gives 8192. The size depends on the rate, so it is
// read after the filter is initialised.
TEST(CombFilter, LineSizesPerSampleRate)
{
    struct
    {
        double rate;
        int size;
    } const cases[] = {{32000.0, 2048}, {44100.0, 4096}, {48000.0, 4096}, {96000.0, 8192}};
    for (const auto& c : cases)
    {
        CCombFilter comb(2);
        InitFilter(comb, c.rate, 2, 2);
        EXPECT_EQ(comb.GetLineSize(), c.size) << c.rate;
    }
}

// At 1000 Hz the delay is 48 samples, or 1 ms. A probe at 1000 or 2000 Hz comes back in phase and
// doubles at mix 100, which is 6.02 dB, while 1500 Hz comes back after one and a half periods and
// cancels. A negative mix swaps peaks and notches.
TEST(CombFilter, PeaksAndNotchesAtMultiplesOfTheFrequency)
{
    const double rate = 48000.0;
    struct
    {
        double mix, probe, expecteddB;
    } const cases[] = {{0.0, 1500.0, 0.0},   {100.0, 1000.0, 6.02}, {100.0, 2000.0, 6.02},
                       {100.0, 1500.0, -60}, {-100.0, 1000.0, -60}, {-100.0, 1500.0, 6.02}};
    for (const auto& c : cases)
    {
        CCombFilter comb(1);
        InitFilter(comb, rate, 1, 1);
        SetParams(comb, {{0, 1000.0}, {1, c.mix}});
        const std::vector<float> in = Sine(c.probe, rate, 24000);
        const auto out = Render(comb, {in}, 1);
        // The floor of 1e-9 limits the result to -180 dB, so a perfect notch does not take the
        // logarithm of 0.
        const double dB = 20.0 * std::log10(std::max(Rms(out[0], 12000) / Rms(in, 12000), 1e-9));
        // An expected -60 only marks a notch. The rendered sine has to fall below -40 dB, whereas
        // the curve further down must reach 0 within 0.001.
        if (c.expecteddB <= -60.0)
        {
            EXPECT_LT(dB, -40.0) << c.mix << " " << c.probe;
        }
        else
        {
            EXPECT_NEAR(dB, c.expecteddB, 0.05) << c.mix << " " << c.probe;
        }
        // The curve is brought up to date before it is read. Its values are linear gains, so 6.02
        // dB is expected as about 2.
        comb.UpdateOutputObjects();
        const double curve = comb.GetOutputCurvesValues().GetAt(0).Evaluate(c.probe);
        EXPECT_NEAR(curve, c.expecteddB <= -60.0 ? 0.0 : std::pow(10.0, c.expecteddB / 20.0), 1e-3);
    }
}

TEST(CombFilter, DelayGlidesToItsTarget)
{
    const double rate = 48000.0;
    CCombFilter comb(1);
    InitFilter(comb, rate, 1, 1);
    EXPECT_EQ(comb.GetTailSize(), 0) << "the delay starts at 0";
    SetParams(comb, {{0, 100.0}, {1, 50.0}});
    // One period of 100 Hz at 48 kHz is 480 samples. The target jumps there at once, while the
    // current delay follows during rendering.
    EXPECT_EQ(comb.GetTargetDelay(), 480.0);
    // The two renders bracket the 99 % point of 475.2 samples: it is not reached after 79 ms but
    // is passed 2 ms later. The second render continues the glide of the first.
    Render(comb, {std::vector<float>(static_cast<std::size_t>(0.079 * rate), 0.1f)}, 1);
    EXPECT_LT(comb.GetCurrentDelay(), 0.99 * 480.0);
    Render(comb, {std::vector<float>(static_cast<std::size_t>(0.002 * rate), 0.1f)}, 1);
    EXPECT_GT(comb.GetCurrentDelay(), 0.99 * 480.0) << "99 % of the way after about 80 ms";
    // The tail follows the delay as it is now, truncated to whole samples, and not the target.
    EXPECT_EQ(comb.GetTailSize(), static_cast<int>(comb.GetCurrentDelay()));
}

TEST(CombFilter, GainFunctionStoresAndRestores)
{
    CCombFilterGain gain;
    gain.SetDry(1.0);
    gain.SetWet(0.5);
    gain.SetDelay(48.0);
    gain.SetInvSampleRate(1.0 / 48000.0);
    Orvel::Serialization::CMemDataObject stored;
    ASSERT_TRUE(gain.Serialize(stored));

    // The object is created from its identifier alone and used through the interface, as a loader
    // that does not know the class would do. The test owns it.
    std::unique_ptr<Orvel::Math::IFunction> restored(
        Orvel::Runtime::CreateRuntimeObjectAs<Orvel::Math::IFunction>("{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}"));
    ASSERT_NE(restored, nullptr) << "registered under its class identifier";
    ASSERT_TRUE(restored->DeSerialize(stored));
    for (const double f : {0.0, 500.0, 1000.0, 1234.0})
        EXPECT_DOUBLE_EQ(restored->Evaluate(f), gain.Evaluate(f)) << f;
    // 48 samples are one period of 1000 Hz, so dry and wet add up to 1.5. At 500 Hz they are half
    // a period apart and leave 1 - 0.5 = 0.5.
    EXPECT_DOUBLE_EQ(gain.Evaluate(1000.0), 1.5);
    EXPECT_DOUBLE_EQ(gain.Evaluate(500.0), 0.5);

    // A failed load does not keep the old values 1 and 0.5. It falls back to the defaults, and
    // with wet 0 the gain is 1 at any frequency.
    Orvel::Serialization::CMemDataObject empty;
    EXPECT_FALSE(gain.DeSerialize(empty));
    for (const double f : {0.0, 777.0})
        EXPECT_EQ(gain.Evaluate(f), 1.0) << "defaults: dry 1, wet 0";
}

} // namespace
