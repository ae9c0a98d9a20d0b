// The transfer function over a whole oversampled run, several values at a
// time: the shaper's segments and knees, rectification, quantisation and the
// shape-mix blend become branch-free selects on vector lanes (four doubles
// with AVX2, chosen once at run time, else two with SSE2). Each lane runs the
// operations of the per-sample Apply in the same order, without fused
// multiply-adds, so both forms give the same bits. Lanes whose blend needs
// the double-precision powers (ratios outside the single-precision range,
// inputs at or below the smallest normal double) are taken again by Apply.

// The lane helpers take and return four-double vectors by value; they are
// always inlined into the AVX2 forms, so no call passes them across the
// plain ABI, about which GCC would warn.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "dsp/distortion/TransferFunction.h"
#include "dsp/runtime/CpuFeatures.h"
#include "dsp/runtime/LanePower.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace Orvel::PluginsFilters
{

namespace
{

using namespace Audio::DSP::Algorithm::Lanes;

// One side's curve in the order of CWaveShapingFunction::Shape.
struct SSide
{
    double upKnee, xUp, yUp, upRatio, upCurve, upSlope;
    double downKnee, xDown, yDown, midRatio, downCurve, downSlope, downRatio;
};

SSide SideOf(const Audio::DSP::Functions::CWaveShapingFunction& f)
{
    return {f.GetUpKnee(),
            f.GetXUp(),
            f.GetYUp(),
            f.GetUpRatio(),
            f.GetUpBlendCurve(),
            f.GetUpBlendSlope(),
            f.GetDownKnee(),
            f.GetXDown(),
            f.GetYDown(),
            f.GetMidRatio(),
            f.GetDownBlendCurve(),
            f.GetDownBlendSlope(),
            f.GetDownRatio()};
}

struct SRun
{
    SSide positive;
    SSide negative;
    double rectify;
    double scale;
    const double* mixes;
    int shift;
    const CFraymaxTransferFunction* function;
};

// One side's coefficients on every lane, with the knees' negatives.
template <class V>
struct TSideLanes
{
    V upKnee, upKneeBelow, xUp, yUp, upRatio, upCurve, upSlope;
    V downKnee, downKneeBelow, xDown, yDown, midRatio, downCurve, downSlope, downRatio;
};

template <class V>
[[gnu::always_inline]] inline TSideLanes<V> SideLanes(const SSide& s)
{
    return {Splat<V>(s.upKnee),    Splat<V>(-s.upKnee),   Splat<V>(s.xUp),      Splat<V>(s.yUp),
            Splat<V>(s.upRatio),   Splat<V>(s.upCurve),   Splat<V>(s.upSlope),  Splat<V>(s.downKnee),
            Splat<V>(-s.downKnee), Splat<V>(s.xDown),     Splat<V>(s.yDown),    Splat<V>(s.midRatio),
            Splat<V>(s.downCurve), Splat<V>(s.downSlope), Splat<V>(s.downRatio)};
}

// CAsymWaveShapingFunction::Shape on lanes: the curve of x's side at |x|,
// with x's sign. A lane keeps the upper knee's quadratic only from
// b >= -upKnee on and the lower knee's only below that, so one division
// serves both: b^2 / upKnee there, d^2 / downKnee elsewhere.
template <class V, bool Symmetric>
[[gnu::always_inline]] inline V ShapeLanes(const TSideLanes<V>& p, const TSideLanes<V>& n, V x)
{
    const auto positive = x >= Splat<V>(0.0);
    const V u = positive ? x : -x;
#define ORVEL_SIDE(field) (Symmetric ? p.field : (positive ? p.field : n.field))
    const V upKnee = ORVEL_SIDE(upKnee);
    const V downKnee = ORVEL_SIDE(downKnee);
    const V b = u - ORVEL_SIDE(xUp);
    const V d = u - ORVEL_SIDE(xDown);
    const auto upper = b >= ORVEL_SIDE(upKneeBelow);
    const V quadratic = (upper ? b * b : d * d) / (upper ? upKnee : downKnee);
    const V yUp = ORVEL_SIDE(yUp);
    const V yDown = ORVEL_SIDE(yDown);
    const V upLine = yUp + ORVEL_SIDE(upRatio) * b;
    const V upBend = yUp + (quadratic + upKnee) * ORVEL_SIDE(upCurve) + b * ORVEL_SIDE(upSlope);
    const V midLine = yDown + ORVEL_SIDE(midRatio) * d;
    const V downBend = yDown + (quadratic + downKnee) * ORVEL_SIDE(downCurve) + d * ORVEL_SIDE(downSlope);
    V s = u * ORVEL_SIDE(downRatio);
    s = d >= ORVEL_SIDE(downKneeBelow) ? downBend : s;
#undef ORVEL_SIDE
    s = d >= downKnee ? midLine : s;
    s = upper ? upBend : s;
    s = b >= upKnee ? upLine : s;
    return positive ? s : -s;
}

template <class V>
[[gnu::always_inline]] inline V SignLanes(V v)
{
    return v >= Splat<V>(0.0) ? Splat<V>(1.0) : Splat<V>(-1.0);
}

template <class M>
[[gnu::always_inline]] inline bool AnyLane(M mask)
{
    constexpr int lanes = sizeof(M) / sizeof(std::int64_t);
    std::int64_t any = 0;
    for (int l = 0; l < lanes; ++l)
        any |= mask[l];
    return any != 0;
}

// The shape mixes of the values j to j + lanes - 1 (j a multiple of lanes).
template <class V>
[[gnu::always_inline]] inline V MixLanes(const double* mixes, int j, int shift)
{
    constexpr int lanes = sizeof(V) / sizeof(double);
    if ((1 << shift) >= lanes)
        return Splat<V>(mixes[j >> shift]);
    if constexpr (lanes == 4)
        if (shift == 1)
        {
            // Two mixes, each for two values.
            V2d pair;
            std::memcpy(&pair, mixes + (j >> 1), sizeof(V2d));
            return __builtin_shufflevector(pair, pair, 0, 0, 1, 1);
        }
    // One mix per value.
    V p;
    std::memcpy(&p, mixes + j, sizeof(V));
    return p;
}

// Values taken through each stage before the next: each stage's loop is
// short, so the processor overlaps its iterations.
constexpr int kStageValues = 256;

template <class V, bool Symmetric, bool Quantise, bool Power>
[[gnu::always_inline]] inline void RunBody(const SRun& run, double* values, int count)
{
    constexpr int lanes = sizeof(V) / sizeof(double);
    const TSideLanes<V> positive = SideLanes<V>(run.positive);
    const TSideLanes<V> negative = SideLanes<V>(run.negative);
    const V rectify = Splat<V>(run.rectify);
    const V scale = Splat<V>(run.scale);
    const double* mixes = run.mixes;
    const int shift = run.shift;
    const int whole = count - count % lanes;
    alignas(32) double inputs[kStageValues];
    alignas(32) double ratios[kStageValues];
    alignas(32) double exponents[kStageValues];
    for (int start = 0; start < whole; start += kStageValues)
    {
        const int n = std::min(kStageValues, whole - start);
        double* out = values + start;
        // The shaper, rectification and quantisation.
        for (int j = 0; j < n; j += lanes)
        {
            V x;
            std::memcpy(&x, out + j, sizeof(V));
            if constexpr (Power)
                std::memcpy(inputs + j, &x, sizeof(V));
            V y = ShapeLanes<V, Symmetric>(positive, negative, x);
            y = y >= Splat<V>(0.0) ? y : y * rectify;
            if constexpr (Quantise)
                y = Trunc(SignLanes(y) * Splat<V>(0.5) + scale * y) / scale;
            std::memcpy(out + j, &y, sizeof(V));
        }
        if constexpr (!Power)
            continue;
        // The ratios |y| / |x| and the power's exponents p log2(ratio).
        for (int j = 0; j < n; j += lanes)
        {
            V x;
            V y;
            std::memcpy(&x, inputs + j, sizeof(V));
            std::memcpy(&y, out + j, sizeof(V));
            const V ratio = Abs(y) / Abs(x);
            const V exponent = MixLanes<V>(mixes, start + j, shift) * Log2(ratio);
            std::memcpy(ratios + j, &ratio, sizeof(V));
            std::memcpy(exponents + j, &exponent, sizeof(V));
        }
        // The blend, where the mix is below 1.
        for (int j = 0; j < n; j += lanes)
        {
            V x;
            V y;
            V ratio;
            V exponent;
            std::memcpy(&x, inputs + j, sizeof(V));
            std::memcpy(&y, out + j, sizeof(V));
            std::memcpy(&ratio, ratios + j, sizeof(V));
            std::memcpy(&exponent, exponents + j, sizeof(V));
            const V p = MixLanes<V>(mixes, start + j, shift);
            const V a = Abs(x);
            const V sx = SignLanes(x);
            const auto zero = (ratio == Splat<V>(0.0)) & (p > Splat<V>(0.0));
            const V power = zero ? Splat<V>(0.0) : Exp2(exponent);
            const V blend = ((SignLanes(y) - sx) * p + sx) * (a * power);
            const auto shaped = p >= Splat<V>(1.0);
            const auto inRange = (ratio > Splat<V>(CFraymaxTransferFunction::kPowerLow)) &
                                 (ratio < Splat<V>(CFraymaxTransferFunction::kPowerHigh));
            const auto ready = shaped | ((a > Splat<V>(DBL_MIN)) & (inRange | zero));
            y = shaped ? y : blend;
            if (AnyLane(~ready))
                for (int l = 0; l < lanes; ++l)
                    if (ready[l] == 0)
                        y[l] = run.function->Apply(x[l], p[l]);
            std::memcpy(out + j, &y, sizeof(V));
        }
    }
    for (int j = whole; j < count; ++j)
        values[j] = run.function->Apply(values[j], Power ? mixes[j >> shift] : 1.0);
}

using FRun = void (*)(const SRun&, double*, int);

template <bool Symmetric, bool Quantise, bool Power>
void RunPlain(const SRun& run, double* values, int count)
{
    RunBody<V2d, Symmetric, Quantise, Power>(run, values, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <bool Symmetric, bool Quantise, bool Power>
__attribute__((target("avx2"))) void RunAvx2(const SRun& run, double* values, int count)
{
    RunBody<V4d, Symmetric, Quantise, Power>(run, values, count);
}
#endif

// The eight forms of one instruction set, indexed by Symmetric * 4 + Quantise * 2 + Power.
struct SRunTable
{
    FRun forms[8];
};

const SRunTable& PlainRuns()
{
    static const SRunTable table{{&RunPlain<false, false, false>, &RunPlain<false, false, true>,
                                  &RunPlain<false, true, false>, &RunPlain<false, true, true>,
                                  &RunPlain<true, false, false>, &RunPlain<true, false, true>,
                                  &RunPlain<true, true, false>, &RunPlain<true, true, true>}};
    return table;
}

// The AVX2 forms, or null where the processor lacks AVX2.
const SRunTable* WideRuns()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const SRunTable table{{&RunAvx2<false, false, false>, &RunAvx2<false, false, true>,
                                  &RunAvx2<false, true, false>, &RunAvx2<false, true, true>,
                                  &RunAvx2<true, false, false>, &RunAvx2<true, false, true>,
                                  &RunAvx2<true, true, false>, &RunAvx2<true, true, true>}};
    return Audio::DSP::ProcessorHasAvx2() ? &table : nullptr;
#else
    return nullptr;
#endif
}

} // namespace

void CFraymaxTransferFunction::ApplyRun(double* values, int count, const double* shapeMixes, int shift) const
{
    if (count <= 0)
        return;
    // The power only where some value's mix is below 1 (or not a number).
    const int mixes = ((count - 1) >> shift) + 1;
    bool power = false;
    for (int i = 0; i < mixes && !power; ++i)
        power = !(shapeMixes[i] >= 1.0);

    SRun run{SideOf(m_responseCurve.GetPositiveFunction()),
             SideOf(m_responseCurve.GetNegativeFunction()),
             m_rectify,
             static_cast<double>(m_maxValue),
             shapeMixes,
             shift,
             this};
    // Bitwise, so that sides differing only in the sign of a zero stay apart.
    const bool symmetric = std::memcmp(&run.positive, &run.negative, sizeof(SSide)) == 0;
    const bool quantise = m_maxValue != kNoQuantisation;
    const int form = (symmetric ? 4 : 0) + (quantise ? 2 : 0) + (power ? 1 : 0);
    const SRunTable* wide = m_wideLanes ? WideRuns() : nullptr;
    (wide != nullptr ? *wide : PlainRuns()).forms[form](run, values, count);
}

bool CFraymaxTransferFunction::UseWideLanes(bool wide)
{
    m_wideLanes = wide;
    return wide && WideRuns() != nullptr;
}

} // namespace Orvel::PluginsFilters
