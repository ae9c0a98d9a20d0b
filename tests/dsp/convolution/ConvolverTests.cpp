/*
 * Follows a convolver from a change of its inputs to the sound, curves and figures that come out.
 * Most tests build an offline rig, hand over a response or parameters through SetInputs, render
 * known input and compare the result with a directly computed convolution or a constant. The
 * others start in real-time mode or vary the mode, and wait where the response is prepared on
 * another thread. Where only level and timing matter the response is a single impulse, so that a
 * constant 1 comes out as its height. A new response's curves and figures are read after
 * UpdateOutputObjects or UpdateOutputParams has fetched them.
 */
#include "../../datamodel/AllocationCounter.h"
#include "../DSPTestStreams.h"
#include "../FilterTestRig.h"

#include "../../audiodata/AudioTestSupport.h"
#include "audiodata/AudioData.h"
#include "audiodata/AudioDataCurve.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "core/objects/DynamicObject.h"
#include "datamodel/description/DynamicPropertyValue.h"
#include "datamodel/processing/ProcessingWake.h"
#include "datamodel/persistence/CustomPropertySerializers.h"
#include "dsp/convolution/Convolver.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/LUTFunction.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace
{

using namespace Orvel;
using namespace Orvel::Audio;
using namespace Orvel::Audio::DSP;
using Orvel::Audio::DSP::Filters::CConvolver;
using Orvel::Tests::InitFilter;

// A property value holding an impulse response, as a loaded file gives.
class CTestResponse : public Runtime::CDynamicObject, public virtual DataModel::Objects::IDynamicPropertyValue
{
public:
    explicit CTestResponse(const CAudioData& data) : m_data(data) { Register(); }
    // The base is built anew, not copied: the interface entered in the other object refers to that
    // object's m_data. Register enters this object's own.
    CTestResponse(const CTestResponse& other) : Runtime::CDynamicObject(), m_data(other.m_data)
    {
        Register();
    }

    bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
    bool DeSerialize(const Serialization::IReadDataStream&) override { return false; }
    const char* GetTypeId() const override { return "{6B0F3C1E-2F55-4C64-9B7B-3C1D5E2A9F10}"; }
    IDynamicPropertyValue* Clone() const override { return new CTestResponse(*this); }
    // Identity, not content: a clone never equals its source, even with the same samples.
    bool Equals(const IDynamicPropertyValue& other) const override { return &other == this; }

private:
    void Register() { AddTypedInterface<DSP::IAudioData>(&m_data, false); }
    CAudioData m_data;
};

// The length comes from the first channel, so there must be at least one channel, and no later one
// may be longer than the first.
CAudioData MakeResponse(const std::vector<std::vector<float>>& channels, double rate = 48000.0)
{
    const int n = static_cast<int>(channels.front().size());
    CAudioData data(static_cast<int>(channels.size()), rate, static_cast<std::uint64_t>(n));
    for (int c = 0; c < static_cast<int>(channels.size()); ++c)
    {
        data.GetStream(c).Allocate(static_cast<std::size_t>(std::max(n, 1)), 0, n, 1);
        std::copy(channels[static_cast<std::size_t>(c)].begin(), channels[static_cast<std::size_t>(c)].end(),
                  data.GetStream(c).GetBuffer());
    }
    return data;
}

// The same length and seed repeat the same samples, so a failure repeats too. Different seeds keep
// channels unlike each other, so swapped channels would show.
std::vector<float> Noise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& x : out)
        x = uniform(random);
    return out;
}

// n must be at least 1. Convolving with this multiplies a signal by value, without delay.
std::vector<float> Impulse(int n, float value)
{
    std::vector<float> out(static_cast<std::size_t>(n), 0.0f);
    out[0] = value;
    return out;
}

// Hands the convolver a response (and parameter values) as changed inputs.
void SetInputs(IFilter& filter, const CAudioData* response,
               std::initializer_list<std::pair<int, double>> params)
{
    // The record starts afresh on each call: parameters that aren't listed go back to their
    // defaults, without a change flag, so a caller that wants to keep an earlier setting lists it
    // again. With a null response the property stays unflagged, and the convolver goes on with the
    // response it has.
    CFilterProperties properties;
    properties.Resize(CFilterInputDescriptions::Of(filter));
    properties.ClearChangedFlags();
    for (int i = 0; i < CConvolver::kParamCount; ++i)
        properties.GetParamsValues().SetAt(i, filter.GetInputParams().GetAt(i).GetDefault());
    for (const auto& [index, value] : params)
    {
        properties.GetParamsValues().SetAt(index, value);
        properties.GetChanged(kInputParams).GetAt(index).SetDirty();
    }
    if (response != nullptr)
    {
        CTestResponse value(*response);
        DSP::CPropertyItem* item = CreatePropertyItem(value);
        properties.GetPropertiesValues().SetAt(0, *item);
        // Released only after the record has taken the item; this gives up the reference that came
        // with its creation.
        item->Release();
        properties.GetChanged(kInputProperties).GetAt(0).SetDirty();
    }
    filter.UpdateInputs(properties);
}

