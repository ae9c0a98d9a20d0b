#include "audioio/network/NetworkAudioChannel.h"

#include "audiodata/AudioStreams.h"
#include "core/base/Command.h"
#include "datamodel/processing/MIDIEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace Orvel::Audio::Network;
using Orvel::Audio::DSP::CAudioStream;
using Orvel::Audio::DSP::CAudioStreams;
using Orvel::Audio::MIDI::CBufferMIDITarget;
using Orvel::Audio::MIDI::CMIDIEvent;
using Orvel::Audio::MIDI::CMIDIEventCollection;

// Separate channels of `frames` samples; channel c, frame k holds start + k + 1000 c.
struct SBlock
{
    std::vector<std::vector<float>> samples;
    std::vector<CAudioStream> streams;
    std::unique_ptr<CAudioStreams> view;

    SBlock(int channels, int frames, float start = 0.0f)
    {
        samples.resize(static_cast<std::size_t>(channels));
        streams.resize(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            for (int k = 0; k < frames; ++k)
                samples[c].push_back(start + static_cast<float>(k + 1000 * c));
            streams[c].Set(samples[c].data(), 0, frames, 1, false);
        }
        view = std::make_unique<CAudioStreams>(channels, streams.data(), false);
    }
    float At(int channel, int frame) const { return samples[channel][frame]; }
};

struct SChannel
{
    CNetworkAudioChannel channel{9000};
    float next = 0.0f; // the value of the next frame written

    explicit SChannel(int channels, int capacity = 4096) { channel.Configure(channels, capacity); }

    void Write(int streams, int frames, const CMIDIEventCollection* midi = nullptr)
    {
        SBlock block(streams, frames, next);
        next += static_cast<float>(frames);
        SNetworkIOBlock io;
        io.inputs = block.view.get();
        io.frames = frames;
        io.midiInputs = midi;
        channel.Write(io, 0.0);
    }
    bool Read(SBlock& out, int frames, bool offline = false, CBufferMIDITarget* midi = nullptr)
    {
        SNetworkIOBlock io;
        io.outputs = out.view.get();
        io.frames = frames;
        io.midiOutput = midi;
        return channel.Read(io, offline);
    }
};

TEST(NetworkAudioChannel, RingsArePowersOfTwo)
{
    const struct
    {
        int capacity;
        int size;
    } cases[] = {{40960, 65536}, {1, 2}, {4096, 4096}, {0, 0}};
    for (const auto& c : cases)
    {
        CNetworkAudioChannel channel(1);
        channel.Configure(2, c.capacity);
        EXPECT_EQ(channel.GetRingSize(), c.size) << c.capacity;
        EXPECT_EQ(channel.GetChannelNamesCount(), 2);
        EXPECT_TRUE(channel.TakeNamesChanged());
        EXPECT_FALSE(channel.TakeNamesChanged());
    }
}

TEST(NetworkAudioChannel, PrimesOnTheNewestTargetFrames)
{
    SChannel s(2);
    SBlock out(2, 128, -1.0f);
    s.Write(2, 256); // frames 0..255
    s.Write(2, 256); // frames 256..511: the fill is 512, the target 256
    EXPECT_TRUE(s.Read(out, 128));
    EXPECT_TRUE(s.channel.IsPlaying());
    EXPECT_EQ(s.channel.GetFillTarget(), 256);
    for (int k : {0, 127})
    {
        EXPECT_EQ(out.At(0, k), 256.0f + k);
        EXPECT_EQ(out.At(1, k), 1256.0f + k);
    }
    EXPECT_TRUE(s.Read(out, 128));
    EXPECT_EQ(out.At(0, 0), 384.0f);
    EXPECT_EQ(s.channel.GetFill(), 0);
    EXPECT_EQ(s.channel.GetDropoutCount(), 0);
}

TEST(NetworkAudioChannel, NothingPlaysBelowTheTarget)
{
    SChannel s(1);
    SBlock out(1, 128, -1.0f);
    s.Write(1, 100);
    EXPECT_FALSE(s.Read(out, 128));
    EXPECT_FALSE(s.channel.IsPlaying());
    EXPECT_EQ(out.At(0, 0), 0.0f); // silence, not stale samples
    EXPECT_EQ(s.channel.GetFill(), 100);
    SBlock none(1, 0);
    EXPECT_FALSE(s.Read(none, 0));
}

