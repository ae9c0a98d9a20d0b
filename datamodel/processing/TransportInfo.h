#pragma once

// The host's musical transport as one processing block sees it: tempo, time
// signature, play state and the block's position in samples, seconds and
// beats. Read-only; a processor never keeps the pointer beyond the block.
//
// Positions in "quarter notes" count beats of a quarter note whatever the
// time signature's denominator.

#include <cstdint>

namespace Orvel::Audio
{

class ITransportInfo
{
public:
    // Beats per minute; 0 when the host has no tempo.
    virtual double GetTempo() const = 0;
    virtual std::int32_t GetTimeSigNumerator() const = 0;
    virtual std::int32_t GetTimeSigDenominator() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsCycleActive() const = 0;
    virtual bool IsRecording() const = 0;
    // The first sample of the block.
    virtual std::int64_t GetSamplePosition() const = 0;
    virtual double GetTimePosition() const = 0;
    virtual double GetPPQPosition() const = 0;
    // The start of the bar that holds the block's first sample, in quarter notes.
    virtual double GetBarStartPPQPosition() const = 0;
    virtual double GetCycleStartPPQPosition() const = 0;
    virtual double GetCycleEndPPQPosition() const = 0;
    // Whole frames per second of the SMPTE offset below; 0 = none.
    virtual std::int32_t GetSMPTEFrameRate() const = 0;
    // Measured in frames of GetSMPTEFrameRate.
    virtual double GetSMPTEOffset() const = 0;

    virtual ~ITransportInfo() = default;
};

} // namespace Orvel::Audio
