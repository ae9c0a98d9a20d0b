#pragma once

// The whole transfer curve of the distortion core, as one function of the
// input sample: an asymmetric wave shaper, then rectification of its negative
// half, quantisation to a number of levels per unit and a blend back towards
// the input (the shape mix).
//
// The shape mix p blends magnitudes geometrically, |x|^(1 - p) |y|^p, while
// the sign moves linearly from the input's (p = 0) to the shaped one's
// (p = 1), so that a partial mix follows the shaper's bends instead of
// averaging two waveforms.
//
// The distortion core holds it as CFraymaxCore::CTransferFunction. Stored in
// presets and re-created by class identifier; evaluation is const and
// allocation-free (audio thread, once per oversampled sample or over a whole
// oversampled run at once, with the same values).

#include "dsp/tables/WaveShapingFunction.h"

#include <cfloat>
#include <cmath>

namespace Orvel::PluginsFilters
{

class CFraymaxTransferFunction : public virtual Math::IFunction
{
public:
    // The quantisation scale that turns quantisation off: 1 shifted left by
    // 31 bits in a 32-bit integer ("Bit Depth" Off).
    static constexpr float kNoQuantisation = -2147483648.0f;

    // The ratios |y| / |x| whose shape-mix power takes the single-precision
    // form: strictly between these two.
    static constexpr double kPowerLow = 1e-30;
    static constexpr double kPowerHigh = 1e30;

    CFraymaxTransferFunction() = default;
    CFraymaxTransferFunction(const CFraymaxTransferFunction&) = default;
    CFraymaxTransferFunction& operator=(const CFraymaxTransferFunction&) = default;

    double Evaluate(double x) const override { return Apply(x, m_shapeMix); }
    // Evaluate at shape mix `shapeMix` instead of the stored one, without the
    // virtual call, for loops over samples whose mix moves per sample.
    double Apply(double x, double shapeMix) const
    {
        double y = m_responseCurve.Shape(x);
        if (!(y >= 0.0))
            y *= m_rectify;
        if (m_maxValue != kNoQuantisation)
        {
            // Nearest of the levels, halves away from zero.
            const double q = m_maxValue;
            y = std::trunc(Sign(y) * 0.5 + q * y) / q;
        }
        const double p = shapeMix;
        if (p >= 1.0)
            return y;
        const double a = std::fabs(x);
        // Below the smallest normal double |y| / a could overflow; the two
        // powers give the same blend without the division.
        const double r =
            a > DBL_MIN ? a * Power(std::fabs(y) / a, p) : std::pow(std::fabs(y), p) * std::pow(a, 1.0 - p);
        return ((Sign(y) - Sign(x)) * p + Sign(x)) * r;
    }
    // Apply over a run in place: value j at shape mix shapeMixes[j >> shift]
    // (so shapeMixes holds one mix per 2^shift values). The same values as
    // Apply value by value, computed several at a time where the processor
    // allows; the power is skipped when no mix of the run is below 1.
    void ApplyRun(double* values, int count, const double* shapeMixes, int shift) const;
    // With `wide` (the default), runs take four values per vector where the
    // processor has AVX2; else two. Both give the values of Apply. Answers
    // whether the four-value form is in use. Not stored.
    bool UseWideLanes(bool wide);
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The object "responseCurve", the double "rectify" and the float
    // "maxValue", in this order; the shape mix is not stored.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // True only when all three were read; a missing value keeps its field, and
    // so does a quantisation scale that is neither "off" nor a positive number
    // (reported as failure).
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    Audio::DSP::Functions::CAsymWaveShapingFunction& GetResponseCurve() { return m_responseCurve; }
    const Audio::DSP::Functions::CAsymWaveShapingFunction& GetResponseCurve() const
    {
        return m_responseCurve;
    }

    // Factor of negative shaper outputs: 1 keeps them, 0 removes them (half
    // wave), -1 folds them up (full wave).
    double GetRectify() const { return m_rectify; }
    void SetRectify(double rectify) { m_rectify = rectify; }

    // Levels per unit (2^(bits - 1)); kNoQuantisation for none.
    float GetMaxValue() const { return m_maxValue; }
    void SetMaxValue(float maxValue) { m_maxValue = maxValue; }

    // 0 to 1; 1 (or more) returns the shaped value alone.
    double GetShapeMix() const { return m_shapeMix; }
    void SetShapeMix(double shapeMix) { m_shapeMix = shapeMix; }

private:
    static double Sign(double v) { return v >= 0.0 ? 1.0 : -1.0; }
    // q^p for a ratio q >= 0 and a mix p in [0, 1): to single precision
    // (within a float ulp, far below what the audio path keeps, at a
    // fraction of the cost) while q lies well inside the float range, else
    // in double. The run form computes the same power on vector lanes.
    static double Power(double q, double p)
    {
        if (q > kPowerLow && q < kPowerHigh)
            return SinglePower(q, p);
        return std::pow(q, p);
    }
    // The power out of line, so that Apply stays small where it is inlined.
    static double SinglePower(double q, double p);

    Audio::DSP::Functions::CAsymWaveShapingFunction m_responseCurve;
    double m_rectify = 1.0;
    float m_maxValue = kNoQuantisation;
    double m_shapeMix = 1.0;
    bool m_wideLanes = true;
};

} // namespace Orvel::PluginsFilters

ORVEL_DECLARE_TYPE_INFO(Orvel::PluginsFilters::CFraymaxTransferFunction, "CFraymaxCore::CTransferFunction",
                        "{97DFF935-BDCD-4e40-AE60-1457A78D9611}");
