#pragma once

// Measures the peak level of each input channel and publishes four output
// parameters per channel, in dB: "Peak" (attack, hold and release
// ballistics), "Peak Hold" (a slower indicator that holds for "Meter Hold" and
// then falls by "Hold Reset Speed" dB per second), "Peak Max" (the highest
// "Peak" level since the last "Max Peak Reset" change) and "Clipped" (a sample
// above 1.0 since the last "Clip Reset" change). With more than one channel
// the names carry the channel number: "Peak(1)", "Peak Hold(1)", ...
// "Clipped(2)". No audio outputs.
//
// Input parameters (ms unless stated): 0 "Attack" (0..1000, 0), 1 "Hold"
// (0..500, 0), 2 "Release" (0..3000, 400), 3 "Meter Hold" (0..3000, 1500),
// 4 "Hold Reset Speed" (dB/s, 0..60, 15), 5 "Clip Reset", 6 "Max Peak Reset"
// (two-state: every change, either way, clears that memory). Clip flags and
// maxima survive Reset and a new Init with the same channel count.
//
// Threads: up to three channels everything runs on the audio thread. With four
// or more, the audio thread only hands blocks and input changes to a job on
// the background pool, which measures and publishes whole snapshots; output
// updates read the latest snapshot under the helper's results lock. The tail
// (the time the display needs to fall from top to floor, at most 10 s) keeps
// silent blocks coming until the display has settled.

#include <vector>

#include "core/base/Command.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/dynamics/MultiChannelEnvelopeProc.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FilterBackgroundHelper.h"

namespace Orvel::Audio::DSP::Filters
{

struct CPeakMeterSettings
{
    // The largest number of input channels.
    std::int32_t channelCount = 2;
    // dB: lowest level shown; highest level of "Peak" and "Peak Hold"; highest of "Peak Max".
    double floor = -60.0;
    double top = 0.0;
    double maximumTop = 0.0;
    // True: the outputs are private output parameters.
    bool privateOutputs = true;
    // True: a block whose request field is 0 clears the followers instead of
    // being measured (the maxima and clip flags stay).
    bool measureOnRequest = true;
};

class CPeakMeter : public CBaseCoreDSPFilter
{
public:
    explicit CPeakMeter(const CPeakMeterSettings& settings = CPeakMeterSettings());
    // Copies the measurement; the copy has no background job until its next Init.
    CPeakMeter(const CPeakMeter& other);
    CPeakMeter& operator=(const CPeakMeter&) = delete;
    // Stops the background job first.
    ~CPeakMeter() override;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    void UpdateInputs(const IConstFilterProperties& inputs) override;
    const Core::IConstValueVector<double>& GetOutputParamsValues() const override;
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

    // True while the measurement runs on the background pool.
    bool HasBackgroundJob() const { return m_background.HasWorker(); }
    // The background task, for owners that wait for it (offline rendering, tests); null without one.
    System::IWaitablePoolWorkerTask* GetBackgroundTask() const { return m_background.GetWorker(); }

protected:
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    // Turns the current snapshot into the output values.
    bool UpdateOutputValues() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    struct SSnapshotEntry
    {
        double level = 0.0;
        double maximum = 0.0;
        double holdLevel = 0.0;
        bool clipped = false;
    };

    // Everything the measurement keeps; touched by the job only while one runs.
    struct SMeasurement
    {
        Algorithm::MultiChannelEnvelopeProc peak;
        Algorithm::MultiChannelEnvelopeProc hold;
        std::vector<double> maximum;
        // Two halves of one entry per channel; readers use the current half.
        std::vector<SSnapshotEntry> snapshot;
        int currentHalf = 0;
        bool clipResetMemory = false;
        bool maxResetMemory = false;
    };

    void ApplyInputs(const IConstFilterProperties& changes);
    void Measure(const IConstAudioStreams& inputs, int sampleCount);
    void WriteSnapshot(int half);
    void ClearFollowers();
    void BackgroundJob();

    CPeakMeterSettings m_settings;
    SMeasurement m_measurement;
    CDynamicParamsValues m_outputValues;
    CProcessInfo m_processInfo;
    CFilterBackgroundHelper m_background;
    Core::TCommand<CPeakMeter> m_job{this, &CPeakMeter::BackgroundJob};
};

} // namespace Orvel::Audio::DSP::Filters
