#pragma once

// Frequency responses of digital filter sections, as curves of one variable:
// the frequency in hertz. A filter fills the coefficients and the inverse of
// its sample rate and hands a copy to a curve; the response is stored with
// its coefficients, so it survives a preset or a copy without the filter.
//
// Sections run the recursion that ADDS the output terms:
//     y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]
// (a first-order section without the [n-2] terms).
//
// Gains are linear magnitudes (not dB); above half the sample rate they hold
// the value at half the sample rate. Phases are fractions of a full turn in
// (-1, 1), 0 above half the sample rate. With an inverse sample rate of 0
// every frequency is evaluated at DC. A zero denominator gives an infinite or
// NaN gain; nothing is reported.
//
// Restoring: a field missing from a complete stream goes back to its default
// and the read fails; a partial stream keeps the current value and succeeds.
//
// Objects are not locked; evaluation is const and may run on any thread while
// nobody writes the coefficients.

#include "core/base/DynamicVector.h"
#include "math/functions/Function.h"

namespace Orvel::Audio::DSP::Functions
{

// Numerator and denominator of a section's transfer function at one frequency,
// as the gain and phase evaluations combine them.
struct SResponseTerms
{
    double numRe = 0.0;
    double numIm = 0.0;
    double denRe = 0.0;
    double denIm = 0.0;
};

// Coefficients of a second-order section; gain and phase derive from it.
class CBiquadFrequencyResponse : public virtual Math::IFunction
{
public:
    CBiquadFrequencyResponse() = default;
    CBiquadFrequencyResponse(const CBiquadFrequencyResponse&) = default;
    CBiquadFrequencyResponse& operator=(const CBiquadFrequencyResponse&) = default;

    void SetCoefficients(double b0, double b1, double b2, double a1, double a2);

    double GetInputCoeff0() const { return m_inputCoeff0; }
    double GetInputCoeff1() const { return m_inputCoeff1; }
    double GetInputCoeff2() const { return m_inputCoeff2; }
    double GetOutputCoeff1() const { return m_outputCoeff1; }
    double GetOutputCoeff2() const { return m_outputCoeff2; }
    // Seconds per sample; 0 evaluates every frequency at DC.
    double GetInvSampleRate() const { return m_invSampleRate; }

    void SetInputCoeff0(double value) { m_inputCoeff0 = value; }
    void SetInputCoeff1(double value) { m_inputCoeff1 = value; }
    void SetInputCoeff2(double value) { m_inputCoeff2 = value; }
    void SetOutputCoeff1(double value) { m_outputCoeff1 = value; }
    void SetOutputCoeff2(double value) { m_outputCoeff2 = value; }
    void SetInvSampleRate(double value) { m_invSampleRate = value; }
    // Stores 1 / rate, or 0 for a rate of 0.
    void SetSampleRate(double sampleRate);

    // "inputCoeff0", "inputCoeff1", "inputCoeff2", "outputCoeff1",
    // "outputCoeff2", "invSampleRate", in that order; the and of the writes.
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Defaults: 1 for inputCoeff0, 0 for the others.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

protected:
    double CyclesPerSample(double frequency) const { return frequency * m_invSampleRate; }
    SResponseTerms TermsAt(double cyclesPerSample) const;

private:
    double m_inputCoeff0 = 1.0;
    double m_inputCoeff1 = 0.0;
    double m_inputCoeff2 = 0.0;
    double m_outputCoeff1 = 0.0;
    double m_outputCoeff2 = 0.0;
    double m_invSampleRate = 0.0;
};

class CBiquadGain : public CBiquadFrequencyResponse
{
public:
    // Linear magnitude at `frequency` Hz.
    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
};

class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
    // Phase at `frequency` Hz in turns, in (-1, 1); 0 above half the sample rate.
    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
};

// Coefficients of a first-order section. Every default is 0 (b0 included), so
// a default section's gain is 0.
class CMonoQuadFrequencyResponse : public virtual Math::IFunction
{
public:
    CMonoQuadFrequencyResponse() = default;
    CMonoQuadFrequencyResponse(const CMonoQuadFrequencyResponse&) = default;
    CMonoQuadFrequencyResponse& operator=(const CMonoQuadFrequencyResponse&) = default;

    void SetCoefficients(double b0, double b1, double a1);

    double GetInputCoeff0() const { return m_inputCoeff0; }
    double GetInputCoeff1() const { return m_inputCoeff1; }
    double GetOutputCoeff1() const { return m_outputCoeff1; }
    double GetInvSampleRate() const { return m_invSampleRate; }

    void SetInputCoeff0(double value) { m_inputCoeff0 = value; }
    void SetInputCoeff1(double value) { m_inputCoeff1 = value; }
    void SetOutputCoeff1(double value) { m_outputCoeff1 = value; }
    void SetInvSampleRate(double value) { m_invSampleRate = value; }
    // Stores 1 / rate, or 0 for a rate of 0.
    void SetSampleRate(double sampleRate);

    // "inputCoeff0", "inputCoeff1", "outputCoeff1", "invSampleRate".
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

protected:
    double CyclesPerSample(double frequency) const { return frequency * m_invSampleRate; }
    SResponseTerms TermsAt(double cyclesPerSample) const;

private:
    double m_inputCoeff0 = 0.0;
    double m_inputCoeff1 = 0.0;
    double m_outputCoeff1 = 0.0;
    double m_invSampleRate = 0.0;
};

class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
};

class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
};

// Magnitude of a cascade of second-order sections, optionally preceded by one
// first-order section: the product of their gains (1.0 for an empty cascade).
// The owning filter writes the sections' coefficients directly.
class CFilterCascadeGainResponse : public virtual Math::IFunction
{
public:
    using CBiquadVector = Core::TDynamicVector<CBiquadGain>;

    CFilterCascadeGainResponse() = default;
    CFilterCascadeGainResponse(const CFilterCascadeGainResponse&) = default;
    CFilterCascadeGainResponse& operator=(const CFilterCascadeGainResponse&) = default;

    // Resize with SetCount; sections added by a restore start as defaults.
    CBiquadVector& GetBiquads() { return m_biquads; }
    const CBiquadVector& GetBiquads() const { return m_biquads; }
    bool GetUseOddStage() const { return m_useOddStage; }
    void SetUseOddStage(bool use) { m_useOddStage = use; }
    CMonoQuadGain& GetOddFilter() { return m_oddFilter; }
    const CMonoQuadGain& GetOddFilter() const { return m_oddFilter; }

    // Sets 1 / rate (0 for a rate of 0) on every section and on the odd stage.
    void SetSampleRate(double sampleRate);

    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
    // "biquads" (child: "filterCount", then "filter0", "filter1", ... each a
    // section), "useOddStage", "oddFilter" (child: a first-order section).
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // "filterCount" resizes the sections first (new ones default); a missing
    // count reads into the current sections on a partial stream only. A missing
    // "useOddStage" becomes false on a complete stream.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    CBiquadVector m_biquads;
    bool m_useOddStage = false;
    CMonoQuadGain m_oddFilter;
};

} // namespace Orvel::Audio::DSP::Functions

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CBiquadGain, "CBiquadGain",
                        "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CBiquadPhaseShift, "CBiquadPhaseShift",
                        "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CFilterCascadeGainResponse,
                        "CFilterCascadeGainResponse", "{72AD14F5-FAB4-49ca-ADF7-1D4E49DA19FF}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CMonoQuadGain, "CMonoQuadGain",
                        "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}");
ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CMonoQuadPhaseShift, "CMonoQuadPhaseShift",
                        "{48B0C70A-D795-4688-B588-A030C7283963}");
