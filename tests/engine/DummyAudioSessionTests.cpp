/*
 * Drives an audio session that has no device behind it and checks when it delivers blocks, what
 * those blocks hold and what the session reports. Rate, buffer size and callback are set before
 * Start, after which blocks reach the callback on the session's timer thread. The callback records
 * what it sees in atomics, which the test thread polls and reads. After Stop, the block count must
 * stand still and the clock must read zero.
 */
#include "engine/DummyAudioSession.h"

#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using namespace Orvel::Audio;
using Orvel::Audio::Engine::CDummyAudioSession;
using Orvel::Tests::WaitFor;

// Checks that every input arrives silent, then scribbles over inputs and
// outputs; counts blocks and notes any block after `stopped` was set.
class CScribblingCallback : public IO::IAudioIOCallback
{
public:
    bool Process(Orvel::Core::IVector<DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<DSP::IAudioStream>& outputs, int frames,
                 const IO::CAudioIOTimeInfo* times) override
    {
        // Reading comes before writing: the 0.5 left behind shows up as a loud input in a later
        // block unless the session clears the buffer each time.
        for (int c = 0; c < inputs.GetCount(); ++c)
        {
            DSP::IAudioStream& input = inputs.GetAt(c);
            const float* samples = input.GetConstBuffer();
            for (int k = 0; k < frames; ++k)
                if (samples[k] != 0.0f)
                    loudInputs.store(true);
            // The silence flag is checked apart from the samples, because either could be right
            // while the other is wrong.
            if (!input.IsSilent())
                loudInputs.store(true);
            float* writable = input.GetBuffer();
            for (int k = 0; k < frames; ++k)
                writable[k] = 0.5f;
        }
        for (int c = 0; c < outputs.GetCount(); ++c)
            outputs.GetAt(c).GetBuffer()[0] = 1.0f;
        // The test sets this flag only once Stop has returned, so a block that finds it set ran
        // too late.
        if (stopped.load())
            blockAfterStop.store(true);
        lastFrames.store(frames);
        // Each block overwrites the result, so the test sees the verdict on the last one. The null
        // check comes first and guards the reads after it.
        spanOk.store(times != nullptr && times->outputTime - times->inputTime > 0.0 &&
                     times->currentTime >= 0.0);
        // Counted last, so that a test which sees the new count also sees everything this block
        // stored.
        blocks.fetch_add(1);
        return true;
    }
    int GetLatency() override { return 0; }

    std::atomic<int> blocks{0};
    std::atomic<int> lastFrames{0};
    std::atomic<bool> loudInputs{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> blockAfterStop{false};
    std::atomic<bool> spanOk{false};
};

TEST(DummyAudioSession, WithoutARateStartSucceedsAndRunsNothing)
{
    CDummyAudioSession session(2, 2);
    session.SetBufferSize(256);
    // True from Start means only that nothing failed; IsRunning tells whether blocks are being
    // delivered. Without a rate, 256 frames have no duration to time them by.
    EXPECT_TRUE(session.Start());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_DOUBLE_EQ(session.GetTime(), 0.0);
    EXPECT_DOUBLE_EQ(session.GetInputLatency(), 0.0);
}

TEST(DummyAudioSession, ABufferBelowOneFrameNeverSpinsTheTimer)
{
    CDummyAudioSession session(1, 1);
    session.SetSampleRate(48000.0);
    // Zero frames at 48 kHz would make a timer period of zero seconds.
    session.SetBufferSize(0);
    EXPECT_TRUE(session.Start());
    EXPECT_FALSE(session.IsRunning());
}

TEST(DummyAudioSession, LatenciesAreOneBufferEach)
{
    CDummyAudioSession session(3, 5);
    session.SetSampleRate(48000.0);
    session.SetBufferSize(512);
    // In seconds: 512 / 48000 = 0.010667.
    EXPECT_NEAR(session.GetInputLatency(), 0.010667, 1e-6);
    EXPECT_NEAR(session.GetOutputLatency(), 0.010667, 1e-6);
    EXPECT_EQ(session.GetBufferSize(), 512);
    EXPECT_EQ(session.GetInputChannelsCount(), 3);
    EXPECT_EQ(session.GetOutputChannelsCount(), 5);
    EXPECT_EQ(session.GetWorkerToken(), nullptr);
}

TEST(DummyAudioSession, RunsBlocksWithSilentInputsAndNoneAfterStop)
{
    // Made first, so that it outlives the session's timer thread.
    CScribblingCallback callback;
    CDummyAudioSession session(2, 2);
    session.SetSampleRate(48000.0);
    session.SetBufferSize(64);
    session.SetIOCallback(&callback);
    EXPECT_DOUBLE_EQ(session.GetTime(), 0.0);
    ASSERT_TRUE(session.Start());
    EXPECT_TRUE(session.IsRunning());
    // Several blocks are needed, since the first cannot show whether inputs written by the
    // callback are cleared. A period is 64 / 48000 s, about 1.33 ms, so five take about 7 ms.
    ASSERT_TRUE(WaitFor([&] { return callback.blocks.load() >= 5; }));
    // A second Start neither adds a timer nor restarts the clock.
    const double before = session.GetTime();
    EXPECT_TRUE(session.Start());
    EXPECT_GE(session.GetTime(), before);

    ASSERT_TRUE(session.Stop());
    callback.stopped.store(true);
    // Read after Stop has returned, so a block that was still finishing during Stop is included
    // and only a later one breaks the equality.
    const int blocks = callback.blocks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // fifteen periods
    EXPECT_EQ(callback.blocks.load(), blocks);
    EXPECT_FALSE(callback.blockAfterStop.load());
    EXPECT_FALSE(session.IsRunning());
    EXPECT_DOUBLE_EQ(session.GetTime(), 0.0);

    EXPECT_FALSE(callback.loudInputs.load()) << "an input kept what the callback wrote into it";
    EXPECT_EQ(callback.lastFrames.load(), 64);
    EXPECT_TRUE(callback.spanOk.load());
}

TEST(DummyAudioSession, RestartsAfterStop)
{
    // Made first, so that it outlives the session's timer thread.
    CScribblingCallback callback;
    // No inputs at all: the callback's input loop has nothing to visit, yet blocks must still
    // arrive.
    CDummyAudioSession session(0, 1);
    session.SetSampleRate(44100.0);
    session.SetBufferSize(128);
    session.SetIOCallback(&callback);
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitFor([&] { return callback.blocks.load() >= 2; }));
    session.Stop();
    // The callback's count carries on across the restart, so the second wait asks for two blocks
    // more than this rather than for a fixed total.
    const int blocks = callback.blocks.load();
    ASSERT_TRUE(session.Start());
    ASSERT_TRUE(WaitFor([&] { return callback.blocks.load() >= blocks + 2; }));
    EXPECT_GT(session.GetTime(), 0.0);
}

} // namespace
