// The spectrum analyser: transform sizes and frame counts from the
// parameters, the levels of the analysis itself, and the filter around it,
// whose job runs on the background pool and publishes curves.
#include <gtest/gtest.h>

#include "../../datamodel/AllocationCounter.h"
#include "../../datamodel/ThreadTestHelpers.h"
#include "../FilterTestRig.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "tests/common/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using namespace Orvel::Audio::DSP;
using namespace Orvel::Audio::DSP::Filters;
using Orvel::Tests::FillStreams;
using Orvel::Tests::ProcessInputs;
using Orvel::Tests::SetParamsOverDefaults;

constexpr double kRate = 44100.0;

std::vector<double> Values(std::initializer_list<std::pair<int, double>> changes)
{
    // The defaults: Precision 7, Speed 100, Attack 0, Release 300, Peak Reset 0, thresholds off.
    std::vector<double> values = {7.0, 100.0, 0.0, 300.0, 0.0, -120.0, 0.0};
    for (const auto& [index, value] : changes)
        values[static_cast<std::size_t>(index)] = value;
    return values;
}

CSpectrumAnalysisSettings Read(std::initializer_list<std::pair<int, double>> changes, double rate)
{
    const std::vector<double> values = Values(changes);
    const CDynamicParamsValues view(static_cast<int>(values.size()), values.data());
    CSpectrumAnalysisSettings settings;
    EXPECT_TRUE(CSpectrumAnalyzer::ReadAnalysisSettings(view, rate, settings));
    return settings;
}

TEST(SpectrumAnalyzerSettings, TransformSizeAndFramesFollowPrecisionSpeedAndRate)
{
    struct SCase
    {
        double precision;
        double speed;
        double rate;
        int fftSize;
        int frames;
    };
    const SCase cases[] = {
        {7, 100, 44100, 2048, 1},   {7, 100, 48000, 2048, 1},   {7, 100, 96000, 4096, 1},
        {10, 100, 44100, 16384, 4}, {10, 0, 44100, 16384, 1},   {10, 200, 44100, 16384, 7},
        {1, 100, 44100, 32, 1},     {25, 100, 44100, 16384, 4}, // out of range: taken at the end
    };
    for (const SCase& c : cases)
    {
        const CSpectrumAnalysisSettings s = Read({{0, c.precision}, {1, c.speed}}, c.rate);
        EXPECT_EQ(s.fftSize, c.fftSize) << c.precision << " " << c.rate;
        EXPECT_EQ(s.frameCount, c.frames) << c.precision << " " << c.speed;
    }
    const CSpectrumAnalysisSettings s = Read({{2, 10.0}, {3, 300.0}, {4, 60.0}, {6, 50.0}}, kRate);
    EXPECT_EQ(s.attackSamples, 441);
    EXPECT_EQ(s.releaseSamples, 13230);
    EXPECT_DOUBLE_EQ(s.peakDecay, 60.0 / kRate);
    EXPECT_DOUBLE_EQ(s.relThreshold, 0.5);
    CSpectrumAnalysisSettings untouched;
    untouched.fftSize = 5;
    EXPECT_FALSE(CSpectrumAnalyzer::ReadAnalysisSettings(CDynamicParamsValues(7), 0.0, untouched));
    EXPECT_EQ(untouched.fftSize, 5);

    for (const auto& [n, rounded] : std::vector<std::pair<int, int>>{
             {2048, 2048}, {2229, 2048}, {3073, 4096}, {3072, 2048}, {4458, 4096}, {1, 1}, {3, 2}, {5, 4}})
        EXPECT_EQ(RoundToNearestPowerOfTwo(n), rounded) << n;
}

// A sine of amplitude 1 at the centre of bin `bin`.
std::function<float(int, int)> BinSine(int bin, int fftSize, double amplitude = 1.0)
{
    return [=](int, int k)
    { return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * k / fftSize)); };
}

