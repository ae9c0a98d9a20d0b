/*
 * Computes the gain and phase of digital filter sections at a frequency and stores their
 * coefficients. Evaluate scales hertz to cycles per sample with the stored inverse rate, TermsAt
 * turns that into the real and imaginary parts of numerator and denominator, and Magnitude or
 * Phase reduces these to one number. The cascade multiplies the gains of its sections, each of
 * which takes that path on its own, so each needs its inverse rate set first. Sections restore
 * through a table of names, targets and defaults that ReadFields walks.
 */
#include "math/functions/FilterResponse.h"

#include <algorithm>
#include <cmath>

#include "core/objects/StaticFactory.h"
#include "serialization/VectorSerializer.h"

namespace Orvel::Audio::DSP::Functions
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr double kInvTwoPi = 0.15915494309189535;
constexpr double kNyquist = 0.5; // in cycles per sample

// Writing and reading share these keys; changing one makes that entry unreadable in streams
// already stored.
constexpr char kBiquadsName[] = "biquads";
constexpr char kFilterPrefix[] = "filter";
constexpr char kUseOddStageName[] = "useOddStage";
constexpr char kOddFilterName[] = "oddFilter";

// The argument of re + i*im as a fraction of a turn, in [0, 1); 0 for a zero
// (or NaN) modulus.
double Turns(double re, double im)
{
    const double modulus = std::sqrt(re * re + im * im);
    // Without this exit the division below would be 0 / 0.
    if (modulus == 0.0 || std::isnan(modulus))
        return 0.0;
    // acos covers only the upper half circle, 0 to 0.5 turns, so the sign of im selects the half.
    // For re = 0, im = -1 it gives 0.25, and the result is 1 - 0.25 = 0.75. An im of -0.0 counts
    // as upper half, which keeps a positive real value at 0 turns.
    const double turns = std::acos(re / modulus) * kInvTwoPi;
    return im >= 0.0 ? turns : 1.0 - turns;
}

double Magnitude(const SResponseTerms& terms)
{
    // With a zero denominator the reciprocal is infinite: a nonzero numerator then gives infinity,
    // a zero one NaN.
    return std::sqrt(terms.numRe * terms.numRe + terms.numIm * terms.numIm) *
           (1.0 / std::sqrt(terms.denRe * terms.denRe + terms.denIm * terms.denIm));
}

double Phase(const SResponseTerms& terms)
{
    // The argument of a quotient is the difference of the arguments. It is not wrapped: 0.1 - 0.75
    // stays -0.65 and does not become 0.35.
    return Turns(terms.numRe, terms.numIm) - Turns(terms.denRe, terms.denIm);
}

double InverseOfRate(double sampleRate)
{
    // An infinite inverse would turn 0 Hz into 0 * infinity, a NaN; 0 maps each finite frequency
    // to DC.
    return sampleRate == 0.0 ? 0.0 : 1.0 / sampleRate;
}

// One named double: read it, or apply the restore rule for a missing field.
bool ReadField(const Serialization::IReadDataStream& in, const char* name, double& field, double fallback)
{
    if (in.ReadDouble(name, field))
        return true;
    if (!in.IsPartial())
        field = fallback;
    // Reports the miss even on a partial stream; ReadFields decides whether it counts as a
    // failure.
    return false;
}

// One row of a restore table. The pointer refers to a member of the object being restored, which
// must outlive the table.
struct SField
{
    const char* name;
    double* value;
    double fallback;
};

template <std::size_t N> bool ReadFields(const Serialization::IReadDataStream& in, const SField (&fields)[N])
{
    // ReadField stands left of && in the loop, so a miss does not stop the later fields from being
    // read or reset.
    bool allRead = true;
    for (const SField& field : fields)
        allRead = ReadField(in, field.name, *field.value, field.fallback) && allRead;
    return allRead || in.IsPartial();
}

} // namespace

// Second-order sections ------------------------------------------------------------

void CBiquadFrequencyResponse::SetCoefficients(double b0, double b1, double b2, double a1, double a2)
{
    m_inputCoeff0 = b0;
    m_inputCoeff1 = b1;
    m_inputCoeff2 = b2;
    // Kept with the sign of the adding recursion. Coefficients designed for a denominator 1 + a1
    // z^-1 + a2 z^-2 must be negated before they are passed in.
    m_outputCoeff1 = a1;
    m_outputCoeff2 = a2;
}

void CBiquadFrequencyResponse::SetSampleRate(double sampleRate)
{
    m_invSampleRate = InverseOfRate(sampleRate);
}

