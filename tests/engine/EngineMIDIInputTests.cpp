// The engine following its own MIDI input: tap tempo, transport controls,
// time code and clock chase, fed block by block through the input hook.

#include "tests/engine/EngineFixture.h"
#include "tests/engine/MIDIBlocks.h"

#include <cmath>

namespace
{

using namespace Orvel;
using Audio::MIDI::CMIDIEvent;
using Orvel::Tests::AppendFullTimeCode;
using Orvel::Tests::AppendUserBits;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::CMIDIBlock;
using Orvel::Tests::EngineFixture;
using Orvel::Tests::MIDIAt;

// At this rate one millisecond is 48 samples and a default block of 480 frames lasts 10 ms, so
// feeds at 1.0 and 1.01 are adjacent blocks.
constexpr double kInputRate = 48000.0;
constexpr int kInputFrames = 480;

class EngineMIDIInput : public EngineFixture
{
protected:
    void SetUp() override
    {
        MakeEngine();
        engine->SetSampleRate(kInputRate);
        // A dummy session gives the transport its rate; it is never started.
        engine->OpenSession(false);
        // Connected last, so nothing raised while the engine is being set up is counted.
        engine->GetTempoChangedEvent().Connect(&tempoChanged);
    }
    void TearDown() override
    {
        // The event holds a pointer to a member of this fixture, so it is disconnected before the
        // base teardown runs.
        engine->GetTempoChangedEvent().Disconnect(&tempoChanged);
        EngineFixture::TearDown();
    }

    // One block starting at `seconds`.
    void Feed(double seconds, const std::vector<CMIDIEvent>& events, int frames = kInputFrames)
    {
        CMIDIBlock block(events);
        // Event offsets are samples within the block, so an event falls at seconds * 48000 +
        // offset in absolute samples.
        engine->OnMIDIInput(seconds, block.Events(), frames);
    }

    Audio::Plugin::ITransportControl& Transport() { return engine->GetTransportControl(); }
    Audio::Plugin::IAudioEngineControl& Control() { return engine->GetEngineControl(); }
    // The audio callback's own transport, read for the beat and quarter-note positions.
    Audio::Engine::CTransportInfo& Live() { return engine->GetAudioCallback().GetTransport(); }

