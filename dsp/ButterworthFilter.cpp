/*
 * Runs audio through a Butterworth cascade whose cutoff and order come from two parameters, and
 * publishes its gain response as two curves. Parameter changes and ramps both end in
 * UpdateCoefficients, which sets the order, lets the derived class design the low-pass or
 * high-pass, and marks the response as outdated. The curves are refreshed later, in
 * UpdateOutputObjects, so a ramp that redesigns many times per block does not rebuild them each
 * time. Within a block, the frame helper calls back into this class for ramp steps and for the
 * samples of each channel.
 */
#include "dsp/ButterworthFilter.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/FilterParamHelpers.h"
#include "dsp/PositionMappers.h"
#include "math/FunctionsLibrary.h"
#include "math/ScalarFunctions.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CMTSharedMetadata;
using DataModel::Objects::CParamInfo;
using Math::FunctionsLibrary::FromdB;

constexpr double kTwoPi = 6.283185307179586;

const CCurveInfoList& ButterworthCurveDescriptions()
{
    // Built once, on first use, and then shared by all instances. The order matters: index 0 is
    // linear gain and index 1 is dB, matching the functions BindCurves puts at the same indices.
    static const CCurveInfoList curves = [] {
        CCurveInfoList list;
        list.GetVector().SetCount(2, true);
        list.GetVector()[0].CopyFrom(MakeFrequencyResponseCurve(
            "Frequency Response (Gain)", CParamInfo(2, FromdB(-40.0), FromdB(40.0), 1.0, "Gain", "dB")));
        list.GetVector()[1].CopyFrom(MakeFrequencyResponseCurve("Frequency Response (Gain dB)",
                                                                CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB")));
        return list;
    }();
    return curves;
}

// "0;6;12;...": 6 dB/oct per order.
std::string SlopeItems(int maxOrder)
{
    // The position of an item equals the filter order: a maxOrder of 4 gives "0;6;12;18;24", where
    // item 3 is 18 dB/oct.
    std::string items;
    for (int i = 0; i <= maxOrder; ++i)
    {
        if (i > 0)
            items += ';';
        items += std::to_string(6 * i);
    }
    return items;
}

} // namespace

// A negative maxOrder counts as 0. The clamp is repeated for the cascade, so its initialisation
// does not depend on m_maxOrder being set first.
CButterworthFilter::CButterworthFilter(int channels, int maxOrder)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels)),
      m_cascade(channels, std::max(maxOrder, 0)), m_maxOrder(std::max(maxOrder, 0))
{
    auto& params = InputParams().GetVector();
    params.SetCount(2, true);
    params[0].CopyFrom(CParamInfo(2, 20.0, 22000.0, 20.0, "Frequency", "Hz", nullptr, NewFrequencyValueText(),
                                  new CLogPositionMapper(2, 20.0, 22000.0)));

    // The floor of about 66.7 holds up to order 5, where the first term is 60; order 6 gives 70
    // and takes over.
    const double maxSlope = std::max((m_maxOrder + 1) * 10.0, 200.0 / 3.0);
    CMTSharedMetadata metadata;
    metadata.AddParam("max_slope", CParamInfo(2, 0.0, maxSlope, maxSlope, "max_slope"));
    const std::string items = SlopeItems(m_maxOrder);
    params[1].CopyFrom(CParamInfo(1, 0.0, m_maxOrder, 0.0, "Slope", "dB/oct", nullptr,
                                  new CEnumToText(items.c_str(), 0, false), nullptr, &metadata));

    SetOutputCurves(ButterworthCurveDescriptions());
    m_curvesChanged.GetVector().SetCount(2, true);
    BindCurves();
}

CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : CBaseCoreDSPFilter(other), m_frames(other.m_frames), m_processInfo(other.m_processInfo),
      m_cascade(other.m_cascade), m_omegaPerHz(other.m_omegaPerHz), m_rampOrders(other.m_rampOrders),
      m_maxOrder(other.m_maxOrder), m_response(other.m_response), m_responseDirty(other.m_responseDirty)
{
    // m_responsedB and m_curveValues are not copied, since they point into the other object;
    // BindCurves points them at this object's own response instead.
    std::copy(std::begin(other.m_points), std::end(other.m_points), std::begin(m_points));
    m_curvesChanged.GetVector().SetCount(2, true);
    BindCurves();
}