SResponseTerms CBiquadFrequencyResponse::TermsAt(double cyclesPerSample) const
{
    // At 12000 Hz and a rate of 48000 the argument is 0.25 and omega is pi / 2, so c1 = 0, s1 = 1,
    // c2 = -1, s2 = 0 up to rounding. With b = 0.25, 0.5, 0.25 and no output terms, the numerator
    // is 0 + 0.5i and the gain 0.5.
    const double omega = kTwoPi * cyclesPerSample;
    const double s1 = std::sin(omega);
    const double s2 = std::sin(2.0 * omega);
    const double c1 = std::cos(omega);
    const double c2 = std::cos(2.0 * omega);
    SResponseTerms terms;
    terms.numRe = m_inputCoeff0 + m_inputCoeff1 * c1 + m_inputCoeff2 * c2;
    // Delays enter as cos + i sin, so a lag counts as positive phase: a pure one-sample delay (b1
    // = 1, the rest 0) at 0.25 cycles gives +0.25 turns.
    terms.numIm = m_inputCoeff1 * s1 + m_inputCoeff2 * s2;
    // The output terms are subtracted because the recursion adds them; moving them to the left
    // side flips their sign.
    terms.denRe = 1.0 - m_outputCoeff1 * c1 - m_outputCoeff2 * c2;
    terms.denIm = -m_outputCoeff1 * s1 - m_outputCoeff2 * s2;
    return terms;
}

bool CBiquadFrequencyResponse::Serialize(Serialization::IWriteDataStream& out) const
{
    // Each later write stands left of &&, so it runs even after a failure.
    bool result = out.WriteDouble("inputCoeff0", m_inputCoeff0);
    result = out.WriteDouble("inputCoeff1", m_inputCoeff1) && result;
    result = out.WriteDouble("inputCoeff2", m_inputCoeff2) && result;
    result = out.WriteDouble("outputCoeff1", m_outputCoeff1) && result;
    result = out.WriteDouble("outputCoeff2", m_outputCoeff2) && result;
    result = out.WriteDouble("invSampleRate", m_invSampleRate) && result;
    return result;
}

bool CBiquadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
    // The fallbacks repeat the member initialisers in the header and must change with them. All
    // defaults together pass the signal unchanged, with gain 1.
    const SField fields[] = {
        {"inputCoeff0", &m_inputCoeff0, 1.0},   {"inputCoeff1", &m_inputCoeff1, 0.0},
        {"inputCoeff2", &m_inputCoeff2, 0.0},   {"outputCoeff1", &m_outputCoeff1, 0.0},
        {"outputCoeff2", &m_outputCoeff2, 0.0}, {"invSampleRate", &m_invSampleRate, 0.0},
    };
    return ReadFields(in, fields);
}

double CBiquadGain::Evaluate(double frequency) const
{
    // 30000 Hz at a rate of 48000 is 0.625 cycles and is held at 0.5; unclamped, the periodic sine
    // and cosine would mirror it to the gain at 0.375.
    return Magnitude(TermsAt(std::min(CyclesPerSample(frequency), kNyquist)));
}

Math::IFunction* CBiquadGain::Clone() const
{
    return new CBiquadGain(*this);
}

const char* CBiquadGain::GetTypeId() const
{
    return Runtime::TypeIdOf<CBiquadGain>();
}

double CBiquadPhaseShift::Evaluate(double frequency) const
{
    const double cycles = CyclesPerSample(frequency);
    // Exactly half the rate is still evaluated; only values above it give 0.
    return cycles > kNyquist ? 0.0 : Phase(TermsAt(cycles));
}

Math::IFunction* CBiquadPhaseShift::Clone() const
{
    return new CBiquadPhaseShift(*this);
}

const char* CBiquadPhaseShift::GetTypeId() const
{
    return Runtime::TypeIdOf<CBiquadPhaseShift>();
}

// First-order sections --------------------------------------------------------------

void CMonoQuadFrequencyResponse::SetCoefficients(double b0, double b1, double a1)
{
    m_inputCoeff0 = b0;
    m_inputCoeff1 = b1;
    m_outputCoeff1 = a1;
}

void CMonoQuadFrequencyResponse::SetSampleRate(double sampleRate)
{
    m_invSampleRate = InverseOfRate(sampleRate);
}

SResponseTerms CMonoQuadFrequencyResponse::TermsAt(double cyclesPerSample) const
{
    // The second-order formula without its double-angle terms. With b0 = b1 = 0.5 and a1 = 0, the
    // gain is 1 at DC (c = 1) and 0 at half the rate (c = -1).
    const double omega = kTwoPi * cyclesPerSample;
    const double s = std::sin(omega);
    const double c = std::cos(omega);
    SResponseTerms terms;
    terms.numRe = m_inputCoeff0 + m_inputCoeff1 * c;
    terms.numIm = m_inputCoeff1 * s;
    terms.denRe = 1.0 - m_outputCoeff1 * c;
    terms.denIm = -m_outputCoeff1 * s;
    return terms;
}

