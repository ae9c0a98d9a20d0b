#include "dsp/FDNReverb.h"

#include "core/NumericCast.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "dsp/FilterParamHelpers.h"
#include "dsp/FlushTiny.h"
#include "dsp/FiltersCascade.h"
#include "dsp/PositionMappers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffCeiling;
using DataModel::Objects::CParamValueToTextWithOffThreshold;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxLineExponent = 5;
constexpr int kTapCount = 4;
// 0, 1, then the primes: the spread of the line delays between shortest and longest.
constexpr int kDelaySpread[32] = {0,  1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43,
                                  47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
// Early taps: delay as a fraction of the sample rate, gain per half channel.
constexpr double kTapDelays[kTapCount] = {0.134745, 0.073476, 0.03354, 0.014196};
constexpr double kTapGains[kTapCount] = {0.126075, 0.0675, 0.2883, 0.3468};
constexpr double kDefaults[CSimpleFDNReverb::kParamCount] = {2, 0, 1, 0, 10, 22000, 100, 100, 0};

class CValuesView final : public Core::IConstValueVector<double>
{
public:
    CValuesView(const double* values, int count) : m_values(values), m_count(count) {}
    int GetCount() const override { return m_count; }
    double GetAt(int index) const override { return m_values[index]; }

private:
    const double* m_values;
    int m_count;
};

CParamValueToText* NewPercentText()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

template <class Text>
Text* NewCutOffText(double limit)
{
    auto* text = new Text(limit, "%.2f", "--", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

const CParamInfoList& ReverbParams()
{
    static const CParamInfoList params = [] {
        auto* length = new CParamValueToTextWithOffCeiling(60.01, "%.2f", "oo", false, "{value}");
        length->SetSignificantDigits(2);
        length->SetDropTrailingZeros(true);
        const CParamInfo list[CSimpleFDNReverb::kParamCount] = {
            CParamInfo(1, 0, 3, 2, "Density", "", nullptr, new CEnumToText("Very Low;Low;High;Very High", 0, false)),
            CParamInfo(2, 0, 200, 0, "Pre-Delay", "ms", nullptr, NewPercentText()),
            CParamInfo(2, 0.5, 61, 1, "Length", "s", nullptr, length, new CLogPositionMapper(2, 0.5, 61)),
            CParamInfo(2, 0, 100, 0, "Reflectivity", "%", nullptr, NewPercentText()),
            CParamInfo(2, 10, 1000, 10, "Lo-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffThreshold>(10.01), new CLogPositionMapper(2, 10, 1000)),
            CParamInfo(2, 500, 22000, 22000, "Hi-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffCeiling>(21999.99),
                       new CLogPositionMapper(2, 500, 22000)),
            CParamInfo(2, 0, 100, 100, "Dry", "%", nullptr, NewPercentText()),
            CParamInfo(2, 0, 100, 100, "Wet", "%", nullptr, NewPercentText()),
            CParamInfo(0, 0, 1, 0, "Spillover", "", nullptr, new CEnumToText("Off;On", 0, false)),
        };
        CParamInfoList result;
        result.GetVector().SetCount(CSimpleFDNReverb::kParamCount, true);
        for (int i = 0; i < CSimpleFDNReverb::kParamCount; ++i)
            result.GetVector()[i].CopyFrom(list[i]);
        return result;
    }();
    return params;
}

// The transform below for a count known at compile time, with the same
// operations in the same order. The first two butterfly stages run on each
// group of four in scalar registers: the values were just stored one by one,
// and the later, vectorised stages then read back whole stored pairs
// instead of stalling on store forwarding.
template <int Count>
void FixedWalshHadamardTransform(double* values)
{
    for (int start = 0; start < Count; start += 4)
    {
        double* v = values + start;
        const double s0 = v[0] + v[1], d0 = v[0] - v[1];
        const double s1 = v[2] + v[3], d1 = v[2] - v[3];
        v[0] = s0 + s1;
        v[1] = d0 + d1;
        v[2] = s0 - s1;
        v[3] = d0 - d1;
    }
    for (int span = 4; span < Count; span <<= 1)
        for (int start = 0; start < Count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = values[i];
                const double b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

void LineWalshHadamardTransform(double* values, int count)
{
    switch (count)
    {
    case 32: FixedWalshHadamardTransform<32>(values); break;
    case 16: FixedWalshHadamardTransform<16>(values); break;
    case 8: FixedWalshHadamardTransform<8>(values); break;
    case 4: FixedWalshHadamardTransform<4>(values); break;
    default: FastWalshHadamardTransform(values, count); break;
    }
}

// Tiny states are flushed once per block (CFDNReverbState::FlushTinyState),
// not here on every sample.
double FilterStep(const CFDNReverbState::CFirstOrder& f, double x, double& xPrev, double& yPrev)
{
    const double y = f.b0 * x + f.b1 * xPrev + f.a1 * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
}

} // namespace

void FastWalshHadamardTransform(double* values, int count)
{
    // Butterflies of growing span: the same result as transforming each half
    // and then combining (a, b) -> (a + b, a - b) across the halves.
    for (int span = 1; span < count; span <<= 1)
        for (int start = 0; start < count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = values[i];
                const double b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

// Network state ------------------------------------------------------------------------

CFDNReverbState::CFDNReverbState()
{
    lfo.SetSine(-1.0f, 1.0f);
}

void CFDNReverbState::Configure(int lineExponent, int tapCount, int channels)
{
    const std::size_t lineCount = std::size_t{1} << std::clamp(lineExponent, 0, kMaxLineExponent);
    lineOutputs.resize(lineCount, 0.0);
    lineParams.resize(lineCount);
    taps.resize(static_cast<std::size_t>(std::max(tapCount, 0)));
    inputLines.resize(static_cast<std::size_t>(std::max(channels, 0)));
    m_allocatedLines = static_cast<int>(lineCount);
    m_lineStorage.resize(lineCount * LineStride());
    m_lineCount = m_allocatedLines;
}

void CFDNReverbState::SetCapacities(int inputLine, int tap, int networkLine)
{
    for (CInputLine& line : inputLines)
        line.ring.SetCount(inputLine);
    for (CTap& t : taps)
        t.ring.SetCount(tap);
    const int capacity = Core::TCircularBuffer<double>::RoundedCount(networkLine);
    m_lineMask = capacity - 1;
    m_linePosition &= std::max(m_lineMask, 0);
    m_lineStorage.resize(static_cast<std::size_t>(m_allocatedLines) * LineStride());
}

void CFDNReverbState::SetLineCount(int count)
{
    m_lineCount = std::clamp(count, 0, m_allocatedLines);
}

void CFDNReverbState::Clear()
{
    for (CTap& t : taps)
        t.ring.Clear();
    std::fill(m_lineStorage.begin(), m_lineStorage.end(), 0.0);
    m_linePosition = 0;
    m_lowCutX.fill(0.0);
    m_lowCutY.fill(0.0);
    m_highCutX.fill(0.0);
    m_highCutY.fill(0.0);
    for (CInputLine& line : inputLines)
    {
        line.ring.Clear();
        line.previous = line.current = 0.0;
    }
    std::fill(lineOutputs.begin(), lineOutputs.end(), 0.0);
    lfo.SetPosition(0.0);
}

void CFDNReverbState::FlushTinyState()
{
    for (CLineValues* values : {&m_lowCutX, &m_lowCutY, &m_highCutX, &m_highCutY})
        for (double& v : *values)
            v = Algorithm::FlushTiny(v);
}

// Line outputs at the LFO-modulated delays, interpolated linearly.
void CFDNReverbState::ReadLines()
{
    const double m = static_cast<double>(lfo.Next()) * modulationDepth;
    const double up = 1.0 + m;
    const double down = 1.0 - m;
    const int n = m_lineCount;
    const int mask = m_lineMask;
    const int position = m_linePosition;
    const int alternate = alternateFlag;
    const std::size_t stride = LineStride();
    const double* ring = m_lineStorage.data();
    const CLineParams* params = lineParams.data();
    double* outputs = lineOutputs.data();
    for (int l = 0; l < n; ++l, ring += stride)
    {
        const double delay = ((l & alternate) != 0 ? down : up) * params[l].delay;
        const int whole = static_cast<int>(delay);
        const double a = ring[(position - whole) & mask];
        const double b = ring[(position - whole - 1) & mask];
        outputs[l] = a + (b - a) * (delay - whole);
    }
}

// Feeds every line its channel's input plus its mixed output, through the
// enabled cut filters, into its ring. The per-line arithmetic runs over
// contiguous arrays so that it vectorises; only the ring stores, one per
// line at the shared position, are scattered.
template <bool HighCut, bool LowCut>
void CFDNReverbState::FeedLines()
{
    const int n = m_lineCount;
    const double* inputs = m_lineInputs.data();
    const double* outputs = lineOutputs.data();
    const CLineParams* params = lineParams.data();
    const CFirstOrder hc = highCut;
    const CFirstOrder lc = lowCut;
    double* hx = m_highCutX.data();
    double* hy = m_highCutY.data();
    double* lx = m_lowCutX.data();
    double* ly = m_lowCutY.data();
    alignas(64) CLineValues feed;
    for (int l = 0; l < n; ++l)
    {
        double y = inputs[l] + outputs[l];
        if constexpr (HighCut)
            y = FilterStep(hc, y, hx[l], hy[l]);
        if constexpr (LowCut)
            y = FilterStep(lc, y, lx[l], ly[l]);
        feed[static_cast<std::size_t>(l)] = y * params[l].gain;
    }

    const int position = (m_linePosition + 1) & m_lineMask;
    const std::size_t stride = LineStride();
    double* ring = m_lineStorage.data() + position;
    for (int l = 0; l < n; ++l, ring += stride)
        *ring = feed[static_cast<std::size_t>(l)];
    m_linePosition = position;
}

void CFDNReverbState::ProcessFrame(double* frame)
{
    const int channels = static_cast<int>(inputLines.size());
    const int n = m_lineCount;
    if (channels == 0 || n == 0 || GetLineCapacity() == 0)
        return;
    for (int k = 0; k < channels; ++k)
        inputLines[static_cast<std::size_t>(k)].current = inputGain * frame[k];

    // Tap j and line l belong to channel j % channels and l % channels; the
    // channel is counted along instead of divided out on every sample.
    std::size_t k = 0;
    for (CTap& tap : taps)
    {
        tap.ring.Write(frame[k]);
        inputLines[k].current += tap.ring.Read(tap.delay) * tap.gain;
        if (++k == static_cast<std::size_t>(channels))
            k = 0;
    }

    ReadLines();

    for (int k = 0; k < channels; ++k)
    {
        double wet = 0.0;
        for (int l = k; l < n; l += channels)
            wet += lineOutputs[static_cast<std::size_t>(l)];
        frame[k] = frame[k] * dryGain + wet * wetGain;

        CInputLine& input = inputLines[static_cast<std::size_t>(k)];
        input.ring.Write(input.current);
        const double w = input.ring.Read(preDelayWhole);
        input.current = w + (input.previous - w) * preDelayFraction;
        input.previous = w;
        // Stored well before the lines are fed, so that reading them back
        // in pairs does not wait on these single stores.
        for (int l = k; l < n; l += channels)
            m_lineInputs[static_cast<std::size_t>(l)] = input.current;
    }

    LineWalshHadamardTransform(lineOutputs.data(), n);

    if (highCutEnabled)
        lowCutEnabled ? FeedLines<true, true>() : FeedLines<true, false>();
    else
        lowCutEnabled ? FeedLines<false, true>() : FeedLines<false, false>();
}

// Filter -------------------------------------------------------------------------------

CSimpleFDNReverb::CSimpleFDNReverb(int channels)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels))
{
    SetInputParams(ReverbParams());
    std::copy(std::begin(kDefaults), std::end(kDefaults), std::begin(m_lastValues));
}

IFilter* CSimpleFDNReverb::Clone() const
{
    return new CSimpleFDNReverb(*this);
}

const IConstFilterProductInfo& CSimpleFDNReverb::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Reverb", "1.2", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

void CSimpleFDNReverb::SetValueSet(const Core::IConstValueVector<double>& values, int order)
{
    if (values.GetCount() != kParamCount || order < 0 || order > kMaxRampOrders)
        return;
    const double rate = GetSampleRate();
    CValueSet& set = m_sets[order];
    set.density = values.GetAt(0);
    set.preDelay = values.GetAt(1) * rate * 0.001;
    set.length = values.GetAt(2) * rate;
    set.reflectivity = values.GetAt(3) * 0.01;
    set.lowCutAngle = values.GetAt(4) * m_angleFactor;
    set.highCutAngle = values.GetAt(5) * m_angleFactor;
    set.dry = values.GetAt(6) * 0.01;
    set.wet = values.GetAt(7) * 0.01;
    if (order != 0)
        return;
    m_spillover = values.GetAt(8) > 0.5;
    const std::int32_t tail =
        values.GetAt(2) > 60.0 ? -1 : Core::SaturatingCast<std::int32_t>(std::round(3.0 * set.length + set.preDelay));
    // An endless tail counts as the longest one.
    const std::int32_t held = GetTailSize();
    if (tail >= 0 && (held < 0 || tail < held))
        RestartTail();
    SetTailSize(tail);
}

void CSimpleFDNReverb::StepValues(int order)
{
    CValueSet& to = m_sets[order];
    const CValueSet& step = m_sets[order + 1];
    to.density += step.density;
    to.preDelay += step.preDelay;
    to.length += step.length;
    to.reflectivity += step.reflectivity;
    to.lowCutAngle += step.lowCutAngle;
    to.highCutAngle += step.highCutAngle;
    to.dry += step.dry;
    to.wet += step.wet;
}

void CSimpleFDNReverb::UpdateCoefficients()
{
    const CValueSet& set = m_sets[0];
    const double rate = GetSampleRate();
    const int n = m_state.GetLineCount();
    if (n == 0 || rate == 0.0)
        return;
    const double preDelay = std::clamp(set.preDelay, 0.0, 0.2 * rate);
    m_state.preDelayWhole = static_cast<std::int32_t>(preDelay);
    m_state.preDelayFraction = preDelay - m_state.preDelayWhole;

    const double density = std::clamp(std::trunc(set.density), 0.0, 3.0);
    const double s = std::pow(2.0, (density + 2.0) / 2.0);
    const double length = std::max(set.length, 1.0);
    const double reflectivity = std::clamp(set.reflectivity, 0.0, 1.0);
    const double g = 0.015 * rate;
    const double f = std::min(std::max(0.1 * length, 0.00025 * n * rate + g), 0.2 * rate);
    const bool endless = length >= 60.01 * rate;
    for (int i = 0; i < n; ++i)
    {
        CFDNReverbState::CLineParams& line = m_state.lineParams[static_cast<std::size_t>(i)];
        line.delay = g * std::pow(f / g, static_cast<double>(kDelaySpread[i]) / kDelaySpread[n - 1]);
        const double decay = endless ? 1.0 : std::pow(10.0, (-3.0 * f - 3.0 * reflectivity * (line.delay - f)) / length);
        line.gain = decay / s;
    }

    // In-loop cut filters; angles stop just below half the sample rate, where
    // the first-order coefficient would leave the unit circle.
    const double highCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.highCutAngle);
    m_state.highCutEnabled = 21999.99 * m_angleFactor > set.highCutAngle;
    if (m_state.highCutEnabled)
    {
        const double a = (1.0 - std::sin(highCut)) / std::cos(highCut);
        m_state.highCut = {(1.0 - a) / 2.0, (1.0 - a) / 2.0, a};
    }
    const double lowCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.lowCutAngle);
    m_state.lowCutEnabled = set.lowCutAngle > 10.01 * m_angleFactor;
    if (m_state.lowCutEnabled)
    {
        const double a = (1.0 - std::sin(lowCut)) / std::cos(lowCut);
        m_state.lowCut = {(1.0 + a) / 2.0, -(1.0 + a) / 2.0, a};
    }
    m_state.dryGain = set.dry;
    m_state.wetGain = set.wet;
}

void CSimpleFDNReverb::ApplyParameters(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() != kParamCount)
        return;
    SetValueSet(values, 0);
    const int density = static_cast<int>(std::clamp(std::trunc(m_sets[0].density), 0.0, 3.0));
    const int lines = 1 << (density + 2);
    if (lines != m_state.GetLineCount())
    {
        m_state.SetLineCount(lines);
        m_state.Clear();
    }
    const double size = m_state.lfo.GetTable().GetSize();
    m_state.lfo.SetIncrement(size * (0.01 + density / 300.0) / rate);
    m_state.lfo.SetOffset(0.0);
    UpdateCoefficients();
}

void CSimpleFDNReverb::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0 || values.GetCount() != kParamCount)
        return;
    for (int i = 0; i < kParamCount; ++i)
        m_lastValues[i] = values.GetAt(i);
    ApplyParameters(values);
}

