// The per-sample frame driver: channel layouts, strides, streams without
// buffers, blocks with too few streams, flushing of written samples, and
// frames handed over in chunks.

#include "../DSPTestStreams.h"

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;
using Orvel::DataModel::Objects::CParamInfo;
using Orvel::Tests::CStridedStream;
using Orvel::Tests::FillStreams;
using Orvel::Tests::Samples;

// frame op: slot 0 becomes the sum of every slot, every other slot gets + offset.
template <class T>
class TSumFilter : public CBaseCoreDSPFilter
{
public:
    // The channel counts go both to the frame driver and to the process info. The single parameter
    // is reached by its index 0 and reports through OnInputParamsChanged.
    TSumFilter(int inputs, int outputs) : m_frames(inputs, outputs, 0), m_processInfo(inputs, outputs)
    {
        auto& params = InputParams().GetVector();
        params.SetCount(1, true);
        params[0].CopyFrom(CParamInfo(2, -100.0, 100.0, 0.0, "Offset"));
    }
    IFilter* Clone() const override { return new TSumFilter(*this); }
    const IConstFilterProductInfo& GetProductInfo() const override { return m_product; }
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    void OnInputParamsChanged(const Orvel::Core::IConstValueVector<double>& values) override
    {
        offset = static_cast<T>(values.GetAt(0));
        // Counts the notifications so that a test can tell whether a block touched the parameters
        // at all.
        ++paramUpdates;
    }
    // Fits the driver to the channel counts in use. The chunk size is read here too, so a test has
    // to set chunkFrames before it calls InitFilter.
    void OnIOConfigurationChanged(const CFilterInitConfig&, bool) override
    {
        m_frames.Resize(GetInputChannelCount(), GetOutputChannelCount());
        m_frames.SetChunkFrames(chunkFrames);
    }
    void ProcessBlock(CAudioBlock& block) override
    {
        // One object plays both roles, the filter and the receiver of the frame calls, so it is
        // passed twice. The chunked path needs ProcessFrames as well as ProcessFrame.
        if (chunkFrames > 0)
            m_frames.FinishInChunks(*this, *this, block);
        else
            m_frames.Finish(*this, *this, block);
    }
    // Frames lie one after another, frameSize values apart: with frameSize 3, frame 2 starts at
    // value 6. The counts are recorded so that a test can see how a block was split.
    void ProcessFrames(T* frames, int count, int frameSize)
    {
        chunkCounts.push_back(count);
        for (int i = 0; i < count; ++i)
            ProcessFrame(frames + i * frameSize);
    }

    // GCC 12 inlines this into the one-channel frame loop and, not knowing `slots`,
    // warns that frame[1] would lie past that loop's one-sample frame.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    void ProcessFrame(T* frame)
    {
        // A frame has a slot for each channel of the larger side. With two inputs and three
        // outputs there are three slots, and the third enters as zero.
        const int slots = std::max(m_frames.GetInputCount(), m_frames.GetOutputCount());
        T sum = 0;
        for (int c = 0; c < slots; ++c)
            sum += frame[c];
        // Runs after the sum is complete, so slot 0 gets the sum of the inputs without any offset
        // in it.
        for (int c = 1; c < slots; ++c)
            frame[c] += offset;
        // The scale is added to slot 0 alone; it lets a test produce a result of any size from
        // silent input.
        frame[0] = sum + scale;
    }
#pragma GCC diagnostic pop
    // The first value of the first order is the change of the offset per sample. Without any order
    // the step is 0 and the offset stands still.
    void SetVariationSteps(const Orvel::Core::IConstVector<Orvel::Core::IConstValueVector<double>>& orders)
    {
        step = orders.GetCount() > 0 ? static_cast<T>(orders.GetAt(0).GetAt(0)) : T(0);
    }
    // Moves the offset after a sample is done, so the first sample of a ramp still has the start
    // value.
    void AdvanceVariations() { offset += step; }

    // Written from three sides: by the parameter notification, by each variation step, and
    // directly by tests that want a fixed offset.
    T offset = 0;
    T step = 0;
    T scale = 0;
    int paramUpdates = 0;
    // Above 0: frames go over in chunks of this size; their counts are recorded.
    int chunkFrames = 0;
    std::vector<int> chunkCounts;

private:
    TFrameProcessor<T> m_frames;
    CProcessInfo m_processInfo;
    CFilterProductInfo m_product{"Zentrik", "Sum"};
};

template <class T>
void InitFilter(TSumFilter<T>& filter)
{
    CFilterInitConfig config;
    config.maxBlockSize = 64;
    filter.Init(48000.0, config);
}

