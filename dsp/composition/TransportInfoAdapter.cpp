/*
 * Answers transport queries by asking another transport and correcting the answers that depend on
 * position. CTransportInfoAdapter adds an offset that SetOffset stores in samples and in seconds;
 * COversampledTransportInfo takes off a delay and scales the sample position alone by its ratio.
 * Both turn seconds into quarter notes through GetQuarterNotesPerSecond. Apart from the offsets
 * nothing is stored: each call reads the inner transport again, so that object must outlive its
 * use here, and a tempo change takes effect at once.
 */
#include "dsp/composition/TransportInfoAdapter.h"

#include "core/base/NumericCast.h"

#include <cmath>

namespace Orvel::Audio::DSP
{

double GetQuarterNotesPerSecond(const ITransportInfo& transport)
{
    // At tempo 120 a denominator of 4 gives 2 quarter notes per second and a denominator of 8
    // gives 1. For 0 or less the factor is left out, which avoids a division by zero and a
    // negative rate.
    double rate = transport.GetTempo() / 60.0;
    const std::int32_t denominator = transport.GetTimeSigDenominator();
    if (denominator >= 1)
        rate *= 4.0 / denominator;
    return rate;
}

// Transport adapter ------------------------------------------------------------------

void CTransportInfoAdapter::SetOffset(std::int64_t samples, double sampleRate)
{
    m_sampleOffset = samples;
    // 24000 samples at a rate of 48000 are 0.5 seconds. With a rate of 0 the seconds offset is 0,
    // so the sample position still moves while time and musical position stay.
    m_secondsOffset = sampleRate != 0.0 ? static_cast<double>(samples) / sampleRate : 0.0;
}

double CTransportInfoAdapter::GetOffsetInQuarterNotes() const
{
    if (m_inner == nullptr)
        return 0.0;
    const double rate = GetQuarterNotesPerSecond(*m_inner);
    // A rate that is infinite or not a number gives no shift, so that it cannot spoil the
    // positions computed from it.
    return rate != 0.0 && std::isfinite(rate) ? rate * m_secondsOffset : 0.0;
}

double CTransportInfoAdapter::GetTempo() const
{
    return m_inner != nullptr ? m_inner->GetTempo() : 0.0;
}

std::int32_t CTransportInfoAdapter::GetTimeSigNumerator() const
{
    return m_inner != nullptr ? m_inner->GetTimeSigNumerator() : 0;
}

std::int32_t CTransportInfoAdapter::GetTimeSigDenominator() const
{
    return m_inner != nullptr ? m_inner->GetTimeSigDenominator() : 0;
}

bool CTransportInfoAdapter::IsPlaying() const
{
    return m_inner != nullptr && m_inner->IsPlaying();
}

bool CTransportInfoAdapter::IsCycleActive() const
{
    return m_inner != nullptr && m_inner->IsCycleActive();
}

bool CTransportInfoAdapter::IsRecording() const
{
    return m_inner != nullptr && m_inner->IsRecording();
}

std::int64_t CTransportInfoAdapter::GetSamplePosition() const
{
    // Uses the whole-sample offset rather than the one in seconds, so the result is exact and does
    // not depend on the sample rate.
    return m_inner != nullptr ? m_inner->GetSamplePosition() + m_sampleOffset : 0;
}

double CTransportInfoAdapter::GetTimePosition() const
{
    return m_inner != nullptr ? m_inner->GetTimePosition() + m_secondsOffset : 0.0;
}

double CTransportInfoAdapter::GetPPQPosition() const
{
    return m_inner != nullptr ? m_inner->GetPPQPosition() + GetOffsetInQuarterNotes() : 0.0;
}

double CTransportInfoAdapter::GetBarStartPPQPosition() const
{
    if (m_inner == nullptr)
        return 0.0;
    const double barStart = m_inner->GetBarStartPPQPosition();
    const double shift = GetOffsetInQuarterNotes();
    const std::int32_t numerator = m_inner->GetTimeSigNumerator();
    const std::int32_t denominator = m_inner->GetTimeSigDenominator();
    // Without a shift the inner bar start already fits. A numerator below 1 gives no usable bar
    // length, and 0 would make the division below divide by zero.
    if (shift == 0.0 || numerator < 1)
        return barStart;
    // A bar in quarter notes; bar lines lie at barStart + k x length.
    const double length = denominator >= 1 ? numerator * 4.0 / denominator : static_cast<double>(numerator);
    // Example in 3/4 (length 3) with the bar start at 12 and the position at 14: a shift of 2
    // gives floor(4 / 3) = 1 and a bar start of 15; a shift of -3 gives floor(-1 / 3) = -1 and 9.
    // Truncating instead of floor would give 0 there and a bar line after the position.
    const double bars = std::floor((m_inner->GetPPQPosition() + shift - barStart) / length);
    const double result = barStart + length * bars;
    return std::isfinite(result) ? result : barStart;
}

double CTransportInfoAdapter::GetCycleStartPPQPosition() const
{
    // Not shifted: the cycle bounds are fixed places on the timeline and do not move with the
    // position.
    return m_inner != nullptr ? m_inner->GetCycleStartPPQPosition() : 0.0;
}

double CTransportInfoAdapter::GetCycleEndPPQPosition() const
{
    return m_inner != nullptr ? m_inner->GetCycleEndPPQPosition() : 0.0;
}

std::int32_t CTransportInfoAdapter::GetSMPTEFrameRate() const
{
    return m_inner != nullptr ? m_inner->GetSMPTEFrameRate() : 0;
}

double CTransportInfoAdapter::GetSMPTEOffset() const
{
    if (m_inner == nullptr)
        return 0.0;
    return m_inner->GetSMPTEOffset() + SMPTEFramesPerSecond(m_inner->GetSMPTEFrameRate()) * m_secondsOffset;
}

// Oversampled transport --------------------------------------------------------------

double COversampledTransportInfo::GetLatencyInQuarterNotes() const
{
    if (m_inner == nullptr || m_sampleRate == 0.0)
        return 0.0;
    const double rate = GetQuarterNotesPerSecond(*m_inner);
    // The offset is in host samples and m_sampleRate is the host rate: 480 samples at 48000 are
    // 0.01 seconds, which at tempo 120 in 4/4 makes 0.02 quarter notes.
    return rate != 0.0 ? m_offset / m_sampleRate * rate : 0.0;
}

double COversampledTransportInfo::GetTempo() const
{
    return m_inner != nullptr ? m_inner->GetTempo() : 0.0;
}

std::int32_t COversampledTransportInfo::GetTimeSigNumerator() const
{
    return m_inner != nullptr ? m_inner->GetTimeSigNumerator() : 0;
}

std::int32_t COversampledTransportInfo::GetTimeSigDenominator() const
{
    return m_inner != nullptr ? m_inner->GetTimeSigDenominator() : 0;
}

bool COversampledTransportInfo::IsPlaying() const
{
    return m_inner != nullptr && m_inner->IsPlaying();
}

bool COversampledTransportInfo::IsCycleActive() const
{
    return m_inner != nullptr && m_inner->IsCycleActive();
}

bool COversampledTransportInfo::IsRecording() const
{
    return m_inner != nullptr && m_inner->IsRecording();
}

std::int64_t COversampledTransportInfo::GetSamplePosition() const
{
    if (m_inner == nullptr)
        return 0;
    // The offset comes off before scaling because it counts host samples: position 1000, offset 10
    // and ratio 4 give 3960. It may be fractional, so the sum is done in double and rounded at the
    // end.
    const double position = (static_cast<double>(m_inner->GetSamplePosition()) - m_offset) * m_ratio;
    // std::round rounds halves away from zero.
    return Core::SaturatingCast<std::int64_t>(std::round(position));
}

double COversampledTransportInfo::GetTimePosition() const
{
    if (m_inner == nullptr)
        return 0.0;
    // Seconds do not depend on the ratio, so only the delay is taken off. With a rate of 0 it
    // cannot be expressed in seconds and the inner time is passed on.
    return m_sampleRate != 0.0 ? m_inner->GetTimePosition() - m_offset / m_sampleRate : m_inner->GetTimePosition();
}

double COversampledTransportInfo::GetPPQPosition() const
{
    // Moves back by the same delay as the time position, converted at the current tempo; quarter
    // notes need no scaling by the ratio either.
    return m_inner != nullptr ? m_inner->GetPPQPosition() - GetLatencyInQuarterNotes() : 0.0;
}

double COversampledTransportInfo::GetBarStartPPQPosition() const
{
    return m_inner != nullptr ? m_inner->GetBarStartPPQPosition() : 0.0;
}

double COversampledTransportInfo::GetCycleStartPPQPosition() const
{
    return m_inner != nullptr ? m_inner->GetCycleStartPPQPosition() : 0.0;
}

double COversampledTransportInfo::GetCycleEndPPQPosition() const
{
    return m_inner != nullptr ? m_inner->GetCycleEndPPQPosition() : 0.0;
}

std::int32_t COversampledTransportInfo::GetSMPTEFrameRate() const
{
    return m_inner != nullptr ? m_inner->GetSMPTEFrameRate() : 0;
}

double COversampledTransportInfo::GetSMPTEOffset() const
{
    return m_inner != nullptr ? m_inner->GetSMPTEOffset() : 0.0;
}

} // namespace Orvel::Audio::DSP
