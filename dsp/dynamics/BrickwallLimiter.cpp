/*
 * Limits peaks with one gain shared by all channels, which GainFor derives from the linked
 * detector's level. ProcessBlock hands the audio to m_frames, with ProcessFrame and
 * ProcessChannelRuns as its callbacks for single frames and whole runs; both use the same gain law
 * and leave the last gain in m_gain, which UpdateOutputValues turns into dB. Parameter changes set
 * decay and knee directly, while variations inside a block advance them in steps that
 * UpdateControlValues puts into use.
 */
#include "dsp/dynamics/BrickwallLimiter.h"

#include <algorithm>

#include "core/base/NumericCast.h"
#include "dsp/dynamics/LinkedGainRuns.h"
#include "dsp/tables/LookupTable.h"
#include "math/functions/FunctionsLibrary.h"

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;
using Math::FunctionsLibrary::FromdB;

// Gain to dB for the display, without a logarithm per update: 2048 points
// from -60 dB to 0 dB, linear between them, clamped to that range.
const Core::CDoubleLinearLookupTable& LimiterDecibelsTable()
{
    static const Core::CDoubleLinearLookupTable table(2048, &Math::FunctionsLibrary::TodB, FromdB(-60.0),
                                                      FromdB(0.0));
    return table;
}

const CParamInfoList& LimiterInputDescriptions()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, 0.0, 5000.0, 800.0, "Decay Time", "ms"));
        list.GetVector()[1].CopyFrom(CParamInfo(2, 0.0, 30.0, 0.0, "Knee", "dB"));
        return list;
    }();
    return params;
}

const CParamInfoList& LimiterOutputDescriptions()
{
    static const CParamInfoList params = [] {
        CParamInfoList list;
        list.GetVector().SetCount(1, true);
        list.GetVector()[0].CopyFrom(CParamInfo(2, -60.0, 0.0, 0.0, "Attenuation", "dB"));
        return list;
    }();
    return params;
}

} // namespace

CBrickwallLimiter::CBrickwallLimiter(const CBrickwallLimiterSettings& settings)
    : m_frames(settings.channelCount, settings.channelCount, 0),
      m_processInfo(MakeSymmetricProcessInfo(settings.channelCount)), m_detector(settings.channelCount)
{
    SetInputParams(LimiterInputDescriptions());
    // One of the two output lists is filled; the value getters test its count to decide which of
    // them returns m_outputValues.
    if (settings.privateOutputs)
        SetPrivateOutputParams(LimiterOutputDescriptions());
    else
        SetOutputParams(LimiterOutputDescriptions());
    // Built here so that the audio thread never builds it.
    LimiterDecibelsTable();
}

IFilter* CBrickwallLimiter::Clone() const
{
    return new CBrickwallLimiter(*this);
}

const IConstFilterProductInfo& CBrickwallLimiter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Brickwall Limiter", "1", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

const Core::IConstValueVector<double>& CBrickwallLimiter::GetOutputParamsValues() const
{
    return GetOutputParams().GetCount() > 0 ? m_outputValues : CBaseCoreDSPFilter::GetOutputParamsValues();
}

const Core::IConstValueVector<double>& CBrickwallLimiter::GetPrivateOutputParamsValues() const
{
    return GetPrivateOutputParams().GetCount() > 0 ? m_outputValues
                                                   : CBaseCoreDSPFilter::GetPrivateOutputParamsValues();
}

void CBrickwallLimiter::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() < 2)
        return;
    // 800 ms at 48000 Hz gives 38400 samples and a tail of 153600; a knee of 6 dB gives a factor
    // of about 0.501.
    m_decay[0] = values.GetAt(0) * rate * 0.001;
    m_kneeFactor[0] = FromdB(-values.GetAt(1));
    m_kneeStart = m_kneeFactor[0];
    SetDecay(m_decay[0]);
    SetTailSize(Core::SaturatingCast<std::int32_t>(4.0 * m_decay[0] + 0.5));
}

void CBrickwallLimiter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    m_detector.SetChannelCount(std::max(inputs, outputs));
}

void CBrickwallLimiter::OnResetState()
{
    m_detector.ClearLevels();
    m_gain = 1.0;
}

bool CBrickwallLimiter::UpdateOutputValues()
{
    // m_gain belongs to the last sample only, so a dip that ends between two calls does not show.
    // Gains under 0.001 read as -60 dB.
    const double attenuation = LimiterDecibelsTable().Evaluate(m_gain);
    if (attenuation == m_outputValues.GetAt(0))
        return false;
    m_outputValues.SetAt(0, attenuation);
    return true;
}

void CBrickwallLimiter::ProcessBlock(CAudioBlock& block)
{
    // Steps set for an earlier block must not act in this one.
    m_orders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

inline double CBrickwallLimiter::GainFor(double a) const
{
    const double p = m_kneeStart;
    double gain = 1.0;
    // Tested first: with knee 0 (p = 1) every level above 1 ends here, so the division by 1 - p is
    // not reached. A level of 0 keeps gain 1 without dividing.
    if (a > 2.0 - p)
        gain = 1.0 / a;
    else if (a > p)
    {
        // For p = 0.5 and a = 1 the output is 1 - 0.5 x 0.25 = 0.875; at a = 1.5 it is 1, meeting
        // the 1 / a branch without a jump.
        const double over = a - p;
        gain = (a - (0.25 / (1.0 - p)) * over * over) / a;
    }
    return gain;
}

void CBrickwallLimiter::ProcessFrame(double* frame)
{
    // The detector follows the frame before the gain is applied, so the gain already answers this
    // frame's own peak.
    const double gain = GainFor(m_detector.ProcessFrame(frame));
    m_gain = gain;
    for (int c = 0, n = m_detector.GetChannelCount(); c < n; ++c)
        frame[c] = Algorithm::FlushTiny(frame[c] * gain);
}

void CBrickwallLimiter::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    // The old m_gain goes in so that an empty run leaves it unchanged.
    m_gain = ProcessLinkedGainRuns(m_detector, runs, channels, count, m_gain,
                                   [this](const double* levels, double* gains, int n)
                                   {
                                       for (int k = 0; k < n; ++k)
                                           gains[k] = GainFor(levels[k]);
                                   });
}

void CBrickwallLimiter::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    const double rate = GetSampleRate();
    m_orders = std::min(orders.GetCount(), kMaxOrders);
    for (int k = 0; k < m_orders; ++k)
    {
        const Core::IConstValueVector<double>& order = orders.GetAt(k);
        m_decay[1 + k] = GetValueOrZero(order, 0) * rate * 0.001;
        // A knee step in dB becomes a factor to multiply by; a step of 0 dB gives the neutral
        // factor 1.
        m_kneeFactor[1 + k] = FromdB(-GetValueOrZero(order, 1));
    }
}

void CBrickwallLimiter::AdvanceVariations()
{
    // Highest order first, so that each entry takes in a step already advanced: value 10, step 1
    // and second-order step 2 become step 3, then value 13. Ascending order would give 11.
    for (int j = m_orders - 1; j >= 0; --j)
    {
        m_decay[j] += m_decay[j + 1];
        m_kneeFactor[j] *= m_kneeFactor[j + 1];
    }
}

void CBrickwallLimiter::UpdateControlValues()
{
    m_kneeStart = m_kneeFactor[0];
    SetDecay(m_decay[0]);
}

void CBrickwallLimiter::SetDecay(double samples)
{
    m_detector.SetTimes(0.0, 0, samples);
}

} // namespace Orvel::Audio::DSP::Filters
