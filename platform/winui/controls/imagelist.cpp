// Image lists: each image is kept as premultiplied ARGB pixels of the list's size.

#include "platform/winui/controls/controls_internal.h"

#include "platform/wingdi/CairoDC.h"

#include <mutex>
#include <set>
#include <vector>

namespace Orvel::WinUi
{

struct HIMAGELIST__
{
    int width = 16;
    int height = 16;
    std::vector<std::vector<std::uint32_t>> images;
};

namespace
{

std::set<HIMAGELIST>& Lists()
{
    static auto* lists = new std::set<HIMAGELIST>();
    return *lists;
}

std::mutex& ListsLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

bool IsList(HIMAGELIST list)
{
    std::lock_guard<std::mutex> guard(ListsLock());
    return list != nullptr && Lists().count(list) != 0;
}

} // namespace

HIMAGELIST ImageList_Create(int width, int height, UINT, int initial, int)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256)
        return nullptr;
    auto* list = new HIMAGELIST__{width, height, {}};
    list->images.reserve(std::size_t(std::max(initial, 0)));
    std::lock_guard<std::mutex> guard(ListsLock());
    Lists().insert(list);
    return list;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP)
{
    if (!IsList(list) || image == nullptr)
        return -1;
    WinGdi::BITMAP info;
    if (WinGdi::GetObject(image, sizeof info, &info) == 0)
        return -1;
    HDC dc = WinGdi::CreateCompatibleDC(nullptr);
    if (dc == nullptr)
        return -1;
    HGDIOBJ previous = WinGdi::SelectObject(dc, image);
    bool withAlpha = info.bmBitsPixel == 32;
    cairo_surface_t* source =
        WinGdi::CreateCairoSurfaceForDC(dc, withAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
    int index = -1;
    if (source != nullptr)
    {
        std::vector<std::uint32_t> pixels(std::size_t(list->width) * std::size_t(list->height), 0);
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, list->width, list->height,
            list->width * 4);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_finish(target);
        cairo_surface_destroy(target);
        cairo_surface_destroy(source);
        list->images.push_back(std::move(pixels));
        index = int(list->images.size()) - 1;
    }
    WinGdi::SelectObject(dc, previous);
    WinGdi::DeleteDC(dc);
    return index;
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return IsList(list) ? int(list->images.size()) : 0;
}

BOOL ImageList_Destroy(HIMAGELIST list)
{
    {
        std::lock_guard<std::mutex> guard(ListsLock());
        if (list == nullptr || Lists().erase(list) == 0)
            return FALSE;
    }
    delete list;
    return TRUE;
}

namespace Controls
{

void DrawImageListImage(cairo_t* cr, HIMAGELIST list, int index, double x, double y)
{
    if (!IsList(list) || index < 0 || index >= int(list->images.size()))
        return;
    auto& pixels = list->images[std::size_t(index)];
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_ARGB32, list->width, list->height, list->width * 4);
    cairo_set_source_surface(cr, image, x, y);
    cairo_paint(cr);
    cairo_surface_destroy(image);
}

int ImageListWidth(HIMAGELIST list)
{
    return IsList(list) ? list->width : 0;
}

} // namespace Controls
} // namespace Orvel::WinUi
