// Cursor files come from skins: the .cur reader must never read past the data, must
// refuse what it cannot decode, and every cursor it makes must have pixels for its
// whole size and a hot spot inside it.
#include "platform/winui/api/winui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::WinUi;
    HCURSOR cursor = CreateCursorFromCurData(data, size);
    if (cursor == nullptr)
        return 0;
    CursorImage image;
    if (!GetCursorImage(cursor, &image) || image.width <= 0 || image.height <= 0 || image.width > 256 ||
        image.height > 256 || image.hotSpot.x < 0 || image.hotSpot.y < 0 || image.hotSpot.x >= image.width ||
        image.hotSpot.y >= image.height)
        std::abort();
    for (int i = 0; i < image.width * image.height; ++i)
    {
        std::uint32_t pixel = image.pixels[i];
        // Premultiplied: no colour channel above the alpha.
        std::uint32_t alpha = pixel >> 24;
        if (((pixel >> 16) & 0xFF) > alpha || ((pixel >> 8) & 0xFF) > alpha || (pixel & 0xFF) > alpha)
            std::abort();
    }
    if (!DestroyCursor(cursor))
        std::abort();
    return 0;
}
