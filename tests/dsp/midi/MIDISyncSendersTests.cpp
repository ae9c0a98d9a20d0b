// MIDI beat clock and MIDI time code generated from a transport, block by block.

#include "datamodel/processing/MIDIEvent.h"
#include "datamodel/processing/TransportInfo.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "dsp/midi/MIDISyncSenders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace Orvel::Audio::MIDI;

// Feeds the clock and time code senders a transport with settable position and tempo, and reads
// back what they write into a buffer. A test sets the transport, initialises a sender state, then
// calls the sender once per block with that same state, which carries phase and piece count from
// block to block. Messages turns the raw events into whole messages, and TimesOf picks the times
// of one status byte. The transport does not advance by itself: a test must move its position
// before the next block, or the sender sees a standstill or a jump.
struct STransport : Orvel::Audio::ITransportInfo
{
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;
    bool playing = true;
    std::int64_t samplePosition = 0;
    double ppq = 0.0;
    double rate = 48000.0;

    double GetTempo() const override { return tempo; }
    int GetTimeSigNumerator() const override { return numerator; }
    int GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    std::int64_t GetSamplePosition() const override { return samplePosition; }
    double GetTimePosition() const override { return samplePosition / rate; }
    double GetPPQPosition() const override { return ppq; }
    double GetBarStartPPQPosition() const override { return 0.0; }
    double GetCycleStartPPQPosition() const override { return 0.0; }
    double GetCycleEndPPQPosition() const override { return 0.0; }
    int GetSMPTEFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

struct SMessage
{
    // In samples from the start of the block the event was sent in.
    double time;
    std::vector<unsigned char> bytes;
};

// Joins consecutive SysEx fragments into whole messages.
std::vector<SMessage> Messages(CBufferMIDITarget& buffer)
{
    std::vector<SMessage> messages;
    bool inSysEx = false;
    for (int i = 0; i < buffer.GetAllEvents().GetCount(); ++i)
    {
        const IConstMIDIEvent& event = buffer.GetAllEvents().GetAt(i);
        const unsigned char* data = event.GetData();
        // A continuation only appends bytes, so a message keeps the time of its first fragment.
        if (inSysEx)
            messages.back().bytes.insert(messages.back().bytes.end(), data, data + event.GetSize());
        else
            messages.push_back({event.GetTime(), std::vector<unsigned char>(data, data + event.GetSize())});
        if (data[0] == 0xF0)
            inSysEx = true;
        // Tested after the start check, so a SysEx that begins and ends in the same event is
        // closed at once and the next event starts a new message.
        if (messages.back().bytes.back() == 0xF7)
            inSysEx = false;
    }
    return messages;
}

// Looks at the status byte alone, because a one-byte message still carries the three bytes of a
// default event.
std::vector<double> TimesOf(const std::vector<SMessage>& messages, unsigned char status)
{
    std::vector<double> times;
    for (const SMessage& message : messages)
        if (message.bytes[0] == status)
            times.push_back(message.time);
    return times;
}

TEST(MIDIClockSender, ClockIntervalFollowsQuarterNoteTempo)
{
    struct SCase
    {
        double tempo;
        int denominator;
        double interval;
    };
    // There are 24 clocks to a quarter note. At 120 BPM a quarter lasts 24000 samples, hence 1000
    // per clock. With denominator 8 the tempo counts eighths, so the quarter is twice as long and
    // the interval 2000.
    const SCase cases[] = {{120.0, 4, 1000.0}, {120.0, 8, 2000.0}, {60.0, 4, 2000.0}};
    for (const SCase& c : cases)
    {
        STransport transport;
        transport.playing = false;
        transport.tempo = c.tempo;
        transport.denominator = c.denominator;
        MIDIClockSenderState state;
        InitMIDIClockSender(state);
        std::vector<double> times; // from the start of the first block
        for (int block = 0; block < 4; ++block)
        {
            CBufferMIDITarget out;
            SendMIDIClock(state, out, &transport, 48000.0, 1500, 0.0);
            const auto messages = Messages(out);
            // Times are put on one common axis so that the intervals across block borders are
            // checked too; they only come out right if the state carries the phase over.
            for (double time : TimesOf(messages, 0xF8))
                times.push_back(block * 1500.0 + time);
            // A stopped transport never gets Stop or Song Position.
            EXPECT_TRUE(TimesOf(messages, 0xFC).empty());
            EXPECT_TRUE(TimesOf(messages, 0xF2).empty());
        }
        // The four blocks span 6000 samples, which hold the clocks at 0, 2000 and 4000 in the
        // slower cases.
        ASSERT_GE(times.size(), 3u) << c.tempo;
        EXPECT_NEAR(times[0], 0.0, 1e-9);
        for (std::size_t i = 1; i < times.size(); ++i)
            EXPECT_NEAR(times[i] - times[i - 1], c.interval, 1e-6)
                << "tempo " << c.tempo << "/" << c.denominator;
    }
}

TEST(MIDIClockSender, StartLandsTheFirstClockOnTheNextSixteenth)
{
    struct SCase
    {
        double position;
        int songPosition;
        double firstClock;
    };
    // From 1.03 quarters the next sixteenth is 1.25, song position 5, and 0.22 quarters of 24000
    // samples make 5280. 1.0017 is only about 41 samples past sixteenth 4, which still counts as
    // standing on it, so the clock comes at once.
    const SCase cases[] = {{1.03, 5, 5280.0}, {1.0017, 4, 0.0}};
    for (const SCase& c : cases)
    {
        STransport transport;
        transport.ppq = c.position;
        MIDIClockSenderState state;
        InitMIDIClockSender(state);
        CBufferMIDITarget out;
        SendMIDIClock(state, out, &transport, 48000.0, 8192, 0.0);
        const auto messages = Messages(out);
        std::vector<unsigned char> pointer;
        for (const SMessage& m : messages)
            if (m.bytes[0] == 0xF2)
                pointer = m.bytes;
        ASSERT_EQ(pointer.size(), 3u);
        // The position is a 14-bit count of sixteenths, sent with the low seven bits first.
        EXPECT_EQ(pointer[1] | (pointer[2] << 7), c.songPosition);
        const auto continues = TimesOf(messages, 0xFB);
        const auto clocks = TimesOf(messages, 0xF8);
        ASSERT_EQ(continues.size(), 1u);
        ASSERT_FALSE(clocks.empty());
        EXPECT_NEAR(continues[0], c.firstClock, 1e-6);
        EXPECT_NEAR(clocks[0], c.firstClock, 1e-6);
        EXPECT_NEAR(clocks[1] - clocks[0], 1000.0, 1e-6);
        // One-byte messages keep the default event size.
        EXPECT_EQ(out.GetAllEvents().GetAt(out.GetCount() - 1).GetSize(), 3);
    }
}

TEST(MIDIClockSender, PlayingOnAfterAResetSendsNoStopAndAJumpRepeatsTheStart)
{
    STransport transport;
    transport.playing = false;
    MIDIClockSenderState state;
    InitMIDIClockSender(state);
    CBufferMIDITarget out;
    // One stopped block first, so that the next call sees a change from stopped to playing.
    SendMIDIClock(state, out, &transport, 48000.0, 512, 0.0);
    transport.playing = true;
    out.Clear();
    SendMIDIClock(state, out, &transport, 48000.0, 512, 0.0);
    auto messages = Messages(out);
    EXPECT_TRUE(TimesOf(messages, 0xFC).empty());
    EXPECT_EQ(TimesOf(messages, 0xF2).size(), 1u);

    // Playing on where expected: no new Song Position.
    transport.ppq = 512 * 120.0 / (60.0 * 48000.0);
    out.Clear();
    SendMIDIClock(state, out, &transport, 48000.0, 512, 0.0);
    EXPECT_TRUE(TimesOf(Messages(out), 0xF2).empty());

    // A jump: Stop, Song Position, and Continue on the next sixteenth (within 6 clocks).
    transport.ppq = 8.0;
    out.Clear();
    // Sixteenths are 6000 samples apart here, so a block of 8192 is sure to contain the Continue.
    SendMIDIClock(state, out, &transport, 48000.0, 8192, 0.0);
    messages = Messages(out);
    EXPECT_EQ(TimesOf(messages, 0xFC).size(), 1u);
    EXPECT_EQ(TimesOf(messages, 0xF2).size(), 1u);
    EXPECT_EQ(TimesOf(messages, 0xFB).size(), 1u);
}

TEST(MTCSender, TempoTextInUserBits)
{
    struct SCase
    {
        double tempo;
        const char* integerText; // empty: no tempo text at all
        const char* fractionText;
    };
    // 120.1 gives .099 because its stored fraction lies just under 0.1 and is cut, not rounded.
    // The integer text has room for three digits, so 1000 gets no text, and neither do zero and
    // negative tempos.
    const SCase cases[] = {
        {7.25, "=007", ".250"}, {120.1, "=120", ".099"}, {1000.0, "", ""}, {0.0, "", ""}, {-3.0, "", ""}};
    for (const SCase& c : cases)
    {
        STransport transport;
        transport.tempo = c.tempo;
        transport.playing = false;
        MTCSenderState state;
        InitMTCSender(state, true);
        CBufferMIDITarget out;
        SendMTC(state, out, &transport, 48000.0, 256, 0.0);
        std::vector<std::string> texts;
        for (const SMessage& m : Messages(out))
        {
            if (m.bytes.size() != 15 || m.bytes[4] != 0x02)
                continue;
            std::string text;
            // Each character is split into two nibbles, high one first: 0x04 and 0x02 give 0x42,
            // the letter B.
            for (int i = 0; i < 4; ++i)
                text += static_cast<char>((m.bytes[5 + 2 * i] << 4) | m.bytes[6 + 2 * i]);
            texts.push_back(text);
            EXPECT_EQ(m.bytes[13], 0);
            EXPECT_EQ(m.bytes[14], 0xF7);
        }
        if (*c.integerText == 0)
        {
            EXPECT_TRUE(texts.empty()) << c.tempo;
            continue;
        }
        const std::vector<std::string> expected = {"@BPM", c.integerText, c.fractionText};
        EXPECT_EQ(texts, expected) << c.tempo;
    }
    // "@BPM" as nibbles, and the fragment sizes of a user-bits message.
    STransport transport;
    transport.playing = false;
    MTCSenderState state;
    InitMTCSender(state, true);
    CBufferMIDITarget out;
    SendMTC(state, out, &transport, 48000.0, 256, 0.0);
    // Copied, since the vector returned by Messages is gone after this statement.
    const std::vector<unsigned char> first = Messages(out)[0].bytes;
    const std::vector<unsigned char> nibbles(first.begin() + 5, first.begin() + 13);
    EXPECT_EQ(nibbles, (std::vector<unsigned char>{0x04, 0x00, 0x04, 0x02, 0x05, 0x00, 0x04, 0x0D}));
    EXPECT_EQ(out.GetAllEvents().GetAt(0).GetSize(), 4);
    EXPECT_EQ(out.GetAllEvents().GetAt(3).GetSize(), 3);
}

TEST(MTCSender, FullMessageThenQuarterFramesEvery400Samples)
{
    STransport transport;
    // 3725.2 s is 1 h, 2 min, 5 s and 6 frames at 30 frames per second. Those are the 2, 5 and 6
    // of the message below; the hour 1 sits in the low bits of 0x61, under the rate bits.
    transport.samplePosition = static_cast<std::int64_t>(3725.2 * 48000.0);
    MTCSenderState state;
    InitMTCSender(state, false);
    CBufferMIDITarget out;
    SendMTC(state, out, &transport, 48000.0, 1024, 0.0);
    auto messages = Messages(out);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].bytes,
              (std::vector<unsigned char>{0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x61, 2, 5, 6, 0xF7}));
    auto quarters = TimesOf(messages, 0xF1);
    // Four quarter frames for each of 30 frames make 120 a second, one per 400 samples; 1024
    // samples hold those at 0, 400 and 800.
    ASSERT_EQ(quarters.size(), 3u);
    EXPECT_NEAR(quarters[0], 0.0, 1e-6);
    EXPECT_NEAR(quarters[1], 400.0, 1e-6);
    // Piece 0 carries the low frame nibble, piece 1 its high bit.
    EXPECT_EQ(messages[1].bytes, (std::vector<unsigned char>{0xF1, 0x06}));

    // The next block continues the phase and the pieces.
    transport.samplePosition += 1024;
    out.Clear();
    SendMTC(state, out, &transport, 48000.0, 1024, 0.0);
    messages = Messages(out);
    quarters = TimesOf(messages, 0xF1);
    ASSERT_FALSE(quarters.empty());
    EXPECT_NEAR(quarters[0], 1200.0 - 1024.0, 1e-6);
    // Pieces 0 to 2 went out in the first block. The high nibble of the data byte is the piece
    // number.
    EXPECT_EQ(messages[0].bytes[1] >> 4, 3);
    // The position moved on by exactly one block, so no new full message is due.
    EXPECT_EQ(TimesOf(messages, 0xF0).size(), 0u);
}

TEST(MTCSender, NoQuarterFrameBeforeTimeZero)
{
    STransport transport;
    MTCSenderState state;
    InitMTCSender(state, false);
    CBufferMIDITarget out;
    // Half a block before time 0: the first quarter frame waits for it.
    SendMTC(state, out, &transport, 48000.0, 2048, -1024.0 / 48000.0);
    auto quarters = TimesOf(Messages(out), 0xF1);
    ASSERT_FALSE(quarters.empty());
    EXPECT_NEAR(quarters[0], 1024.0, 1e-6);
    // Read at index 1 because the full message comes first; the sequence must open with piece 0.
    EXPECT_EQ(Messages(out)[1].bytes[1] >> 4, 0);

    // Further back than a whole block: nothing, and the piece count waits.
    MTCSenderState late;
    InitMTCSender(late, false);
    out.Clear();
    SendMTC(late, out, &transport, 48000.0, 512, -1.0);
    EXPECT_TRUE(TimesOf(Messages(out), 0xF1).empty());
    // Counting pieces that were not sent would make the sequence start in its middle once time 0
    // is reached.
    EXPECT_EQ(late.nextPiece, 0);
}

} // namespace
