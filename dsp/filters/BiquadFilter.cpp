#include "dsp/filters/BiquadFilter.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/filters/FilterParamHelpers.h"
#include "dsp/filters/FiltersCascade.h"
#include "dsp/runtime/ChannelPairs.h"
#include "dsp/runtime/FlushTiny.h"
#include "dsp/tables/PositionMappers.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ScalarFunctions.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using Math::FunctionsLibrary::FromdB;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kShelfSlopeTerm = 0.7071067811865476;

double LimitAngle(double omega)
{
    return Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(omega);
}

const CCurveInfoList& BiquadCurveDescriptions()
{
    static const CCurveInfoList curves = [] {
        CCurveInfoList list;
        list.GetVector().SetCount(3, true);
        list.GetVector()[0].CopyFrom(MakeFrequencyResponseCurve(
            "Frequency Response (Gain)", CParamInfo(2, FromdB(-40.0), FromdB(40.0), 1.0, "Gain", "dB")));
        list.GetVector()[1].CopyFrom(MakeFrequencyResponseCurve("Frequency Response (Gain dB)",
                                                                CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB")));
        list.GetVector()[2].CopyFrom(
            MakeFrequencyResponseCurve("Frequency Response (Phase)", CParamInfo(2, 0.0, 1.0, 0.0, "Phase", "")));
        return list;
    }();
    return curves;
}

CParamInfo GainParam()
{
    return CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB", nullptr, new CParamValueToText("%+.1f", false, "{value}"));
}

const CParamInfoList& ShelfParams()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, 10.0, 22000.0, 500.0, "Frequency", "Hz", nullptr,
                                                NewFrequencyValueText(), new CLogPositionMapper(2, 10.0, 22000.0)));
        list.GetVector()[1].CopyFrom(GainParam());
        return list;
    }();
    return params;
}

const CParamInfoList& PeakParams()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(3, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, 20.0, 22000.0, 650.0, "Frequency", "Hz", nullptr,
                                                NewFrequencyValueText(), new CLogPositionMapper(2, 20.0, 22000.0)));
        list.GetVector()[1].CopyFrom(CParamInfo(2, 0.01, 5.0, 1.0, "Bandwidth", "Oct", nullptr,
                                                NewFrequencyValueText(), new CLogPositionMapper(2, 0.01, 5.0)));
        list.GetVector()[2].CopyFrom(GainParam());
        return list;
    }();
    return params;
}

bool UpdateFromBiquad(Functions::CBiquadFrequencyResponse& response, const CBiquadCoefficients& c)
{
    if (response.GetInputCoeff0() == c.b0 && response.GetInputCoeff1() == c.b1 &&
        response.GetInputCoeff2() == c.b2 && response.GetOutputCoeff1() == c.c1 && response.GetOutputCoeff2() == c.c2)
        return false;
    response.SetCoefficients(c.b0, c.b1, c.b2, c.c1, c.c2);
    return true;
}

CFilterProductInfo MakeProductInfo(const char* name)
{
    return CFilterProductInfo(kBuiltInFilterVendor, name, "1.0", kBuiltInFilterCopyright, "", kCategoryNotSpecified);
}

} // namespace

// Base -------------------------------------------------------------------------------

CBiquadFilter::CBiquadFilter(int channels)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels)),
      m_states(static_cast<std::size_t>(std::max(channels, 0)))
{
    SetOutputCurves(BiquadCurveDescriptions());
    m_curvesChanged.GetVector().SetCount(3, true);
    BindCurves();
}

CBiquadFilter::CBiquadFilter(const CBiquadFilter& other)
    : CBaseCoreDSPFilter(other), m_frames(other.m_frames), m_processInfo(other.m_processInfo),
      m_coefficients(other.m_coefficients), m_states(other.m_states), m_invSampleRate(other.m_invSampleRate),
      m_gainResponse(other.m_gainResponse), m_phaseResponse(other.m_phaseResponse),
      m_responseDirty(other.m_responseDirty), m_rampOrders(other.m_rampOrders)
{
    std::copy(std::begin(other.m_points), std::end(other.m_points), std::begin(m_points));
    m_curvesChanged.GetVector().SetCount(3, true);
    BindCurves();
}

void CBiquadFilter::BindCurves()
{
    m_gaindBResponse.SetFunction(0, &m_gainResponse);
    m_gaindBResponse.SetFunction(1, Math::GetToDBFunction());
    m_curveValues.GetVector()[0] = &m_gainResponse;
    m_curveValues.GetVector()[1] = &m_gaindBResponse;
    m_curveValues.GetVector()[2] = &m_phaseResponse;
}

void CBiquadFilter::Redesign()
{
    m_coefficients = Design(m_points[0]);
    m_responseDirty = true;
}

