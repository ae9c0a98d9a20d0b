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
// to twice the tail block in one of a middle block, fed whole blocks at its
// block boundaries, and the rest (the tail stage) in one of the tail block,
// fed a whole tail block at each tail-block boundary and computed between two
// boundaries, possibly on another thread: the start hook hands a completed
// input block over, the wait hook must return once that work is done. The
// base hooks run the tail work at once, inline.
//
// Set-up allocates and plans (never on the audio thread); Process, Clear and
// the tail work allocate nothing.

#include "dsp/convolution/RealFFT.h"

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
    audiofft::TAlignedVector<float> m_spectrumRe;
    audiofft::TAlignedVector<float> m_spectrumIm;
    audiofft::TAlignedVector<float> m_productRe;
    audiofft::TAlignedVector<float> m_productIm;
    // The previous block, then the block being filled (zero beyond m_filled).
    audiofft::TAlignedVector<float> m_window;
    audiofft::TAlignedVector<float> m_result;
    int m_filled = 0;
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
    // The tail stage's work on the input block handed over by the last start hook.
    void DoBackgroundProcessing();

    int GetLength() const { return m_length; }
    bool HasTailStage() const { return m_tailBlockSize > 0; }
    int GetHeadBlockSize() const { return m_head.GetBlockSize(); }
    int GetMiddleBlockSize() const { return m_middleBlockSize; }
    int GetTailBlockSize() const { return m_tailBlockSize; }

protected:
    // Called at each tail-block boundary after the wait hook, once the new
    // tail input block is stored: runs DoBackgroundProcessing now.
    virtual void StartBackgroundProcessing();
    // Called at each tail-block boundary before the tail output is taken and
    // by Clear: must return once the work handed over by the start hook is
    // done. Nothing here, since the start hook did the work.
    virtual void WaitForBackgroundProcessing();

private:
    void ClearBuffers();
    // Runs the tail stage once on silence at set-up, then zeroes its history.
    void WarmTailStage();

    int m_length = 0;
    FFTConvolver m_head;

    // Middle stage: responses beyond the head, up to twice the tail block.
    FFTConvolver m_middle;
    int m_middleBlockSize = 0;
    audiofft::TAlignedVector<float> m_middleInput;
    audiofft::TAlignedVector<float> m_middleOutput;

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
};

} // namespace Orvel::Audio::DSP::fftconvolver
