#include "dsp/dynamics/SimpleDynamics.h"

#include <algorithm>
#include <cmath>

#include "core/base/NumericCast.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/dynamics/LinkedGainRuns.h"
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

double SCompressorLaw::Gain(double a, double t, double e)
{
    return a > t ? std::pow(a / t, e) : 1.0;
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
                                            [=](double a) { return Law::Gain(a, threshold, exponent); });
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
