#pragma once

// What the engine remembers between blocks while it listens to its own MIDI
// input: the tap tempo, the incoming MIDI clock and the incoming MIDI time
// code. Owned by the audio thread; other threads ask for a reset through the
// engine's request flags instead of writing it.
//
// Times are absolute sample times (block start + event offset) unless a field
// says otherwise.

#include <cstdint>

namespace Orvel::Audio::Engine
{

struct CMIDIReceiveState
{
    static constexpr int kClockWindow = 24;

    // Tap tempo.
    bool previousTapSeen = false;
    double previousTapTime = 0.0;
    // Beats per minute; cleared only by an interval out of range.
    double tapTempoEstimate = 0.0;

    // MIDI clock.
    bool clockStartPending = false;
    bool clockRunning = false;
    bool clockResyncRequested = false;
    // MIDI clocks since song position 0; -1 while unknown.
    std::int64_t clockCounter = -1;
    double clockIntervals[kClockWindow] = {};
    int clockIntervalCount = 0;
    bool lastClockSeen = false;
    double lastClockTime = 0.0;
    // Survives resets.
    double clockTempoEstimate = 0.0;
    int clockLatency = 0;

    // MIDI time code.
    double mtcFrameRate = 1.0;
    double mtcPosition = 0.0;
    // 0 idle, 1 header seen, 2 and 3 inside a full message or user bits.
    int sysExState = 0;
    int mtcSubId = 0;
    unsigned char userBitChars[4] = {0, 0, 0, 0};
    // 0 idle, 1 "@BPM" seen, 2 integer part read.
    int tempoTextState = 0;
    double receivedTempo = 0.0;
    // -1..6: the last quarter-frame piece, -1 after piece 7 or a full message.
    int lastQuarterFramePiece = -1;
    bool fullFramePending = false;
    bool mtcRunning = false;
    double lastQuarterFrameTime = 0.0;
    int mtcLatency = 0;

    int previousBlockFrames = 0;

    // Clears the clock fields that a sync switch or a session opening clears
    // (not the tempo estimate).
    void ResetClock()
    {
        clockStartPending = false;
        clockRunning = false;
        clockResyncRequested = false;
        clockCounter = -1;
        clockIntervalCount = 0;
        lastClockSeen = false;
        lastClockTime = 0.0;
        clockLatency = 0;
    }
    // The same for time code (the sub-ID, user bits, tempo text and last piece stay).
    void ResetMTC()
    {
        mtcFrameRate = 1.0;
        mtcPosition = 0.0;
        sysExState = 0;
        fullFramePending = false;
        mtcRunning = false;
        lastQuarterFrameTime = 0.0;
        mtcLatency = 0;
    }
    // Everything a session opening clears.
    void ResetSession()
    {
        previousTapSeen = false;
        previousTapTime = 0.0;
        ResetClock();
        ResetMTC();
        previousBlockFrames = 0;
    }
};

} // namespace Orvel::Audio::Engine