std::vector<float> Generate(int n, const std::function<float(int, int)>& value)
{
    std::vector<float> samples(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        samples[static_cast<std::size_t>(k)] = value(0, k);
    return samples;
}

TEST(FFTAnalyzerTest, SineAtABinCentreReadsMinusSixDecibelsAndThresholdsShowTheFloor)
{
    TFFTAnalyzer<double> analyzer;
    analyzer.SetFloorLevelDb(-200.0);
    analyzer.Configure(kRate, 2048, 0, 0, 1, 22000.0);
    ASSERT_EQ(analyzer.GetInstantCurve().GetTable().GetCount(), 1023);
    EXPECT_NEAR(analyzer.GetInstantCurve().GetTable().GetMax(), kRate * 1023 / 2047, 1e-9);
    analyzer.SetThresholds(0.0, 0.0, 0.0);
    const std::vector<float> sine = Generate(2048, BinSine(100, 2048));
    analyzer.PushSamples(sine.data(), 2048, 1);
    ASSERT_TRUE(analyzer.ComputeCurves());
    EXPECT_FALSE(analyzer.ComputeCurves()); // nothing new
    const double* levels = analyzer.GetInstantCurve().GetTable().GetValues();
    EXPECT_NEAR(levels[100], 20.0 * std::log10(0.5), 0.01);
    // The Hann window's neighbours sit 6 dB lower.
    EXPECT_NEAR(levels[99], 20.0 * std::log10(0.25), 0.01);

    // Abs Threshold -60: bins below -60 dB read the floor, the others keep their level.
    analyzer.SetThresholds(std::pow(10.0, -60.0 / 10.0), 0.0, 0.0);
    ASSERT_TRUE(analyzer.ComputeCurves());
    int floored = 0;
    for (int i = 0; i < 1023; ++i)
    {
        const double level = analyzer.GetInstantCurve().GetTable().GetValues()[i];
        EXPECT_TRUE(level == -200.0 || level >= -60.0) << i << " " << level;
        floored += level == -200.0 ? 1 : 0;
    }
    EXPECT_GT(floored, 1000);
    EXPECT_NEAR(analyzer.GetInstantCurve().GetTable().GetValues()[100], -6.02, 0.01);

    // Rel Threshold 50 %: only bins above the middle of floor .. peak (-103 dB) stay.
    analyzer.SetThresholds(0.0, 0.5, 0.0);
    ASSERT_TRUE(analyzer.ComputeCurves());
    for (int i = 0; i < 1023; ++i)
    {
        const double level = analyzer.GetInstantCurve().GetTable().GetValues()[i];
        EXPECT_TRUE(level == -200.0 || level >= -103.02) << i << " " << level;
    }
}

TEST(FFTAnalyzerTest, PowersThatAreNotNumbersShowTheFloor)
{
    TFFTAnalyzer<double> analyzer;
    analyzer.SetFloorLevelDb(-200.0);
    analyzer.Configure(kRate, 2048, 0, 0, 1, 22000.0);
    analyzer.SetThresholds(0.0, 0.5, 0.0);
    std::vector<float> sine = Generate(2048, BinSine(100, 2048));
    sine[1000] = std::numeric_limits<float>::quiet_NaN();
    analyzer.PushSamples(sine.data(), 2048, 1);
    ASSERT_TRUE(analyzer.ComputeCurves());
    for (const auto* table : {&analyzer.GetInstantCurve().GetTable(), &analyzer.GetMaxCurve().GetTable()})
        for (int i = 0; i < table->GetCount(); ++i)
            ASSERT_EQ(table->GetValues()[i], -200.0) << i;
}

TEST(FFTAnalyzerTest, OverlappedFramesTransformKTimesPerFrameLength)
{
    TFFTAnalyzer<double> analyzer;
    analyzer.Configure(kRate, 1024, 0, 0, 4, 22000.0);
    ASSERT_EQ(analyzer.GetFrameCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(analyzer.GetFrames()[static_cast<std::size_t>(k)].index, -256 * k);
    // Block by block or sample by sample, the powers are the same.
    TFFTAnalyzer<double> single = analyzer;
    const std::vector<float> sine = Generate(5000, BinSine(37, 1024, 0.25));
    analyzer.PushSamples(sine.data(), 5000, 1);
    for (float x : sine)
        single.PushSample(x);
    EXPECT_EQ(analyzer.GetPower(), single.GetPower());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(analyzer.GetFrames()[static_cast<std::size_t>(k)].index, (5000 - 256 * k) % 1024);
}

TEST(FFTAnalyzerTest, PeakResetLetsTheMaximumFallAfterASilentStretch)
{
    for (const double perSecond : {0.0, 60.0})
    {
        TFFTAnalyzer<double> analyzer;
        analyzer.SetFloorLevelDb(-200.0);
        analyzer.Configure(kRate, 2048, 0, 0, 1, 22000.0);
        analyzer.SetThresholds(0.0, 0.0, perSecond / kRate);
        const std::vector<float> sine = Generate(2048, BinSine(100, 2048));
        analyzer.PushSamples(sine.data(), 2048, 1);
        ASSERT_TRUE(analyzer.ComputeCurves());
        // Half a second of skipped silence: the frames advance, nothing is transformed.
        analyzer.AdvanceSilence(22050);
        EXPECT_EQ(analyzer.GetFrames()[0].index, 22050 % 2048);
        EXPECT_FALSE(analyzer.ComputeCurves());
        const std::vector<float> zeros(2048, 0.0f);
        analyzer.PushSamples(zeros.data(), 2048, 1);
        ASSERT_TRUE(analyzer.ComputeCurves());
        EXPECT_EQ(analyzer.GetInstantCurve().GetTable().GetValues()[100], -200.0);
        const double expected = -6.0206 - perSecond * (22050 + 2048) / kRate;
        EXPECT_NEAR(analyzer.GetMaxCurve().GetTable().GetValues()[100], expected, 0.01) << perSecond;
    }
}

TEST(FFTAnalyzerTest, AFrameAfterSkippedSilenceHoldsZerosForIt)
{
    // Samples, skipped silence, samples: the frame that completes holds the
    // last N of them with the silence as zeros, whether the silence stayed
    // inside the frame, wrapped it, or outlasted it.
    struct SCase
    {
        int before;
        int silence;
    };
    const std::vector<float> noise =
        Generate(4096, [](int, int k) { return std::sin(0.37f * k * k + 0.1f * k); });
    for (const SCase c : {SCase{300, 200}, SCase{300, 1000}, SCase{700, 5000}})
    {
        TFFTAnalyzer<double> analyzer;
        analyzer.Configure(kRate, 1024, 0, 0, 1, 22000.0);
        analyzer.PushSamples(noise.data(), c.before, 1);
        analyzer.AdvanceSilence(c.silence);
        const int index = analyzer.GetFrames()[0].index;
        const int after = 1024 - index;
        analyzer.PushSamples(noise.data() + c.before, after, 1);

        // The same frame fed whole: the samples before the silence that are
        // still inside it, the zeros, then the samples after.
        std::vector<float> frame(1024 - static_cast<std::size_t>(after), 0.0f);
        const int kept = std::max(0, index - c.silence);
        std::copy(noise.begin() + (c.before - kept), noise.begin() + c.before, frame.begin());
        frame.insert(frame.end(), noise.begin() + c.before, noise.begin() + c.before + after);
        TFFTAnalyzer<double> reference;
        reference.Configure(kRate, 1024, 0, 0, 1, 22000.0);
        reference.PushSamples(frame.data(), 1024, 1);
        EXPECT_EQ(analyzer.GetPower(), reference.GetPower()) << c.before << " " << c.silence;
        EXPECT_GT(*std::max_element(analyzer.GetPower().begin(), analyzer.GetPower().end()), 0.0f);
    }
}

TEST(FFTAnalyzerTest, ASizeTheTransformCannotTakeLeavesThePowersAtZero)
{
    TFFTAnalyzer<double> analyzer;
    analyzer.Configure(kRate, 1000, 0, 0, 2, 22000.0);
    const std::vector<float> sine = Generate(3000, BinSine(100, 1000));
    analyzer.PushSamples(sine.data(), 3000, 1);
    EXPECT_TRUE(analyzer.ComputeCurves());
    for (float power : analyzer.GetPower())
        ASSERT_EQ(power, 0.0f);
}

TEST(SpectrumCurveRecyclerTest, ACurveIsReusedOnlyOnceNoReaderHoldsIt)
{
    using Orvel::Math::CFunctionMTRefCountProxy;
    CSpectrumCurveRecycler::CTableFunction table;
    table.GetTable().SetValues(std::vector<double>{1.0, 1.0, 1.0}.data(), 3);
    table.GetTable().SetMax(2.0);
    CSpectrumCurveRecycler recycler;
    std::unique_ptr<CFunctionMTRefCountProxy> shown(recycler.Publish(table));
    ASSERT_EQ(shown->Evaluate(1.0), 1.0);

    // A reader still holds the shown curve when the outputs drop it: the next
    // curve gets storage of its own and the reader's copy keeps its values.
    auto reader = std::make_unique<CFunctionMTRefCountProxy>(*shown);
    const Orvel::Math::IFunction* held = reader->GetFunction();
    recycler.TakeBack(shown.release());
    table.GetTable().SetValues(std::vector<double>{2.0, 2.0, 2.0}.data(), 3);
    shown.reset(recycler.Publish(table));
    EXPECT_NE(shown->GetFunction(), held);
    EXPECT_EQ(shown->Evaluate(1.0), 2.0);
    EXPECT_EQ(reader->Evaluate(1.0), 1.0);
    reader.reset();

    // Once no reader holds it, a dropped curve's storage carries the next values,
    // a different size included.
    const Orvel::Math::IFunction* dropped = shown->GetFunction();
    recycler.TakeBack(shown.release());
    table.GetTable().SetValues(std::vector<double>{3.0, 3.0, 3.0, 3.0}.data(), 4);
    shown.reset(recycler.Publish(table));
    EXPECT_EQ(shown->GetFunction(), dropped);
    EXPECT_EQ(shown->Evaluate(2.0), 3.0);
    EXPECT_EQ(dynamic_cast<const CSpectrumCurveRecycler::CTableFunction*>(shown->GetFunction())
                  ->GetTable()
                  .GetCount(),
              4);
}

// The filter, initialised at 44.1 kHz with blocks of up to 8192 samples.
struct CAnalyzerRig
{
    explicit CAnalyzerRig(const CSpectrumAnalyzerSettings& settings, int inputChannels = -1)
        : filter(settings)
    {
        CFilterInitConfig config;
        config.pushDefaultInputs = true;
        config.maxBlockSize = 8192;
        config.inputChannels = inputChannels;
        filter.Init(kRate, config);
        channels = filter.GetInputChannelCount();
    }

    void SetParams(std::initializer_list<std::pair<int, double>> values)
    {
        SetParamsOverDefaults(filter, values);
    }

    // One block, then waits until the job has taken it.
    void Render(int samples, const std::function<float(int, int)>& value, std::int32_t request = -1)
    {
        ProcessInputs(filter, channels, samples, value, request);
        Until([this] { return filter.GetPendingSampleCount() == 0; });
    }

    // Polls the published outputs until `condition` holds (or the generous limit passes).
    bool Until(const std::function<bool()>& condition)
    {
        for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
        {
            filter.UpdateOutputObjects();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The published curve `index` at table point `bin` (N = 2048, 1023 points).
    double Level(int index, int bin) const
    {
        const double top = kRate * 1023 / 2047;
        return filter.GetOutputCurvesValues().GetAt(index).Evaluate(bin * top / 1022);
    }

    CSpectrumAnalyzer filter;
    int channels = 0;
};

CSpectrumAnalyzerSettings Settings(int channels, bool merge, bool onRequest = true)
{
    CSpectrumAnalyzerSettings settings;
    settings.channels = channels;
    settings.mergeChannels = merge;
    settings.framePhase = 0.0;
    settings.analyseOnRequest = onRequest;
    return settings;
}

TEST(SpectrumAnalyzerTest, JobOnThePoolPublishesSharedCurvesAndTheTail)
{
    CAnalyzerRig rig(Settings(2, true));
    // Release 300 ms, Peak Reset 0: ten release times (|-200| * 0.05) plus two frames.
    ASSERT_TRUE(rig.Until([&] { return rig.filter.GetTailSize() != 0; }));
    EXPECT_EQ(rig.filter.GetTailSize(), 10 * 13230 + 2 * 2048);

    rig.Render(4096, BinSine(100, 2048));
    ASSERT_TRUE(rig.Until([&] { return std::fabs(rig.Level(0, 100) + 6.02) < 0.05; })) << rig.Level(0, 100);
    EXPECT_NEAR(rig.Level(1, 100), -6.02, 0.05);
    EXPECT_EQ(rig.Level(0, 400), -200.0);
    EXPECT_TRUE(rig.filter.GetOutputCurvesChanged().GetAt(0).IsDirty());
    // Published curves are shared proxies, so readers on other threads keep them.
    EXPECT_NE(dynamic_cast<const Orvel::Math::CFunctionMTRefCountProxy*>(
                  &rig.filter.GetOutputCurvesValues().GetAt(0)),
              nullptr);

    // Peak Reset 60 dB/s shortens the tail to the fall from 0 dB: 200 / (60 / fs) samples.
    rig.SetParams({{CSpectrumAnalyzer::kPeakReset, 60.0}, {CSpectrumAnalyzer::kRelease, 0.0}});
    ASSERT_TRUE(rig.Until([&] { return rig.filter.GetTailSize() != 10 * 13230 + 2 * 2048; }));
    EXPECT_EQ(rig.filter.GetTailSize(), static_cast<int>(200.0 / (60.0 / kRate)) + 2 * 2048);

    // A clone starts with empty curves and no job until its Init.
    const std::unique_ptr<IFilter> clone(rig.filter.Clone());
    auto& copy = dynamic_cast<CSpectrumAnalyzer&>(*clone);
    EXPECT_EQ(copy.GetBackgroundTask(), nullptr);
    EXPECT_EQ(&copy.GetOutputCurvesValues().GetAt(0), &CSpectrumAnalyzer::GetEmptyCurve());
    EXPECT_EQ(copy.GetOutputCurvesValues().GetAt(0).Evaluate(1000.0), -200.0);
}

TEST(SpectrumAnalyzerTest, AReaderKeepsItsCurveWhileTheJobPublishesNewOnes)
{
    CAnalyzerRig rig(Settings(1, true));
    rig.SetParams({{CSpectrumAnalyzer::kRelease, 0.0}});
    rig.Render(2048, BinSine(100, 2048));
    ASSERT_TRUE(rig.Until([&] { return std::fabs(rig.Level(0, 100) + 6.02) < 0.05; })) << rig.Level(0, 100);
    // Another thread's copy of the shown curve, held while the job publishes
    // many more, whose storage it takes from the curves the outputs drop.
    const std::unique_ptr<Orvel::Math::IFunction> held(rig.filter.GetOutputCurvesValues().GetAt(0).Clone());
    const double top = kRate * 1023 / 2047;
    const double at = 100 * top / 1022;
    for (int i = 0; i < 6; ++i)
    {
        rig.Render(2048, i % 2 == 0 ? [](int, int) { return 0.0f; } : BinSine(100, 2048, 0.5));
        rig.filter.UpdateOutputObjects();
    }
    ASSERT_TRUE(rig.Until([&] { return std::fabs(rig.Level(0, 100) + 12.04) < 0.05; })) << rig.Level(0, 100);
    EXPECT_NEAR(held->Evaluate(at), -6.02, 0.05);
    rig.Render(2048, [](int, int) { return 0.0f; });
    EXPECT_TRUE(rig.Until([&] { return rig.Level(0, 100) == -200.0; })) << rig.Level(0, 100);
    EXPECT_NEAR(held->Evaluate(at), -6.02, 0.05);
}

TEST(SpectrumAnalyzerTest, BlocksThatAskForNoMeasurementAreNotAnalysed)
{
    for (const bool onRequest : {true, false})
    {
        CAnalyzerRig rig(Settings(1, true, onRequest));
        // Loud blocks that ask for no measurement, then silence that completes the frames.
        rig.Render(4096, BinSine(100, 2048), 0);
        rig.Render(
            2048, [](int, int) { return 0.0f; }, -1);
        if (onRequest)
            EXPECT_TRUE(rig.Until([&] { return rig.Level(1, 100) == -200.0; })) << rig.Level(1, 100);
        else
            EXPECT_TRUE(rig.Until([&] { return std::fabs(rig.Level(1, 100) + 6.02) < 0.05; }))
                << rig.Level(1, 100);
    }
}

TEST(SpectrumAnalyzerTest, SeparateChannelsHaveNumberedCurvesAndAnUnusedChannelStaysEmpty)
{
    CSpectrumAnalyzer merged(Settings(2, true));
    ASSERT_EQ(merged.GetOutputCurves().GetCount(), 2);
    EXPECT_STREQ(merged.GetOutputCurves().GetAt(0).GetName(), "Instant Spectrum");
    EXPECT_STREQ(merged.GetOutputCurves().GetAt(1).GetName(), "Max Spectrum");
    EXPECT_EQ(merged.GetOutputCurves().GetAt(0).GetXInfo().GetMin(), 20.0);
    EXPECT_EQ(merged.GetOutputCurves().GetAt(1).GetXInfo().GetMin(), 10.0);
    EXPECT_EQ(merged.GetOutputCurves().GetAt(1).GetYInfo().GetMin(), -120.0);
    EXPECT_EQ(merged.GetCurrentIOConfiguration().GetOutputs().GetCount(), 0);
    EXPECT_EQ(merged.GetCurrentIOConfiguration().GetInputs().GetCount(), 2);
    EXPECT_STREQ(merged.GetProductInfo().GetName(), "Spectrum Analyzer");

    CSpectrumAnalyzer separate(Settings(2, false));
    std::vector<std::string> names;
    for (int i = 0; i < separate.GetOutputCurves().GetCount(); ++i)
        names.emplace_back(separate.GetOutputCurves().GetAt(i).GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"Instant Spectrum(1)", "Max Spectrum(1)",
                                               "Instant Spectrum(2)", "Max Spectrum(2)"}));

    // Initialised with one of its two channels: channel 2's curves stay at -200 dB.
    CAnalyzerRig rig(Settings(2, false), 1);
    ASSERT_EQ(rig.filter.GetAnalyzers().size(), 1u);
    rig.Render(4096, BinSine(100, 2048));
    ASSERT_TRUE(rig.Until([&] { return std::fabs(rig.Level(0, 100) + 6.02) < 0.05; }));
    for (int bin : {0, 100, 500})
    {
        EXPECT_EQ(rig.Level(2, bin), -200.0);
        EXPECT_EQ(rig.Level(3, bin), -200.0);
    }
}

TEST(SpectrumAnalyzerTest, TheAudioThreadOnlyHandsSamplesOverWithoutAllocating)
{
    CAnalyzerRig rig(Settings(2, false));
    rig.SetParams({{CSpectrumAnalyzer::kPrecision, 10.0}});
    CDynamicAudioStreams in;
    FillStreams(in, 2, 8192, BinSine(100, 2048));
    CDynamicAudioStreams none;
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &none;
    block.sampleCount = 8192;
    rig.filter.Process(block);
    CAudioBlock skipped = block;
    skipped.request = 0;
    {
        // Transforms, tables and curves are the job's; here samples are only copied.
        Orvel::Tests::CAllocationCounter allocations;
        for (int i = 0; i < 50; ++i)
            rig.filter.Process(i % 5 == 4 ? skipped : block);
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_TRUE(rig.Until([&] { return rig.filter.GetPendingSampleCount() == 0; }));
}

TEST(SpectrumAnalyzerTest, TheJobRunsOnTheBackgroundPoolAndTheAudioThreadNeverWaitsForIt)
{
    CAnalyzerRig rig(Settings(1, true));
    ASSERT_TRUE(rig.Until([&] { return rig.filter.GetTailSize() != 0; }));
    CDynamicAudioStreams in;
    FillStreams(in, 1, 8192, BinSine(100, 2048));
    CDynamicAudioStreams none;
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &none;
    block.sampleCount = 8192;

    // Every thread of the background pool is held, so the job cannot run.
    Orvel::System::CWorkerThreadsPool& pool = Orvel::System::GetBackgroundWorkerThreadsPool();
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> held{0};
    std::vector<std::unique_ptr<Orvel::System::IPoolWorkerTask>> blockers;
    for (int i = 0; i < pool.GetThreadLimit(); ++i)
        blockers.emplace_back(pool.CreateTask(new Orvel::Tests::CCallCommand(
            [&]
            {
                ++held;
                std::unique_lock<std::mutex> lock(mutex);
                opened.wait(lock, [&] { return open; });
            })));
    for (auto& blocker : blockers)
        blocker->Trigger();
    ASSERT_TRUE(rig.Until([&] { return held.load() == pool.GetThreadLimit(); }));

    // The audio thread hands blocks over and returns; what the job cannot take
    // yet is kept up to twice the largest block, and nothing is published.
    Orvel::Tests::RunWithTimeout(
        [&]
        {
            for (int i = 0; i < 6; ++i)
                rig.filter.Process(block);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(rig.filter.GetPendingSampleCount(), 2 * 8192);
    EXPECT_FALSE(rig.filter.UpdateOutputObjects());
    EXPECT_EQ(rig.Level(0, 100), -200.0);

    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    blockers.clear();
    // Once a pool thread is free, the job takes the samples and publishes.
    EXPECT_TRUE(rig.Until([&] { return std::fabs(rig.Level(0, 100) + 6.02) < 0.05; })) << rig.Level(0, 100);
    EXPECT_EQ(rig.filter.GetPendingSampleCount(), 0);
}

} // namespace
