/*
 * Runs a Butterworth cascade over audio channels and keeps a copy of its coefficients for the
 * response curves. Parameter values become control point 0, from which UpdateCoefficients sets the
 * order, sizes the states and calls the derived class's Design. In a block with ramps, the frame
 * processor's callbacks store the steps, advance the point and redesign, while ProcessChannelRuns
 * filters, two channels at a time where it can. Each redesign marks the response dirty, and
 * UpdateOutputObjects later copies the cascade into it. The design and the audio path share
 * m_cascade, so order, states and coefficients have to change together.
 */
#include "dsp/filters/ButterworthFilter.h"

#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "dsp/filters/FilterParamHelpers.h"
#include "dsp/runtime/ChannelPairs.h"
#include "dsp/tables/PositionMappers.h"
#include "math/functions/FunctionsLibrary.h"
#include "math/functions/ScalarFunctions.h"

#include <algorithm>
#include <array>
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

constexpr double kButterworthTwoPi = 6.283185307179586;

// The list is built on the first call and shared by every filter. Its order must match BindCurves:
// entry 0 is the linear gain, entry 1 the dB gain.
const CCurveInfoList& ButterworthCurveDescriptions()
{
    static const CCurveInfoList curves = []
    {
        CCurveInfoList list;
        list.GetVector().SetCount(2, true);
        // The same -40 to 40 dB range as the second curve, put in linear terms, with 1.0 standing
        // for 0 dB.
        list.GetVector()[0].CopyFrom(MakeFrequencyResponseCurve(
            "Frequency Response (Gain)", CParamInfo(2, FromdB(-40.0), FromdB(40.0), 1.0, "Gain", "dB")));
        list.GetVector()[1].CopyFrom(MakeFrequencyResponseCurve(
            "Frequency Response (Gain dB)", CParamInfo(2, -40.0, 40.0, 0.0, "Gain", "dB")));
        return list;
    }();
    return curves;
}

// "0;6;12;...": 6 dB/oct per order.
std::string SlopeItems(int maxOrder)
{
    // With maxOrder 2 the result is "0;6;12": one item per order, order 0 included, so an item's
    // index is the order itself.
    std::string items;
    for (int i = 0; i <= maxOrder; ++i)
    {
        // The separator goes before each item but the first, so the text has no empty item at its
        // end.
        if (i > 0)
            items += ';';
        items += std::to_string(6 * i);
    }
    return items;
}

} // namespace

// The clamp to 0 is written twice because m_cascade is declared before m_maxOrder and so is
// initialised first; reading m_maxOrder there would give an unset value.
CButterworthFilter::CButterworthFilter(int channels, int maxOrder)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels)),
      m_cascade(channels, std::max(maxOrder, 0)), m_maxOrder(std::max(maxOrder, 0))
{
    auto& params = InputParams().GetVector();
    params.SetCount(2, true);
    params[0].CopyFrom(CParamInfo(2, 20.0, 22000.0, 20.0, "Frequency", "Hz", nullptr, NewFrequencyValueText(),
                                  new CLogPositionMapper(2, 20.0, 22000.0)));

    // The floor of 66.7 holds up to order 5 (6 * 10 = 60); from order 6 on (7 * 10 = 70) the limit
    // grows with the order.
    const double maxSlope = std::max((m_maxOrder + 1) * 10.0, 200.0 / 3.0);
    CMTSharedMetadata metadata;
    metadata.AddMaxSlopeParam(maxSlope);
    const std::string items = SlopeItems(m_maxOrder);
    // The value is the order and only its text is a slope: value 3 reads "18".
    params[1].CopyFrom(CParamInfo(1, 0.0, m_maxOrder, 0.0, "Slope", "dB/oct", nullptr,
                                  new CEnumToText(items.c_str(), 0, false), nullptr, &metadata));

    SetOutputCurves(ButterworthCurveDescriptions());
    m_curvesChanged.GetVector().SetCount(2, true);
    // Only pointers are bound here. UpdateCoefficients must not be called from this constructor,
    // since Design is pure virtual until the derived object exists.
    BindCurves();
}

