/*
 * Assembles an amp simulator as a serial chain of child filters (gains, gate, compressor, two
 * equalisers, distortion core, limiter, meters and side-chain taps) and publishes their parameters
 * as one flat list. The constructor does the wiring, and its call order matters twice: publish and
 * bypass calls act on the child just added, and other methods find children and parameters by
 * fixed index. Each equaliser is itself a chain, whose stage responses are multiplied into one
 * overall dB curve whenever a stage reports a change. Before the base class handles inputs or a
 * block, the tone controls are linked both ways with three gains of the chosen equaliser, through
 * the plug-in's own processor.
 */
#include "products/gritbox/FraymaxFilter.h"

#include "datamodel/description/CurveInfo.h"
#include "datamodel/description/CustomPropertyInfo.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/convolution/Convolver.h"
#include "dsp/dynamics/BrickwallLimiter.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/dynamics/SideChainSelector.h"
#include "dsp/dynamics/SimpleDynamics.h"
#include "dsp/filters/BiquadFilter.h"
#include "dsp/filters/ButterworthFilter.h"
#include "dsp/filters/CombFilter.h"
#include "dsp/filters/FilterParamHelpers.h"
#include "dsp/filters/Gain.h"
#include "dsp/tables/FunctionMTRefCountProxy.h"
#include "dsp/tables/PositionMappers.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/compound/FunctionsOperation.h"
#include "math/functions/ScalarFunctions.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "pluginhost/PluginChainSlot.h"
#include "products/gritbox/FraymaxCore.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace Orvel::PluginsFilters
{

namespace
{

using namespace Audio::DSP;
using namespace Audio::DSP::Filters;
using DataModel::Objects::CCustomPropertyInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::IConstParamInfo;

constexpr int kKindAmpSim = 13;
// Both Butterworth cuts get this limit, so the low and high cut offer the same highest order.
constexpr int kMaxCutOrder = 20;
constexpr int kChainRoom = 24;
// Reserved on each equaliser before BuildEqualiser adds its first stage.
constexpr int kEqualiserRoom = 14;

// Switch tests of the stage bypasses (a test returns true while the stage runs).
bool IsNotUnity(double value)
{
    // Used for the gate and compressor ratios, where 1 leaves the level as it is. The comparison
    // is exact, so 1.01 already keeps the stage running.
    return value != 1.0;
}
bool IsNotZero(double value)
{
    // Used for gains in dB and comb mixes, where 0 means the stage has no effect and can drop out.
    return value != 0.0;
}
bool IsAtLeastOne(double value)
{
    // Used for the cut slopes: anything below 1 takes the filter out.
    return value >= 1.0;
}
int Choice(double value)
{
    return static_cast<int>(std::round(value));
}
bool IsInputTap(double value)
{
    return Choice(value) == 0;
}
bool IsGateTap(double value)
{
    return Choice(value) == 1;
}
bool IsCompTap(double value)
{
    return Choice(value) == 2;
}
bool IsPreampTap(double value)
{
    return Choice(value) == 3;
}
// External is the last item of the "Side Chain" list although its tap comes first in the chain;
// the number follows the list, not the chain.
bool IsExternalTap(double value)
{
    return Choice(value) == 4;
}

// One setup serves the input, makeup, post-core, output and equaliser gains, so a change to the
// range or text here reaches them all.
CGain* MakeGain(int channels)
{
    CGainSettings settings;
    settings.channelCount = channels;
    settings.minGain = -40.0;
    settings.maxGain = 40.0;
    settings.valueTextFormat = "%+.1f";
    return new CGain(settings);
}

// Private outputs are switched on because ExposeMeter maps them by index.
CPeakMeter* MakeMeter(int channels)
{
    CPeakMeterSettings settings;
    settings.channelCount = channels;
    settings.floor = -60.0;
    settings.top = 0.0;
    settings.privateOutputs = true;
    return new CPeakMeter(settings);
}

// "Peak" and "Peak Hold" of each channel of the last child, a meter.
void ExposeMeter(CAggregateFilter& owner, int channels)
{
    // The meter gives each channel four private outputs in a row, and the first two are mapped.
    // For stereo that is 0 and 1, then 4 and 5.
    for (int i = 0; i < channels; ++i)
    {
        owner.MapPrivateOutputParam(4 * i, nullptr);
        owner.MapPrivateOutputParam(4 * i + 1, nullptr);
    }
}

// The meter just added runs only when meters were asked for.
void AddMeter(CAggregateFilter& owner, int channels, bool meters)
{
    // The meter has to be added before the other two calls, which act on the last child. Its
    // outputs are mapped even when `meters` is false, so the numbering of private outputs does not
    // depend on that flag.
    owner.AddFilter(MakeMeter(channels), true);
    ExposeMeter(owner, channels);
    if (!meters)
        owner.EnableBypassManager();
}

CSideChainSelector* MakeTap(int channels)
{
    CSideChainSelectorSettings settings;
    settings.channelCount = channels;
    return new CSideChainSelector(settings);
}

// How a parameter may be locked against presets.
enum class ELock
{
    kOff,     // "locked" metadata, default off
    kOn,      // "locked" metadata, default on
    kNone,    // no "locked" metadata
    kNotSaved // no "locked"; "persistent" off
};

// Builds the metadata in two independent steps, lock or persistence first, slope limit second.
// Metadata(ELock::kOff, 4000.0) thus carries both a "locked" entry that defaults to off and a
// limit of 4000.
CMTSharedMetadata Metadata(ELock lock, double maxSlope = 0.0)
{
    CMTSharedMetadata metadata;
    switch (lock)
    {
    case ELock::kOff:
        metadata.AddLockedParamWithDefault(false);
        break;
    case ELock::kOn:
        metadata.AddLockedParam();
        break;
    case ELock::kNone:
        break;
    case ELock::kNotSaved:
        metadata.AddPersistentParam(false);
        break;
    }
    // Zero, the default, means no slope entry at all rather than a limit of zero.
    if (maxSlope > 0.0)
        metadata.AddMaxSlopeParam(maxSlope);
    return metadata;
}

// Continuous, 20 to 22000 Hz on a log travel, three-digit text.
CParamInfo FrequencyDescription(const char* name, double defaultValue)
{
    // Range and mapper use the same limits and must be changed together.
    return CParamInfo(2, 20.0, 22000.0, defaultValue, name, "Hz", "", NewFrequencyValueText(),
                      new DataModel::Objects::CLogPositionMapper(2, 20.0, 22000.0));
}

// The overall response of an equaliser: gain in dB over frequency.
const DataModel::Objects::CCurveInfo& ResponseDescription()
{
    // One static description serves both equalisers; each gets its own curve slot from it in the
    // constructor.
    static const DataModel::Objects::CCurveInfo info(
        "Input EQ", "", CParamInfo(2, 20.0, 22000.0, 20.0, "Freq", "Hz", ""),
        CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB", ""), nullptr);
    return info;
}

CParamInfo BandwidthDescription(const char* name)
{
    // Three significant digits suit a range that spans three decades.
    auto* text = new CParamValueToText("%.2f", false, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    // The range covers 0.01 to 10 octaves on a log travel, so the default of 1 octave sits two
    // thirds of the way along: two of the three decades lie below it.
    return CParamInfo(2, 0.01, 10.0, 1.0, name, "Oct", "", text,
                      new DataModel::Objects::CLogPositionMapper(2, 0.01, 10.0));
}

// Equaliser-level indices of the parameters the top level publishes.
struct CEqualiserParams
{
    // These are the numbers returned by the equaliser's own publish and map calls, not the columns
    // of the single stages. They address a parameter once the equaliser is a child of the
    // top-level chain.
    int lcFrequency, lcSlope, lsFrequency, lsGain;
    int peak[4][3]; // frequency, bandwidth, gain
    int hsFrequency, hsGain, hcFrequency, hcSlope;
    int comb[2][2]; // frequency, mix
    int irMix, irShift, gain, analysis;
};

// Defaults for P1 to P4, read by the band index in BuildEqualiser.
const double kPeakFrequencies[4] = {250.0, 500.0, 1000.0, 6300.0};

// A filter stage's response in dB is its curve 1; its linear one (curve 0)
// only feeds the equaliser's overall response.
constexpr int kStageResponseDb = 1;

// Shows the dB response of equaliser stage `stage` (the last one added) under
// the stage's own prefix ("LC ", "P1 " ...), so the ten stages' curves keep
// apart once the top level adds "Pre " or "Post ".
void PublishStageResponse(CFilterChain& eq, int stage, const std::string& prefix)
{
    // The stage's description is read-only here, so a local copy takes the prefixed name.
    // MapOutputCurve names no child, which is why `stage` must be the one added last.
    const DataModel::Objects::IConstCurveInfo& own =
        eq.GetChild(stage)->GetOutputCurves().GetAt(kStageResponseDb);
    DataModel::Objects::CCurveInfo copy;
    copy.CopyFrom(own);
    copy.SetName((prefix + own.GetName()).c_str());
    eq.MapOutputCurve(kStageResponseDb, &copy);
}

// Builds one equaliser (as a chain of the equaliser stages) and returns the
// indices of its parameters.
CEqualiserParams BuildEqualiser(CFilterChain& eq, int n, bool meters)
{
    // Each stage follows the same pattern: add it, publish its parameters, pick the one that
    // bypasses it, publish its dB curve. RebuildResponse looks the stages up by constants such as
    // kLowCut and kPeak1, so the order in which they are added here must agree with those
    // constants.
    CEqualiserParams p{};
    const int lowCut = eq.AddFilter(new CButterworthHighPassFilter(n, kMaxCutOrder), true);
    p.lcFrequency = eq.PublishInputParam(0, "LC ");
    p.lcSlope = eq.PublishInputParam(1, "LC ");
    // The slope doubles as the on/off switch, so no separate enable parameter is needed for the
    // cut.
    eq.SetBypassParam(p.lcSlope, IsAtLeastOne);
    PublishStageResponse(eq, lowCut, "LC ");

    const int lowShelf = eq.AddFilter(new CLowShelfFilter(n), true);
    const CParamInfo lsFrequency = FrequencyDescription("LS Frequency", 125.0);
    // The frequency is mapped with a description of its own so that the name, range and default
    // suit this band, while the gain keeps the stage's description and just gets the prefix.
    p.lsFrequency = eq.MapInputParam(lowShelf, 0, &lsFrequency);
    p.lsGain = eq.PublishInputParam(1, "LS ");
    eq.SetBypassParam(p.lsGain, IsNotZero);
    PublishStageResponse(eq, lowShelf, "LS ");

    for (int k = 0; k < 4; ++k)
    {
        // The band number in the name is one higher than k: k = 0 gives "P1 " with a default of
        // 250 Hz.
        const std::string prefix = "P" + std::to_string(k + 1) + " ";
        const int peak = eq.AddFilter(new CPeakFilter(n), true);
        const CParamInfo frequency =
            FrequencyDescription((prefix + "Frequency").c_str(), kPeakFrequencies[k]);
        const CParamInfo bandwidth = BandwidthDescription((prefix + "Bandwidth").c_str());
        p.peak[k][0] = eq.MapInputParam(peak, 0, &frequency);
        p.peak[k][1] = eq.MapInputParam(peak, 1, &bandwidth);
        p.peak[k][2] = eq.PublishInputParam(2, prefix.c_str());
        // A gain of 0 dB bypasses the peak whatever its frequency and bandwidth are.
        eq.SetBypassParam(p.peak[k][2], IsNotZero);
        PublishStageResponse(eq, peak, prefix);
    }

    const int highShelf = eq.AddFilter(new CHighShelfFilter(n), true);
    const CParamInfo hsFrequency = FrequencyDescription("HS Frequency", 2000.0);
    p.hsFrequency = eq.MapInputParam(highShelf, 0, &hsFrequency);
    p.hsGain = eq.PublishInputParam(1, "HS ");
    eq.SetBypassParam(p.hsGain, IsNotZero);
    PublishStageResponse(eq, highShelf, "HS ");

    const int highCut = eq.AddFilter(new CButterworthLowPassFilter(n, kMaxCutOrder), true);
    // Starts from the filter's own frequency description, which keeps its range and text, and
    // replaces just the name and the default.
    CParamInfo hcFrequency(eq.GetChild(highCut)->GetInputParams().GetAt(0));
    hcFrequency.SetName("HC Frequency");
    hcFrequency.SetDefault(22000.0);
    p.hcFrequency = eq.MapInputParam(highCut, 0, &hcFrequency);
    p.hcSlope = eq.PublishInputParam(1, "HC ");
    eq.SetBypassParam(p.hcSlope, IsAtLeastOne);
    PublishStageResponse(eq, highCut, "HC ");

    // Names and default frequencies are parallel arrays: "Comb " starts at 4000 Hz, "Comb2 " at
    // 10000 Hz.
    const char* combNames[2] = {"Comb ", "Comb2 "};
    const double combFrequencies[2] = {4000.0, 10000.0};
    for (int k = 0; k < 2; ++k)
    {
        const int comb = eq.AddFilter(new CCombFilter(n), true);
        const CParamInfo frequency =
            FrequencyDescription((std::string(combNames[k]) + "Frequency").c_str(), combFrequencies[k]);
        p.comb[k][0] = eq.MapInputParam(comb, 0, &frequency);
        p.comb[k][1] = eq.PublishInputParam(1, combNames[k]);
        eq.SetBypassParam(p.comb[k][1], IsNotZero);
        PublishStageResponse(eq, comb, combNames[k]);
    }

    // The impulse response stage has no bypass parameter set, unlike the filters before it. Its
    // properties are published while it is still the last child; mix and shift are mapped with no
    // replacement description.
    const int convolution = eq.AddFilter(new CConvolver(n), true);
    eq.PublishInputProperties();
    p.irMix = eq.MapInputParam(convolution, CConvolver::kMix, nullptr);
    p.irShift = eq.MapInputParam(convolution, CConvolver::kShift, nullptr);

    // The gain follows the filters and the convolution, so the analyser and meter below see the
    // equaliser's finished level.
    eq.AddFilter(MakeGain(n), true);
    p.gain = eq.PublishInputParams();

    CSpectrumAnalyzerSettings analyser;
    analyser.channels = n;
    analyser.minFrequency = 20.0;
    analyser.maxFrequency = 22000.0;
    analyser.floorDb = -120.0;
    // The analyser has its own "Analysis" switch, whose index is returned with the rest so the top
    // level can publish it.
    eq.AddFilter(new CSpectrumAnalyzer(analyser), true);
    p.analysis = eq.AddBypassParam("Analysis", false);
    eq.MapOutputCurve(0, nullptr);

    AddMeter(eq, n, meters);
    return p;
}

// A copy of the equaliser's (or core's) description under `name` with the given metadata.
CParamInfo Renamed(const IConstParamInfo& source, const std::string& name, const CMTSharedMetadata& metadata)
{
    // Name and metadata are set on a copy, so the child's own description stays as it was.
    CParamInfo copy(source);
    copy.SetName(name.c_str());
    copy.SetUserData(&metadata);
    return copy;
}

// Publishes one equaliser's first group of parameters (all but the fourth
// peak, the second comb and the convolution's two).
void PublishEqualiser(CAggregateFilter& chain, const CEqualiserParams& p, const char* prefix, bool post)
{
    // The "Post" equaliser gets slope limits on its shelf, peak and comb frequencies and on its
    // bandwidths; for "Pre" the value 0 makes Metadata leave the limit out. Cut frequencies, gains
    // and comb mix are limited in both.
    const double frequencySlope = post ? 1000000.0 : 0.0;
    const double bandwidthSlope = post ? 250.0 : 0.0;
    // Publishes from the last child of `chain`, so the equaliser must have been added just before
    // and nothing since. The order of the calls below sets the order of the top-level parameters.
    auto publish = [&](int column, double slope)
    {
        const CMTSharedMetadata metadata = Metadata(ELock::kOff, slope);
        chain.PublishInputParam(column, prefix, nullptr, &metadata);
    };
    publish(p.lcFrequency, 1000000.0);
    publish(p.lcSlope, 0.0);
    publish(p.lsFrequency, frequencySlope);
    publish(p.lsGain, 4000.0);
    // Stops after three peaks; the constructor maps the fourth at the end of the parameter list,
    // through MapEqualiserParam.
    for (int k = 0; k < 3; ++k)
    {
        publish(p.peak[k][0], frequencySlope);
        publish(p.peak[k][1], bandwidthSlope);
        publish(p.peak[k][2], 4000.0);
    }
    publish(p.hsFrequency, frequencySlope);
    publish(p.hsGain, 4000.0);
    publish(p.hcFrequency, 1000000.0);
    publish(p.hcSlope, 0.0);
    publish(p.comb[0][0], frequencySlope);
    publish(p.comb[0][1], 10000.0);
    publish(p.gain, 4000.0);
    publish(p.analysis, 0.0);
}

// Maps equaliser parameter `column` of `child` to a new top-level parameter named prefix + its name.
void MapEqualiserParam(CAggregateFilter& chain, int child, int column, const char* prefix, double slope)
{
    // Names the child explicitly, because by the time this is used other filters have been added
    // behind the equaliser and the last child is a different one.
    const IConstParamInfo& source = chain.GetChild(child)->GetInputParams().GetAt(column);
    const CParamInfo copy =
        Renamed(source, std::string(prefix) + source.GetName(), Metadata(ELock::kOff, slope));
    chain.MapInputParam(child, column, &copy);
}

// Does the same for the core, whose parameters keep their names without a prefix.
void MapCoreParam(CAggregateFilter& chain, int column)
{
    const IConstParamInfo& source = chain.GetChild(CFraymax::kCore)->GetInputParams().GetAt(column);
    const CParamInfo copy = Renamed(source, source.GetName(), Metadata(ELock::kOff));
    chain.MapInputParam(CFraymax::kCore, column, &copy);
}

} // namespace

// One static object is shared by every instance.
const IConstFilterProductInfo& CFraymax::ProductInfo()
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Fraymax", "2.0", kBuiltInFilterCopyright,
                                         "The distortion and amp sim plug-in that actually goes to 11",
                                         kKindAmpSim);
    return info;
}

// A channel count of zero or less becomes 1. The children are then sized from m_channels, not from
// the raw argument.
CFraymax::CFraymax(int channels, bool meters) : m_channels(std::max(channels, 1)), m_meters(meters)
{
    const int n = m_channels;
    SetProductInfo(ProductInfo());
    SetProcessInfo(MakeFraymaxProcessInfo(n));
    ReserveOwnParams(kParamCount);

    // Adds a side-chain tap, fixes its input parameter 0 and lets it run while the "Side Chain"
    // choice matches. That parameter is added before the first tap is made. The external tap gets
    // 1, the four taps on the chain's own signal get 0.
    auto tap = [&](double input, CBypassSwitchTest runs)
    {
        AddFilter(MakeTap(n), true);
        SetInputConstant(0, input);
        SetBypassParam(kSideChain, runs);
    };

    // 1-4: input gain, meter, the external and input taps.
    AddFilter(MakeGain(n), true);
    // Default-on locking is kept for the input gain, the output gain and the limiter switch; the
    // other parameters that carry a lock start with it off.
    const CMTSharedMetadata lockedOn = Metadata(ELock::kOn);
    PublishInputParam(0, "In ", nullptr, &lockedOn);
    // The item order must agree with the tap tests: Input is 0, Gate 1, Comp 2, Preamp 3, External
    // 4.
    const CParamInfo sideChain(1, 0.0, 4.0, 0.0, "Side Chain", "", "",
                               new CEnumToText("Input;Gate;Comp;Preamp;External", 0, false));
    CParamInfo sideChainOwn(sideChain);
    const CMTSharedMetadata lockedOff = Metadata(ELock::kOff);
    sideChainOwn.SetUserData(&lockedOff);
    AddOwnInputParam(sideChainOwn);
    AddMeter(*this, n, meters);
    tap(1.0, IsExternalTap);
    tap(0.0, IsInputTap);

    // 5-10: gate, gate tap, compressor, makeup gain, meter, compressor tap.
    CSimpleDynamicsSettings dynamics;
    // The gate and the compressor are built from the same settings.
    dynamics.channelCount = n;
    AddFilter(new CSimpleGate(dynamics), true);
    PublishInputParams("G ", nullptr, &lockedOff);
    SetBypassParam(kGateRatio, IsNotUnity);
    // A tap placed directly behind a stage picks up that stage's output, so moving it would change
    // what the matching "Side Chain" choice listens to.
    tap(0.0, IsGateTap);
    AddFilter(new CSimpleCompressor(dynamics), true);
    PublishInputParams("C ", nullptr, &lockedOff);
    SetBypassParam(kCompRatio, IsNotUnity);
    AddFilter(MakeGain(n), true);
    PublishInputParams("Makeup ", nullptr, &lockedOff);
    // The compressor's meter and tap come after the makeup gain, so both see the level with makeup
    // applied.
    AddMeter(*this, n, meters);
    tap(0.0, IsCompTap);

    // 11-12: "Pre" equaliser and its tap.
    auto* pre = new CFilterChain();
    pre->ReserveOwnParams(kEqualiserRoom);
    // The equaliser is completed before it joins the chain, and its parameters are published
    // afterwards, since PublishEqualiser works on the chain's last child.
    const CEqualiserParams preParams = BuildEqualiser(*pre, n, meters);
    AddFilter(pre, true);
    AddBypassParam("Pre Enable", true, &lockedOff);
    PublishEqualiser(*this, preParams, "Pre ", false);
    PublishPrivateOutputParams("Pre ");
    PublishInputProperties("Pre ");
    // Claims the slot for the overall response ahead of the stages' dB curves. The curve itself is
    // put in by RebuildResponse at the end of the constructor.
    m_responses[0].slot = AddOwnOutputCurve(ResponseDescription());
    PublishOutputCurves("Pre ");
    tap(0.0, IsPreampTap);

    // 13-15: the core, the gain after it and its meter, all switched by "Destruction".
    AddFilter(new CFraymaxCore(n), true);
    AddBypassParam("Destruction", true, &lockedOff);
    // Stops at kMix; the core's three later parameters are mapped at the end of the list.
    for (int i = 0; i <= CFraymaxCore::kMix; ++i)
        PublishInputParam(i, nullptr, nullptr, &lockedOff);
    PublishOutputParams();
    PublishPrivateOutputParams();
    PublishOutputCurves();
    AddFilter(MakeGain(n), true);
    PublishInputParams(nullptr, nullptr, &lockedOff);
    // The gain behind the core reuses the core's switch instead of getting one of its own, so they
    // go in and out together.
    SetBypassParam(kDestruction);
    // Added without AddMeter because this meter follows "Destruction" and not the `meters` flag.
    AddFilter(MakeMeter(n), true);
    ExposeMeter(*this, n);
    SetBypassParam(kDestruction);

    // 16: "Post" equaliser.
    auto* post = new CFilterChain();
    post->ReserveOwnParams(kEqualiserRoom);
    const CEqualiserParams postParams = BuildEqualiser(*post, n, meters);
    AddFilter(post, true);
    AddBypassParam("Post Enable", true, &lockedOff);
    // The last argument selects the extra slope limits of the second equaliser.
    PublishEqualiser(*this, postParams, "Post ", true);
    PublishPrivateOutputParams("Post ");
    PublishInputProperties("Post ");
    m_responses[1].slot = AddOwnOutputCurve(ResponseDescription());
    PublishOutputCurves("Post ");

    // 17-19: output gain, limiter, output meter.
    AddFilter(MakeGain(n), true);
    PublishInputParams("Out ", nullptr, &lockedOn);
    CBrickwallLimiterSettings limiter;
    limiter.channelCount = n;
    limiter.privateOutputs = true;
    AddFilter(new CBrickwallLimiter(limiter), true);
    AddBypassParam("Limiter", true, &lockedOn);
    PublishPrivateOutputParams();
    AddMeter(*this, n, meters);

    // The parameters held back from the equalisers, with the core's last three.
    MapEqualiserParam(*this, kPreEQ, preParams.irMix, "Pre ", 0.0);
    MapEqualiserParam(*this, kPreEQ, preParams.irShift, "Pre ", 0.0);
    MapEqualiserParam(*this, kPostEQ, postParams.irMix, "Post ", 0.0);
    MapEqualiserParam(*this, kPostEQ, postParams.irShift, "Post ", 0.0);
    MapCoreParam(*this, CFraymaxCore::kDriveRange);
    MapEqualiserParam(*this, kPreEQ, preParams.comb[1][0], "Pre ", 0.0);
    MapEqualiserParam(*this, kPreEQ, preParams.comb[1][1], "Pre ", 10000.0);
    MapEqualiserParam(*this, kPostEQ, postParams.comb[1][0], "Post ", 1000000.0);
    MapEqualiserParam(*this, kPostEQ, postParams.comb[1][1], "Post ", 10000.0);
    // k runs over frequency, bandwidth and gain. For "Pre" just the gain gets a limit, as with its
    // first three peaks.
    for (int k = 0; k < 3; ++k)
        MapEqualiserParam(*this, kPreEQ, preParams.peak[3][k], "Pre ", k == 2 ? 4000.0 : 0.0);
    // The same limits that PublishEqualiser gives the other "Post" peaks.
    const double postPeakSlopes[3] = {1000000.0, 250.0, 4000.0};
    for (int k = 0; k < 3; ++k)
        MapEqualiserParam(*this, kPostEQ, postParams.peak[3][k], "Post ", postPeakSlopes[k]);
    MapCoreParam(*this, CFraymaxCore::kDrvDynRedux);
    MapCoreParam(*this, CFraymaxCore::kDrvVolRedux);

    // Adds the last own parameters before the responses are built. Both rebuilds are forced, since
    // the slots need a first curve whether or not a stage reports a change.
    BuildObjects();
    RebuildResponse(0, true);
    RebuildResponse(1, true);
}

// Adds what belongs to the chain itself and not to a child: the equaliser choice, the three tone
// controls and the property through which the plug-in is reached.
void CFraymax::BuildObjects()
{
    AddOwnInputParam(
        CParamInfo(1, 0.0, 2.0, 2.0, "EQ Control", "", "", new CEnumToText("None;Pre EQ;Post EQ", 0, false)));
    const CMTSharedMetadata notSaved = Metadata(ELock::kNotSaved);
    // The three controls must stay next to each other in this order, because LinkToneStack reaches
    // them as kBass + k. They are marked as not persistent.
    for (const char* name : {"BASS", "MID", "TREBLE"})
        AddOwnInputParam(CParamInfo(2, -40.0, 40.0, 0.0, name, "dB", "",
                                    new CParamValueToText("%+.1f", false, "{value}"), nullptr, &notSaved));
    CMTSharedMetadata self;
    self.AddSelfPluginParams();
    // The index is kept so that LinkToneStack can find the property among the input values.
    m_selfProperty = AddOwnInputProperty(CCustomPropertyInfo("Self", "", &self));
}

// The response curves and the link state (m_self and m_linkSent) are not taken over from `other`.
// Just the slots are copied, and the curves are then built anew from this object's own equalisers.
CFraymax::CFraymax(const CFraymax& other)
    : CFilterChain(other), m_channels(other.m_channels), m_meters(other.m_meters),
      m_selfProperty(other.m_selfProperty)
{
    for (int e = 0; e < 2; ++e)
    {
        // The slot must be set first, because RebuildResponse gives up on a negative one.
        m_responses[e].slot = other.m_responses[e].slot;
        RebuildResponse(e, true);
    }
}

// Multiplies the linear responses of one equaliser's stages and converts the product to dB, so two
// stages with factors 2 and 0.5 give 1, or 0 dB. Returns true when a new curve was installed, and
// false when nothing changed or there is no equaliser or slot.
bool CFraymax::RebuildResponse(int equaliser, bool force)
{
    // Pairs a stage's child index with the output curve to multiply in.
    struct CPart
    {
        int stage;
        int curve;
    };
    // The gain, the ten filters (linear responses), then the convolution's spectrum.
    static constexpr CPart kParts[] = {{kEQGain, 0},  {kLowCut, 0}, {kLowShelf, 0}, {kPeak1, 0},
                                       {kPeak2, 0},   {kPeak3, 0},  {kPeak4, 0},    {kHighShelf, 0},
                                       {kHighCut, 0}, {kComb1, 0},  {kComb2, 0},    {kConvolution, 1}};
    constexpr int kPartCount = static_cast<int>(std::size(kParts));
    CResponse& response = m_responses[equaliser];
    const auto* eq = dynamic_cast<const CAggregateFilter*>(GetChild(equaliser == 0 ? kPreEQ : kPostEQ));
    if (eq == nullptr || response.slot < 0)
        return false;
    bool changed = force;
    // Runs through all parts without stopping at the first change, so that each flag is cleared in
    // this pass. One left set would cause a needless rebuild on the next call.
    for (const CPart& part : kParts)
    {
        const IFilter* stage = eq->GetChild(part.stage);
        if (stage == nullptr)
            continue;
        Core::IVector<Core::IDirty>& flags = stage->GetOutputCurvesChanged();
        // The count is tested before the index is used, so a stage with fewer curves is passed
        // over.
        if (part.curve < flags.GetCount() && flags.GetAt(part.curve).IsDirty())
        {
            flags.GetAt(part.curve).Clear();
            changed = true;
        }
    }
    if (!changed)
        return false;

    auto product =
        std::make_unique<Math::TFunctionsOperation<&Math::FunctionsLibrary::Product>>(kPartCount, 1);
    for (int i = 0; i < kPartCount; ++i)
    {
        const IFilter* stage = eq->GetChild(kParts[i].stage);
        if (stage != nullptr && kParts[i].curve < stage->GetOutputCurvesValues().GetCount())
            product->SetFunction(i, stage->GetOutputCurvesValues().GetAt(kParts[i].curve).Clone());
    }
    // Function 0 runs first and function 1 takes its result: the product, then the step to dB. The
    // composition gets a plain pointer to the product, so the product has to live at least as long
    // as the curve.
    auto curve = std::make_unique<Math::CFunctionsComposition>(2, 0);
    curve->SetFunction(0, product.get());
    curve->SetFunction(1, Math::GetToDBFunction());
    SetOwnOutputCurve(response.slot, *curve);
    // The replaced pair is kept for one more rebuild, so a reader still using the previous curve
    // does not lose it at once. Curves are moved before products, which frees each old composition
    // ahead of the product it points to.
    response.oldCurve = std::move(response.curve);
    response.oldProduct = std::move(response.product);
    response.curve = std::move(curve);
    response.product = std::move(product);
    return true;
}

bool CFraymax::UpdateOutputObjects()
{
    // The curves the responses multiply (the stages' linear responses, the
    // gain's and the convolution's spectrum) are not published, so the chain
    // neither reports nor clears their flags: they are read here whatever it
    // reports. The published dB curves keep flags of their own, which the
    // chain has already moved up by now.
    bool changed = CFilterChain::UpdateOutputObjects();
    // RebuildResponse stands on the left of the || so that it runs for both equalisers; the other
    // way round, a change found earlier would skip it and leave flags set.
    for (int e = 0; e < 2; ++e)
        changed = RebuildResponse(e, false) || changed;
    return changed;
}

namespace
{

// An index past the end counts as unchanged. There is no test for negative indices, so the caller
// must rule them out, as LinkToneStack does for m_selfProperty.
bool IsDirtyAt(const Core::IConstVector<Core::IDirty>& flags, int index)
{
    return index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

} // namespace

// Keeps BASS, MID and TREBLE equal to the low shelf, second peak and high shelf gains of the
// equaliser chosen by "EQ Control". Each pair is compared on its own and at most one side of it is
// written.
void CFraymax::LinkToneStack(const IConstFilterProperties& inputs)
{
    const auto& properties = inputs.GetPropertiesValues();
    // The reference to the plug-in is fetched the first time and again when the property is
    // flagged as changed; otherwise the stored one is used.
    if (m_selfProperty >= 0 && m_selfProperty < properties.GetCount() &&
        (!m_self || IsDirtyAt(inputs.GetChanged(kInputProperties), m_selfProperty)))
        m_self = &properties.GetAt(m_selfProperty);
    if (!m_self)
        return;
    // The property yields a const interface, but setting a parameter needs the processor of a
    // mutable plug-in. Without a plug-in there is nothing to write to and the link does nothing.
    auto* plugin = const_cast<Audio::Plugin::IAudioPlugin*>(static_cast<const Audio::Plugin::IAudioPlugin*>(
        m_self->GetConstItem().GetConstInterface(Audio::PluginHost::kAudioPluginInterfaceId)));
    if (plugin == nullptr)
        return;
    const Core::IConstValueVector<double>& values = inputs.GetParamsValues();
    // One count check up front covers the parameter reads below.
    if (values.GetCount() < kParamCount)
        return;
    // Rounded to the nearest item; "None" (0) leaves the controls and the equalisers unlinked.
    const long choice = std::lround(values.GetAt(kEQControl));
    if (choice != 1 && choice != 2)
        return;
    // The row is the choice minus 1, the column follows BASS, MID, TREBLE.
    static constexpr int kLinkedGains[2][3] = {{kPreLSGain, kPreP2Gain, kPreHSGain},
                                               {kPostLSGain, kPostP2Gain, kPostHSGain}};
    const Core::IConstVector<Core::IDirty>& changed = inputs.GetChanged(kInputParams);
    const bool choiceChanged = IsDirtyAt(changed, kEQControl);
    Audio::Plugin::IAudioProcessor& processor = *plugin->GetAudioProcessor();
    // When the choice itself changes, the controls take over the gains of the newly chosen
    // equaliser, so switching does not alter its sound. Otherwise the side that somebody else
    // changed is copied to its partner, and the equaliser gain wins if both did.
    for (int k = 0; k < 3; ++k)
    {
        const int control = kBass + k;
        const int gain = kLinkedGains[choice - 1][k];
        int from = -1;
        int to = -1;
        if (choiceChanged || IsChangedByOthers(changed, values, gain))
            from = gain, to = control;
        else if (IsChangedByOthers(changed, values, control))
            from = control, to = gain;
        // An equal value is not sent back, so the pair settles after one round.
        if (from >= 0 && values.GetAt(to) != values.GetAt(from))
        {
            // Noted before the write so the link can recognise its own change when it comes back.
            // If BASS moves to 6, the shelf gain is recorded and set to 6; when that gain is later
            // flagged with the value 6, it is ignored.
            m_linkSent[static_cast<std::size_t>(to)] = values.GetAt(from);
            processor.SetParamValue(to + 1, values.GetAt(from)); // the plug-in puts "Bypass" first
        }
    }
}

// Tells a change made by the link itself from one made elsewhere. It also updates the record of
// sent values, so it is more than a query and the order of the calls matters.
bool CFraymax::IsChangedByOthers(const Core::IConstVector<Core::IDirty>& changed,
                                 const Core::IConstValueVector<double>& values, int param)
{
    if (!IsDirtyAt(changed, param))
        return false;
    // Held by reference because it is reset below. NaN equals no number, so after an outside
    // change the next one counts too: if the link sent 6 and the user goes to 4 and back to 6, the
    // return to 6 is still passed on.
    double& sent = m_linkSent[static_cast<std::size_t>(param)];
    if (values.GetAt(param) == sent)
        return false;
    // Someone else wrote since: the link's last value is no longer the one to recognise.
    sent = std::numeric_limits<double>::quiet_NaN();
    return true;
}

// Handles parameter changes that arrive with a block. A block without variations, or without start
// or end values, is accepted and that part skipped.
void CFraymax::LinkBlock(const CAudioBlock& block)
{
    if (block.variations == nullptr)
        return;
    if (const IConstFilterProperties* start = block.variations->GetStartValues())
        LinkToneStack(*start);
    // The end values come second, so the link finishes on the block's latest state.
    if (const IConstFilterProperties* end = block.variations->GetEndValues())
        LinkToneStack(*end);
}

// The link reads the new values first, then the base class applies them to the chain.
void CFraymax::UpdateInputs(const IConstFilterProperties& inputs)
{
    LinkToneStack(inputs);
    CFilterChain::UpdateInputs(inputs);
}

void CFraymax::Process(CAudioBlock& block)
{
    LinkBlock(block);
    CFilterChain::Process(block);
}

// Links here as well, so the tone controls keep following the equaliser while the input is silent.
bool CFraymax::ProcessSilentInput(CAudioBlock& block)
{
    LinkBlock(block);
    return CFilterChain::ProcessSilentInput(block);
}

// Goes by child index, so these constants must agree with the order in which the constructor adds
// the taps.
bool CFraymax::IsSideChainTap(int child) const
{
    return child == kTapExternal || child == kTapInput || child == kTapGate || child == kTapComp ||
           child == kTapPreamp;
}

// Sets the channel widths child by child. The taps carry the side chain next to the main signal
// and need room for twice the outputs: stereo in and out gives max(2, 4) = 4 channels.
void CFraymax::PrepareChildInitConfig(CFilterInitConfig& config, int child)
{
    const IIOConfiguration& current = GetCurrentIOConfiguration();
    // A negative count in the config means it is not set, and the current configuration supplies
    // it.
    const int inputs = config.inputChannels >= 0 ? config.inputChannels : current.GetInputs().GetCount();
    const int outputs = config.outputChannels >= 0 ? config.outputChannels : current.GetOutputs().GetCount();
    const int withSideChain = std::max(inputs, 2 * outputs);
    if (IsSideChainTap(child))
    {
        config.inputChannels = withSideChain;
        config.outputChannels = withSideChain;
    }
    else if (child == kCore)
        config.inputChannels = withSideChain;
    else
    {
        const auto& buses = current.GetInputBuses();
        // The remaining children are held to the main bus: with 4 inputs of which 2 belong to the
        // main bus, they get 2. Without buses the full input count is used.
        const int mainBus = buses.GetCount() > 0 ? buses.GetAt(0).GetChannelCount() : inputs;
        config.inputChannels = std::min(inputs, mainBus);
    }
    CFilterChain::PrepareChildInitConfig(config, child);
}

// Must give the same width that PrepareChildInitConfig sets for the taps, hence the same formula;
// the other children are left to the base class.
int CFraymax::GetChildOutputCount(int child) const
{
    if (IsSideChainTap(child))
        return std::max(GetInputChannels(), 2 * GetOutputChannels());
    return CFilterChain::GetChildOutputCount(child);
}

} // namespace Orvel::PluginsFilters
