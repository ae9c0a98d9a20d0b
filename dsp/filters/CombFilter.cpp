/*
 * Adds a delayed copy to each channel and keeps the matching gain and dB curves. Parameter changes
 * and ramps write the control point m_points[0], from which ApplyPoint derives the target delay
 * and the gains. While samples run, GlideDelay moves the current delay towards that target and
 * stores its whole and fractional parts in m_comb. The rings must have been sized by
 * OnIOConfigurationChanged before a channel is delayed.
 */
#include "dsp/filters/CombFilter.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "dsp/filters/FilterParamHelpers.h"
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

// The lowest "Freq": its minimum, its default and the divisor that sizes the lines.
constexpr double kLowestFrequency = 20.0;
constexpr double kLn10 = 2.302585092994046;

const CParamInfoList& CombParams()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, kLowestFrequency, 22000.0, kLowestFrequency, "Freq", "Hz", nullptr,
                                                NewFrequencyValueText(),
                                                new CLogPositionMapper(2, kLowestFrequency, 22000.0)));
        list.GetVector()[1].CopyFrom(
            CParamInfo(2, -100.0, 100.0, 0.0, "Mix", "%", nullptr, new CParamValueToText("%+.0f", false, "{value}")));
        return list;
    }();
    return params;
}

const CCurveInfoList& CombCurves()
{
    static const CCurveInfoList curves = [] {
        CCurveInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(
            MakeFrequencyResponseCurve("Frequency Response (Gain)", CParamInfo(2, 0.0, 2.0, 1.0, "Gain", "")));
        list.GetVector()[1].CopyFrom(MakeFrequencyResponseCurve("Frequency Response (Gain dB)",
                                                                CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB")));
        return list;
    }();
    return curves;
}

} // namespace

CCombFilter::CCombFilter(int channels)
    : m_processInfo(MakeSymmetricProcessInfo(channels)), m_frames(channels, channels, 0)
{
    SetInputParams(CombParams());
    SetOutputCurves(CombCurves());
    m_curvesChanged.GetVector().SetCount(2, true);
    BindCurves();
}

// The curve pointers are bound anew rather than copied, since they must refer to this object's
// m_response and not to the source's. The run tables are left out because each piece refills them
// before reading.
CCombFilter::CCombFilter(const CCombFilter& other)
    : CBaseCoreDSPFilter(other), m_processInfo(other.m_processInfo), m_comb(other.m_comb), m_frames(other.m_frames),
      m_rampOrders(other.m_rampOrders), m_smoothing(other.m_smoothing), m_currentDelay(other.m_currentDelay),
      m_targetDelay(other.m_targetDelay), m_response(other.m_response)
{
    std::copy(std::begin(other.m_points), std::end(other.m_points), std::begin(m_points));
    m_curvesChanged.GetVector().SetCount(2, true);
    BindCurves();
}

// m_responsedB passes the result of m_response through the decibel function, so a change to
// m_response alters both curves.
void CCombFilter::BindCurves()
{
    m_responsedB.SetFunction(0, &m_response);
    m_responsedB.SetFunction(1, Math::GetToDBFunction());
    m_curveValues.GetVector()[0] = &m_response;
    m_curveValues.GetVector()[1] = &m_responsedB;
}

IFilter* CCombFilter::Clone() const
{
    return new CCombFilter(*this);
}

const IConstFilterProductInfo& CCombFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Comb Filter", "1.0", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

// The delay is one period in samples: 100 Hz at a rate of 48000 is 100 / 48000 cycles per sample,
// so 480 samples. A frequency of 0 has no period and leaves the previous target in place. The mix
// applies at once, while the delay is left to GlideDelay.
void CCombFilter::ApplyPoint()
{
    if (m_points[0].frequency != 0.0)
        m_targetDelay = 1.0 / m_points[0].frequency;
    m_comb.delayedGain = m_points[0].mix;
    m_comb.directGain = 1.0;
}

void CCombFilter::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() < 2)
        return;
    m_points[0] = {values.GetAt(0) / rate, values.GetAt(1) * 0.01};
    ApplyPoint();
}

void CCombFilter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const double rate = GetSampleRate();
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    // The ring count is set first, because SetLineSize reaches just the rings that exist. A
    // channel needs both an input and an output to get one.
    m_comb.SetChannelCount(std::min(inputs, outputs));
    m_comb.SetLineSize(static_cast<int>(rate / kLowestFrequency + 0.5) + 1);
    m_response.SetInvSampleRate(rate != 0.0 ? 1.0 / rate : 0.0);
    // Share of the remaining distance covered per sample, 1 - 10^(-25 / rate): about 0.0012 at
    // 48000 Hz. Deriving it from the rate keeps the glide time the same at other rates.
    m_smoothing = rate != 0.0 ? 1.0 - std::exp(-25.0 * kLn10 / rate) : 0.0;
}

