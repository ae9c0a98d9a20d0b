#pragma once

// Our reader of BMP files: the bitmap files that skins ship. Every size, offset and
// count in the file is checked against the data before a byte is read or memory is
// allocated, so a malformed or truncated file gives null and nothing else.

#include "platform/wingdi/wingdi.h"

#include <cstddef>
#include <cstdint>

namespace Orvel::WinGdi
{

// A top-down DIB section from the bytes of a whole BMP file, or null. Accepted: the
// 12-byte core header and the 40, 52, 56, 108 and 124-byte info headers; 1, 4, 8, 16,
// 24 and 32 bits per pixel; BI_RGB, and BI_BITFIELDS for 16 and 32 bits. Sides are at
// most 32767 pixels. 1-bit files stay 1-bit, 4 and 8-bit files become 8-bit with
// the file's colour table, 16-bit files 5-5-5, 24 and 32-bit files keep their depth
// (32-bit pixels as stored, alpha included). Run-length compressed files are refused.
HBITMAP ReadBmp(const std::uint8_t* data, std::size_t size);

// ReadBmp of a file; null when it cannot be read or is larger than 1 GiB.
HBITMAP ReadBmpFile(const char* path);

} // namespace Orvel::WinGdi
