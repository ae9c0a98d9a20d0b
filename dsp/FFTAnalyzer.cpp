#include "dsp/FFTAnalyzer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace Orvel::Audio::DSP
{

namespace
{

constexpr double kLn10 = 2.302585092994046;

// The one-pole factor that brings a distance down by 10^-2 over `samples`,
// applied once per spectrum update (every N / K samples).
float UpdateCoefficient(int fftSize, int frameCount, int samples)
{
    if (samples == 0)
        return 0.0f;
    return static_cast<float>(std::exp(-2.0 * fftSize * kLn10 / (static_cast<double>(frameCount) * samples)));
}

// Powers are never negative, so their bit patterns, read as integers, order
// them as the floats do (a NaN pattern lies above infinity's); the loops
// below compare them as integers, which the compiler turns into vector code
// where float comparisons would stay branches.
constexpr std::int32_t kInfinityBits = 0x7F800000;

std::int32_t BitsOf(float x)
{
    return std::bit_cast<std::int32_t>(x);
}

// 10 log10(p) of `count` float powers (0 read as the smallest normal float), within 1e-4 dB, at a
// fraction of the library logarithm's cost (it runs once per bin and update,
// on vectors): the binary exponent from the bits, and ln of the mantissa m in
// [1, 2) as 2 atanh((m - 1) / (m + 1)).
void PowersToDecibels(const float* __restrict power, float* __restrict decibels, int count)
{
    constexpr float kDbPerOctave = 3.01029995664f; // 10 log10(2)
    constexpr float kDbPerNeper = 4.34294481903f;  // 10 log10(e)
    const std::int32_t smallest = BitsOf(std::numeric_limits<float>::min());
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t raw = BitsOf(power[i]);
        const std::int32_t bits = raw > smallest ? raw : smallest;
        const auto exponent = static_cast<float>((bits >> 23) - 127);
        const float m = std::bit_cast<float>((bits & 0x7FFFFF) | 0x3F800000);
        const float t = (m - 1.0f) / (m + 1.0f);
        const float t2 = t * t;
        const float ln =
            t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
        decibels[i] = exponent * kDbPerOctave + ln * kDbPerNeper;
    }
}

// The largest power (NaNs left out), 0 when there is none above 0.
float PeakPower(const float* power, int count)
{
    std::int32_t peak = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t raw = BitsOf(power[i]);
        const std::int32_t bits = raw <= kInfinityBits ? raw : 0;
        peak = bits > peak ? bits : peak;
    }
    return std::bit_cast<float>(peak);
}

// levels[i] = the level of power i when the power reaches `threshold`, else `floor`.
void SelectLevels(const float* __restrict power, const float* __restrict decibels, double* __restrict levels,
                  int count, double threshold, double floor)
{
    // The smallest float at or above the threshold: a float power reaches the
    // threshold exactly when it reaches this one.
    auto reached = static_cast<float>(threshold);
    if (static_cast<double>(reached) < threshold)
        reached = std::nextafter(reached, std::numeric_limits<float>::infinity());
    const std::int32_t reachedBits = BitsOf(reached);
    const auto floorBits = std::bit_cast<std::int64_t>(floor);
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t bits = BitsOf(power[i]);
        const std::int64_t shown =
            -static_cast<std::int64_t>((bits >= reachedBits) & (bits <= kInfinityBits));
        const auto level = std::bit_cast<std::int64_t>(static_cast<double>(decibels[i]));
        levels[i] = std::bit_cast<double>((level & shown) | (floorBits & ~shown));
    }
}

} // namespace

int RoundToNearestPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    if ((n & (n - 1)) == 0)
        return n;
    long long above = 1;
    while (above <= n)
        above <<= 1;
    const long long chosen = n > (above + above / 2) / 2 ? above : above / 2;
    return static_cast<int>(std::min<long long>(chosen, 1 << 30));
}

