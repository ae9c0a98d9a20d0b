// The MIDI controller on the audio thread: one incoming event matched against
// 110 learned settings (aim: under 1 us), and one block that sends the state of
// every input setting when all are on channel 0 (every channel 1-16) into the
// processor's MIDI output buffer of 4096 events.
//
// Counters: "events" is what one block wrote, "capacity" the buffer's size and
// "blocks" how many blocks it takes to send every changed value: a full buffer
// refuses the rest, which the controller keeps as unsent and sends in the
// following blocks.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/threads/CriticalSection.h"
#include "datamodel/capture/objects/MTCaptureObjects.h"
#include "datamodel/processing/MIDIEvent.h"
#include "dsp/midi/BufferMIDITarget.h"
#include "plugin/midi/MIDIController.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;
using Audio::MIDI::CMIDIEvent;

constexpr int kSettings = 110;
constexpr int kBufferCapacity = 4096;

struct CModel
{
    CModel(IMIDICCSetting::EEventTrigger type, int channel) : controller(kSettings, 0)
    {
        for (int i = 0; i < kSettings; ++i)
        {
            params.push_back(std::make_unique<DataModel::Objects::CMTCaptureParam>(&lock));
            params.back()->GetWritableInfo().SetMax(1.0);
            pointers.push_back(params.back().get());
            IMIDICCSetting& setting = controller.GetInputCCSettings().GetAt(i);
            setting.SetType(type);
            setting.SetNumber(type == IMIDICCSetting::kNRPN ? 1000 + i : i);
            setting.SetChannel(channel);
            setting.SetMax(1.0);
            setting.SetMIDIEnabled(true);
        }
        processor = std::make_unique<CMIDIControlProcessor>(controller);
        processor->SetInputParams(pointers.data(), kSettings);
        processor->InitProcessing(512, 48000.0);
    }

    System::CCriticalSection lock;
    CMIDIController controller;
    std::vector<std::unique_ptr<DataModel::Objects::CMTCaptureParam>> params;
    std::vector<DataModel::Objects::ICaptureParam*> pointers;
    std::unique_ptr<CMIDIControlProcessor> processor;
};

CMIDIEvent Message(int status, int data1, int data2)
{
    CMIDIEvent event;
    event.SetSize(3);
    event.GetData()[0] = static_cast<unsigned char>(status);
    event.GetData()[1] = static_cast<unsigned char>(data1);
    event.GetData()[2] = static_cast<unsigned char>(data2);
    return event;
}

// A control change that moves the last of the 110 learned parameters (every
// setting is tested before it), its value alternating so that each event
// really changes the parameter.
void BM_OneEventMatched(benchmark::State& state)
{
    CModel model(IMIDICCSetting::kCC, 0);
    CMIDIEvent events[2] = {Message(0xB0, kSettings - 1, 10), Message(0xB0, kSettings - 1, 100)};
    CMIDIEvent last;
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(model.processor->ProcessMIDIInputEvent(events[i], last));
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneEventMatched);

// A note on that no setting listens to: the cost of the pass itself.
void BM_OneEventUnmatched(benchmark::State& state)
{
    CModel model(IMIDICCSetting::kCC, 0);
    const CMIDIEvent event = Message(0x90, 60, 100);
    CMIDIEvent last;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.processor->ProcessMIDIInputEvent(event, last));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneEventUnmatched);

// NRPN data entry for the last of 110 NRPN settings (the 14-bit merge with the
// parameter's current value included).
void BM_OneEventNRPN(benchmark::State& state)
{
    CModel model(IMIDICCSetting::kNRPN, 0);
    CMIDIEvent last;
    const int number = 1000 + kSettings - 1;
    model.processor->ProcessMIDIInputEvent(Message(0xB0, 99, number / 128), last);
    model.processor->ProcessMIDIInputEvent(Message(0xB0, 98, number % 128), last);
    CMIDIEvent events[2] = {Message(0xB0, 6, 10), Message(0xB0, 6, 100)};
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(model.processor->ProcessMIDIInputEvent(events[i], last));
        i ^= 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneEventNRPN);

// Every value changed, then one block's send into the 4096-event buffer; the
// buffer is emptied and the following blocks run until everything went out.
void SendAll(benchmark::State& state, IMIDICCSetting::EEventTrigger type)
{
    CModel model(type, 0);
    model.controller.SetMIDIOutForInputParamsEnabled(true);
    Audio::MIDI::CBufferMIDITarget buffer(kBufferCapacity);
    buffer.SetGrowable(false);
    double value = 0.0;
    int firstBlockEvents = 0;
    int totalEvents = 0;
    int blocks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.5 ? 0.25 : 0.75;
        for (auto& param : model.params)
            param->SetValue(value);
        buffer.Clear();
        state.ResumeTiming();

        model.processor->SendInputParamsMIDI(buffer);

        state.PauseTiming();
        firstBlockEvents = buffer.GetCount();
        totalEvents = firstBlockEvents;
        blocks = 1;
        for (;;)
        {
            buffer.Clear();
            model.processor->SendInputParamsMIDI(buffer);
            if (buffer.GetCount() == 0)
                break;
            totalEvents += buffer.GetCount();
            ++blocks;
        }
        state.ResumeTiming();
    }
    state.counters["events"] = firstBlockEvents;
    state.counters["capacity"] = kBufferCapacity;
    state.counters["all_events"] = totalEvents;
    state.counters["blocks"] = blocks;
}

void BM_SendAllChannelZeroCC(benchmark::State& state)
{
    SendAll(state, IMIDICCSetting::kCC);
}
BENCHMARK(BM_SendAllChannelZeroCC);

void BM_SendAllChannelZeroNRPN(benchmark::State& state)
{
    SendAll(state, IMIDICCSetting::kNRPN);
}
BENCHMARK(BM_SendAllChannelZeroNRPN);

} // namespace
