/*
 * Keeps a sample position and a beat position side by side and converts them to seconds and
 * quarter notes on request. Advance adds to the beat position block by block, so earlier tempos
 * remain reflected in it, while MoveTo recomputes it from the samples at the current tempo.
 */
#include "engine/TransportInfo.h"

#include "core/base/NumericCast.h"

namespace Orvel::Audio::Engine
{

CTransportInfo::CTransportInfo(const CTransportInfo& other)
{
    *this = other;
}

// Atomics cannot be copied as a whole, so each field is loaded and stored alone. The copy is
// consistent only if nobody changes the source meanwhile.
CTransportInfo& CTransportInfo::operator=(const CTransportInfo& other)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    m_tempo.store(other.m_tempo.load(relaxed), relaxed);
    m_numerator.store(other.m_numerator.load(relaxed), relaxed);
    m_denominator.store(other.m_denominator.load(relaxed), relaxed);
    m_playing.store(other.m_playing.load(relaxed), relaxed);
    m_cycleActive.store(other.m_cycleActive.load(relaxed), relaxed);
    m_recording.store(other.m_recording.load(relaxed), relaxed);
    m_samplePosition.store(other.m_samplePosition.load(relaxed), relaxed);
    m_beatPosition.store(other.m_beatPosition.load(relaxed), relaxed);
    m_sampleRate.store(other.m_sampleRate.load(relaxed), relaxed);
    return *this;
}

double CTransportInfo::GetTimePosition() const
{
    const double rate = GetSampleRate();
    return rate > 0.0 ? static_cast<double>(GetSamplePosition()) / rate : 0.0;
}

double CTransportInfo::GetPPQPosition() const
{
    // Written as a negated comparison so that a NaN tempo also gives 0.
    if (!(GetTempo() > 0.0))
        return 0.0;
    const int denominator = GetTimeSigDenominator();
    const double beats = GetBeatPosition();
    return denominator > 0 ? beats * 4.0 / denominator : beats;
}

double CTransportInfo::GetBarStartPPQPosition() const
{
    const int numerator = GetTimeSigNumerator();
    const int denominator = GetTimeSigDenominator();
    if (GetTempo() == 0.0 || numerator == 0 || denominator == 0)
        return 0.0;
    // Saturating: a beat count beyond 64 bits (or NaN, read as 0) never overflows.
    const std::int64_t beats = Core::SaturatingCast<std::int64_t>(GetBeatPosition());
    // Integer division drops the unfinished bar: in 6/8, beat 13 gives 2 bars, and 6 x 2 x 4 / 8
    // is 6 quarter notes.
    const std::int64_t bars = beats / numerator;
    return static_cast<double>(numerator) * static_cast<double>(bars) * 4.0 / denominator;
}

void CTransportInfo::Advance(int frames)
{
    if (!IsPlaying())
        return;
    SetSamplePosition(GetSamplePosition() + frames);
    const double rate = GetSampleRate();
    // For example, 480 frames at 120 BPM and 48000 Hz add 0.02 beats.
    if (rate != 0.0)
        SetBeatPosition(GetBeatPosition() + frames * GetTempo() / (60.0 * rate));
}

void CTransportInfo::MoveTo(std::int64_t samples)
{
    SetSamplePosition(samples);
    const double rate = GetSampleRate();
    if (rate != 0.0)
        SetBeatPosition(static_cast<double>(samples) * GetTempo() / (60.0 * rate));
    else if (samples == 0)
        SetBeatPosition(0.0);
}

void CTransportInfo::ChangeSampleRate(double rate)
{
    const double old = GetSampleRate();
    if (rate == old || rate == 0.0)
        return;
    // Uses the old rate, so it must precede the store below: sample 48000 at 48000 Hz becomes
    // 96000 at 96000 Hz, still one second.
    if (old != 0.0)
        SetSamplePosition(
            Core::SaturatingCast<std::int64_t>(static_cast<double>(GetSamplePosition()) * rate / old));
    m_sampleRate.store(rate, std::memory_order_relaxed);
}

} // namespace Orvel::Audio::Engine
