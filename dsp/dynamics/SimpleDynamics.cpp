#include "dsp/dynamics/SimpleDynamics.h"

// The lane helpers take and return four-double vectors by value; they are
// always inlined into the AVX2 form, so no call passes them across the plain
// ABI, about which GCC would warn.
#pragma GCC diagnostic ignored "-Wpsabi"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/NumericCast.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/dynamics/LinkedGainRuns.h"
#include "dsp/runtime/CpuFeatures.h"
#include "dsp/runtime/LanePower.h"
#include "dsp/tables/PositionMappers.h"
#include "dsp/tables/RatioToText.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ScalarFunctions.h"

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CFunctionPositionMapper;
using DataModel::Objects::CLinearPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CRatioToText;
using Math::FunctionsLibrary::FromdB;

CParamValueToText* OneDecimal()
{
    return new CParamValueToText("%.1f", false, "{value}");
}

// Times travel mostly over their short end.
CFunctionPositionMapper* TimeMapper()
{
    return new CFunctionPositionMapper(2, 0.0, 1000.0, Math::GetNormExp3Function()->Clone(),
                                       Math::GetNormLog3Function()->Clone());
}

void AddTimes(CParamInfoList& list)
{
    list.GetVector()[2].CopyFrom(CParamInfo(2, 0.0, 1000.0, 10.0, "Attack", "ms", nullptr, OneDecimal(), TimeMapper()));
    list.GetVector()[3].CopyFrom(
        CParamInfo(2, 0.0, 1000.0, 400.0, "Release", "ms", nullptr, OneDecimal(), TimeMapper()));
}

const CParamInfoList& GateInputs()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(4, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, -80.0, 0.0, -60.0, "Threshold", "dB", nullptr, OneDecimal()));
        list.GetVector()[1].CopyFrom(
            CParamInfo(2, 1.0, 30.0, 1.0, "Ratio", nullptr, nullptr, new CRatioToText("%.1f", false)));
        AddTimes(list);
        return list;
    }();
    return params;
}

const CParamInfoList& CompressorInputs()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(4, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, -60.0, 0.0, 0.0, "Threshold", "dB", nullptr, OneDecimal()));
        // The knob runs from 1:1 at its start to oo:1 at its end.
        list.GetVector()[1].CopyFrom(CParamInfo(2, 0.0, 1.0, 1.0, "Ratio", nullptr, nullptr,
                                                new CRatioToText("%.2f", true), new CLinearPositionMapper(2, 1.0, 0.0)));
        AddTimes(list);
        return list;
    }();
    return params;
}

const CParamInfoList& GainReductionOutput()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(1, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, -60.0, 0.0, 0.0, "GR", "dB"));
        return list;
    }();
    return params;
}

} // namespace

double SGateLaw::Gain(double a, double t, double e)
{
    return a >= t ? 1.0 : std::pow(a / t, e);
}

void SGateLaw::Gains(const double* levels, double* gains, int count, double t, double e)
{
    for (int k = 0; k < count; ++k)
        gains[k] = Gain(levels[k], t, e);
}

namespace
{

// Where the lane power stands in for std::pow (see SCompressorLaw).
constexpr double kLanePowerLow = 1e-30;
constexpr double kLanePowerHigh = 1e30;
constexpr double kLanePowerExponent = 200.0;

// The compressor's gains two (SSE2) or four (AVX2) levels at a time, each
// lane with the operations of SCompressorLaw::Gain.
template <class V>
[[gnu::always_inline]] inline void CompressorGainsBody(const double* levels, double* gains, int count, double t,
                                                       double e)
{
    using namespace Algorithm::Lanes;
    constexpr int lanes = sizeof(V) / sizeof(double);
    const int whole = count - count % lanes;
    for (int k = 0; k < whole; k += lanes)
    {
        V a;
        std::memcpy(&a, levels + k, sizeof(V));
        const V q = a / Splat<V>(t);
        const V y = Splat<V>(e) * Log2(q);
        const auto above = a > Splat<V>(t);
        const auto inRange = (q > Splat<V>(kLanePowerLow)) & (q < Splat<V>(kLanePowerHigh)) &
                             (y > Splat<V>(-kLanePowerExponent)) & (y < Splat<V>(kLanePowerExponent));
        const V g = above ? Exp2(y) : Splat<V>(1.0);
        std::memcpy(gains + k, &g, sizeof(V));
        const auto outside = above & ~inRange;
        for (int l = 0; l < lanes; ++l)
            if (outside[l] != 0)
                gains[k + l] = std::pow(q[l], e);
    }
    for (int k = whole; k < count; ++k)
        gains[k] = SCompressorLaw::Gain(levels[k], t, e);
}

void CompressorGainsPlain(const double* levels, double* gains, int count, double t, double e)
{
    CompressorGainsBody<Algorithm::Lanes::V2d>(levels, gains, count, t, e);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void CompressorGainsAvx2(const double* levels, double* gains, int count, double t,
                                                         double e)
{
    CompressorGainsBody<Algorithm::Lanes::V4d>(levels, gains, count, t, e);
}
#endif

} // namespace

double SCompressorLaw::Gain(double a, double t, double e)
{
    if (!(a > t))
        return 1.0;
    const double q = a / t;
    const double y = e * Algorithm::Lanes::Log2(q);
    const bool inRange = q > kLanePowerLow && q < kLanePowerHigh && y > -kLanePowerExponent && y < kLanePowerExponent;
    return inRange ? Algorithm::Lanes::Exp2(y) : std::pow(q, e);
}

void SCompressorLaw::Gains(const double* levels, double* gains, int count, double t, double e)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorHasAvx2())
    {
        CompressorGainsAvx2(levels, gains, count, t, e);
        return;
    }