// Written by hand because m_responsedB and m_curveValues hold pointers to members: copied as they
// are, they would point into the other filter. They are left out of the list and bound afresh
// below; the change flags are also made new rather than copied.
CButterworthFilter::CButterworthFilter(const CButterworthFilter& other)
    : CBaseCoreDSPFilter(other), m_frames(other.m_frames), m_processInfo(other.m_processInfo),
      m_cascade(other.m_cascade), m_omegaPerHz(other.m_omegaPerHz), m_rampOrders(other.m_rampOrders),
      m_maxOrder(other.m_maxOrder), m_response(other.m_response), m_responseDirty(other.m_responseDirty)
{
    std::copy(std::begin(other.m_points), std::end(other.m_points), std::begin(m_points));
    m_curvesChanged.GetVector().SetCount(2, true);
    BindCurves();
}

void CButterworthFilter::BindCurves()
{
    // The composition applies the response first and then the dB conversion. Both curves refer to
    // the one m_response, so new coefficients show in both without binding again.
    m_responsedB.SetFunction(0, &m_response);
    m_responsedB.SetFunction(1, Math::GetToDBFunction());
    m_curveValues.GetVector()[0] = &m_response;
    m_curveValues.GetVector()[1] = &m_responsedB;
}

// Without a sample rate there is no valid factor from Hz to radians per sample, so the values are
// dropped until a later update. At 48000 Hz, 1000 Hz becomes about 0.1309.
void CButterworthFilter::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0 || values.GetCount() < 2)
        return;
    m_points[0].omega = values.GetAt(0) * m_omegaPerHz;
    m_points[0].order = values.GetAt(1);
    UpdateCoefficients();
}

void CButterworthFilter::UpdateCoefficients()
{
    double order = m_points[0].order;
    // Only the local copy is clamped, so a ramp that runs past the range keeps its true position
    // and comes back in time. The comparison also turns a NaN order into 0.
    order = order > 0.0 ? std::min(order, static_cast<double>(m_maxOrder)) : 0.0;
    // The order fixes the number of sections, so it is set before the states are sized to it and
    // the coefficients designed for it.
    m_cascade.SetOrder(order);
    m_cascade.ResizeStates();
    Design(m_points[0].omega);
    m_responseDirty = true;
}

void CButterworthFilter::OnSilenceSkipped(int sampleCount)
{
    // The filter did not run over the skipped samples, so its memories no longer belong to the
    // signal that follows.
    if (sampleCount > 0)
        m_cascade.ResetState();
}

void CButterworthFilter::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    // A rate of 0 keeps the previous factor rather than dividing by zero.
    if (GetSampleRate() != 0.0)
        m_omegaPerHz = kButterworthTwoPi / GetSampleRate();
    const int inputs = GetInputChannelCount();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(inputs, outputs);
    // Only channels with both an input and an output get a state: with 2 inputs and 4 outputs, two
    // are filtered.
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
    // Clears the ramp of the previous block. Unless SetVariationSteps is called again,
    // UpdateControlValues then leaves the coefficients alone.
    m_rampOrders = 0;
    m_frames.FinishInChannelRuns(*this, *this, block);
}