    CEventCounter tempoChanged;
};

TEST_F(EngineMIDIInput, TapsAverageWithinTenPercentAndReArmOutOfRange)
{
    auto& tap = Control().GetTapTempoSetting();
    tap.SetMIDIEnabled(true);
    tap.SetType(Audio::Plugin::IMIDIActionTriggerSetting::kCC);
    // Channel 0 accepts every channel: the taps below arrive with status 0xB5, the sixth channel.
    tap.SetChannel(0);
    tap.SetNumber(20);
    const double start = Transport().GetTempo();

    // Each tap is a CC 20 at offset 10 of a block: only the block times differ.
    struct STap
    {
        double seconds;
        double tempo;
        // Running total of tempo events after this tap, not the number it raises.
        int events;
    };
    // The last row depends on both halves of the re-arm. Had the 2.07 tap been ignored, the
    // interval would run from 2.02 and give 60 / 0.55 = 109.1; had the old estimate been kept, 120
    // would be averaged with it.
    const STap taps[] = {
        {1.0, start, 0},  // the first tap only arms
        {1.5, 120.0, 1},  // 0.5 s
        {2.02, 117.7, 2}, // 0.52 s: (120 + 115.38) / 2, one decimal
        {2.07, 117.7, 2}, // 0.05 s: out of range, clears and re-arms
        {2.57, 120.0, 3}, // 0.5 s from a cleared estimate: not averaged
    };
    for (const STap& t : taps)
    {
        Feed(t.seconds, {MIDIAt(10, {0xB5, 20, 0})});
        EXPECT_NEAR(Transport().GetTempo(), t.tempo, 1e-9) << "tap at " << t.seconds;
        EXPECT_EQ(tempoChanged.count.load(), t.events) << "tap at " << t.seconds;
    }
}

TEST_F(EngineMIDIInput, TriggersMatchTypeChannelAndNumber)
{
    auto& tap = Control().GetTapTempoSetting();
    tap.SetMIDIEnabled(true);
    tap.SetType(Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn);
    // Settings count channels from 1 while the status byte counts from 0, so channel 2 is matched
    // by 0x91 and not by 0x92.
    tap.SetChannel(2);
    tap.SetNumber(60);
    struct SCase
    {
        const char* what;
        std::initializer_list<unsigned char> bytes;
        bool counts;
    };
    // The matching case must stay last: the engine and its event count carry over from case to
    // case, and one counted tap would make every later check see a non-zero total.
    const SCase cases[] = {
        {"a CC of the note's number", {0xB1, 60, 100}, false},
        {"a note-on on another channel", {0x92, 60, 100}, false},
        {"another note", {0x91, 61, 100}, false},
        {"the note-on, velocity 0", {0x91, 60, 0}, true},
    };
    for (const SCase& c : cases)
    {
        // Two messages half a second apart are needed, since a first tap only arms; a match
        // therefore ends at 120.
        Feed(1.0, {MIDIAt(0, c.bytes)});
        Feed(1.5, {MIDIAt(0, c.bytes)});
        EXPECT_EQ(tempoChanged.count.load() > 0, c.counts) << c.what;
    }
    EXPECT_NEAR(Transport().GetTempo(), 120.0, 1e-9);
}

TEST_F(EngineMIDIInput, PlayRecordAndRewindControls)
{
    for (auto* setting : {&Control().GetPlayControlSetting(), &Control().GetRecordControlSetting()})
    {
        setting->SetMIDIEnabled(true);
        setting->SetChannel(1);
    }
    Control().GetPlayControlSetting().SetNumber(30);
    Control().GetRecordControlSetting().SetNumber(31);
    // Type and channel are left at their defaults, which the controller on 0xB0 below satisfies.
    auto& rewind = Control().GetRewindControlSetting();
    rewind.SetMIDIEnabled(true);
    rewind.SetNumber(32);

    Feed(0.0, {MIDIAt(0, {0xB0, 30, 63})});
    EXPECT_FALSE(Transport().IsPlaying()) << "63 stops";
    // Both events share a block, so playing and recording must each be picked up from the same
    // call.
    Feed(0.01, {MIDIAt(0, {0xB0, 30, 64}), MIDIAt(1, {0xB0, 31, 127})});
    EXPECT_TRUE(Transport().IsPlaying()) << "64 starts";
    EXPECT_TRUE(Transport().IsRecording());
    // Value 0 would stop playback if the channel were not compared.
    Feed(0.02, {MIDIAt(0, {0xB1, 30, 0})});
    EXPECT_TRUE(Transport().IsPlaying()) << "another channel";

    Transport().SetPosition(96000);
    // Makes sure there is a beat position to lose, so that the zero expected after the rewind
    // means something.
    EXPECT_GT(Live().GetBeatPosition(), 0.0);
    Feed(0.03, {MIDIAt(5, {0xB0, 32, 0})});
    EXPECT_EQ(Transport().GetPosition(), 0) << "any value rewinds";
    EXPECT_EQ(Live().GetBeatPosition(), 0.0);
}

class EngineTimeCode : public EngineMIDIInput
{
protected:
    void SetUp() override
    {
        EngineMIDIInput::SetUp();
        Control().SetMTCSync(true);
    }
};

TEST_F(EngineTimeCode, AFullMessageLocatesAndStopsAndTheNextQuarterFrameStarts)
{
    std::vector<CMIDIEvent> events;
    // The hours byte also carries the frame rate in bits 5 and 6: 0x21 is rate code 1, 25 fps,
    // with hour 1.
    AppendFullTimeCode(events, 100, 0x21, 2, 3, 4); // 01:02:03:04 at 25 fps
    Feed(1.0, events);
    EXPECT_FALSE(Transport().IsPlaying());
    // 3723 s * 48000 = 178,704,000, plus 4 frames of 1920 samples = 7,680. The message's offset of
    // 100 in its block does not shift the result.
    EXPECT_EQ(Transport().GetPosition(), 178'711'680);

    Feed(1.01, {MIDIAt(50, {0xF1, 0x00})});
    EXPECT_TRUE(Transport().IsPlaying());
    // The position belongs to the first sample of the block, 50 samples before the quarter frame.
    EXPECT_EQ(Transport().GetPosition(), 178'711'680 - 50) << "so that the frame falls on the quarter frame";
}

TEST_F(EngineTimeCode, QuarterFramesThatStopForHalfAFrameStopTheTransport)
{
    std::vector<CMIDIEvent> events;
    AppendFullTimeCode(events, 0, 0x20, 0, 0, 0); // 25 fps: half a frame is 960 samples
    Feed(1.0, events);
    Feed(1.01, {MIDIAt(0, {0xF1, 0x00})});
    ASSERT_TRUE(Transport().IsPlaying());
    const double last = 1.01 * kInputRate;
    // Empty blocks still have to run the timeout. It is judged by the block's start: this one
    // extends past the 960-sample limit but begins one sample short of it.
    Feed((last + 959) / kInputRate, {});
    EXPECT_TRUE(Transport().IsPlaying()) << "959 samples after the last quarter frame";
    Feed((last + 960) / kInputRate, {});
    EXPECT_FALSE(Transport().IsPlaying()) << "the first block 20 ms after it";
}

TEST_F(EngineTimeCode, TempoTextInUserBits)
{
    std::vector<CMIDIEvent> events;
    // Each message carries four characters, so the text is complete, and the tempo changes, only
    // with the third.
    AppendUserBits(events, 0, "@BPM");
    AppendUserBits(events, 1, "=123");
    AppendUserBits(events, 2, ".456");
    Feed(1.0, events);
    EXPECT_NEAR(Transport().GetTempo(), 123.456, 1e-9);
    EXPECT_EQ(tempoChanged.count.load(), 1);

    events.clear();
    AppendUserBits(events, 0, "@BPM");
    AppendUserBits(events, 1, "=12a");
    AppendUserBits(events, 2, ".456");
    Feed(2.0, events);
    EXPECT_NEAR(Transport().GetTempo(), 123.456, 1e-9) << "a bad digit cancels the sequence";
    EXPECT_EQ(tempoChanged.count.load(), 1);
}

TEST_F(EngineTimeCode, AMessageReturnedByTheProcessorLocatesOneBlockLater)
{
    for (int tag : {-1, -2})
    {
        // A length other than the default 480 shows that the previous block's length is what gets
        // added, not the current one's.
        Feed(0.5, {}, 256); // the previous block's length
        std::vector<CMIDIEvent> events;
        // 0x60 is rate code 3 with hour 0; a frame is 1600 samples, so frame 10 lies at 16000. Tag
        // -2 adds the 256 samples of the block before, giving 16256, while tag -1 adds nothing.
        AppendFullTimeCode(events, 0, 0x60, 0, 0, 10, tag); // 30 fps, frame 10
        Feed(1.0, events);
        EXPECT_EQ(Transport().GetPosition(), 16000 + (tag == -2 ? 256 : 0)) << "tag " << tag;
    }
}

TEST_F(EngineTimeCode, SwitchingSyncClearsWhatWasReceivedAtTheNextBlock)
{
    std::vector<CMIDIEvent> events;
    AppendFullTimeCode(events, 0, 0x20, 0, 0, 5);
    Feed(1.0, events);
    // Off and on again with no block in between, so the final state equals the initial one and the
    // switch itself has to be noticed.
    Control().SetMTCSync(false);
    Control().SetMTCSync(true);
    Feed(1.01, {MIDIAt(0, {0xF1, 0x00})});
    EXPECT_FALSE(Transport().IsPlaying()) << "the pending full frame was forgotten";
}

class EngineClock : public EngineMIDIInput
{
protected:
    void SetUp() override
    {
        EngineMIDIInput::SetUp();
        Control().SetMIDIClockSync(true);
    }

