#pragma once

// The spectrum of one signal: K overlapped, Hann-windowed frames of N samples
// (frame k starts k N / K samples after frame 0), a real FFT per completed
// frame, a power per frequency bin smoothed with attack and release
// ballistics, and two level tables in dB over equally spaced frequencies from
// 0: the instant spectrum and a maximum that falls by a set number of dB per
// sample. Levels below the absolute or the relative threshold show the floor.
//
// All frames read one ring of the last N input samples (skipped silence held
// as zeros): a frame that completes is the ring's content, windowed into the
// transform's own input buffer at that moment. So a sample is stored once
// whatever K, and one transform buffer serves every frame.
//
// One analyser is used by one thread at a time (the spectrum analyser's job);
// its tables are copied out for publication.

#include "dsp/convolution/RealFFT.h"
#include "dsp/tables/LUTFunction.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Orvel::Audio::DSP
{

template <class T>
class TFFTAnalyzer
{
public:
    using CTableFunction = Math::CDoubleSplineLUTFunction;

    // One frame: its write index, samples since it started (negative:
    // samples still to skip before it starts); it completes at N.
    struct CFFTLocalData
    {
        int index = 0;
    };

    TFFTAnalyzer() = default;

    // Sizes the frames, the transform and the tables for `frameCount` frames
    // of `fftSize` (a power of two) samples at `sampleRate`, with tables up to
    // `maxFrequency` Hz; attack and release are in samples (0: immediate).
    void Configure(double sampleRate, int fftSize, int attackSamples, int releaseSamples, int frameCount,
                   double maxFrequency);
    // Thresholds and decay as read from the settings: a power below which a
    // bin shows the floor, a fraction (0 .. 1) of the range between the floor
    // and the loudest bin, and dB per sample by which the maximum falls. Marks
    // the analyser as configured; true when any of them changed.
    bool SetThresholds(double absThresholdPower, double relThreshold, double peakDecayPerSample);

    // Feeds n samples, `stride` apart.
    void PushSamples(const float* samples, int n, int stride);
    void PushSample(float x) { PushSamples(&x, 1, 1); }
    // n samples of silence: every started frame advances writing zeros, and
    // no transform happens.
    void AdvanceSilence(std::int64_t n);
    // Rebuilds the tables from the powers when anything new arrived; true then.
    bool ComputeCurves();
    // Clears the powers and restarts the frames at the phase.
    void Reset();
    void CopyInstantToMax();

    // Start offset of the frames as a fraction of N (0 .. 1), applied by the next Reset.
    void SetPhase(double phase) { m_phase = phase; }
    double GetPhase() const { return m_phase; }
    void SetFloorLevelDb(double floorDb) { m_floorLevelDb = floorDb; }
    double GetFloorLevelDb() const { return m_floorLevelDb; }

    int GetFFTSize() const { return m_fftSize; }
    int GetFrameCount() const { return static_cast<int>(m_frames.size()); }
    const std::vector<CFFTLocalData>& GetFrames() const { return m_frames; }
    double GetReleaseSamples() const { return m_releaseSamples; }
    double GetPeakDecayPerSample() const { return m_peakDecayPerSample; }
    float GetAttackCoefficient() const { return m_attackCoef; }
    float GetReleaseCoefficient() const { return m_releaseCoef; }
    const CTableFunction& GetInstantCurve() const { return m_instant; }
    const CTableFunction& GetMaxCurve() const { return m_max; }
    const std::vector<float>& GetPower() const { return m_power; }

private:
    // Appends n samples, `stride` apart, to the ring (only the last N count).
    void WriteRing(const float* samples, int n, int stride);
    void CompleteFrame(CFFTLocalData& frame);
    int GetTableCount() const { return m_instant.GetTable().GetCount(); }

    double m_phase = 0.0;
    std::vector<float> m_power;
    // The largest power (NaNs left out), 0 when there is none above 0; kept
    // by every change of the powers.
    float m_peakPower = 0.0f;
    CTableFunction m_instant;
    CTableFunction m_max;
    int m_fftSize = 0;
    std::vector<CFFTLocalData> m_frames;
    // The last N samples; the oldest (where the next one goes) at m_ringStart.
    std::vector<float> m_ring;
    int m_ringStart = 0;
    // Shared with every analyser of the same size; never changed once made.
    std::shared_ptr<const std::vector<T>> m_window;
    T m_windowNorm = T(0);
    audiofft::TRealFFT<T> m_fft;
    float m_attackCoef = 0.0f;
    float m_releaseCoef = 0.0f;
    double m_releaseSamples = 0.0;
    double m_floorLevelDb = -120.0;
    double m_absThresholdPower = 0.0;
    double m_relThreshold = 0.0;
    double m_peakDecayPerSample = 0.0;
    std::int64_t m_samplesSinceCurves = 0;
    bool m_newData = false;
    bool m_configured = false;
};

extern template class TFFTAnalyzer<double>;

// n itself when it is a power of two; otherwise the nearer of the powers of
// two around it, judged against the mid-point (b + b/2) / 2 of the one above.
int RoundToNearestPowerOfTwo(int n);

} // namespace Orvel::Audio::DSP