// A sender that leaves while its frames wait for the target (below the minimum fill,
// or after an underrun) is still heard to its last frame, and the buffer then empties,
// so that the receiver shows no sender; a stream that plays drains as it is.
TEST(NetworkAudioChannel, WhatWaitsForTheTargetPlaysOutOnceTheSenderHasLeft)
{
    const struct
    {
        const char* name;
        bool underrunFirst;
        int minimumFill;
        int written;    // after the start or the underrun
        bool waits;     // short of the target when the sender leaves
        float firstOut; // the first frame heard after it left (-1: not checked)
    } cases[] = {
        {"below the minimum fill", false, 512, 300, true, 0.0f},
        {"after an underrun", true, 0, 100, true, 128.0f},
        {"while playing", false, 0, 384, false, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SChannel s(1);
        SBlock out(1, 128, -1.0f);
        s.channel.SetMinimumFill(c.minimumFill);
        s.channel.SetConnected(true);
        if (c.underrunFirst)
        {
            s.Write(1, 128);
            ASSERT_TRUE(s.Read(out, 128));
            ASSERT_FALSE(s.Read(out, 128));
        }
        s.Write(1, c.written);
        ASSERT_EQ(s.Read(out, 128), !c.waits);
        ASSERT_GT(s.channel.GetFill(), 0);
        s.channel.SetConnected(false);
        if (c.waits)
        {
            s.Read(out, 128);
            EXPECT_EQ(out.At(0, 0), c.firstOut) << "the frames that waited play, none is dropped";
        }
        for (int block = 0; block < 8 && s.channel.GetFill() > 0; ++block)
            s.Read(out, 128);
        EXPECT_EQ(s.channel.GetFill(), 0);
        s.Read(out, 128); // the level a block shows is its fill before it
        EXPECT_EQ(s.channel.GetBufferLevel(), 0.0);
    }
}

// 100 of 128 frames while playing: real time drops out, offline keeps the frames and waits.
TEST(NetworkAudioChannel, UnderrunRealTimeAgainstOffline)
{
    for (bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        SChannel s(1);
        SBlock out(1, 128, -1.0f);
        s.Write(1, 128);
        ASSERT_TRUE(s.Read(out, 128, offline));
        s.Write(1, 100); // frames 128..227
        EXPECT_FALSE(s.Read(out, 128, offline));
        EXPECT_EQ(out.At(0, 0), 128.0f);
        EXPECT_EQ(out.At(0, 99), 227.0f);
        for (int k = 100; k < 128; ++k)
            ASSERT_EQ(out.At(0, k), 0.0f) << k;
        EXPECT_EQ(s.channel.IsPlaying(), offline);
        EXPECT_EQ(s.channel.GetDropoutCount(), offline ? 0 : 1);
        EXPECT_EQ(s.channel.GetFill(), offline ? 100 : 0);
    }
}

TEST(NetworkAudioChannel, OverflowDeliversTheBlockThenRestarts)
{
    SChannel s(1);
    s.channel.SetOverflowFactor(2.0);
    SBlock out(1, 128, -1.0f);
    s.Write(1, 256);
    ASSERT_TRUE(s.Read(out, 128)); // target 256, 128 left
    s.Write(1, 256);
    ASSERT_TRUE(s.Read(out, 128)); // 384 buffered: below 512
    EXPECT_EQ(s.channel.GetDropoutCount(), 0);
    s.Write(1, 256);
    s.Write(1, 256); // 768 buffered: above twice the target
    EXPECT_FALSE(s.Read(out, 128));
    EXPECT_EQ(out.At(0, 0), 256.0f);
    EXPECT_FALSE(s.channel.IsPlaying());
    EXPECT_EQ(s.channel.GetDropoutCount(), 1);
    // The next read re-primes on the newest 256 frames, and counts the 384 skipped.
    EXPECT_TRUE(s.Read(out, 128));
    EXPECT_EQ(out.At(0, 0), 1024.0f - 256.0f);
    EXPECT_EQ(s.channel.GetOverflowCount(), 1);
    EXPECT_EQ(s.channel.GetUnderrunCount(), 0);
    EXPECT_EQ(s.channel.GetSkippedFrames(), 384);
}

// After an underrun the frames that come are the stream's continuation, late: the
// restart plays them all from the first, however they were cut into blocks, and
// skips to the newest target frames only when so many came that they overflow.
TEST(NetworkAudioChannel, TheRestartAfterAnUnderrunLosesNoFrameThatCame)
{
    const struct
    {
        int size; // of each block the sender sends after the underrun
        int blocks;
        bool readBetween;  // the consumer tries to read after each block
        float firstPlayed; // the value of the first frame played on restarting
        int skipped;
        int fill; // after the restart's read
    } cases[] = {
        {100, 3, true, 128.0f, 0, 300 - 128}, // 300 buffered: below twice the target of 256
        {128, 2, true, 128.0f, 0, 256 - 128}, // just the target
        {100, 6, false, 128.0f + 600 - 256, 600 - 256,
         128}, // 600: above twice the target, the newest 256 play
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blocks << " x " << c.size);
        SChannel s(1);
        SBlock out(1, 128, -1.0f);
        s.Write(1, 128);
        ASSERT_TRUE(s.Read(out, 128));
        EXPECT_FALSE(s.Read(out, 128));    // underrun: the target grows to 256
        for (int b = 0; b < c.blocks; ++b) // frames from 128 on
        {
            s.Write(1, c.size);
            if (c.readBetween && b + 1 < c.blocks)
            {
                EXPECT_FALSE(s.Read(out, 128));
            }
        }
        ASSERT_TRUE(s.Read(out, 128));
        EXPECT_EQ(out.At(0, 0), c.firstPlayed);
        EXPECT_EQ(out.At(0, 127), c.firstPlayed + 127.0f);
        EXPECT_EQ(s.channel.GetFill(), c.fill);
        EXPECT_EQ(s.channel.GetFillTarget(), 256);
        EXPECT_EQ(s.channel.GetUnderrunCount(), 1);
        EXPECT_EQ(s.channel.GetOverflowCount(), 0);
        EXPECT_EQ(s.channel.GetSkippedFrames(), c.skipped);
        // The stream goes on without a gap.
        s.Write(1, 128);
        ASSERT_TRUE(s.Read(out, 128));
        EXPECT_EQ(out.At(0, 0), c.firstPlayed + 128.0f);
    }
}