TEST(FrameProcessor, ExtraOutputGetsTheResultOfAZeroInput)
{
    TSumFilter<float> filter(2, 3);
    InitFilter(filter);
    filter.offset = 5.0f;
    CDynamicAudioStreams in, out;
    FillStreams(in, 2, 4, [](int c, int k) { return static_cast<float>(c * 10 + k); });
    // Outputs are filled with -1 first, so a sample that was not written would show.
    FillStreams(out, 3, 4, [](int, int) { return -1.0f; });
    CAudioBlock block{&in, &out, 4};
    filter.Process(block);
    // Slot 0 sums 0 + 10 + 0 = 10 for the first sample and 1 + 11 + 0 = 12 for the next. Output 1
    // is its input plus 5, and output 2, which has no input, is 0 + 5.
    EXPECT_EQ(Samples(out.GetAt(0)), (std::vector<float>{10, 12, 14, 16}));
    EXPECT_EQ(Samples(out.GetAt(1)), (std::vector<float>{15, 16, 17, 18}));
    EXPECT_EQ(Samples(out.GetAt(2)), (std::vector<float>{5, 5, 5, 5}));
}

TEST(FrameProcessor, ExtraInputIsReadButNotWritten)
{
    TSumFilter<double> filter(3, 2);
    InitFilter(filter);
    CDynamicAudioStreams in, out;
    // The inputs are 1, 2 and 4, so the sum 7 comes out only when each is read exactly once, the
    // third included although it has no output.
    FillStreams(in, 3, 3, [](int c, int) { return static_cast<float>(1 << c); });
    FillStreams(out, 2, 3, [](int, int) { return -1.0f; });
    CAudioBlock block{&in, &out, 3};
    filter.Process(block);
    EXPECT_EQ(Samples(out.GetAt(0)), (std::vector<float>{7, 7, 7}));
    EXPECT_EQ(Samples(out.GetAt(1)), (std::vector<float>{2, 2, 2}));
}

TEST(FrameProcessor, InterleavedStreamsAndStreamsWithoutBuffers)
{
    TSumFilter<float> filter(2, 2);
    InitFilter(filter);
    float interleavedIn[8] = {1, 100, 2, 200, 3, 300, 4, 400};
    // Channel 0 lies on the even places and channel 1 on the odd ones. Each stream covers four
    // samples with a stride of 2.
    float interleavedOut[8] = {};
    CStridedStream in0(interleavedIn, 4, 2), in1(interleavedIn + 1, 4, 2);
    CStridedStream out0(interleavedOut, 4, 2), out1(interleavedOut + 1, 4, 2);
    // Present the strided streams as vectors.
    struct CList : public Orvel::Core::IVector<IAudioStream>
    {
        // Pointers to streams owned by the test; the order in this list is the channel order.
        std::vector<IAudioStream*> streams;
        int GetCount() const override { return static_cast<int>(streams.size()); }
        const IAudioStream& GetAt(int i) const override { return *streams[static_cast<std::size_t>(i)]; }
        IAudioStream& GetAt(int i) override { return *streams[static_cast<std::size_t>(i)]; }
    } inList, outList;
    inList.streams = {&in0, &in1};
    outList.streams = {&out0, &out1};
    CAudioBlock block{&inList, &outList, 4};
    filter.Process(block);
    // Each even place is the sum of its pair, 1 + 100 = 101, and each odd place is its input
    // unchanged, since the offset is 0.
    EXPECT_EQ(std::vector<float>(interleavedOut, interleavedOut + 8),
              (std::vector<float>{101, 100, 202, 200, 303, 300, 404, 400}));

    // A missing input buffer reads as silence; a missing output buffer is skipped.
    CStridedStream noInput(nullptr, 4, 1), noOutput(nullptr, 4, 1);
    // The block points at the two lists, so changing them here is enough to process other streams
    // with the same block.
    inList.streams = {&in0, &noInput};
    outList.streams = {&noOutput, &out1};
    std::fill(std::begin(interleavedOut), std::end(interleavedOut), -1.0f);
    filter.Process(block);
    // The even places keep -1 because output 0 has no buffer. The odd places get 0, which is the
    // missing second input plus an offset of 0.
    EXPECT_EQ(std::vector<float>(interleavedOut, interleavedOut + 8),
              (std::vector<float>{-1, 0, -1, 0, -1, 0, -1, 0}));
}

