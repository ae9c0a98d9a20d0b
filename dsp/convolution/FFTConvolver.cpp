#include "dsp/convolution/FFTConvolver.h"

#include "dsp/runtime/CpuFeatures.h"
#include <algorithm>

namespace Orvel::Audio::DSP::fftconvolver
{

namespace
{

// The middle stage's block in head blocks: its work on one block (two
// transforms of twice its block and the sum over its older blocks) is spread
// over the calls of the next, a transform and half the sum each.
constexpr int kMiddleBlocksPerHead = 2;
// The longest tail block, in head blocks, for which the head alone runs the
// response up to the tail stage. Per call the head does a transform pair of
// twice its block and a multiply-add over twice the tail block of spectra;
// the middle stage, a transform of four head blocks and the multiply-add
// over half of that. At sixteen head blocks the two cost about the same; a
// middle stage of larger blocks computed whole costs about as much again in
// the calls that complete its blocks.
constexpr int kUniformHeadTailBlocks = 16;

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

// out = base + a x b: the same bits as copying base to out and MultiplyAddLoop
// on it, without the copy.
inline __attribute__((always_inline)) void MultiplyAddToLoop(float* __restrict outRe, float* __restrict outIm,
                                                             const float* __restrict baseRe,
                                                             const float* __restrict baseIm,
                                                             const float* __restrict aRe,
                                                             const float* __restrict aIm,
                                                             const float* __restrict bRe,
                                                             const float* __restrict bIm, int count)
{
    for (int k = 0; k < count; ++k)
    {
        outRe[k] = baseRe[k] + (aRe[k] * bRe[k] - aIm[k] * bIm[k]);
        outIm[k] = baseIm[k] + (aRe[k] * bIm[k] + aIm[k] * bRe[k]);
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

using MultiplyAddToFunction = void (*)(float*, float*, const float*, const float*, const float*, const float*,
                                       const float*, const float*, int);

void MultiplyAddToPlain(float* __restrict outRe, float* __restrict outIm, const float* __restrict baseRe,
                        const float* __restrict baseIm, const float* __restrict aRe, const float* __restrict aIm,
                        const float* __restrict bRe, const float* __restrict bIm, int count)
{
    MultiplyAddToLoop(outRe, outIm, baseRe, baseIm, aRe, aIm, bRe, bIm, count);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void MultiplyAddToAvx2(float* __restrict outRe, float* __restrict outIm,
                                                       const float* __restrict baseRe,
                                                       const float* __restrict baseIm,
                                                       const float* __restrict aRe, const float* __restrict aIm,
                                                       const float* __restrict bRe, const float* __restrict bIm,
                                                       int count)
{
    MultiplyAddToLoop(outRe, outIm, baseRe, baseIm, aRe, aIm, bRe, bIm, count);
}
#endif

MultiplyAddToFunction ChooseMultiplyAddTo()
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (ProcessorHasAvx2())
        return &MultiplyAddToAvx2;
#endif
    return &MultiplyAddToPlain;
}

// out = base + a x b (out and base distinct).
void MultiplyAddTo(float* __restrict outRe, float* __restrict outIm, const float* __restrict baseRe,
                   const float* __restrict baseIm, const float* __restrict aRe, const float* __restrict aIm,
                   const float* __restrict bRe, const float* __restrict bIm, int count)
{
    static const MultiplyAddToFunction run = ChooseMultiplyAddTo();
    run(outRe, outIm, baseRe, baseIm, aRe, aIm, bRe, bIm, count);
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
    for (int i = 0; i < 2; ++i)
    {
        m_blockSumRe[i].clear();
        m_blockSumIm[i].clear();
    }
    m_blockSum = 0;
    m_sumPieceBins.assign(1, 0);
}

void FFTConvolver::Clear()
{
    Zero(m_historyRe);
    Zero(m_historyIm);
    Zero(m_sumRe);
    Zero(m_sumIm);
    Zero(m_window);
    for (int i = 0; i < 2; ++i)
    {
        Zero(m_blockSumRe[i]);
        Zero(m_blockSumIm[i]);
    }
    m_blockSum = 0;
    m_current = 0;
    m_filled = 0;
}

int FFTConvolver::PlanSumPieces(int maxPieces)
{
    // Partitions 0 and 1 belong to the spectrum piece.
    const int older = m_partitionCount - 2;
    for (int i = 0; i < 2; ++i)
    {
        m_blockSumRe[i].assign(m_binCount, 0.0f);
        m_blockSumIm[i].assign(m_binCount, 0.0f);
    }
    m_blockSum = 0;
    int pieces = older > 0 ? std::clamp((older + 2) / 3, 1, std::max(maxPieces, 1)) : 0;
    // Pieces start on whole groups of 16 bins, so that each stays aligned for wide loads.
    constexpr int kGroup = 16;
    const int groups = (m_binCount + kGroup - 1) / kGroup;
    pieces = std::min(pieces, groups);
    m_sumPieceBins.assign(1, 0);
    for (int p = 1; p <= pieces; ++p)
        m_sumPieceBins.push_back(std::min(m_binCount, static_cast<int>(static_cast<long long>(groups) * p /
                                                                           pieces * kGroup)));
    return pieces;
}

void FFTConvolver::ProcessBlockSpectrum(const float* input)
{
    if (m_partitionCount == 0)
        return;
    const int block = m_blockSize;
    std::copy(input, input + block, m_window.data() + block);
    // The spectrum goes straight to its history slot, and the product starts
    // from the older blocks' sum as it multiplies: no copies of either.
    const std::size_t x = static_cast<std::size_t>(m_current) * m_binCount;
    float* spectrumRe = m_historyRe.data() + x;
    float* spectrumIm = m_historyIm.data() + x;
    m_fft.Forward(m_window.data(), spectrumRe, spectrumIm);
    std::copy(m_window.begin() + block, m_window.end(), m_window.begin());

    MultiplyAddTo(m_productRe.data(), m_productIm.data(), m_blockSumRe[m_blockSum].data(),
                  m_blockSumIm[m_blockSum].data(), m_partitionsRe.data(), m_partitionsIm.data(), spectrumRe,
                  spectrumIm, m_binCount);
    if (m_partitionCount > 1)
    {
        const std::size_t previous =
            static_cast<std::size_t>((m_current + m_partitionCount - 1) % m_partitionCount) * m_binCount;
        const std::size_t h = m_binCount;
        MultiplyAdd(m_productRe.data(), m_productIm.data(), m_partitionsRe.data() + h,
                    m_partitionsIm.data() + h, m_historyRe.data() + previous, m_historyIm.data() + previous,
                    m_binCount);
    }
}

void FFTConvolver::ProcessBlockOutput(float* output)
{
    if (m_partitionCount == 0)
    {
        std::fill(output, output + m_blockSize, 0.0f);
        return;
    }
    m_fft.Inverse(m_productRe.data(), m_productIm.data(), m_result.data());
    std::copy(m_result.data() + m_blockSize, m_result.data() + 2 * m_blockSize, output);
}

void FFTConvolver::ProcessBlockSumPiece(int piece)
{
    const int first = m_sumPieceBins[static_cast<std::size_t>(piece)];
    const int count = m_sumPieceBins[static_cast<std::size_t>(piece) + 1] - first;
    float* sumRe = m_blockSumRe[1 - m_blockSum].data() + first;
    float* sumIm = m_blockSumIm[1 - m_blockSum].data() + first;
    std::fill(sumRe, sumRe + count, 0.0f);
    std::fill(sumIm, sumIm + count, 0.0f);
    // The next block's sum: partition j meets the block j back from it,
    // which is j - 1 back from this one. The slot this block's spectrum
    // takes (j = 1) is not among them.
    for (int j = 2; j < m_partitionCount; ++j)
    {
        const int slot = (m_current + 1 - j + m_partitionCount) % m_partitionCount;
        const std::size_t h = static_cast<std::size_t>(j) * m_binCount + first;
        const std::size_t x = static_cast<std::size_t>(slot) * m_binCount + first;
        MultiplyAdd(sumRe, sumIm, m_partitionsRe.data() + h, m_partitionsIm.data() + h, m_historyRe.data() + x,
                    m_historyIm.data() + x, count);
    }
}

void FFTConvolver::EndBlock()
{
    if (m_partitionCount == 0)
        return;
    m_current = (m_current + 1) % m_partitionCount;
    m_blockSum = 1 - m_blockSum;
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

        // The window's spectrum goes to its history slot, which no sum reads
        // until the window is complete and the slot's turn has passed.
        const std::size_t x = static_cast<std::size_t>(m_current) * m_binCount;
        float* spectrumRe = m_historyRe.data() + x;
        float* spectrumIm = m_historyIm.data() + x;
        m_fft.Forward(m_window.data(), spectrumRe, spectrumIm);
        MultiplyAddTo(m_productRe.data(), m_productIm.data(), m_sumRe.data(), m_sumIm.data(),
                      m_partitionsRe.data(), m_partitionsIm.data(), spectrumRe, spectrumIm, m_binCount);
        m_fft.Inverse(m_productRe.data(), m_productIm.data(), m_result.data());

        std::copy(m_result.data() + block + m_filled, m_result.data() + block + m_filled + n, output);
        m_filled += n;
        input += n;
        output += n;
        count -= n;

        if (m_filled == block)
        {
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
    m_middleBlockSize = 0;
    m_middlePieceCount = 0;
    m_tail.Reset();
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

    // Up to twice the tail block the response runs in the calling thread, and
    // the worst call is what the deadline sees, so the work is spread evenly
    // over the calls. With a tail block of up to kUniformHeadTailBlocks head
    // blocks the head takes all of it in uniform partitions. Beyond that the
    // head's sum over its partitions would outweigh everything else; a middle
    // stage (blocks of two head blocks) then takes the part from twice its
    // block, with one middle block of slack: its work on a block is spread
    // over the calls of the next one (see RunMiddlePiecesDue), so that each
    // call does one transform of twice its block and half its sum.
    const int middle = kMiddleBlocksPerHead * head;
    const int beforeTail = std::min(m_length, 2 * tail);
    const bool withMiddle = tail > kUniformHeadTailBlocks * head && beforeTail > 2 * middle;
    bool ok = m_head.Init(headBlockSize, ir, withMiddle ? 2 * middle : beforeTail, stride);
    if (withMiddle)
    {
        ok = m_middle.Init(middle, ir + static_cast<std::ptrdiff_t>(2 * middle) * stride, beforeTail - 2 * middle,
                           stride) &&
             ok;
        m_middleBlockSize = middle;
        m_middlePieceCount = 2 + m_middle.PlanSumPieces(kMiddleBlocksPerHead);
    }
    if (m_length > 2 * tail)
    {
        ok = m_tail.Init(tail, ir + static_cast<std::ptrdiff_t>(2 * tail) * stride, m_length - 2 * tail,
                         stride) &&
             ok;
        m_tailBlockSize = tail;
        // Fewer pieces than half the blocks of a tail block, so that a helper
        // thread has most of the tail block to take them before the calling
        // thread does (one a block, see HelpTailRun).
        m_tail.PlanSumPieces(std::max(1, tail / m_head.GetBlockSize() / 2 - 2));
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
    m_middlePieceCount = other.m_middlePieceCount;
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
    OpenTailRun();
    FinishTailRun();
    m_tail.Clear();
    std::fill(m_tailWorkOutput.begin(), m_tailWorkOutput.end(), 0.0f);
    m_tailPiecesRunHere = 0;
}

void TwoStageFFTConvolver::ClearBuffers()
{
    m_head.Clear();
    m_middle.Clear();
    m_tail.Clear();
    m_middleInput.assign(m_middleBlockSize, 0.0f);
    m_middleWorkInput.assign(m_middleBlockSize, 0.0f);
    m_middleWorkOutput.assign(m_middleBlockSize, 0.0f);
    m_middleOutput.assign(m_middleBlockSize, 0.0f);
    m_middleRunOpen = false;
    m_middlePiecesDone = 0;
    m_tailInput.assign(m_tailBlockSize, 0.0f);
    m_tailWorkInput.assign(m_tailBlockSize, 0.0f);
    m_tailWorkOutput.assign(m_tailBlockSize, 0.0f);
    m_tailOutput.assign(m_tailBlockSize, 0.0f);
    m_position = 0;
    // Nothing to claim until the next run opens.
    m_sumPiecesLeft.store(0);
    m_piecesLeft.store(0);
    m_chainState.store(kOutputTaken);
    m_tailRunOpen = false;
    m_tailStartPending = false;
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

void TwoStageFFTConvolver::WaitForBackgroundProcessing()
{
    FinishTailRun();
}

void TwoStageFFTConvolver::DoBackgroundProcessing()
{
    while (RunTailPiece())
    {
    }
}

void TwoStageFFTConvolver::OpenTailRun()
{
    const int sumPieces = m_tail.GetSumPieceCount();
    m_piecesLeft.store(2 + sumPieces, std::memory_order_relaxed);
    // Releasing, the claims last: a thread that claims a piece sees the
    // input block, the history the last run left and the count above.
    m_sumPiecesLeft.store(sumPieces, std::memory_order_release);
    m_chainState.store(kSpectrumFree, std::memory_order_release);
    m_tailRunOpen = true;
}

bool TwoStageFFTConvolver::RunTailPiece()
{
    int state = m_chainState.load(std::memory_order_acquire);
    if (state == kSpectrumFree && m_chainState.compare_exchange_strong(state, kSpectrumRunning))
    {
        m_tail.ProcessBlockSpectrum(m_tailWorkInput.data());
        m_chainState.store(kOutputFree, std::memory_order_release);
        FinishTailPiece();
        return true;
    }
    if (state == kOutputFree && m_chainState.compare_exchange_strong(state, kOutputTaken))
    {
        m_tail.ProcessBlockOutput(m_tailWorkOutput.data());
        FinishTailPiece();
        return true;
    }
    const int left = m_sumPiecesLeft.fetch_sub(1, std::memory_order_acq_rel);
    if (left > 0)
    {
        m_tail.ProcessBlockSumPiece(left - 1);
        FinishTailPiece();
        return true;
    }
    return false;
}

void TwoStageFFTConvolver::FinishTailPiece()
{
    if (m_piecesLeft.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_piecesLeft.notify_all();
}

int TwoStageFFTConvolver::GetUnclaimedTailPieces() const
{
    const int state = m_chainState.load(std::memory_order_relaxed);
    const int chain = state == kSpectrumFree ? 2 : (state == kOutputTaken ? 0 : 1);
    return chain + std::max(0, m_sumPiecesLeft.load(std::memory_order_relaxed));
}

void TwoStageFFTConvolver::FinishTailRun()
{
    m_tailStartPending = false;
    if (!m_tailRunOpen)
        return;
    while (RunTailPiece())
        ++m_tailPiecesRunHere;
    // What is left runs on other threads: each ends its piece without waiting for anything.
    for (int left = m_piecesLeft.load(std::memory_order_acquire); left != 0;
         left = m_piecesLeft.load(std::memory_order_acquire))
        m_piecesLeft.wait(left, std::memory_order_acquire);
    m_tail.EndBlock();
    m_tailRunOpen = false;
}

void TwoStageFFTConvolver::HelpTailRun()
{
    // The blocks still to come before the boundary (at least one, the block
    // that reaches it); the pieces beyond their count run now.
    const int head = m_head.GetBlockSize();
    const int blocksLeft = (m_tailBlockSize - m_position + head - 1) / head;
    while (GetUnclaimedTailPieces() >= blocksLeft && RunTailPiece())
        ++m_tailPiecesRunHere;
}

void TwoStageFFTConvolver::Process(const float* input, float* output, int count)
{
    const int middle = m_middleBlockSize;
    const int tail = m_tailBlockSize;
    if (middle == 0 && tail == 0)
    {
        m_head.Process(input, output, count);
        return;
    }
    const int period = tail > 0 ? tail : middle;
    while (count > 0)
    {
        const int middlePosition = middle > 0 ? m_position % middle : 0;
        const int n = std::min({count, period - m_position, middle > 0 ? middle - middlePosition : count});
        // The later stages keep their input before the head writes the output (which may be the input).
        if (middle > 0)
            std::copy(input, input + n, m_middleInput.data() + middlePosition);
        if (tail > 0)
            std::copy(input, input + n, m_tailInput.data() + m_position);

        m_head.Process(input, output, n);
        if (middle > 0)
        {
            const float* middleOut = m_middleOutput.data() + middlePosition;
            for (int i = 0; i < n; ++i)
                output[i] += middleOut[i];
        }
        if (tail > 0)
        {
            const float* tailOut = m_tailOutput.data() + m_position;
            for (int i = 0; i < n; ++i)
                output[i] += tailOut[i];
        }

        m_position += n;
        input += n;
        output += n;
        count -= n;

        if (middle > 0)
        {
            if (m_position % middle == 0)
                StartMiddleBlock();
            else
                RunMiddlePiecesDue(m_position % middle);
        }
        if (tail > 0 && m_position == tail)
        {
            // The work started one tail block ago made the output of the coming
            // tail block: the tail of the response starts two tail blocks in.
            WaitForBackgroundProcessing();
            m_tailOutput.swap(m_tailWorkOutput);
            m_tailInput.swap(m_tailWorkInput);
            m_position = 0;
            OpenTailRun();
            m_tailStartPending = true;
        }
        else if (tail == 0 && m_position == middle)
        {
            m_position = 0;
        }
    }
    // The hand-over waits for a call that ends past the boundary: the block
    // that reaches a boundary has finished the last run, and waking a pool
    // thread costs the calling thread about as much again.
    if (m_tailStartPending && m_position != 0)
    {
        m_tailStartPending = false;
        StartBackgroundProcessing();
    }
    if (tail > 0 && m_tailRunOpen && !m_tailStartPending)
        HelpTailRun();
}

void TwoStageFFTConvolver::RunMiddlePiece(int piece)
{
    const int sumPieces = m_middlePieceCount - 2;
    if (piece == 0)
        m_middle.ProcessBlockSpectrum(m_middleWorkInput.data());
    else if (piece <= sumPieces)
        m_middle.ProcessBlockSumPiece(piece - 1);
    else
        m_middle.ProcessBlockOutput(m_middleWorkOutput.data());
}

void TwoStageFFTConvolver::RunMiddlePiecesDue(int position)
{
    if (!m_middleRunOpen)
        return;
    // The share of the pieces that the part of the block played so far is
    // due: with calls of a head block, the first call runs the spectrum and
    // half the sum, the second the rest and the output.
    const int due = static_cast<int>(
        (static_cast<long long>(m_middlePieceCount) * position + m_middleBlockSize - 1) / m_middleBlockSize);
    while (m_middlePiecesDone < due)
        RunMiddlePiece(m_middlePiecesDone++);
}

void TwoStageFFTConvolver::StartMiddleBlock()
{
    if (m_middleRunOpen)
    {
        RunMiddlePiecesDue(m_middleBlockSize);
        m_middle.EndBlock();
    }
    // The run on the block before made the output of the coming middle block:
    // the middle part of the response starts two middle blocks in.
    m_middleOutput.swap(m_middleWorkOutput);
    m_middleInput.swap(m_middleWorkInput);
    m_middlePiecesDone = 0;
    m_middleRunOpen = true;
}

} // namespace Orvel::Audio::DSP::fftconvolver