// The reference result, summed in double. The lower bound keeps t - i inside h: with 3 taps and t
// = 5, i runs from 3 to 5. Near the start it stops at 0, as if silence came before the input. t
// must lie inside x.
double Direct(const std::vector<float>& x, const std::vector<float>& h, int t)
{
    double sum = 0.0;
    for (int i = std::max(0, t - static_cast<int>(h.size()) + 1); i <= t; ++i)
        sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * h[static_cast<std::size_t>(t - i)];
    return sum;
}

// A stereo convolver at 48 kHz initialised offline, so that its preparation runs synchronously
// (its blocks are rendered offline too).
struct CConvolverRig
{
    explicit CConvolverRig(int block = 512, int channels = 2) : convolver(channels)
    {
        // The last argument is the offline flag; tests that need another mode build a bare
        // CConvolver.
        InitFilter(convolver, 48000.0, channels, channels, block, true);
    }
    CConvolver convolver;
};

TEST(Convolver, WithoutAResponseEveryChannelPassesItsInput)
{
    CConvolverRig rig;
    const std::vector<std::vector<float>> input = {Noise(3000, 1u), Noise(3000, 2u)};
    // Exact equality: the pass-through may not even round, as a convolution with a unit impulse
    // might.
    EXPECT_EQ(Orvel::Tests::Render(rig.convolver, input, 2, 512, true), input);
    // A value that holds no audio data is no response either.
    CFilterProperties empty;
    empty.Resize(CFilterInputDescriptions::Of(rig.convolver));
    empty.ClearChangedFlags();
    DSP::CPropertyItem* item = CreatePropertyItem(DataModel::Objects::CEmptyDynamicPropertyValue());
    empty.GetPropertiesValues().SetAt(0, *item);
    item->Release();
    // Without the flag the empty value wouldn't count as a change, and the second render would
    // only repeat the first.
    empty.GetChanged(kInputProperties).GetAt(0).SetDirty();
    rig.convolver.UpdateInputs(empty);
    EXPECT_EQ(Orvel::Tests::Render(rig.convolver, input, 2, 512, true), input);
    rig.convolver.UpdateOutputParams();
    EXPECT_EQ(rig.convolver.GetPrivateOutputParamsValues().GetAt(0), 0.0);
    EXPECT_EQ(rig.convolver.GetTailSize(), 0);
}

TEST(Convolver, ConvolvesEveryChannelWithZeroLatency)
{
    struct
    {
        const char* name;
        std::vector<std::vector<float>> response;
        int block;
    } cases[] = {
        {"stereo response", {Noise(700, 3u), Noise(700, 4u)}, 512},
        {"mono response on both channels", {Noise(900, 5u)}, 256},
        {"long response with a tail on the DSP pool", {Noise(20000, 6u), Noise(20000, 7u)}, 512},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CConvolverRig rig(c.block);
        const CAudioData response = MakeResponse(c.response);
        // Without normalisation the response is used as it is.
        SetInputs(rig.convolver, &response, {{CConvolver::kNormalize, 0.0}});
        // The input is longer than the longest response, so even the last of the 20000 taps are
        // heard.
        const std::vector<std::vector<float>> input = {Noise(30000, 8u), Noise(30000, 9u)};
        const std::vector<std::vector<float>> output =
            Orvel::Tests::Render(rig.convolver, input, 2, c.block, true);
        for (std::size_t channel = 0; channel < 2; ++channel)
        {
            // A mono response serves both channels: for channel 1, min(1, 0) picks its only entry.
            const std::vector<float>& h = c.response[std::min(channel, c.response.size() - 1)];
            // A step of 7 shares no factor with the block sizes, so within 7 blocks the checks
            // fall on every position in a block, edges included. Output and reference are taken at
            // the same t, so any delay would fail.
            for (int t = 0; t < 30000; t += 7)
                ASSERT_NEAR(output[channel][static_cast<std::size_t>(t)], Direct(input[channel], h, t), 2e-4)
                    << "channel " << channel << " sample " << t;
        }
        // 700 taps, for example, give a tail of 700 samples and a length of 700 / 48000 s, about
        // 14.6 ms.
        EXPECT_EQ(rig.convolver.GetTailSize(), static_cast<int>(c.response[0].size()));
        EXPECT_EQ(rig.convolver.GetLatency(), 0);
        rig.convolver.UpdateOutputParams();
        EXPECT_DOUBLE_EQ(rig.convolver.GetPrivateOutputParamsValues().GetAt(0),
                         c.response[0].size() / 48000.0);
    }
}