TEST(FrameProcessor, TooFewStreamsLeaveOutputsAndParametersAlone)
{
    TSumFilter<float> filter(2, 2);
    InitFilter(filter);
    CFilterPropertiesVariations ramp;
    Orvel::Tests::MakeRamp(ramp, filter, 0, 1.0, 5.0, 4);
    // Read after the ramp has been made, so the comparison covers the call of Process alone.
    const int updatesBefore = filter.paramUpdates;
    CDynamicAudioStreams in, out;
    // One input stream for a filter with two inputs. The block must be left alone as a whole: the
    // outputs keep their 9 and the ramp starts no parameter update.
    FillStreams(in, 1, 4, [](int, int) { return 1.0f; });
    FillStreams(out, 2, 4, [](int, int) { return 9.0f; });
    CAudioBlock block{&in, &out, 4};
    block.variations = &ramp;
    filter.Process(block);
    EXPECT_EQ(Samples(out.GetAt(0)), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(filter.paramUpdates, updatesBefore);

    // The second stream makes the same block valid. With silent inputs, output 1 shows the bare
    // offset: 1 to 5 in four samples is a step of 1, giving 1, 2, 3, 4 and then 5 as the end
    // state.
    FillStreams(in, 2, 4, [](int, int) { return 0.0f; });
    filter.Process(block);
    EXPECT_EQ(Samples(out.GetAt(1)), (std::vector<float>{1, 2, 3, 4}))
        << "start value, then one step per sample";
    EXPECT_EQ(filter.offset, 5.0f) << "the end state ends the block";
}

TEST(FrameProcessor, ZeroAndSubnormalResultsAreWrittenAsPositiveZero)
{
    TSumFilter<double> filter(1, 1);
    InitFilter(filter);
    CDynamicAudioStreams in, out;
    FillStreams(in, 1, 2, [](int, int) { return 0.0f; });
    FillStreams(out, 1, 2, [](int, int) { return 1.0f; });
    // This value is normal as a double but below the smallest normal float, about 1.18e-38, so it
    // turns subnormal when written to a float stream.
    filter.scale = 1e-40;
    CAudioBlock block{&in, &out, 2};
    filter.Process(block);
    // Starts at 1 so that the check depends on the copy. The bits are compared because -0.0 == 0.0
    // holds and would hide a wrong sign.
    std::uint32_t bits = 1;
    std::memcpy(&bits, out.GetAt(0).GetConstBuffer(), sizeof bits);
    EXPECT_EQ(bits, 0u);
    filter.scale = -1e-40;
    filter.Process(block);
    std::memcpy(&bits, out.GetAt(0).GetConstBuffer() + 1, sizeof bits);
    EXPECT_EQ(bits, 0u) << "negative subnormal becomes +0.0";
}

} // namespace

namespace
{

// Chunks of the chunk size and a remainder give what frame after frame
// gives, an extra output's slot included; a block with a ramp goes frame by
// frame, since its parameters move on every sample.
TEST(FrameProcessor, ChunksGiveTheResultsOfSingleFrames)
{
    TSumFilter<double> chunked(2, 3);
    TSumFilter<double> single(2, 3);
    // Set before InitFilter, which leads to the call that hands the chunk size to the driver.
    chunked.chunkFrames = 4;
    InitFilter(chunked);
    InitFilter(single);
    chunked.offset = single.offset = 5.0;
    CDynamicAudioStreams in, chunkedOut, singleOut;
    FillStreams(in, 2, 10, [](int c, int k) { return static_cast<float>(c * 10 + k); });
    FillStreams(chunkedOut, 3, 10, [](int, int) { return -1.0f; });
    FillStreams(singleOut, 3, 10, [](int, int) { return -1.0f; });
    CAudioBlock chunkedBlock{&in, &chunkedOut, 10};
    CAudioBlock singleBlock{&in, &singleOut, 10};
    chunked.Process(chunkedBlock);
    single.Process(singleBlock);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Samples(chunkedOut.GetAt(c)), Samples(singleOut.GetAt(c))) << "output " << c;
    // The slot without an input has to be zero again in every frame of a chunk; a leftover result
    // would grow from frame to frame instead of staying at 0 + 5.
    EXPECT_EQ(Samples(chunkedOut.GetAt(2)), std::vector<float>(10, 5.0f));
    // Ten frames in chunks of four give 4, 4 and a remainder of 2.
    EXPECT_EQ(chunked.chunkCounts, (std::vector<int>{4, 4, 2}));

    chunked.chunkCounts.clear();
    CFilterPropertiesVariations ramp;
    Orvel::Tests::MakeRamp(ramp, chunked, 0, 1.0, 5.0, 4);
    CDynamicAudioStreams silence, out;
    FillStreams(silence, 2, 4, [](int, int) { return 0.0f; });
    FillStreams(out, 3, 4, [](int, int) { return 9.0f; });
    CAudioBlock rampBlock{&silence, &out, 4};
    rampBlock.variations = &ramp;
    chunked.Process(rampBlock);
    // No count was recorded, so ProcessFrames was not called: within a chunk the offset could not
    // move between two samples.
    EXPECT_TRUE(chunked.chunkCounts.empty());
    EXPECT_EQ(Samples(out.GetAt(1)), (std::vector<float>{1, 2, 3, 4}))
        << "start value, then one step per sample";
}

} // namespace
