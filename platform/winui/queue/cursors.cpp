// Cursors: the standard table and cursors decoded from .cur data in memory, with a
// bounded reader (nothing is read past the data, sizes are limited to 256 px).

#include "platform/winui/windows/internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace Orvel::WinUi
{

using namespace Detail;

namespace
{

// Keeps each cursor as a heap record reached through a handle in the layer's handle table.
// Standard cursors carry just an id, are made on first request and shared; the others carry
// pixels, either handed in or decoded from .cur data that comes from memory, a file or the
// built-in array. Each way of making one ends in AddCursor, which takes over the record. Lookups
// and destruction hold the layer lock, and DestroyCursor refuses shared and permanent records, so
// their handles stay valid for other users.
struct Cursor
{
    // Non-zero marks a shared standard cursor, which has no pixels here; 0 marks a cursor with an
    // image of its own.
    int standardId = 0;
    int width = 0;
    int height = 0;
    POINT hotSpot;
    std::vector<std::uint32_t> pixels; // premultiplied ARGB
    bool permanent = false;            // the layer's own; DestroyCursor refuses it
};

constexpr int kStandardIds[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                32644, 32645, 32646, 32648, 32649, 32650};
constexpr std::size_t kMaxSide = 256;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 0x34, 0x12
// gives 0x1234. The caller checks the bounds.
std::uint16_t Read16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// Each byte is widened before its shift: a top byte of 0x80 or more would not fit a signed int
// after << 24.
std::uint32_t Read32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Owns the record from here on, also on failure: without a handle nothing could reach it again, so
// it is deleted and the caller gets null.
HCURSOR AddCursor(Cursor* cursor)
{
    auto handle = reinterpret_cast<HCURSOR>(AddHandle(EHandleKind::Cursor, cursor));
    if (handle == nullptr)
        delete cursor;
    return handle;
}

// Decodes the first image of a .cur file: BMP-style images of 1, 4, 8, 24 or 32 bits
// with their AND mask. PNG-coded images are refused.
Cursor* DecodeCur(const unsigned char* data, std::size_t size)
{
    // The 22 bytes are the 6-byte file header and one 16-byte directory entry, so the reads below
    // up to entry + 15 stay inside the data.
    if (data == nullptr || size < 22 || Read16(data) != 0 || Read16(data + 2) != 2 || Read16(data + 4) == 0)
        return nullptr;
    const unsigned char* entry = data + 6;
    int hotX = Read16(entry + 4);
    int hotY = Read16(entry + 6);
    std::uint32_t length = Read32(entry + 8);
    std::uint32_t offset = Read32(entry + 12);
    // Subtracting after the first test avoids the overflow that offset + length could have. With
    // size 100 and offset 60, a length of 50 is refused because only 40 bytes remain. The minimum
    // of 40 covers the header fields read next.
    if (offset > size || length > size - offset || length < 40)
        return nullptr;
    const unsigned char* image = data + offset;
    std::uint32_t headerSize = Read32(image);
    if (headerSize < 40 || headerSize > length)
        return nullptr;
    auto width = std::int32_t(Read32(image + 4));
    auto doubledHeight = std::int32_t(Read32(image + 8));
    int bits = Read16(image + 14);
    std::uint32_t compression = Read32(image + 16);
    std::uint32_t coloursUsed = Read32(image + 32);
    // The stored height counts the colour rows and the mask rows together, so 64 means a 32-pixel
    // cursor and an odd value is refused. The size limit applies to the half.
    if (compression != 0 || width <= 0 || doubledHeight <= 0 || doubledHeight % 2 != 0 ||
        std::size_t(width) > kMaxSide || std::size_t(doubledHeight / 2) > kMaxSide)
        return nullptr;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return nullptr;
    int height = doubledHeight / 2;
    // A colour count of 0 means the full palette, 256 entries at 8 bits. The count is thus never 0
    // for a palette image, which the fallback to entry 0 below relies on.
    std::size_t paletteCount = bits <= 8 ? (coloursUsed != 0 ? coloursUsed : (std::size_t{1} << bits)) : 0;
    if (paletteCount > 256)
        return nullptr;
    // Rows are padded to whole 32-bit units: 10 pixels of 24 bits need 30 bytes and take (240 +
    // 31) / 32 * 4 = 32.
    std::size_t xorStride = (std::size_t(width) * std::size_t(bits) + 31) / 32 * 4;
    std::size_t andStride = (std::size_t(width) + 31) / 32 * 4;
    std::size_t needed = headerSize + paletteCount * 4 + xorStride * std::size_t(height) +
                         andStride * std::size_t(height);
    // This one test covers every palette, colour and mask read that follows. Extra bytes after the
    // mask are accepted.
    if (needed > length)
        return nullptr;
    const unsigned char* palette = image + headerSize;
    const unsigned char* xorMask = palette + paletteCount * 4;
    const unsigned char* andMask = xorMask + xorStride * std::size_t(height);

    auto cursor = std::make_unique<Cursor>();
    cursor->width = width;
    cursor->height = height;
    // A hot spot outside the image is pulled to its edge: x = 40 in a 32-pixel cursor becomes 31.
    cursor->hotSpot = {std::min(hotX, width - 1), std::min(hotY, height - 1)};
    cursor->pixels.assign(std::size_t(width) * std::size_t(height), 0);
    // One non-zero alpha byte makes the alpha channel decide for the whole image. If all are zero,
    // the AND mask decides instead; otherwise such an image would be wholly transparent.
    bool anyAlpha = false;
    if (bits == 32)
        for (int y = 0; y < height && !anyAlpha; ++y)
            for (int x = 0; x < width && !anyAlpha; ++x)
                anyAlpha = xorMask[std::size_t(y) * xorStride + std::size_t(x) * 4 + 3] != 0;
    for (int row = 0; row < height; ++row)
    {
        // Rows are stored bottom-up.
        const unsigned char* xorRow = xorMask + std::size_t(height - 1 - row) * xorStride;
        const unsigned char* andRow = andMask + std::size_t(height - 1 - row) * andStride;
        for (int x = 0; x < width; ++x)
        {
            bool masked = (andRow[x / 8] & (0x80 >> (x % 8))) != 0;
            std::uint32_t r = 0, g = 0, b = 0, a = 255;
            if (bits <= 8)
            {
                std::size_t bitOffset = std::size_t(x) * std::size_t(bits);
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit offset
                // 12: byte 1, shift 0, the low half.
                unsigned value = (xorRow[bitOffset / 8] >> (8 - bits - bitOffset % 8)) & ((1u << bits) - 1);
                if (value >= paletteCount)
                    value = 0;
                b = palette[value * 4];
                g = palette[value * 4 + 1];
                r = palette[value * 4 + 2];
            }
            else
            {
                const unsigned char* p = xorRow + std::size_t(x) * std::size_t(bits / 8);
                b = p[0];
                g = p[1];
                r = p[2];
                if (bits == 32 && anyAlpha)
                    a = p[3];
            }
            // A masked black pixel becomes transparent. Alpha is set before the colour is cleared
            // because it depends on that colour.
            if (!(bits == 32 && anyAlpha) && masked)
            {
                // A masked pixel with a colour inverts the screen; it is shown black.
                a = (r | g | b) != 0 ? 255 : 0;
                r = g = b = 0;
            }
            // Colours are scaled by alpha, as the pixel format requires: red 200 at alpha 128 is
            // stored as 100.
            std::uint32_t pr = r * a / 255, pg = g * a / 255, pb = b * a / 255;
            cursor->pixels[std::size_t(row) * std::size_t(width) + std::size_t(x)] = a << 24 | pr << 16 | pg << 8 | pb;
        }
    }
    return cursor.release();
}

// The open hand: one 32 × 32 monochrome image with its hot spot at (15, 15), kept in
// the program in the .cur format and decoded in memory when first used.
const unsigned char kOpenHandCursor[] = {
    0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x20, 0x20, 0x02, 0x00, 0x0F, 0x00, 0x0F, 0x00, 0x30, 0x01,
    0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x40, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F,
    0xF0, 0x00, 0x00, 0x3F, 0xF8, 0x00, 0x00, 0x7F, 0xFC, 0x00, 0x00, 0x7F, 0xFC, 0x00, 0x00, 0x7F,
    0xFC, 0x00, 0x00, 0x7F, 0xFC, 0x00, 0x00, 0x7F, 0xFC, 0x00, 0x00, 0x7F, 0xFC, 0x00, 0x00, 0xFF,
    0xFC, 0x00, 0x01, 0xFF, 0xFC, 0x00, 0x03, 0xEE, 0xEC, 0x00, 0x06, 0xC4, 0x44, 0x00, 0x00, 0x44,
    0x44, 0x00, 0x00, 0x44, 0x44, 0x00, 0x00, 0x44, 0x44, 0x00, 0x00, 0x44, 0x44, 0x00, 0x00, 0x04,
    0x40, 0x00, 0x00, 0x04, 0x40, 0x00, 0x00, 0x04, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0, 0x07, 0xFF, 0xFF, 0xC0,
    0x07, 0xFF, 0xFF, 0x80, 0x03, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00,
    0x01, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFE, 0x00,
    0x01, 0xFF, 0xFC, 0x00, 0x01, 0xFF, 0xF8, 0x00, 0x01, 0xFF, 0xF0, 0x11, 0x11, 0xFF, 0xF1, 0x11,
    0x11, 0xFF, 0xFF, 0x11, 0x11, 0xFF, 0xFF, 0x11, 0x11, 0xFF, 0xFF, 0x11, 0x11, 0xFF, 0xFF, 0xB1,
    0x1B, 0xFF, 0xFF, 0xF1, 0x1F, 0xFF, 0xFF, 0xF1, 0x1F, 0xFF, 0xFF, 0xFB, 0xBF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
};

} // namespace

// Accepts a null module with one of the listed integer ids; a string name or another id gives
// null.
HCURSOR LoadCursorA(HINSTANCE module, const char* name)
{
    if (module != nullptr || !IS_INTRESOURCE(name))
        return nullptr;
    int id = int(std::uintptr_t(name));
    if (std::find(std::begin(kStandardIds), std::end(kStandardIds), id) == std::end(kStandardIds))
        return nullptr;
    LayerGuard layer(LayerLock());
    static auto* cache = new std::map<int, HCURSOR>;
    // Repeated requests for an id share one handle. If AddCursor fails, the entry stays null and
    // the next call tries again.
    auto& handle = (*cache)[id];
    if (handle == nullptr)
    {
        auto* cursor = new Cursor;
        cursor->standardId = id;
        handle = AddCursor(cursor);
    }
    return handle;
}

HCURSOR CreateCursorFromCurData(const unsigned char* data, std::size_t size)
{
    Cursor* cursor = DecodeCur(data, size);
    return cursor != nullptr ? AddCursor(cursor) : nullptr;
}

// Copies the pixels, so the caller may free its buffer afterwards. They are taken as premultiplied
// ARGB, top row first, and the hot spot is stored without clamping.
HCURSOR Detail::CreateCursorFromPixels(int width, int height, POINT hotSpot, const std::uint32_t* pixels,
                                       bool permanent)
{
    if (pixels == nullptr || width < 1 || height < 1 || std::size_t(width) > kMaxSide ||
        std::size_t(height) > kMaxSide)
        return nullptr;
    auto* cursor = new Cursor;
    cursor->width = width;
    cursor->height = height;
    cursor->hotSpot = hotSpot;
    cursor->pixels.assign(pixels, pixels + std::size_t(width) * std::size_t(height));
    cursor->permanent = permanent;
    return AddCursor(cursor);
}

HCURSOR LoadCursorFromFileA(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    // Reading stops once 1 MiB is held, and DecodeCur judges what was kept. An empty file leaves
    // size 0, which it refuses.
    std::vector<unsigned char> data;
    unsigned char buffer[4096];
    std::size_t count;
    // A cursor file larger than a 256 × 256 32-bit image cannot be one.
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0 && data.size() < (1u << 20))
        data.insert(data.end(), buffer, buffer + count);
    std::fclose(file);
    return CreateCursorFromCurData(data.data(), data.size());
}

