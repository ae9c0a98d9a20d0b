/*
 * Turns the transport's position and tempo into timed MIDI clock and time code events, one audio
 * block per call. Each sender compares the transport with the position its state predicted; a
 * start, a jump or a changed offset leads to a resync, which announces the position and moves the
 * next tick onto a boundary the receiver can count from. A loop then emits the ticks that fall
 * inside the block. The distance left to the next tick goes back into the state, so blocks have to
 * be passed in order, with the same state record.
 */
#include "dsp/midi/MIDISyncSenders.h"

#include "core/base/NumericCast.h"
#include "datamodel/processing/MIDIEvent.h"
#include "datamodel/processing/TransportInfo.h"

#include <algorithm>
#include <cmath>

namespace Orvel::Audio::MIDI
{

namespace
{

constexpr unsigned char kClock = 0xF8;
constexpr unsigned char kContinue = 0xFB;
constexpr unsigned char kStop = 0xFC;
constexpr unsigned char kSongPosition = 0xF2;
constexpr unsigned char kQuarterFrame = 0xF1;

// A one-byte real-time message keeps the default event size of 3 with both data bytes 0.
void AppendStatus(IMIDITarget& out, unsigned char status, double time)
{
    CMIDIEvent event;
    event.GetData()[0] = status;
    event.SetTime(time);
    out.AddEvent(event);
}

// Any message, as consecutive events of at most 4 bytes (how SysEx travels).
void AppendBytes(IMIDITarget& out, const unsigned char* bytes, int count, double time)
{
    // A 15-byte message becomes events of 4, 4, 4 and 3 bytes. They share one time, so the
    // receiver of the events must keep their order for the message to stay whole.
    for (int start = 0; start < count; start += CMIDIEvent::kMaxSize)
    {
        const int size = std::min(CMIDIEvent::kMaxSize, count - start);
        CMIDIEvent event;
        std::fill_n(event.GetData(), CMIDIEvent::kMaxSize, static_cast<unsigned char>(0));
        std::copy_n(bytes + start, size, event.GetData());
        event.SetSize(size);
        event.SetTime(time);
        out.AddEvent(event);
    }
}

struct STimeFields
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    double framePart = 0.0; // frames into the second, not rounded
};

// Expects s of 0 or more, which the callers ensure. 3661.5 seconds give 1 hour, 1 minute, 1 second
// and a framePart of 15.
STimeFields SplitTime(double s)
{
    STimeFields fields;
    fields.hours = Core::SaturatingCast<int>(std::floor(s / 3600.0));
    double rest = s - fields.hours * 3600.0;
    fields.minutes = Core::SaturatingCast<int>(rest / 60.0);
    rest -= fields.minutes * 60.0;
    fields.seconds = Core::SaturatingCast<int>(rest);
    fields.framePart = (rest - fields.seconds) * 30.0;
    return fields;
}

// A frame that rounding pushed to 30 belongs to the next second.
void CarryFrame(STimeFields& fields, int& frame)
{
    // The carry can run through all fields: 0:59:59 with frame 30 becomes 1:00:00 with frame 0.
    // Hours are not wrapped here; the messages mask them.
    if (frame < 30)
        return;
    frame -= 30;
    if (++fields.seconds < 60)
        return;
    fields.seconds = 0;
    if (++fields.minutes < 60)
        return;
    fields.minutes = 0;
    ++fields.hours;
}

// The nine user-bit bytes carry four characters as nibbles, high nibble first.
void AppendUserBits(IMIDITarget& out, const char (&text)[5])
{
    // Splitting into nibbles keeps the data bytes below 0x80, as SysEx requires: 'B' (0x42)
    // travels as 4, 2. Eight nibbles fill bytes 5 to 12, and the ninth user-bit byte stays 0.
    unsigned char message[15] = {0xF0, 0x7F, 0x7F, 0x01, 0x02};
    for (int i = 0; i < 4; ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        message[5 + 2 * i] = static_cast<unsigned char>(c >> 4);
        message[6 + 2 * i] = static_cast<unsigned char>(c & 0x0F);
    }
    message[13] = 0;
    message[14] = 0xF7;
    AppendBytes(out, message, 15, 0.0);
}

void AppendTempoText(IMIDITarget& out, double tempo)
{
    const int whole = Core::SaturatingCast<int>(tempo);
    // A tempo of 120.5 gives "=120" and ".500". The clamp keeps the fraction at three digits if
    // the floating-point product strays out of range.
    const int thousandths = std::clamp(Core::SaturatingCast<int>((tempo - whole) * 1000.0), 0, 999);
    char integerText[5] = {'=', static_cast<char>('0' + whole / 100 % 10),
                           static_cast<char>('0' + whole / 10 % 10), static_cast<char>('0' + whole % 10), 0};
    char fractionText[5] = {'.', static_cast<char>('0' + thousandths / 100),
                            static_cast<char>('0' + thousandths / 10 % 10),
                            static_cast<char>('0' + thousandths % 10), 0};
    AppendUserBits(out, "@BPM");
    AppendUserBits(out, integerText);
    AppendUserBits(out, fractionText);
}

int RoundHalfAway(double value)
{
    return Core::SaturatingCast<int>(std::round(value));
}

} // namespace

