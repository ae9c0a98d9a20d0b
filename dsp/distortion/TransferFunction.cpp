/*
 * Holds the transfer curve's out-of-line parts: the single-precision power behind the shape mix,
 * copying, and storage, where writer and reader must use the same names.
 */
#include "dsp/distortion/TransferFunction.h"

#include <cmath>
#include <new>

#include "dsp/runtime/LanePower.h"

namespace Orvel::PluginsFilters
{

double CFraymaxTransferFunction::SinglePower(double q, double p)
{
    return Audio::DSP::Algorithm::Lanes::Pow(q, p);
}

Math::IFunction* CFraymaxTransferFunction::Clone() const
{
    // Null when memory runs out; the copy also carries the shape mix and lane choice, which
    // Serialize leaves out.
    return new (std::nothrow) CFraymaxTransferFunction(*this);
}

const char* CFraymaxTransferFunction::GetTypeId() const
{
    return Runtime::TypeIdOf<CFraymaxTransferFunction>();
}

bool CFraymaxTransferFunction::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteObject("responseCurve", m_responseCurve);
    // The call stands before ok, so an earlier failure does not skip the later writes.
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
    // NaN fails both comparisons and infinity fails isfinite, so either leaves m_maxValue as it
    // was.
    const bool scaleValid = maxValue == kNoQuantisation || (maxValue > 0.0f && std::isfinite(maxValue));
    if (scaleValid)
        m_maxValue = maxValue;
    return ok && scaleRead && scaleValid;
}

} // namespace Orvel::PluginsFilters
