/*
 * Computes piecewise-linear shaping curves from breakpoints, and copies and stores them. SetShape
 * turns the points into slopes and knee widths, and UpdateBlendCoefficients then derives the knee
 * quadratics that Shape reads for each sample. The stored form holds only the first group, so
 * reading a curve back must derive the quadratics again. The asymmetric curve leaves all of this
 * to its two member curves.
 */
#include "dsp/tables/WaveShapingFunction.h"

#include <algorithm>
#include <new>
#include <utility>


namespace Orvel::Audio::DSP::Functions
{

// CWaveShapingFunction -------------------------------------------------------------

void CWaveShapingFunction::SetShape(double xDown, double yDown, double xUp, double yUp, double knee, double xScale,
                                    double yAtOne)
{
    // A breakpoint on the identity line stays where it is.
    m_xDown = xDown != yDown ? xDown * xScale : xDown;
    m_yDown = yDown;
    m_xUp = xUp != yUp ? xUp * xScale : xUp;
    m_yUp = yUp;
    if (m_xUp < m_xDown)
    {
        // Scaling can carry the lower point past the upper one: with xScale 2 a lower input of 0.5
        // becomes 1.0, beyond an upper 0.8 on the identity line. Inputs and outputs are swapped
        // together so that each point stays whole.
        std::swap(m_xUp, m_xDown);
        std::swap(m_yUp, m_yDown);
    }

    m_downRatio = m_xDown != 0.0 ? m_yDown / m_xDown : 1.0;
    m_midRatio = m_xUp != m_xDown ? (m_yUp - m_yDown) / (m_xUp - m_xDown) : 1.0;
    // A curve whose upper breakpoint is given at x = 1 has no upper segment of
    // its own. The width is tested too, after scaling and swapping: a swap can
    // bring the lower point (given at 1) up to x = 1, where the slope would be
    // infinite, and a point beyond 1 would reverse it.
    const double upWidth = 1.0 - m_xUp;
    m_upRatio = xUp != 1.0 && upWidth > 0.0 ? (yAtOne - m_yUp) / upWidth : m_midRatio;

    // With points (0.25, 0.125) and (0.75, 0.875), knee 0.5, xScale 1 and yAtOne 1, the slopes are
    // 0.5, 1.5 and 0.5, half is 0.25 and both knees are 0.125.
    const double half = (m_xUp - m_xDown) * 0.5;
    m_downKnee = std::min(m_xDown * knee, half);
    m_upKnee = std::min(upWidth * knee, half);
    UpdateBlendCoefficients();
}

Math::IFunction* CWaveShapingFunction::Clone() const
{
    // Yields null when memory runs out, so the caller has to test the result.
    return new (std::nothrow) CWaveShapingFunction(*this);
}

const char* CWaveShapingFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CWaveShapingFunction>();
}

bool CWaveShapingFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteDouble("upKnee", m_upKnee);
    ok = out.WriteDouble("downKnee", m_downKnee) && ok;
    ok = out.WriteDouble("xUp", m_xUp) && ok;
    ok = out.WriteDouble("yUp", m_yUp) && ok;
    ok = out.WriteDouble("upRatio", m_upRatio) && ok;
    ok = out.WriteDouble("midRatio", m_midRatio) && ok;
    ok = out.WriteDouble("xDown", m_xDown) && ok;
    ok = out.WriteDouble("yDown", m_yDown) && ok;
    ok = out.WriteDouble("downRatio", m_downRatio) && ok;
    return ok;
}

bool CWaveShapingFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool ok = in.ReadDouble("upKnee", m_upKnee);
    // The read stands before "&& ok" so that one missing value does not keep the later ones from
    // being read.
    ok = in.ReadDouble("downKnee", m_downKnee) && ok;
    ok = in.ReadDouble("xUp", m_xUp) && ok;
    ok = in.ReadDouble("yUp", m_yUp) && ok;
    ok = in.ReadDouble("upRatio", m_upRatio) && ok;
    ok = in.ReadDouble("midRatio", m_midRatio) && ok;
    ok = in.ReadDouble("xDown", m_xDown) && ok;
    ok = in.ReadDouble("yDown", m_yDown) && ok;
    ok = in.ReadDouble("downRatio", m_downRatio) && ok;
    // Runs after a partial read too, so the quadratics match whatever slopes the fields now hold.
    UpdateBlendCoefficients();
    return ok;
}

void CWaveShapingFunction::UpdateBlendCoefficients()
{
    // At distance +k the quadratic gives 2k * curve + k * slope, which is k times the upper slope;
    // at -k it gives -k times the middle one. Slopes 1.5 and 0.5 give curve -0.25 and slope 1.0,
    // hence 0.5k at +k.
    m_upBlendCurve = (m_upRatio - m_midRatio) * 0.25;
    m_upBlendSlope = (m_upRatio + m_midRatio) * 0.5;
    m_downBlendCurve = (m_midRatio - m_downRatio) * 0.25;
    m_downBlendSlope = (m_downRatio + m_midRatio) * 0.5;
}

// CAsymWaveShapingFunction ---------------------------------------------------------

Math::IFunction* CAsymWaveShapingFunction::Clone() const
{
    return new (std::nothrow) CAsymWaveShapingFunction(*this);
}

const char* CAsymWaveShapingFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CAsymWaveShapingFunction>();
}

bool CAsymWaveShapingFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("positiveFunction", m_positiveFunction);
    ok = out.WriteObject("negativeFunction", m_negativeFunction) && ok;
    return ok;
}

bool CAsymWaveShapingFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool ok = in.ReadObject("positiveFunction", m_positiveFunction);
    // The negative curve is read even when the positive one failed.
    ok = in.ReadObject("negativeFunction", m_negativeFunction) && ok;
    return ok;
}

} // namespace Orvel::Audio::DSP::Functions