namespace
{

using Cascade = Algorithm::ButterworthFilterProc<double>;
using CSection = Algorithm::BiquadFiltersCascadeProc<double>::CSection;
using CFirstOrder = Algorithm::BiquadFiltersCascadeProc<double>::CFirstOrder;
using Detail::CDoublePair;

// The sections of two channels in the lanes of vectors.
struct CSectionPair
{
    CDoublePair x1, x2, y1, y2;
};

// A section's coefficients in both lanes of vectors, set up once per run
// rather than spread from a double at every step.
struct CSectionSpread
{
    // The names are those of CSection, as SectionStep is given this type in its place.
    CDoublePair c0, c1, c2, c3, c4;
    // Needed by the std::array in RunPairCascade, which creates its elements before they are
    // filled.
    CSectionSpread() = default;
    explicit CSectionSpread(const CSection& c)
        : c0{c.c0, c.c0}, c1{c.c1, c.c1}, c2{c.c2, c.c2}, c3{c.c3, c.c3}, c4{c.c4, c.c4}
    {
    }
};

// Two channels whose cascades have the same section count through N
// sections (the last blended in with Blend) and the first-order section
// (with FirstOrder), in the lanes of vectors: each lane takes the steps of
// the cascade's own Process in the same order.
template <int N, bool Blend, bool FirstOrder>
void RunPairCascade(const Cascade& cascade, Cascade::CChannelState& a, Cascade::CChannelState& b,
                    const CChannelRun& runA, const CChannelRun& runB, int count)
{
    // Coefficients and memories are held in locals for the whole run, with channel a in lane 0 and
    // b in lane 1. The channel states are stale until the write-back at the end. With N = 0 both
    // arrays are empty and only the first-order stage can act.
    std::array<CSectionSpread, N> sections;
    std::array<CSectionPair, N> states;
    for (std::size_t i = 0; i < N; ++i)
    {
        sections[i] = CSectionSpread(cascade.GetSection(static_cast<int>(i)));
        const auto& sa = a.sections[i];
        const auto& sb = b.sections[i];
        states[i].x1 = CDoublePair{sa.x1, sb.x1};
        states[i].x2 = CDoublePair{sa.x2, sb.x2};
        states[i].y1 = CDoublePair{sa.y1, sb.y1};
        states[i].y2 = CDoublePair{sa.y2, sb.y2};
    }
    const CFirstOrder first = cascade.GetFirstOrder();
    const auto spread = [](double value) { return CDoublePair{value, value}; };
    const CDoublePair f0 = spread(first.f0);
    const CDoublePair f1 = spread(first.f1);
    const CDoublePair f2 = spread(first.f2);
    const CDoublePair lastMix = spread(cascade.GetLastSectionMix());
    const CDoublePair lastRest = spread(1.0 - cascade.GetLastSectionMix());
    const CDoublePair firstMix = spread(cascade.GetFirstOrderMix());
    const CDoublePair firstRest = spread(1.0 - cascade.GetFirstOrderMix());
    CDoublePair x1{a.x1, b.x1};
    CDoublePair y1{a.y1, b.y1};
    Detail::MapRunPair(runA, runB, count,
                       [&](CDoublePair x)
                       {
                           // With Blend the last section is kept out of the plain loop: for N = 4,
                           // sections 0 to 2 run in full and section 3 is blended below.
                           constexpr int full = Blend ? N - 1 : N;
                           for (int i = 0; i < full; ++i)
                               x = Cascade::SectionStep(sections[static_cast<std::size_t>(i)],
                                                        states[static_cast<std::size_t>(i)], x);
                           if constexpr (Blend)
                           {
                               // The weight scales the section's input, so its memories hold
                               // scaled samples too. At a mix of 0.25 the section filters a
                               // quarter of x and the other 0.75 of x is added unfiltered.
                               const CDoublePair y =
                                   Cascade::SectionStep(sections[N - 1], states[N - 1], x * lastMix);
                               x = y + lastRest * x;
                           }
                           if constexpr (FirstOrder)
                           {
                               const CDoublePair u = x * firstMix;
                               const CDoublePair y =
                                   Algorithm::FlushTinyRecursive(f0 * u + f1 * x1 + f2 * y1);
                               // The memory takes the weighted input u, not x, because the next
                               // sample's f1 term has to see what this stage was fed. Both
                               // memories change only after y has been computed from the old ones.
                               x1 = u;
                               y1 = y;
                               x = y + firstRest * x;
                           }
                           return x;
                       });
    // Hands the memories back to the channels, so that the next run continues from them whether it
    // goes through this path or the single-channel one.
    for (std::size_t i = 0; i < N; ++i)
        for (int lane = 0; lane < 2; ++lane)
        {
            auto& s = (lane == 0 ? a : b).sections[i];
            // Relies on the section state taking its values in the order x1, x2, y1, y2.
            s = {states[i].x1[lane], states[i].x2[lane], states[i].y1[lane], states[i].y2[lane]};
        }
    a.x1 = x1[0];
    a.y1 = y1[0];
    b.x1 = x1[1];
    b.y1 = y1[1];
}

template <int N, bool Blend>
void RunPairCascade(bool firstOrder, const Cascade& cascade, Cascade::CChannelState& a,
                    Cascade::CChannelState& b, const CChannelRun& runA, const CChannelRun& runB, int count)
{
    // Turns the run-time flag into a template argument, so the choice is made once per run and not
    // for each sample.
    if (firstOrder)
        RunPairCascade<N, Blend, true>(cascade, a, b, runA, runB, count);
    else
        RunPairCascade<N, Blend, false>(cascade, a, b, runA, runB, count);
}

// Runs channels `c` and `c + 1` together when their buffers allow it and the
// cascade has at most four sections; false when not done.
bool RunChannelPair(const Cascade& cascade, Cascade::CChannelState& a, Cascade::CChannelState& b,
                    const CChannelRun& runA, const CChannelRun& runB, int count)
{
    const int sections = cascade.GetSectionCount();
    // Everything that can refuse the pair is tested before a sample is touched, so the caller can
    // still filter both channels singly. A state with fewer sections than the cascade would be
    // read past its end.
    if (static_cast<int>(a.sections.size()) < sections || static_cast<int>(b.sections.size()) < sections ||
        sections > 4 || !Detail::CanStepTogether(runA, runB, count))
        return false;
    // The two weights treat 0 differently. For the last section it means no blending, so that
    // section runs in full; for the first-order stage it means the stage is left out.
    const bool blend = cascade.GetLastSectionMix() != 0.0 && sections > 0;
    const bool first = cascade.GetFirstOrderMix() != 0.0;
    const auto run = [&]<int N>()
    {
        if (blend)
            RunPairCascade<N, true>(first, cascade, a, b, runA, runB, count);
        else
            RunPairCascade<N, false>(first, cascade, a, b, runA, runB, count);
    };
    switch (sections)
    {
    case 0:
        // Blending needs a last section, and with N = 0 the index N - 1 would not exist.
        RunPairCascade<0, false>(first, cascade, a, b, runA, runB, count);
        break;
    case 1:
        run.template operator()<1>();
        break;
    case 2:
        run.template operator()<2>();
        break;
    case 3:
        run.template operator()<3>();
        break;
    // Four sections, as larger counts were refused above.
    default:
        run.template operator()<4>();
        break;
    }
    return true;
}

} // namespace

