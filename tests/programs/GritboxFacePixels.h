#pragma once

// Gritbox's level meters read by their pixels: the lit share of each bar, as the dB it
// shows between the floor and the top.

#include "tests/programs/ProgramProcessFixture.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Orvel::Tests
{

// The meters' colours: the unlit track, the three lit zones and the peak-hold line.
constexpr std::uint32_t kMeterUnlit = 0x0A0A0A;
constexpr std::uint32_t kMeterLit[] = {0x3CC850, 0xE8C838, 0xE84830};
constexpr std::uint32_t kMeterHold = 0xFAF5EB;
constexpr double kMeterFloorDb = -60.0;

inline bool IsLit(std::uint32_t pixel)
{
    return std::find(std::begin(kMeterLit), std::end(kMeterLit), pixel) != std::end(kMeterLit) ||
           pixel == kMeterHold;
}

// The meters' bars, left to right, as the dB each one shows: the columns that hold
// only meter colours over a bar's height, read in the middle of each bar.
inline std::vector<double> ReadMeters(const SScreenshot& shot)
{
    std::vector<double> levels;
    int runStart = -1;
    auto barAt = [&](int x, int& lit, int& total)
    {
        lit = total = 0;
        for (int y = 0; y < shot.height; ++y)
        {
            const std::uint32_t pixel = shot.At(x, y);
            if (pixel == kMeterUnlit || IsLit(pixel))
                ++total;
            if (IsLit(pixel))
                ++lit;
        }
        return total >= 100;
    };
    for (int x = 0; x <= shot.width; ++x)
    {
        int lit = 0, total = 0;
        const bool bar = x < shot.width && barAt(x, lit, total);
        if (bar && runStart < 0)
            runStart = x;
        if (!bar && runStart >= 0)
        {
            barAt((runStart + x - 1) / 2, lit, total);
            levels.push_back(kMeterFloorDb * (1.0 - double(lit) / double(total)));
            runStart = -1;
        }
    }
    return levels;
}

} // namespace Orvel::Tests
