/*
 * Scales audio channels by one linear factor held in m_gain[0] and reports that factor as a flat
 * curve. A parameter change converts decibels into the factor; ProcessBlock then takes the unity
 * copy or passes the filter itself to m_frames as callback target. A ramp loads its per-sample
 * factors through SetVariationSteps, and AdvanceVariations multiplies them into the same
 * m_gain[0], so it also moves the value UpdateOutputObjects publishes.
 */
#include "dsp/filters/Gain.h"

#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/AudioStreamFunctions.h"
#include "dsp/runtime/CpuFeatures.h"
#include "math/functions/FunctionsLibrary.h"

#include <algorithm>
#include <cstdint>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using Math::FunctionsLibrary::FromdB;

// Shared by every instance; built on first construction, kept until exit.
const CCurveInfoList& GainCurveDescriptions()
{
    static const CCurveInfoList curves = []
    {
        const CParamInfo frequency(2, 20.0, 22000.0, 20.0, "Frequency", "Hz");
        const CParamInfo gain(2, FromdB(-40.0), FromdB(40.0), FromdB(0.0), "Gain", "dB");
        const CParamInfo phase(2, 0.0, 1.0, 0.0, "Phase", "");
        CCurveInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(
            CCurveInfo("Frequency Response (Gain)", nullptr, frequency, gain, nullptr));
        list.GetVector()[1].CopyFrom(
            CCurveInfo("Frequency Response (Phase)", nullptr, frequency, phase, nullptr));
        return list;
    }();
    return curves;
}

} // namespace

void PassBlockAtUnity(CAudioBlock& block)
{
    if (block.outputs == nullptr)
        return;
    if (block.inputs != nullptr)
        CopyAudioStreams(*block.inputs, *block.outputs, block.sampleCount);
    else
        ClearAudioStreams(*block.outputs, block.sampleCount);
}

CGain::CGain(const CGainSettings& settings)
    : m_frames(settings.channelCount, settings.channelCount, 0),
      m_processInfo(MakeSymmetricProcessInfo(settings.channelCount))
{
    // std::clamp requires a low bound no greater than the high one, so the inner max lifts a
    // smaller maxGain to minGain. A range of 6 to 12 dB defaults to 6, and -60 to -10 defaults to
    // -10.
    const double defaultGain =
        std::clamp(0.0, settings.minGain, std::max(settings.minGain, settings.maxGain));
    auto& params = InputParams().GetVector();
    params.SetCount(1, true);
    params[0].CopyFrom(
        CParamInfo(2, settings.minGain, settings.maxGain, defaultGain, "Gain", "dB", nullptr,
                   new DataModel::Objects::CParamValueToText(settings.valueTextFormat, false, "{value}")));
    SetOutputCurves(GainCurveDescriptions());
    m_curveValues.GetVector()[0] = &m_gainResponse;
    m_curveValues.GetVector()[1] = &m_phaseResponse;
    m_curvesChanged.GetVector().SetCount(2, true);
}

// m_curveValues stores addresses of this object's own response members. Copying it would leave the
// clone publishing the source's curves, so the initializers omit it and the body points it at the
// new members.
CGain::CGain(const CGain& other)
    : CBaseCoreDSPFilter(other), m_frames(other.m_frames), m_orders(other.m_orders),
      m_gainResponse(other.m_gainResponse), m_processInfo(other.m_processInfo)
{
    std::copy(std::begin(other.m_gain), std::end(other.m_gain), std::begin(m_gain));
    m_curveValues.GetVector()[0] = &m_gainResponse;
    m_curveValues.GetVector()[1] = &m_phaseResponse;
    m_curvesChanged.GetVector().SetCount(2, true);
}

IFilter* CGain::Clone() const
{
    return new CGain(*this);
}

const IConstFilterProductInfo& CGain::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Gain", "2.0", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

void CGain::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    // Only the current gain changes here; the ramp factors behind it stay as they are.
    if (GetSampleRate() != 0.0 && values.GetCount() == 1)
        m_gain[0] = static_cast<float>(FromdB(values.GetAt(0)));
}

void CGain::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    m_frames.Resize(GetInputChannelCount(), GetOutputChannelCount());
}

