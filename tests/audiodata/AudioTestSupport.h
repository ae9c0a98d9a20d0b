#pragma once

// Fixtures of the audio tests: a temporary folder, sound files written with
// libsndfile at test time, test tones and a single-frequency level meter.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace Orvel::Audio::Testing
{

namespace fs = std::filesystem;

class CTempFolder
{
public:
    CTempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "orvel-audio-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

// Interleaved frames: channel c holds a sine of frequencies[c] Hz at `amplitude`.
inline std::vector<float> MakeTones(const std::vector<double>& frequencies, double sampleRate, int frames,
                                    double amplitude = 0.5)
{
    const std::size_t channels = frequencies.size();
    std::vector<float> samples(channels * static_cast<std::size_t>(frames));
    for (int k = 0; k < frames; ++k)
        for (std::size_t c = 0; c < channels; ++c)
            samples[static_cast<std::size_t>(k) * channels + c] = static_cast<float>(
                amplitude * std::sin(2.0 * std::numbers::pi * frequencies[c] * k / sampleRate));
    return samples;
}

// Writes interleaved float frames with libsndfile in `format`; false on failure.
inline bool WriteSoundFile(const std::string& path, int format, int channels, int sampleRate,
                           const std::vector<float>& interleaved)
{
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t frames =
        static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const bool ok = sf_writef_float(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

inline std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Amplitude of the `frequency` component of n samples (stride apart), by
// correlation with a sine and a cosine over the whole span.
inline double ToneLevel(const float* samples, int n, int stride, double frequency, double sampleRate)
{
    double s = 0.0;
    double c = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const double phase = 2.0 * std::numbers::pi * frequency * k / sampleRate;
        s += samples[static_cast<std::ptrdiff_t>(k) * stride] * std::sin(phase);
        c += samples[static_cast<std::ptrdiff_t>(k) * stride] * std::cos(phase);
    }
    return 2.0 * std::sqrt(s * s + c * c) / n;
}

} // namespace Orvel::Audio::Testing
