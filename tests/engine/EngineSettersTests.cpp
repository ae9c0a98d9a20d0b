// The configuration setters: what reopens, what restarts, what fires, and the
// restart after device reset requests from many threads.

#include "platform/winui/api/winui.h"
#include "tests/engine/EngineFixture.h"

#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel;
using Orvel::Tests::CEventCounter;
using Orvel::Tests::CFakeSubSystem;
using Orvel::Tests::EngineFixture;

class EngineSetters : public EngineFixture
{
protected:
    void SetUp() override
    {
        subSystem = &audio.AddSubSystem("Host");
        card = &subSystem->AddDevice("Card", 8, 8);
        subSystem->AddDevice("Other", 4, 4);
        MakeEngine();
        engine->SetInputDeviceName("Card");
        engine->SetOutputDeviceName("Card");
    }

    void PumpGUIThread()
    {
        WinUi::MSG message;
        while (WinUi::PeekMessageW(&message, nullptr, 0, 0, WinUi::PM_REMOVE))
            WinUi::DispatchMessageW(&message);
    }

    CFakeSubSystem* subSystem = nullptr;
    Tests::CFakeDevice* card = nullptr;
};

TEST_F(EngineSetters, EqualValuesChangeNothing)
{
    engine->OpenSession(false);
    engine->Start();
    const int opens = OpenCount();
    const int running = runningChanged.count;
    engine->SetBufferSize(256);
    engine->SetSampleRate(44100.0);
    engine->SetIOConfigurationIndex(engine->GetIOConfigurationIndex());
    engine->SetSubSystemIndex(engine->GetSubSystemIndex());
    engine->SetInputDeviceIndex(engine->GetInputDeviceIndex());
    engine->SetOutputDeviceIndex(engine->GetOutputDeviceIndex());
    engine->SetMIDIInputsMode(1);
    engine->SetMIDIOutputsMode(0);
    EXPECT_EQ(OpenCount(), opens);
    EXPECT_EQ(runningChanged.count, running);
    EXPECT_EQ(bufferSizeChanged.count, 0);
    EXPECT_EQ(sampleRateChanged.count, 0);
}

TEST_F(EngineSetters, ANewBufferSizeReopensRestartsAndFiresOnce)
{
    engine->OpenSession(false);
    engine->Start();
    ASSERT_TRUE(engine->IsSessionRunning());
    const int opens = OpenCount();
    engine->SetBufferSize(512);
    EXPECT_EQ(OpenCount(), opens + 1);
    EXPECT_EQ(subSystem->requests.back().frames, 512);
    EXPECT_TRUE(engine->IsSessionRunning()) << "a running engine keeps running";
    EXPECT_TRUE(engine->IsRunningFlag());
    EXPECT_EQ(bufferSizeChanged.count, 1);
    EXPECT_EQ(processor->lastInit.maxBlockSize, 512);

    // Stopped, it reopens but does not start; closed, it only stores.
    engine->Stop();
    engine->SetSampleRate(48000.0);
    EXPECT_EQ(OpenCount(), opens + 2);
    EXPECT_FALSE(engine->IsSessionRunning());
    EXPECT_EQ(sampleRateChanged.count, 1);
    engine->CloseSession();
    engine->SetBufferSize(128);
    EXPECT_EQ(OpenCount(), opens + 2);
    EXPECT_EQ(engine->GetBufferSize(), 128);
}

TEST_F(EngineSetters, AConfigurationWithMoreInputsKeepsTheOldMappings)
{
    // Alternatives: 2x2 (the default) and 4x2.
    Tests::CEngineTestProcessor alternatives(4, 2);
    auto& list = alternatives.GetInfo().GetAlternatives().GetVector();
    list.SetCount(2, false);
    list[0] = Audio::DSP::CIOConfiguration(2, 2, "Stereo");
    list[1] = Audio::DSP::CIOConfiguration(4, 2, "Quad");
    alternatives.GetInfo().SetDefaultConfigurationIndex(0);
    engine->AttachProcessor(&alternatives);
    EXPECT_EQ(engine->GetIOConfigurationIndex(), 0);
    engine->SetInputChannelMap(1, 6);

    engine->SetIOConfigurationIndex(1);
    EXPECT_EQ(engine->GetInputChannelMap(0), 0);
    EXPECT_EQ(engine->GetInputChannelMap(1), 6);
    EXPECT_EQ(engine->GetInputChannelMap(2), -1);
    EXPECT_EQ(engine->GetInputChannelMap(3), -1);
    EXPECT_EQ(engine->GetInputChannelMap(4), -1) << "beyond the map";
    engine->AttachProcessor(processor.get());
}