void CButterworthFilter::ProcessChannelRuns(const CChannelRun* runs, int channels, int count)
{
    const int filtered = std::min(m_cascade.GetChannelCount(), channels);
    int c = 0;
    // Two channels step together, in the lanes of vectors, where that cannot
    // change what either reads.
    while (c + 1 < filtered && RunChannelPair(m_cascade, m_cascade.GetChannel(c), m_cascade.GetChannel(c + 1),
                                              runs[c], runs[c + 1], count))
        c += 2;
    // Takes what the pairs left over: the odd last channel, or everything from the first refused
    // pair on. With five channels and both pairs accepted, only channel 4 is done here.
    for (; c < filtered; ++c)
        m_cascade.VisitChannelKernel(m_cascade.GetChannel(c),
                                     [&](auto&& kernel) { MapChannelRun<double>(runs[c], count, kernel); });
    // Channels without a state (outputs beyond the inputs) pass their silence on.
    for (int c = filtered; c < channels; ++c)
        MapChannelRun<double>(runs[c], count, [](double x) { return x; });
}

void CButterworthFilter::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    // Point k + 1 receives the difference of order k + 1; orders past the second are dropped.
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        const Core::IConstValueVector<double>& steps = orders.GetAt(k);
        const bool complete = steps.GetCount() >= 2;
        // Differences in Hz scale by the same factor as the frequency itself. An incomplete set
        // gives zero steps, which add nothing to the point below.
        m_points[k + 1].omega = complete ? steps.GetAt(0) * m_omegaPerHz : 0.0;
        m_points[k + 1].order = complete ? steps.GetAt(1) : 0.0;
    }
}

