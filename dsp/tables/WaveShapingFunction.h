#pragma once

// Transfer curves for waveshaping distortion.
//
// CWaveShapingFunction is a three-segment piecewise-linear curve: through the
// origin with the lower slope up to the lower breakpoint, the middle slope up
// to the upper breakpoint, then the upper slope. Each breakpoint may be rounded
// by a quadratic knee of half-width k that meets both neighbouring lines with
// equal value and slope at +-k. The default curve is the identity.
//
// CAsymWaveShapingFunction joins two such curves: the positive one for x >= 0
// and the negative one, mirrored through the origin, for x < 0 (its
// parameters are given as positive numbers).
//
// Both are stored in presets and re-created by class identifier; evaluation is
// const and may run on any number of threads while nobody changes the shape.

#include "math/functions/Function.h"

namespace Orvel::Audio::DSP::Functions
{

class CWaveShapingFunction : public virtual Math::IFunction
{
public:
    CWaveShapingFunction() = default;
    CWaveShapingFunction(const CWaveShapingFunction& other) = default;
    CWaveShapingFunction& operator=(const CWaveShapingFunction& other) = default;

    // Sets the whole curve from its two breakpoints (input, output). A
    // breakpoint off the identity line has its input scaled by xScale (the
    // drive); breakpoints given in the wrong order are swapped. The upper
    // segment runs to (1, yAtOne). `knee` is the fraction of the distance from
    // each breakpoint to its outer end that is rounded, capped at half the
    // middle segment so that the knees never overlap. A segment of zero width
    // gets slope 1 (the middle or lower one) or the middle slope (the upper
    // one, also when xUp is given as 1 or ends at or beyond 1).
    void SetShape(double xDown, double yDown, double xUp, double yUp, double knee, double xScale,
                  double yAtOne);
    // SetShape under the distortion core's names: smooth is the knee, drive
    // the input scale of off-diagonal breakpoints, yMax the output at x = 1.
    void Configure(double xDown, double yDown, double xUp, double yUp, double smooth, double drive,
                   double yMax)
    {
        SetShape(xDown, yDown, xUp, yUp, smooth, drive, yMax);
    }

    double Evaluate(double x) const override { return Shape(x); }
    // Evaluate without the virtual call, for loops over samples.
    double Shape(double x) const
    {
        // A knee of 0 (or below) never reaches its quadratic, so it never divides by 0.
        const double b = x - m_xUp;
        if (b >= m_upKnee)
            return m_yUp + m_upRatio * b;
        if (b >= -m_upKnee)
            return m_yUp + (b * b / m_upKnee + m_upKnee) * m_upBlendCurve + b * m_upBlendSlope;
        const double d = x - m_xDown;
        if (d >= m_downKnee)
            return m_yDown + m_midRatio * d;
        if (d >= -m_downKnee)
            return m_yDown + (d * d / m_downKnee + m_downKnee) * m_downBlendCurve + d * m_downBlendSlope;
        return x * m_downRatio;
    }
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The nine doubles "upKnee", "downKnee", "xUp", "yUp", "upRatio",
    // "midRatio", "xDown", "yDown", "downRatio", in this order.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // A missing value leaves its field unchanged; true only when all nine were read.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    double GetUpKnee() const { return m_upKnee; }
    double GetDownKnee() const { return m_downKnee; }
    double GetXUp() const { return m_xUp; }
    double GetYUp() const { return m_yUp; }
    double GetXDown() const { return m_xDown; }
    double GetYDown() const { return m_yDown; }
    double GetUpRatio() const { return m_upRatio; }
    double GetMidRatio() const { return m_midRatio; }
    double GetDownRatio() const { return m_downRatio; }
    // The knee quadratics: value = breakpoint y + (d^2 / knee + knee) curve
    // + d slope, d the distance from the breakpoint (for vector forms of Shape).
    double GetUpBlendCurve() const { return m_upBlendCurve; }
    double GetUpBlendSlope() const { return m_upBlendSlope; }
    double GetDownBlendCurve() const { return m_downBlendCurve; }
    double GetDownBlendSlope() const { return m_downBlendSlope; }

private:
    void UpdateBlendCoefficients();

    double m_upKnee = 0.0;
    double m_downKnee = 0.0;
    double m_xUp = 1.0;
    double m_yUp = 1.0;
    double m_upRatio = 1.0;
    double m_midRatio = 1.0;
    double m_xDown = 1.0;
    double m_yDown = 0.0;
    double m_downRatio = 1.0;

    // Knee quadratics, derived from the slopes.
    double m_upBlendCurve = 0.0;
    double m_upBlendSlope = 1.0;
    double m_downBlendCurve = 0.0;
    double m_downBlendSlope = 1.0;
};

class CAsymWaveShapingFunction : public virtual Math::IFunction
{
public:
    CAsymWaveShapingFunction() = default;
    CAsymWaveShapingFunction(const CAsymWaveShapingFunction& other) = default;
    CAsymWaveShapingFunction& operator=(const CAsymWaveShapingFunction& other) = default;

    // positive(x) for x >= 0, else -negative(-x).
    double Evaluate(double x) const override { return Shape(x); }
    // Evaluate without the virtual call, for loops over samples.
    double Shape(double x) const
    {
        return x >= 0.0 ? m_positiveFunction.Shape(x) : -m_negativeFunction.Shape(-x);
    }
    IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // The objects "positiveFunction" and "negativeFunction".
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // True only when both objects were read.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

    CWaveShapingFunction& GetPositiveFunction() { return m_positiveFunction; }
    const CWaveShapingFunction& GetPositiveFunction() const { return m_positiveFunction; }
    CWaveShapingFunction& GetNegativeFunction() { return m_negativeFunction; }
    const CWaveShapingFunction& GetNegativeFunction() const { return m_negativeFunction; }

private:
    CWaveShapingFunction m_positiveFunction;
    CWaveShapingFunction m_negativeFunction;
};

} // namespace Orvel::Audio::DSP::Functions

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CWaveShapingFunction, "CWaveShapingFunction",
                        "{F85A01EE-14A2-433e-B0B0-1C0D7E087306}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CAsymWaveShapingFunction, "CAsymWaveShapingFunction",
                        "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}");