TEST_F(EngineSetters, ChoosingADeviceResetsItsMapToTheIdentity)
{
    engine->SetInputChannelMap(0, 5);
    engine->SetOutputChannelMap(1, 7);
    engine->SetInputDeviceIndex(1);
    EXPECT_EQ(engine->GetInputChannelMap(0), 0);
    EXPECT_EQ(engine->GetInputChannelMap(1), 1);
    EXPECT_EQ(engine->GetOutputChannelMap(1), 7) << "the output map is the output device's";
    EXPECT_STREQ(engine->GetInputDeviceName(), "");
    engine->SetOutputDeviceIndex(1);
    EXPECT_EQ(engine->GetOutputChannelMap(1), 1);

    // Choosing another sub-system forgets both devices.
    engine->SetSubSystemIndex(3);
    EXPECT_EQ(engine->GetInputDeviceIndex(), -1);
    EXPECT_EQ(engine->GetOutputDeviceIndex(), -1);
    EXPECT_STREQ(engine->GetOutputDeviceName(), "");
}

TEST_F(EngineSetters, MapAndFlagIndexesOutsideTheirRangeAreIgnored)
{
    engine->SetInputChannelMap(-1, 3);
    engine->SetInputChannelMap(2, 3);
    engine->SetOutputChannelMap(-5, 1);
    EXPECT_EQ(engine->GetInputChannelMap(-1), -1);
    EXPECT_EQ(engine->GetInputChannelMap(0), 0);
    EXPECT_EQ(engine->GetInputChannelMap(1), 1);
    EXPECT_EQ(engine->GetOutputChannelMap(-5), -1);
    EXPECT_EQ(engine->GetOutputChannelMap(0), 0);

    EXPECT_FALSE(engine->IsMIDIInputActive(-1));
    EXPECT_FALSE(engine->IsMIDIOutputActive(99));
    engine->SetMIDIInputActive(-1, true);
    engine->SetMIDIOutputActive(99, true);
    EXPECT_FALSE(engine->IsMIDIOutputActive(99));
}

TEST_F(EngineSetters, AMappingReopensOnlyWhenTheNeededChannelsChange)
{
    engine->OpenSession(false);
    ASSERT_EQ(subSystem->requests.back().inputs, 2);
    const int opens = OpenCount();
    engine->SetInputChannelMap(0, 1); // highest entry still 1: two channels
    EXPECT_EQ(OpenCount(), opens);
    engine->SetInputChannelMap(1, 4);
    EXPECT_EQ(OpenCount(), opens + 1);
    EXPECT_EQ(subSystem->requests.back().inputs, 5);
    // With every input unmapped the session still opens one channel, so each change reopens.
    engine->SetInputChannelMap(0, -1);
    engine->SetInputChannelMap(1, -1);
    const int unmapped = OpenCount();
    engine->SetInputChannelMap(1, -1);
    EXPECT_EQ(OpenCount(), unmapped + 1);
}

TEST_F(EngineSetters, MIDIDeviceListsNameTheSelectedDevices)
{
    Tests::CFakeMIDISystem ports;
    ports.AddInput("In One");
    ports.AddInput("In;Two");
    ports.AddOutput("Keys;A");
    ports.AddOutput("Pads");
    Audio::Engine::CAudioMIDIEngine midiEngine(audio, ports);
    midiEngine.Init();
    EXPECT_EQ(midiEngine.GetMIDIInputsMode(), 1);
    EXPECT_TRUE(midiEngine.IsMIDIInputActive(1));
    EXPECT_FALSE(midiEngine.IsMIDIOutputActive(0));

    midiEngine.SetMIDIInputsMode(2);
    EXPECT_STREQ(midiEngine.GetMIDIInputsList(), "In One;In_Two") << "mode 2 keeps the flags";
    midiEngine.SetMIDIInputActive(0, false);
    EXPECT_STREQ(midiEngine.GetMIDIInputsList(), "In_Two");

    midiEngine.SetMIDIOutputsMode(2);
    EXPECT_STREQ(midiEngine.GetMIDIOutputsList(), "");
    midiEngine.SetMIDIOutputActive(0, true);
    EXPECT_STREQ(midiEngine.GetMIDIOutputsList(), "Keys_A");
    midiEngine.SetMIDIOutputsMode(1);
    EXPECT_TRUE(midiEngine.IsMIDIOutputActive(1));
    EXPECT_STREQ(midiEngine.GetMIDIOutputsList(), "") << "lists are kept in mode 2 only";
}