TEST(Convolver, PublishesTheSpectrumOfTheResponse)
{
    CConvolverRig rig;
    // Without a response the spectrum reads 1 everywhere.
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(1).Evaluate(1000.0), 1.0);

    // A two-tap average: full level at DC, none at the Nyquist frequency.
    const CAudioData response = MakeResponse({{0.5f, 0.5f}});
    // At DC the taps add up to 0.5 + 0.5 = 1; at Nyquist the second one counts negative, 0.5 - 0.5
    // = 0.
    SetInputs(rig.convolver, &response, {});
    // The first call after a change returns true and flags the curve. The repeated call further
    // down finds nothing new and returns false.
    EXPECT_TRUE(rig.convolver.UpdateOutputObjects());
    EXPECT_TRUE(rig.convolver.GetOutputCurvesChanged().GetAt(1).IsDirty());
    const Math::IFunction& spectrum = rig.convolver.GetOutputCurvesValues().GetAt(1);
    EXPECT_NEAR(spectrum.Evaluate(0.0), 1.0, 1e-6);
    EXPECT_NEAR(spectrum.Evaluate(22000.0), 0.0, 1e-6);
    // Readers share the table through a proxy, as they share the waveform.
    const auto* proxy = dynamic_cast<const Math::CFunctionMTRefCountProxy*>(&spectrum);
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(dynamic_cast<const Math::CDoubleSplineLUTFunction*>(proxy->GetFunction()), nullptr);
    EXPECT_FALSE(rig.convolver.UpdateOutputObjects());

    // A value without audio data brings the constant back.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kGain, 1.0}});
    CFilterProperties empty;
    empty.Resize(CFilterInputDescriptions::Of(rig.convolver));
    empty.ClearChangedFlags();
    DSP::CPropertyItem* item = CreatePropertyItem(DataModel::Objects::CEmptyDynamicPropertyValue());
    empty.GetPropertiesValues().SetAt(0, *item);
    item->Release();
    empty.GetChanged(kInputProperties).GetAt(0).SetDirty();
    rig.convolver.UpdateInputs(empty);
    EXPECT_TRUE(rig.convolver.UpdateOutputObjects());
    // The two-tap average would read well below 1 here, so an exact 1 shows that its table is
    // gone.
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(1).Evaluate(20000.0), 1.0);
}

TEST(Convolver, TrailingNearSilenceDoesNotLengthenTheTail)
{
    CConvolverRig rig;
    std::vector<float> h = Noise(1000, 4u);
    // 1e-11 is about -220 dB: the 2000 samples added here aren't zero, yet the tail has to end at
    // 1000, where the noise does.
    h.resize(3000, 1e-11f);
    const CAudioData response = MakeResponse({h});
    SetInputs(rig.convolver, &response, {});
    Orvel::Tests::Render(rig.convolver, {Noise(512, 1u), Noise(512, 2u)}, 2, 512, true);
    EXPECT_EQ(rig.convolver.GetTailSize(), 1000);
}

TEST(Convolver, MixZeroGivesTheInput)
{
    CConvolverRig rig;
    const CAudioData response = MakeResponse({Noise(500, 3u), Noise(500, 4u)});
    // A response is set, so this tests the dry side of the mix and not the pass-through used
    // without one. That is why near equality is enough.
    SetInputs(rig.convolver, &response, {{CConvolver::kMix, 0.0}});
    const std::vector<std::vector<float>> input = {Noise(2000, 1u), Noise(2000, 2u)};
    const std::vector<std::vector<float>> output = Orvel::Tests::Render(rig.convolver, input, 2, 512, true);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < 2000; ++i)
            ASSERT_NEAR(output[c][i], input[c][i], 1e-6);
}

// A failed ASSERT leaves only this helper: one message per vector, and the calling test goes on.
// An empty vector passes unchecked, so callers must hand over rendered samples.
void ExpectAllNear(const std::vector<float>& samples, float value)
{
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], value, 1e-5) << "sample " << i;
}