void CGain::ProcessBlock(CAudioBlock& block)
{
    // The gain test alone is not enough: a ramp may start at exactly 1 and then move away, so a
    // block with variations never takes the copy.
    if (block.variations == nullptr && m_gain[0] == 1.0f)
    {
        PassBlockAtUnity(block);
        return;
    }
    // Drops the order count of an earlier ramp, so that its leftover factors cannot advance the
    // gain in this block.
    m_orders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

void CGain::ProcessFrame(float* frame)
{
    const float gain = m_gain[0];
    for (int c = 0, n = m_frames.GetOutputCount(); c < n; ++c)
        frame[c] = Detail::FlushToZero(frame[c] * gain);
}

// A gain is pure memory traffic, so the common layout (separate buffers of
// unit stride) gets an AVX2 form as well, picked once at first use. A plain
// function pointer rather than an ifunc: an ifunc resolver runs before the
// sanitizers' runtimes are ready and crashes ThreadSanitizer builds.
namespace
{

using ScaleRunFunction = void (*)(const float* __restrict, float* __restrict, int, float);

// Forced inlining compiles the loop inside each caller under that caller's target, which is what
// lets the AVX2 wrapper vectorize it with AVX2. The __restrict pointers require that input and
// output do not overlap.
inline __attribute__((always_inline)) void ScaleLoop(const float* __restrict in, float* __restrict out,
                                                     int count, float gain)
{
    for (int k = 0; k < count; ++k)
        out[k] = Detail::FlushToZero(in[k] * gain);
}

void ScaleRunPlain(const float* __restrict in, float* __restrict out, int count, float gain)
{
    ScaleLoop(in, out, count, gain);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void ScaleRunAvx2(const float* __restrict in, float* __restrict out,
                                                  int count, float gain)
{
    ScaleLoop(in, out, count, gain);
}
#endif

ScaleRunFunction ChooseScaleRun()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorHasAvx2())
        return &ScaleRunAvx2;
#endif
    return &ScaleRunPlain;
}

void ScaleRun(const float* __restrict in, float* __restrict out, int count, float gain)
{
    static const ScaleRunFunction run = ChooseScaleRun();
    run(in, out, count, gain);
}

} // namespace

void CGain::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    // The frame path's flush of the product and the writer's flush are one
    // and the same, so the run flushes once.
    const float gain = m_gain[0];
    for (int c = 0; c < channels; ++c)
    {
        const CChannelRun& run = runs[c];
        // ScaleRun indexes consecutive samples and promises the compiler separate buffers, so
        // in-place or strided runs must go through MapChannelRun.
        if (run.inputStride == 1 && run.outputStride == 1 && Detail::Disjoint(run.input, run.output, count))
            ScaleRun(run.input, run.output, count, gain);
        else
            MapChannelRun<float>(run, count, [gain](float x) { return x * gain; });
    }
}

void CGain::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    // The cap keeps the index 1 + k within m_gain, whose last slot is kMaxOrders.
    m_orders = std::min(orders.GetCount(), kMaxOrders);
    for (int k = 0; k < m_orders; ++k)
    {
        const Core::IConstValueVector<double>& order = orders.GetAt(k);
        // Steps arrive in dB; adding decibels equals multiplying linear gains, so each becomes a
        // factor. A missing value counts as 0 dB, a factor of 1.
        const double step = GetValueOrZero(order, 0);
        m_gain[1 + k] = static_cast<float>(FromdB(step));
    }
}

void CGain::AdvanceVariations()
{
    // Runs from the highest order down, so each lower order uses the factor just updated above it.
    // With two orders and m_gain starting 1, 2, 3, slot 1 becomes 6 and then slot 0 becomes 6;
    // ascending order would give 2. The highest factor stays constant.
    for (int j = m_orders - 1; j >= 0; --j)
        m_gain[j] *= m_gain[j + 1];
}

bool CGain::UpdateOutputObjects()
{
    const double gain = m_gain[0];
    // Compared before the value is overwritten, so the curve is marked dirty only on a real
    // change.
    const bool changed = m_gainResponse.GetValue() != gain;
    if (changed)
    {
        m_gainResponse.SetValue(gain);
        m_curvesChanged.GetAt(0).SetDirty();
    }
    m_phaseResponse.SetValue(0.0);
    return changed;
}

} // namespace Orvel::Audio::DSP::Filters
