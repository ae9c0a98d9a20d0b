#pragma once

// The magnitude response of a feed-forward comb (dry + wet x delayed input),
// as a stored curve over the frequency in Hz:
//     sqrt(dry^2 + wet^2 + 2 dry wet cos(2 pi f delay / sample rate)).
// Stored as "dry", "wet", "delay" (samples) and "invSampleRate" (s). Restoring:
// a field missing from a complete stream goes back to its default (dry 1, the
// others 0) and the read fails; a partial stream keeps the current value.
// Evaluation is const and may run on any thread while nobody writes.

#include "math/functions/Function.h"

namespace Orvel::Audio::DSP::Functions
{

class CCombFilterFrequencyResponse : public virtual Math::IFunction
{
public:
    CCombFilterFrequencyResponse() = default;
    CCombFilterFrequencyResponse(const CCombFilterFrequencyResponse&) = default;
    CCombFilterFrequencyResponse& operator=(const CCombFilterFrequencyResponse&) = default;

    double GetDry() const { return m_dry; }
    double GetWet() const { return m_wet; }
    double GetDelay() const { return m_delay; }
    double GetInvSampleRate() const { return m_invSampleRate; }
    void SetDry(double value) { m_dry = value; }
    void SetWet(double value) { m_wet = value; }
    void SetDelay(double samples) { m_delay = samples; }
    void SetInvSampleRate(double seconds) { m_invSampleRate = seconds; }

    bool Serialize(Serialization::IWriteDataStream& out) const override;
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
    double m_dry = 1.0;
    double m_wet = 0.0;
    double m_delay = 0.0;
    double m_invSampleRate = 0.0;
};

class CCombFilterGain final : public CCombFilterFrequencyResponse
{
public:
    double Evaluate(double frequency) const override;
    Math::IFunction* Clone() const override;
    const char* GetTypeId() const override;
};

} // namespace Orvel::Audio::DSP::Functions

ORVEL_DECLARE_TYPE_INFO(Orvel::Audio::DSP::Functions::CCombFilterGain, "CCombFilterGain",
                        "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}");