// Renders `blocks` blocks of a constant 1 and returns channel 0.
std::vector<float> RenderOnes(IFilter& filter, int blocks, int block = 512, bool offline = true)
{
    // Through an impulse at sample 0, each output sample is the level in force at that moment, so
    // switches and fades can be read straight off the result.
    const std::vector<float> ones(static_cast<std::size_t>(blocks * block), 1.0f);
    return Orvel::Tests::Render(filter, {ones, ones}, 2, block, offline)[0];
}

TEST(Convolver, SwapsCrossfadeOverTheCrossfadeTime)
{
    CConvolverRig rig;
    const CAudioData full = MakeResponse({Impulse(64, 1.0f)});
    // The first response after Init applies at once.
    SetInputs(rig.convolver, &full, {});
    // 30 ms at 48 kHz are 1440 samples, so the fade advances by 1 / 1440 per sample. The value is
    // there as soon as the inputs are taken, before any block.
    EXPECT_FLOAT_EQ(rig.convolver.GetCrossfadeIncrement(), 1.0f / 1440.0f);
    ExpectAllNear(RenderOnes(rig.convolver, 1), 1.0f);

    // A new gain (-6.02 dB: half) fades in over 30 ms = 1440 samples.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kGain, 20.0 * std::log10(0.5)}});
    // Four blocks are 2048 samples: the whole fade and 608 samples beyond it.
    const std::vector<float> faded = RenderOnes(rig.convolver, 4);
    // At k = 720 the fade is half done: 1 - 0.5 * 0.5 = 0.75. From 1440 on, min holds the expected
    // level at 0.5.
    for (int k = 0; k < 2048; ++k)
        ASSERT_NEAR(faded[static_cast<std::size_t>(k)], 1.0 - 0.5 * std::min(1.0, k / 1440.0), 1e-4) << k;
    EXPECT_FALSE(rig.convolver.IsCrossfading());

    // 0.01 ms or less switches at once.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kCrossfade, 0.01}});
    EXPECT_EQ(rig.convolver.GetCrossfadeIncrement(), 0.0f);
    // The crossfade time is listed again because SetInputs would otherwise put the default of 30
    // ms back. With a fade the block would start near 0.5 instead of 1.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kGain, 0.0}, {CConvolver::kCrossfade, 0.01}});
    ExpectAllNear(RenderOnes(rig.convolver, 1), 1.0f);
}

TEST(Convolver, ChangingOnlyTheCrossfadeTimePreparesNothing)
{
    CConvolverRig rig;
    const CAudioData response = MakeResponse({Impulse(64, 1.0f)});
    SetInputs(rig.convolver, &response, {});
    RenderOnes(rig.convolver, 1);

    SetInputs(rig.convolver, nullptr, {{CConvolver::kCrossfade, 100.0}});
    // 100 ms are 4800 samples. The new time is taken over at once, yet after the next block no
    // fade is running, for there was no new response to swap in.
    EXPECT_FLOAT_EQ(rig.convolver.GetCrossfadeIncrement(), 1.0f / 4800.0f);
    RenderOnes(rig.convolver, 1);
    EXPECT_FALSE(rig.convolver.IsCrossfading());

    // Any other parameter prepares again and swaps with the new time.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kReverse, 1.0}, {CConvolver::kCrossfade, 100.0}});
    RenderOnes(rig.convolver, 1);
    // One block of 512 samples is far short of the fade's 4800, so a swap made in it must still be
    // fading.
    EXPECT_TRUE(rig.convolver.IsCrossfading());
}

