/*
 * Checks what a sender states against the constants of the header; nothing is stored between
 * calls, so they may come in any order. DescribeBlockOutOfBounds answers with a refusal text or an
 * empty string, while delays, offsets, ratios and names are pulled into range and used. The two
 * frame functions turn a message's type and length into a size bound and a time budget.
 */
#include "audioio/network/NetworkLimits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace Orvel::Audio::Network
{

namespace
{

template <class... Values>
std::string Format(const char* format, Values... values)
{
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

std::string DescribeBlockOutOfBounds(std::int64_t channels, std::int64_t frames, double rate,
                                     double serverRate)
{
    if (channels < 0 || channels > kMaxNetworkChannels)
        return Format("a block of %lld channels (at most %d are taken)", static_cast<long long>(channels),
                      kMaxNetworkChannels);
    if (frames < 0 || frames > kMaxNetworkBlockFrames)
        return Format("a block of %lld frames (at most %d are taken)", static_cast<long long>(frames),
                      kMaxNetworkBlockFrames);
    // Written as a negation so that NaN is refused too: `rate <= 0.0` would be false for it.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return Format("a sample rate of %g Hz", rate);
    if (!(serverRate > 0.0))
        return {};
    const double lowest = serverRate / kMaxResampleRatio;
    const double highest = serverRate * kMaxResampleRatio;
    if (rate < lowest || rate > highest)
        return Format("a sample rate of %g Hz (%g to %g Hz are taken here)", rate, lowest, highest);
    // Kept as a double until compared, so no large quotient overflows an int. 131072 frames from
    // 44100 to 96000 Hz become 285327, above the bound of 262144.
    const double resampled = std::ceil(static_cast<double>(frames) * serverRate / rate);
    if (resampled > kMaxResampledBlockFrames)
        return Format("a block of %lld frames at %g Hz (%.0f frames at %g Hz; at most %d are taken)",
                      static_cast<long long>(frames), rate, resampled, serverRate, kMaxResampledBlockFrames);
    return {};
}

double BoundStatedDelay(double ms)
{
    return std::isnan(ms) ? 0.0 : std::clamp(ms, 0.0, kMaxStatedDelayMs);
}

double BoundClockOffset(double ms)
{
    return std::isnan(ms) ? 0.0 : std::clamp(ms, -kMaxStatedDelayMs, kMaxStatedDelayMs);
}

int FrameDeadlineMs(std::int64_t length)
{
    // Multiplying first keeps parts of a second: 4 MiB adds 500 ms. The cap below leaves room to
    // add the floor without overflow.
    const std::int64_t proportional = std::max<std::int64_t>(length, 0) * 1000 / kMinFrameBytesPerSecond;
    return kFrameDeadlineFloorMs + static_cast<int>(std::min<std::int64_t>(proportional, INT_MAX / 2));
}

std::int64_t MaxFramePayloadOf(const std::string& type)
{
    return type == "Stream" ? kMaxFramedPayload : kMaxControlFramePayload;
}

double ClampResampleRatio(double ratio)
{
    return std::clamp(ratio, 1.0 / kMaxResampleRatio, kMaxResampleRatio);
}

std::string BoundNetworkName(const std::string& name)
{
    if (name.size() <= kMaxNetworkNameBytes)
        return name;
    // Index 255 is the first byte dropped. If a three-byte character starts at 254, byte 255 is a
    // continuation, so the cut moves back to 254.
    std::size_t length = kMaxNetworkNameBytes;
    // Back off over continuation bytes (10xxxxxx) to the start of the character cut.
    const auto continuation = [&](std::size_t i)
    { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
    while (length > 0 && continuation(length))
        --length;
    return name.substr(0, length);
}

} // namespace Orvel::Audio::Network