void CCombFilter::OnResetState()
{
    m_comb.Clear();
}

void CCombFilter::ProcessBlock(CAudioBlock& block)
{
    // Drops the ramp of the previous block, so that UpdateControlValues leaves the point alone
    // until SetVariationSteps supplies a new one.
    m_rampOrders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

inline void CCombFilter::GlideDelay()
{
    m_currentDelay = Algorithm::FlushTiny(m_currentDelay + (m_targetDelay - m_currentDelay) * m_smoothing);
    // A delay beyond the line (frequencies ramped below the lowest, or
    // negative) is read at the line's far end.
    const int mask = m_comb.lines.empty() ? 0 : m_comb.lines.front().GetMask();
    // Interpolation also reads the entry after the whole delay, hence mask - 1: with mask 4095 the
    // furthest reads are 4094 and 4095. The lower bound of 0 makes the cast below round down, so
    // the fraction is not negative.
    const double delay = std::clamp(m_currentDelay, 0.0, std::max(mask - 1, 0) * 1.0);
    m_comb.delay = static_cast<std::int32_t>(delay);
    m_comb.fraction = delay - m_comb.delay;
}

void CCombFilter::ProcessFrame(double* frame)
{
    GlideDelay();
    m_comb.ProcessFrame(frame);
}

void CCombFilter::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    // The delay glides once per sample for every channel: a piece's delays
    // first, then each channel's line through the piece, with the frame
    // path's arithmetic.
    for (int done = 0; done < count; done += kRunPiece)
    {
        const int piece = std::min(count - done, kRunPiece);
        for (int k = 0; k < piece; ++k)
        {
            GlideDelay();
            m_runWhole[k] = m_comb.delay;
            m_runFrac[k] = m_comb.fraction;
        }
        for (int c = 0; c < channels; ++c)
        {
            const CChannelRun part = Advanced(runs[c], done);
            const auto channel = static_cast<std::size_t>(c);
            if (channel >= m_comb.lines.size() || m_comb.lines[channel].GetCount() == 0)
            {
                MapChannelRun<double>(part, piece, [](double x) { return x; });
                continue;
            }
            // Restarts for each channel, so that all channels read the same delays; step takes one
            // table entry per sample.
            int k = 0;
            auto step = [&](double x)
            {
                const double y = m_comb.ProcessSample(channel, x, m_runWhole[k], m_runFrac[k]);
                ++k;
                return y;
            };
            MapChannelRun<double>(part, piece, step);
        }
    }
}

void CCombFilter::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    const double rate = GetSampleRate();
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        const Core::IConstValueVector<double>& steps = orders.GetAt(k);
        const bool complete = steps.GetCount() >= 2 && rate != 0.0;
        // Scaled like the parameters themselves, so that AdvanceVariations can add the differences
        // directly; an incomplete step counts as no change.
        m_points[k + 1] = complete ? CControlPoint{steps.GetAt(0) / rate, steps.GetAt(1) * 0.01} : CControlPoint{};
    }
}

void CCombFilter::AdvanceVariations()
{
    // The highest order is added first, so the point receives the already updated first
    // difference. Starting at 0 with differences 1 and 1, the point takes the values 2, 5 and 9.
    for (int n = m_rampOrders - 1; n >= 0; --n)
    {
        m_points[n].frequency += m_points[n + 1].frequency;
        m_points[n].mix += m_points[n + 1].mix;
    }
}

void CCombFilter::UpdateControlValues()
{
    if (m_rampOrders > 0)
        ApplyPoint();
}

bool CCombFilter::UpdateOutputObjects()
{
    const double dry = m_comb.directGain;
    const double wet = m_comb.delayedGain;
    // The target, not the gliding delay, is compared, so that a glide does not mark the curves
    // dirty on every update.
    if (m_response.GetDry() == dry && m_response.GetWet() == wet && m_response.GetDelay() == m_targetDelay)
        return false;
    m_response.SetDry(dry);
    m_response.SetWet(wet);
    m_response.SetDelay(m_targetDelay);
    m_curvesChanged.GetAt(0).SetDirty();
    m_curvesChanged.GetAt(1).SetDirty();
    return true;
}

} // namespace Orvel::Audio::DSP::Filters
