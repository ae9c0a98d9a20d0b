// The peak meter's ballistics, memories, output names and tail at 48 kHz, and
// its measurement on the background pool from four channels on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "../FilterTestRig.h"
#include "dsp/dynamics/PeakMeter.h"
#include "tests/common/WaitFor.h"

namespace
{
using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;
using Orvel::Tests::FillStreams;
using Orvel::Tests::ProcessInputs;
using Orvel::Tests::SetParamsOverDefaults;

constexpr double kMeterRate = 48000.0;

// Polls until the background job has published what `condition` looks for;
// false only when nothing came in ten seconds (the job runs when it is scheduled).
template <class Condition>
bool Published(Condition condition)
{
    return Orvel::Tests::WaitFor(condition, std::chrono::seconds(10));
}

struct CMeterRig
{
    explicit CMeterRig(int channels, bool privateOutputs = true, bool measureOnRequest = true)
        : meter(Settings(channels, privateOutputs, measureOnRequest))
    {
        CFilterInitConfig config;
        config.pushDefaultInputs = true;
        config.maxBlockSize = 1 << 17;
        meter.Init(kMeterRate, config);
        this->channels = channels;
    }

    static CPeakMeterSettings Settings(int channels, bool privateOutputs, bool measureOnRequest)
    {
        CPeakMeterSettings settings;
        settings.channelCount = channels;
        settings.privateOutputs = privateOutputs;
        settings.measureOnRequest = measureOnRequest;
        return settings;
    }

    // Every parameter: the given (index, value) pairs, defaults elsewhere.
    void SetParams(std::initializer_list<std::pair<int, double>> values)
    {
        SetParamsOverDefaults(meter, values);
    }

    void Render(int samples, const std::function<float(int, int)>& value, std::int32_t request = -1)
    {
        ProcessInputs(meter, channels, samples, value, request);
    }

    // Output value i of channel c (0 Peak, 1 Peak Hold, 2 Peak Max, 3 Clipped).
    double Output(int c, int i)
    {
        meter.UpdateOutputParams();
        return meter.GetPrivateOutputParamsValues().GetAt(4 * c + i);
    }