void CBiquadFilter::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0)
        return;
    m_points[0] = ToControlPoint(values);
    Redesign();
}

void CBiquadFilter::OnSilenceSkipped(int sampleCount)
{
    if (sampleCount > 0)
        OnResetState();
}

void CBiquadFilter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    m_invSampleRate = GetSampleRate() != 0.0 ? 1.0 / GetSampleRate() : 0.0;
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    m_states.resize(static_cast<std::size_t>(std::max(std::min(inputs, outputs), 0)));
}

void CBiquadFilter::OnResetState()
{
    std::fill(m_states.begin(), m_states.end(), CState{});
}

void CBiquadFilter::ProcessBlock(CAudioBlock& block)
{
    m_rampOrders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

template <class V>
[[gnu::always_inline]] inline V CBiquadFilter::Step(const CBiquadCoefficients& c, TState<V>& z, V x)
{
    // The terms known before the previous output are summed first, so that
    // the recursion waits for one multiply and one add per sample.
    const V y =
        Algorithm::FlushTinyRecursive((c.b0 * x + c.b1 * z.x1) + (c.b2 * z.x2 + c.c2 * z.y2) + c.c1 * z.y1);
    z.x2 = z.x1;
    z.y2 = z.y1;
    z.x1 = x;
    z.y1 = y;
    return y;
}

void CBiquadFilter::ProcessFrame(double* frame)
{
    const CBiquadCoefficients c = m_coefficients;
    for (std::size_t ch = 0; ch < m_states.size(); ++ch)
        frame[ch] = Step(c, m_states[ch], frame[ch]);
}

void CBiquadFilter::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    const CBiquadCoefficients c = m_coefficients;
    const int filtered = std::min(static_cast<int>(m_states.size()), channels);
    int ch = 0;
    // Two channels step together, in the lanes of one vector, where that
    // cannot change what either reads; each lane steps exactly as Step.
    for (; ch + 1 < filtered && Detail::CanStepTogether(runs[ch], runs[ch + 1], count); ch += 2)
    {
        CState& a = m_states[static_cast<std::size_t>(ch)];
        CState& b = m_states[static_cast<std::size_t>(ch + 1)];
        TState<Detail::CDoublePair> z{{a.x1, b.x1}, {a.x2, b.x2}, {a.y1, b.y1}, {a.y2, b.y2}};
        Detail::MapRunPair(runs[ch], runs[ch + 1], count,
                           [&z, &c](Detail::CDoublePair x) { return Step(c, z, x); });
        a = {z.x1[0], z.x2[0], z.y1[0], z.y2[0]};
        b = {z.x1[1], z.x2[1], z.y1[1], z.y2[1]};
    }
    for (; ch < filtered; ++ch)
    {
        // The state lives in locals for the run; the step is the frame
        // path's, so both give the same samples.
        CState z = m_states[static_cast<std::size_t>(ch)];
        MapChannelRun<double>(runs[ch], count, [&z, &c](double x) { return Step(c, z, x); });
        m_states[static_cast<std::size_t>(ch)] = z;
    }
    // Channels without a state (outputs beyond the inputs) pass their silence on.
    for (int ch = filtered; ch < channels; ++ch)
        MapChannelRun<double>(runs[ch], count, [](double x) { return x; });
}

void CBiquadFilter::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
        m_points[k + 1] = ToControlPoint(orders.GetAt(k));
}

void CBiquadFilter::AdvanceVariations()
{
    for (int n = m_rampOrders - 1; n >= 0; --n)
    {
        m_points[n].omega += m_points[n + 1].omega;
        m_points[n].width += m_points[n + 1].width;
        m_points[n].gain *= m_points[n + 1].gain;
    }
}

void CBiquadFilter::UpdateControlValues()
{
    if (m_rampOrders > 0)
        Redesign();
}

bool CBiquadFilter::UpdateOutputObjects()
{
    if (!m_responseDirty)
        return false;
    m_gainResponse.SetInvSampleRate(m_invSampleRate);
    m_phaseResponse.SetInvSampleRate(m_invSampleRate);
    m_responseDirty = false;
    if (UpdateFromBiquad(m_gainResponse, m_coefficients))
    {
        m_curvesChanged.GetAt(0).SetDirty();
        m_curvesChanged.GetAt(1).SetDirty();
    }
    if (UpdateFromBiquad(m_phaseResponse, m_coefficients))
        m_curvesChanged.GetAt(2).SetDirty();
    return true;
}

// Shelves ----------------------------------------------------------------------------

CHighShelfFilter::CHighShelfFilter(int channels) : CBiquadFilter(channels)
{
    SetInputParams(ShelfParams());
}

IFilter* CHighShelfFilter::Clone() const
{
    return new CHighShelfFilter(*this);
}

const IConstFilterProductInfo& CHighShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info = MakeProductInfo("High Shelf Filter");
    return info;
}

