#pragma once

// Shared by the graphics tests: small bitmaps and readings of their pixels.

#include "graphics/Bitmap.h"

#include <cstdint>

namespace Orvel::Graphics::Testing
{

// The 0xAARRGGBB word of a 32-bit bitmap with addressable pixels.
inline std::uint32_t Word(const IBitmap& bitmap, int x, int y)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    return static_cast<const std::uint32_t*>(
        bitmap.GetBits())[std::size_t(y) * std::size_t(size.width) + std::size_t(x)];
}

inline void SetWord(IBitmap& bitmap, int x, int y, std::uint32_t word)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    static_cast<std::uint32_t*>(bitmap.GetBits())[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] =
        word;
}

inline void Fill(IBitmap& bitmap, std::uint32_t word)
{
    Core::C2DSize size;
    bitmap.GetSize(&size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            SetWord(bitmap, x, y, word);
}

} // namespace Orvel::Graphics::Testing
