#pragma once

// Block-based generators of MIDI sync from a transport: MIDI beat clock (24
// clocks per quarter note, Song Position Pointer, Stop, Continue; Start is
// never sent) and MIDI time code at 30 frames per second (full messages and
// quarter frames), with the tempo written as text into MTC user bits
// ("@BPM", "=ddd", ".ddd").
//
// Each call covers one block of `frames` samples and appends events timed in
// samples from the block start to `out`; the phase carries over in a state
// record that the caller owns. `timeOffset` (seconds) moves the messages
// ahead of the transport: a sender that knows its receiver's latency sends
// the position the music will have when the receiver plays it. Nothing
// allocates; one thread at a time per state (the audio thread).

#include <cstdint>

namespace Orvel::Audio
{
class ITransportInfo;
}

namespace Orvel::Audio::MIDI
{

class IMIDITarget;

struct MIDIClockSenderState
{
    // A start restarts the clock phase.
    bool alignStart = true;
    bool playing = false;
    // Samples from the start of the coming block to the next clock.
    double nextClockOffset = 0.0;
    // Quarter-note position expected at the start of the coming block.
    double expectedPosition = 0.0;
    double lastTimeOffset = 0.0;
    double lastOffsetInQuarterNotes = 0.0;
    // Quarter notes per minute.
    double lastTempo = 0.0;
    // Clocks left before Continue is sent.
    int continueCountdown = 0;
};

struct MTCSenderState
{
    bool playing = false;
    // Samples from the start of the coming block to the next quarter frame.
    double nextQuarterFrameOffset = 0.0;
    // Sample position expected at the start of the coming block.
    std::int64_t expectedPosition = 0;
    // Piece number (0..7) of the next quarter frame.
    int nextPiece = 0;
    double lastTimeOffset = 0.0;
    double lastSentTempo = 0.0;
    bool sendTempo = true;
};

void InitMIDIClockSender(MIDIClockSenderState& state);
// Clears the phase; keeps align-start. The next playing block sends Song
// Position and Continue without a Stop before them.
void ResetMIDIClockSender(MIDIClockSenderState& state);
// Clocks run whether or not the transport plays. A start, a jump of more than
// 0.05 quarter notes or a change of the time offset sends Stop (when needed)
// and Song Position at the block start, then Continue before the first clock,
// which lands on the next sixteenth note. Null transport: nothing.
void SendMIDIClock(MIDIClockSenderState& state, IMIDITarget& out, const ITransportInfo* transport,
                   double sampleRate, int frames, double timeOffset);

void InitMTCSender(MTCSenderState& state, bool sendTempo);
// Clears the phase; keeps the last sent tempo and the send-tempo switch. The
// next playing block sends a full message.
void ResetMTCSender(MTCSenderState& state);
// Full message on a start, a jump of more than a block or a change of the time
// offset; quarter frames every sampleRate / 120 samples while playing, each
// carrying the time of its own position; no quarter frame before time 0. The
// tempo text goes out on a resync or a change of tempo (only for tempos
// between 0 and 1000, exclusive). Null transport: only remembers the offset.
void SendMTC(MTCSenderState& state, IMIDITarget& out, const ITransportInfo* transport, double sampleRate,
             int frames, double timeOffset);

} // namespace Orvel::Audio::MIDI
