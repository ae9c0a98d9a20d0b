#pragma once

// Convolves each channel with an impulse response (input custom property 0)
// with no added latency, typically a loudspeaker cabinet or a room.
//
// Preparing a response (resampling for "IR Shift", normalisation, gain, crop,
// reverse, fades, dry/wet mix, partitioning) never happens on the audio thread:
// a job on the background pool prepares it and publishes one convolver per
// channel. The audio thread swaps a published set in at the start of a block
// and crossfades from the previous set over "IR Crossfade" ms; the first set
// after Init or Reset, and every set while the crossfade is 0.01 ms or less,
// switches at once. Long responses run their tail stage on the DSP pool, and
// with blocks of 512 frames or more channels are convolved in parallel there,
// the audio thread taking over any job that no pool thread has started.
//
// The audio thread neither allocates nor frees: dropped convolvers go onto the
// helper's deferred-release list (room reserved at Init) and the job frees
// them. Offline (the flag of Init, then of each block) every hand-over to the
// job is waited for, so a render uses a new response in the very block that
// set it.
//
// Without a response, or with one that has no audio data, every channel passes
// its input unchanged; a mono response serves every channel, and channels
// beyond a response's channel count pass through.

#include "core/base/Command.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/Dirty.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/convolution/ImpulseResponse.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FilterBackgroundHelper.h"
#include "math/functions/ConstantFunction.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Orvel::System
{
class IWaitablePoolWorkerTask;
}

namespace Orvel::DataModel::Objects
{
class IDynamicPropertyValue;
}

namespace Orvel::Audio::DSP::fftconvolver
{
class TwoStageFFTConvolver;
}

namespace Orvel::Audio::DSP::Filters
{

// Convolves `count` samples of `input` into `output` with `convolver`; an
// empty input convolves silence; without a convolver the input is copied.
void ConvolveStream(const IAudioStream& input, IAudioStream& output,
                    fftconvolver::TwoStageFFTConvolver* convolver, int count);

// One channel's convolution, run by a task of the DSP pool or inline.
class CConvolverProcessCommand : public virtual Core::ICommand
{
public:
    void Execute() override;

    const IAudioStream* input = nullptr;
    IAudioStream* output = nullptr;
    fftconvolver::TwoStageFFTConvolver* convolver = nullptr;
    std::int32_t sampleCount = 0;
};

class CConvolver : public CBaseCoreDSPFilter
{
public:
    // Input parameters, in order.
    enum EParam
    {
        kMix,
        kShift,
        kNormalize,
        kGain,
        kReverse,
        kStart,
        kLength,
        kFadeIn,
        kFadeInRate,
        kFadeOut,
        kFadeOutRate,
        kCrossfade,
        kParamCount
    };

    explicit CConvolver(int channels);
    // The settings and output values; no convolvers and a fresh background
    // job until the copy's Init.
    CConvolver(const CConvolver& other);
    CConvolver& operator=(const CConvolver&) = delete;
    // Stops the preparation job first.
    ~CConvolver() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    // The longest response length among the convolvers in use.
    std::int32_t GetTailSize() const override;
    // "IR Length" (s) and "IR Max Value" of the last preparation, read together
    // under the results lock (held briefly by the job); true when either changed.
    bool UpdateOutputParams() override;
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return m_outputValues;
    }
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }
    // Takes the spectrum and waveform published by the job; true when they were taken.
    bool UpdateOutputObjects() override;

    void OnInit(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

    // Hands IR-relevant changes to the job (true when anything was posted) and
    // takes the crossfade time in any case.
    bool ApplyInputs(const IConstFilterProperties& inputs);
    // False, leaving `settings` alone, unless the record holds changes. The
    // response is read only when the record's slot holds one (hasResponse).
    static bool ReadIRSettings(const IConstFilterProperties& inputs, bool hasResponse, CIRSettings& settings,
                               const DataModel::Objects::IDynamicPropertyValue*& response);
    // The preparation job (the helper's worker runs it).
    void PrepareImpulseResponse();

    // For tests and diagnostics: the crossfade step per sample (0: switch at
    // once) and whether a crossfade is running.
    float GetCrossfadeIncrement() const { return m_crossfadeIncrement; }
    bool IsCrossfading() const { return m_crossfadePosition != 1.0f; }

private:
    using CChannelConvolvers = std::vector<fftconvolver::TwoStageFFTConvolver*>;

    void DeleteConvolvers(CChannelConvolvers& set);
    void DeleteTasks();
    void TriggerWorker();
    // Stores the flag here and in the helper's pending block.
    void StoreOfflineFlag(bool offline);
    // Runs the commands [0, count): pool tasks for those with a convolver.
    void RunCommands(int count);

    Core::TCommand<CConvolver> m_prepareCommand{this, &CConvolver::PrepareImpulseResponse};
    CFilterBackgroundHelper m_helper;
    double m_preparedSampleRate = 0.0;
    std::int32_t m_blockSize = 0;
    CChannelConvolvers m_pending;
    std::uint64_t m_generation = 0;
    // The last preparation's length (s, at the rate it was prepared for) and
    // peak; written by the job and read by UpdateOutputParams under the results lock.
    double m_preparedLength = 0.0;
    double m_preparedMaximum = 0.0;
    CProcessInfo m_processInfo;

    CChannelConvolvers m_sets[2];
    int m_current = 0;
    float m_crossfadePosition = 1.0f;
    float m_crossfadeIncrement = 0.0f;
    std::uint64_t m_takenGeneration = 0;
    CDynamicAudioStreams m_workBuffers;
    std::vector<CConvolverProcessCommand> m_commands;
    std::vector<System::IWaitablePoolWorkerTask*> m_tasks;
    std::vector<bool> m_triggered;
    bool m_processed = false;
    bool m_offline = false;
    // Set once a response has been posted to the job.
    std::atomic<bool> m_responsePosted{false};

    CDynamicParamsValues m_outputValues{2};
    mutable CDirtyFlags m_curvesChanged;
    Math::CConstantFunction m_waveform{0.0};
    Math::CConstantFunction m_spectrum{1.0};
    // The spectrum's magnitude table (owned; null: the constant 1), and the
    // one the job published and no output update has taken yet.
    Math::IFunction* m_spectrumCurve = nullptr;
    Math::IFunction* m_pendingSpectrum = nullptr;
    // The same for the waveform (null: the constant 0).
    Math::IFunction* m_waveformCurve = nullptr;
    Math::IFunction* m_pendingWaveform = nullptr;
    bool m_spectrumPublished = false;
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{2};
};

} // namespace Orvel::Audio::DSP::Filters