// Frames written beyond a full ring overwrite unplayed ones: counted as skipped,
// but not before playback ever started (nothing was lost to the listener yet).
TEST(NetworkAudioChannel, AFullRingCountsTheFramesItOverwrote)
{
    SChannel s(1, 512);
    s.Write(1, 600);
    s.Write(1, 400);
    EXPECT_EQ(s.channel.GetFill(), 512);
    EXPECT_EQ(s.channel.GetSkippedFrames(), 0);
    SBlock out(1, 128, -1.0f);
    ASSERT_TRUE(s.Read(out, 128)); // starts on the newest 400
    s.Write(1, 500);               // 272 + 500 frames into a ring of 512
    EXPECT_EQ(s.channel.GetFill(), 512);
    EXPECT_EQ(s.channel.GetSkippedFrames(), 272 + 500 - 512);
}

TEST(NetworkAudioChannel, MonoFeedsEveryRingAndExtraOutputsAreSilent)
{
    SChannel s(2);
    s.Write(1, 128);
    SBlock out(3, 128, -1.0f);
    ASSERT_TRUE(s.Read(out, 128));
    for (int k : {0, 64, 127})
    {
        EXPECT_EQ(out.At(0, k), static_cast<float>(k));
        EXPECT_EQ(out.At(1, k), static_cast<float>(k));
        EXPECT_EQ(out.At(2, k), 0.0f);
    }
    EXPECT_EQ(s.channel.GetReceivedChannelsCount(), 1);

    // One ring read by two outputs: both get it.
    SChannel mono(1);
    mono.Write(1, 128);
    SBlock two(2, 128, -1.0f);
    ASSERT_TRUE(mono.Read(two, 128));
    EXPECT_EQ(two.At(1, 5), 5.0f);

    // Three streams into four rings: the fourth is silent.
    SChannel four(4);
    four.Write(3, 128);
    SBlock out4(4, 128, -1.0f);
    ASSERT_TRUE(four.Read(out4, 128));
    EXPECT_EQ(out4.At(2, 5), 2005.0f);
    EXPECT_EQ(out4.At(3, 5), 0.0f);
}