void CButterworthFilter::BindCurves()
{
    // The dB curve feeds m_response into the dB conversion. The stored addresses are those of
    // members, so they hold only as long as this object stays where it is.
    m_responsedB.SetFunction(0, &m_response);
    m_responsedB.SetFunction(1, Math::GetToDBFunction());
    m_curveValues.GetVector()[0] = &m_response;
    m_curveValues.GetVector()[1] = &m_responsedB;
}

void CButterworthFilter::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    // Without a sample rate a frequency cannot be turned into an angle. At 48000 Hz, 1000 Hz
    // becomes about 0.131 radians per sample.
    if (GetSampleRate() == 0.0 || values.GetCount() < 2)
        return;
    m_points[0].omega = values.GetAt(0) * m_omegaPerHz;
    m_points[0].order = values.GetAt(1);
    UpdateCoefficients();
}

void CButterworthFilter::UpdateCoefficients()
{
    double order = m_points[0].order;
    // Written as a "greater than" test so that NaN also ends up as 0. With a maximum of 8, an
    // order of 9 becomes 8 and -1 becomes 0.
    order = order > 0.0 ? std::min(order, static_cast<double>(m_maxOrder)) : 0.0;
    // The order goes in before Design, which passes on only the angle and relies on the cascade
    // already knowing its order.
    m_cascade.SetOrder(order);
    m_cascade.ResizeStates();
    Design(m_points[0].omega);
    m_responseDirty = true;
}

void CButterworthFilter::OnSilenceSkipped(int sampleCount)
{
    // The skipped samples never went through the cascade, so its memory would otherwise carry
    // sound from before the gap into what follows.
    if (sampleCount > 0)
        m_cascade.ResetState();
}

void CButterworthFilter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    if (GetSampleRate() != 0.0)
        m_omegaPerHz = kTwoPi / GetSampleRate();
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    // One state per channel that has both an input and an output: with 1 input and 2 outputs only
    // the first output is filtered.
    m_cascade.SetChannelCount(std::min(inputs, outputs));
    m_cascade.SetMaxOrder(m_maxOrder);
    // Keep the section count in line with the order in use until the next
    // parameter update recomputes the design for the new rate.
    UpdateCoefficients();
}

void CButterworthFilter::OnResetState()
{
    m_cascade.ResetState();
}

void CButterworthFilter::ProcessBlock(CAudioBlock& block)
{
    // Cleared for every block, so steps from an earlier ramp cannot keep redesigning the filter;
    // SetVariationSteps sets it again when the block has ramps.
    m_rampOrders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

void CButterworthFilter::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    const int filtered = std::min(m_cascade.GetChannelCount(), channels);
    for (int c = 0; c < filtered; ++c)
        m_cascade.VisitChannelKernel(m_cascade.GetChannel(c),
                                     [&](auto&& kernel) { MapChannelRun<double>(runs[c], count, kernel); });
    // Channels without a state (outputs beyond the inputs) pass their silence on.
    for (int c = filtered; c < channels; ++c)
        MapChannelRun<double>(runs[c], count, [](double x) { return x; });
}

void CButterworthFilter::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    // Entry 0 of m_points is the current value and entry k + 1 holds the step of order k + 1.
    // Angles scale linearly with frequency, so the steps take the same factor as the value. An
    // incomplete step becomes zero.
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        const Core::IConstValueVector<double>& steps = orders.GetAt(k);
        const bool complete = steps.GetCount() >= 2;
        m_points[k + 1].omega = complete ? steps.GetAt(0) * m_omegaPerHz : 0.0;
        m_points[k + 1].order = complete ? steps.GetAt(1) : 0.0;
    }
}

void CButterworthFilter::AdvanceVariations()
{
    // Runs from the highest order down, so each entry adds a step that has already advanced. With
    // value 0 and steps 1 and 2, the first call gives step 3 and value 3, the second step 5 and
    // value 8; going upwards would give 1 and then 4.
    for (int n = m_rampOrders - 1; n >= 0; --n)
    {
        m_points[n].omega += m_points[n + 1].omega;
        m_points[n].order += m_points[n + 1].order;
    }
}

void CButterworthFilter::UpdateControlValues()
{
    // Without a ramp the coefficients set by the last parameter change remain valid, which saves a
    // redesign.
    if (m_rampOrders > 0)
        UpdateCoefficients();
}

