#include "dsp/distortion/TransferFunction.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "core/StaticFactory.h"

namespace Orvel::PluginsFilters
{

namespace
{

double Sign(double v)
{
    return v >= 0.0 ? 1.0 : -1.0;
}

} // namespace

double CFraymaxTransferFunction::Evaluate(double x) const
{
    double y = m_responseCurve.Evaluate(x);
    if (!(y >= 0.0))
        y *= m_rectify;
    if (m_maxValue != kNoQuantisation)
    {
        // Nearest of the levels, halves away from zero.
        const double q = m_maxValue;
        y = std::trunc(Sign(y) * 0.5 + q * y) / q;
    }
    const double p = m_shapeMix;
    if (p >= 1.0)
        return y;
    const double a = std::fabs(x);
    // Below the smallest normal double |y| / a could overflow; the two powers
    // give the same blend without the division.
    const double r =
        a > DBL_MIN ? a * std::pow(std::fabs(y) / a, p) : std::pow(std::fabs(y), p) * std::pow(a, 1.0 - p);
    return ((Sign(y) - Sign(x)) * p + Sign(x)) * r;
}

Math::IFunction* CFraymaxTransferFunction::Clone() const
{
    return new (std::nothrow) CFraymaxTransferFunction(*this);
}

const char* CFraymaxTransferFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CFraymaxTransferFunction>();
}

bool CFraymaxTransferFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("responseCurve", m_responseCurve);
    ok = out.WriteDouble("rectify", m_rectify) && ok;
    ok = out.WriteFloat("maxValue", m_maxValue) && ok;
    return ok;
}

bool CFraymaxTransferFunction::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool ok = in.ReadObject("responseCurve", m_responseCurve);
    ok = in.ReadDouble("rectify", m_rectify) && ok;
    // A stored scale is either "off" or a positive number of levels: 0, a
    // negative number or NaN would put NaN into every sample.
    float maxValue = m_maxValue;
    const bool scaleRead = in.ReadFloat("maxValue", maxValue);
    const bool scaleValid = maxValue == kNoQuantisation || (maxValue > 0.0f && std::isfinite(maxValue));
    if (scaleValid)
        m_maxValue = maxValue;
    return ok && scaleRead && scaleValid;
}

} // namespace Orvel::PluginsFilters

ORVEL_REGISTER_CLASS(Orvel::PluginsFilters::CFraymaxTransferFunction);
ORVEL_REGISTER_CLASS(Orvel::PluginsFilters::CFraymaxTransferFunction, Orvel::Math::IFunction);
