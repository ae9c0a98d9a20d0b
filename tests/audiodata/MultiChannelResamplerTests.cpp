/*
 * Checks a resampler that keeps state between calls by feeding it test tones and comparing
 * lengths, samples and tone levels. CChannels holds the memory and the stream view that each call
 * reads or fills, MakeToneChannels fills one with sines, and Stream moves its view along the input
 * and joins the output of the successive calls. Because the state carries over, a comparison gives
 * each run its own resampler, while the same input can be used again since Stream starts its view
 * at frame 0. The later tests call the resampler directly to cover fewer outputs than channels,
 * strides, short outputs and no channels at all.
 */
#include "audiodata/MultiChannelResampler.h"

#include "AudioTestSupport.h"
#include "audiodata/AudioStreams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Orvel::Audio
{
namespace
{

using DSP::CAudioStream;
using DSP::CAudioStreams;
using namespace Testing;

// Separate channel buffers viewed as a stream vector.
class CChannels
{
public:
    // The view is built from m_streams.data(), so m_streams has to be constructed before m_view.
    // Members are initialised in the order they are declared, not in the order of this list.
    CChannels(int channels, int frames)
        : m_buffers(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames))),
          m_streams(static_cast<std::size_t>(channels)),
          m_view(std::make_unique<CAudioStreams>(channels, m_streams.data(), false))
    {
        View(0, frames);
    }
    // Points every stream at `count` samples from `first`.
    void View(int first, int count)
    {
        // The streams get ownership false because the vectors free the samples. The offset is
        // added to the pointer, so sample 0 of a stream is frame `first` of its buffer; first +
        // count must stay within the buffer length.
        for (std::size_t c = 0; c < m_buffers.size(); ++c)
            m_streams[c].Set(m_buffers[c].data() + first, 0, count, 1, false);
    }
    // Writing samples through this reference shows up in the streams at once, but resizing the
    // vector could move its storage and leave the streams pointing at the old one until View runs
    // again.
    std::vector<float>& Buffer(int c) { return m_buffers[static_cast<std::size_t>(c)]; }
    CAudioStreams& Streams() { return *m_view; }

private:
    // Moving a vector hands over its heap block, so the sample pointers in m_streams and the array
    // pointer in m_view stay valid when a CChannels is returned by value.
    std::vector<std::vector<float>> m_buffers;
    std::vector<CAudioStream> m_streams;
    // The unique_ptr also rules out copying the class; a copy's streams would still point into the
    // source's buffers.
    std::unique_ptr<CAudioStreams> m_view;
};

CChannels MakeToneChannels(const std::vector<double>& tones, int frames)
{
    CChannels channels(static_cast<int>(tones.size()), frames);
    const std::vector<float> interleaved = MakeTones(tones, 44100.0, frames);
    // Takes the interleaved tones apart: with two channels, frame 2 of channel 1 comes from index
    // 2 * 2 + 1 = 5.
    for (std::size_t c = 0; c < tones.size(); ++c)
        for (int k = 0; k < frames; ++k)
            channels.Buffer(static_cast<int>(c))[static_cast<std::size_t>(k)] =
                interleaved[static_cast<std::size_t>(k) * tones.size() + c];
    return channels;
}

// Runs the input through the resampler in chunks of the given sizes (cycled);
// returns the output of every channel.
std::vector<std::vector<float>> Stream(CMultiChannelResampler& resampler, CChannels& input, int frames,
                                       const std::vector<int>& chunks, double ratio)
{
    const int channels = input.Streams().GetCount();
    std::vector<std::vector<float>> result(static_cast<std::size_t>(channels));
    int done = 0;
    // The list of chunks must not be empty and needs a positive size, or the loop could not
    // advance. The sizes {1, 127, 64, 333, 17, 1000, 3} add up to 1545, so 9000 frames take five
    // full rounds and six more calls, the last one cut from 1000 to 733 frames.
    for (std::size_t i = 0; done < frames; ++i)
    {
        const int n = std::min(chunks[i % chunks.size()], frames - done);
        input.View(done, n);
        // Room for the truncated product plus two frames, as the number of frames a call yields
        // varies with the fraction and filter state left by earlier calls. 512 frames at 48000 /
        // 44100 give 557 + 2 = 559, and a chunk of one frame still has room for two or more.
        CChannels output(channels, static_cast<int>(n * ratio) + 2);
        const int produced = resampler.Process(input.Streams(), output.Streams(), n, ratio);
        for (int c = 0; c < channels; ++c)
            result[static_cast<std::size_t>(c)].insert(result[static_cast<std::size_t>(c)].end(),
                                                       output.Buffer(c).begin(),
                                                       output.Buffer(c).begin() + produced);
        // Process reports only the frames it produced, so the whole chunk counts as consumed.
        done += n;
    }
    return result;
}

