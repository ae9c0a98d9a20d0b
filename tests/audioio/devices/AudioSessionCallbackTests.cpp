// The session's block path, driven through its PortAudio stream callback
// without a device: chunking, stream times, aborting and silencing of the
// outputs that were not processed.

#include "audioio/devices/PortAudioSession.h"
#include "audioio/devices/PortAudioSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace Orvel::Audio;
using IOPortAudioImpl::CAudioSession;

constexpr double kRate = 48000.0;
constexpr int kBufferSize = 256;
// Neither silence nor a whole chunk number, so a leftover sample cannot be mistaken for a written
// one.
constexpr float kStale = 7.5f;

// Records every chunk; writes its chunk number + 1 into every output sample
// and answers false on the chunk numbered `failOn` (-1: never).
class CRecordingCallback : public IO::IAudioIOCallback
{
public:
    struct CChunk
    {
        int frames;
        IO::CAudioIOTimeInfo times;
        float firstInput; // sample 0 of input channel 1
        int inputs;
        int outputs;
    };

    // Chunks are numbered from 0, so -1 matches none of them.
    explicit CRecordingCallback(int failOn = -1) : m_failOn(failOn) {}

    // Reads `times` without a null check, so the session has to pass a valid structure even when
    // PortAudio supplied no times.
    bool Process(Orvel::Core::IVector<DSP::IAudioStream>& inputs,
                 Orvel::Core::IVector<DSP::IAudioStream>& outputs, int frames,
                 const IO::CAudioIOTimeInfo* times) override
    {
        // Taken before the push, so the first chunk is number 0 and writes 1.0.
        const int number = static_cast<int>(chunks.size());
        // With fewer than two inputs the recorded sample is -1, a value the test input does not
        // contain.
        chunks.push_back({frames, *times, inputs.GetCount() > 1 ? inputs.GetAt(1).GetConstBuffer()[0] : -1.0f,
                          inputs.GetCount(), outputs.GetCount()});
        for (int channel = 0; channel < outputs.GetCount(); ++channel)
        {
            EXPECT_EQ(outputs.GetAt(channel).GetSamplesCount(), frames);
            float* samples = outputs.GetAt(channel).GetBuffer();
            for (int i = 0; i < frames; ++i)
                samples[i] = static_cast<float>(number + 1);
        }
        // The outputs are filled before the answer is given, so a refused chunk still leaves its
        // samples in the block.
        return number != m_failOn;
    }
    int GetLatency() override { return 0; }

    std::vector<CChunk> chunks;

private:
    int m_failOn;
};

// Two channels of input holding their frame index (+ 10000 for channel 1)
// and two output channels holding stale values.
struct CBlock
{
    explicit CBlock(int frames) : frameCount(frames)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            in[channel].resize(static_cast<std::size_t>(frames));
            out[channel].assign(static_cast<std::size_t>(frames), kStale);
            // The values tell both the channel and the position: frame 256 of channel 1 holds
            // 10256.
            for (int i = 0; i < frames; ++i)
                in[channel][static_cast<std::size_t>(i)] = static_cast<float>(i + 10000 * channel);
            // These pointers stay valid because the vectors are not resized after construction.
            inPointers[channel] = in[channel].data();
            outPointers[channel] = out[channel].data();
        }
    }

    int Run(CAudioSession& session, const PaStreamCallbackTimeInfo* times)
    {
        // Calls the static callback as PortAudio would for non-interleaved buffers: one pointer
        // per channel, no status flags, and the session as user data.
        return CAudioSession::StreamCallback(inPointers, outPointers, static_cast<unsigned long>(frameCount),
                                             times, 0, &session);
    }

    int frameCount;
    std::vector<float> in[2];
    std::vector<float> out[2];
    const float* inPointers[2];
    float* outPointers[2];
};