void CButterworthFilter::AdvanceVariations()
{
    // Runs from the highest order down, so each point adds a difference that has already been
    // advanced. Order 2 with steps 0.5 and 0.25 first gives a step of 0.75 and order 2.75, then a
    // step of 1.0 and order 3.75. Going upwards would give 2.5 first and a different ramp.
    for (int n = m_rampOrders - 1; n >= 0; --n)
    {
        m_points[n].omega += m_points[n + 1].omega;
        m_points[n].order += m_points[n + 1].order;
    }
}

void CButterworthFilter::UpdateControlValues()
{
    // Without a ramp the coefficients from the last parameter update still hold, so the costly
    // redesign is skipped.
    if (m_rampOrders > 0)
        UpdateCoefficients();
}

// The result says that a redesign took place since the last call, even if it gave the same
// coefficients. The curve flags are stricter and are set only when the response really differs.
bool CButterworthFilter::UpdateOutputObjects()
{
    if (!m_responseDirty)
        return false;
    m_responseDirty = false;
    const double rate = GetSampleRate();
    m_response.SetSampleRate(rate);
    if (UpdateResponseFromCascade(m_response, m_cascade, rate != 0.0 ? 1.0 / rate : 0.0))
    {
        // Both are set together because the dB curve is computed from the linear one.
        m_curvesChanged.GetAt(0).SetDirty();
        m_curvesChanged.GetAt(1).SetDirty();
    }
    return true;
}

bool UpdateResponseFromCascade(Functions::CFilterCascadeGainResponse& response,
                               const Algorithm::ButterworthFilterProc<double>& cascade, double invSampleRate)
{
    // Each value is compared before it is written, so a redesign that lands on the same numbers is
    // not reported as a change.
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
        // The rate is checked apart from the coefficients: a new rate alters the curve over Hz
        // even where the coefficients stay equal.
        if (target.GetInvSampleRate() != invSampleRate)
        {
            target.SetInvSampleRate(invSampleRate);
            changed = true;
        }
        // c0 to c2 are the input coefficients, c3 and c4 the output ones.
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
    // For an even order the odd filter keeps its old coefficients. They are compared and replaced
    // here once the order is odd again.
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
    // Replaces the 20 Hz default set by the base constructor, which would leave a low-pass filter
    // cutting nearly the whole audible range.
    InputParams().GetVector()[0].SetDefault(22000.0);
}

IFilter* CButterworthLowPassFilter::Clone() const
{
    // The copy passes through the base copy constructor, so its curves refer to its own response.
    // The caller takes over the new object.
    return new CButterworthLowPassFilter(*this);
}

const IConstFilterProductInfo& CButterworthLowPassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Butterworth LP Filter", "1.1",
                                         kBuiltInFilterCopyright, "", kCategoryNotSpecified);
    return info;
}

void CButterworthLowPassFilter::Design(double omega)
{
    // Works on the order that UpdateCoefficients has just set, so it must not be called ahead of
    // SetOrder.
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
    // The only difference from the low-pass class in processing; order, ramps and states are
    // handled alike by the base.
    Cascade().DesignHighPass(omega);
}

} // namespace Orvel::Audio::DSP::Filters
