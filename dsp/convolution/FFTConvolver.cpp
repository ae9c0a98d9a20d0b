#include "dsp/convolution/FFTConvolver.h"

#include "dsp/runtime/CpuFeatures.h"
#include <algorithm>

namespace Orvel::Audio::DSP::fftconvolver
{

namespace
{

// The middle stage's block: two head blocks. Its boundaries fall on the tail
// stage's, so the block that crosses one does the middle's work on top of the
// head's (and, without a background task, the tail's); at eight head blocks a
// short response at large blocks spent about four times a zita-convolver
// block there. Two keeps that work to transforms of four head blocks while
// the head still has only two partitions.
constexpr int kMiddleBlocksPerHead = 2;

void Zero(audiofft::TAlignedVector<float>& buffer)
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
}

// sum += a x b over `count` complex values held as separate parts. Each
// element is computed alone in the same order of operations, so the wide form
// gives the same bits as the plain one (no fused multiply-add is enabled).
inline __attribute__((always_inline)) void MultiplyAddLoop(float* __restrict sumRe, float* __restrict sumIm,
                                                           const float* __restrict aRe,
                                                           const float* __restrict aIm,
                                                           const float* __restrict bRe,
                                                           const float* __restrict bIm, int count)
{
    for (int k = 0; k < count; ++k)
    {
        sumRe[k] += aRe[k] * bRe[k] - aIm[k] * bIm[k];
        sumIm[k] += aRe[k] * bIm[k] + aIm[k] * bRe[k];
    }
}

using MultiplyAddFunction = void (*)(float*, float*, const float*, const float*, const float*, const float*,
                                     int);

void MultiplyAddPlain(float* __restrict sumRe, float* __restrict sumIm, const float* __restrict aRe,
                      const float* __restrict aIm, const float* __restrict bRe, const float* __restrict bIm,
                      int count)
{
    MultiplyAddLoop(sumRe, sumIm, aRe, aIm, bRe, bIm, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void MultiplyAddAvx2(float* __restrict sumRe, float* __restrict sumIm,
                                                     const float* __restrict aRe, const float* __restrict aIm,
                                                     const float* __restrict bRe, const float* __restrict bIm,
                                                     int count)
{
    MultiplyAddLoop(sumRe, sumIm, aRe, aIm, bRe, bIm, count);
}
#endif

MultiplyAddFunction ChooseMultiplyAdd()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorHasAvx2())
        return &MultiplyAddAvx2;
#endif
    return &MultiplyAddPlain;
}

void MultiplyAdd(float* __restrict sumRe, float* __restrict sumIm, const float* __restrict aRe,
                 const float* __restrict aIm, const float* __restrict bRe, const float* __restrict bIm,
                 int count)
{
    static const MultiplyAddFunction run = ChooseMultiplyAdd();
    run(sumRe, sumIm, aRe, aIm, bRe, bIm, count);
}

} // namespace

// FFTConvolver ------------------------------------------------------------------

bool FFTConvolver::Init(int blockSize, const float* ir, int length, int stride)
{
    Reset();
    if (blockSize < 1 || (ir == nullptr && length > 0))
        return false;
    if (length < 1)
        return true;
    stride = std::max(stride, 1);
    const int block = audiofft::NextPowerOfTwo(blockSize);
    if (!m_fft.Init(2 * block))
        return false;
    m_blockSize = block;
    m_binCount = block + 1;
    m_partitionCount = (length + block - 1) / block;

    const std::size_t spectra = static_cast<std::size_t>(m_partitionCount) * m_binCount;
    m_partitionsRe.assign(spectra, 0.0f);
    m_partitionsIm.assign(spectra, 0.0f);
    m_historyRe.assign(spectra, 0.0f);
    m_historyIm.assign(spectra, 0.0f);
    m_sumRe.assign(m_binCount, 0.0f);
    m_sumIm.assign(m_binCount, 0.0f);
    m_spectrumRe.assign(m_binCount, 0.0f);
    m_spectrumIm.assign(m_binCount, 0.0f);
    m_productRe.assign(m_binCount, 0.0f);
    m_productIm.assign(m_binCount, 0.0f);
    m_window.assign(2 * block, 0.0f);
    m_result.assign(2 * block, 0.0f);

    // The inverse transform is unscaled: the partitions carry its 1 / size.
    const float scale = 1.0f / static_cast<float>(2 * block);
    audiofft::TAlignedVector<float> segment(2 * block);
    for (int p = 0; p < m_partitionCount; ++p)
    {
        Zero(segment);
        const int first = p * block;
        const int n = std::min(block, length - first);
        for (int i = 0; i < n; ++i)
            segment[i] = ir[static_cast<std::ptrdiff_t>(first + i) * stride] * scale;
        const std::size_t offset = static_cast<std::size_t>(p) * m_binCount;
        m_fft.Forward(segment.data(), m_partitionsRe.data() + offset, m_partitionsIm.data() + offset);
    }
    return true;
}