TEST(AudioSessionCallback, SplitsALongBlockIntoChunksWithAdvancingTimes)
{
    CAudioSession session(nullptr, nullptr);
    session.Prepare(2, 2, kBufferSize, kRate);
    CRecordingCallback callback;
    session.SetIOCallback(&callback);

    // 868 frames, which is not a multiple of the chunk size, so the last chunk is a short one.
    const int frames = 3 * kBufferSize + 100;
    CBlock block(frames);
    // The fields are the input, current and output time. 10.0 and 11.0 lie far from the expected
    // values, so using them by mistake would show.
    const PaStreamCallbackTimeInfo times{10.0, 2.0, 11.0};
    EXPECT_EQ(block.Run(session, &times), paContinue);

    const int expectedFrames[] = {256, 256, 256, 100};
    ASSERT_EQ(callback.chunks.size(), 4u);
    double elapsed = 0.0;
    int offset = 0;
    for (std::size_t k = 0; k < 4; ++k)
    {
        const CRecordingCallback::CChunk& chunk = callback.chunks[k];
        SCOPED_TRACE(k);
        EXPECT_EQ(chunk.frames, expectedFrames[k]);
        EXPECT_EQ(chunk.inputs, 2);
        EXPECT_EQ(chunk.outputs, 2);
        // The streams view the chunk's part of the device buffers.
        EXPECT_EQ(chunk.firstInput, static_cast<float>(offset + 10000));
        // Without devices, input and output times lie one block before and after now.
        EXPECT_DOUBLE_EQ(chunk.times.currentTime, 2.0 + elapsed);
        // One block is 868 / 48000 s, about 18.08 ms, so the first chunk gets an input time near
        // 1.9819 and an output time near 2.0181. Each full chunk before it adds another 256 /
        // 48000 s. The distance comes from the whole block, not from the chunk.
        EXPECT_DOUBLE_EQ(chunk.times.inputTime, 2.0 - frames / kRate + elapsed);
        EXPECT_DOUBLE_EQ(chunk.times.outputTime, 2.0 + frames / kRate + elapsed);
        elapsed += chunk.frames / kRate;
        offset += chunk.frames;
    }
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ(block.out[channel][static_cast<std::size_t>(frames - 1)], 4.0f);
}

TEST(AudioSessionCallback, DevicesTakeTheirTimesFromPortAudio)
{
    // A session with devices trusts PortAudio's ADC and DAC times.
    IOPortAudioImpl::CAudioDevice device;
    CAudioSession session(&device, &device);
    session.Prepare(2, 2, kBufferSize, kRate);
    CRecordingCallback callback;
    session.SetIOCallback(&callback);
    CBlock block(2 * kBufferSize);
    // Input 4.0 and output 6.0 differ from the current time of 5.0 by far more than one block, so
    // times worked out from the block length would not pass.
    const PaStreamCallbackTimeInfo times{4.0, 5.0, 6.0};
    block.Run(session, &times);
    ASSERT_EQ(callback.chunks.size(), 2u);
    // The second chunk starts 256 frames later, about 5.33 ms, which gives 4.00533 for the input
    // and 6.00533 for the output.
    EXPECT_DOUBLE_EQ(callback.chunks[1].times.inputTime, 4.0 + kBufferSize / kRate);
    EXPECT_DOUBLE_EQ(callback.chunks[1].times.outputTime, 6.0 + kBufferSize / kRate);
}

TEST(AudioSessionCallback, ShortBlockIsOneChunkAndNoTimeInfoGivesZeroTimes)
{
    CAudioSession session(nullptr, nullptr);
    session.Prepare(2, 2, kBufferSize, kRate);
    CRecordingCallback callback;
    session.SetIOCallback(&callback);
    CBlock block(100);
    EXPECT_EQ(block.Run(session, nullptr), paContinue);
    ASSERT_EQ(callback.chunks.size(), 1u);
    EXPECT_EQ(callback.chunks[0].frames, 100);
    EXPECT_EQ(callback.chunks[0].times.currentTime, 0.0);
    EXPECT_EQ(callback.chunks[0].times.inputTime, 0.0);
    EXPECT_EQ(callback.chunks[0].times.outputTime, 0.0);
}