#endif
    CompressorGainsPlain(levels, gains, count, t, e);
}

// TSimpleDynamicsFilter ------------------------------------------------------------

template <class Law>
TSimpleDynamicsFilter<Law>::TSimpleDynamicsFilter(const CSimpleDynamicsSettings& settings)
    : m_frames(settings.channelCount, settings.channelCount, 0),
      m_processInfo(MakeSymmetricProcessInfo(settings.channelCount)), m_detector(settings.channelCount)
{
    SetPrivateOutputParams(GainReductionOutput());
}

template <class Law>
void TSimpleDynamicsFilter<Law>::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() < 4)
        return;
    SOrder& current = m_state[0];
    current.thresholdFactor = FromdB(values.GetAt(0));
    current.ratio = values.GetAt(1);
    current.attack = values.GetAt(2) * rate * 0.001;
    current.release = values.GetAt(3) * rate * 0.001;
    ApplyOrderZero();
    SetTailSize(Core::SaturatingCast<std::int32_t>(4.0 * m_detector.releaseLength));
}

template <class Law>
void TSimpleDynamicsFilter<Law>::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    m_detector.SetChannelCount(std::max(inputs, outputs));
}

template <class Law>
void TSimpleDynamicsFilter<Law>::OnResetState()
{
    m_detector.ClearLevels();
    m_detector.gain = 1.0;
}

template <class Law>
bool TSimpleDynamicsFilter<Law>::UpdateOutputValues()
{
    const double gain = m_detector.gain;
    double reduction = 0.0;
    if (m_detector.power != 0.0)
        reduction = gain > 0.0 ? std::min(0.0, std::max(20.0 * std::log10(gain), -60.0)) : -60.0;
    if (reduction == m_outputValues.GetAt(0))
        return false;
    m_outputValues.SetAt(0, reduction);
    return true;
}

template <class Law>
void TSimpleDynamicsFilter<Law>::ProcessBlock(CAudioBlock& block)
{
    m_orders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

template <class Law>
void TSimpleDynamicsFilter<Law>::ProcessFrame(double* frame)
{
    const double a = m_detector.ProcessFrame(frame);
    const double gain = Law::Gain(a, m_detector.threshold, m_detector.power);
    m_detector.gain = gain;
    for (int c = 0, n = m_detector.GetChannelCount(); c < n; ++c)
        frame[c] = Algorithm::FlushTiny(frame[c] * gain);
}

template <class Law>
void TSimpleDynamicsFilter<Law>::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    const double threshold = m_detector.threshold;
    const double exponent = m_detector.power;
    m_detector.gain = ProcessLinkedGainRuns(m_detector, runs, channels, count, m_detector.gain,
                                            [=](const double* levels, double* gains, int n)
                                            { Law::Gains(levels, gains, n, threshold, exponent); });
}

template <class Law>
void TSimpleDynamicsFilter<Law>::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    const double rate = GetSampleRate();
    m_orders = std::min(orders.GetCount(), kMaxOrders);
    for (int k = 0; k < m_orders; ++k)
    {
        const Core::IConstValueVector<double>& order = orders.GetAt(k);
        SOrder& step = m_state[1 + k];
        step.thresholdFactor = FromdB(GetValueOrZero(order, 0));
        step.ratio = GetValueOrZero(order, 1);
        step.attack = GetValueOrZero(order, 2) * rate * 0.001;
        step.release = GetValueOrZero(order, 3) * rate * 0.001;
    }
}

template <class Law>
void TSimpleDynamicsFilter<Law>::AdvanceVariations()
{
    for (int j = m_orders - 1; j >= 0; --j)
    {
        SOrder& value = m_state[j];
        const SOrder& step = m_state[j + 1];
        value.thresholdFactor *= step.thresholdFactor;
        value.ratio += step.ratio;
        value.attack += step.attack;
        value.release += step.release;
    }
}

template <class Law>
void TSimpleDynamicsFilter<Law>::UpdateControlValues()
{
    ApplyOrderZero();
}

template <class Law>
void TSimpleDynamicsFilter<Law>::ApplyOrderZero()
{
    const SOrder& current = m_state[0];
    m_detector.SetTimes(current.attack, 0, current.release);
    m_detector.threshold = current.thresholdFactor;
    m_detector.power = current.ratio - 1.0;
}

template class TSimpleDynamicsFilter<SGateLaw>;
template class TSimpleDynamicsFilter<SCompressorLaw>;

// CSimpleGate, CSimpleCompressor -----------------------------------------------------

CSimpleGate::CSimpleGate(const CSimpleDynamicsSettings& settings) : TSimpleDynamicsFilter<SGateLaw>(settings)
{
    SetInputParams(GateInputs());
}

IFilter* CSimpleGate::Clone() const
{
    return new CSimpleGate(*this);
}

const IConstFilterProductInfo& CSimpleGate::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Gate", "1.0", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

CSimpleCompressor::CSimpleCompressor(const CSimpleDynamicsSettings& settings)
    : TSimpleDynamicsFilter<SCompressorLaw>(settings)
{
    SetInputParams(CompressorInputs());
}

IFilter* CSimpleCompressor::Clone() const
{
    return new CSimpleCompressor(*this);
}

const IConstFilterProductInfo& CSimpleCompressor::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Compressor", "1.0", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

} // namespace Orvel::Audio::DSP::Filters
