#pragma once

// Measuring tones in double-precision signals. Test tones are coherent: a
// whole number of cycles fits the analysed window, so that a discrete Fourier
// transform of the window puts each tone, and each alias it produces, in one
// bin without leakage and no window function is needed.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Orvel::Tests
{

// A frequency of `bin` cycles per `window` samples.
inline double BinFrequency(int bin, int window)
{
    return static_cast<double>(bin) / static_cast<double>(window);
}

inline std::vector<double> SineSignal(double cyclesPerSample, int samples, double amplitude = 1.0)
{
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n)
        out[static_cast<std::size_t>(n)] = amplitude * std::sin(2.0 * std::numbers::pi * cyclesPerSample * n);
    return out;
}

// Amplitude of the tone of `bin` cycles in the `window` samples from `start`.
inline double BinAmplitude(const std::vector<double>& signal, std::size_t start, int window, int bin)
{
    std::complex<double> sum = 0.0;
    for (int n = 0; n < window; ++n)
    {
        // The phase is reduced to one cycle before the sine, which keeps the
        // reference accurate for long windows.
        const long long turns = static_cast<long long>(bin) * n % window;
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(turns) / window;
        sum += signal[start + static_cast<std::size_t>(n)] * std::polar(1.0, -phase);
    }
    const double scale = bin == 0 || 2 * bin == window ? 1.0 : 2.0;
    return scale * std::abs(sum) / window;
}

// Amplitudes of bins 0 to window / 2 (a direct transform; windows are small).
inline std::vector<double> Spectrum(const std::vector<double>& signal, std::size_t start, int window)
{
    std::vector<double> out(static_cast<std::size_t>(window / 2 + 1));
    for (int bin = 0; bin <= window / 2; ++bin)
        out[static_cast<std::size_t>(bin)] = BinAmplitude(signal, start, window, bin);
    return out;
}

inline double ToDecibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace Orvel::Tests