template <class T>
void TFFTAnalyzer<T>::Configure(double sampleRate, int fftSize, int attackSamples, int releaseSamples,
                                int frameCount, double maxFrequency)
{
    frameCount = std::max(frameCount, 1);
    const bool sizeChanged = fftSize != m_fftSize;
    if (sizeChanged || frameCount != GetFrameCount())
    {
        m_frames.assign(static_cast<std::size_t>(frameCount), CFFTLocalData());
        for (int k = 0; k < frameCount; ++k)
        {
            CFFTLocalData& frame = m_frames[static_cast<std::size_t>(k)];
            frame.buffer.assign(static_cast<std::size_t>(fftSize), T(0));
            frame.index = -(k * fftSize / frameCount);
        }
        m_fft.Init(fftSize);
        m_fftSize = fftSize;
        if (sizeChanged)
        {
            m_window.resize(static_cast<std::size_t>(fftSize));
            const double step = 2.0 * std::numbers::pi / (fftSize - 1);
            for (int j = 0; j < fftSize; ++j)
                m_window[static_cast<std::size_t>(j)] = static_cast<T>(0.5 - 0.5 * std::cos(j * step));
            m_windowNorm = static_cast<T>(fftSize);
        }
    }

    const int count = static_cast<int>(fftSize * maxFrequency / sampleRate + 0.5) + 1;
    if (count != GetTableCount())
    {
        for (CTableFunction* table : {&m_instant, &m_max})
        {
            auto& points = table->GetTable();
            points.SetCount(count);
            points.SetMin(0.0);
            points.SetMax(sampleRate * count / (fftSize - 1));
            for (int i = 0; i < count; ++i)
                points.SetValue(i, m_floorLevelDb);
        }
        m_power.assign(static_cast<std::size_t>(count), 0.0f);
        m_newData = true;
    }

    m_releaseSamples = releaseSamples;
    m_releaseCoef = UpdateCoefficient(fftSize, frameCount, releaseSamples);
    m_attackCoef = UpdateCoefficient(fftSize, frameCount, attackSamples);

    if (sizeChanged)
    {
        Reset();
        CopyInstantToMax();
    }
}

template <class T>
bool TFFTAnalyzer<T>::SetThresholds(double absThresholdPower, double relThreshold, double peakDecayPerSample)
{
    const bool changed = !m_configured || absThresholdPower != m_absThresholdPower ||
                         relThreshold != m_relThreshold || peakDecayPerSample != m_peakDecayPerSample;
    m_absThresholdPower = absThresholdPower;
    m_relThreshold = relThreshold;
    m_peakDecayPerSample = peakDecayPerSample;
    m_configured = true;
    m_newData = m_newData || changed;
    return changed;
}

template <class T>
void TFFTAnalyzer<T>::PushSamples(const float* samples, int n, int stride)
{
    const int size = m_fftSize;
    if (size < 2 || n < 1)
        return;
    m_samplesSinceCurves += n;
    const T* window = m_window.data();
    int done = 0;
    while (done < n)
    {
        // The stretch up to the next frame completion, so that completions
        // update the powers in the order in which the frames fill.
        int run = n - done;
        for (const CFFTLocalData& frame : m_frames)
            run = std::min(run, frame.index >= 0 ? size - frame.index : size - frame.index);
        for (CFFTLocalData& frame : m_frames)
        {
            int k = 0;
            if (frame.index < 0)
            {
                k = std::min(run, -frame.index);
                frame.index += k;
            }
            T* buffer = frame.buffer.data();
            int index = frame.index;
            const float* x = samples + static_cast<std::ptrdiff_t>(done + k) * stride;
            for (; k < run; ++k, ++index, x += stride)
                buffer[index] = static_cast<T>(*x) * window[index];
            frame.index = index;
            if (index == size)
                CompleteFrame(frame);
        }
        done += run;
    }
}

template <class T>
void TFFTAnalyzer<T>::CompleteFrame(CFFTLocalData& frame)
{
    frame.index = 0;
    m_newData = true;
    T* data = frame.buffer.data();
    m_fft.ForwardPacked(data);
    const int size = m_fftSize;
    const int bins = std::min(size / 2 + 1, GetTableCount());
    const T scale = T(4) / (m_windowNorm * m_windowNorm);
    float* power = m_power.data();
    // The smoothed power moves by (1 - c) of the distance: c of the attack when rising, of the release when
    // falling.
    const T rise = T(1) - m_attackCoef;
    const T fall = T(1) - m_releaseCoef;
    // A float whose exponent bits are all zero (a subnormal) is stored as 0.
    const auto smooth = [=](float e, T p)
    {
        const auto next = static_cast<float>(e + (p - e) * (p >= e ? rise : fall));
        return std::fabs(next) < std::numeric_limits<float>::min() ? 0.0f : next;
    };
    if (bins > 0)
        power[0] = smooth(power[0], data[0] * data[0] * scale);
    const int inner = std::min(bins, size / 2);
    for (int k = 1; k < inner; ++k)
    {
        const T re = data[2 * k];
        const T im = data[2 * k + 1];
        power[k] = smooth(power[k], (re * re + im * im) * scale);
    }
    if (bins > size / 2)
        power[size / 2] = smooth(power[size / 2], data[1] * data[1] * scale);
}

