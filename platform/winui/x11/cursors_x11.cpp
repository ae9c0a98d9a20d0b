// The X11 backend's pointers: the server cursor behind each layer cursor, made on
// first use and kept until the layer cursor is destroyed.

#include "platform/winui/x11/cursors_x11.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/cursorfont.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Orvel::WinUi::Detail
{

namespace
{

Display* DisplayOf(void* display)
{
    return static_cast<Display*>(display);
}

} // namespace

// A hit returns at once without touching the server, and only a miss sweeps the dead entries. The
// result is stored even when it is 0, so a cursor that could not be made is not tried again.
// `shown` is the server cursor that the sweep must not free.
unsigned long CX11PointerCache::PointerFor(HCURSOR cursor, unsigned long shown)
{
    auto cached = m_pointers.find(cursor);
    if (cached != m_pointers.end())
        return cached->second;
    ForgetDeadPointers(shown);
    ::Cursor made = MakePointer(cursor);
    m_pointers.emplace(cursor, made);
    return made;
}

// Cursors destroyed in the layer take their server cursor with them.
void CX11PointerCache::ForgetDeadPointers(unsigned long shown)
{
    for (auto it = m_pointers.begin(); it != m_pointers.end();)
    {
        CursorImage image;
        // The null handle and the standard cursors count as alive without an image lookup; any
        // other handle lives as long as its image can still be read.
        bool alive =
            it->first == nullptr || GetStandardCursorId(it->first) != 0 || GetCursorImage(it->first, &image);
        if (alive)
        {
            ++it;
            continue;
        }
        if (it->second != 0 && it->second != shown)
            XFreeCursor(DisplayOf(m_display), it->second);
        // Erasing invalidates the iterator, so the loop goes on from the one returned here and
        // steps forward itself only for live entries.
        it = m_pointers.erase(it);
    }
}

// The cases run from the most special to the general: null, standard id, unreadable image, the
// open hand, then full colour. A missing or empty image falls back to the arrow.
unsigned long CX11PointerCache::MakePointer(HCURSOR cursor)
{
    if (cursor == nullptr)
        return MakeTwoColourPointer(nullptr);
    if (int id = GetStandardCursorId(cursor))
        return XCreateFontCursor(DisplayOf(m_display), FontShapeOf(id));
    CursorImage image;
    // The size test also protects the clamps below, whose upper bound would be -1 for an empty
    // image.
    if (!GetCursorImage(cursor, &image) || image.width <= 0 || image.height <= 0)
        return XCreateFontCursor(DisplayOf(m_display), XC_left_ptr);
    if (cursor == LoadBuiltInOpenHandCursor())
        return MakeTwoColourPointer(&image);
    XcursorImage* xc = XcursorImageCreate(image.width, image.height);
    if (xc == nullptr)
        return XCreateFontCursor(DisplayOf(m_display), XC_left_ptr);
    // The hot spot has to lie inside the image: with a width of 32, an x of 40 becomes 31.
    xc->xhot = unsigned(std::clamp<LONG>(image.hotSpot.x, 0, image.width - 1));
    xc->yhot = unsigned(std::clamp<LONG>(image.hotSpot.y, 0, image.height - 1));
    // Both hold premultiplied ARGB words.
    std::copy_n(image.pixels, std::size_t(image.width) * std::size_t(image.height), xc->pixels);
    ::Cursor made = XcursorImageLoadCursor(DisplayOf(m_display), xc);
    XcursorImageDestroy(xc);
    return made;
}

// A white-on-black pixmap cursor from a monochrome image (opaque pixels are the
// mask, light ones the white part); no image gives an invisible pointer.
unsigned long CX11PointerCache::MakeTwoColourPointer(const CursorImage* image)
{
    int width = image != nullptr ? image->width : 1;
    int height = image != nullptr ? image->height : 1;
    // Bitmap rows are padded to whole bytes, so a width of 33 takes 5 bytes.
    int rowBytes = (width + 7) / 8;
    std::vector<char> source(std::size_t(rowBytes) * std::size_t(height), 0);
    std::vector<char> mask(source.size(), 0);
    for (int y = 0; image != nullptr && y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t argb = image->pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            std::size_t byte = std::size_t(y) * std::size_t(rowBytes) + std::size_t(x / 8);
            // The lowest bit is the leftmost pixel, as XCreateBitmapFromData expects: x = 10 is
            // byte 1, value 4.
            char bit = char(1 << (x % 8));
            if ((argb >> 24) >= 0x80)
                mask[byte] |= bit;
            // The channel sum must reach 384, so yellow (510) turns white and pure red (255) stays
            // black.
            if (((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF) >= 3 * 0x80)
                source[byte] |= bit;
        }
    Pixmap sourceMap =
        XCreateBitmapFromData(DisplayOf(m_display), m_root, source.data(), unsigned(width), unsigned(height));
    Pixmap maskMap =
        XCreateBitmapFromData(DisplayOf(m_display), m_root, mask.data(), unsigned(width), unsigned(height));
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    unsigned hotX = image != nullptr ? unsigned(std::clamp<LONG>(image->hotSpot.x, 0, width - 1)) : 0;
    unsigned hotY = image != nullptr ? unsigned(std::clamp<LONG>(image->hotSpot.y, 0, height - 1)) : 0;
    ::Cursor made = XCreatePixmapCursor(DisplayOf(m_display), sourceMap, maskMap, &white, &black, hotX, hotY);
    // The server cursor does not depend on the pixmaps once it is made, so both can go now.
    XFreePixmap(DisplayOf(m_display), sourceMap);
    XFreePixmap(DisplayOf(m_display), maskMap);
    return made;
}

// An id without a case of its own gets the arrow, so the result is always a valid font shape.
unsigned CX11PointerCache::FontShapeOf(int standardId)
{
    switch (standardId)
    {
    case 32513:
        return XC_xterm;
    case 32514:
    case 32650:
        return XC_watch;
    case 32515:
        return XC_crosshair;
    case 32516:
        return XC_sb_up_arrow;
    case 32642:
        return XC_bottom_right_corner;
    case 32643:
        return XC_bottom_left_corner;
    case 32644:
        return XC_sb_h_double_arrow;
    case 32645:
        return XC_sb_v_double_arrow;
    case 32646:
        return XC_fleur;
    case 32648:
        return XC_X_cursor;
    case 32649:
        return XC_hand2;
    default:
        return XC_left_ptr;
    }
}

} // namespace Orvel::WinUi::Detail
