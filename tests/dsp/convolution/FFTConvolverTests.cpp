#include "dsp/convolution/BgFFTConvolver.h"
#include "dsp/convolution/FFTConvolver.h"
#include "dsp/convolution/RealFFT.h"
#include "dsp/runtime/WorkerThreadsPool.h"
#include "tests/common/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using namespace Orvel::Audio::DSP;

std::vector<float> FFTNoise(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& x : out)
        x = uniform(random);
    return out;
}

// A decaying noise response, as a room or cabinet has.
std::vector<float> Response(int n, unsigned seed)
{
    std::vector<float> ir = FFTNoise(n, seed);
    for (int i = 0; i < n; ++i)
        ir[static_cast<std::size_t>(i)] *= std::exp(-3.0f * static_cast<float>(i) / static_cast<float>(n));
    return ir;
}

// Output sample t of the direct convolution, in double.
double FFTDirect(const std::vector<float>& x, const std::vector<float>& h, int t)
{
    double sum = 0.0;
    const int first = std::max(0, t - static_cast<int>(h.size()) + 1);
    for (int i = first; i <= t; ++i)
        sum += static_cast<double>(x[static_cast<std::size_t>(i)]) * h[static_cast<std::size_t>(t - i)];
    return sum;
}

// Largest error over the largest reference magnitude, checked at every
// sample of short outputs and at a spread of samples (all of the first
// response's length, then a sample in every few) of long ones.
double RelativeError(const std::vector<float>& x, const std::vector<float>& h, const std::vector<float>& y)
{
    double maxError = 0.0;
    double maxRef = 1e-30;
    const int n = static_cast<int>(y.size());
    const int step = static_cast<long long>(n) * static_cast<long long>(h.size()) > 50'000'000LL ? 37 : 1;
    for (int t = 0; t < n; t += (t < 300 ? 1 : step))
    {
        const double ref = FFTDirect(x, h, t);
        maxRef = std::max(maxRef, std::fabs(ref));
        maxError = std::max(maxError, std::fabs(ref - y[static_cast<std::size_t>(t)]));
    }
    return maxError / maxRef;
}

// Feeds `x` in calls of varying sizes (up to maxCall), in place or out of place.
template <class Convolver>
std::vector<float> Convolve(Convolver& convolver, const std::vector<float>& x, int maxCall, bool inPlace,
                            unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sizes(1, maxCall);
    std::vector<float> y(x.size());
    std::vector<float> scratch(x.size());
    std::size_t at = 0;
    while (at < x.size())
    {
        const int n = std::min<int>(sizes(random), static_cast<int>(x.size() - at));
        if (inPlace)
        {
            std::copy(x.begin() + static_cast<std::ptrdiff_t>(at),
                      x.begin() + static_cast<std::ptrdiff_t>(at + n),
                      y.begin() + static_cast<std::ptrdiff_t>(at));
            convolver.Process(y.data() + at, y.data() + at, n);
        }
        else
        {
            convolver.Process(x.data() + at, y.data() + at, n);
        }
        at += static_cast<std::size_t>(n);
    }
    return y;
}

TEST(RealFFT, PackedForwardMatchesTheDiscreteTransformAndInverseRestoresTheInput)
{
    for (int size : {2, 8, 64, 1024})
    {
        SCOPED_TRACE(size);
        const std::vector<float> x = FFTNoise(size, 3u + static_cast<unsigned>(size));

        audiofft::TRealFFT<double> fft(size);
        ASSERT_EQ(fft.GetSize(), size);
        // Aligned as FFTW's own buffers are (transformed where it lies), and one value off (copied first).
        for (const std::size_t offset : {0u, 1u})
        {
            std::vector<double> storage(static_cast<std::size_t>(size) + 1);
            std::copy(x.begin(), x.end(), storage.begin() + static_cast<std::ptrdiff_t>(offset));
            double* packed = storage.data() + offset;
            fft.ForwardPacked(packed);
            for (int k = 0; k <= size / 2; ++k)
            {
                std::complex<double> bin = 0.0;
                for (int i = 0; i < size; ++i)
                    bin += static_cast<double>(x[static_cast<std::size_t>(i)]) *
                           std::polar(1.0, -2.0 * M_PI * k * i / size);
                if (k == 0)
                    EXPECT_NEAR(packed[0], bin.real(), 1e-9);
                else if (k == size / 2)
                    EXPECT_NEAR(packed[1], bin.real(), 1e-9);
                else
                {
                    EXPECT_NEAR(packed[static_cast<std::size_t>(2 * k)], bin.real(), 1e-9);
                    EXPECT_NEAR(packed[static_cast<std::size_t>(2 * k + 1)], bin.imag(), 1e-9);
                }
            }
        }

        audiofft::TRealFFT<float> single(size);
        std::vector<float> re(static_cast<std::size_t>(single.GetBinCount()));
        std::vector<float> im(re.size());
        std::vector<float> back(x.size());
        single.Forward(x.data(), re.data(), im.data());
        single.Inverse(re.data(), im.data(), back.data());
        for (int i = 0; i < size; ++i)
            EXPECT_NEAR(back[static_cast<std::size_t>(i)] / static_cast<float>(size),
                        x[static_cast<std::size_t>(i)], 1e-5f);
    }
}