TEST(MultiChannelResampler, KeepsItsChannelCountAndQuality)
{
    const CMultiChannelResampler resampler(3, 2);
    EXPECT_EQ(resampler.GetChannelsCount(), 3);
    EXPECT_EQ(resampler.GetQuality(), 2);
    // A negative channel count is taken as zero.
    EXPECT_EQ(CMultiChannelResampler(-1, 0).GetChannelsCount(), 0);
}

TEST(MultiChannelResampler, BetterQualityMeansALongerFilterAndLatency)
{
    double latencies[3] = {};
    for (int quality = 0; quality < 3; ++quality)
    {
        CMultiChannelResampler resampler(2, quality);
        latencies[quality] = resampler.MeasureLatency(48000.0 / 44100.0);
        EXPECT_GT(latencies[quality], 0.0) << quality;
    }
    // The comparison is strict, so two qualities that share one filter length would fail here.
    EXPECT_LT(latencies[0], latencies[1]);
    EXPECT_LT(latencies[1], latencies[2]);

    CMultiChannelResampler resampler(1, 1);
    EXPECT_EQ(resampler.MeasureLatency(1000.0), -1.0) << "beyond libsamplerate's ratio limits";
    // A ratio of zero is refused with -1 just like one that is too large, whereas a resampler
    // without channels answers 0 for a usable ratio.
    EXPECT_EQ(resampler.GetLatency(0.0), -1.0);
    EXPECT_EQ(CMultiChannelResampler(0, 1).MeasureLatency(2.0), 0.0);
}

TEST(MultiChannelResampler, OddChunksGiveTheSamplesOfOneCall)
{
    const int frames = 9000;
    const double ratio = 48000.0 / 44100.0;
    for (const double r : {ratio, 1.0 / ratio, 2.0})
    {
        CChannels input = MakeToneChannels({440.0, 1000.0}, frames);
        // Two resamplers, because the filter history left by the first run would change the start
        // of the second.
        CMultiChannelResampler whole(2, 1);
        CMultiChannelResampler chunked(2, 1);
        const auto once = Stream(whole, input, frames, {frames}, r);
        const auto pieces = Stream(chunked, input, frames, {1, 127, 64, 333, 17, 1000, 3}, r);
        ASSERT_EQ(once[0].size(), pieces[0].size()) << r;
        // Exact equality of floats, not closeness: where the input is cut must not change a single
        // bit.
        EXPECT_EQ(once, pieces) << r;
        // Keeps two empty results from passing as equal. At ratio 2.0 more than 16200 of the 18000
        // possible frames must arrive; the rest may still be held back by the filter.
        EXPECT_GT(once[0].size(), static_cast<std::size_t>(frames * r * 0.9));
    }
}

TEST(MultiChannelResampler, EachChannelKeepsItsTone)
{
    const int frames = 22050;
    CChannels input = MakeToneChannels({440.0, 3000.0}, frames);
    CMultiChannelResampler resampler(2, 0);
    const auto output = Stream(resampler, input, frames, {512}, 48000.0 / 44100.0);
    // Leaves out 1000 frames at each end, where the filter starts up or the tone is cut off, so
    // the level is taken from the steady part.
    const int n = static_cast<int>(output[0].size()) - 2000;
    EXPECT_NEAR(ToneLevel(output[0].data() + 1000, n, 1, 440.0, 48000.0), 0.5, 0.01);
    // Measuring the other channel's tone as well catches leakage between channels, which the level
    // of the own tone alone would not show.
    EXPECT_LT(ToneLevel(output[0].data() + 1000, n, 1, 3000.0, 48000.0), 0.01);
    EXPECT_NEAR(ToneLevel(output[1].data() + 1000, n, 1, 3000.0, 48000.0), 0.5, 0.01);
    EXPECT_LT(ToneLevel(output[1].data() + 1000, n, 1, 440.0, 48000.0), 0.01);
}

