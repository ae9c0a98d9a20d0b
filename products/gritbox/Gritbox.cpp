/*
 * Builds a guitar amplifier chain in its constructor and bends one reverb control into two reverb
 * inputs. The base chain scales "Reverb" to an amount from 0 to 1 on both "Wet" and "Length";
 * MapChildInputs then replaces the two with curved values, and MapChildVariations replaces their
 * ramps inside a block. Those ramps need the block's sample count, which both processing entry
 * points store before they hand the block to the base. The reverb's child index, saved during
 * construction, tells the overrides which stage to alter.
 */
#include "products/gritbox/Gritbox.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/ProcessInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/convolution/Convolver.h"
#include "dsp/dynamics/PeakMeter.h"
#include "dsp/filters/Gain.h"
#include "dsp/reverb/FDNReverb.h"
#include "products/gritbox/GritboxCore.h"
#include "products/gritbox/SimpleMonoToStereoFilter.h"

#include <algorithm>
#include <cmath>

namespace Orvel::PluginsFilters
{

namespace
{

using namespace Audio::DSP;
using namespace Audio::DSP::Filters;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

// Inputs of the reverb stage.
enum EReverbInput
{
    kReverbLength = 2,
    kReverbReflectivity = 3,
    kReverbHighCut = 5,
    kReverbWet = 7,
    kReverbSpillover = 8
};

// The reverb runs while "Reverb" is not exactly 0.
bool IsNonZeroValue(double value)
{
    return value != 0.0;
}

CPeakMeter* MakeMeter()
{
    CPeakMeterSettings settings;
    settings.channelCount = 2;
    settings.floor = -60.0;
    settings.top = 0.0;
    settings.privateOutputs = true;
    return new CPeakMeter(settings);
}

// Peak and peak hold of channels 1 and 2 of the meter just added.
void ExposeMeter(CAggregateFilter& chain)
{
    for (int column : {0, 1, 4, 5})
        chain.MapPrivateOutputParam(column, nullptr);
}

} // namespace

double ReverbWetPercent(double amount)
{
    // The two pieces meet at x = 0.2, so the wet level has no jump: amount 0.01 gives x = 0.1 and
    // 20 %, 0.04 gives 40 % from either branch, and 1 gives 40 + 75 * 0.8 = 100 %.
    const double x = std::sqrt(std::max(amount, 0.0));
    return x < 0.2 ? 200.0 * x : 40.0 + 75.0 * (x - 0.2);
}

double ReverbLengthSeconds(double amount)
{
    return 1.0 + 3.2 * std::max(amount, 0.0);
}

const IConstFilterProductInfo& CGritbox::ProductInfo()
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Gritbox", "1.0", kBuiltInFilterCopyright,
                                         nullptr, kCategoryNotSpecified);
    return info;
}

const IProcessInfo& CGritbox::ProcessInfo()
{
    static const CIOConfiguration mono(1, 1, "Mono");
    static const CIOConfiguration stereo(2, 2, "Stereo");
    static const CIOConfiguration monoToStereo(1, 2, "Mono > Stereo");
    static const CProcessInfo info = []
    {
        // The order has to follow EConfiguration, because the default is passed as an index into
        // this array.
        const CIOConfiguration configurations[3] = {mono, stereo, monoToStereo};
        return CProcessInfo(3, configurations, kMonoToStereoConfiguration);
    }();
    return info;
}

