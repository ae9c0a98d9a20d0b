#pragma once

// Transports derived from the host's: a processor placed behind others sees
// the position that matches the audio it receives, and a processor running at
// a multiple of the host rate sees positions in its own samples.
//
// Both hold the inner transport without owning it; without one every
// operation answers 0 or false. They live on the stack of the block that uses them.

#include "datamodel/processing/TransportInfo.h"

#include <cstdint>

namespace Orvel::Audio::DSP
{

// Rate of quarter notes per second: tempo / 60, times 4 / denominator when the
// denominator is at least 1.
double GetQuarterNotesPerSecond(const ITransportInfo& transport);

// The inner transport moved in time by a number of samples (negative: earlier).
class CTransportInfoAdapter : public ITransportInfo
{
public:
    explicit CTransportInfoAdapter(const ITransportInfo* inner = nullptr) : m_inner(inner) {}

    void SetInner(const ITransportInfo* inner) { m_inner = inner; }
    // Stores the offset and, for a rate other than 0, the same offset in seconds.
    void SetOffset(std::int64_t samples, double sampleRate);
    std::int64_t GetSampleOffset() const { return m_sampleOffset; }
    double GetSecondsOffset() const { return m_secondsOffset; }
    // The seconds offset in quarter notes at the inner tempo.
    double GetOffsetInQuarterNotes() const;

    double GetTempo() const override;
    std::int32_t GetTimeSigNumerator() const override;
    std::int32_t GetTimeSigDenominator() const override;
    bool IsPlaying() const override;
    bool IsCycleActive() const override;
    bool IsRecording() const override;
    std::int64_t GetSamplePosition() const override;
    double GetTimePosition() const override;
    double GetPPQPosition() const override;
    // The bar line at or before the moved position, on the inner transport's grid of bars.
    double GetBarStartPPQPosition() const override;
    double GetCycleStartPPQPosition() const override;
    double GetCycleEndPPQPosition() const override;
    std::int32_t GetSMPTEFrameRate() const override;
    // Moved by the frame rate times the seconds offset.
    double GetSMPTEOffset() const override;

private:
    std::int64_t m_sampleOffset = 0;
    double m_secondsOffset = 0.0;
    const ITransportInfo* m_inner;
};

// The inner transport as a processor sees it that runs `ratio` times faster
// than the host, `offset` host samples late.
class COversampledTransportInfo : public ITransportInfo
{
public:
    COversampledTransportInfo(const ITransportInfo* inner, double ratio, double offset, double sampleRate)
        : m_inner(inner), m_ratio(ratio), m_offset(offset), m_sampleRate(sampleRate)
    {
    }

    // The offset in quarter notes at the inner tempo; 0 without tempo or rate.
    double GetLatencyInQuarterNotes() const;

    double GetTempo() const override;
    std::int32_t GetTimeSigNumerator() const override;
    std::int32_t GetTimeSigDenominator() const override;
    bool IsPlaying() const override;
    bool IsCycleActive() const override;
    bool IsRecording() const override;
    // (inner position - offset) x ratio, rounded half away from zero (saturated).
    std::int64_t GetSamplePosition() const override;
    double GetTimePosition() const override;
    double GetPPQPosition() const override;
    double GetBarStartPPQPosition() const override;
    double GetCycleStartPPQPosition() const override;
    double GetCycleEndPPQPosition() const override;
    std::int32_t GetSMPTEFrameRate() const override;
    double GetSMPTEOffset() const override;

private:
    const ITransportInfo* m_inner;
    double m_ratio;
    double m_offset;
    double m_sampleRate;
};

} // namespace Orvel::Audio::DSP
