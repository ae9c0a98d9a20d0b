// The amplifier's whole chain: its parameters and outputs, the reverb curve
// and its in-block ramp, the reverb's bypass, channel counts per stage in the
// three configurations, clones, and offline renders of generated signals
// through every model with a cabinet response made here.

#include "tests/dsp/FilterTestRig.h"
#include "tests/plugin/PluginStateFixture.h"
#include "tests/plugin/TempUserFolders.h"

#include "audiodata/AudioData.h"
#include "audiodata/AudioDataPropertyValue.h"
#include "core/objects/NamedObjectsFactory.h"
#include "datamodel/capture/base/CaptureInterfaces.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/convolution/Convolver.h"
#include "dsp/convolution/RealFFT.h"
#include "dsp/reverb/FDNReverb.h"
#include "products/gritbox/Gritbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace Orvel::Tests;
using Orvel::Audio::CAudioData;
using Orvel::Audio::CAudioDataPropertyValue;
using Orvel::Audio::DSP::Filters::CConvolver;
using Orvel::Audio::DSP::Filters::CSimpleFDNReverb;
using Orvel::DataModel::Objects::IConstCaptureParam;
using Orvel::DataModel::Objects::IConstParamInfo;
using Orvel::PluginsFilters::CGritbox;
using Orvel::PluginsFilters::ReverbLengthSeconds;
using Orvel::PluginsFilters::ReverbWetPercent;
using Signals = std::vector<std::vector<float>>;

constexpr double kGritboxRate = 48000.0;
constexpr int kGritboxBlock = 256;

// Inputs of the reverb stage.
constexpr int kLength = 2;
constexpr int kReflectivity = 3;
constexpr int kHighCut = 5;
constexpr int kWet = 7;
constexpr int kSpillover = 8;

