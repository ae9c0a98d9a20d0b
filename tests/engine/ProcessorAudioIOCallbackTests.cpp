// The audio callback driven block by block on the test's thread: routing,
// MIDI timing, MIDI output threads, the transport and allocation.

#include "core/base/Command.h"
#include "datamodel/processing/AudioStream.h"
#include "engine/MIDICallback.h"
#include "engine/ProcessorAudioIOCallback.h"
#include "tests/common/WaitFor.h"
#include "tests/datamodel/AllocationCounter.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/FakeDevices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

using namespace Orvel;
using Audio::DSP::CDynamicAudioStreams;
using Audio::Engine::CProcessorAudioIOCallback;
using Audio::MIDI::CMIDIEvent;
using Audio::Plugin::CAudioProcessData;
using Orvel::Tests::WaitFor;

constexpr double kCallbackRate = 48000.0;
constexpr int kCallbackFrames = 256;

// A note-on for the first MIDI channel at velocity 100. The unit of `time` depends on who takes
// the event: session seconds when it waits in an input port, a sample offset from the start of the
// block when a processor or hook adds it.
CMIDIEvent NoteOn(unsigned char note, double time)
{
    CMIDIEvent event;
    event.GetData()[0] = 0x90;
    event.GetData()[1] = note;
    event.GetData()[2] = 100;
    event.SetTime(time);
    return event;
}

// Channel c is filled with value + c, so a sample tells which channel it came from: MakeStreams(2,
// 256, 10.0f) holds 10 and 11. With no channels the set stays empty.
CDynamicAudioStreams MakeStreams(int channels, int frames, float value)
{
    CDynamicAudioStreams streams;
    streams.GetVector().SetCount(channels, false);
    for (int c = 0; c < channels; ++c)
    {
        streams.GetVector()[c].SetSamplesCount(frames, false);
        float* samples = streams.GetVector()[c].GetBuffer();
        for (int k = 0; k < frames; ++k)
            samples[k] = value + static_cast<float>(c);
    }
    return streams;
}

// A callback on a 48 kHz, 256-frame fake session with `deviceOutputs` outputs.
class ProcessorAudioIOCallback : public ::testing::Test
{
protected:
    // Map entry k belongs to processor channel k and holds the device channel it is joined to.
    // ConfigureForSession comes last, when the processor and both maps are in place.
    void Configure(int processorInputs, int processorOutputs, std::vector<int> inputMap,
                   std::vector<int> outputMap, int deviceOutputs)
    {
        processor = std::make_unique<Tests::CEngineTestProcessor>(processorInputs, processorOutputs);
        session = std::make_unique<Tests::CFakeSession>(2, deviceOutputs, kCallbackRate, kCallbackFrames, deletions);
        callback.SetProcessor(processor.get());
        {
            // The maps are edited in place inside the callback, so its lock is held while they are
            // resized and filled.
            Core::CLockGuard guard(callback.GetLock());
            auto& in = callback.GetInputMap();
            in.SetCount(static_cast<int>(inputMap.size()), false);
            for (int k = 0; k < in.GetCount(); ++k)
                in[k] = inputMap[static_cast<std::size_t>(k)];
            auto& out = callback.GetOutputMap();
            out.SetCount(static_cast<int>(outputMap.size()), false);
            for (int k = 0; k < out.GetCount(); ++k)
                out[k] = outputMap[static_cast<std::size_t>(k)];
        }
        callback.ConfigureForSession(session.get());
    }

    // One block at session time `time`.
    void Run(CDynamicAudioStreams& inputs, CDynamicAudioStreams& outputs, double time)
    {
        // MIDI input offsets are measured from the first value, the stamps of MIDI output from the
        // second. They lie 1 ms apart, 48 samples at this rate, so using the wrong one shows.
        const Audio::IO::CAudioIOTimeInfo times{time, time + 0.001, time + 0.01};
        EXPECT_TRUE(callback.Process(inputs, outputs, kCallbackFrames, &times));
    }

    // Members are destroyed in reverse order: the callback goes first, while the session and
    // processor it was given still exist, and the counter handed to the session goes last.
    std::atomic<int> deletions{0};
    std::unique_ptr<Tests::CEngineTestProcessor> processor;
    std::unique_ptr<Tests::CFakeSession> session;
    CProcessorAudioIOCallback callback;
};