TEST(Convolver, AnOfflineRenderUsesANewResponseInTheBlockThatSetsIt)
{
    CConvolverRig rig;
    const CAudioData response = MakeResponse({Impulse(64, 1.0f)});
    SetInputs(rig.convolver, &response, {{CConvolver::kCrossfade, 0.0}});
    ExpectAllNear(RenderOnes(rig.convolver, 1), 1.0f);

    // The block itself carries the change (the host's previous values start it).
    CFilterPropertiesVariations variations;
    variations.InitFromFilter(rig.convolver, 1);
    variations.GetStartRecord().ClearChangedFlags();
    // Both records carry a crossfade of 0, so that the new gain holds from the first sample. Over
    // 30 ms this block would only get from 1.0 down to about 0.82.
    variations.GetStartRecord().GetParamsValues().SetAt(CConvolver::kCrossfade, 0.0);
    variations.GetEndRecord().GetParamsValues().SetAt(CConvolver::kCrossfade, 0.0);
    variations.GetEndRecord().GetParamsValues().SetAt(CConvolver::kGain, 20.0 * std::log10(0.5));
    variations.GetEndRecord().GetChanged(kInputParams).GetAt(CConvolver::kGain).SetDirty();
    // Computed last, once both records hold their final values.
    variations.ComputeRamps(512, nullptr, nullptr);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    Orvel::Tests::FillStreams(in, 2, 512, [](int, int) { return 1.0f; });
    Orvel::Tests::FillStreams(out, 2, 512, [](int, int) { return 0.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 512;
    block.variations = &variations;
    block.offline = true;
    rig.convolver.Process(block);
    ExpectAllNear(Orvel::Tests::Samples(out.GetAt(0)), 0.5f);
    ExpectAllNear(Orvel::Tests::Samples(out.GetAt(1)), 0.5f);
}

TEST(Convolver, AfterResetTheNextResponseAppliesAtOnce)
{
    CConvolverRig rig;
    const CAudioData response = MakeResponse({Impulse(64, 1.0f)});
    SetInputs(rig.convolver, &response, {});
    RenderOnes(rig.convolver, 2);
    rig.convolver.Reset();
    // The crossfade is at its default of 30 ms, so without the reset this block would start at 1.0
    // and sink slowly. The response itself outlives the reset, since none is handed over again.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kGain, 20.0 * std::log10(0.5)}});
    ExpectAllNear(RenderOnes(rig.convolver, 1), 0.5f);
}

TEST(Convolver, SwappingAndCrossfadingNeitherAllocatesNorFreesOnTheAudioThread)
{
    CConvolverRig rig(256);
    const CAudioData response = MakeResponse({Noise(20000, 3u), Noise(20000, 4u)});
    SetInputs(rig.convolver, &response, {});
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    Orvel::Tests::FillStreams(in, 2, 256, [](int c, int k) { return 0.001f * static_cast<float>(k + c); });
    Orvel::Tests::FillStreams(out, 2, 256, [](int, int) { return 0.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = 256;
    block.offline = true;
    // Runs before the counting starts and takes the first response, which applies without a fade.
    // The swaps in the loop below are the ones that fade.
    rig.convolver.Process(block);

    // Two rounds, so that the second swap replaces a response that was itself swapped in.
    for (double gain : {-3.0, 3.0})
    {
        // The preparation (which allocates) runs on the worker here.
        SetInputs(rig.convolver, nullptr, {{CConvolver::kGain, gain}});
        // Built after SetInputs, to keep the preparation's allocations out of the count.
        Orvel::Tests::CAllocationCounter allocations;
        // The swap, the crossfade (1440 samples) and the tail stages on the pool.
        for (int i = 0; i < 40; ++i)
            rig.convolver.Process(block);
        // 40 blocks of 256 are 10240 samples. The fade ends in the sixth block, so its end is
        // counted as well as its start.
        EXPECT_EQ(allocations.GetCount(), 0);
    }
    EXPECT_FALSE(rig.convolver.IsCrossfading());
}

TEST(Convolver, RealTimePreparationIsPickedUpByALaterBlock)
{
    CConvolver convolver(2);
    InitFilter(convolver, 48000.0, 2, 2, 512);
    const CAudioData response = MakeResponse({Impulse(16, 0.25f)});
    SetInputs(convolver, &response, {});
    // Without offline mode the job runs on its own, whenever it is scheduled;
    // blocks keep passing until it has published.
    std::vector<float> last;
    // Until the response is in use the ones pass through as 1.0, so a first sample of 0.25 marks a
    // block rendered with it.
    const auto done = [&] { return !last.empty() && std::fabs(last[0] - 0.25f) < 1e-5f; };
    // The result of the wait isn't read: after a timeout, last still holds a block at another
    // level, and the check below fails on it.
    Orvel::Tests::WaitFor(
        [&]
        {
            last = RenderOnes(convolver, 1, 512, false);
            return done();
        },
        std::chrono::seconds(10));
    ExpectAllNear(last, 0.25f);
}

// The response is prepared on a worker, long after the change asked for it; a host resting
// over an idle convolver learns of the new outputs from the announcement, which comes only
// once they are there to take.
TEST(Convolver, APreparedResponseIsAnnouncedOnceItsOutputsArePublished)
{
    // Static, so that the hook's lambda can use it without a capture. It keeps its value if the
    // test runs again in the same process, hence the store of 0.
    static std::atomic<int> announced{0};
    announced.store(0);
    // Set before Init, so that no announcement goes uncounted.
    SetOutputsPublishedHook([] { announced.fetch_add(1); });
    CConvolver convolver(2);
    InitFilter(convolver, 48000.0, 2, 2, 512);
    const CAudioData response = MakeResponse({{0.5f, 0.5f}});
    SetInputs(convolver, &response, {});
    // A preparation that Init asked for may announce first: each announcement is looked
    // at once, and the response's own must bring its spectrum (none at the Nyquist
    // frequency) with it.
    int seen = 0;
    const bool described = Orvel::Tests::WaitFor(
        [&]
        {
            // While the count stands still the curves aren't looked at, so a spectrum published
            // without an announcement is never found and the wait runs out. The count is noted
            // before the outputs are fetched: an announcement that comes in between raises it
            // again and earns another look.
            const int now = announced.load();
            if (now == seen)
                return false;
            seen = now;
            convolver.UpdateOutputObjects();
            // Without a response the spectrum reads 1 here, so a value near 0 can't be mistaken
            // for the state before.
            return std::fabs(convolver.GetOutputCurvesValues().GetAt(1).Evaluate(22000.0)) < 1e-6;
        },
        std::chrono::seconds(20));
    // The hook isn't tied to this convolver, so it is taken out before the checks, whatever they
    // find.
    SetOutputsPublishedHook(nullptr);
    EXPECT_GT(seen, 0) << "no announcement without a block to carry the response";
    EXPECT_TRUE(described) << "no announcement came with the response's spectrum published";
}

// Offline, whether Init or a block said so, a change carried by a block is
// prepared and waited for inside that block; real time would hand the block
// the previous response.
TEST(Convolver, OfflineFromInitOrFromABlockAppliesAChangeInItsOwnBlock)
{
    struct SCase
    {
        const char* what;
        bool initOffline;
        bool earlierBlockOffline; // a block rendered before the change
    };
    // The block that carries the change is offline in each case; only the mode of Init and of the
    // block before it differs.
    const SCase cases[] = {{"offline Init", true, true},
                           {"offline blocks after a real-time Init", false, true},
                           {"an offline Init, then real time, then offline again", true, false}};
    const CAudioData response = MakeResponse({Impulse(64, 1.0f)});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CConvolver convolver(2);
        InitFilter(convolver, 48000.0, 2, 2, 512, c.initOffline);
        SetInputs(convolver, &response, {{CConvolver::kCrossfade, 0.0}});
        // Gives 1.0 whether the unit impulse is in use yet or the input just passes.
        RenderOnes(convolver, 1, 512, c.earlierBlockOffline);

        CFilterPropertiesVariations variations;
        variations.InitFromFilter(convolver, 1);
        variations.GetStartRecord().ClearChangedFlags();
        // The block brings records of its own, so the crossfade of 0 set above is repeated in
        // both. A fade would keep the block from reading 0.25 throughout.
        for (CFilterProperties* record : {&variations.GetStartRecord(), &variations.GetEndRecord()})
            record->GetParamsValues().SetAt(CConvolver::kCrossfade, 0.0);
        // About -12.04 dB. A block still using the earlier response would read 1.0.
        variations.GetEndRecord().GetParamsValues().SetAt(CConvolver::kGain, 20.0 * std::log10(0.25));
        variations.GetEndRecord().GetChanged(kInputParams).GetAt(CConvolver::kGain).SetDirty();
        variations.ComputeRamps(512, nullptr, nullptr);
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        Orvel::Tests::FillStreams(in, 2, 512, [](int, int) { return 1.0f; });
        Orvel::Tests::FillStreams(out, 2, 512, [](int, int) { return 0.0f; });
        CAudioBlock block;
        block.inputs = &in;
        block.outputs = &out;
        block.sampleCount = 512;
        block.variations = &variations;
        block.offline = true;
        convolver.Process(block);
        ExpectAllNear(Orvel::Tests::Samples(out.GetAt(0)), 0.25f);
        ExpectAllNear(Orvel::Tests::Samples(out.GetAt(1)), 0.25f);
    }
}

TEST(Convolver, OutputValuesReadWhileCabinetsLoadAlwaysDescribeOneResponse)
{
    CConvolver convolver(2);
    InitFilter(convolver, 48000.0, 2, 2, 512);
    // Every cabinet has a length and a peak of its own, so a read that took
    // one figure from one preparation and the other from the next shows.
    const std::pair<int, float> cabinets[] = {{64, 0.25f},   {3000, 0.5f},  {700, 0.75f},
                                              {20000, 1.0f}, {128, 0.125f}, {9000, 0.625f}};
    // Filled before the thread starts and not changed afterwards, so the loader can read it
    // without a lock.
    std::vector<CAudioData> responses;
    for (const auto& [length, peak] : cabinets)
        responses.push_back(MakeResponse({Impulse(length, peak)}));
    // Exact comparison works: a float holds these peaks exactly, and the length is a plain
    // division by the rate. The zeros after each impulse count in that length. -1 means a pair
    // that fits no cabinet, such as 64 / 48000 with a peak of 0.5.
    const auto find = [&](double length, double maximum)
    {
        for (std::size_t i = 0; i < std::size(cabinets); ++i)
            if (length == cabinets[i].first / 48000.0 && maximum == cabinets[i].second)
                return static_cast<int>(i);
        return -1;
    };

    // The loader hands each cabinet over (the job prepares it on the pool) and
    // goes on once this thread has read its figures, while this thread keeps reading.
    constexpr int kRounds = 3;
    // Written by the reading thread and awaited by the loader, which hands over no further cabinet
    // until the current one has been read, so none can be passed over. -1 is no cabinet's index,
    // so the first one has to be read too.
    std::atomic<int> seen{-1};
    std::atomic<bool> stalled{false};
    std::atomic<bool> done{false};
    // From here to the join the test must not return: destroying a thread that is still joinable
    // ends the program. So the loop below only gathers results, and they are checked after the
    // join.
    std::thread loader(
        [&]
        {
            for (int round = 0; round < kRounds && !stalled.load(); ++round)
                for (int i = 0; i < static_cast<int>(responses.size()) && !stalled.load(); ++i)
                {
                    // Without normalisation the published peak stays the cabinet's own, which find
                    // relies on.
                    SetInputs(convolver, &responses[static_cast<std::size_t>(i)],
                              {{CConvolver::kNormalize, 0.0}});
                    // After a timeout both loops end and done is still set, so the reading thread
                    // doesn't go on for ever.
                    if (!Orvel::Tests::WaitFor([&] { return seen.load() == i; }, std::chrono::seconds(30)))
                        stalled.store(true);
                }
            done.store(true);
        });
    int reads = 0;
    int mixed = 0;
    std::vector<int> order;
    while (!done.load())
    {
        // Both figures are read after this one fetch, so a pair that doesn't fit was already mixed
        // when it was fetched.
        convolver.UpdateOutputParams();
        const double length = convolver.GetPrivateOutputParamsValues().GetAt(0);
        const double maximum = convolver.GetPrivateOutputParamsValues().GetAt(1);
        ++reads;
        const int index = find(length, maximum);
        // Two zeros are what the convolver shows before the first cabinet is ready, so they don't
        // count as mixed.
        if (index < 0 && !(length == 0.0 && maximum == 0.0))
            ++mixed;
        // Repeated reads of one cabinet make one entry. An older cabinet that came back after a
        // newer one would add another and break the order.
        if (index >= 0 && (order.empty() || order.back() != index))
            order.push_back(index);
        if (index >= 0)
            seen.store(index);
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_FALSE(stalled.load()) << "a cabinet's figures never came";
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    std::vector<int> expected;
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < static_cast<int>(std::size(cabinets)); ++i)
            expected.push_back(i);
    // Three rounds of six make 18 entries. A round ends on 5 and the next begins on 0, so they
    // can't merge into one.
    EXPECT_EQ(order, expected);
}

// The curve inside a published waveform proxy.
const CAudioDataCurve* WaveformCurve(const CConvolver& convolver)
{
    const auto* proxy =
        dynamic_cast<const Math::CFunctionMTRefCountProxy*>(&convolver.GetOutputCurvesValues().GetAt(0));
    // Null both when the curve is no proxy and when the proxy holds another kind of function, so
    // callers check before use. The pointer leads into the published curve, so it is fetched again
    // after an update.
    return proxy != nullptr ? dynamic_cast<const CAudioDataCurve*>(proxy->GetFunction()) : nullptr;
}

TEST(Convolver, PublishesTheWaveformOfTheResponseAsConvolved)
{
    CConvolverRig rig;
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 0.0);

    // Used as it is, the response is shown from the property's own data.
    const CAudioData response = MakeResponse({{0.5f, -0.25f, 0.125f, 0.0f}});
    SetInputs(rig.convolver, &response, {{CConvolver::kNormalize, 0.0}});
    EXPECT_TRUE(rig.convolver.UpdateOutputObjects());
    EXPECT_TRUE(rig.convolver.GetOutputCurvesChanged().GetAt(0).IsDirty());
    const CAudioDataCurve* shared = WaveformCurve(rig.convolver);
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared->GetSharedItem(), nullptr);
    const Math::IFunction& waveform = rig.convolver.GetOutputCurvesValues().GetAt(0);
    EXPECT_EQ(waveform.Evaluate(0.0), 0.5);
    // The curve spans the response from 0 to 1: of the four samples, 0.3 meets the second and 1.0
    // the last.
    EXPECT_EQ(waveform.Evaluate(0.3), -0.25);
    EXPECT_EQ(waveform.Evaluate(1.0), 0.0);

    // Normalised to its peak and cropped to half, it is this run's copy that is shown.
    SetInputs(rig.convolver, nullptr, {{CConvolver::kNormalize, 2.0}, {CConvolver::kLength, 50.0}});
    EXPECT_TRUE(rig.convolver.UpdateOutputObjects());
    const CAudioDataCurve* owned = WaveformCurve(rig.convolver);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->GetSharedItem(), nullptr);
    // Half of four samples leaves 0.5 and -0.25. Bringing the peak to 1 doubles them to 1.0 and
    // -0.5, and position 1.0 now meets the second sample.
    EXPECT_EQ(owned->GetMaxSamples(), 2);
    EXPECT_NEAR(rig.convolver.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 1.0, 1e-6);
    EXPECT_NEAR(rig.convolver.GetOutputCurvesValues().GetAt(0).Evaluate(1.0), -0.5, 1e-6);
}