void FFTConvolver::Reset()
{
    m_blockSize = 0;
    m_binCount = 0;
    m_partitionCount = 0;
    m_current = 0;
    m_filled = 0;
    m_partitionsRe.clear();
    m_partitionsIm.clear();
    m_historyRe.clear();
    m_historyIm.clear();
}

void FFTConvolver::Clear()
{
    Zero(m_historyRe);
    Zero(m_historyIm);
    Zero(m_sumRe);
    Zero(m_sumIm);
    Zero(m_window);
    m_current = 0;
    m_filled = 0;
}

void FFTConvolver::SumHistory()
{
    Zero(m_sumRe);
    Zero(m_sumIm);
    for (int j = 1; j < m_partitionCount; ++j)
    {
        const int slot = (m_current - j + m_partitionCount) % m_partitionCount;
        const std::size_t h = static_cast<std::size_t>(j) * m_binCount;
        const std::size_t x = static_cast<std::size_t>(slot) * m_binCount;
        MultiplyAdd(m_sumRe.data(), m_sumIm.data(), m_partitionsRe.data() + h, m_partitionsIm.data() + h,
                    m_historyRe.data() + x, m_historyIm.data() + x, m_binCount);
    }
}

void FFTConvolver::Process(const float* input, float* output, int count)
{
    if (m_partitionCount == 0)
    {
        std::fill(output, output + std::max(count, 0), 0.0f);
        return;
    }
    const int block = m_blockSize;
    while (count > 0)
    {
        const int n = std::min(count, block - m_filled);
        // The input is taken before the output is written: they may share a buffer.
        std::copy(input, input + n, m_window.data() + block + m_filled);

        m_fft.Forward(m_window.data(), m_spectrumRe.data(), m_spectrumIm.data());
        std::copy(m_sumRe.begin(), m_sumRe.end(), m_productRe.begin());
        std::copy(m_sumIm.begin(), m_sumIm.end(), m_productIm.begin());
        MultiplyAdd(m_productRe.data(), m_productIm.data(), m_partitionsRe.data(), m_partitionsIm.data(),
                    m_spectrumRe.data(), m_spectrumIm.data(), m_binCount);
        m_fft.Inverse(m_productRe.data(), m_productIm.data(), m_result.data());

        std::copy(m_result.data() + block + m_filled, m_result.data() + block + m_filled + n, output);
        m_filled += n;
        input += n;
        output += n;
        count -= n;

        if (m_filled == block)
        {
            const std::size_t x = static_cast<std::size_t>(m_current) * m_binCount;
            std::copy(m_spectrumRe.begin(), m_spectrumRe.end(), m_historyRe.begin() + x);
            std::copy(m_spectrumIm.begin(), m_spectrumIm.end(), m_historyIm.begin() + x);
            m_current = (m_current + 1) % m_partitionCount;
            SumHistory();
            std::copy(m_window.begin() + block, m_window.end(), m_window.begin());
            std::fill(m_window.begin() + block, m_window.end(), 0.0f);
            m_filled = 0;
        }
    }
}

// TwoStageFFTConvolver ------------------------------------------------------------

bool TwoStageFFTConvolver::Init(int headBlockSize, int tailBlockSize, const float* ir, int length, int stride)
{
    WaitForBackgroundProcessing();
    m_length = std::max(length, 0);
    m_middle.Reset();
    m_tail.Reset();
    m_middleBlockSize = 0;
    m_tailBlockSize = 0;
    if (headBlockSize < 1 || (ir == nullptr && length > 0))
    {
        m_head.Reset();
        ClearBuffers();
        return false;
    }
    stride = std::max(stride, 1);
    const int head = audiofft::NextPowerOfTwo(headBlockSize);
    const int tail = std::max(audiofft::NextPowerOfTwo(std::max(tailBlockSize, 1)), head);
    const int middle = std::min(tail, kMiddleBlocksPerHead * head);

    bool ok = m_head.Init(headBlockSize, ir, std::min(m_length, middle), stride);
    if (m_length > middle)
    {
        const int end = std::min(m_length, 2 * tail);
        ok = m_middle.Init(middle, ir + static_cast<std::ptrdiff_t>(middle) * stride, end - middle, stride) &&
             ok;
        m_middleBlockSize = middle;
    }
    if (m_length > 2 * tail)
    {
        ok = m_tail.Init(tail, ir + static_cast<std::ptrdiff_t>(2 * tail) * stride, m_length - 2 * tail,
                         stride) &&
             ok;
        m_tailBlockSize = tail;
    }
    ClearBuffers();
    WarmTailStage();
    return ok;
}

