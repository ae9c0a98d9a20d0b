#pragma once

// What tells each program's presets from the other's. A preset holds the state by
// position (a block per kind of input object, with its count and values p0, p1, ...),
// so a file of the other program would set this program's parameters from the other's
// values. Every preset a program writes carries its mark on the root element; presets
// written before the mark hold only the blocks' counts, which differ between the two.
// The shared-mime-info package (programs/orvel-preset.xml) gives file managers the same
// marks and counts.

namespace Orvel::Audio::Plugin
{

struct SPresetProgram
{
    // Written as program="..." on the root element of every preset the program saves,
    // and read back to tell its own: never to change, whatever the program is called
    // later (every preset written so far carries it).
    const char* mark;
    // The counts of the blocks "inputParams", "privInputParams" and "inputStrings" in
    // the program's presets (a block with no entries is not written).
    int inputParams;
    int privateInputParams;
    int inputStrings;
};

inline constexpr SPresetProgram kGritboxPresets = {"Gritbox", 10, 0, 0};
inline constexpr SPresetProgram kTidewellPresets = {"Tidewell", 14, 1, 1};
// Every program's, for naming the program of a file that is not the reader's own.
inline constexpr const SPresetProgram* kPresetPrograms[] = {&kGritboxPresets, &kTidewellPresets};

} // namespace Orvel::Audio::Plugin