    CPeakMeter meter;
    int channels = 0;
};

float MeterImpulse(int, int k)
{
    return k == 0 ? 1.0f : 0.0f;
}

TEST(PeakMeterTest, PeakRisesAtOnceAndReleasesTwentyDecibelsPerReleaseTime)
{
    CMeterRig rig(2);
    rig.SetParams({{0, 0.0}, {1, 0.0}, {2, 400.0}});
    rig.Render(1, [](int, int) { return 1.0f; });
    EXPECT_NEAR(rig.Output(0, 0), 0.0, 1e-9);
    rig.Render(19200, [](int, int) { return 0.0f; });
    EXPECT_NEAR(rig.Output(0, 0), -20.0, 1e-6);
    EXPECT_NEAR(rig.Output(1, 0), -20.0, 1e-6);
    EXPECT_NEAR(rig.Output(0, 1), 0.0, 1e-9); // the hold indicator still holds
}

TEST(PeakMeterTest, HoldIndicatorHoldsThenFallsAtItsSpeed)
{
    CMeterRig rig(1);
    rig.SetParams({{3, 1500.0}, {4, 15.0}});
    rig.Render(72001, MeterImpulse);
    EXPECT_NEAR(rig.Output(0, 1), 0.0, 1e-9);
    rig.Render(48000, [](int, int) { return 0.0f; });
    EXPECT_NEAR(rig.Output(0, 1), -15.0, 0.01);

    // Speed 0: the indicator never falls.
    CMeterRig still(1);
    still.SetParams({{3, 0.0}, {4, 0.0}});
    still.Render(96000, MeterImpulse);
    EXPECT_NEAR(still.Output(0, 1), 0.0, 1e-9);
}

TEST(PeakMeterTest, ClipAndMaximumMemoriesClearOnlyWhenTheirResetChanges)
{
    CMeterRig rig(1);
    rig.SetParams({{0, 10.0}});
    rig.Render(64, [](int, int k) { return k == 0 ? 1.0001f : 0.0f; });
    EXPECT_EQ(rig.Output(0, 3), 1.0);
    // "Peak Max" is the follower's highest level, not the raw sample's.
    const double attackLevel = 1.0001 * (1.0 - std::pow(10.0, -1.0 / 480.0));
    EXPECT_NEAR(rig.Output(0, 2), 20.0 * std::log10(attackLevel), 1e-6);

    rig.meter.Reset();
    rig.Render(64, [](int, int) { return 0.0f; });
    EXPECT_EQ(rig.Output(0, 3), 1.0);
    EXPECT_NEAR(rig.Output(0, 2), 20.0 * std::log10(attackLevel), 1e-6);

    for (double reset : {1.0, 0.0})
    {
        rig.Render(64, [](int, int k) { return k == 0 ? 2.0f : 0.0f; });
        EXPECT_EQ(rig.Output(0, 3), 1.0);
        const double maximum = rig.Output(0, 2);
        rig.SetParams({{0, 10.0}, {5, reset}, {6, reset}});
        rig.Render(64, [](int, int) { return 0.0f; });
        EXPECT_EQ(rig.Output(0, 3), 0.0) << "reset " << reset;
        // The maximum restarts from the level still releasing.
        EXPECT_LT(rig.Output(0, 2), maximum) << "reset " << reset;
        EXPECT_GE(rig.Output(0, 2), rig.Output(0, 0)) << "reset " << reset;
    }
}

TEST(PeakMeterTest, TailCoversTheFallFromTopToFloor)
{
    CMeterRig rig(2);
    EXPECT_EQ(rig.meter.GetTailSize(), 264000);
    rig.SetParams({{1, 0.0}, {2, 400.0}, {3, 0.0}, {4, 0.0}});
    EXPECT_EQ(rig.meter.GetTailSize(), 67200);
}

TEST(PeakMeterTest, NamesItsOutputsPerChannel)
{
    CMeterRig stereo(2);
    const char* expected[] = {"Peak(1)", "Peak Hold(1)", "Peak Max(1)", "Clipped(1)",
                              "Peak(2)", "Peak Hold(2)", "Peak Max(2)", "Clipped(2)"};
    ASSERT_EQ(stereo.meter.GetPrivateOutputParams().GetCount(), 8);
    EXPECT_EQ(stereo.meter.GetOutputParams().GetCount(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(stereo.meter.GetPrivateOutputParams().GetAt(i).GetName(), expected[i]);

    CMeterRig mono(1, false);
    ASSERT_EQ(mono.meter.GetOutputParams().GetCount(), 4);
    EXPECT_STREQ(mono.meter.GetOutputParams().GetAt(0).GetName(), "Peak");
    EXPECT_STREQ(mono.meter.GetOutputParams().GetAt(3).GetName(), "Clipped");
    char* text = nullptr;
    mono.meter.GetOutputParams().GetAt(3).GetValueToText().ValueToText(1.0, &text);
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "Clip");
    EXPECT_EQ(mono.meter.GetOutputParamsValues().GetAt(0), -60.0);
}

TEST(PeakMeterTest, SilentInputAtTheFloorIsSkipped)
{
    CMeterRig rig(1);
    CDynamicAudioStreams in;
    FillStreams(in, 1, 256, [](int, int) { return 0.5f; });
    in.GetVector()[0].SetSilent(true);
    CDynamicAudioStreams none;
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &none;
    block.sampleCount = 256;
    rig.meter.Process(block);
    EXPECT_EQ(rig.Output(0, 0), -60.0);
    EXPECT_EQ(rig.Output(0, 1), -60.0);

    // A block without an output vector is not measured.
    rig.Render(0, MeterImpulse);
    block.outputs = nullptr;
    in.GetVector()[0].SetSilent(false);
    FillStreams(in, 1, 256, [](int, int) { return 0.5f; });
    rig.meter.Process(block);
    EXPECT_EQ(rig.Output(0, 0), -60.0);
}

// Channels measured side by side read exactly as each channel metered alone,
// whether a silent channel at the floor sits between them or not.
TEST(PeakMeterTest, EachChannelOfAWideMeterReadsAsItsOwnMonoMeter)
{
    auto signal = [](int c, int k)
    { return static_cast<float>((c + 1) * 0.3 * std::sin(0.001 * (c + 2) * k) * std::exp(-0.0002 * k)); };
    for (const bool silentMiddle : {false, true})
    {
        CMeterRig wide(3);
        for (int b = 0; b < 6; ++b)
        {
            CDynamicAudioStreams in;
            FillStreams(in, 3, 2000, [&](int c, int k) { return signal(c, 2000 * b + k); });
            if (silentMiddle)
                in.GetVector()[1].SetSilent(true);
            CDynamicAudioStreams none;
            CAudioBlock block;
            block.inputs = &in;
            block.outputs = &none;
            block.sampleCount = 2000;
            wide.meter.Process(block);
        }
        for (int c = 0; c < 3; ++c)
        {
            CMeterRig alone(1);
            for (int b = 0; b < 6; ++b)
                alone.Render(2000, [&](int, int k)
                             { return silentMiddle && c == 1 ? 0.0f : signal(c, 2000 * b + k); });
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(wide.Output(c, i), alone.Output(0, i)) << silentMiddle << " " << c << " " << i;
        }
    }
}

TEST(PeakMeterTest, BlockThatAsksForNoMeasurementClearsTheFollowersButKeepsTheMaximum)
{
    struct SCase
    {
        int channels;
        bool measureOnRequest;
        double peak; // expected "Peak" and "Peak Hold" after the three blocks
    };
    const double half = 20.0 * std::log10(0.5);
    for (const SCase& c : {SCase{1, true, -60.0}, SCase{4, true, -60.0}, SCase{1, false, half}})
    {
        CMeterRig rig(c.channels, true, c.measureOnRequest);
        // On the background pool a reset and the audio pending with it reach
        // the job together, so each step waits for the job to publish.
        const auto settle = [&rig, half](double peak)
        {
            Published(
                [&] {
                    return std::fabs(rig.Output(0, 2) - half) < 1e-2 &&
                           std::fabs(rig.Output(0, 0) - peak) < 1e-2;
                });
        };
        rig.Render(1, [](int, int) { return 0.5f; }, -1);
        settle(half);
        rig.Render(1, [](int, int) { return 0.0f; }, 0);
        rig.Render(1, [](int, int) { return 0.0f; }, -1);
        settle(c.peak);
        EXPECT_NEAR(rig.Output(0, 0), c.peak, 1e-2) << c.channels << c.measureOnRequest;
        EXPECT_NEAR(rig.Output(0, 1), c.peak, 1e-2) << c.channels << c.measureOnRequest;
        EXPECT_NEAR(rig.Output(0, 2), half, 1e-9) << c.channels << c.measureOnRequest;
    }
}

TEST(PeakMeterTest, FourChannelsAreMeasuredOnTheBackgroundPool)
{
    CMeterRig rig(4);
    ASSERT_TRUE(rig.meter.HasBackgroundJob());
    rig.Render(512, [](int c, int) { return static_cast<float>(std::pow(0.5, c)); });
    EXPECT_TRUE(Published(
        [&]
        {
            bool all = true;
            for (int c = 0; c < 4; ++c)
                all = all && std::fabs(rig.Output(c, 0) - 20.0 * std::log10(std::pow(0.5, c))) < 1e-6;
            return all;
        }));
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(rig.Output(c, 0), -6.0206 * c, 1e-3) << c;

    // A clip on one channel arrives through the job too, and survives Reset.
    rig.Render(64, [](int c, int k) { return c == 2 && k == 3 ? -1.5f : 0.0f; });
    rig.meter.Reset();
    EXPECT_TRUE(Published([&] { return rig.Output(2, 3) == 1.0; }));
    EXPECT_EQ(rig.Output(0, 3), 0.0);

    // A clone starts on the audio thread until its own Init.
    const std::unique_ptr<IFilter> clone(rig.meter.Clone());
    EXPECT_FALSE(dynamic_cast<CPeakMeter&>(*clone).HasBackgroundJob());
}

} // namespace