TEST(NetworkAudioChannel, MIDIFollowsTheReadPosition)
{
    SChannel s(1);
    CMIDIEvent events[2];
    events[0].SetTime(10.0);
    events[1].SetTime(300.0);
    events[1].GetData()[0] = 0x90;
    const CMIDIEventCollection midi(2, events);
    s.Write(1, 512, &midi);

    SBlock out(1, 256);
    CBufferMIDITarget first;
    EXPECT_TRUE(s.Read(out, 256, false, &first));
    ASSERT_EQ(first.GetCount(), 1);
    EXPECT_EQ(first.GetAllEvents().GetAt(0).GetTime(), 10.0);
    EXPECT_EQ(s.channel.GetMIDIActivity(), 1.0);

    CBufferMIDITarget second;
    EXPECT_TRUE(s.Read(out, 256, false, &second));
    ASSERT_EQ(second.GetCount(), 1);
    EXPECT_EQ(second.GetAllEvents().GetAt(0).GetTime(), 44.0);
    EXPECT_EQ(second.GetAllEvents().GetAt(0).GetData()[0], 0x90);
}

// Events come out in time order whatever order they were written in, equal
// times in the order they came, block after block while the held events wrap
// around the channel's room (1024 events here, 2000 written).
TEST(NetworkAudioChannel, MIDIIsHandedInTimeOrderAcrossWrites)
{
    SChannel s(1, 512);
    SBlock out(1, 256);
    for (int round = 0; round < 20; ++round)
    {
        CMIDIEvent events[100];
        for (int k = 0; k < 100; ++k)
        {
            events[k].SetTime(static_cast<double>((k * 37) % 64));
            events[k].GetData()[1] = static_cast<unsigned char>(k);
        }
        const CMIDIEventCollection midi(100, events);
        s.Write(1, 256, &midi);
        CBufferMIDITarget played;
        EXPECT_TRUE(s.Read(out, 256, false, &played)) << round;
        ASSERT_EQ(played.GetCount(), 100) << round;
        for (int i = 1; i < 100; ++i)
        {
            const auto& before = played.GetAllEvents().GetAt(i - 1);
            const auto& after = played.GetAllEvents().GetAt(i);
            ASSERT_LE(before.GetTime(), after.GetTime()) << round << ", " << i;
            if (before.GetTime() == after.GetTime())
            {
                ASSERT_LT(before.GetData()[1], after.GetData()[1]) << "equal times keep their order: " << round;
            }
        }
    }
    EXPECT_EQ(s.channel.GetHeldMIDIEvents(), 0);
    EXPECT_EQ(s.channel.GetDroppedMIDIEvents(), 0);
}

TEST(NetworkAudioChannel, ResetKeepsContentsAndClearsStatistics)
{
    SChannel s(1);
    SBlock out(1, 128, -1.0f);
    s.Write(1, 128);
    ASSERT_TRUE(s.Read(out, 128));
    s.Write(1, 50);
    EXPECT_FALSE(s.Read(out, 128)); // a dropout
    ASSERT_EQ(s.channel.GetDropoutCount(), 1);
    CMIDIEvent event;
    event.SetTime(5.0);
    const CMIDIEventCollection midi(1, &event);
    s.Write(1, 128, &midi); // frames 178..305

    struct SCount : Orvel::Core::ICommand
    {
        int calls = 0;
        void Execute() override { ++calls; }
    } resets;
    s.channel.SetResetCallback(&resets);
    s.channel.Reset(48000.0);
    EXPECT_EQ(resets.calls, 1);
    EXPECT_EQ(s.channel.GetDropoutCount(), 0);
    EXPECT_EQ(s.channel.GetBufferLevel(), 0.0);
    EXPECT_EQ(s.channel.GetFill(), 0);
    EXPECT_FALSE(s.channel.IsPlaying());

    // The ring and the MIDI event are still there: a write of 128 primes on the
    // newest 128 frames, and the event (5 frames into the old block, now 128 frames
    // before the new one's start) is gone only because priming skipped nothing.
    s.Write(1, 128); // frames 306..433
    CBufferMIDITarget events;
    ASSERT_TRUE(s.Read(out, 128, false, &events));
    EXPECT_EQ(out.At(0, 0), 306.0f);
    EXPECT_EQ(events.GetCount(), 1);
}