TEST_F(ProcessorAudioIOCallback, RoutesSumsInPlaceAndSilences)
{
    // Processor outputs 0 and 1 share device channel 0; output 2 alone on channel 2; channels 1 and 3
    // unmapped. Input 0 reads device input 1; input 1 asks for channel 5, beyond the two open inputs.
    Configure(2, 3, {1, 5}, {0, 0, 2}, 4);
    const float* seenInput[2] = {nullptr, nullptr};
    float inputValues[2] = {-1.0f, -1.0f};
    const float* writtenOutput2 = nullptr;
    processor->SetBlock(
        [&](CAudioProcessData& block)
        {
            for (int k = 0; k < 2; ++k)
            {
                const Audio::DSP::IAudioStream& in = block.inputs->GetAt(k);
                seenInput[k] = in.GetConstBuffer();
                // The last frame is reached through the stride, since an input stream need not be
                // contiguous: index 255 with a stride of 1, index 0 with a stride of 0.
                inputValues[k] = in.GetConstBuffer()[(kCallbackFrames - 1) * in.GetStride()];
            }
            // Each sum of these values is unique, so a wrong mix shows which outputs took part: 1
            // + 2 = 3 is expected on channel 0, and a stray third output would make it 7.
            const float values[3] = {1.0f, 2.0f, 4.0f};
            for (int k = 0; k < 3; ++k)
            {
                float* samples = block.outputs->GetAt(k).GetBuffer();
                for (int i = 0; i < block.sampleCount; ++i)
                    samples[i] = values[k];
            }
            writtenOutput2 = block.outputs->GetAt(2).GetConstBuffer();
        });

    CDynamicAudioStreams inputs = MakeStreams(2, kCallbackFrames, 10.0f); // device input c holds 10 + c
    // More than one block, because a mix that is not restarted per block would look right in the
    // first and read 6 in the second. The device buffers start at 9 to 12 each time, so silence
    // has to be written.
    for (int block = 0; block < 3; ++block)
    {
        CDynamicAudioStreams outputs = MakeStreams(4, kCallbackFrames, 9.0f); // stale device buffers
        Run(inputs, outputs, block * kCallbackFrames / kCallbackRate);
        EXPECT_FLOAT_EQ(inputValues[0], 11.0f);
        EXPECT_EQ(seenInput[0], inputs.GetAt(1).GetConstBuffer()) << "read in place";
        EXPECT_FLOAT_EQ(inputValues[1], 0.0f) << "a channel beyond the open inputs is silent";
        EXPECT_EQ(writtenOutput2, outputs.GetAt(2).GetConstBuffer())
            << "a single mapping is written in place";
        // Steps of 51 run from frame 0 to frame 255, so both ends of the block are checked.
        for (int k = 0; k < kCallbackFrames; k += 51)
        {
            EXPECT_FLOAT_EQ(outputs.GetAt(0).GetConstBuffer()[k], 3.0f) << "block " << block;
            EXPECT_FLOAT_EQ(outputs.GetAt(1).GetConstBuffer()[k], 0.0f) << "block " << block;
            EXPECT_FLOAT_EQ(outputs.GetAt(2).GetConstBuffer()[k], 4.0f) << "block " << block;
            EXPECT_FLOAT_EQ(outputs.GetAt(3).GetConstBuffer()[k], 0.0f) << "block " << block;
        }
    }
}

TEST_F(ProcessorAudioIOCallback, AMapLongerThanTheProcessorLeavesNoChannelStale)
{
    // Entry 1 names channel 1, but the processor has only one output: nobody writes channel 1.
    Configure(0, 1, {}, {0, 1}, 2);
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    // Channel 1 starts at 9 + 1 = 10 and must read 0 after the block.
    CDynamicAudioStreams outputs = MakeStreams(2, kCallbackFrames, 9.0f);
    Run(inputs, outputs, 0.0);
    EXPECT_FLOAT_EQ(outputs.GetAt(1).GetConstBuffer()[5], 0.0f);
}