TEST(Convolver, ResponseFilesLoadThroughThePropertysLoadersAtTheirOwnRate)
{
    Testing::CTempFolder folder;
    // The extension is in capitals, so the loader lookup below has to cope with that spelling.
    const std::string path = folder.File("Cabinet.WAV");
    const std::vector<float> taps = {0.5f, 0.0f, -0.25f, 0.0f, 0.125f, 0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(Testing::WriteSoundFile(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, taps));

    CConvolverRig rig;
    const auto& info = rig.convolver.GetInputProperties().GetAt(0);
    const std::unique_ptr<DataModel::IDynamicPropertyValueLoader> loader(
        DataModel::FindPropertyFileHandler<DataModel::IDynamicPropertyValueLoader>(
            info, path.c_str(), "_file_loader", "ANY_file_loader"));
    ASSERT_NE(loader, nullptr);
    const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(loader->Load(path.c_str()));
    ASSERT_NE(value, nullptr);
    // Points into value, which therefore has to outlive it.
    const auto* data = Runtime::GetConstInterfaceAs<IAudioData>(value.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetSampleRate(), 44100.0);
    EXPECT_EQ(Runtime::GetConstInterfaceAs<DSP::ISampleRate>(value.get()), nullptr);

    // The convolver resamples the 44.1 kHz response to its 48 kHz itself.
    CFilterProperties properties;
    // SetInputs wraps plain audio data in a test value. Here the loaded value itself has to reach
    // the convolver, so the record is filled by hand.
    properties.Resize(CFilterInputDescriptions::Of(rig.convolver));
    properties.ClearChangedFlags();
    for (int i = 0; i < CConvolver::kParamCount; ++i)
        properties.GetParamsValues().SetAt(i, rig.convolver.GetInputParams().GetAt(i).GetDefault());
    DSP::CPropertyItem* item = CreatePropertyItem(*value);
    properties.GetPropertiesValues().SetAt(0, *item);
    item->Release();
    properties.GetChanged(kInputProperties).GetAt(0).SetDirty();
    rig.convolver.UpdateInputs(properties);
    rig.convolver.UpdateOutputParams();
    // 8 taps at 44.1 kHz come to 8 * 48000 / 44100, about 8.7 samples at 48 kHz. That isn't a
    // whole number, so the length may be up to two samples off.
    EXPECT_NEAR(rig.convolver.GetPrivateOutputParamsValues().GetAt(0), 8.0 / 44100.0, 2.0 / 48000.0);
    const std::vector<std::vector<float>> output =
        Orvel::Tests::Render(rig.convolver, {Impulse(1024, 1.0f), Impulse(1024, 1.0f)}, 2, 512, true);
    EXPECT_GT(rig.convolver.GetTailSize(), 0);
    // The first tap is 0.5, but its height after resampling depends on the resampler, so only a
    // clear sound at sample 0 is asked for.
    EXPECT_GT(std::fabs(output[0][0]), 0.1f);
    // The file is mono and both inputs are the same, so the channels have to agree exactly.
    EXPECT_EQ(output[0][0], output[1][0]);
}

} // namespace