TEST(RealFFT, SplitTransformsGiveTheSameBitsAlignedOrNotAndKeepTheirInput)
{
    // An input or output aligned as FFTW's own buffers is used where it lies,
    // any other goes through the scratch: both must give the same values, and
    // the forward transform must leave its input as it was.
    for (int size : {2, 64, 1024})
    {
        SCOPED_TRACE(size);
        audiofft::TRealFFT<float> fft(size);
        ASSERT_EQ(fft.GetSize(), size);
        const std::vector<float> x = FFTNoise(size, 7u + static_cast<unsigned>(size));
        const auto bins = static_cast<std::size_t>(fft.GetBinCount());
        std::vector<float> re[2];
        std::vector<float> im[2];
        std::vector<float> back[2];
        for (const std::size_t offset : {0u, 1u})
        {
            SCOPED_TRACE(offset);
            audiofft::TAlignedVector<float> input(x.size() + 1);
            std::copy(x.begin(), x.end(), input.begin() + static_cast<std::ptrdiff_t>(offset));
            re[offset].assign(bins, 0.0f);
            im[offset].assign(bins, 0.0f);
            fft.Forward(input.data() + offset, re[offset].data(), im[offset].data());
            EXPECT_TRUE(std::equal(x.begin(), x.end(), input.begin() + static_cast<std::ptrdiff_t>(offset)));
            audiofft::TAlignedVector<float> output(x.size() + 1);
            fft.Inverse(re[offset].data(), im[offset].data(), output.data() + offset);
            back[offset].assign(output.begin() + static_cast<std::ptrdiff_t>(offset),
                                output.begin() + static_cast<std::ptrdiff_t>(offset + x.size()));
            for (std::size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(back[offset][i] / static_cast<float>(size), x[i], 1e-5f);
        }
        EXPECT_EQ(re[0], re[1]);
        EXPECT_EQ(im[0], im[1]);
        EXPECT_EQ(back[0], back[1]);
    }
}

TEST(RealFFT, RefusesSizesThatAreNoPowerOfTwo)
{
    for (int size : {-4, 0, 1, 3, 1000})
    {
        audiofft::TRealFFT<float> fft;
        EXPECT_FALSE(fft.Init(size)) << size;
        EXPECT_EQ(fft.GetSize(), 0);
    }
}

TEST(RealFFT, PlansOnManyThreadsAtOnce)
{
    // The planner is shared: concurrent set-ups of new sizes must serialise.
    std::vector<std::thread> threads;
    std::vector<int> sizes(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t, &sizes]
            {
                audiofft::TRealFFT<float> fft(1 << (5 + t));
                audiofft::TRealFFT<double> fftDouble(1 << (5 + t));
                sizes[static_cast<std::size_t>(t)] = fft.GetSize() + fftDouble.GetSize();
            });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(sizes[static_cast<std::size_t>(t)], 2 << (5 + t));
}

struct CConvolutionCase
{
    int irLength;
    int headBlock;
    int inputLength;
    // 0: the tail block the convolver picks for such a head block.
    int tailBlock = 0;
};

// Lengths around the partition edges of each stage and long responses whose
// tail stage starts well within the input.
const CConvolutionCase kConvolutionCases[] = {
    {1, 64, 700},         {63, 64, 700},         {64, 64, 700},       {65, 64, 1500},
    {1000, 512, 6000},    {5000, 512, 12000},    {10000, 512, 20000}, {20000, 512, 30000},
    {1000, 1000, 5000},   {20000, 1000, 40000},  {48000, 64, 20000},  {100000, 64, 20000},
    {100000, 512, 40000}, {100000, 1000, 40000},
    // Around the head's second partition and the tail stage's start (two
    // tail blocks in) for a head block of 64.
    {127, 64, 1500},      {128, 64, 1500},       {129, 64, 1500},     {1024, 64, 3000},
    {1025, 64, 3000},     {2049, 1000, 9000},
    // Tail stages of two, three and four partitions: the previous block's
    // partition and the sum pieces appear one after the other.
    {1537, 64, 4000},     {2049, 64, 5000},      {2600, 64, 6000},
    // A long tail block: a middle stage from four head blocks on, without a
    // tail stage, around its start (one sample of it, a part partition).
    {256, 64, 2000, 4096},  {257, 64, 2000, 4096},  {300, 64, 2000, 4096}, {5000, 64, 8000, 4096},
};