TEST_F(ProcessorAudioIOCallback, MIDIInputLandsInTheBlockItBelongsTo)
{
    Configure(0, 1, {}, {0}, 1);
    Tests::CFakeMIDIInput port;
    Audio::Engine::CMIDIInputSessions inputSessions{&port};
    Audio::Engine::CMIDIOutputSessions outputSessions;
    // The port is a local and the callback a fixture member, which lives longer. The second
    // exchange near the end of the test takes the port out again before it is destroyed.
    callback.ExchangeMIDISessions(inputSessions, outputSessions);

    struct SSeen
    {
        int note;
        double time;
        int tag;
    };
    // One entry per block, opened before the events are looked at, so a block without MIDI leaves
    // an empty entry and indices stay equal to block numbers.
    std::vector<std::vector<SSeen>> seen;
    bool sendBack = true;
    processor->SetBlock(
        [&](CAudioProcessData& block)
        {
            seen.emplace_back();
            for (int i = 0; i < block.midiInput->GetCount(); ++i)
            {
                const auto& event = block.midiInput->GetAt(i);
                seen.back().push_back({event.GetData()[1], event.GetTime(), event.GetTag()});
            }
            if (sendBack)
                block.delayedMidiInput->AddEvent(NoteOn(99, 10.0));
            sendBack = false;
        });

    const double t0 = 1.0;
    // The first block covers offsets 0 to 255. Note 1 is 10 ms early and moves to offset 0, note 2
    // lies at 10, and note 3 at 300 has to wait for the second block, where it lands at 300 - 256
    // = 44.
    port.pending = {NoteOn(1, t0 - 0.01), NoteOn(2, t0 + 10.0 / kCallbackRate), NoteOn(3, t0 + 300.0 / kCallbackRate)};
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    Run(inputs, outputs, t0);
    Run(inputs, outputs, t0 + kCallbackFrames / kCallbackRate);
    Run(inputs, outputs, t0 + 2 * kCallbackFrames / kCallbackRate);

    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    ASSERT_EQ(seen.size(), 3u);
    ASSERT_EQ(seen[0].size(), 2u);
    EXPECT_EQ(seen[0][0].note, 1);
    EXPECT_DOUBLE_EQ(seen[0][0].time, 0.0) << "stamped before the block: offset 0";
    EXPECT_EQ(seen[0][1].note, 2);
    EXPECT_NEAR(seen[0][1].time, 10.0, 1e-6);
    ASSERT_EQ(seen[1].size(), 2u);
    // The returned note at 10 comes ahead of the port's note at 44, so the two sources are merged
    // in time order. The tag tells them apart: -2 for a note sent back by the processor, -1 for
    // one read from the port.
    EXPECT_EQ(seen[1][0].note, 99);
    EXPECT_DOUBLE_EQ(seen[1][0].time, 10.0) << "sent back: the next block at its offset";
    EXPECT_EQ(seen[1][0].tag, -2);
    EXPECT_EQ(seen[1][1].note, 3);
    EXPECT_NEAR(seen[1][1].time, 300.0 - kCallbackFrames, 1e-6) << "after the block: the next one, less the frames";
    EXPECT_EQ(seen[1][1].tag, -1);
    EXPECT_TRUE(seen[2].empty()) << "every event once";
}

TEST_F(ProcessorAudioIOCallback, EachOutputPortGetsEveryEventOnceInItsOwnBlock)
{
    Configure(0, 1, {}, {0}, 1);
    // The constructor flag picks the thread that writes the port: true for the audio thread within
    // the block, false for the MIDI thread, which runs between StartMIDIOutput and StopMIDIOutput.
    Tests::CFakeMIDIOutput network(true);
    Tests::CFakeMIDIOutput portMidi(false);
    Audio::Engine::CMIDIInputSessions inputSessions;
    Audio::Engine::CMIDIOutputSessions outputSessions{&network, &portMidi};
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    callback.StartMIDIOutput();

    int block = 0;
    processor->SetBlock(
        [&](CAudioProcessData& data)
        {
            // The first block alone adds events, the later one first, so note 61 has to overtake
            // note 60 and anything extra in later blocks is a repeat.
            if (block++ == 0)
            {
                data.midiOutput->AddEvent(NoteOn(60, 300.0)); // beyond the block: goes out with the next one
                data.midiOutput->AddEvent(NoteOn(61, 5.0));
            }
        });
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    const double t0 = 2.0;
    Run(inputs, outputs, t0);
    ASSERT_EQ(network.Count(), 1) << "the network port is written within the block";
    EXPECT_EQ(network.received[0].GetData()[1], 61);
    EXPECT_NEAR(network.received[0].GetTime(), t0 + 0.001 + 5.0 / kCallbackRate, 1e-9) << "session time of the event";
    EXPECT_EQ(network.threads[0], std::this_thread::get_id()) << "on the audio thread";
    ASSERT_TRUE(WaitFor([&] { return portMidi.Count() == 1; }));

    // Note 60 goes out in block 1 at offset 300 - 256 = 44; blocks 2 and 3 are there to catch an
    // event sent twice.
    for (int i = 1; i < 4; ++i)
        Run(inputs, outputs, t0 + i * kCallbackFrames / kCallbackRate);
    // At least two, not exactly two: a repeat passes here and is caught by the exact count below.
    // The stop comes before those checks so that the MIDI thread no longer adds to the vectors
    // they read.
    ASSERT_TRUE(WaitFor([&] { return portMidi.Count() >= 2; }));
    callback.StopMIDIOutput();
    ASSERT_EQ(network.Count(), 2) << "every event once, none repeated";
    ASSERT_EQ(portMidi.Count(), 2);
    EXPECT_EQ(network.received[1].GetData()[1], 60);
    // Carrying the note over does not shift it: 256 frames to the start of block 1 plus 44 within
    // it give the same stamp as offset 300 from block 0.
    EXPECT_NEAR(network.received[1].GetTime(), t0 + kCallbackFrames / kCallbackRate + 0.001 + 44.0 / kCallbackRate, 1e-9);
    EXPECT_EQ(portMidi.received[0].GetData()[1], 61);
    EXPECT_EQ(portMidi.received[1].GetData()[1], 60);
    for (std::thread::id thread : portMidi.threads)
        EXPECT_NE(thread, std::this_thread::get_id())
            << "a port that may block is written by the MIDI thread";

    callback.ExchangeMIDISessions(inputSessions, outputSessions);
}