TEST(MultiChannelResampler, InterleavedChannelsMatchTheirOwnConversion)
{
    // Each channel of the shared converter against a one-channel converter fed
    // that channel alone; fewer output streams than channels drop the rest.
    struct SInterleaveCase
    {
        std::vector<double> tones;
        // May be smaller than the number of tones, which sets the channel count; the last case
        // converts three channels into two streams.
        int outputs;
        double ratio;
    };
    const SInterleaveCase cases[] = {
        {{440.0, 3000.0}, 2, 4.0},
        {{440.0, 1000.0, 5000.0}, 3, 0.25},
        {{300.0, 700.0, 1100.0, 1900.0, 2300.0, 4100.0}, 6, 48000.0 / 44100.0},
        {{440.0, 1000.0, 5000.0}, 2, 2.0},
    };
    const int frames = 3000;
    for (const SInterleaveCase& test : cases)
    {
        const int channels = static_cast<int>(test.tones.size());
        CChannels input = MakeToneChannels(test.tones, frames);
        CMultiChannelResampler shared(channels, 1);
        std::vector<std::vector<float>> together(static_cast<std::size_t>(test.outputs));
        int done = 0;
        // The sizes add up to the 3000 frames of the input, with a single frame among them to
        // exercise a very short call.
        for (const int n : {256, 1, 700, 2043})
        {
            input.View(done, n);
            CChannels output(test.outputs, static_cast<int>(n * test.ratio) + 2);
            const int produced = shared.Process(input.Streams(), output.Streams(), n, test.ratio);
            for (int c = 0; c < test.outputs; ++c)
                together[static_cast<std::size_t>(c)].insert(together[static_cast<std::size_t>(c)].end(),
                                                             output.Buffer(c).begin(),
                                                             output.Buffer(c).begin() + produced);
            done += n;
        }
        for (int c = 0; c < test.outputs; ++c)
        {
            CChannels alone(1, frames);
            input.View(0, frames);
            std::copy(input.Buffer(c).begin(), input.Buffer(c).end(), alone.Buffer(0).begin());
            CMultiChannelResampler single(1, 1);
            // The same chunk sizes as above, so both converters go through the same sequence of
            // calls.
            const auto expected = Stream(single, alone, frames, {256, 1, 700, 2043}, test.ratio)[0];
            const std::vector<float>& actual = together[static_cast<std::size_t>(c)];
            ASSERT_EQ(actual.size(), expected.size()) << channels << " channels, channel " << c;
            ASSERT_GT(actual.size(), static_cast<std::size_t>(frames * test.ratio * 0.9));
            // Allows for rounding, unlike the chunking test, because converting several channels
            // together need not do its arithmetic in the same order as one channel alone.
            for (std::size_t k = 0; k < actual.size(); ++k)
                ASSERT_NEAR(actual[k], expected[k], 1e-5f)
                    << channels << " channels, channel " << c << " at " << k;
        }
    }
}

TEST(MultiChannelResampler, StridedStreamsAndShortOutputsAreServedSafely)
{
    // Input: two channels interleaved; output: channel 0 strided, channel 1 short.
    std::vector<float> in(2 * 256, 0.25f);
    CAudioStream inputs[2] = {CAudioStream(in.data(), 0, 256, 2, false),
                              CAudioStream(in.data(), 1, 256, 2, false)};
    // The value -7 cannot come from a constant input of 0.25, so it marks positions that were not
    // written.
    std::vector<float> out(2 * 600, -7.0f);
    std::vector<float> shortOut(10, -7.0f);
    CAudioStream outputs[2] = {CAudioStream(out.data(), 0, 600, 2, false),
                               CAudioStream(shortOut.data(), 0, 10, 1, false)};
    CAudioStreams inputView(2, inputs, false);
    CAudioStreams outputView(2, outputs, false);
    CMultiChannelResampler resampler(2, 0);
    resampler.MeasureLatency(2.0);
    const int produced = resampler.Process(inputView, outputView, 256, 2.0);
    // 256 frames at ratio 2 could give up to 512, which fits the 600 of channel 0 but not the 10
    // of channel 1; the return value follows the shorter last channel.
    EXPECT_EQ(produced, 10) << "the last channel was cut to its stream";
    EXPECT_EQ(out[1], -7.0f) << "odd positions belong to somebody else";
    EXPECT_NE(out[0], -7.0f);
}

TEST(MultiChannelResampler, WithoutChannelsOnlyCountsFrames)
{
    CMultiChannelResampler resampler(0, 1);
    CChannels none(0, 0);
    int total = 0;
    // Each call is worth 150.51 frames. Dropping the fraction every time would total 1500, while
    // carrying it gives 1505.
    for (int i = 0; i < 10; ++i)
        total += resampler.Process(none.Streams(), none.Streams(), 100, 1.5051);
    EXPECT_EQ(total, 1505) << "the fractions carry over";
    CChannels two(2, 8);
    // The resampler has two channels here but gets no input streams, so it too only counts: 10 *
    // 0.25 = 2.5 gives 2.
    EXPECT_EQ(CMultiChannelResampler(2, 1).Process(none.Streams(), two.Streams(), 10, 0.25), 2);
}

} // namespace
} // namespace Orvel::Audio