TEST(TwoStageFFTConvolver, EqualsDirectConvolutionForAnyCallSizeInPlaceOrNot)
{
    for (const CConvolutionCase& c : kConvolutionCases)
    {
        for (bool inPlace : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "ir " << c.irLength << " head " << c.headBlock << " in place " << inPlace);
            const std::vector<float> h = Response(c.irLength, 11u);
            const std::vector<float> x = FFTNoise(c.inputLength, 5u);
            const int tail =
                c.tailBlock > 0
                    ? c.tailBlock
                    : std::min(16384, 8 * audiofft::NextPowerOfTwo(c.headBlock) * (c.irLength > 32000 ? 4 : 1));
            fftconvolver::TwoStageFFTConvolver convolver;
            ASSERT_TRUE(convolver.Init(c.headBlock, tail, h.data(), c.irLength, 1));
            EXPECT_EQ(convolver.GetLength(), c.irLength);
            EXPECT_EQ(convolver.HasTailStage(), c.irLength > 2 * tail);
            const std::vector<float> y = Convolve(convolver, x, 2 * c.headBlock, inPlace, 7u);
            EXPECT_LE(RelativeError(x, h, y), 1e-5);
        }
    }
}

TEST(FFTConvolver, EqualsDirectConvolutionWithStrideAndSingleSampleCalls)
{
    // Interleaved stereo response: channel 1 is read with stride 2.
    const std::vector<float> left = Response(300, 2u);
    const std::vector<float> right = Response(300, 9u);
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    fftconvolver::FFTConvolver convolver;
    ASSERT_TRUE(convolver.Init(100, interleaved.data() + 1, 300, 2));
    EXPECT_EQ(convolver.GetBlockSize(), 128);
    EXPECT_EQ(convolver.GetPartitionCount(), 3);
    const std::vector<float> x = FFTNoise(900, 4u);
    EXPECT_LE(RelativeError(x, right, Convolve(convolver, x, 1, false, 1u)), 1e-5);
}

TEST(TwoStageFFTConvolver, ClearRestartsAndCopiedSetUpsConvolveAlike)
{
    const std::vector<float> h = Response(20000, 13u);
    const std::vector<float> x = FFTNoise(12000, 8u);
    // Head and tail; head, middle stage and tail.
    for (const auto& [head, tail] : {std::pair{256, 2048}, std::pair{64, 4096}})
    {
        SCOPED_TRACE(head);
        fftconvolver::TwoStageFFTConvolver source;
        ASSERT_TRUE(source.Init(head, tail, h.data(), 20000, 1));
        ASSERT_TRUE(source.HasTailStage());
        const std::vector<float> first = Convolve(source, x, 300, false, 3u);
        source.Clear();
        EXPECT_EQ(Convolve(source, x, 300, false, 3u), first);

        fftconvolver::TwoStageFFTConvolver copy;
        copy.CopySetup(source);
        EXPECT_EQ(copy.GetLength(), 20000);
        EXPECT_EQ(copy.GetMiddleBlockSize(), source.GetMiddleBlockSize());
        EXPECT_EQ(copy.GetTailBlockSize(), source.GetTailBlockSize());
        EXPECT_EQ(Convolve(copy, x, 300, false, 3u), first);
    }
}

TEST(TwoStageFFTConvolver, EmptyOrInvalidSetUpsGiveSilence)
{
    const std::vector<float> x = FFTNoise(300, 1u);
    const float one = 1.0f;
    struct
    {
        int head;
        const float* ir;
        int length;
        bool ok;
    } cases[] = {{64, &one, 0, true}, {64, nullptr, 0, true}, {0, &one, 1, false}, {64, nullptr, 5, false}};
    for (const auto& c : cases)
    {
        fftconvolver::TwoStageFFTConvolver convolver;
        EXPECT_EQ(convolver.Init(c.head, 1024, c.ir, c.length, 1), c.ok);
        std::vector<float> y(x.size(), 5.0f);
        convolver.Process(x.data(), y.data(), static_cast<int>(y.size()));
        EXPECT_EQ(y, std::vector<float>(x.size(), 0.0f));
    }
}