TEST_F(ProcessorAudioIOCallback, WithoutOutputPortsMIDIOutputIsDroppedBlockByBlock)
{
    Configure(0, 1, {}, {0}, 1);
    int block = 0;
    processor->SetBlock(
        [&](CAudioProcessData& data)
        {
            // Offsets 0, 100 and so on to 900 spread over four blocks: 0 to 200 fall in block 0,
            // 300 to 500 in block 1, 600 and 700 in block 2, 800 and 900 in block 3.
            if (block++ == 0)
                for (int i = 0; i < 10; ++i)
                    data.midiOutput->AddEvent(NoteOn(static_cast<unsigned char>(i), i * 100.0));
        });
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    Tests::CFakeMIDIOutput late(true);
    for (int i = 0; i < 4; ++i)
        Run(inputs, outputs, i * kCallbackFrames / kCallbackRate);
    // 1000 samples later nothing of block 0 is left to reach a port that opens now.
    Audio::Engine::CMIDIInputSessions inputSessions;
    Audio::Engine::CMIDIOutputSessions outputSessions{&late};
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    // This block starts at frame 1024, past the last offset of 900. A backlog kept for want of a
    // port would reach `late` here.
    Run(inputs, outputs, 4 * kCallbackFrames / kCallbackRate);
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    EXPECT_EQ(late.Count(), 0);
}

// Records the order of the hooks and adds one event from the output hook.
class CHookRecorder : public Audio::Engine::IMIDICallback
{
public:
    // Each hook leaves one letter, and the processor's block in the test adds its own to the same
    // vector, so one sequence shows the order of all three.
    void OnMIDIInput(double, const Core::IConstVector<Audio::MIDI::IConstMIDIEvent>&, int frames) override
    {
        order.push_back('i');
        lastFrames = frames;
    }
    void OnMIDIOutput(Audio::MIDI::IMIDITarget& output, int) override
    {
        order.push_back('o');
        output.AddEvent(NoteOn(42, 0.0));
    }
    std::vector<char> order;
    int lastFrames = 0;
};

TEST_F(ProcessorAudioIOCallback, CallsTheEngineHooksAroundTheProcessor)
{
    Configure(0, 1, {}, {0}, 1);
    CHookRecorder hooks;
    callback.SetMIDICallback(&hooks);
    processor->SetBlock([&](CAudioProcessData&) { hooks.order.push_back('p'); });
    Tests::CFakeMIDIOutput network(true);
    Audio::Engine::CMIDIInputSessions inputSessions;
    Audio::Engine::CMIDIOutputSessions outputSessions{&network};
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    Run(inputs, outputs, 0.0);
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    // The recorder is a local, so the callback must let go of it before the test returns.
    callback.SetMIDICallback(nullptr);
    EXPECT_EQ(hooks.order, (std::vector<char>{'i', 'p', 'o'}));
    EXPECT_EQ(hooks.lastFrames, kCallbackFrames);
    EXPECT_EQ(network.Count(), 1) << "what the output hook adds goes out in the same block";
}

