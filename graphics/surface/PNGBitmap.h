#pragma once

// PNG files as 32-bit DIB sections with premultiplied alpha, the pixel form the
// drawing layer composes with. libpng decodes; every image comes out top-down,
// rows of exactly width x 4 bytes, each pixel the bytes B', G', R', A (the word
// A << 24 | R' << 16 | G' << 8 | B'), colours premultiplied as
// c' = (c x A + 127) / 255 and alpha 255 where the file has none.
//
// Anything that does not decode (a missing or unreadable file, data that is not
// PNG, a truncated or corrupt image, an image beyond the size bounds below) gives
// null and a message in the log when one is given; nothing is written to the
// standard streams.

#include "core/objects/MessageLog.h"
#include "platform/wingdi/wingdi.h"

#include <cstddef>
#include <cstdint>

namespace Orvel::Graphics
{

// Images with a side above kMaxPNGBitmapSide or more pixels than
// kMaxPNGBitmapPixels (256 MiB of bitmap) are refused before any pixel memory
// is allocated; so is an image whose data could not fill it (more pixel bytes
// than the rest of the file inflates to at best).
constexpr std::uint32_t kMaxPNGBitmapSide = 16384;
constexpr std::uint64_t kMaxPNGBitmapPixels = std::uint64_t{1} << 26;

// The PNG file at `path` (UTF-8) as a new bitmap that the caller owns, or null.
// `hasTransparency`, when not null and a bitmap is returned, receives whether a
// pixel has an alpha below 255. Messages go to `log` when not null.
WinGdi::HBITMAP LoadPNGBitmap(const char* path, bool* hasTransparency, Core::IMessageLog* log = nullptr);

// The same from the bytes of a whole PNG file in memory.
WinGdi::HBITMAP DecodePNGBitmap(const std::uint8_t* data, std::size_t size, bool* hasTransparency,
                                Core::IMessageLog* log = nullptr);

} // namespace Orvel::Graphics