void TwoStageFFTConvolver::CopySetup(const TwoStageFFTConvolver& other)
{
    WaitForBackgroundProcessing();
    m_length = other.m_length;
    m_head = other.m_head;
    m_middle = other.m_middle;
    m_middleBlockSize = other.m_middleBlockSize;
    m_tail = other.m_tail;
    m_tailBlockSize = other.m_tailBlockSize;
    ClearBuffers();
    WarmTailStage();
}

void TwoStageFFTConvolver::WarmTailStage()
{
    if (m_tailBlockSize == 0)
        return;
    // The first tail run would otherwise meet its partitions, its transform
    // and its buffers cold, and when no pool thread has taken that run yet
    // the audio thread does it: one run on the silence ClearBuffers left
    // brings them in here, on the set-up thread. Silence leaves silence in
    // the history, and the tail's history is zeroed again anyway.
    DoBackgroundProcessing();
    m_tail.Clear();
    std::fill(m_tailWorkOutput.begin(), m_tailWorkOutput.end(), 0.0f);
}

void TwoStageFFTConvolver::ClearBuffers()
{
    m_head.Clear();
    m_middle.Clear();
    m_tail.Clear();
    m_middleInput.assign(m_middleBlockSize, 0.0f);
    m_middleOutput.assign(m_middleBlockSize, 0.0f);
    m_tailInput.assign(m_tailBlockSize, 0.0f);
    m_tailWorkInput.assign(m_tailBlockSize, 0.0f);
    m_tailWorkOutput.assign(m_tailBlockSize, 0.0f);
    m_tailOutput.assign(m_tailBlockSize, 0.0f);
    m_position = 0;
}

void TwoStageFFTConvolver::Clear()
{
    WaitForBackgroundProcessing();
    // Sizes are unchanged, so this only zeroes.
    ClearBuffers();
}

void TwoStageFFTConvolver::StartBackgroundProcessing()
{
    DoBackgroundProcessing();
}

void TwoStageFFTConvolver::WaitForBackgroundProcessing() {}

void TwoStageFFTConvolver::DoBackgroundProcessing()
{
    m_tail.Process(m_tailWorkInput.data(), m_tailWorkOutput.data(), m_tailBlockSize);
}

void TwoStageFFTConvolver::Process(const float* input, float* output, int count)
{
    const int middle = m_middleBlockSize;
    if (middle == 0)
    {
        m_head.Process(input, output, count);
        return;
    }
    const int tail = m_tailBlockSize;
    while (count > 0)
    {
        const int middlePosition = m_position % middle;
        const int n = std::min(count, middle - middlePosition);
        // The later stages keep their input before the head writes the output (which may be the input).
        std::copy(input, input + n, m_middleInput.data() + middlePosition);
        if (tail > 0)
            std::copy(input, input + n, m_tailInput.data() + m_position);

        m_head.Process(input, output, n);
        const float* middleOut = m_middleOutput.data() + middlePosition;
        if (tail > 0)
        {
            const float* tailOut = m_tailOutput.data() + m_position;
            for (int i = 0; i < n; ++i)
                output[i] += middleOut[i] + tailOut[i];
        }
        else
        {
            for (int i = 0; i < n; ++i)
                output[i] += middleOut[i];
        }

        m_position += n;
        input += n;
        output += n;
        count -= n;

        // A whole middle block: its output plays during the next one, since the
        // middle part of the response starts one middle block in.
        if (m_position % middle == 0)
            m_middle.Process(m_middleInput.data(), m_middleOutput.data(), middle);
        if (tail > 0 && m_position == tail)
        {
            // The work started one tail block ago made the output of the coming
            // tail block: the tail of the response starts two tail blocks in.
            WaitForBackgroundProcessing();
            m_tailOutput.swap(m_tailWorkOutput);
            m_tailInput.swap(m_tailWorkInput);
            StartBackgroundProcessing();
            m_position = 0;
        }
        else if (tail == 0 && m_position == middle)
        {
            m_position = 0;
        }
    }
}

} // namespace Orvel::Audio::DSP::fftconvolver
