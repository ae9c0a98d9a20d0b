// The transport and MIDI options as the plug-in drives them through the engine control.

#include "tests/engine/EngineFixture.h"

namespace
{

using namespace Orvel;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::EngineFixture;

// Gives each test an engine of its own, built in SetUp, so the counts and positions below start
// from a fresh state.
class EngineTransportControl : public EngineFixture
{
protected:
    void SetUp() override { MakeEngine(); }
};

// Record on play ties recording to the play flag, and the counters show that each real change
// fires exactly one event.
TEST_F(EngineTransportControl, RecordOnPlayFollowsPlayWithOneEventEach)
{
    Audio::Plugin::ITransportControl& transport = engine->GetTransportControl();
    CEventCounter playing, recording, recordOnPlay;
    transport.GetPlayingChangedEvent().Connect(&playing);
    transport.GetRecordingChangedEvent().Connect(&recording);
    transport.GetRecordOnPlayChangedEvent().Connect(&recordOnPlay);

    EXPECT_TRUE(transport.IsPlaying()) << "a fresh engine plays";
    // The second call sets the value already held, so the count stays at 1.
    transport.SetRecordOnPlay(true);
    transport.SetRecordOnPlay(true);
    EXPECT_EQ(recordOnPlay.count, 1);

    transport.SetPlaying(false);
    EXPECT_FALSE(transport.IsPlaying());
    EXPECT_FALSE(transport.IsRecording());
    EXPECT_EQ(playing.count, 1);
    EXPECT_EQ(recording.count, 0) << "recording was already off";

    // With record on play set, this one call changes two states: playing goes from 1 event to 2
    // and recording from 0 to 1.
    transport.SetPlaying(true);
    EXPECT_TRUE(transport.IsRecording());
    EXPECT_EQ(playing.count, 2);
    EXPECT_EQ(recording.count, 1);

    transport.SetPlaying(false);
    EXPECT_FALSE(transport.IsRecording());
    EXPECT_EQ(playing.count, 3);
    EXPECT_EQ(recording.count, 2);

    // An equal value fires nothing, record on play or not.
    transport.SetPlaying(false);
    transport.SetRecording(false);
    EXPECT_EQ(playing.count, 3);
    EXPECT_EQ(recording.count, 2);

    // The counters live on this test's stack while the events belong to the engine, so they are
    // disconnected before they go out of scope.
    transport.GetPlayingChangedEvent().Disconnect(&playing);
    transport.GetRecordingChangedEvent().Disconnect(&recording);
    transport.GetRecordOnPlayChangedEvent().Disconnect(&recordOnPlay);
}

TEST_F(EngineTransportControl, PositionZeroZeroesTheBeatsBeforeAnySession)
{
    Audio::Plugin::ITransportControl& transport = engine->GetTransportControl();
    Audio::Engine::CTransportInfo& live = engine->GetAudioCallback().GetTransport();
    // Plants a beat position by hand, so that it shows whether a later move touched the beats or
    // left them alone.
    live.SetBeatPosition(12.0);
    transport.SetPosition(4800);
    EXPECT_EQ(transport.GetPosition(), 4800);
    EXPECT_DOUBLE_EQ(live.GetBeatPosition(), 12.0) << "no rate yet to convert samples to beats";
    // Zero samples is zero beats at any rate and tempo, so this move can reset the beats without a
    // session.
    transport.SetPosition(0);
    EXPECT_EQ(transport.GetPosition(), 0);
    EXPECT_DOUBLE_EQ(live.GetBeatPosition(), 0.0);

    // Once a session gave the rate, the beats follow every move.
    engine->OpenSession(false); // no device: the dummy session at 44100 Hz
    transport.SetTempo(90.0);
    transport.SetPosition(44100);
    // 44100 samples at 44100 Hz last one second, and 90 beats per minute make 1.5 beats in that
    // second.
    EXPECT_DOUBLE_EQ(live.GetBeatPosition(), 1.5);
}

// Unlike the play and record flags, tempo and time signature fire on each set, even when the value
// stays the same.
TEST_F(EngineTransportControl, TempoAndTimeSignatureFireEveryTime)
{
    Audio::Plugin::ITransportControl& transport = engine->GetTransportControl();
    CEventCounter tempo, signature;
    transport.GetTempoChangedEvent().Connect(&tempo);
    transport.GetTimeSignatureChangedEvent().Connect(&signature);
    transport.SetTempo(100.0);
    transport.SetTempo(100.0);
    // Top and bottom share one event, so setting both counts 2.
    transport.SetTimeSigTop(6);
    transport.SetTimeSigBottom(8);
    EXPECT_EQ(tempo.count, 2);
    EXPECT_EQ(signature.count, 2);
    EXPECT_DOUBLE_EQ(engine->GetTempo(), 100.0);
    EXPECT_EQ(engine->GetTimeSigTop(), 6);
    EXPECT_EQ(engine->GetTimeSigBottom(), 8);
    // The audio callback's transport must agree with the value the engine reports.
    EXPECT_EQ(engine->GetAudioCallback().GetTransport().GetTimeSigDenominator(), 8);
    transport.GetTempoChangedEvent().Disconnect(&tempo);
    transport.GetTimeSignatureChangedEvent().Disconnect(&signature);
}

TEST_F(EngineTransportControl, SyncOptionsFireOnlyOnChange)
{
    Audio::Plugin::IAudioEngineControl& control = engine->GetEngineControl();
    CEventCounter sync;
    control.GetSyncSettingsChangedEvent().Connect(&sync);
    control.SetMTCSync(true);
    control.SetMTCSync(true);
    control.SetMIDIClockSync(true);
    control.SetMTCSend(true);
    control.SetMIDIClockSend(true);
    control.SetMIDIClockSend(false);
    // Five changes out of six calls: the repeated SetMTCSync(true) adds nothing, while switching
    // the clock send on and off again adds two.
    EXPECT_EQ(sync.count, 5);
    EXPECT_TRUE(control.GetMTCSync());
    EXPECT_TRUE(control.GetMIDIClockSync());
    EXPECT_TRUE(control.GetMTCSend());
    EXPECT_FALSE(control.GetMIDIClockSend());
    // Addresses are compared, since the control must hand out the engine's own object and not an
    // equal one.
    EXPECT_EQ(control.GetTransportControl(), &engine->GetTransportControl());
    EXPECT_DOUBLE_EQ(control.GetPlayControlSetting().GetMax(), 1.0);
    EXPECT_DOUBLE_EQ(control.GetRecordControlSetting().GetMax(), 1.0);
    EXPECT_EQ(&control.GetTapTempoSetting(), &engine->GetTapTempoSetting());
    control.GetSyncSettingsChangedEvent().Disconnect(&sync);
}

TEST_F(EngineTransportControl, RunningReportsTheSessionsOwnState)
{
    auto& subSystem = audio.AddSubSystem("Only");
    subSystem.AddDevice("Card", 2, 2);
    engine->SetInputDeviceIndex(0);
    // Both indices are chosen before the session opens, so that it opens on the fake card and not
    // as the dummy session.
    engine->SetOutputDeviceIndex(0);
    engine->OpenSession(false);
    // The next lines write through this pointer, so the test stops here if no session was opened.
    ASSERT_NE(subSystem.last, nullptr);
    subSystem.last->startSucceeds = false;

    Audio::Plugin::IAudioEngineControl& control = engine->GetEngineControl();
    control.SetRunning(true);
    // The engine's flag keeps what was asked for, while IsRunning on the control asks the session,
    // so the two differ after a failed start.
    EXPECT_TRUE(engine->IsRunningFlag());
    EXPECT_FALSE(control.IsRunning()) << "the device did not start";
    subSystem.last->startSucceeds = true;
    // Asking again while the flag is already true still retries the start, which is why the
    // processor counts two starts.
    control.SetRunning(true);
    EXPECT_TRUE(control.IsRunning());
    EXPECT_EQ(processor->startCount, 2);
    control.SetRunning(false);
    EXPECT_FALSE(control.IsRunning());
    // A lower bound only: the test does not fix how many notices the failed start brings.
    EXPECT_GE(runningChanged.count, 3);
}

} // namespace