bool CMonoQuadFrequencyResponse::Serialize(Serialization::IWriteDataStream& out) const
{
    bool result = out.WriteDouble("inputCoeff0", m_inputCoeff0);
    result = out.WriteDouble("inputCoeff1", m_inputCoeff1) && result;
    result = out.WriteDouble("outputCoeff1", m_outputCoeff1) && result;
    result = out.WriteDouble("invSampleRate", m_invSampleRate) && result;
    return result;
}

bool CMonoQuadFrequencyResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
    // Unlike the second-order table, inputCoeff0 falls back to 0, so a section restored from an
    // empty complete stream has gain 0.
    const SField fields[] = {
        {"inputCoeff0", &m_inputCoeff0, 0.0},
        {"inputCoeff1", &m_inputCoeff1, 0.0},
        {"outputCoeff1", &m_outputCoeff1, 0.0},
        {"invSampleRate", &m_invSampleRate, 0.0},
    };
    return ReadFields(in, fields);
}

double CMonoQuadGain::Evaluate(double frequency) const
{
    return Magnitude(TermsAt(std::min(CyclesPerSample(frequency), kNyquist)));
}

Math::IFunction* CMonoQuadGain::Clone() const
{
    return new CMonoQuadGain(*this);
}

const char* CMonoQuadGain::GetTypeId() const
{
    return Runtime::TypeIdOf<CMonoQuadGain>();
}

double CMonoQuadPhaseShift::Evaluate(double frequency) const
{
    const double cycles = CyclesPerSample(frequency);
    return cycles > kNyquist ? 0.0 : Phase(TermsAt(cycles));
}

Math::IFunction* CMonoQuadPhaseShift::Clone() const
{
    return new CMonoQuadPhaseShift(*this);
}

const char* CMonoQuadPhaseShift::GetTypeId() const
{
    return Runtime::TypeIdOf<CMonoQuadPhaseShift>();
}

// Cascade -----------------------------------------------------------------------------

void CFilterCascadeGainResponse::SetSampleRate(double sampleRate)
{
    const double inverse = InverseOfRate(sampleRate);
    for (int i = 0; i < m_biquads.GetCount(); ++i)
        m_biquads[i].SetInvSampleRate(inverse);
    // Set even while the odd stage is off, so switching it on later needs no further call. A
    // section added afterwards with its default inverse of 0 stays at DC until this runs again.
    m_oddFilter.SetInvSampleRate(inverse);
}

double CFilterCascadeGainResponse::Evaluate(double frequency) const
{
    // A disabled odd stage must contribute 1.0, not its own gain, since a default first-order
    // section has gain 0 and would silence the product.
    double gain = m_useOddStage ? m_oddFilter.Evaluate(frequency) : 1.0;
    for (int i = 0; i < m_biquads.GetCount(); ++i)
        gain *= m_biquads[i].Evaluate(frequency);
    return gain;
}

Math::IFunction* CFilterCascadeGainResponse::Clone() const
{
    return new CFilterCascadeGainResponse(*this);
}

const char* CFilterCascadeGainResponse::GetTypeId() const
{
    return Runtime::TypeIdOf<CFilterCascadeGainResponse>();
}

bool CFilterCascadeGainResponse::Serialize(Serialization::IWriteDataStream& out) const
{
    bool result = out.WriteObject(kBiquadsName,
                                  Serialization::TVectorSerializer<CBiquadVector>(m_biquads, kFilterPrefix));
    result = out.WriteBool(kUseOddStageName, m_useOddStage) && result;
    // Written whether or not the stage is in use, so its coefficients survive being switched off.
    result = out.WriteObject(kOddFilterName, m_oddFilter) && result;
    return result;
}

bool CFilterCascadeGainResponse::DeSerialize(const Serialization::IReadDataStream& in)
{
    // The prefix must be the one used for writing, as it forms the names of the count and the
    // sections.
    Serialization::TDynamicVectorDeSerializer<CBiquadVector> biquads(m_biquads, kFilterPrefix);
    bool allRead = in.ReadObject(kBiquadsName, biquads);
    if (!in.ReadBool(kUseOddStageName, m_useOddStage))
    {
        allRead = false;
        if (!in.IsPartial())
            m_useOddStage = false;
    }
    // Read regardless of m_useOddStage: in a complete stream a missing odd filter fails the
    // restore even when the stage is off.
    allRead = in.ReadObject(kOddFilterName, m_oddFilter) && allRead;
    return allRead || in.IsPartial();
}

} // namespace Orvel::Audio::DSP::Functions

// Only the classes that implement Evaluate, Clone and GetTypeId are registered; the two
// coefficient bases leave these to their derived curves.
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CBiquadGain, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CBiquadPhaseShift, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CFilterCascadeGainResponse, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CMonoQuadGain, Orvel::Math::IFunction);
ORVEL_REGISTER_CLASS(Orvel::Audio::DSP::Functions::CMonoQuadPhaseShift, Orvel::Math::IFunction);