TEST_F(EngineSetters, SelectedMIDIPortsOpenWithTheSessionAndCloseWithIt)
{
    Tests::CFakeMIDISystem ports;
    Tests::CFakeMIDIDevice& in = ports.AddInput("In");
    Tests::CFakeMIDIDevice& broken = ports.AddInput("Broken");
    broken.failOpen = true;
    Tests::CFakeMIDIDevice& out = ports.AddOutput("Out");
    Audio::Engine::CAudioMIDIEngine midiEngine(audio, ports);
    midiEngine.AttachProcessor(processor.get());
    midiEngine.Init();
    midiEngine.OpenSession(false);
    EXPECT_EQ(in.opens, 1);
    EXPECT_EQ(broken.opens, 1) << "tried and skipped";
    EXPECT_EQ(out.opens, 0) << "outputs are off by default";
    EXPECT_TRUE(midiEngine.GetAudioCallback().IsMIDIOutputRunning());
    midiEngine.SetMIDIOutputsMode(1);
    EXPECT_EQ(out.opens, 1);
    EXPECT_EQ(in.opens, 2) << "the ports reopen together";
    midiEngine.CloseSession();
    EXPECT_FALSE(midiEngine.GetAudioCallback().IsMIDIOutputRunning());
}

TEST_F(EngineSetters, ResetRequestsFromManyThreadsRestartOnceOnTheGUIThread)
{
    card->preferredBufferSize = 64;
    engine->OpenSession(false);
    ASSERT_FALSE(engine->IsRunningFlag());
    const int opens = OpenCount();

    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [this]
            {
                for (int i = 0; i < 100; ++i)
                    engine->OnDeviceReset(1, nullptr, nullptr);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(OpenCount(), opens) << "nothing reopens off the GUI thread";

    PumpGUIThread();
    EXPECT_EQ(OpenCount(), opens + 1);
    EXPECT_EQ(subSystem->requests.back().thread, std::this_thread::get_id());
    EXPECT_TRUE(engine->IsRunningFlag()) << "running afterwards, though it was stopped";
    EXPECT_TRUE(engine->IsSessionRunning());
    // The restart adopted the device's preferred buffer size.
    EXPECT_EQ(engine->GetBufferSize(), 64);
    EXPECT_EQ(bufferSizeChanged.count, 1);
    EXPECT_GE(card->refreshes, 1);

    // A request after the restart queues a new one.
    engine->OnDeviceReset(0, nullptr, nullptr);
    PumpGUIThread();
    EXPECT_EQ(OpenCount(), opens + 2);
    EXPECT_EQ(bufferSizeChanged.count, 1) << "the size did not change again";
}

// A device that stops by itself while the engine runs (a JACK server that quits) and
// asks for a restart is lost, not reset: when it does not open again the engine runs
// on over its timer-driven session, so the processor goes on over silence, and the
// loss is reported once. A device that opens again, or a restart of a device that
// still ran, reports nothing.
TEST_F(EngineSetters, ARunningDeviceThatStopsByItselfAndDoesNotReopenIsReportedLost)
{
    CEventCounter lost;
    engine->GetDeviceLostEvent().Connect(&lost);
    engine->SetInputDeviceName("Card");
    engine->SetOutputDeviceName("Card");
    engine->OpenSession(false);
    engine->Start();
    ASSERT_TRUE(engine->IsSessionRunning());
    ASSERT_FALSE(engine->IsOnDummySession());

    // A reset of a device that still runs: reopened, nothing reported.
    engine->OnDeviceReset(0, nullptr, nullptr);
    PumpGUIThread();
    EXPECT_TRUE(engine->IsSessionRunning());
    EXPECT_EQ(lost.count, 0);

    // Stopped by itself, and it opens again: nothing reported either.
    subSystem->last->running = false;
    engine->OnDeviceReset(0, nullptr, nullptr);
    PumpGUIThread();
    EXPECT_TRUE(engine->IsSessionRunning());
    EXPECT_FALSE(engine->IsOnDummySession());
    EXPECT_EQ(lost.count, 0);

    // Stopped by itself, and it does not open: the timer-driven session runs.
    subSystem->last->running = false;
    subSystem->failOpen = true;
    engine->OnDeviceReset(0, nullptr, nullptr);
    PumpGUIThread();
    EXPECT_TRUE(engine->IsOnDummySession());
    EXPECT_TRUE(engine->IsSessionRunning());
    EXPECT_TRUE(engine->IsRunningFlag());
    EXPECT_EQ(lost.count, 1);
    EXPECT_NE(std::string(engine->GetDeviceLostText()).find("Restart Audio Engine"), std::string::npos)
        << engine->GetDeviceLostText();
    EXPECT_EQ(processor->lastInit.maxBlockSize, engine->GetSession()->GetBufferSize())
        << "the processor runs on the timer-driven session";

    // A reset of the timer-driven session is no loss.
    engine->OnDeviceReset(0, nullptr, nullptr);
    PumpGUIThread();
    EXPECT_EQ(lost.count, 1);

    // "Restart Audio Engine" while the device is still gone: the stand-in runs on.
    engine->Stop();
    engine->OpenSession(false);
    engine->Start();
    EXPECT_TRUE(engine->IsOnDummySession());
    EXPECT_TRUE(engine->IsSessionRunning());
    EXPECT_NE(engine->GetRunningState(), Audio::Engine::CAudioMIDIEngine::kNotRunning);
    EXPECT_EQ(engine->GetEstimatedIOLatency(), Audio::Engine::CAudioMIDIEngine::kNoEstimatedIOLatency);

    // Back: the restart runs the device again.
    subSystem->failOpen = false;
    engine->Stop();
    engine->OpenSession(false);
    engine->Start();
    EXPECT_FALSE(engine->IsOnDummySession());
    EXPECT_EQ(engine->GetRunningState(), Audio::Engine::CAudioMIDIEngine::kDeviceRunning);
    engine->GetDeviceLostEvent().Disconnect(&lost);
}

TEST_F(EngineSetters, ADeviceChangeFiresDevicesChangedWhileItIsOpen)
{
    Tests::CEventCounter devices;
    engine->GetDevicesChangedEvent().Connect(&devices);
    card->changed.Notify();
    EXPECT_EQ(devices.count, 0);
    engine->OpenSession(false);
    card->changed.Notify();
    EXPECT_EQ(devices.count, 1) << "the shared input and output device fires once";
    engine->CloseSession();
    card->changed.Notify();
    EXPECT_EQ(devices.count, 1);
    engine->GetDevicesChangedEvent().Disconnect(&devices);
}

// Only a running device has a figure: without one the engine says none, so that no
// "0.00 ms" is shown for the stand-in or for nothing at all.
TEST_F(EngineSetters, LatencyIsBothDirectionsInMillisecondsOfARunningDeviceOnly)
{
    using Audio::Engine::CAudioMIDIEngine;
    EXPECT_EQ(engine->GetEstimatedIOLatency(), CAudioMIDIEngine::kNoEstimatedIOLatency) << "no session";
    engine->OpenSession(false);
    EXPECT_EQ(engine->GetEstimatedIOLatency(), CAudioMIDIEngine::kNoEstimatedIOLatency) << "not running";
    engine->Start();
    // The fake card's sessions take 2 ms on the way in and 3 ms on the way out.
    EXPECT_NEAR(engine->GetEstimatedIOLatency(), 5.0, 1e-9) << "both ways, in milliseconds";
    engine->Stop();
    EXPECT_EQ(engine->GetEstimatedIOLatency(), CAudioMIDIEngine::kNoEstimatedIOLatency) << "stopped";

    engine->SetInputDeviceIndex(-1);
    engine->SetOutputDeviceIndex(-1);
    engine->OpenSession(false);
    engine->Start();
    ASSERT_TRUE(engine->IsOnDummySession());
    ASSERT_TRUE(engine->IsSessionRunning());
    EXPECT_EQ(engine->GetEstimatedIOLatency(), CAudioMIDIEngine::kNoEstimatedIOLatency) << "the stand-in";
}

} // namespace
