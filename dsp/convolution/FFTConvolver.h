#pragma once

// Partitioned FFT convolution with no added latency.
//
// FFTConvolver splits an impulse response into equal partitions of one block
// (uniformly partitioned overlap-save) and keeps the spectra of the past input
// blocks in a frequency-domain delay line. Each call transforms the block being
// filled (zero-padded), so every output sample is ready in the call that
// brings its input sample; the contribution of the older blocks is summed once
// per block, when a block completes.
//
// TwoStageFFTConvolver keeps the per-call cost low for long responses: the
// head of the response runs in an FFTConvolver of the head block, the part up
// to twice the tail block either in the head as well (tail blocks of up to
// sixteen head blocks) or from four head blocks on in one of a middle block
// (two head blocks), fed a whole middle block at each of its boundaries and
// computed in pieces over the calls of the next middle block, so that every
// call does about the same work, and the rest (the tail stage) in one of the
// tail block, fed a whole tail block at each tail-block boundary and computed
// between two boundaries, possibly on other threads. The tail work of a block is split in
// pieces that any thread claims atomically (DoBackgroundProcessing runs those
// it can claim): the start hook hands a completed input block over at the end
// of the first call that ends past its boundary (not in the boundary block,
// which finishes the previous run), the wait hook finishes the
// work at the next boundary, running the pieces nobody
// claimed and waiting for those in progress. The base start hook runs every
// piece at once, inline. Between boundaries, the calling thread runs a piece
// in each block only when fewer blocks than unclaimed pieces remain before
// the boundary, so that a helper thread that comes late costs a block a piece
// rather than the boundary block the whole tail.
//
// Set-up allocates and plans (never on the audio thread); Process, Clear and
// the tail work allocate nothing.

#include "dsp/convolution/RealFFT.h"

#include <atomic>
#include <vector>

namespace Orvel::Audio::DSP::fftconvolver
{

class FFTConvolver
{
public:
    FFTConvolver() = default;
    virtual ~FFTConvolver() = default;
    FFTConvolver(const FFTConvolver&) = default;
    FFTConvolver& operator=(const FFTConvolver&) = default;

    // Partitions `length` samples read `stride` apart from `ir` (stride < 1
    // counts as 1) into blocks of blockSize rounded up to a power of two.
    // Discards any previous set-up and clears the history. A length of 0, a
    // null response or a block size below 1 leave no partitions (false for
    // the latter two); then the output is silence.
    bool Init(int blockSize, const float* ir, int length, int stride = 1);
    // Convolves `count` samples (any count); `input` and `output` may be the same buffer.
    void Process(const float* input, float* output, int count);
    // Zeroes the input history; the partitions stay.
    void Clear();
    // Drops the partitions.
    void Reset();

    // The block size after rounding; 0 without partitions.
    int GetBlockSize() const { return m_blockSize; }
    int GetPartitionCount() const { return m_partitionCount; }

    // Whole blocks in pieces, for work that several threads share (the tail
    // stage); a convolver is driven either this way or through Process, and
    // Clear starts either afresh. A block's work is the spectrum piece, then
    // the output piece (which needs the spectrum piece done), and the sum
    // pieces, which need neither and fill disjoint bins of the sum of the
    // older blocks that the next block's spectrum piece takes: all may run
    // at once on different threads. EndBlock, once every piece is done and
    // before the next block's first one, moves on to the next block.
    //
    // Splits the sum into at most maxPieces pieces of similar size (none
    // below three partitions, as one piece's work is worth less than the
    // spectrum's transform); returns the count. Allocates: set-up only.
    int PlanSumPieces(int maxPieces);
    int GetSumPieceCount() const { return static_cast<int>(m_sumPieceBins.size()) - 1; }
    // Takes a block of GetBlockSize() samples, transforms it and multiplies
    // it and the previous block's spectrum by the first two partitions.
    void ProcessBlockSpectrum(const float* input);
    // The block's GetBlockSize() output samples.
    void ProcessBlockOutput(float* output);
    // Piece `piece` of the next block's sum over the blocks older than the previous one.
    void ProcessBlockSumPiece(int piece);
    void EndBlock();

private:
    // Sum of the older blocks' contributions to the block now being filled.
    void SumHistory();

    int m_blockSize = 0;
    int m_binCount = 0;
    int m_partitionCount = 0;
    audiofft::TRealFFT<float> m_fft;

    // Spectra of the partitions (scaled by 1 / FFT size), partition after partition.
    audiofft::TAlignedVector<float> m_partitionsRe;
    audiofft::TAlignedVector<float> m_partitionsIm;
    // Spectra of the last completed input windows, a ring; m_current is the
    // slot of the window being filled.
    audiofft::TAlignedVector<float> m_historyRe;
    audiofft::TAlignedVector<float> m_historyIm;
    int m_current = 0;
    audiofft::TAlignedVector<float> m_sumRe;
    audiofft::TAlignedVector<float> m_sumIm;
    audiofft::TAlignedVector<float> m_productRe;
    audiofft::TAlignedVector<float> m_productIm;
    // The previous block, then the block being filled (zero beyond m_filled).
    audiofft::TAlignedVector<float> m_window;
    audiofft::TAlignedVector<float> m_result;
    int m_filled = 0;

