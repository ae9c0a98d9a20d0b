/*
 * Evaluates the comb's gain at a frequency from four stored values, and writes and reads those
 * values by name.
 */
#include "dsp/filters/CombFilterResponse.h"

#include "serialization/DataStream.h"

#include <cmath>

namespace Orvel::Audio::DSP::Functions
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// Returns false for a missing field in a partial stream too, although the current value is then
// kept.
bool ReadField(const Serialization::IReadDataStream& in, const char* name, double& field, double fallback)
{
    if (in.ReadDouble(name, field))
        return true;
    if (!in.IsPartial())
        field = fallback;
    return false;
}

} // namespace

bool CCombFilterFrequencyResponse::Serialize(Serialization::IWriteDataStream& out) const
{
    bool ok = out.WriteDouble("dry", m_dry);
    // The call stands before "&& ok" so that a failed field does not keep later ones from being
    // written.
    ok = out.WriteDouble("wet", m_wet) && ok;
    ok = out.WriteDouble("delay", m_delay) && ok;
    ok = out.WriteDouble("invSampleRate", m_invSampleRate) && ok;
    return ok;
}

bool CCombFilterFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
    bool ok = ReadField(in, "dry", m_dry, 1.0);
    ok = ReadField(in, "wet", m_wet, 0.0) && ok;
    ok = ReadField(in, "delay", m_delay, 0.0) && ok;
    ok = ReadField(in, "invSampleRate", m_invSampleRate, 0.0) && ok;
    return ok;
}

double CCombFilterGain::Evaluate(double frequency) const
{
    const double dry = GetDry();
    const double wet = GetWet();
    const double power = dry * dry + wet * wet +
                         2.0 * dry * wet * std::cos(kTwoPi * frequency * GetInvSampleRate() * GetDelay());
    // With dry and wet both 1 the gain runs from 2 down to 0, where the cosine is -1; rounding
    // could leave the sum slightly negative there, and its root would be NaN.
    return std::sqrt(power > 0.0 ? power : 0.0);
}

Math::IFunction* CCombFilterGain::Clone() const
{
    return new CCombFilterGain(*this);
}

const char* CCombFilterGain::GetTypeId() const
{
    return Runtime::TypeIdOf<CCombFilterGain>();
}

} // namespace Orvel::Audio::DSP::Functions
