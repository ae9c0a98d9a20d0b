#pragma once

// The standalone engine's musical transport: tempo, time signature, play and
// record state and the position in samples and in beats (units of the time
// signature's denominator, not quarter notes).
//
// Threads: every field is a relaxed atomic, so readers on any thread see each
// field as last stored, never torn. Changes made of several fields (the
// per-block advance, a position move, a sample-rate change) are serialised by
// the owner's lock; the audio callback hands the processor a copy made under
// that lock, which does not change while the processor runs.

#include "datamodel/processing/TransportInfo.h"

#include <atomic>
#include <cstdint>

namespace Orvel::Audio::Engine
{

class CTransportInfo : public virtual ITransportInfo
{
public:
    // 120 beats per minute in 4/4, playing, at position 0, sample rate 0.
    CTransportInfo() = default;
    // Copies every field, one relaxed load each.
    CTransportInfo(const CTransportInfo& other);
    CTransportInfo& operator=(const CTransportInfo& other);
    ~CTransportInfo() override = default;

    double GetTempo() const override { return m_tempo.load(std::memory_order_relaxed); }
    std::int32_t GetTimeSigNumerator() const override { return m_numerator.load(std::memory_order_relaxed); }
    std::int32_t GetTimeSigDenominator() const override
    {
        return m_denominator.load(std::memory_order_relaxed);
    }
    bool IsPlaying() const override { return m_playing.load(std::memory_order_relaxed); }
    // The standalone engine never loops.
    bool IsCycleActive() const override { return m_cycleActive.load(std::memory_order_relaxed); }
    bool IsRecording() const override { return m_recording.load(std::memory_order_relaxed); }
    std::int64_t GetSamplePosition() const override
    {
        return m_samplePosition.load(std::memory_order_relaxed);
    }
    // Seconds; 0 while the sample rate is not above 0.
    double GetTimePosition() const override;
    // Quarter notes; 0 while the tempo is not above 0; the beat position itself
    // when the denominator is not above 0.
    double GetPPQPosition() const override;
    // 0 when the tempo, numerator or denominator is 0; otherwise the whole
    // beats truncated toward zero to whole bars, in quarter notes (in 4/4 beat
    // -4.5 gives -4.0).
    double GetBarStartPPQPosition() const override;
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    std::int32_t GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }

    double GetBeatPosition() const { return m_beatPosition.load(std::memory_order_relaxed); }
    double GetSampleRate() const { return m_sampleRate.load(std::memory_order_relaxed); }

    void SetTempo(double bpm) { m_tempo.store(bpm, std::memory_order_relaxed); }
    void SetTimeSigNumerator(int numerator) { m_numerator.store(numerator, std::memory_order_relaxed); }
    void SetTimeSigDenominator(int denominator)
    {
        m_denominator.store(denominator, std::memory_order_relaxed);
    }
    void SetPlaying(bool playing) { m_playing.store(playing, std::memory_order_relaxed); }
    void SetRecording(bool recording) { m_recording.store(recording, std::memory_order_relaxed); }
    void SetSamplePosition(std::int64_t samples)
    {
        m_samplePosition.store(samples, std::memory_order_relaxed);
    }
    void SetBeatPosition(double beats) { m_beatPosition.store(beats, std::memory_order_relaxed); }

    // While playing: the sample position moves by `frames` and, when the rate
    // is not 0, the beat position by frames x tempo / (60 x rate), at the
    // tempo current now. Stopped: nothing.
    void Advance(int frames);
    // Moves to `samples`; the beat position follows at the current tempo when
    // the rate is not 0, and is zeroed for position 0 even without a rate.
    void MoveTo(std::int64_t samples);
    // A session's rate: a first non-zero rate is taken as it is; a change
    // between two non-zero rates rescales the sample position (truncated
    // toward zero) so that it keeps its time in seconds; 0 changes nothing.
    // The beat position stays.
    void ChangeSampleRate(double rate);

private:
    std::atomic<double> m_tempo{120.0};
    std::atomic<std::int32_t> m_numerator{4};
    std::atomic<std::int32_t> m_denominator{4};
    std::atomic<bool> m_playing{true};
    std::atomic<bool> m_cycleActive{false};
    std::atomic<bool> m_recording{false};
    std::atomic<std::int64_t> m_samplePosition{0};
    std::atomic<double> m_beatPosition{0.0};
    std::atomic<double> m_sampleRate{0.0};
};

} // namespace Orvel::Audio::Engine