void InitMIDIClockSender(MIDIClockSenderState& state)
{
    state = MIDIClockSenderState{};
}

void ResetMIDIClockSender(MIDIClockSenderState& state)
{
    const bool alignStart = state.alignStart;
    state = MIDIClockSenderState{};
    state.alignStart = alignStart;
}

void SendMIDIClock(MIDIClockSenderState& state, IMIDITarget& out, const ITransportInfo* transport,
                   double sampleRate, int frames, double timeOffset)
{
    if (!transport)
        return;
    const double rate = sampleRate;
    const int denominator = transport->GetTimeSigDenominator();
    // The tempo counts beats of the time signature's denominator, while clocks count quarter
    // notes: 120 in 6/8 is 60 quarter notes per minute.
    const double q = denominator == 0 ? transport->GetTempo() : transport->GetTempo() * 4.0 / denominator;
    if (state.lastTempo == 0.0)
        state.lastTempo = q;

    const bool was = state.playing;
    const bool playing = transport->IsPlaying();
    state.playing = playing;

    // Samples between clocks: 1000 at 120 quarter notes per minute and 48000 Hz. A tempo of 0
    // would divide by zero, so the clock then runs as if at 1 per minute.
    const double g = q != 0.0 ? (1.0 / 24.0) / q * 60.0 * rate : 60.0 * rate / 24.0;
    const double position = transport->GetPPQPosition();

    double h = state.nextClockOffset;
    if (q != 0.0 && q != state.lastTempo)
    {
        // The pending clock keeps its quarter-note position across a tempo change.
        const double minuteSamples = 60.0 * rate;
        // When the transport is where it was expected, this comes down to h * lastTempo / q: a
        // clock 500 samples away at 120 is 1000 samples away at 60. Any difference between
        // expected and actual position is added in as samples at the new tempo.
        h = ((state.lastTempo * h / minuteSamples + state.expectedPosition) -
             (position + h * q / minuteSamples)) *
                minuteSamples / q +
            h;
        state.lastTempo = q;
        state.nextClockOffset = h;
    }
    while (h < 0.0 && g > 0.0)
        h += g;

    const bool jump = position > state.expectedPosition + 0.05 || position < state.expectedPosition - 0.05;
    const bool offsetChange = timeOffset != state.lastTimeOffset;
    const double t = q * timeOffset / 60.0;
    // A constant offset in seconds covers a different musical distance once the tempo changes. The
    // difference is turned back into seconds and tolerated up to 1 ms: with an offset of 0.1 s,
    // going from 120 to 122 gives about 1.6 ms and resyncs, while 121 gives about 0.8 ms and does
    // not. The stored value changes only at a start or resync, so small drifts add up until they
    // count.
    const bool offsetDrift = q != 0.0 && std::fabs(state.lastOffsetInQuarterNotes - t) * 60.0 / q > 0.001;
    const bool resync = jump || offsetChange || offsetDrift;

    if ((was && !playing) || resync)
    {
        AppendStatus(out, kStop, 0.0);
        // Drops a Continue still waiting for its clock, which would otherwise restart the receiver
        // after this Stop.
        state.continueCountdown = 0;
    }
    if ((playing && !was) || resync)
    {
        if (state.alignStart && !was)
            h = 0.0;
        const double p = position + (playing && rate != 0.0 ? h * q / (60.0 * rate) : 0.0);
        const double clocks = (p + t) * 24.0;
        // Song Position counts sixteenths of 6 clocks each, so the position is rounded up to the
        // next one. The 0.01 forgives rounding noise: 6.03 clocks still give sixteenth 1, not 2.
        // Positions before the start give 0.
        const int sixteenth = std::max(0, Core::SaturatingCast<int>(std::ceil(clocks / 6.0 - 0.01)));
        const unsigned char pointer[3] = {kSongPosition, static_cast<unsigned char>(sixteenth & 0x7F),
                                          static_cast<unsigned char>((sixteenth >> 7) & 0x7F)};
        AppendBytes(out, pointer, 3, 0.0);
        if (playing)
        {
            // Delays the first clock until the music reaches the announced sixteenth; 2.5 * rate /
            // q is the length of one clock in samples. At 26.4 clocks the pointer is 5 (30
            // clocks), so the wait is 3.6 clocks, or 3600 samples at 120 and 48000 Hz.
            if (q != 0.0)
                h += std::max(sixteenth * 6.0 - clocks, 0.0) * 2.5 * rate / q;
            state.continueCountdown = 1;
        }
        state.lastTimeOffset = timeOffset;
        state.lastOffsetInQuarterNotes = t;
    }

    if (g > 0.0)
    {
        for (; h < frames; h += g)
        {
            // Continue goes out just ahead of the first clock, at the same time. If that clock
            // lies beyond this block, the countdown stays in the state and a later block sends
            // both.
            if (state.continueCountdown > 0 && --state.continueCountdown == 0)
                AppendStatus(out, kContinue, h);
            AppendStatus(out, kClock, h);
        }
    }
    state.nextClockOffset = h - frames;
    state.expectedPosition = playing && rate != 0.0 ? position + frames * q / (60.0 * rate) : position;
}

