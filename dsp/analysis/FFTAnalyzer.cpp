#include "dsp/analysis/FFTAnalyzer.h"

#include "dsp/runtime/CpuFeatures.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

namespace Orvel::Audio::DSP
{

namespace
{

constexpr double kLn10 = 2.302585092994046;

// The one-pole factor that brings a distance down by 10^-2 over `samples`.
// The smoothing steps once per new spectrum, that is once per hop of input.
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

[[gnu::always_inline]] inline std::int32_t BitsOf(float x)
{
    return std::bit_cast<std::int32_t>(x);
}

// 10 log10(p) of a float power (0 read as the smallest normal float), within 1e-4 dB, at a fraction of the
// library logarithm's cost (it runs once per bin and update, on vectors): the binary exponent from the bits,
// and ln of the mantissa m in [1, 2) as 2 atanh((m - 1) / (m + 1)).
[[gnu::always_inline]] inline float PowerToDecibels(std::int32_t raw)
{
    constexpr float kDbPerOctave = 3.01029995664f; // 10 log10(2)
    constexpr float kDbPerNeper = 4.34294481903f;  // 10 log10(e)
    const std::int32_t smallest = BitsOf(std::numeric_limits<float>::min());
    const std::int32_t bits = raw > smallest ? raw : smallest;
    const auto exponent = static_cast<float>((bits >> 23) - 127);
    const float m = std::bit_cast<float>((bits & 0x7FFFFF) | 0x3F800000);
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float ln =
        t * (2.0f + t2 * (2.0f / 3.0f + t2 * (2.0f / 5.0f + t2 * (2.0f / 7.0f + t2 * (2.0f / 9.0f)))));
    return exponent * kDbPerOctave + ln * kDbPerNeper;
}

// The smallest float at or above `threshold`: a float power reaches the threshold exactly when it reaches
// this one.
std::int32_t ReachedBits(double threshold)
{
    auto reached = static_cast<float>(threshold);
    if (static_cast<double>(reached) < threshold)
        reached = std::nextafter(reached, std::numeric_limits<float>::infinity());
    return BitsOf(reached);
}

// The loops over every sample or bin of a transform. Each is compiled for
// the baseline processor and, chosen at run time, with AVX2 (without FMA, so
// both give the same bits).

// out[j] = frame sample j times window[j], the frame being the ring read from `start`.
template <class T>
[[gnu::always_inline]] inline void WindowBody(const float* __restrict ring, int start,
                                              const T* __restrict window, T* __restrict out, int size)
{
    const int older = size - start;
    for (int j = 0; j < older; ++j)
        out[j] = static_cast<T>(ring[start + j]) * window[j];
    for (int j = older; j < size; ++j)
        out[j] = static_cast<T>(ring[j - older]) * window[j];
}

// The smoothed power e moved towards p by (1 - c) of the distance, c of the attack when rising, of the
// release when falling; a float whose exponent bits are all zero (a subnormal) is stored as 0.
template <class T>
[[gnu::always_inline]] inline float Smooth(float e, T p, T rise, T fall)
{
    const auto next = static_cast<float>(e + (p - e) * (p >= e ? rise : fall));
    return std::fabs(next) < std::numeric_limits<float>::min() ? 0.0f : next;
}

// The larger of a peak and a power as bit patterns, NaNs left out.
[[gnu::always_inline]] inline std::int32_t Peak(std::int32_t peak, float p)
{
    const std::int32_t raw = BitsOf(p);
    const std::int32_t bits = raw <= kInfinityBits ? raw : 0;
    return bits > peak ? bits : peak;
}

// Smooths powers [0, bins) of the bins (N/2 + 1 interleaved pairs) scaled by
// `scale`; the peak of the new powers as a bit pattern.
template <class T>
[[gnu::always_inline]] inline std::int32_t SmoothBody(const T* __restrict bin, float* __restrict power,
                                                      int size, int bins, T scale, T rise, T fall)
{
    std::int32_t peak = 0;
    const int inner = std::min(bins, size / 2);
    if (bins > 0)
    {
        power[0] = Smooth(power[0], bin[0] * bin[0] * scale, rise, fall);
        peak = Peak(peak, power[0]);
    }
    for (int k = 1; k < inner; ++k)
    {
        const T re = bin[2 * k];
        const T im = bin[2 * k + 1];
        const float next = Smooth(power[k], (re * re + im * im) * scale, rise, fall);
        power[k] = next;
        peak = Peak(peak, next);
    }
    if (bins > size / 2)
    {
        power[size / 2] = Smooth(power[size / 2], bin[size] * bin[size] * scale, rise, fall);
        peak = Peak(peak, power[size / 2]);
    }
    return peak;
}

// Per bin: the level (the floor below the threshold, powers compared
// through their bit patterns: never negative, a NaN's above infinity's), the
// instant point and the maximum falling by `decay`.
[[gnu::always_inline]] inline void LevelsBody(const float* __restrict power, double* __restrict instant,
                                              double* __restrict maxima, int count, std::int32_t reachedBits,
                                              std::int64_t floorBits, double decay)
{
    for (int i = 0; i < count; ++i)
    {
        const std::int32_t bits = BitsOf(power[i]);
        const std::int64_t shown =
            -static_cast<std::int64_t>((bits >= reachedBits) & (bits <= kInfinityBits));
        const auto decibels = std::bit_cast<std::int64_t>(static_cast<double>(PowerToDecibels(bits)));
        const double level = std::bit_cast<double>((decibels & shown) | (floorBits & ~shown));
        instant[i] = level;
        maxima[i] = std::max(level, maxima[i] - decay);
    }
}

template <class T>
struct TBinKernels
{
    void (*window)(const float*, int, const T*, T*, int);
    std::int32_t (*smooth)(const T*, float*, int, int, T, T, T);
    void (*levels)(const float*, double*, double*, int, std::int32_t, std::int64_t, double);
};

template <class T>
void WindowPlain(const float* ring, int start, const T* window, T* out, int size)
{
    WindowBody(ring, start, window, out, size);
}

template <class T>
std::int32_t SmoothPlain(const T* bin, float* power, int size, int bins, T scale, T rise, T fall)
{
    return SmoothBody(bin, power, size, bins, scale, rise, fall);
}

void LevelsPlain(const float* power, double* instant, double* maxima, int count, std::int32_t reachedBits,
                 std::int64_t floorBits, double decay)
{
    LevelsBody(power, instant, maxima, count, reachedBits, floorBits, decay);
}

#if defined(__x86_64__) && defined(__GNUC__)
template <class T>
__attribute__((target("avx2"))) void WindowAvx2(const float* ring, int start, const T* window, T* out,
                                                int size)
{
    WindowBody(ring, start, window, out, size);
}

template <class T>
__attribute__((target("avx2"))) std::int32_t SmoothAvx2(const T* bin, float* power, int size, int bins,
                                                        T scale, T rise, T fall)
{
    return SmoothBody(bin, power, size, bins, scale, rise, fall);
}

__attribute__((target("avx2"))) void LevelsAvx2(const float* power, double* instant, double* maxima,
                                                int count, std::int32_t reachedBits, std::int64_t floorBits,
                                                double decay)
{
    LevelsBody(power, instant, maxima, count, reachedBits, floorBits, decay);
}
#endif

template <class T>
const TBinKernels<T>& BinKernels()
{
    static const TBinKernels<T> kernels = []
    {
#if defined(__x86_64__) && defined(__GNUC__)
        if (ProcessorHasAvx2())
            return TBinKernels<T>{&WindowAvx2<T>, &SmoothAvx2<T>, &LevelsAvx2};
#endif
        return TBinKernels<T>{&WindowPlain<T>, &SmoothPlain<T>, &LevelsPlain};
    }();
    return kernels;
}

// The symmetric Hann window of n points, one per size and precision for
// every analyser: analysers of several channels then read one window, which
// stays in the cache between their transforms.
template <class T>
std::shared_ptr<const std::vector<T>> SharedHannWindow(int n)
{
    static std::mutex lock;
    static std::map<int, std::weak_ptr<const std::vector<T>>> windows;
    const std::lock_guard<std::mutex> guard(lock);
    std::weak_ptr<const std::vector<T>>& slot = windows[n];
    if (auto window = slot.lock())
        return window;
    auto window = std::make_shared<std::vector<T>>(static_cast<std::size_t>(n));
    const double step = 2.0 * std::numbers::pi / (n - 1);
    for (int j = 0; j < n; ++j)
        (*window)[static_cast<std::size_t>(j)] = static_cast<T>(0.5 - 0.5 * std::cos(j * step));
    slot = window;
    return window;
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
            m_frames[static_cast<std::size_t>(k)].index = -(k * fftSize / frameCount);
        m_ring.assign(static_cast<std::size_t>(fftSize), 0.0f);
        m_ringStart = 0;
        m_fft.Init(fftSize);
        m_fftSize = fftSize;
        if (sizeChanged)
        {
            m_window = SharedHannWindow<T>(fftSize);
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
        m_peakPower = 0.0f;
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
    int done = 0;
    while (done < n)
    {
        // The stretch up to the next frame completion, so that completions
        // update the powers in the order in which the frames fill.
        int run = n - done;
        for (const CFFTLocalData& frame : m_frames)
            run = std::min(run, size - frame.index);
        WriteRing(samples + static_cast<std::ptrdiff_t>(done) * stride, run, stride);
        for (CFFTLocalData& frame : m_frames)
        {
            frame.index += run;
            if (frame.index == size)
                CompleteFrame(frame);
        }
        done += run;
    }
}

template <class T>
void TFFTAnalyzer<T>::WriteRing(const float* samples, int n, int stride)
{
    const int size = m_fftSize;
    if (n > size)
    {
        // Only the last N samples stay; the ring turns as if the others had passed.
        const int skipped = n - size;
        samples += static_cast<std::ptrdiff_t>(skipped) * stride;
        m_ringStart = static_cast<int>((static_cast<std::int64_t>(m_ringStart) + skipped) % size);
        n = size;
    }
    float* ring = m_ring.data();
    while (n > 0)
    {
        const int run = std::min(n, size - m_ringStart);
        float* out = ring + m_ringStart;
        if (stride == 1)
            std::copy(samples, samples + run, out);
        else
            for (int k = 0; k < run; ++k)
                out[k] = samples[static_cast<std::ptrdiff_t>(k) * stride];
        samples += static_cast<std::ptrdiff_t>(run) * stride;
        m_ringStart = m_ringStart + run == size ? 0 : m_ringStart + run;
        n -= run;
    }
}

template <class T>
void TFFTAnalyzer<T>::CompleteFrame(CFFTLocalData& frame)
{
    frame.index = 0;
    m_newData = true;
    const int size = m_fftSize;
    // A size that the transform could not take (not a power of two) leaves the powers as they are.
    T* input = m_fft.GetForwardInput();
    if (input == nullptr)
        return;
    const TBinKernels<T>& kernels = BinKernels<T>();
    // The frame is the ring read from its oldest sample, windowed on the way into the transform.
    kernels.window(m_ring.data(), m_ringStart, m_window->data(), input, size);
    // Bin k's real and imaginary parts at 2k and 2k + 1, k = 0 .. N/2.
    const T* bin = m_fft.ForwardInterleaved();
    // Every bin that holds a power is rewritten (the others stay 0), so the
    // peak of this update is the peak of the powers.
    const std::int32_t peak =
        kernels.smooth(bin, m_power.data(), size, std::min(size / 2 + 1, GetTableCount()),
                       T(4) / (m_windowNorm * m_windowNorm), T(1) - m_attackCoef, T(1) - m_releaseCoef);
    m_peakPower = std::bit_cast<float>(peak);
}

template <class T>
void TFFTAnalyzer<T>::AdvanceSilence(std::int64_t n)
{
    if (n < 1 || m_fftSize < 2)
        return;
    m_samplesSinceCurves += n;
    const std::int64_t size = m_fftSize;
    // The silence enters the ring as zeros (the last N of them at most); no frame completes during it.
    const std::int64_t zeros = std::min(n, size);
    m_ringStart = static_cast<int>((m_ringStart + (n - zeros)) % size);
    for (std::int64_t left = zeros; left > 0;)
    {
        const std::int64_t run = std::min(left, size - m_ringStart);
        std::fill_n(m_ring.begin() + m_ringStart, run, 0.0f);
        m_ringStart = static_cast<int>((m_ringStart + run) % size);
        left -= run;
    }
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
        // A started frame wraps without a transform.
        if (left > 0)
            index = (index + left) % size;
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
        const double peakDb =
            10.0 * std::log10(std::max<double>(static_cast<float>(floorPower), m_peakPower));
        const double relative = std::pow(10.0, (floor + m_relThreshold * (peakDb - floor)) / 10.0);
        threshold = std::max(threshold, relative);
    }
    const double decay = static_cast<double>(m_samplesSinceCurves) * m_peakDecayPerSample;
    // A zero power is taken as the smallest normal float, which never reaches the threshold.
    constexpr float kSmallest = std::numeric_limits<float>::min();
    const std::int32_t reachedBits =
        ReachedBits(std::max<double>(threshold, std::nextafter(kSmallest, 1.0f)));
    const auto floorBits = std::bit_cast<std::int64_t>(floor);
    // One pass writing straight into the tables.
    m_instant.GetTable().RewriteValues(
        [&](double* instant, int)
        {
            m_max.GetTable().RewriteValues(
                [&](double* maxima, int) {
                    BinKernels<T>().levels(m_power.data(), instant, maxima, count, reachedBits, floorBits,
                                           decay);
                });
        });
    m_samplesSinceCurves = 0;
    return true;
}

template <class T>
void TFFTAnalyzer<T>::Reset()
{
    std::fill(m_power.begin(), m_power.end(), 0.0f);
    m_peakPower = 0.0f;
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
