// The engine's own reading of its MIDI input (tap tempo, the play, record and
// rewind controls, time code and clock chase) and its sending of clock and
// time code. Everything here runs on the audio thread inside the block.

#include "engine/AudioMIDIEngine.h"

#include "datamodel/description/ParamInfo.h"
#include "plugin/midi/LinkFunctions.h"
#include "plugin/midi/MIDIMessage.h"

#include <cmath>
#include <cstring>

namespace Orvel::Audio::Engine
{

namespace
{

using MIDI::IConstMIDIEvent;
using Events = Core::IConstVector<MIDI::IConstMIDIEvent>;

// Indexed by the two-bit rate code in the hours byte of a full-frame time code message: code 1
// gives 25 frames per second.
constexpr double kTimeCodeRates[4] = {24.0, 25.0, 29.97, 30.0};

bool IsChannelStatus(unsigned char status, unsigned char kind)
{
    // The high four bits of a channel message's status hold its kind and the low four its channel.
    return (status & 0xF0) == kind;
}

bool ChannelMatches(int settingChannel, unsigned char status)
{
    // Settings count channels from 1 and use 0 for all of them, while the status byte counts from
    // 0: status 0xB2 matches setting 3 or 0.
    return settingChannel == 0 || settingChannel == (status & 0x0F) + 1;
}

bool MatchesTrigger(const Plugin::IMIDIActionTriggerSetting& setting, const IConstMIDIEvent& event)
{
    // Two bytes are enough, since the comparison reads just the status and the note or controller
    // number.
    if (!setting.IsMIDIEnabled() || event.GetSize() < 2)
        return false;
    const unsigned char* data = event.GetData();
    const unsigned char kind = setting.GetType() == Plugin::IMIDIActionTriggerSetting::kNoteOn ? 0x90 : 0xB0;
    return IsChannelStatus(data[0], kind) && ChannelMatches(setting.GetChannel(), data[0]) &&
           data[1] == setting.GetNumber();
}

bool MatchesControl(const Plugin::IMIDICCSetting& setting, const IConstMIDIEvent& event)
{
    if (!setting.IsMIDIEnabled() || event.GetSize() < 2)
        return false;
    const unsigned char* data = event.GetData();
    return IsChannelStatus(data[0], 0xB0) && ChannelMatches(setting.GetChannel(), data[0]) &&
           data[1] == setting.GetNumber();
}

// The on/off value of a play or record control message.
bool ControlIsOn(const Plugin::IMIDICCSetting& setting, const IConstMIDIEvent& event)
{
    static const DataModel::Objects::CParamInfo kSwitch(0, 0.0, 1.0, 0.0);
    // Scales the value byte 0 to 127 to a position from 0 to 1. A message without a value byte
    // counts as position 0. The setting's own link function then decides what the position means,
    // and above 0.5 is on.
    const double position = event.GetSize() >= 3 ? event.GetData()[2] / 127.0 : 0.0;
    return Plugin::LinkPositionToParamValue(kSwitch, setting, position) > 0.5;
}

bool OnlyDataBytes(const IConstMIDIEvent& event)
{
    return MIDI::IsSysExMIDIEvent(event);
}

bool IsThreeDigits(const unsigned char* text)
{
    for (int i = 0; i < 3; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int ThreeDigits(const unsigned char* text)
{
    // The caller has to check the characters with IsThreeDigits first; "120" gives 120.
    return (text[0] - '0') * 100 + (text[1] - '0') * 10 + (text[2] - '0');
}

bool IsUsableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0;
}

} // namespace

int CAudioMIDIEngine::LatencyOf(const IConstMIDIEvent& event) const
{
    // Events with this tag are placed one block later, so the length of the previous block is
    // added to their position.
    return event.GetTag() == -2 ? m_receive.previousBlockFrames : 0;
}

void CAudioMIDIEngine::ApplyReceiveResets()
{
    // Takes all pending bits and clears them in one step. A request that arrives afterwards stays
    // for the next block, and the receive state is touched on the audio thread alone.
    const unsigned requests = m_receiveResets.exchange(0, std::memory_order_acq_rel);
    if (requests == 0)
        return;
    if ((requests & kResetSession) != 0)
        m_receive.ResetSession();
    if ((requests & kResetClock) != 0)
        m_receive.ResetClock();
    if ((requests & kResetMTC) != 0)
        m_receive.ResetMTC();
}

void CAudioMIDIEngine::ApplyReceivedTempo(double bpm)
{
    m_audioCallback.GetTransport().SetTempo(bpm);
    m_tempoChanged.Notify();
}

// Runs the passes in a fixed order. Time code comes before clock because a quarter frame may
// request a clock resync, which the clock pass can then carry out in the same block.
void CAudioMIDIEngine::OnMIDIInput(double inputTime, const Events& events, int frames)
{
    ApplyReceiveResets();
    const double rate = m_sampleRate;
    // A rate that is no positive number gives no sample times: only the
    // controls that need none are followed.
    const bool timed = IsUsableRate(rate);
    // Converts seconds to samples, so that an event's offset in the block can be added to it: 2 s
    // at 48000 Hz give 96000.
    const double blockStart = timed ? inputTime * rate : 0.0;
    if (timed)
        TapTempoPass(events, blockStart, rate);
    TransportControlPasses(events);
    if (timed && m_mtcSync.load(std::memory_order_relaxed))
        TimeCodePass(events, blockStart, rate);
    if (timed && m_midiClockSync.load(std::memory_order_relaxed))
        ClockPass(events, blockStart, rate);
    // Written last, because LatencyOf needs the length of the previous block during the passes
    // above.
    m_receive.previousBlockFrames = frames;
}

void CAudioMIDIEngine::OnMIDIOutput(MIDI::IMIDITarget& output, int frames)
{
    const double rate = m_sampleRate;
    if (!IsUsableRate(rate))
        return;
    const CTransportInfo& transport = m_audioCallback.GetTransport();
    if (m_midiClockSend.load(std::memory_order_relaxed))
        MIDI::SendMIDIClock(m_clockSender, output, &transport, rate, frames, 0.0);
    if (m_mtcSend.load(std::memory_order_relaxed))
        MIDI::SendMTC(m_mtcSender, output, &transport, rate, frames, 0.0);
}

// --- tap tempo and transport controls ---

void CAudioMIDIEngine::TapTempoPass(const Events& events, double blockStart, double rate)
{
    CMIDIReceiveState& r = m_receive;
    for (int i = 0; i < events.GetCount(); ++i)
    {
        const IConstMIDIEvent& event = events.GetAt(i);
        if (!MatchesTrigger(m_tapTempoSetting, event))
            continue;
        const double t = event.GetTime() + blockStart;
        const double d = t - r.previousTapTime;
        // Taps between 0.1 and 4 seconds apart count, which means tempos between 15 and 600 BPM. A
        // tap outside this window clears the estimate in the else branch and serves as the start
        // of a new series.
        if (r.previousTapSeen && d > 0.1 * rate && d < 4.0 * rate)
        {
            // At 48000 Hz, taps 24000 samples apart give 48000 / 24000 * 60 = 120 BPM.
            double bpm = rate / d * 60.0;
            const double estimate = r.tapTempoEstimate;
            // A tap within 10 % of the estimate moves it halfway: 120 followed by 126 gives 123. A
            // larger difference is taken as a new tempo and replaces the estimate at once.
            if (estimate != 0.0 && std::fabs(bpm - estimate) / estimate < 0.1)
                bpm = (bpm - estimate) * 0.5 + estimate;
            // The estimate keeps its full precision; just the applied tempo is rounded to 0.1 BPM.
            r.tapTempoEstimate = bpm;
            ApplyReceivedTempo(std::round(bpm * 10.0) * 0.1);
        }
        else
            r.tapTempoEstimate = 0.0;
        r.previousTapTime = t;
        r.previousTapSeen = true;
    }
}

// Three separate passes make the result independent of how the kinds are mixed in the block.
// Recording comes after playing, so an explicit record message overrides what record-on-play has
// just set, and a rewind is applied last.
void CAudioMIDIEngine::TransportControlPasses(const Events& events)
{
    const int count = events.GetCount();
    for (int i = 0; i < count; ++i)
        if (MatchesControl(m_playControlSetting, events.GetAt(i)))
            m_engineControl.SetPlaying(ControlIsOn(m_playControlSetting, events.GetAt(i)));
    for (int i = 0; i < count; ++i)
        if (MatchesControl(m_recordControlSetting, events.GetAt(i)))
            m_engineControl.SetRecording(ControlIsOn(m_recordControlSetting, events.GetAt(i)));
    for (int i = 0; i < count; ++i)
        if (MatchesTrigger(m_rewindControlSetting, events.GetAt(i)))
            m_engineControl.SetPosition(0);
}

// --- time code ---

void CAudioMIDIEngine::TimeCodePass(const Events& events, double blockStart, double rate)
{
    CMIDIReceiveState& r = m_receive;
    // Two quarter-frame periods without a message mean that time code has stopped: at 48000 Hz and
    // 25 frames per second that is 960 samples, measured from the last quarter frame to the block
    // start.
    if (r.mtcRunning && blockStart - r.lastQuarterFrameTime >= rate / (2.0 * r.mtcFrameRate))
    {
        r.mtcRunning = false;
        m_engineControl.SetPlaying(false);
    }

    for (int i = 0; i < events.GetCount(); ++i)
    {
        const IConstMIDIEvent& event = events.GetAt(i);
        const int size = event.GetSize();
        if (size < 1)
            continue;
        const unsigned char* data = event.GetData();
        const MIDI::EMIDIMessageType kind = MIDI::GetMIDIEventType(event);
        if (kind == MIDI::kMIDISysExStart)
        {
            // Only universal real-time time code to every device opens a parse.
            r.sysExState = size >= 4 && data[1] == 0x7F && data[2] == 0x7F && data[3] == 0x01 ? 1 : 0;
        }
        else if (kind == MIDI::kMIDISysExEnd)
            OnTimeCodeSysExEnd(event);
        else if (kind == MIDI::kMIDITimeCodeQuarterFrame)
            OnTimeCodeQuarterFrame(event, blockStart);
        else if (r.sysExState > 0 && size >= 4 && OnlyDataBytes(event))
        {
            // The first piece after the start carries the sub-ID; it is kept because later pieces
            // hold data in that byte.
            if (r.sysExState == 1)
                r.mtcSubId = data[0];
            if (r.mtcSubId == 1)
            {
                if (r.sysExState == 1)
                {
                    // The hours byte holds the hours in its low five bits and the rate code above
                    // them: 0x21 is hour 1 at 25 frames per second.
                    const int hours = data[1] & 0x1F;
                    r.mtcFrameRate = kTimeCodeRates[(data[1] >> 5) & 3];
                    // Position in samples without the frames, which arrive with the end of the
                    // message. 01:02:03 is 3723 seconds, or 178704000 samples at 48000 Hz.
                    r.mtcPosition = ((hours * 60.0 + data[2]) * 60.0 + data[3]) * rate;
                    r.sysExState = 2;
                }
                else
                    r.sysExState = 0;
            }
            else if (r.mtcSubId == 2)
            {
                if (r.sysExState == 1)
                {
                    // User bits arrive as four-bit halves, high half first: 4 and 0 form 0x40, the
                    // character "@". Since a piece ends in the middle of a character, its low half
                    // is added from the next piece.
                    r.userBitChars[0] = static_cast<unsigned char>((data[1] << 4) | (data[2] & 0x0F));
                    r.userBitChars[1] = static_cast<unsigned char>(data[3] << 4);
                    r.sysExState = 2;
                }
                else if (r.sysExState == 2)
                {
                    r.userBitChars[1] |= data[0] & 0x0F;
                    r.userBitChars[2] = static_cast<unsigned char>((data[1] << 4) | (data[2] & 0x0F));
                    r.userBitChars[3] = static_cast<unsigned char>(data[3] << 4);
                    // State 3 means that the last half is due with the end of the message. Another
                    // data piece before that returns the state to 0 and drops the message.
                    r.sysExState = 3;
                }
                else
                    r.sysExState = 0;
            }
        }
    }
}

void CAudioMIDIEngine::OnTimeCodeSysExEnd(const IConstMIDIEvent& event)
{
    CMIDIReceiveState& r = m_receive;
    const unsigned char* data = event.GetData();
    // State 2 shows that the hours, minutes and seconds were read, so an end without them does not
    // move the transport.
    if (r.mtcSubId == 1 && r.sysExState == 2 && event.GetSize() >= 2)
    {
        m_engineControl.SetPlaying(false);
        // Adds the frames: 10 frames at 25 per second and 48000 Hz are 19200 samples.
        r.mtcPosition += data[0] / r.mtcFrameRate * m_sampleRate;
        r.mtcRunning = false;
        // A full frame locates and stops; playing waits for the first quarter frame, which finds
        // this flag set.
        r.fullFramePending = true;
        r.lastQuarterFramePiece = -1;
        r.mtcLatency = LatencyOf(event);
        const std::int64_t position = std::llround(r.mtcPosition) + r.mtcLatency;
        // With clock sync on, the beat position belongs to the clock, so the sample position alone
        // is set. Otherwise SetPosition moves both.
        if (m_midiClockSync.load(std::memory_order_relaxed))
            m_audioCallback.GetTransport().SetSamplePosition(position);
        else
            m_engineControl.SetPosition(position);
    }
    else if (r.mtcSubId == 2 && r.sysExState == 3)
    {
        r.userBitChars[3] |= data[0] & 0x0F;
        ReadTempoText();
    }
    // Cleared for an incomplete or foreign message too, so the next start begins afresh.
    r.sysExState = 0;
}

// Reads a tempo spread over three user-bit messages of four characters: "@BPM", "=120" and ".500"
// give 120.5. A text that does not fit its step returns the state to 0, and "@BPM" begins again
// from any state.
void CAudioMIDIEngine::ReadTempoText()
{
    CMIDIReceiveState& r = m_receive;
    const unsigned char* text = r.userBitChars;
    if (std::memcmp(text, "@BPM", 4) == 0)
    {
        r.tempoTextState = 1;
        return;
    }
    if (r.tempoTextState == 1)
    {
        if (text[0] == '=' && IsThreeDigits(text + 1))
        {
            r.receivedTempo = ThreeDigits(text + 1);
            r.tempoTextState = 2;
        }
        else
            r.tempoTextState = 0;
    }
    else if (r.tempoTextState == 2)
    {
        if (text[0] == '.' && IsThreeDigits(text + 1))
        {
            r.receivedTempo += ThreeDigits(text + 1) * 0.001;
            // The received tempo becomes the clock's estimate, and the intervals collected so far
            // are dropped, so clock averaging goes on from the exact value.
            if (m_midiClockSync.load(std::memory_order_relaxed))
            {
                r.clockTempoEstimate = r.receivedTempo;
                r.clockIntervalCount = 0;
            }
            ApplyReceivedTempo(r.receivedTempo);
        }
        r.tempoTextState = 0;
    }
}

void CAudioMIDIEngine::OnTimeCodeQuarterFrame(const IConstMIDIEvent& event, double blockStart)
{
    CMIDIReceiveState& r = m_receive;
    CTransportInfo& transport = m_audioCallback.GetTransport();
    const bool clockSync = m_midiClockSync.load(std::memory_order_relaxed);
    // Bits 4 to 6 of the data byte number the piece from 0 to 7; an event without a data byte
    // counts as piece 0.
    const int piece = event.GetSize() >= 2 ? (event.GetData()[1] >> 4) & 7 : 0;
    if (!r.fullFramePending)
    {
        // The next piece in order advances the position by a quarter frame: 480 samples at 25
        // frames per second and 48000 Hz.
        if (piece == r.lastQuarterFramePiece + 1)
            r.mtcPosition += 0.25 / r.mtcFrameRate * m_sampleRate;
        else
        {
            // After a gap or a jump the count is worthless, so the position is taken from the
            // transport at the event's offset. With clock sync on, the clock counter has to be
            // derived anew as well.
            r.mtcPosition =
                event.GetTime() + static_cast<double>(transport.GetSamplePosition()) - r.mtcLatency;
            if (clockSync)
                r.clockResyncRequested = true;
        }
    }
    // Piece 7 is stored as -1, so that the following piece 0 counts as the next one.
    r.lastQuarterFramePiece = piece == 7 ? -1 : piece;
    if (r.fullFramePending)
    {
        r.fullFramePending = false;
        r.mtcRunning = true;
        r.mtcLatency = LatencyOf(event);
        // Finds the block position that puts the event on the located sample: 96000 with the event
        // at offset 100 gives 95900, before the latency is added.
        const std::int64_t position = std::llround(r.mtcPosition - event.GetTime()) + r.mtcLatency;
        if (clockSync)
            transport.SetSamplePosition(position);
        else
            m_engineControl.SetPosition(position);
        m_engineControl.SetPlaying(true);
    }
    // Kept as an absolute sample time, because TimeCodePass compares it with the start of later
    // blocks.
    r.lastQuarterFrameTime = event.GetTime() + blockStart;
}

// --- clock ---

void CAudioMIDIEngine::ClockPass(const Events& events, double blockStart, double rate)
{
    CMIDIReceiveState& r = m_receive;
    CTransportInfo& transport = m_audioCallback.GetTransport();
    const bool mtcSync = m_mtcSync.load(std::memory_order_relaxed);
    const double q = transport.GetSampleRate();
    const int denominator = transport.GetTimeSigDenominator();
    // Beats per quarter note: a denominator of 4 gives 1 and 8 gives 2. A denominator of 0 gives
    // 1, which keeps the division by k in the resync defined.
    const double k = denominator != 0 ? denominator / 4.0 : 1.0;
    const bool haveRate = IsUsableRate(q);

    // Beats at the block start that put the event at the counter's position.
    auto clockPosition = [&](const IConstMIDIEvent& event, double tempo)
    { return (r.clockCounter / 24.0 - (event.GetTime() - r.clockLatency) * tempo / (60.0 * q)) * k; };
    // The beat position from the counter, and the sample position from it
    // unless time code owns the samples.
    auto locate = [&](const IConstMIDIEvent& event)
    {
        const double tempo = m_engineControl.GetTempo();
        // A negative counter stands for an unknown or not yet reached position, and without a
        // usable rate the event's offset cannot be converted, so the transport stays where it is.
        if (r.clockCounter < 0 || !haveRate)
            return;
        const double beats = clockPosition(event, tempo);
        transport.SetBeatPosition(beats);
        // Tempo 0 would divide by zero here. At 48000 Hz and 120 BPM, 2 beats become 48000
        // samples.
        if (tempo != 0.0 && !mtcSync)
            transport.SetSamplePosition(std::llround(q * 60.0 * beats / tempo));
    };

    for (int i = 0; i < events.GetCount(); ++i)
    {
        const IConstMIDIEvent& event = events.GetAt(i);
        if (event.GetSize() < 1)
            continue;
        switch (event.GetData()[0])
        {
        case 0xFC: // stop
            // The counter is kept, so that a later continue goes on from the same position.
            r.clockStartPending = false;
            r.clockRunning = false;
            m_engineControl.SetPlaying(false);
            break;
        case 0xFB: // continue
            r.clockStartPending = true;
            break;
        case 0xFA: // start
            // Start just arms the transport and sets the counter to 0; the next clock marks that
            // position and starts playing.
            r.clockStartPending = true;
            r.clockCounter = 0;
            r.clockResyncRequested = false;
            break;
        case 0xF2: // song position
            // A song position is taken while stopped; during a run the counter follows the clocks
            // alone.
            if (r.clockRunning)
                break;
            // The position is a 14-bit count of sixteenth notes, low seven bits first, and a
            // sixteenth lasts 6 clocks: data bytes 16 and 0 give 96 clocks. A message without its
            // data gives a negative counter, so locate leaves the transport alone.
            r.clockCounter = event.GetSize() >= 3
                                 ? ((event.GetData()[2] & 0x7F) << 7 | (event.GetData()[1] & 0x7F)) * 6
                                 : -6;
            r.clockResyncRequested = false;
            r.clockLatency = LatencyOf(event);
            locate(event);
            break;
        case 0xF8: // clock
        {
            // A resync needs the transport's rate: it waits until there is one.
            if (r.clockResyncRequested && haveRate)
            {
                // The interval across the jump would spoil the tempo average, so this clock is
                // treated as the first one.
                r.lastClockSeen = false;
                const double tempo = m_engineControl.GetTempo();
                // Rounds the transport's position at the event to whole clocks. In 4/4 at 120 BPM
                // and 48000 Hz, beat 1.99 with the event at offset 240 is beat 2, or clock 48.
                const double counter = std::round(
                    (transport.GetBeatPosition() + (event.GetTime() - r.clockLatency) * tempo / (60.0 * q)) *
                    24.0 / k);
                // A value that is not finite cannot be cast to an integer, so it becomes -1, the
                // mark for no position.
                r.clockCounter = std::isfinite(counter) ? static_cast<std::int64_t>(counter) : -1;
                r.clockResyncRequested = false;
            }

            const double t = event.GetTime() + blockStart;
            if (r.lastClockSeen)
            {
                // A clock at the same time as the last one adds no interval, and the window size
                // bounds the array index.
                if (t != r.lastClockTime && r.clockIntervalCount < CMIDIReceiveState::kClockWindow)
                    r.clockIntervals[r.clockIntervalCount++] = t - r.lastClockTime;
                if (r.clockIntervalCount == CMIDIReceiveState::kClockWindow)
                {
                    constexpr int n = CMIDIReceiveState::kClockWindow;
                    double mean = 0.0;
                    for (double interval : r.clockIntervals)
                        mean += interval;
                    mean /= n;
                    double variance = 0.0;
                    for (double interval : r.clockIntervals)
                        variance += (interval - mean) * (interval - mean);
                    const double deviation = std::sqrt(variance / n);
                    double kept = 0.0;
                    int keptCount = 0;
                    // Leaves out intervals more than four standard deviations from the mean, so a
                    // single late clock does not bend the tempo. With equal intervals nothing is
                    // dropped, because the limit itself is included.
                    for (double interval : r.clockIntervals)
                        if (std::fabs(interval - mean) <= 4.0 * deviation)
                        {
                            kept += interval;
                            ++keptCount;
                        }
                    const double average = keptCount > 0 ? kept / keptCount : 0.0;
                    // Clocks that went back in time give no tempo.
                    if (average > 0.0)
                    {
                        // With a denominator of 4, an average of 1000 samples at 48000 Hz gives
                        // 120 BPM.
                        double bpm = (1.0 / 24.0) / average * rate * 15.0 * denominator;
                        const double estimate = r.clockTempoEstimate;
                        // Changes under 8 % are smoothed heavily to hide jitter: 122 after 120
                        // moves the estimate to 120.1. A larger change replaces it at once, so a
                        // real tempo jump is followed after one window.
                        if (estimate != 0.0 && std::fabs(bpm - estimate) / estimate < 0.08)
                            bpm = (bpm - estimate) * 0.05 + estimate;
                        r.clockTempoEstimate = bpm;
                        ApplyReceivedTempo(std::round(bpm * 100.0) * 0.01);
                    }
                    r.clockIntervalCount = 0;
                }
            }
            else
            {
                // The first clock has no predecessor to measure from, so old averages must not
                // carry over into the new series.
                r.clockTempoEstimate = 0.0;
                r.clockIntervalCount = 0;
            }
            r.lastClockTime = t;
            r.lastClockSeen = true;

            if (r.clockStartPending)
            {
                // This clock carries out the waiting start or continue. The position is set before
                // SetPlaying, so playing begins at the right place.
                r.clockStartPending = false;
                r.clockRunning = true;
                r.clockLatency = LatencyOf(event);
                locate(event);
                // While a full frame waits for its first quarter frame, time code decides when
                // playing begins, so the clock leaves the transport stopped.
                if (!(mtcSync && r.fullFramePending) && !m_engineControl.IsPlaying())
                {
                    // Time code owns the samples, so its position is carried forward to the block
                    // start: 48000 at the last quarter frame, 240 samples earlier, gives 48240.
                    if (mtcSync && r.mtcRunning)
                        transport.SetSamplePosition(
                            std::llround(blockStart - r.lastQuarterFrameTime + r.mtcPosition) + r.mtcLatency);
                    m_engineControl.SetPlaying(true);
                }
            }
            if (r.clockRunning)
            {
                // The position is set with the counter of this clock, and the counter is raised
                // afterwards, so the first clock after a start is beat 0. A negative counter is
                // still raised, and positions follow once it reaches 0.
                if (r.clockCounter >= 0 && haveRate)
                    transport.SetBeatPosition(clockPosition(event, m_engineControl.GetTempo()));
                ++r.clockCounter;
            }
            break;
        }
        default:
            break;
        }
    }
}

} // namespace Orvel::Audio::Engine