void CSimpleFDNReverb::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const double rate = GetSampleRate();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(GetInputChannelCount(), outputs);
    if (rate == 0.0)
        return;
    m_angleFactor = kTwoPi / rate;
    m_state.Configure(kMaxLineExponent, kTapCount, outputs);
    m_state.SetCapacities(static_cast<int>(0.2 * rate + 1), static_cast<int>(0.1365 * rate + 1),
                          static_cast<int>(0.2 * rate + 1));
    m_state.inputGain = 0.25;
    const double g = outputs * 0.5;
    for (int j = 0; j < kTapCount; ++j)
    {
        CFDNReverbState::CTap& tap = m_state.taps[static_cast<std::size_t>(j)];
        tap.delay = static_cast<std::int32_t>(std::lround(kTapDelays[j] * rate));
        tap.gain = kTapGains[j] * g;
    }
    m_state.modulationDepth = 0.1;
    // Set the network up for this rate now: lines never computed would keep
    // gain 1 and delay 0 and the loop would grow without bound.
    m_state.Clear();
    ApplyParameters(CValuesView(m_lastValues, kParamCount));
}

void CSimpleFDNReverb::OnResetState()
{
    m_state.Clear();
}

void CSimpleFDNReverb::ProcessBlock(CAudioBlock& block)
{
    m_rampOrders = 0;
    m_frames.Finish(*this, *this, block);
    m_state.FlushTinyState();
}

void CSimpleFDNReverb::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        m_sets[k + 1] = CValueSet{};
        SetValueSet(orders.GetAt(k), k + 1);
    }
}

void CSimpleFDNReverb::AdvanceVariations()
{
    for (int o = m_rampOrders - 1; o >= 0; --o)
        StepValues(o);
}

void CSimpleFDNReverb::UpdateControlValues()
{
    if (m_rampOrders > 0)
        UpdateCoefficients();
}

} // namespace Orvel::Audio::DSP::Filters