TEST_F(ProcessorAudioIOCallback, TheTransportKeepsItsTimeAcrossRatesAndAdvancesByBlocks)
{
    Configure(0, 1, {}, {0}, 1); // 48 kHz from the start
    Audio::Engine::CTransportInfo& transport = callback.GetTransport();
    std::vector<std::int64_t> seen;
    // The position read inside the block is where that block starts: 0, then 256. The advance
    // follows the processor, so the transport stands at 512 after two blocks.
    processor->SetBlock([&](CAudioProcessData& block)
                        { seen.push_back(block.transport->GetSamplePosition()); });
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    // Both blocks carry session time 0, so the position has to come from the frame counts.
    Run(inputs, outputs, 0.0);
    Run(inputs, outputs, 0.0);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, kCallbackFrames}));
    EXPECT_EQ(transport.GetSamplePosition(), 2 * kCallbackFrames);
    EXPECT_NEAR(transport.GetBeatPosition(), 2.0 * kCallbackFrames * 120.0 / (60.0 * kCallbackRate), 1e-12);

    Tests::CFakeSession slower(0, 1, 44100.0, kCallbackFrames, deletions);
    callback.ConfigureForSession(&slower);
    // 441000 samples at 44.1 kHz are 10 s, which at 48 kHz are 480000 samples. Returning to the
    // fixture's session also means the callback is no longer configured for `slower` when that
    // local ends.
    transport.SetSamplePosition(441000);
    callback.ConfigureForSession(session.get());
    EXPECT_EQ(transport.GetSamplePosition(), 480000);
    EXPECT_DOUBLE_EQ(transport.GetSampleRate(), kCallbackRate);
}

// What the status of a session without a clock of its own (the network device) is told
// by: whether a block ran since the session was configured.
TEST_F(ProcessorAudioIOCallback, TellsWhetherABlockRanSinceItsSessionWasConfigured)
{
    Configure(0, 1, {}, {0}, 1);
    // Long enough that a slow machine cannot turn the answer false: what counts is whether a block
    // ran, not how long ago.
    constexpr auto kAnHour = std::chrono::hours(1);
    EXPECT_FALSE(callback.RanBlockWithin(kAnHour)) << "no block yet";
    CDynamicAudioStreams inputs = MakeStreams(0, kCallbackFrames, 0.0f);
    CDynamicAudioStreams outputs = MakeStreams(1, kCallbackFrames, 0.0f);
    Run(inputs, outputs, 0.0);
    EXPECT_TRUE(callback.RanBlockWithin(kAnHour));
    callback.ConfigureForSession(session.get());
    EXPECT_FALSE(callback.RanBlockWithin(kAnHour)) << "a session configured again has run none";
}

TEST_F(ProcessorAudioIOCallback, ABlockAllocatesNothing)
{
    // Outputs 0 and 1 share a device channel and output 2 has its own, so summing and single
    // mapping are both measured.
    Configure(2, 3, {0, 1}, {0, 0, 1}, 2);
    Tests::CFakeMIDIInput port;
    Tests::CFakeMIDIOutput network(true);
    Audio::Engine::CMIDIInputSessions inputSessions{&port};
    Audio::Engine::CMIDIOutputSessions outputSessions{&network};
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    // The fake port's own vectors would otherwise grow during a block and be counted; 64 places
    // are more than the six events sent.
    network.received.reserve(64);
    network.threads.reserve(64);
    processor->SetBlock(
        [&](CAudioProcessData& block)
        {
            for (int k = 0; k < 3; ++k)
                block.outputs->GetAt(k).GetBuffer()[0] = 1.0f;
            block.midiOutput->AddEvent(NoteOn(1, 3.0));
            block.delayedMidiInput->AddEvent(NoteOn(2, 4.0));
        });
    CDynamicAudioStreams inputs = MakeStreams(2, kCallbackFrames, 1.0f);
    CDynamicAudioStreams outputs = MakeStreams(2, kCallbackFrames, 0.0f);
    Run(inputs, outputs, 0.0); // the first block may settle the streams
    long allocations = 0;
    for (int i = 1; i < 6; ++i)
    {
        // Queued before the counter exists, so filling this list is not counted. The note lies 1
        // ms into the block, at offset 48.
        port.pending = {NoteOn(3, i * kCallbackFrames / kCallbackRate + 0.001)};
        port.pending.reserve(1);
        Orvel::Tests::CAllocationCounter counter;
        Run(inputs, outputs, i * kCallbackFrames / kCallbackRate);
        allocations += counter.GetCount();
    }
    callback.ExchangeMIDISessions(inputSessions, outputSessions);
    EXPECT_EQ(allocations, 0);
    // One event from each of six blocks, the uncounted first included: MIDI really went out, so
    // the zero above was not reached by doing nothing.
    EXPECT_EQ(network.Count(), 6);
}

} // namespace