TEST(NetworkAudioChannel, FlushEmptiesAndLatencyCountsBuffer)
{
    SChannel s(1);
    s.channel.Reset(48000.0);
    s.channel.SetMinimumFill(512);
    SBlock out(1, 128, -1.0f);
    for (int i = 0; i < 5; ++i)
        s.Write(1, 128);
    ASSERT_TRUE(s.Read(out, 128));
    // Playback started on the newest 512 of 640 frames with 128 read: 384 buffered frames of latency, plus
    // the resampler's.
    s.channel.SetResamplerLatency(10.0);
    EXPECT_DOUBLE_EQ(s.channel.GetLatency(0.0, true), 384.0 + 10.0);
    EXPECT_NEAR(s.channel.GetBufferLevel(), 512.0 / 512.0, 1e-12);
    // A network delay of 10 ms at 48 kHz is 480 samples: rounded up to whole blocks of 128.
    const double withDelay = s.channel.GetLatency(10.0, false);
    EXPECT_GE(withDelay, 384.0 + 10.0 + 512.0);
    EXPECT_LE(withDelay, 384.0 + 10.0 + 640.0); // the measured offset adds at most one block
    EXPECT_EQ(std::fmod(withDelay - 394.0, 128.0), 0.0);

    s.channel.Flush();
    EXPECT_EQ(s.channel.GetFill(), 0);
    EXPECT_FALSE(s.channel.IsPlaying());
    EXPECT_FALSE(s.Read(out, 128));
}

// A real-time underrun at the automatic target means a block came later than one
// producer block allows: the next priming keeps one more read of margin, so the
// same lateness again plays on.
TEST(NetworkAudioChannel, UnderrunsGrowTheAutomaticTargetByAReadOfMargin)
{
    SChannel s(1);
    SBlock out(1, 128, -1.0f);
    s.Write(1, 128);
    ASSERT_TRUE(s.Read(out, 128));
    EXPECT_FALSE(s.Read(out, 128)); // the next block is late
    ASSERT_EQ(s.channel.GetDropoutCount(), 1);
    EXPECT_EQ(s.channel.GetJitterMargin(), 128);

    s.Write(1, 128); // frames 128..255: one block is no longer enough
    EXPECT_FALSE(s.Read(out, 128));
    EXPECT_FALSE(s.channel.IsPlaying());
    s.Write(1, 128); // frames 256..383
    ASSERT_TRUE(s.Read(out, 128));
    EXPECT_EQ(s.channel.GetFillTarget(), 256);
    EXPECT_EQ(out.At(0, 0), 128.0f);
    // A block one read late, then two at once, as a late sender sends them: no dropout.
    EXPECT_TRUE(s.Read(out, 128));
    EXPECT_EQ(out.At(0, 0), 256.0f);
    s.Write(1, 256); // frames 384..639
    for (float first : {384.0f, 512.0f})
    {
        EXPECT_TRUE(s.Read(out, 128));
        EXPECT_EQ(out.At(0, 0), first);
        s.Write(1, 128);
    }
    EXPECT_EQ(s.channel.GetDropoutCount(), 1);
    EXPECT_EQ(s.channel.GetFill(), 256);

    s.channel.Reset(48000.0);
    EXPECT_EQ(s.channel.GetJitterMargin(), 0);
}

// The margin stops at eight reads, and always leaves half the ring free.
TEST(NetworkAudioChannel, JitterMarginIsBounded)
{
    const struct
    {
        int capacity;
        int producerBlock;
        int margin;
    } cases[] = {{8192, 128, 8 * 128}, {1024, 128, 512 - 128}, {1024, 256, 512 - 256}, {256, 128, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.capacity);
        SChannel s(1, c.capacity);
        SBlock out(1, 128, -1.0f);
        for (int i = 0; i < 20; ++i)
        {
            const int target = std::max(128, c.producerBlock) + s.channel.GetJitterMargin();
            for (int written = 0; written < target; written += c.producerBlock)
                s.Write(1, c.producerBlock);
            ASSERT_TRUE(s.Read(out, 128)) << i;
            while (s.Read(out, 128)) // read until it runs dry
                ;
        }
        EXPECT_EQ(s.channel.GetDropoutCount(), 20);
        EXPECT_EQ(s.channel.GetJitterMargin(), c.margin);
    }
}