void InitMTCSender(MTCSenderState& state, bool sendTempo)
{
    state = MTCSenderState{};
    state.sendTempo = sendTempo;
}

void ResetMTCSender(MTCSenderState& state)
{
    const double lastSentTempo = state.lastSentTempo;
    const bool sendTempo = state.sendTempo;
    state = MTCSenderState{};
    state.lastSentTempo = lastSentTempo;
    state.sendTempo = sendTempo;
}

void SendMTC(MTCSenderState& state, IMIDITarget& out, const ITransportInfo* transport, double sampleRate,
             int frames, double timeOffset)
{
    if (!transport)
    {
        // Remembered so that an offset changed while there was no transport does not by itself
        // cause a resync later.
        state.lastTimeOffset = timeOffset;
        return;
    }
    const double rate = sampleRate;
    const double g = rate / 120.0;
    const bool was = state.playing;
    const bool playing = transport->IsPlaying();
    state.playing = playing;

    double h = state.nextQuarterFrameOffset;
    while (h < 0.0 && g > 0.0)
        h += g;

    const std::int64_t p = transport->GetSamplePosition();
    const bool jump = p > state.expectedPosition + frames || p < state.expectedPosition - frames;
    const bool resync = (playing && !was) || jump || timeOffset != state.lastTimeOffset;

    if (state.sendTempo)
    {
        const double tempo = transport->GetTempo();
        if ((resync || tempo != state.lastSentTempo) && tempo > 0.0 && tempo < 1000.0)
        {
            state.lastSentTempo = tempo;
            AppendTempoText(out, tempo);
        }
    }

    if (resync)
    {
        if (!was)
            h = 0.0;
        double s = transport->GetTimePosition() + timeOffset;
        if (s >= 0.0)
            s += rate != 0.0 ? h / rate : 0.0;
        else
        {
            // Before time 0 the first quarter frame is put where time 0 is reached: half a second
            // early at 48000 Hz means h = 24000.
            h = -s * rate;
            s = 0.0;
        }
        STimeFields fields = SplitTime(s);
        // Rounds up to a whole frame, but 15 / rate is half a sample in frames, so a position that
        // close behind a frame boundary still counts as on it.
        int frame =
            Core::SaturatingCast<int>(std::ceil(fields.framePart - (rate != 0.0 ? 15.0 / rate : 0.0)));
        // Has to be computed before CarryFrame, which may turn frame 30 into 0 and make the
        // difference negative. A framePart of 10.25 gives frame 11 and a wait of 0.75 frames, 1200
        // samples at 48000 Hz.
        const double wait = (frame - fields.framePart) * rate / 30.0;
        if (wait > 0.0)
            h += wait;
        CarryFrame(fields, frame);
        // The 0x60 in the hours byte is the MTC rate code for 30 frames per second; the hours keep
        // the low five bits.
        const unsigned char full[10] = {0xF0,
                                        0x7F,
                                        0x7F,
                                        0x01,
                                        0x01,
                                        static_cast<unsigned char>((fields.hours & 0x1F) | 0x60),
                                        static_cast<unsigned char>(fields.minutes),
                                        static_cast<unsigned char>(fields.seconds),
                                        static_cast<unsigned char>(frame),
                                        0xF7};
        AppendBytes(out, full, 10, 0.0);
        state.nextPiece = 0;
        // Needed for a resync while stopped, since the offset is otherwise written only in the
        // playing branch.
        state.nextQuarterFrameOffset = h;
    }

    if (playing)
    {
        if (g > 0.0)
        {
            for (; h < frames; h += g)
            {
                // Worked out from the transport's time for each quarter frame rather than summed
                // up, so rounding errors do not build up.
                double s = transport->GetTimePosition() + timeOffset + h / rate;
                // Skips the message but still advances h, and leaves nextPiece alone so that the
                // sequence begins with piece 0 at time 0. Values just below 0 are taken as
                // rounding noise and clamped.
                if (s <= -0.0001)
                    continue;
                s = std::max(s, 0.0);
                STimeFields fields = SplitTime(s);
                int frame = RoundHalfAway(fields.framePart);
                CarryFrame(fields, frame);
                int nibble = 0;
                switch (state.nextPiece)
                {
                case 0:
                    nibble = frame & 0x0F;
                    break;
                case 1:
                    nibble = (frame >> 4) & 1;
                    break;
                case 2:
                    nibble = fields.seconds & 0x0F;
                    break;
                case 3:
                    nibble = (fields.seconds >> 4) & 3;
                    break;
                case 4:
                    nibble = fields.minutes & 0x0F;
                    break;
                case 5:
                    nibble = (fields.minutes >> 4) & 3;
                    break;
                case 6:
                    nibble = fields.hours & 0x0F;
                    break;
                default:
                    nibble = ((fields.hours >> 4) & 1) | 6;
                    break;
                }
                // The piece number sits above its four data bits: 45 seconds (0x2D) send 0x2D's
                // low half as data byte 0x2D in piece 2 and its high half as 0x32 in piece 3.
                const unsigned char quarter[2] = {
                    kQuarterFrame, static_cast<unsigned char>((state.nextPiece << 4) | nibble)};
                AppendBytes(out, quarter, 2, h);
                state.nextPiece = (state.nextPiece + 1) & 7;
            }
        }
        state.nextQuarterFrameOffset = h - frames;
        state.expectedPosition = p + frames;
    }
    else
        state.expectedPosition = p;
    state.lastTimeOffset = timeOffset;
}

} // namespace Orvel::Audio::MIDI
