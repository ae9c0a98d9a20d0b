// The engine with every thread it has at work at once: the dummy session's
// audio thread running blocks that send MIDI, the MIDI output thread writing a
// port that may block, reset requests from a further thread, and the GUI
// thread changing settings. Meant for the ThreadSanitizer preset as much as
// for the checks it makes.

#include "platform/winui/api/winui.h"
#include "tests/common/WaitFor.h"
#include "tests/engine/EngineFixture.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

using namespace Orvel;
using Orvel::Tests::WaitFor;

class EngineThreads : public Orvel::Tests::EngineFixture
{
};

TEST_F(EngineThreads, SettersResetsAndMIDIRunBesideTheAudioThread)
{
    Tests::CFakeMIDIDevice& port = midi.AddOutput("Synth");
    MakeEngine();
    engine->SetBufferSize(64);
    engine->SetSampleRate(48000.0);
    engine->SetMIDIOutputsMode(1);
    processor->SetBlock(
        [](Audio::Plugin::CAudioProcessData& block)
        {
            Audio::MIDI::CMIDIEvent event;
            event.GetData()[0] = 0xB0;
            event.SetTime(block.transport->GetTempo() > 0.0 ? 1.0 : 0.0);
            block.midiOutput->AddEvent(event);
        });
    engine->OpenSession(false); // no audio device: the dummy session
    engine->Start();
    ASSERT_TRUE(engine->IsSessionRunning());
    ASSERT_TRUE(WaitFor([&] { return processor->blocks.load() > 5; }));

    std::atomic<bool> done{false};
    std::thread resets(
        [&]
        {
            while (!done.load())
            {
                engine->OnDeviceReset(0, nullptr, nullptr);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    Audio::Plugin::ITransportControl& transport = engine->GetTransportControl();
    for (int i = 0; i < 40; ++i)
    {
        transport.SetTempo(100.0 + i);
        transport.SetTimeSigBottom(i % 2 ? 8 : 4);
        transport.SetPlaying(i % 3 != 0);
        transport.SetPosition(i * 1000);
        (void)transport.GetPosition();
        engine->SetInputChannelMap(0, i % 2);
        if (i % 10 == 0)
            engine->SetMIDIOutputActive(0, i % 20 == 0);
        if (i % 8 == 0)
            engine->SetBufferSize(i % 16 ? 128 : 64);
        WinUi::MSG message;
        while (WinUi::PeekMessageW(&message, nullptr, 0, 0, WinUi::PM_REMOVE))
            WinUi::DispatchMessageW(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done.store(true);
    resets.join();
    WinUi::MSG message;
    while (WinUi::PeekMessageW(&message, nullptr, 0, 0, WinUi::PM_REMOVE))
        WinUi::DispatchMessageW(&message);

    const int blocks = processor->blocks.load();
    EXPECT_TRUE(WaitFor([&] { return processor->blocks.load() > blocks; })) << "still running after it all";
    EXPECT_GE(port.opens, 2);
    engine->CloseSession();
}

} // namespace

namespace
{

using namespace Orvel;
using Orvel::Tests::WaitFor;

// The processor sends clock, time code and taps back to the engine's own
// input (they arrive tagged -2 the next block), so the input passes run on the
// audio thread while the GUI thread switches sync and opens sessions.
TEST_F(EngineThreads, InputPassesRunWhileTheGUIThreadSwitchesSync)
{
    MakeEngine();
    engine->SetBufferSize(64);
    engine->SetSampleRate(48000.0);
    auto& control = engine->GetEngineControl();
    auto& tap = control.GetTapTempoSetting();
    tap.SetMIDIEnabled(true);
    tap.SetNumber(64);
    int block = 0;
    processor->SetBlock(
        [&block](Audio::Plugin::CAudioProcessData& data)
        {
            auto add = [&](std::initializer_list<unsigned char> bytes, double time)
            {
                Audio::MIDI::CMIDIEvent event;
                event.SetSize(static_cast<int>(bytes.size()));
                int i = 0;
                for (unsigned char byte : bytes)
                    event.GetData()[i++] = byte;
                event.SetTime(time);
                data.delayedMidiInput->AddEvent(event);
            };
            ++block;
            add({0xF8}, 0.0);
            add({0xF1, static_cast<unsigned char>((block % 8) << 4)}, 1.0);
            if (block % 100 == 0)
            {
                add({0xF0, 0x7F, 0x7F, 0x01}, 2.0);
                add({0x01, 0x20, 0x00, 0x01}, 2.0);
                add({0x00, 0xF7}, 2.0);
                add({0xFA}, 3.0);
            }
            if (block % 300 == 0)
                add({0xB0, 64, 127}, 4.0);
        });
    engine->OpenSession(false);
    engine->Start();
    ASSERT_TRUE(WaitFor([&] { return processor->blocks.load() > 5; }));

    for (int i = 0; i < 60; ++i)
    {
        control.SetMTCSync(i % 2 == 0);
        control.SetMIDIClockSync(i % 3 != 0);
        (void)engine->GetTempo();
        if (i % 20 == 19)
        {
            engine->OpenSession(false);
            engine->Start();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const int blocks = processor->blocks.load();
    EXPECT_TRUE(WaitFor([&] { return processor->blocks.load() > blocks; })) << "still running after it all";
    engine->CloseSession();
    EXPECT_TRUE(std::isfinite(engine->GetTempo()));
}

} // namespace