template <class T>
void TFFTAnalyzer<T>::AdvanceSilence(std::int64_t n)
{
    if (n < 1 || m_fftSize < 2)
        return;
    m_samplesSinceCurves += n;
    const std::int64_t size = m_fftSize;
    for (CFFTLocalData& frame : m_frames)
    {
        std::int64_t index = frame.index;
        std::int64_t left = n;
        if (index < 0)
        {
            const std::int64_t skipped = std::min(left, -index);
            index += skipped;
            left -= skipped;
        }
        if (left > 0)
        {
            // Zeros from the index to the end of the frame, at most; the index wraps without a transform.
            const std::int64_t zeros = std::min(left, size - index);
            std::fill(frame.buffer.begin() + index, frame.buffer.begin() + index + zeros, T(0));
            if (left >= size - index)
                std::fill(frame.buffer.begin(), frame.buffer.begin() + std::min(left - zeros, size), T(0));
            index = (index + left) % size;
        }
        frame.index = static_cast<int>(index);
    }
}

template <class T>
bool TFFTAnalyzer<T>::ComputeCurves()
{
    if (!m_newData)
        return false;
    m_newData = false;
    const double floor = m_floorLevelDb;
    const double floorPower = std::pow(10.0, floor / 10.0);
    double threshold = floorPower;
    const int count = GetTableCount();
    if (m_configured)
    {
        threshold = std::max(threshold, m_absThresholdPower);
        const float peak = PeakPower(m_power.data(), count);
        const double peakDb = 10.0 * std::log10(std::max<double>(static_cast<float>(floorPower), peak));
        const double relative = std::pow(10.0, (floor + m_relThreshold * (peakDb - floor)) / 10.0);
        threshold = std::max(threshold, relative);
    }
    const double decay = static_cast<double>(m_samplesSinceCurves) * m_peakDecayPerSample;
    m_levels.resize(static_cast<std::size_t>(count));
    double* levels = m_levels.data();
    const float* power = m_power.data();
    // A zero power is taken as the smallest normal float, which never reaches the threshold.
    constexpr float kSmallest = std::numeric_limits<float>::min();
    const double reached = std::max<double>(threshold, std::nextafter(kSmallest, 1.0f));
    m_decibels.resize(static_cast<std::size_t>(count));
    PowersToDecibels(power, m_decibels.data(), count);
    SelectLevels(power, m_decibels.data(), levels, count, reached, floor);
    m_instant.GetTable().SetValues(levels, count);
    auto& maximum = m_max.GetTable();
    const double* maxima = maximum.GetValues();
    for (int i = 0; i < count; ++i)
        levels[i] = std::max(levels[i], maxima[i] - decay);
    maximum.SetValues(levels, count);
    m_samplesSinceCurves = 0;
    return true;
}

template <class T>
void TFFTAnalyzer<T>::Reset()
{
    std::fill(m_power.begin(), m_power.end(), 0.0f);
    const int size = m_fftSize;
    const int frames = GetFrameCount();
    const int start = static_cast<int>(size * m_phase);
    for (int k = 0; k < frames; ++k)
        m_frames[static_cast<std::size_t>(k)].index = -start - k * size / frames;
    m_samplesSinceCurves = 0;
    m_newData = true;
}

template <class T>
void TFFTAnalyzer<T>::CopyInstantToMax()
{
    const auto& instant = m_instant.GetTable();
    m_max.GetTable().SetValues(instant.GetValues(), instant.GetCount());
}

template class TFFTAnalyzer<double>;

} // namespace Orvel::Audio::DSP
