// Decoding 60 s of stereo 44.1 kHz audio and converting it to 48 kHz, beside
// sox and sndfile-resample (libsamplerate's own program) on the same file, at
// each conversion quality. The peers run as processes that write their output
// (sox to /dev/null, sndfile-resample to a temporary file), so their figures
// include a process start. Every figure is the best of several runs. A peer
// whose program is missing is skipped with the Debian package to install.
// Not run by CI.

#include "audiodata/AudioData.h"
#include "audiodata/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using Orvel::Audio::CAudioData;

constexpr int kRate = 44100;
constexpr int kTargetRate = 48000;
constexpr int kSeconds = 60;
constexpr int kRuns = 5;

// Stereo 16-bit WAV of tones and noise; false when it cannot be written.
bool WriteSource(const std::string& path)
{
    SF_INFO info = {};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> frames(2 * static_cast<std::size_t>(kRate) * kSeconds);
    std::uint32_t seed = 1;
    for (std::size_t k = 0; k < frames.size() / 2; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = 0.1f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
        frames[2 * k] = 0.4f * static_cast<float>(std::sin(0.0627 * static_cast<double>(k))) + noise;
        frames[2 * k + 1] = 0.4f * static_cast<float>(std::sin(0.1713 * static_cast<double>(k))) - noise;
    }
    const sf_count_t count = static_cast<sf_count_t>(frames.size() / 2);
    const bool ok = sf_writef_float(file, frames.data(), count) == count;
    return sf_close(file) == 0 && ok;
}

// Seconds of one load (decode, and conversion when targetRate > 0), best of kRuns; negative on failure.
double TimeLoad(const std::string& path, double targetRate, int quality)
{
    double best = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        const auto start = Clock::now();
        const std::unique_ptr<CAudioData> data(
            Orvel::Audio::LoadAudioFile(path.c_str(), targetRate, nullptr, quality));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (data == nullptr)
            return -1.0;
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// Seconds of a shell command, best of kRuns; negative when it fails.
double TimeCommand(const std::string& command)
{
    double best = -1.0;
    for (int run = 0; run < kRuns; ++run)
    {
        const auto start = Clock::now();
        if (std::system((command + " > /dev/null 2>&1").c_str()) != 0)
            return -1.0;
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = best < 0.0 ? seconds : std::min(best, seconds);
    }
    return best;
}

bool HasProgram(const char* name)
{
    return std::system((std::string("command -v ") + name + " > /dev/null 2>&1").c_str()) == 0;
}

void PrintRow(const char* what, double ours, double peer, const char* peerName)
{
    if (peer < 0.0)
        std::printf("%-28s %8.1f ms    %-26s missing\n", what, ours * 1e3, peerName);
    else
        std::printf("%-28s %8.1f ms    %-26s %8.1f ms   ratio %.2f\n", what, ours * 1e3, peerName, peer * 1e3,
                    ours / peer);
}

} // namespace

int main()
{
    const std::string base = "/tmp/orvel-audio-bench-" + std::to_string(::getpid());
    const std::string source = base + ".wav";
    const std::string output = base + "-out.wav";
    if (!WriteSource(source))
    {
        std::printf("cannot write %s\n", source.c_str());
        return 1;
    }
    const bool sox = HasProgram("sox");
    const bool resample = HasProgram("sndfile-resample");
    if (!sox)
        std::printf("sox not installed (Debian package sox): its column is empty\n");
    if (!resample)
        std::printf(
            "sndfile-resample not installed (Debian package samplerate-programs): its column is empty\n");

    std::printf("60 s stereo 16-bit WAV at 44.1 kHz, best of %d runs\n", kRuns);
    const double decode = TimeLoad(source, -1.0, 1);
    PrintRow("decode only", decode, sox ? TimeCommand("sox -q " + source + " -t f32 /dev/null") : -1.0,
             "sox (to float, no rate)");

    // libsamplerate's qualities beside the sox rate settings of like bandwidth,
    // and sndfile-resample with the same converter.
    struct SQuality
    {
        int quality;
        const char* label;
        const char* soxRate;
        int resampleConverter; // sndfile-resample -c: 0 best, 1 medium, 2 fastest
    };
    const SQuality qualities[] = {{0, "to 48 kHz, fastest sinc", "-l", 2},
                                  {1, "to 48 kHz, medium sinc", "-m", 1},
                                  {2, "to 48 kHz, best sinc", "-h", 0}};
    for (const SQuality& q : qualities)
    {
        const double ours = TimeLoad(source, kTargetRate, q.quality);
        const std::string soxCommand =
            "sox -q " + source + " -t f32 /dev/null rate " + q.soxRate + " " + std::to_string(kTargetRate);
        const std::string soxName = std::string("sox rate ") + q.soxRate;
        PrintRow(q.label, ours, sox ? TimeCommand(soxCommand) : -1.0, soxName.c_str());
        const std::string resampleCommand = "sndfile-resample -to " + std::to_string(kTargetRate) + " -c " +
                                            std::to_string(q.resampleConverter) + " " + source + " " + output;
        PrintRow("", ours, resample ? TimeCommand(resampleCommand) : -1.0, "sndfile-resample (same)");
    }
    std::remove(source.c_str());
    std::remove(output.c_str());
    return 0;
}