// A chosen minimum fill and offline reads are left as they are: no margin is learned.
TEST(NetworkAudioChannel, NoMarginWithMinimumFillOrOffline)
{
    for (bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "minimum fill");
        SChannel s(1);
        if (!offline)
            s.channel.SetMinimumFill(256);
        SBlock out(1, 128, -1.0f);
        for (int i = 0; i < 3; ++i)
        {
            s.Write(1, 256);
            ASSERT_TRUE(s.Read(out, 128, offline));
            EXPECT_EQ(s.channel.GetFillTarget(), 256);
            s.Read(out, 128, offline);
            s.Read(out, 128, offline); // dry: a real-time dropout, an offline wait
            s.channel.Flush();
        }
        EXPECT_EQ(s.channel.GetDropoutCount(), offline ? 0 : 3);
        EXPECT_EQ(s.channel.GetJitterMargin(), 0);
    }
}

} // namespace

// Two channels viewed in one buffer: separate (stride 1, channel c at c * frames)
// or interleaved (stride 2).
struct SStridedBlock
{
    std::vector<float> samples;
    std::vector<CAudioStream> streams = std::vector<CAudioStream>(2);
    std::unique_ptr<CAudioStreams> view;
    int frames;
    bool interleaved;

    SStridedBlock(int frameCount, bool interleave)
        : samples(static_cast<std::size_t>(2 * frameCount), -1.0f), frames(frameCount),
          interleaved(interleave)
    {
        for (int c = 0; c < 2; ++c)
            streams[c].Set(samples.data(), interleaved ? c : c * frames, frames, interleaved ? 2 : 1, false);
        view = std::make_unique<CAudioStreams>(2, streams.data(), false);
    }
    float& At(int channel, int frame)
    {
        return samples[static_cast<std::size_t>(interleaved ? 2 * frame + channel
                                                            : channel * frames + frame)];
    }
};

// Blocks that do not divide the ring cross its end at every offset: what is
// read continues what was written, sample for sample, whatever the strides.
TEST(NetworkAudioChannel, SamplesCrossTheRingsEndInOrder)
{
    for (const bool interleavedIn : {false, true})
        for (const bool interleavedOut : {false, true})
            for (const int frames : {96, 100, 256})
            {
                SCOPED_TRACE(::testing::Message()
                             << "in " << (interleavedIn ? "interleaved" : "separate") << ", out "
                             << (interleavedOut ? "interleaved" : "separate") << ", " << frames << " frames");
                CNetworkAudioChannel channel(9001);
                channel.Configure(2, 256);
                ASSERT_EQ(channel.GetRingSize(), 256);
                SStridedBlock in(frames, interleavedIn);
                SStridedBlock out(frames, interleavedOut);
                float written = 0.0f;
                float expected = -1.0f;
                int reads = 0;
                for (int step = 0; step < 40; ++step)
                {
                    for (int k = 0; k < frames; ++k, written += 1.0f)
                    {
                        in.At(0, k) = written;
                        in.At(1, k) = -written;
                    }
                    SNetworkIOBlock write;
                    write.inputs = in.view.get();
                    write.frames = frames;
                    channel.Write(write, 0.0);
                    SNetworkIOBlock read;
                    read.outputs = out.view.get();
                    read.frames = frames;
                    if (!channel.Read(read, false))
                        continue;
                    ++reads;
                    if (expected < 0.0f)
                        expected = out.At(0, 0);
                    for (int k = 0; k < frames; ++k, expected += 1.0f)
                    {
                        ASSERT_EQ(out.At(0, k), expected) << "read " << reads << ", frame " << k;
                        ASSERT_EQ(out.At(1, k), -expected) << "read " << reads << ", frame " << k;
                    }
                }
                EXPECT_GT(reads, 30);
                EXPECT_EQ(channel.GetDropoutCount(), 0);
            }
}
