// The engine follows whatever arrives at its MIDI inputs (and what its
// processor sends back to it): any event list, split into blocks, must drive
// tap tempo, the transport controls and the time code and clock chase without
// faults and leave a transport that can run (finite tempo and positions).
//
// Input: byte 0 switches (bit 0 time code sync, 1 clock sync, 2 senders on,
// 3 tap as note-on, 4 a 6/8 signature), then records of 6 bytes: the event's
// offset in the block (0-255; 255 ends the block), a byte whose bit 7 tags the
// event as returned by the processor and whose low bits give its size (0-4),
// and 4 data bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "engine/AudioMIDIEngine.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/FakeDevices.h"

namespace
{

using namespace Orvel;

constexpr int kFrames = 256;
constexpr double kRate = 48000.0;

void CheckRunnable(const Audio::Engine::CTransportInfo& transport)
{
    if (!std::isfinite(transport.GetTempo()) || !std::isfinite(transport.GetBeatPosition()) ||
        !std::isfinite(transport.GetPPQPosition()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Tests::CFakeAudioSystem audio;
    Tests::CFakeMIDISystem midi;
    Tests::CEngineTestProcessor processor(2, 2);
    Audio::Engine::CAudioMIDIEngine engine(audio, midi);
    engine.AttachProcessor(&processor);
    engine.Init();
    engine.SetSampleRate(kRate);
    engine.OpenSession(false);

    const uint8_t switches = data[0];
    auto& control = engine.GetEngineControl();
    control.SetMTCSync((switches & 1) != 0);
    control.SetMIDIClockSync((switches & 2) != 0);
    control.SetMTCSend((switches & 4) != 0);
    control.SetMIDIClockSend((switches & 4) != 0);
    if ((switches & 16) != 0)
    {
        engine.SetTimeSigTop(6);
        engine.SetTimeSigBottom(8);
    }
    auto& tap = control.GetTapTempoSetting();
    tap.SetMIDIEnabled(true);
    tap.SetType((switches & 8) != 0 ? Audio::Plugin::IMIDIActionTriggerSetting::kNoteOn
                                    : Audio::Plugin::IMIDIActionTriggerSetting::kCC);
    tap.SetNumber(64);
    for (auto* setting : {&control.GetPlayControlSetting(), &control.GetRecordControlSetting()})
        setting->SetMIDIEnabled(true);
    control.GetPlayControlSetting().SetNumber(65);
    control.GetRecordControlSetting().SetNumber(66);
    control.GetRewindControlSetting().SetMIDIEnabled(true);
    control.GetRewindControlSetting().SetNumber(67);

    auto& transport = engine.GetAudioCallback().GetTransport();
    Audio::MIDI::CBufferMIDITarget block(64);
    Audio::MIDI::CBufferMIDITarget out(64);
    int blockIndex = 0;
    auto runBlock = [&]
    {
        block.SeekTime(-1.0);
        engine.OnMIDIInput(blockIndex * kFrames / kRate, block.GetEvents(), kFrames);
        engine.OnMIDIOutput(out, kFrames);
        transport.Advance(kFrames);
        CheckRunnable(transport);
        block.Clear();
        out.Clear();
        ++blockIndex;
    };
    for (size_t at = 1; at + 6 <= size; at += 6)
    {
        if (data[at] == 255)
        {
            runBlock();
            continue;
        }
        Audio::MIDI::CMIDIEvent event;
        event.SetSize(data[at + 1] & 0x07);
        for (int i = 0; i < 4; ++i)
            event.GetData()[i] = data[at + 2 + i];
        event.SetTime(data[at]);
        event.SetTag((data[at + 1] & 0x80) != 0 ? -2 : -1);
        block.AddEvent(event);
    }
    runBlock();
    return 0;
}
