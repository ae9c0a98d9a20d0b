#pragma once

// The layout of a ".vstpreset" file: a 48-byte header ("VST3", format version,
// the class identifier as 32 hex digits, the offset of the chunk list), the
// chunks, then the chunk list ("List", entry count, and per entry the chunk's
// four-letter ID, offset and size). All numbers are little-endian.

#include <cstdint>

namespace Orvel::Platform::VST3::PresetLayout
{

inline constexpr char kHeaderID[4] = {'V', 'S', 'T', '3'};
inline constexpr int32_t kFormatVersion = 1;
inline constexpr int kClassIDSize = 32;
// Offsets in the header.
inline constexpr int kVersionOffset = 4;
inline constexpr int kClassIDOffset = 8;
inline constexpr int kListOffsetOffset = 40;
inline constexpr int kHeaderSize = 48;

inline constexpr char kListID[4] = {'L', 'i', 's', 't'};
inline constexpr int kListHeaderSize = 8; // ID and int32 entry count
inline constexpr int kListEntrySize = 20; // ID, int64 offset, int64 size

// Chunk IDs.
inline constexpr char kComponentState[4] = {'C', 'o', 'm', 'p'};
inline constexpr char kControllerState[4] = {'C', 'o', 'n', 't'};
inline constexpr char kProgramData[4] = {'P', 'r', 'o', 'g'};
inline constexpr char kMetaInfo[4] = {'I', 'n', 'f', 'o'};

} // namespace Orvel::Platform::VST3::PresetLayout