bool CButterworthFilter::UpdateOutputObjects()
{
    if (!m_responseDirty)
        return false;
    m_responseDirty = false;
    const double rate = GetSampleRate();
    m_response.SetSampleRate(rate);
    // The curves are marked dirty only if a coefficient, rate or stage really changed, yet the
    // method returns true whenever a redesign had taken place.
    if (UpdateResponseFromCascade(m_response, m_cascade, rate != 0.0 ? 1.0 / rate : 0.0))
    {
        m_curvesChanged.GetAt(0).SetDirty();
        m_curvesChanged.GetAt(1).SetDirty();
    }
    return true;
}

// Copies the cascade's design into the response, writing only what differs, and returns whether
// anything did. An odd order needs the extra first-order stage: a fifth-order Butterworth is two
// biquads and one such stage.
bool UpdateResponseFromCascade(Functions::CFilterCascadeGainResponse& response,
                               const Algorithm::ButterworthFilterProc<double>& cascade, double invSampleRate)
{
    bool changed = false;
    auto& biquads = response.GetBiquads();
    const int count = cascade.GetSectionCount();
    if (biquads.GetCount() != count)
    {
        biquads.SetCount(count, false);
        changed = true;
    }
    for (int i = 0; i < count; ++i)
    {
        Functions::CBiquadGain& target = biquads[i];
        const auto& source = cascade.GetSection(i);
        if (target.GetInvSampleRate() != invSampleRate)
        {
            target.SetInvSampleRate(invSampleRate);
            changed = true;
        }
        if (target.GetInputCoeff0() != source.c0 || target.GetInputCoeff1() != source.c1 ||
            target.GetInputCoeff2() != source.c2 || target.GetOutputCoeff1() != source.c3 ||
            target.GetOutputCoeff2() != source.c4)
        {
            target.SetCoefficients(source.c0, source.c1, source.c2, source.c3, source.c4);
            changed = true;
        }
    }
    if (response.GetUseOddStage() != cascade.IsOdd())
    {
        response.SetUseOddStage(cascade.IsOdd());
        changed = true;
    }
    // With an even order the odd stage keeps its old coefficients; they are compared again once it
    // is back in use.
    if (cascade.IsOdd())
    {
        Functions::CMonoQuadGain& odd = response.GetOddFilter();
        const auto& first = cascade.GetFirstOrder();
        if (odd.GetInvSampleRate() != invSampleRate)
        {
            odd.SetInvSampleRate(invSampleRate);
            changed = true;
        }
        if (odd.GetInputCoeff0() != first.f0 || odd.GetInputCoeff1() != first.f1 ||
            odd.GetOutputCoeff1() != first.f2)
        {
            odd.SetCoefficients(first.f0, first.f1, first.f2);
            changed = true;
        }
    }
    return changed;
}

// Low-pass and high-pass ------------------------------------------------------------

CButterworthLowPassFilter::CButterworthLowPassFilter(int channels, int maxOrder)
    : CButterworthFilter(channels, maxOrder)
{
    // Replaces the base default of 20 Hz, which suits a high-pass: each type starts with its
    // cutoff at the end of the range where it removes least.
    InputParams().GetVector()[0].SetDefault(22000.0);
}

IFilter* CButterworthLowPassFilter::Clone() const
{
    return new CButterworthLowPassFilter(*this);
}

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Butterworth LP Filter", "1.1",
                                         kBuiltInFilterCopyright, "", kCategoryNotSpecified);
    return info;
}

// Reached through UpdateCoefficients, which the base constructors do not call, as a virtual call
// from there would not arrive here.
void CButterworthLowPassFilter::Design(double omega)
{
    Cascade().DesignLowPass(omega);
}

CButterworthHighPassFilter::CButterworthHighPassFilter(int channels, int maxOrder)
    : CButterworthFilter(channels, maxOrder)
{
}

IFilter* CButterworthHighPassFilter::Clone() const
{
    return new CButterworthHighPassFilter(*this);
}

const IConstFilterProductInfo& CButterworthHighPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Butterworth HP Filter", "1.1",
                                         kBuiltInFilterCopyright, "", kCategoryNotSpecified);
    return info;
}

void CButterworthHighPassFilter::Design(double omega)
{
    Cascade().DesignHighPass(omega);
}

} // namespace Orvel::Audio::DSP::Filters