std::string GritboxText(const IConstParamInfo& info, double value)
{
    char* text = nullptr;
    // The converter allocates the text and leaves freeing it to the caller. If it sets nothing,
    // the pointer stays null, the result is empty, and delete[] on null does nothing.
    info.GetValueToText().ValueToText(value, &text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// The "locked" metadata of a description, or NaN when it has none.
double Locked(const IConstParamInfo& info)
{
    if (info.GetUserData() == nullptr)
        return std::nan("");
    // The lookup returns an object the caller owns, so it is held in a unique_ptr and released
    // once the value is read.
    std::unique_ptr<IConstCaptureParam> item(
        Orvel::Runtime::GetNamedObject<IConstCaptureParam>(*info.GetUserData(), "locked"));
    // NaN stands for "no such entry" because any real number could be a stored value. Callers must
    // test it with isnan, as NaN never compares equal.
    return item != nullptr ? item->GetValue() : std::nan("");
}

// A chain initialised offline for one configuration, so that its cabinet
// hands responses over synchronously; the renders below run offline too.
std::unique_ptr<CGritbox> MakeChain(int configuration, int maxBlock = kGritboxBlock)
{
    auto chain = std::make_unique<CGritbox>();
    // The whole configuration is filled in before Init, which takes it together with the sample
    // rate.
    CFilterInitConfig config;
    config.offline = true;
    config.pushDefaultInputs = true;
    config.maxBlockSize = maxBlock;
    config.maxVariations = 1;
    // Index into the chain's three configurations: mono, stereo, and mono in with stereo out.
    config.ioConfigurationIndex = configuration;
    chain->Init(kGritboxRate, config);
    return chain;
}

// A deterministic generator, the same on every platform.
struct CRandom
{
    std::uint32_t state;
    float Next()
    {
        // Relies on unsigned arithmetic wrapping at 32 bits, which the language defines, so a
        // given start state yields the same sequence everywhere.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 8388608
        // gives 0 up to just below 2, so the result runs from -1 to just below 1.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

// A cabinet-like response: three damped resonances and a little diffuse
// decay, 4096 samples, with its own stereo spread.
CAudioData* CabinetResponse()
{
    // About 85 ms at 48 kHz.
    constexpr int n = 4096;
    auto* data = new CAudioData(2, kGritboxRate, n);
    const double resonances[3][2] = {{110.0, 0.6}, {1400.0, 1.0}, {3100.0, 0.7}};
    for (int c = 0; c < 2; ++c)
    {
        // Start state 7 for the left channel and 8 for the right, so the noise parts differ
        // between the sides but repeat from run to run.
        CRandom random{7u + static_cast<std::uint32_t>(c)};
        data->GetStream(c).Allocate(n, 0, n, 1);
        float* x = data->GetStream(c).GetBuffer();
        for (int k = 0; k < n; ++k)
        {
            const double t = k / kGritboxRate;
            // The noise starts at 0.02 and falls by a factor of e every 10 ms.
            double v = 0.02 * random.Next() * std::exp(-t / 0.01);
            // Each resonance falls by a factor of e in 20 / frequency seconds, so the high ones
            // die first: about 14 ms at 1400 Hz, 6.5 ms at 3100 Hz. The right channel is tuned 1 %
            // higher, 1414 Hz for 1400.
            for (const auto& [frequency, gain] : resonances)
                v += gain * std::exp(-t * frequency / 20.0) *
                     std::sin(6.283185307179586 * frequency * (1.0 + 0.01 * c) * t);
            x[k] = static_cast<float>(0.2 * v);
        }
    }
    return data;
}

// Sets parameters (index, value pairs) and, when given, the cabinet response.
void SetInputs(IFilter& chain, std::initializer_list<std::pair<int, double>> values,
               CAudioData* response = nullptr)
{
    // A new record for each call, filled from the chain. Values not listed stay as the chain
    // supplied them and are not marked as changed.
    CFilterProperties properties;
    properties.InitFromFilter(chain);
    properties.ClearChangedFlags();
    for (const auto& [index, value] : values)
    {
        properties.GetParamsValues().SetAt(index, value);
        // The flag tells the chain which values to take as changed; the flags were cleared above,
        // so only the listed ones carry it.
        properties.GetChanged(kInputParams).GetAt(index).SetDirty();
    }
    // Without a response the property stays unmarked, so the update does not present it as a
    // change.
    if (response != nullptr)
    {
        const CAudioDataPropertyValue value(response, false);
        CPropertyItem* item = CreatePropertyItem(value);
        properties.GetPropertiesValues().SetAt(0, *item);
        // Gives up the creator's reference once the record has the item; the update below still
        // uses it through the record.
        item->Release();
        properties.GetChanged(kInputProperties).GetAt(0).SetDirty();
    }
    chain.UpdateInputs(properties);
}

// The generated test signals, `seconds` each at 48 kHz.
std::vector<float> Sweep(double seconds)
{
    const int n = static_cast<int>(seconds * kGritboxRate);
    std::vector<float> out(static_cast<std::size_t>(n));
    const double f0 = 40.0;
    const double f1 = 8000.0;
    // Growth rate of the frequency: ln(8000 / 40) is about 5.3, so a sweep of 0.4 s grows at about
    // 13.2 per second.
    const double rate = std::log(f1 / f0) / seconds;
    for (int k = 0; k < n; ++k)
    {
        const double t = k / kGritboxRate;
        // The phase is the integral of the frequency 40 x e^(rate x t), which is why it is divided
        // by rate. Using frequency times t directly would sweep much too far.
        out[static_cast<std::size_t>(k)] =
            static_cast<float>(0.5 * std::sin(6.283185307179586 * f0 * (std::exp(rate * t) - 1.0) / rate));
    }
    return out;
}

// A plucked string (a noise burst in a damped delay loop) at 110 Hz.
std::vector<float> Pluck(double seconds)
{
    const int n = static_cast<int>(seconds * kGritboxRate);
    // 48000 / 110 is 436.36, cut to 436 samples, so the pitch is close to 110 Hz but not exact.
    const int period = static_cast<int>(kGritboxRate / 110.0);
    std::vector<float> loop(static_cast<std::size_t>(period));
    // A fixed start state, so every call returns the same pluck. The tests that compare renders
    // bit for bit depend on that.
    CRandom random{3u};
    for (float& x : loop)
        x = 0.8f * random.Next();
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
    {
        const auto i = static_cast<std::size_t>(k % period);
        const auto j = static_cast<std::size_t>((k + 1) % period);
        // The sample is taken out before the loop is updated, so the first 436 samples are the raw
        // noise burst.
        out[static_cast<std::size_t>(k)] = loop[i];
        // Averaging two neighbours damps high partials faster than low ones, and the factor 0.996
        // takes a further 0.4 % on each pass, so the string gets darker as it fades.
        loop[i] = 0.996f * 0.5f * (loop[i] + loop[j]);
    }
    return out;
}

std::vector<float> WhiteNoise(double seconds)
{
    // Started anew on each call, so two calls of the same length give identical noise; the ramp
    // test below has the same signal in both channels for that reason.
    CRandom random{11u};
    std::vector<float> out(static_cast<std::size_t>(seconds * kGritboxRate));
    for (float& x : out)
        x = 0.3f * random.Next();
    return out;
}

// Average power spectrum of a signal in third-octave bands from 63 Hz to
// 12.5 kHz, in dB (Hann-windowed frames of 4096, hop 2048).
std::vector<double> BandLevels(const std::vector<float>& signal)
{
    constexpr int size = 4096;
    Orvel::Audio::DSP::audiofft::TRealFFT<double> fft(size);
    std::vector<double> power(size / 2 + 1, 0.0);
    std::vector<double> frame(size);
    std::vector<double> re(size / 2 + 1);
    std::vector<double> im(size / 2 + 1);
    // Only whole frames count, and a shorter tail is ignored. 0.4 s is 19200 samples and gives 8
    // frames; a signal under 4096 samples gives none, and its bands sit at the floor.
    for (std::size_t start = 0; start + size <= signal.size(); start += size / 2)
    {
        for (int k = 0; k < size; ++k)
            frame[static_cast<std::size_t>(k)] = signal[start + static_cast<std::size_t>(k)] *
                                                 (0.5 - 0.5 * std::cos(6.283185307179586 * k / size));
        fft.Forward(frame.data(), re.data(), im.data());
        // The power of the frames is added up without dividing by their number. Signals of equal
        // length have equally many frames, so differences in dB between them are unaffected.
        for (std::size_t b = 0; b < power.size(); ++b)
            power[b] += re[b] * re[b] + im[b] * im[b];
    }
    std::vector<double> levels;
    // Stepping by the cube root of 2 from 63 Hz gives 23 centres. The last is near 10160 Hz, as
    // the next, about 12800, lies past the limit.
    for (double centre = 63.0; centre <= 12600.0; centre *= std::pow(2.0, 1.0 / 3.0))
    {
        const double low = centre * std::pow(2.0, -1.0 / 6.0);
        const double high = centre * std::pow(2.0, 1.0 / 6.0);
        // Starting above zero keeps the logarithm finite; a band without any power comes out at
        // -200 dB.
        double sum = 1e-20;
        // Starts at bin 1, leaving out the constant part of the signal.
        for (std::size_t b = 1; b < power.size(); ++b)
        {
            const double frequency = b * kGritboxRate / size;
            // The upper edge is excluded, so a bin on a border is not counted twice. Bins are
            // about 11.7 Hz apart: the band at 63 Hz, from 56.1 to 70.7, holds just bins 5 and 6.
            if (frequency >= low && frequency < high)
                sum += power[b];
        }
        levels.push_back(10.0 * std::log10(sum));
    }
    return levels;
}

// Root mean square of the band level differences, in dB.
double SpectralDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    // Both lists must have the same length; the loop goes by the first one. BandLevels guarantees
    // this, as its number of bands does not depend on the signal.
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

// Output channel 0 of the chain for `input`, then the input through it once more.
Signals RenderMono(IFilter& chain, const std::vector<float>& input)
{
    // One channel goes in and both output channels come back from a single render. The chain keeps
    // its state afterwards, so a caller that needs a clean start has to reset it.
    return Render(chain, {input}, 2, kGritboxBlock, true);
}

// The models' plug-ins keep their shared settings in a temporary user folder.
class GritboxTest : public Orvel::Tests::TempUserFolders
{
};

// clang-format off
struct SGritboxParamRow
{
    // The parameter's position in the chain, used to look it up, so the rows need not be in order.
    int index;
    const char* name;
    int kind; // 1 integer, 2 continuous
    double min, max, defaultValue;
    const char* unit;
    // Text shown at the minimum, and below it at the maximum. For "Model" these are the names of
    // the first and last voice, not numbers.
    const char* minText;
    const char* maxText;
};

const SGritboxParamRow kParams[] = {
    {0, "Gain", 2, -20, 20, 0, "dB", "-20.0", "+20.0"},
    {1, "Model", 1, 0, 6, 0, "", "Classic Clean LGCY", "Classic Bass"},
    {2, "Drive", 2, 0, 11, 0, "", "0.0", "11.0"},
    {3, "Bass", 2, -20, 20, 0, "dB", "-20.0", "+20.0"},
    {4, "Mid", 2, -20, 20, 0, "dB", "-20.0", "+20.0"},
    {5, "Treble", 2, -20, 20, 0, "dB", "-20.0", "+20.0"},
    {6, "Tone", 2, 0, 100, 50, "%", "0", "100"},
    {7, "Volume", 2, -20, 20, 0, "dB", "-20.0", "+20.0"},
    {8, "Reverb", 2, 0, 100, 0, "%", "0", "100"},
};
// clang-format on

TEST_F(GritboxTest, ParametersOutputsAndDescription)
{
    // Never initialised: the whole description must be available from construction alone.
    const CGritbox chain;
    const auto& params = chain.GetInputParams();
    ASSERT_EQ(params.GetCount(), CGritbox::kParamCount);
    for (const SGritboxParamRow& row : kParams)
    {
        SCOPED_TRACE(row.name);
        const IConstParamInfo& info = params.GetAt(row.index);
        EXPECT_STREQ(info.GetName(), row.name);
        EXPECT_EQ(info.GetType(), row.kind);
        EXPECT_EQ(info.GetMin(), row.min);
        EXPECT_EQ(info.GetMax(), row.max);
        EXPECT_EQ(info.GetDefault(), row.defaultValue);
        EXPECT_STREQ(info.GetUnit(), row.unit);
        EXPECT_STREQ(info.GetDescription(), "");
        EXPECT_EQ(GritboxText(info, row.min), row.minText);
        EXPECT_EQ(GritboxText(info, row.max), row.maxText);
        // Only "Gain" stays where it is when a preset loads.
        if (row.index == CGritbox::kGain)
            EXPECT_EQ(Locked(info), 1.0);
        else
            EXPECT_TRUE(std::isnan(Locked(info)));
    }

    ASSERT_EQ(chain.GetInputProperties().GetCount(), 1);
    const char* const outputs[] = {"Peak(1)", "Peak Hold(1)", "Peak(2)", "Peak Hold(2)"};
    // Two meters with four outputs each, so the names repeat after four: output 5 is "Peak
    // Hold(1)" of the second meter. None of them may show up among the public outputs checked
    // below.
    ASSERT_EQ(chain.GetPrivateOutputParams().GetCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_STREQ(chain.GetPrivateOutputParams().GetAt(i).GetName(), outputs[i % 4]) << i;
    EXPECT_EQ(chain.GetOutputParams().GetCount(), 0);

    const auto& product = chain.GetProductInfo();
    EXPECT_STREQ(product.GetManufacturer(), "Zentrik");
    EXPECT_STREQ(product.GetName(), "Gritbox");
    EXPECT_STREQ(product.GetVersion(), "1.0");
    EXPECT_EQ(product.GetCategory(), 13);

    const auto& process = chain.GetProcessInfo();
    // A chain that is not told otherwise takes one input and gives two outputs, although its main
    // description lists two of each.
    EXPECT_EQ(process.GetDefaultConfigurationIndex(), CGritbox::kMonoToStereoConfiguration);
    EXPECT_EQ(process.GetInputs().GetCount(), 2);
    EXPECT_EQ(process.GetOutputs().GetCount(), 2);
    const struct
    {
        const char* name;
        int inputs, outputs;
    } configurations[] = {{"Mono", 1, 1}, {"Stereo", 2, 2}, {"Mono > Stereo", 1, 2}};
    ASSERT_EQ(process.GetAlternativeConfigurations().GetCount(), 3);
    // The position in this list is the value MakeChain passes as the configuration index, so the
    // order is part of the contract.
    for (int i = 0; i < 3; ++i)
    {
        const auto& configuration = process.GetAlternativeConfigurations().GetAt(i);
        EXPECT_STREQ(configuration.GetName(), configurations[i].name);
        EXPECT_EQ(configuration.GetInputs().GetCount(), configurations[i].inputs);
        EXPECT_EQ(configuration.GetOutputs().GetCount(), configurations[i].outputs);
    }
}

TEST_F(GritboxTest, ReverbCurveReachesTheReverbWithItsFixedInputs)
{
    struct
    {
        // Up to an amount of 0.04 the expected wet values follow 200 x the square root, above it
        // 25 + 75 x the square root: 0.25 gives 62.5. The length is 1 + 3.2 x the amount, so 0.25
        // gives 1.8 s.
        double reverb, wet, length;
    } const cases[] = {
        {0.0, 0.0, 1.0},    {0.25, 10.0, 1.008}, {1.0, 20.0, 1.032},
        {4.0, 40.0, 1.128}, {25.0, 62.5, 1.8},   {100.0, 100.0, 4.2},
    };
    auto chain = MakeChain(CGritbox::kStereo);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reverb);
        // The control runs from 0 to 100 but both curve functions take a fraction, hence the
        // division.
        EXPECT_NEAR(ReverbWetPercent(c.reverb / 100.0), c.wet, 1e-9);
        EXPECT_NEAR(ReverbLengthSeconds(c.reverb / 100.0), c.length, 1e-12);

        CFilterProperties source;
        source.InitFromFilter(*chain);
        source.GetParamsValues().SetAt(CGritbox::kReverb, c.reverb);
        CFilterProperties reverb;
        // Maps from the record alone. The chain never receives these values through an input
        // update, and the reverb value is not even marked as changed.
        chain->MapChildInputs(CGritbox::kReverbStage, source, reverb);
        const auto& values = reverb.GetParamsValues();
        EXPECT_NEAR(values.GetAt(kWet), c.wet, 1e-9);
        EXPECT_NEAR(values.GetAt(kLength), c.length, 1e-12);
        // These inputs have no control in the chain and must read the same for every amount in the
        // table.
        EXPECT_EQ(values.GetAt(kReflectivity), 50.0);
        EXPECT_EQ(values.GetAt(kSpillover), 1.0);
        EXPECT_EQ(values.GetAt(kHighCut), 6000.0);
        EXPECT_EQ(values.GetAt(0), 2.0);   // "Density" "High"
        EXPECT_EQ(values.GetAt(6), 100.0); // "Dry"
        // The stage runs for any amount but exactly 0.
        EXPECT_EQ(chain->IsChildBypassed(CGritbox::kReverbStage), c.reverb == 0.0);
    }
    // Continuous where the curve changes form.
    EXPECT_NEAR(ReverbWetPercent(0.04 - 1e-12), ReverbWetPercent(0.04), 1e-6);
}

TEST_F(GritboxTest, ReverbRampMovesOnOneLineToTheCurvedEndValues)
{
    constexpr int n = 128;
    auto ramped = MakeChain(CGritbox::kStereo, n);
    // Puts the chain at 1 first, so that the ramp begins where the chain already stands.
    SetInputs(*ramped, {{CGritbox::kReverb, 1.0}});
    CFilterPropertiesVariations variations;
    // The control moves in a straight line from 1 to 4 over the 128 samples of the block.
    MakeRampWith(variations, *ramped, {{CGritbox::kReverb, 1.0}}, CGritbox::kReverb, 1.0, 4.0, n);
    // A second difference order, which the straight line replaces by 0.
    auto& orders = variations.GetVariationsOf(kInputParams).GetVector();
    orders.SetCount(2, true);
    // The new row needs its full width before a single entry can be set.
    orders[1].SetCount(CGritbox::kParamCount);
    orders[1].SetAt(CGritbox::kReverb, 0.001);

    const Signals input = {WhiteNoise(n / kGritboxRate), WhiteNoise(n / kGritboxRate)};
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, n,
                [&](int c, int k)
                { return input[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]; });
    FillStreams(out, 2, n, [](int, int) { return 0.0f; });
    CAudioBlock block;
    block.inputs = &in;
    block.outputs = &out;
    block.sampleCount = n;
    block.variations = &variations;
    block.offline = true;
    // The block goes through the whole chain with the ramp attached; the state left in the reverb
    // is compared at the end.
    ramped->Process(block);

    CFilterPropertiesVariations mapped;
    // Maps the same ramp once more, on its own, to look at the steps the reverb is given.
    ramped->MapChildVariations(CGritbox::kReverbStage, variations, mapped);
    const auto& rows = mapped.GetVariations(kInputParams);
    ASSERT_EQ(rows.GetCount(), 2);
    // 20 / 128 is 0.15625 per sample. Halfway the line stands at 30, where the curve itself would
    // give about 31.6 for an amount of 2.5: only the two ends lie on the curve.
    EXPECT_NEAR(rows.GetAt(0).GetAt(kWet), (40.0 - 20.0) / n, 1e-12);
    EXPECT_NEAR(rows.GetAt(0).GetAt(kLength), (1.128 - 1.032) / n, 1e-12);
    // The 0.001 set above must not get through; added to the first order it would bend the line
    // and miss the end value.
    EXPECT_EQ(rows.GetAt(1).GetAt(kWet), 0.0);
    EXPECT_EQ(rows.GetAt(1).GetAt(kLength), 0.0);
    EXPECT_NEAR(mapped.GetStartValues()->GetParamsValues().GetAt(kWet), 20.0, 1e-9);
    EXPECT_NEAR(mapped.GetEndValues()->GetParamsValues().GetAt(kWet), 40.0, 1e-9);

    // The block ends where a chain set to the end value stands.
    auto fixed = MakeChain(CGritbox::kStereo, n);
    SetInputs(*fixed, {{CGritbox::kReverb, 4.0}});
    // A cast to a reference throws if the stage is of another type, so a changed chain layout
    // fails here and does not read a wrong object.
    const auto& a =
        dynamic_cast<const CSimpleFDNReverb&>(*ramped->GetChild(CGritbox::kReverbStage)).GetState();
    const auto& b =
        dynamic_cast<const CSimpleFDNReverb&>(*fixed->GetChild(CGritbox::kReverbStage)).GetState();
    EXPECT_DOUBLE_EQ(a.wetGain, b.wetGain);
    // Checked first because the loop indexes both lists by the size of one.
    ASSERT_EQ(a.lineParams.size(), b.lineParams.size());
    for (std::size_t line = 0; line < a.lineParams.size(); ++line)
        EXPECT_DOUBLE_EQ(a.lineParams[line].gain, b.lineParams[line].gain) << line;
}

TEST_F(GritboxTest, ChannelCountsPerStage)
{
    struct
    {
        int configuration;
        // Channels up to the amplifier follow the chain's input count, and those after the
        // converter its output count.
        int before; // gain, input meter, amplifier
        int after;  // cabinet, reverb, output meter
    } const cases[] = {
        {CGritbox::kMono, 1, 1}, {CGritbox::kStereo, 2, 2}, {CGritbox::kMonoToStereoConfiguration, 1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.configuration);
        auto chain = MakeChain(c.configuration);
        for (int stage : {CGritbox::kInGainStage, CGritbox::kInMeter, CGritbox::kAmplifier})
            EXPECT_EQ(chain->GetChildInputChannels(stage), c.before) << stage;
        EXPECT_EQ(chain->GetChildOutputChannels(CGritbox::kInGainStage), c.before);
        EXPECT_EQ(chain->GetChildOutputChannels(CGritbox::kAmplifier), c.before);
        // The converter is the one place where the count may change: 1 to 2 in the third
        // configuration, and equal on both sides in the other two.
        EXPECT_EQ(chain->GetChildInputChannels(CGritbox::kMonoToStereo), c.before);
        EXPECT_EQ(chain->GetChildOutputChannels(CGritbox::kMonoToStereo), c.after);
        for (int stage : {CGritbox::kCabinet, CGritbox::kReverbStage, CGritbox::kOutMeter})
            EXPECT_EQ(chain->GetChildInputChannels(stage), c.after) << stage;
        EXPECT_EQ(chain->GetChildOutputChannels(CGritbox::kCabinet), c.after);
        EXPECT_EQ(chain->GetChildOutputChannels(CGritbox::kReverbStage), c.after);
    }
}

TEST_F(GritboxTest, MonoInputReachesBothOutputsAlike)
{
    auto chain = MakeChain(CGritbox::kMonoToStereoConfiguration);
    SetInputs(*chain, {{CGritbox::kModel, 4}, {CGritbox::kDrive, 6.0}});
    const Signals out = RenderMono(*chain, Pluck(0.1));
    // Exact equality of every sample. Reverb is at its default of 0 here, so its stage is bypassed
    // and nothing downstream of the converter treats the sides differently.
    EXPECT_EQ(out[0], out[1]);
    // Guards the comparison above, which two silent channels would also pass.
    EXPECT_GT(Rms(out[0], 0), 1e-3);
    // With the reverb running the two sides part.
    SetInputs(*chain, {{CGritbox::kModel, 4}, {CGritbox::kDrive, 6.0}, {CGritbox::kReverb, 30.0}});
    const Signals wet = RenderMono(*chain, Pluck(0.1));
    EXPECT_NE(wet[0], wet[1]);
}

TEST_F(GritboxTest, CloneIsAChainAtItsDefaults)
{
    // The source gets settings and a cabinet response that all differ from a new chain, so that
    // anything carried into the clone would be audible.
    auto source = MakeChain(CGritbox::kStereo);
    SetInputs(
        *source,
        {{CGritbox::kModel, 5}, {CGritbox::kDrive, 9.0}, {CGritbox::kReverb, 40.0}, {CGritbox::kGain, 6.0}},
        CabinetResponse());
    // Different signals left and right, so mixed-up channels would show as well.
    const Signals input = {Pluck(0.1), Sweep(0.1)};
    const Signals sourceOut = Render(*source, input, 2, kGritboxBlock, true);

    std::unique_ptr<IFilter> clone(source->Clone());
    ASSERT_NE(dynamic_cast<CGritbox*>(clone.get()), nullptr);
    // Offline and with the same block size as the chain from MakeChain; otherwise the two renders
    // could not be expected to match exactly.
    InitFilter(*clone, kGritboxRate, 2, 2, kGritboxBlock, true);
    auto fresh = MakeChain(CGritbox::kStereo);
    // Same number of parameters, same descriptions, and the same sound as a new chain.
    ASSERT_EQ(clone->GetInputParams().GetCount(), CGritbox::kParamCount);
    const Signals cloneOut = Render(*clone, input, 2, kGritboxBlock, true);
    EXPECT_EQ(cloneOut, Render(*fresh, input, 2, kGritboxBlock, true));
    // Proves that the settings do change the sound, so the match with a new chain means something.
    EXPECT_NE(cloneOut, sourceOut);
}

// Every model through the whole chain (drive 5, reverb 20 %, a cabinet made
// here, "Mono > Stereo"): a sine sweep, a plucked string and noise. Each
// render is finite and bounded, two chains render bit for bit the same, and
// every two models lie at least kMinimumDistance dB apart (root mean square
// over third-octave bands of the left output).
TEST_F(GritboxTest, OfflineRendersPerModel)
{
    constexpr double kMinimumDistance = 1.5;
    constexpr float kBound = 8.0f;
    constexpr int kModels = 7;
    const std::vector<float> signals[3] = {Sweep(0.4), Pluck(0.4), WhiteNoise(0.4)};
    const char* const names[3] = {"sweep", "pluck", "noise"};

    // Indexed by signal, then by model. Filled in the first run only, in model order, so the
    // position in the list is the model number.
    std::vector<std::vector<double>> levels[3];
    for (int model = 0; model < kModels; ++model)
    {
        Signals first[3];
        // The second run builds a new chain from scratch and must repeat the first exactly, which
        // would expose state or random numbers shared between chains.
        for (int run = 0; run < 2; ++run)
        {
            auto chain = MakeChain(CGritbox::kMonoToStereoConfiguration);
            SetInputs(*chain, {{CGritbox::kModel, model}, {CGritbox::kDrive, 5.0}, {CGritbox::kReverb, 20.0}},
                      CabinetResponse());
            for (int s = 0; s < 3; ++s)
            {
                SCOPED_TRACE(std::string(names[s]) + " model " + std::to_string(model));
                // The three signals pass through one chain in turn; the reset keeps the reverb and
                // filter tails of one out of the next.
                chain->Reset();
                const Signals out = RenderMono(*chain, signals[s]);
                if (run == 0)
                {
                    for (const auto& channel : out)
                        for (float x : channel)
                        {
                            ASSERT_TRUE(std::isfinite(x));
                            // Fatal, like the check before it, so a diverging render stops the
                            // test at its first bad sample.
                            ASSERT_LE(std::fabs(x), kBound);
                        }
                    EXPECT_GT(Rms(out[0], 0), 1e-3);
                    first[s] = out;
                    // The noise and the pluck have a level in every model's list at the same
                    // position, so the pairs below compare like with like.
                    levels[s].push_back(BandLevels(out[0]));
                }
                else
                    EXPECT_EQ(out, first[s]);
            }
        }
    }
    // Three signals times 21 pairs of models, 63 distances in all. Every signal has to tell the
    // models apart by itself.
    for (int s = 0; s < 3; ++s)
        for (int a = 0; a < kModels; ++a)
            for (int b = a + 1; b < kModels; ++b)
            {
                const double distance = SpectralDistance(levels[s][a], levels[s][b]);
                EXPECT_GT(distance, kMinimumDistance) << names[s] << " models " << a << " and " << b;
                // Stores the measured distance in the test report under a key such as "sweep_0_1",
                // so the margin over the limit can be read even when the check passes.
                RecordProperty(std::string(names[s]) + "_" + std::to_string(a) + "_" + std::to_string(b),
                               std::to_string(distance));
            }
}

// The chain as the program's plug-in: loading a preset leaves "Gain" where it
// is while its "locked" metadata is on, and sets the other parameters.
class GritboxPluginTest : public Orvel::Tests::PluginStateFixture
{
protected:
    void MakeGritbox()
    {
        Orvel::Audio::Plugin::PluginFromCoreSettings record;
        record.core = new CGritbox();
        auto model =
            std::make_unique<Orvel::Audio::Plugin::CAudioPluginInternalsBase>(record, *settings, "App");
        // Must come before the move below: afterwards this pointer is null and could not be
        // dereferenced.
        Orvel::Audio::Plugin::CPluginState::Install(*model);
        plugin = std::make_unique<Orvel::Audio::Plugin::CAudioPluginFromCore>(std::move(model));
    }
};

TEST_F(GritboxPluginTest, PresetLoadsLeaveTheLockedGainAlone)
{
    MakeGritbox();
    // The plug-in's parameter 0 is its "Bypass"; chain parameter i is plug-in parameter i + 1.
    ASSERT_EQ(Params().GetCount(), CGritbox::kParamCount + 1);
    // A value that is neither the default of 0 nor the -3 in the preset, so both a reset and a
    // load of "Gain" would be noticed.
    Params().GetAt(1 + CGritbox::kGain).SetValue(6.0);
    // Because of the offset of one, p1 is "Gain", p3 "Drive" and p9 "Reverb"; the count of 10 is
    // the chain's nine parameters plus "Bypass".
    Load("<Preset version=\"4\"><inputParams count=\"10\" p1=\"-3\" p3=\"7\" p9=\"25\"/></Preset>", "Preset");
    // Still 6 although the preset gives -3. The two checks after it show that the load itself did
    // take effect.
    EXPECT_EQ(Param(1 + CGritbox::kGain), 6.0);
    EXPECT_EQ(Param(1 + CGritbox::kDrive), 7.0);
    EXPECT_EQ(Param(1 + CGritbox::kReverb), 25.0);
}

} // namespace