HCURSOR LoadBuiltInOpenHandCursor()
{
    // Decoded once, on the first call; later calls return the same handle, which DestroyCursor
    // recognises by comparison.
    static HCURSOR cursor = CreateCursorFromCurData(kOpenHandCursor, sizeof kOpenHandCursor);
    return cursor;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Asked before the lock: its first use makes the cursor, which takes the lock.
    if (cursor == LoadBuiltInOpenHandCursor())
        return FALSE;
    LayerGuard layer(LayerLock());
    auto* record = static_cast<Cursor*>(LookupHandle(reinterpret_cast<std::uintptr_t>(cursor), EHandleKind::Cursor));
    if (record == nullptr || record->standardId != 0 || record->permanent)
        return FALSE;
    // The handle goes before the record, under one lock, so no lookup can return a deleted record.
    RemoveHandle(reinterpret_cast<std::uintptr_t>(cursor));
    delete record;
    return TRUE;
}

bool GetCursorImage(HCURSOR cursor, CursorImage* image)
{
    if (image == nullptr)
        return false;
    LayerGuard layer(LayerLock());
    auto* record = static_cast<Cursor*>(LookupHandle(reinterpret_cast<std::uintptr_t>(cursor), EHandleKind::Cursor));
    if (record == nullptr || record->standardId != 0)
        return false;
    image->width = record->width;
    image->height = record->height;
    image->hotSpot = record->hotSpot;
    // Points into the record, not to a copy: the pixels are valid only until DestroyCursor deletes
    // the cursor.
    image->pixels = record->pixels.data();
    return true;
}

// Returns 0 both for an unknown handle and for a cursor with its own pixels, so 0 does not prove
// that the handle is valid.
int GetStandardCursorId(HCURSOR cursor)
{
    LayerGuard layer(LayerLock());
    auto* record = static_cast<Cursor*>(LookupHandle(reinterpret_cast<std::uintptr_t>(cursor), EHandleKind::Cursor));
    return record != nullptr ? record->standardId : 0;
}

} // namespace Orvel::WinUi