    // `count` clocks from `first` (absolute samples), one per block.
    void Clocks(double first, const std::vector<double>& intervals)
    {
        // Kept in absolute samples. Each clock sits at offset 0 of its own block, so the interval
        // is carried by the block times alone.
        double t = first;
        Feed(t / kInputRate, {MIDIAt(0, {0xF8})});
        for (double interval : intervals)
        {
            t += interval;
            Feed(t / kInputRate, {MIDIAt(0, {0xF8})});
        }
    }
};

TEST_F(EngineClock, TwentyFourIntervalsGiveTheTempoEvenWithAnOutlier)
{
    // Starts away from the expected 120 so that the measured tempo is a visible change.
    Transport().SetTempo(90.0);
    // Drops whatever SetTempo raised, leaving only events caused by the clocks.
    tempoChanged.count = 0;
    // There are 24 clocks to a quarter note: 24 * 1000 samples is 0.5 s, hence 120. The helper
    // sends 25 clocks to make 24 intervals.
    Clocks(48000, std::vector<double>(24, 1000.0));
    EXPECT_NEAR(Transport().GetTempo(), 120.0, 1e-9);
    EXPECT_EQ(tempoChanged.count.load(), 1);

    // A fresh measurement (the switch clears the window), one 5000-sample gap among 23 of 1000.
    Control().SetMIDIClockSync(false);
    Control().SetMIDIClockSync(true);
    Transport().SetTempo(90.0);
    std::vector<double> intervals(24, 1000.0);
    // A plain mean would fail here: 23 * 1000 + 5000 = 28000 samples per quarter note, about 102.9
    // BPM.
    intervals[11] = 5000.0;
    Clocks(200000, intervals);
    EXPECT_NEAR(Transport().GetTempo(), 120.0, 1e-9);
}

TEST_F(EngineClock, StartThenClocksPlayFromBeatZeroAndSongPositionLocates)
{
    Transport().SetPlaying(false);
    Feed(1.0, {MIDIAt(0, {0xFA})});
    EXPECT_FALSE(Transport().IsPlaying()) << "start waits for the first clock";
    Feed(1.01, {MIDIAt(100, {0xF8})});
    EXPECT_TRUE(Transport().IsPlaying());
    // The beat position at the block start puts the clock at beat 0.
    EXPECT_NEAR(Live().GetBeatPosition() + 100 * 120.0 / (60.0 * kInputRate), 0.0, 1e-12);

    Feed(1.02, {MIDIAt(0, {0xFC})});
    EXPECT_FALSE(Transport().IsPlaying());
    // Song position counts sixteenth notes, low byte first. Like start, continue takes effect with
    // the next clock.
    Feed(1.03, {MIDIAt(0, {0xF2, 16, 0}), MIDIAt(10, {0xFB})});
    Feed(1.04, {MIDIAt(0, {0xF8})});
    EXPECT_TRUE(Transport().IsPlaying());
    EXPECT_NEAR(Live().GetPPQPosition(), 4.0, 1e-12) << "song position 16 is quarter note 4";
    Feed(1.05, {MIDIAt(0, {0xF8})});
    // The position follows the clock count, not elapsed time: the 480 samples between these blocks
    // would be only 0.02 of a quarter note at 120 BPM.
    EXPECT_NEAR(Live().GetPPQPosition(), 4.0 + 1.0 / 24.0, 1e-12);
}

// Uses no fixture, because the shared SetUp opens a session and so provides a rate.
TEST(EngineClockWithoutRate, AResyncWaitsForTheTransportRate)
{
    // No session: the transport has no rate, so a clock cannot be placed.
    Orvel::Tests::CFakeAudioSystem audio;
    Orvel::Tests::CFakeMIDISystem midi;
    // Built on the two fakes, so it is declared after them and destroyed first.
    Audio::Engine::CAudioMIDIEngine engine(audio, midi);
    engine.Init();
    engine.GetEngineControl().SetMTCSync(true);
    engine.GetEngineControl().SetMIDIClockSync(true);
    // An out-of-order quarter frame asks for a clock resync.
    CMIDIBlock block({MIDIAt(0, {0xF1, 0x30}), MIDIAt(1, {0xFA}), MIDIAt(2, {0xF8}), MIDIAt(3, {0xF8})});
    engine.OnMIDIInput(1.0, block.Events(), 64);
    const auto& transport = engine.GetAudioCallback().GetTransport();
    // Dividing by a zero rate would show up here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(transport.GetBeatPosition()));
    EXPECT_TRUE(std::isfinite(transport.GetTempo()));
}

} // namespace