// Every frame of the outputs is either what the callback wrote or silence;
// the stale content never survives.
TEST(AudioSessionCallback, UnprocessedOutputFramesAreSilenced)
{
    struct CCase
    {
        const char* name;
        bool setCallback;
        int failOn;
        // Counts the refused chunk as well: false on chunk number 1 means two calls, and the
        // chunks after it are not offered.
        int expectedCalls;
        int expectedResult;
    };
    const CCase cases[] = {
        {"no callback", false, -1, 0, paContinue},          {"false on the first chunk", true, 0, 1, paAbort},
        {"false on the second chunk", true, 1, 2, paAbort}, {"false on the last chunk", true, 3, 4, paAbort},
        {"all chunks processed", true, -1, 4, paContinue},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CAudioSession session(nullptr, nullptr);
        session.Prepare(2, 2, kBufferSize, kRate);
        CRecordingCallback callback(test.failOn);
        if (test.setCallback)
            session.SetIOCallback(&callback);
        const int frames = 3 * kBufferSize + 100;
        CBlock block(frames);
        const PaStreamCallbackTimeInfo times{1.0, 1.0, 1.0};
        EXPECT_EQ(block.Run(session, &times), test.expectedResult);
        EXPECT_EQ(static_cast<int>(callback.chunks.size()), test.expectedCalls);

        // A refused chunk counts as processed because the callback did fill it. Four calls cover
        // the 868 frames and not 4 * 256 = 1024, hence the separate case; two calls cover 512.
        const int processed = test.expectedCalls == 4 ? frames : test.expectedCalls * kBufferSize;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < frames; ++i)
            {
                // Frame 300 lies in chunk 1 and must hold 300 / 256 + 1 = 2; beyond the processed
                // part only 0 is accepted.
                const float expected = i < processed ? static_cast<float>(i / kBufferSize + 1) : 0.0f;
                ASSERT_EQ(block.out[channel][static_cast<std::size_t>(i)], expected)
                    << "channel " << channel << " frame " << i;
            }
    }
}

TEST(AudioSessionCallback, ReplacingTheCallbackTakesEffectAtTheNextBlock)
{
    CAudioSession session(nullptr, nullptr);
    // One channel each way, so only the first pointers of the two-channel block are used.
    session.Prepare(1, 1, kBufferSize, kRate);
    CRecordingCallback first;
    CRecordingCallback second;
    session.SetIOCallback(&first);
    CBlock block(kBufferSize);
    block.Run(session, nullptr);
    session.SetIOCallback(&second);
    block.Run(session, nullptr);
    // Null removes the callback again; the stream then goes on with silence.
    session.SetIOCallback(nullptr);
    block.Run(session, nullptr);
    EXPECT_EQ(first.chunks.size(), 1u);
    EXPECT_EQ(second.chunks.size(), 1u);
    // Both callbacks wrote 1.0 to this sample in the earlier runs, so 0 shows that the last run
    // cleared it.
    EXPECT_EQ(block.out[0][0], 0.0f);
}

TEST(AudioSessionCallback, MissingSessionOrBufferSize)
{
    CBlock block(kBufferSize);
    // The session arrives as the user data pointer; without one the callback asks PortAudio to
    // abort instead of dereferencing null.
    EXPECT_EQ(
        CAudioSession::StreamCallback(block.inPointers, block.outPointers, kBufferSize, nullptr, 0, nullptr),
        paAbort);

    // A session that has no chunk size cannot call back; its outputs are silent.
    CAudioSession session(nullptr, nullptr);
    session.Prepare(2, 2, 0, kRate);
    CRecordingCallback callback;
    session.SetIOCallback(&callback);
    // Handled like a session without a callback: the stream continues although nothing is
    // processed. A chunk size of 0 could not advance through the block.
    EXPECT_EQ(block.Run(session, nullptr), paContinue);
    EXPECT_TRUE(callback.chunks.empty());
    EXPECT_EQ(block.out[1][kBufferSize - 1], 0.0f);
}

TEST(AudioSessionCallback, WithoutAStreamQueriesAnswerZero)
{
    CAudioSession session(nullptr, nullptr);
    EXPECT_EQ(session.GetTime(), 0.0);
    EXPECT_EQ(session.GetSampleRate(), 0.0);
    EXPECT_EQ(session.GetInputLatency(), 0.0);
    EXPECT_EQ(session.GetCpuLoad(), 0.0);
    // No stream was opened, so starting and stopping report failure instead of reaching PortAudio
    // with a null stream.
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.Stop());
    EXPECT_FALSE(session.IsRunning());
    // The token is available before any stream exists, unlike the values above.
    EXPECT_NE(session.GetWorkerToken(), nullptr);
}

} // namespace
