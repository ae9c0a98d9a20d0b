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

// The SMPTE frame rates a transport reports (ITransportInfo::GetSMPTEFrameRate).
// "Drop" rates count frames as the non-drop ones and skip frame numbers.
enum ESMPTEFrameRate : std::int32_t
{
    kSMPTENoFrameRate = 0,
    kSMPTE24fps = 1,
    kSMPTE25fps = 2,
    kSMPTE2997fps = 3,
    kSMPTE2997DropFps = 4,
    kSMPTE30fps = 5,
    kSMPTE30DropFps = 6,
    kSMPTE23976fps = 7,
    kSMPTE24976fps = 8,
    kSMPTE5994fps = 9,
    kSMPTE60fps = 10,
};

// Frames per second of a frame-rate code; 0 for none and for unknown codes.
constexpr double SMPTEFramesPerSecond(std::int32_t rate)
{
    switch (rate)
    {
    case kSMPTE24fps:
        return 24.0;
    case kSMPTE25fps:
        return 25.0;
    case kSMPTE2997fps:
    case kSMPTE2997DropFps:
        return 30000.0 / 1001.0;
    case kSMPTE30fps:
    case kSMPTE30DropFps:
        return 30.0;
    case kSMPTE23976fps:
        return 24000.0 / 1001.0;
    case kSMPTE24976fps:
        return 24.976;
    case kSMPTE5994fps:
        return 60000.0 / 1001.0;
    case kSMPTE60fps:
        return 60.0;
    default:
        return 0.0;
    }
}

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
    // The frame rate of the SMPTE offset below: an ESMPTEFrameRate code, 0 = none.
    virtual std::int32_t GetSMPTEFrameRate() const = 0;
    // Measured in frames of GetSMPTEFrameRate.
    virtual double GetSMPTEOffset() const = 0;

    virtual ~ITransportInfo() = default;
};

} // namespace Orvel::Audio
