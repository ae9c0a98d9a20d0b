// One engine's clock and time code senders driving a second engine's chase,
// with the messages re-chunked on the way as MIDI input devices deliver them.

#include "tests/engine/EngineFixture.h"
#include "tests/engine/MIDIBlocks.h"

#include <cmath>

namespace
{

using namespace Orvel;
using Audio::Engine::CAudioMIDIEngine;
using Audio::MIDI::CMIDIEvent;

constexpr double kRoundTripRate = 48000.0;
constexpr int kRoundTripFrames = 256;

// System exclusive bytes joined and cut again into 4-byte chunks; other
// messages pass as they are.
std::vector<CMIDIEvent> Rechunk(const Core::IConstVector<Audio::MIDI::IConstMIDIEvent>& events)
{
    std::vector<CMIDIEvent> out;
    std::vector<unsigned char> sysEx;
    double sysExTime = 0.0;
    for (int i = 0; i < events.GetCount(); ++i)
    {
        const auto& event = events.GetAt(i);
        const unsigned char* data = event.GetData();
        const bool inSysEx = !sysEx.empty() || (event.GetSize() > 0 && data[0] == 0xF0);
        if (!inSysEx)
        {
            out.emplace_back(event);
            continue;
        }
        if (sysEx.empty())
            sysExTime = event.GetTime();
        for (int k = 0; k < event.GetSize(); ++k)
        {
            sysEx.push_back(data[k]);
            if (data[k] == 0xF7)
            {
                Tests::AppendChunked(out, sysExTime, sysEx);
                sysEx.clear();
            }
        }
    }
    return out;
}

class EngineSyncRoundTrip : public Tests::EngineFixture
{
protected:
    void SetUp() override
    {
        MakeEngine();
        engine->SetSampleRate(kRoundTripRate);
        engine->OpenSession(false);
        receiver = std::make_unique<CAudioMIDIEngine>(audio, midi);
        receiver->SetMessageLog(&log);
        receiver->AttachProcessor(&receiverProcessor);
        receiver->Init();
        receiver->SetSampleRate(kRoundTripRate);
        receiver->OpenSession(false);
    }
    void TearDown() override
    {
        receiver.reset();
        EngineFixture::TearDown();
    }

    // Runs both engines for `blocks` blocks from block `first`.
    void Run(int first, int blocks)
    {
        auto& sent = engine->GetAudioCallback().GetTransport();
        auto& received = receiver->GetAudioCallback().GetTransport();
        for (int n = first; n < first + blocks; ++n)
        {
            Audio::MIDI::CBufferMIDITarget out(64);
            engine->OnMIDIOutput(out, kRoundTripFrames);
            out.SeekTime(-1.0);
            Tests::CMIDIBlock block(Rechunk(out.GetEvents()));
            receiver->OnMIDIInput(n * kRoundTripFrames / kRoundTripRate, block.Events(), kRoundTripFrames);
            sent.Advance(kRoundTripFrames);
            received.Advance(kRoundTripFrames);
        }
    }

    Tests::CEngineTestProcessor receiverProcessor{2, 2};
    std::unique_ptr<CAudioMIDIEngine> receiver;
};

TEST_F(EngineSyncRoundTrip, PositionAndTempoLock)
{
    auto& sender = engine->GetEngineControl();
    sender.SetMTCSend(true);
    sender.SetMIDIClockSend(true);
    engine->GetTransportControl().SetTempo(97.5);
    engine->GetTransportControl().SetPosition(3 * 48000 + 1234);
    auto& chase = receiver->GetEngineControl();
    chase.SetMTCSync(true);
    chase.SetMIDIClockSync(true);
    receiver->GetTransportControl().SetPlaying(false);

    Run(0, 2000); // about 10.7 s
    const auto& sent = engine->GetAudioCallback().GetTransport();
    const auto& received = receiver->GetAudioCallback().GetTransport();
    EXPECT_TRUE(received.IsPlaying());
    EXPECT_NEAR(received.GetTempo(), 97.5, 0.01);
    // Time code is exact to a quarter frame; the audio clock carries it on.
    EXPECT_NEAR(static_cast<double>(received.GetSamplePosition()),
                static_cast<double>(sent.GetSamplePosition()), 2.0);
    EXPECT_NEAR(received.GetPPQPosition(), sent.GetPPQPosition(), 1.0 / 24.0);

    // A jump of the sender relocates the receiver.
    engine->GetTransportControl().SetPosition(20 * 48000);
    Run(2000, 200);
    EXPECT_NEAR(static_cast<double>(received.GetSamplePosition()),
                static_cast<double>(sent.GetSamplePosition()), 2.0);
    EXPECT_NEAR(received.GetPPQPosition(), sent.GetPPQPosition(), 1.0 / 24.0);
}

} // namespace
