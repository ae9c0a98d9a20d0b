#pragma once

// Measures the power spectrum of its input channels and publishes it as
// curves of level (dB) against frequency (Hz): "Instant Spectrum" and "Max
// Spectrum" per analysed signal (the average of all channels when they are
// merged, else each channel, named "Instant Spectrum(1)", "Max Spectrum(1)",
// ...). No audio outputs.
//
// Input parameters: 0 "Precision" (1..10, 7: N = 2^(p + 4) at 44.1 kHz,
// scaled with the rate and rounded to a power of two), 1 "Speed" (0..200 %:
// overlapped frames), 2 "Attack" and 3 "Release" (ms, smoothing of each bin),
// 4 "Peak Reset" (dB/s by which the maximum falls), 5 "Abs Threshold" and
// 6 "Rel Threshold" (levels below them show -200 dB).
//
// Threads: the audio thread only copies samples to a job on the background
// pool and never waits for it; the job computes the transforms, the spectra
// and the tables and publishes them as shared curves, which the owner
// takes with UpdateOutputObjects. Curves that the outputs dropped go back to
// the job, which reuses their storage once no reader holds them and releases
// the others later. The tail (the time the display needs to fall to
// the floor) is computed by the job and read atomically by the others.

#include "core/base/Command.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/analysis/FFTAnalyzer.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FilterBackgroundHelper.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel::Math
{
class CFunctionMTRefCountProxy;
}

namespace Orvel::Audio::DSP::Filters
{

struct CSpectrumAnalyzerSettings
{
    // Input channels.
    int channels = 2;
    // Range of the "Instant Spectrum" x axis, Hz.
    double minFrequency = 20.0;
    double maxFrequency = 22000.0;
    // Lower end of both curves' y axis, dB.
    double floorDb = -120.0;
    // Analyse the average of all channels as one signal (unless there is one channel).
    bool mergeChannels = true;
    // Start of the first frame as a fraction of N (1 and above act as 1); negative: random.
    double framePhase = -1.0;
    // Analyse only blocks whose request field is not 0.
    bool analyseOnRequest = true;
};

// What the job derives from the input parameters.
struct CSpectrumAnalysisSettings
{
    int fftSize = 0;
    int attackSamples = 0;
    int releaseSamples = 0;
    int frameCount = 1;
    double peakDecay = 0.0;    // dB per sample
    double absThreshold = 0.0; // dB
    double relThreshold = 0.0; // 0 .. 1
};

// Publishes one output curve that a job replaces over and over. A new curve
// reuses the storage of a curve taken back when no reader holds that one any
// more, and is a fresh clone otherwise. Used by the job's thread only.
class CSpectrumCurveRecycler
{
public:
    using CTableFunction = TFFTAnalyzer<double>::CTableFunction;

    // A shared curve (owned by the caller) holding a copy of `table`.
    Math::CFunctionMTRefCountProxy* Publish(const CTableFunction& table);
    // Takes back a curve that Publish made (shown or not; null: nothing). It
    // is kept for the next Publish in place of the one kept before; a copy
    // that a reader still holds stays valid, since reuse waits until the
    // kept curve's last reader has given it back.
    void TakeBack(Math::CFunctionMTRefCountProxy* curve);
    // Releases the kept curve.
    void Clear() { m_spare.reset(); }

private:
    std::unique_ptr<Math::CFunctionMTRefCountProxy> m_spare;
};

class CSpectrumAnalyzer : public CBaseCoreDSPFilter
{
public:
    using CAnalyzer = TFFTAnalyzer<double>;

    enum EParam
    {
        kPrecision,
        kSpeed,
        kAttack,
        kRelease,
        kPeakReset,
        kAbsThreshold,
        kRelThreshold,
        kParamCount
    };

    explicit CSpectrumAnalyzer(const CSpectrumAnalyzerSettings& settings = CSpectrumAnalyzerSettings());
    // Settings and analysers are copied; the curves start empty and the copy
    // has no job until its Init.
    CSpectrumAnalyzer(const CSpectrumAnalyzer& other);
    CSpectrumAnalyzer& operator=(const CSpectrumAnalyzer&) = delete;
    // Stops the job first.
    ~CSpectrumAnalyzer() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    std::int32_t GetTailSize() const override { return m_tail.load(std::memory_order_relaxed); }
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }
    // Takes the curves the job published; true when any were taken.
    bool UpdateOutputObjects() override;

    // The parameters' effect at `sampleRate` (false, leaving `out` alone, at
    // rate 0). Parameters out of their ranges are taken at the nearest end.
    static bool ReadAnalysisSettings(const Core::IConstValueVector<double>& values, double sampleRate,
                                     CSpectrumAnalysisSettings& out);

    // The job (the helper's worker runs it).
    void AnalysisJob();

    // For owners that wait for the job (offline rendering, tests); null before Init.
    System::IWaitablePoolWorkerTask* GetBackgroundTask() const { return m_helper.GetWorker(); }
    // Samples handed to the job and not taken yet.
    int GetPendingSampleCount() { return m_helper.GetPendingSampleCount(); }
    // The analysers belong to the job while it runs: read them only when it is idle.
    const std::vector<CAnalyzer>& GetAnalyzers() const { return m_analyzers; }
    bool IsMerging() const { return m_mergeChannels; }
    // The curve that every output shows before it has data: -200 dB everywhere.
    static const Math::IFunction& GetEmptyCurve();

protected:
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void OnSilenceSkipped(int sampleCount) override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Applies the construction defaults (phase, floor) to analysers [first, end).
    void PrepareAnalyzers(std::size_t first);
    void DeletePendingCurves();
    // Job side: hands the curves the outputs dropped to the recyclers.
    void TakeBackDroppedCurves();
    // Publishes analyser i's new curves in place of its pending ones.
    void PublishCurves(std::size_t i);
    bool SetCurveValue(int index, const Math::IFunction* curve);

    CSpectrumAnalyzerSettings m_settings;
    bool m_mergeChannels = true;
    bool m_randomPhase = false;
    double m_phase = 0.0;
    float m_mergeScale = 1.0f;
    CProcessInfo m_processInfo;

    Core::TCommand<CSpectrumAnalyzer> m_job{this, &CSpectrumAnalyzer::AnalysisJob};
    CFilterBackgroundHelper m_helper;
    std::vector<CAnalyzer> m_analyzers;
    // Silence skipped on the audio thread since the job last took it.
    std::atomic<std::int64_t> m_skippedSilence{0};
    // Set while the job must re-read the settings whatever changed (a new rate or configuration).
    bool m_settingsStale = true;
    // The sample rate the job analyses at, set while the job is stopped.
    double m_analysisRate = 0.0;
    std::vector<float> m_mergeBuffer;

    // Published by the job, taken by UpdateOutputObjects, under the results lock.
    std::vector<Math::CFunctionMTRefCountProxy*> m_pendingInstant;
    std::vector<Math::CFunctionMTRefCountProxy*> m_pendingMax;
    bool m_curvesPublished = false;
    // Per output curve, the last curve that it dropped and the job has not
    // taken back yet; under the results lock.
    std::vector<const Math::IFunction*> m_dropped;
    // Job side: one recycler per output curve (2i instant, 2i + 1 max of
    // analyser i), and the curves taken from m_dropped.
    std::vector<CSpectrumCurveRecycler> m_recyclers;
    std::vector<const Math::IFunction*> m_takenBack;

    Core::TPointersValueVector<const Math::IFunction> m_curveValues;
    mutable CDirtyFlags m_curvesChanged;
    std::atomic<std::int32_t> m_tail{0};
};

} // namespace Orvel::Audio::DSP::Filters