TEST(BgFFTConvolver, TailOnTheDSPPoolGivesTheSamplesOfTheInlineTail)
{
    const std::vector<float> h = Response(48000, 21u);
    const std::vector<float> x = FFTNoise(30000, 6u);
    fftconvolver::TwoStageFFTConvolver inlineTail;
    ASSERT_TRUE(inlineTail.Init(64, 4096, h.data(), 48000, 1));
    ASSERT_TRUE(inlineTail.HasTailStage());
    const std::vector<float> expected = Convolve(inlineTail, x, 64, false, 2u);

    Filters::CBgFFTConvolver background(&Orvel::System::GetDSPWorkerThreadsPool());
    ASSERT_TRUE(background.HasTask());
    ASSERT_TRUE(background.Init(64, 4096, h.data(), 48000, 1));
    EXPECT_EQ(Convolve(background, x, 64, false, 2u), expected);
    // Clearing waits for the work in flight; the second run starts afresh.
    background.Clear();
    EXPECT_EQ(Convolve(background, x, 64, false, 2u), expected);
}

// Without pool threads the calling thread runs every piece of the tail work:
// one a block in the last blocks before each boundary, never the whole tail
// in one call, with the samples of the inline tail, whether the calls are a
// head block or span several tail blocks.
TEST(BgFFTConvolver, WithoutPoolThreadsTheCallerRunsTheTailAPieceABlock)
{
    const std::vector<float> h = Response(48000, 21u);
    const std::vector<float> x = FFTNoise(30000, 6u);
    Orvel::System::CWorkerThreadsPool idle(0, 1.0f);
    for (int call : {64, 5000})
    {
        SCOPED_TRACE(testing::Message() << "calls of " << call);
        fftconvolver::TwoStageFFTConvolver inlineTail;
        ASSERT_TRUE(inlineTail.Init(64, 2048, h.data(), 48000, 1));
        Filters::CBgFFTConvolver caller(&idle);
        ASSERT_TRUE(caller.HasTask());
        ASSERT_TRUE(caller.Init(64, 2048, h.data(), 48000, 1));
        std::vector<float> expected(x.size());
        std::vector<float> y(x.size());
        int mostPiecesInACall = 0;
        for (std::size_t at = 0; at < x.size(); at += static_cast<std::size_t>(call))
        {
            const int n = std::min<int>(call, static_cast<int>(x.size() - at));
            inlineTail.Process(x.data() + at, expected.data() + at, n);
            const int before = caller.GetTailPiecesRunHere();
            caller.Process(x.data() + at, y.data() + at, n);
            mostPiecesInACall = std::max(mostPiecesInACall, caller.GetTailPiecesRunHere() - before);
        }
        EXPECT_EQ(y, expected);
        if (call == 64)
            EXPECT_EQ(mostPiecesInACall, 1);
        else
            EXPECT_GT(mostPiecesInACall, 1);
    }
}

// Hand-offs at a steady pace, as a host's blocks bring them: the pool is
// told when each next one is due, so that a thread watches for it and the
// trigger wakes nobody. On a busy machine some windows are missed (the
// trigger then wakes a thread as before), but not every one; the samples are
// those of the inline tail in any case.
TEST(BgFFTConvolver, PacedHandOffsFindAPoolThreadWatching)
{
    const std::vector<float> h = Response(48000, 21u);
    const std::vector<float> x = FFTNoise(40 * 512, 6u);
    fftconvolver::TwoStageFFTConvolver inlineTail;
    ASSERT_TRUE(inlineTail.Init(64, 512, h.data(), 48000, 1));
    ASSERT_TRUE(inlineTail.HasTailStage());
    Orvel::System::CWorkerThreadsPool pool(2, 0.5f);
    Filters::CBgFFTConvolver paced(&pool);
    ASSERT_TRUE(paced.Init(64, 512, h.data(), 48000, 1));
    // The signal goes round again until a hand-off has found a thread watching:
    // a busy machine may miss many windows in a row.
    std::vector<float> expected(x.size());
    std::vector<float> y(x.size());
    std::uint64_t handOffs = 0;
    for (const Orvel::Tests::CDeadline limit; !limit.Passed();)
    {
        auto deadline = std::chrono::steady_clock::now();
        for (std::size_t at = 0; at < x.size(); at += 64)
        {
            deadline += std::chrono::microseconds(500);
            std::this_thread::sleep_until(deadline);
            paced.Process(x.data() + at, y.data() + at, 64);
            inlineTail.Process(x.data() + at, expected.data() + at, 64);
        }
        ASSERT_EQ(y, expected) << "after " << handOffs << " hand-offs";
        handOffs += handOffs == 0 ? x.size() / 512 - 1 : x.size() / 512;
        if (pool.GetTriggerPostCount() < handOffs)
            break;
    }
    EXPECT_LT(pool.GetTriggerPostCount(), handOffs) << "no hand-off found a thread watching";
}

} // namespace