    // Whole-block pieces: the sums of the blocks older than the previous one,
    // for this block (m_blockSum) and the next; the first bin of each sum
    // piece, then the bin count.
    audiofft::TAlignedVector<float> m_blockSumRe[2];
    audiofft::TAlignedVector<float> m_blockSumIm[2];
    int m_blockSum = 0;
    std::vector<int> m_sumPieceBins{0};
};

class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver() = default;
    // Derived classes stop their tail work before this runs.
    virtual ~TwoStageFFTConvolver() = default;
    TwoStageFFTConvolver(const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator=(const TwoStageFFTConvolver&) = delete;

    // The head block is used as given (the head convolver rounds it up to a
    // power of two); the tail block is rounded up to a power of two and to at
    // least the head block. Responses longer than twice the tail block get a
    // tail stage. The length is stored (GetLength) even when it makes no
    // partitions. Same failures as FFTConvolver::Init.
    bool Init(int headBlockSize, int tailBlockSize, const float* ir, int length, int stride = 1);
    // This convolver takes the other's partitions, block sizes and length,
    // with cleared history. Allocates.
    void CopySetup(const TwoStageFFTConvolver& other);
    // Convolves `count` samples with no added latency; `input` and `output` may be the same buffer.
    void Process(const float* input, float* output, int count);
    // Waits for tail work in progress, then zeroes the input and output history.
    void Clear();
    // Runs the pieces of the tail work handed over by the last start hook
    // that can be claimed now; any thread.
    void DoBackgroundProcessing();

    int GetLength() const { return m_length; }
    bool HasTailStage() const { return m_tailBlockSize > 0; }
    int GetHeadBlockSize() const { return m_head.GetBlockSize(); }
    int GetMiddleBlockSize() const { return m_middleBlockSize; }
    int GetTailBlockSize() const { return m_tailBlockSize; }
    // Pieces of tail work the calling thread ran itself (between boundaries
    // and when finishing at one), since set-up; for diagnostics.
    int GetTailPiecesRunHere() const { return m_tailPiecesRunHere; }

protected:
    // Called once per tail block, at the end of the first call that ends
    // past a boundary, when the new tail input block is stored and its
    // pieces are open: runs DoBackgroundProcessing now.
    virtual void StartBackgroundProcessing();
    // Called at each tail-block boundary before the tail output is taken and
    // by Clear: returns once the work handed over by the start hook is done,
    // running here the pieces not yet claimed.
    virtual void WaitForBackgroundProcessing();

private:
    void ClearBuffers();
    // Runs the tail stage once on silence at set-up, then zeroes its history.
    void WarmTailStage();
    // Opens the pieces of the tail work on the stored input block.
    void OpenTailRun();
    // Claims and runs one piece; false when none can be claimed now (none
    // left, or only the output piece while another thread runs the spectrum piece).
    bool RunTailPiece();
    int GetUnclaimedTailPieces() const;
    // Runs the unclaimed pieces, waits for those in progress and ends the block.
    void FinishTailRun();
    // Between boundaries: the pieces that must not wait for the next blocks.
    void HelpTailRun();
    void FinishTailPiece();
    // The middle stage: at a boundary, the last run finished and the next
    // opened on the block just gathered; in between, the pieces (spectrum,
    // sum pieces, output) that `position` samples into the block are due.
    void StartMiddleBlock();
    void RunMiddlePiecesDue(int position);
    void RunMiddlePiece(int piece);

    int m_length = 0;
    FFTConvolver m_head;

    // Middle stage: responses beyond two middle blocks, up to twice the tail
    // block. Input gathered, input and output of the run in progress, and
    // the output being played; the pieces of a run and those done.
    FFTConvolver m_middle;
    int m_middleBlockSize = 0;
    audiofft::TAlignedVector<float> m_middleInput;
    audiofft::TAlignedVector<float> m_middleWorkInput;
    audiofft::TAlignedVector<float> m_middleWorkOutput;
    audiofft::TAlignedVector<float> m_middleOutput;
    int m_middlePieceCount = 0;
    int m_middlePiecesDone = 0;
    bool m_middleRunOpen = false;

    // Tail stage: input gathered by the audio side, input and output of the
    // work in progress, and the output being played.
    FFTConvolver m_tail;
    int m_tailBlockSize = 0;
    audiofft::TAlignedVector<float> m_tailInput;
    audiofft::TAlignedVector<float> m_tailWorkInput;
    audiofft::TAlignedVector<float> m_tailWorkOutput;
    audiofft::TAlignedVector<float> m_tailOutput;

    // Samples since the last boundary of the tail block (of the middle block without a tail).
    int m_position = 0;

    // The open tail run's claims: the spectrum and output pieces' state
    // (one variable, so that a claim seen late cannot take the output piece
    // of a later run before its spectrum piece is done), the sum pieces not
    // yet claimed (negative when over-asked) and the pieces not yet done.
    enum EChainState
    {
        kSpectrumFree,
        kSpectrumRunning,
        kOutputFree,
        kOutputTaken
    };
    std::atomic<int> m_chainState{kOutputTaken};
    std::atomic<int> m_sumPiecesLeft{0};
    std::atomic<int> m_piecesLeft{0};
    // Audio side only: whether a run is open (started and not yet finished).
    bool m_tailRunOpen = false;
    // A run is open but not yet handed to the start hook.
    bool m_tailStartPending = false;
    int m_tailPiecesRunHere = 0;
};

} // namespace Orvel::Audio::DSP::fftconvolver