// Calls that name no child act on the stage added last, so each adapter or publishing call must
// stay between its own AddFilter and the next. The order of the AddFilter calls is the signal path
// and has to match EStage.
CGritbox::CGritbox()
{
    SetProductInfo(ProductInfo());
    SetProcessInfo(ProcessInfo());

    // Input gain, kept where it is when a preset loads unless the user unlocks it.
    {
        CMTSharedMetadata locked;
        locked.AddLockedParam();
        CGainSettings gain;
        gain.channelCount = 2;
        gain.minGain = -20.0;
        gain.maxGain = 20.0;
        gain.valueTextFormat = "%+.1f";
        AddFilter(new CGain(gain), true);
        PublishInputParams(nullptr, nullptr, &locked);
        SetChildInitAdapter(&GetInputIOAudioInitConfig());
    }

    AddFilter(MakeMeter(), true);
    ExposeMeter(*this);
    SetChildInitAdapter(&GetInputIOAudioInitConfig());

    AddFilter(new CGritboxCore(), true);
    PublishAll();
    SetChildInitAdapter(&GetInputIOAudioInitConfig());

    // No adapter here: under "Mono > Stereo" this stage takes 1 channel and gives 2, while either
    // adapter would ask for the same count on both sides.
    AddFilter(new CSimpleMonoToStereoFilter(), true);

    const int cabinet = AddFilter(new CConvolver(2), true);
    MapInputProperty(cabinet, 0, nullptr);
    SetChildInitAdapter(&GetOutputIOAudioInitConfig());

    m_reverbStage = AddFilter(new CSimpleFDNReverb(2), true);
    SetInputConstant(kReverbReflectivity, 50.0);
    SetInputConstant(kReverbSpillover, 1.0);
    SetInputConstant(kReverbHighCut, 6000.0);
    m_reverbParam = AddOwnInputParam(
        CParamInfo(2, 0.0, 100.0, 0.0, "Reverb", "%", "", new CParamValueToText("%.0f", false, "{value}")));
    // One control feeds two inputs with the same factor, so 25 % reaches both as 0.25;
    // MapChildInputs relies on this when it reads the amount from "Wet" alone.
    MapInput(kReverbWet, m_reverbParam, 0.01, 0.0);
    MapInput(kReverbLength, m_reverbParam, 0.01, 0.0);
    SetBypassParam(m_reverbParam, IsNonZeroValue);
    SetChildInitAdapter(&GetOutputIOAudioInitConfig());

    AddFilter(MakeMeter(), true);
    ExposeMeter(*this);
    SetChildInitAdapter(&GetOutputIOAudioInitConfig());
}

void CGritbox::Process(CAudioBlock& block)
{
    m_blockSamples = block.sampleCount;
    CFilterChain::Process(block);
}

bool CGritbox::ProcessSilentInput(CAudioBlock& block)
{
    m_blockSamples = block.sampleCount;
    return CFilterChain::ProcessSilentInput(block);
}

bool CGritbox::MapChildInputs(int child, const IConstFilterProperties& source, CFilterProperties& destination)
{
    const bool changed = CFilterChain::MapChildInputs(child, source, destination);
    if (child == m_reverbStage && destination.GetParamsValues().GetCount() > kReverbWet)
    {
        Core::IValueVector<double>& values = destination.GetParamsValues();
        // Read before "Wet" is overwritten, since both results come from it: 0.25 becomes 62.5 %
        // and 1.8 s.
        const double amount = values.GetAt(kReverbWet);
        values.SetAt(kReverbWet, ReverbWetPercent(amount));
        values.SetAt(kReverbLength, ReverbLengthSeconds(amount));
    }
    return changed;
}

bool CGritbox::MapChildVariations(int child, const IConstFilterPropertiesVariations& source,
                                  CFilterPropertiesVariations& destination)
{
    const bool any = CFilterChain::MapChildVariations(child, source, destination);
    if (child != m_reverbStage)
        return any;
    auto& orders = destination.GetVariationsOf(kInputParams).GetVector();
    if (orders.GetCount() == 0)
        return any;
    // The curve is not linear, so the base's scaled increments would not end
    // on the curved end values: one straight line from start to end instead.
    const double samples = m_blockSamples > 0 ? m_blockSamples : 1;
    // The slopes below are plain differences of these records, so both must already hold curved
    // values.
    const Core::IConstValueVector<double>& start = destination.GetStartRecord().GetParamsValues();
    const Core::IConstValueVector<double>& end = destination.GetEndRecord().GetParamsValues();
    for (int k = 0; k < orders.GetCount(); ++k)
    {
        CDynamicParamsValues& increments = orders[k];
        if (increments.GetCount() <= kReverbWet)
            continue;
        // Going from 4 % to 25 % moves "Wet" from 40 to 62.5; over 450 samples the first order
        // adds 0.05 per sample. Higher orders are zeroed because they would bend the line away
        // from the end value.
        for (int input : {kReverbWet, kReverbLength})
            increments.SetAt(input, k == 0 ? (end.GetAt(input) - start.GetAt(input)) / samples : 0.0);
    }
    return any;
}

} // namespace Orvel::PluginsFilters