CBiquadFilter::CControlPoint CHighShelfFilter::ToControlPoint(const Core::IConstValueVector<double>& values) const
{
    return {GetValueOrZero(values, 0) * kTwoPi * GetInvSampleRate(), 0.0,
            std::pow(10.0, GetValueOrZero(values, 1) * 0.25 * 0.05)};
}

CBiquadCoefficients CHighShelfFilter::Design(const CControlPoint& point) const
{
    return DesignShelf(point.omega, point.gain);
}

CBiquadCoefficients CHighShelfFilter::DesignShelf(double omega, double r)
{
    omega = LimitAngle(omega);
    const double s = std::sin(omega);
    const double k = std::cos(omega);
    const double a = r * r;
    const double beta = 2.0 * r * s * kShelfSlopeTerm;
    const double a0 = (a + 1.0) - (a - 1.0) * k + beta;
    CBiquadCoefficients c;
    c.b0 = a * ((a + 1.0) + (a - 1.0) * k + beta) / a0;
    c.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * k) / a0;
    c.b2 = a * ((a + 1.0) + (a - 1.0) * k - beta) / a0;
    c.c1 = -2.0 * ((a - 1.0) - (a + 1.0) * k) / a0;
    c.c2 = -((a + 1.0) - (a - 1.0) * k - beta) / a0;
    return c;
}

CLowShelfFilter::CLowShelfFilter(int channels) : CBiquadFilter(channels)
{
    SetInputParams(ShelfParams());
}

IFilter* CLowShelfFilter::Clone() const
{
    return new CLowShelfFilter(*this);
}

const IConstFilterProductInfo& CLowShelfFilter::GetProductInfo() const
{
    static const CFilterProductInfo info = MakeProductInfo("Low Shelf Filter");
    return info;
}

CBiquadFilter::CControlPoint CLowShelfFilter::ToControlPoint(const Core::IConstValueVector<double>& values) const
{
    return {GetValueOrZero(values, 0) * kTwoPi * GetInvSampleRate(), 0.0,
            std::pow(10.0, GetValueOrZero(values, 1) * 0.25 * 0.05)};
}

CBiquadCoefficients CLowShelfFilter::Design(const CControlPoint& point) const
{
    return DesignShelf(point.omega, point.gain);
}

CBiquadCoefficients CLowShelfFilter::DesignShelf(double omega, double r)
{
    omega = LimitAngle(omega);
    const double s = std::sin(omega);
    const double k = std::cos(omega);
    const double a = r * r;
    const double beta = 2.0 * r * s * kShelfSlopeTerm;
    const double a0 = (a + 1.0) + (a - 1.0) * k + beta;
    CBiquadCoefficients c;
    c.b0 = a * ((a + 1.0) - (a - 1.0) * k + beta) / a0;
    c.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * k) / a0;
    c.b2 = a * ((a + 1.0) - (a - 1.0) * k - beta) / a0;
    c.c1 = 2.0 * ((a - 1.0) + (a + 1.0) * k) / a0;
    c.c2 = -((a + 1.0) + (a - 1.0) * k - beta) / a0;
    return c;
}

// Peak ---------------------------------------------------------------------------------

CPeakFilter::CPeakFilter(int channels) : CBiquadFilter(channels)
{
    SetInputParams(PeakParams());
}

IFilter* CPeakFilter::Clone() const
{
    return new CPeakFilter(*this);
}

const IConstFilterProductInfo& CPeakFilter::GetProductInfo() const
{
    static const CFilterProductInfo info = MakeProductInfo("Peak Filter");
    return info;
}

CBiquadFilter::CControlPoint CPeakFilter::ToControlPoint(const Core::IConstValueVector<double>& values) const
{
    return {GetValueOrZero(values, 0) * kTwoPi * GetInvSampleRate(), GetValueOrZero(values, 1) * 0.5,
            std::pow(10.0, GetValueOrZero(values, 2) * 0.5 * 0.05)};
}

CBiquadCoefficients CPeakFilter::Design(const CControlPoint& point) const
{
    return DesignPeak(point.omega, point.width, point.gain);
}

CBiquadCoefficients CPeakFilter::DesignPeak(double omega, double h, double a)
{
    omega = LimitAngle(omega);
    const double s = std::sin(omega);
    const double k = std::cos(omega);
    const double alpha = s * h;
    const double a0 = 1.0 + alpha / a;
    CBiquadCoefficients c;
    c.b0 = (1.0 + alpha * a) / a0;
    c.b1 = -2.0 * k / a0;
    c.b2 = (1.0 - alpha * a) / a0;
    c.c1 = 2.0 * k / a0;
    c.c2 = -(1.0 - alpha / a) / a0;
    return c;
}

} // namespace Orvel::Audio::DSP::Filters
