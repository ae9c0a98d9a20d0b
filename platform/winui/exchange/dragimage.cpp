// The drag image: the source helper that puts an image into a drag's data object, the
// window that shows it during the drag loop, and the loop's effect cursors.

#include "platform/winui/exchange/dragimage_internal.h"

#include "platform/wingdi/CairoDC.h"
#include "platform/winui/windows/internal.h"

#include <cairo.h>

#include <cstring>
#include <vector>

namespace Orvel::WinUi
{

namespace
{
// Carries a drag image from source to screen as one memory block, an ImageHeader followed by
// packed 32-bit pixels, stored in the data object under Detail::DragImageFormat. The source helper
// writes the block; Detail::ShowDragImage checks it, copies it into an ImageRecord and attaches
// that to a layered popup, whose window procedure paints and finally frees it. The drag loop
// publishes its popup through the thread-local t_loopImage, and the drop-target helper works on
// that one or shows its own when there is none. CoCreateInstance hands out both helpers, and
// GetDragEffectCursor supplies the loop's default cursors.
constexpr const char* kImageClass = "#OrvelDragImage";
// Applied when the block is written and again when it is read, which bounds the pixels at 4096 *
// 4096 * 4 bytes, or 64 MiB.
constexpr LONG kMaxImageSide = 4096;

// Copied byte for byte to and from the block, so field order and widths are the data format
// itself: four 32-bit values, 16 bytes, with the pixels starting right behind.
struct ImageHeader
{
    std::int32_t width;
    std::int32_t height;
    std::int32_t spotX;
    std::int32_t spotY;
};

// Belongs to the image window once ShowDragImage has stored it there; WM_NCDESTROY deletes it.
struct ImageRecord
{
    ImageHeader header;
    std::vector<std::uint32_t> pixels;
};

// Writer and reader both build their request here, so clipboard format, aspect and index agree
// when the data object looks the entry up.
FORMATETC ImageFormatEtc()
{
    return FORMATETC{Detail::DragImageFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

// Copies the image rows out of a 32-bit DIB section; false for anything else.
bool ReadImage(const SHDRAGIMAGE& image, std::vector<std::uint32_t>& pixels)
{
    const LONG width = image.sizeDragImage.cx;
    const LONG height = image.sizeDragImage.cy;
    WinGdi::BITMAP bitmap;
    // GetObject fills bmBits only for a DIB section, so a device-dependent bitmap is turned away
    // here. The drag size may be smaller than the bitmap, never larger.
    if (image.hbmpDragImage == nullptr || width < 1 || height < 1 || width > kMaxImageSide ||
        height > kMaxImageSide ||
        WinGdi::GetObject(image.hbmpDragImage, int(sizeof bitmap), &bitmap) != int(sizeof bitmap) ||
        bitmap.bmBits == nullptr || bitmap.bmBitsPixel != 32 || width > bitmap.bmWidth ||
        height > std::abs(bitmap.bmHeight))
        return false;
    pixels.resize(std::size_t(width) * std::size_t(height));
    bool anyAlpha = false;
    for (LONG y = 0; y < height; ++y)
    {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(bitmap.bmBits) +
                                                   std::size_t(y) * std::size_t(bitmap.bmWidthBytes));
        // Source rows are bmWidthBytes apart and may be wider than the image; the copies are
        // packed at width pixels per row.
        std::memcpy(&pixels[std::size_t(y) * std::size_t(width)], row, std::size_t(width) * 4);
        for (LONG x = 0; x < width && !anyAlpha; ++x)
            anyAlpha = (row[x] >> 24) != 0;
    }
    // A single pixel with non-zero alpha marks the image as having real alpha, and it is kept as
    // it is. With none, alpha says nothing and the colour key decides what is transparent.
    if (!anyAlpha)
    {
        // COLORREF is 0x00BBGGRR; the pixels are 0xAARRGGBB.
        const std::uint32_t key =
            (image.crColorKey & 0xFF) << 16 | (image.crColorKey & 0xFF00) | (image.crColorKey >> 16 & 0xFF);
        // A colour key of 0x00123456 (red 56, green 34, blue 12) gives key 0x563412: pixels of
        // that colour become 0, the others get alpha 255.
        for (std::uint32_t& pixel : pixels)
            pixel = (pixel & 0xFFFFFF) == key ? 0 : (pixel | 0xFF000000u);
    }
    return true;
}

// Starts with one reference for its creator and deletes itself when the count reaches zero. The
// private destructor keeps it off the stack and away from an outside delete.
class CDragSourceHelper final : public IDragSourceHelper2
{
public:
    CDragSourceHelper() = default;
    CDragSourceHelper(const CDragSourceHelper&) = delete;
    CDragSourceHelper& operator=(const CDragSourceHelper&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDragSourceHelper || iid == IID_IDragSourceHelper2)
        {
            *out = static_cast<IDragSourceHelper2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT InitializeFromBitmap(SHDRAGIMAGE* image, IDataObject* data) override
    {
        std::vector<std::uint32_t> pixels;
        if (image == nullptr || data == nullptr || !ReadImage(*image, pixels))
            return E_INVALIDARG;
        // Header plus four bytes per pixel: a 2 by 3 image takes 16 + 24 = 40 bytes.
        const std::size_t bytes = sizeof(ImageHeader) + pixels.size() * 4;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        auto* target = static_cast<unsigned char*>(GlobalLock(block));
        if (target == nullptr)
        {
            GlobalFree(block);
            return E_OUTOFMEMORY;
        }
        const ImageHeader header{image->sizeDragImage.cx, image->sizeDragImage.cy, image->ptOffset.x,
                                 image->ptOffset.y};
        std::memcpy(target, &header, sizeof header);
        std::memcpy(target + sizeof header, pixels.data(), pixels.size() * 4);
        GlobalUnlock(block);
        FORMATETC format = ImageFormatEtc();
        STGMEDIUM medium{};
        medium.tymed = TYMED_HGLOBAL;
        medium.hGlobal = block;
        // TRUE offers the block to the data object, which owns it once S_OK comes back. On another
        // result it is still ours and is freed here, so it is never freed twice.
        const HRESULT result = data->SetData(&format, &medium, TRUE);
        if (result != S_OK)
            GlobalFree(block);
        return result;
    }

    HRESULT InitializeFromWindow(HWND window, POINT* point, IDataObject* data) override
    {
        if (data == nullptr || !IsWindow(window))
            return E_INVALIDARG;
        // Registered names share the layer's one atom table, so this is a registered message.
        static const UINT getImage = RegisterClipboardFormatA("ShellGetDragImage");
        SHDRAGIMAGE image{};
        // Set before the message is sent, so the caller's point is a default that the window may
        // overwrite with its own spot.
        if (point != nullptr)
            image.ptOffset = *point;
        // A zero answer means the window has no image to give, so no bitmap has been handed over
        // and there is nothing to delete.
        if (SendMessageA(window, getImage, 0, reinterpret_cast<LPARAM>(&image)) == 0 ||
            image.hbmpDragImage == nullptr)
            return E_FAIL;
        const HRESULT result = InitializeFromBitmap(&image, data);
        // The window handed its bitmap over, as a window answering this message does.
        WinGdi::DeleteObject(image.hbmpDragImage);
        return result;
    }

    HRESULT SetFlags(DWORD flags) override
    {
        m_flags = flags;
        return S_OK;
    }

private:
    ~CDragSourceHelper() = default;

    ULONG m_references = 1;
    DWORD m_flags = 0;
};

// Not an owner: DoDragDrop creates, publishes and destroys the window. Being per thread, it keeps
// loops on different threads from seeing each other's image.
thread_local HWND t_loopImage = nullptr;

// Lets a drop target steer the drag image. It destroys only the window it made itself; the loop's
// window it merely moves, shows or hides.
class CDropTargetHelper final : public IDropTargetHelper
{
public:
    CDropTargetHelper() = default;
    CDropTargetHelper(const CDropTargetHelper&) = delete;
    CDropTargetHelper& operator=(const CDropTargetHelper&) = delete;

    HRESULT QueryInterface(const IID& iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDropTargetHelper)
        {
            *out = static_cast<IDropTargetHelper*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT DragEnter(HWND target, IDataObject* data, POINT* point, DWORD) override
    {
        if (!IsWindow(target) || data == nullptr || point == nullptr)
            return E_INVALIDARG;
        // Clears what an earlier DragEnter without a DragLeave may have left. A new window is made
        // only when the loop has none, or two images would follow the pointer.
        RemoveOwnImage();
        if (t_loopImage == nullptr)
            m_ownImage = Detail::ShowDragImage(data, *point);
        // A Show(FALSE) from an earlier visit does not carry over; entering makes the image
        // visible again.
        m_shown = true;
        ApplyShown();
        return S_OK;
    }
    HRESULT DragOver(POINT* point, DWORD) override
    {
        if (point == nullptr)
            return E_INVALIDARG;
        Detail::MoveDragImage(Image(), *point);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        RemoveOwnImage();
        return S_OK;
    }
    HRESULT Drop(IDataObject*, POINT*, DWORD) override
    {
        // The drag is over here: the image goes, the loop's too.
        RemoveOwnImage();
        // Hidden, not destroyed: DoDragDrop still holds this handle and destroys the window after
        // the target's Drop returns.
        if (t_loopImage != nullptr && IsWindow(t_loopImage))
            ShowWindow(t_loopImage, SW_HIDE);
        return S_OK;
    }
    HRESULT Show(BOOL show) override
    {
        // Remembered as well as applied, though the next DragEnter sets it back to true.
        m_shown = show != FALSE;
        ApplyShown();
        return S_OK;
    }

private:
    ~CDropTargetHelper() { RemoveOwnImage(); }

    // The helper's own window comes first; the result is null when neither exists, which the
    // callers or MoveDragImage check for.
    HWND Image() const { return m_ownImage != nullptr ? m_ownImage : t_loopImage; }
    void ApplyShown()
    {
        HWND image = Image();
        if (image != nullptr && IsWindow(image))
            ShowWindow(image, m_shown ? SW_SHOWNA : SW_HIDE);
    }
    void RemoveOwnImage()
    {
        // The window may already be gone by other means, hence the IsWindow test. Destroying it
        // also frees its ImageRecord through WM_NCDESTROY.
        if (m_ownImage != nullptr && IsWindow(m_ownImage))
            DestroyWindow(m_ownImage);
        m_ownImage = nullptr;
    }

    ULONG m_references = 1;
    HWND m_ownImage = nullptr; // shown by DragEnter outside a drag loop
    bool m_shown = true;
};

LRESULT ImageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null for messages sent while the window is being created, since ShowDragImage stores the
    // record only afterwards; the cases below have to cope with that.
    auto* record = reinterpret_cast<ImageRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message)
    {
    case WM_NCHITTEST:
        // The image lies under the pointer, so hit tests must pass through it for the drag loop to
        // find the window beneath.
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        // Claims the background is erased, so nothing is drawn before WM_PAINT replaces the whole
        // content.
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        cairo_surface_t* target = WinGdi::CreateCairoSurfaceForDC(dc, CAIRO_FORMAT_ARGB32);
        if (target != nullptr && record != nullptr)
        {
            // The surface borrows the record's pixels without copying them, so it is destroyed
            // before the record can go away.
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(record->pixels.data()), CAIRO_FORMAT_ARGB32,
                record->header.width, record->header.height, record->header.width * 4);
            cairo_t* cr = cairo_create(target);
            POINT origin{};
            WinGdi::GetViewportOrgEx(dc, &origin);
            // SOURCE overwrites the target including alpha; the default OVER would blend
            // transparent pixels onto what was painted before.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, image, origin.x, origin.y);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(image);
            WinGdi::SyncCairoSurfaceToDC(target);
        }
        if (target != nullptr)
            cairo_surface_destroy(target);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_NCDESTROY:
        // Cleared before the delete, so a later lookup, such as the one in MoveDragImage, finds
        // null and not a freed record.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete record;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

const char* ImageClass()
{
    // The initialiser of a function-local static runs once, so the class is registered on the
    // first drag image and not again.
    static const char* name = []
    {
        WNDCLASSEXA description;
        description.lpfnWndProc = &ImageProc;
        description.lpszClassName = kImageClass;
        description.style = CS_GLOBALCLASS;
        RegisterClassExA(&description);
        return kImageClass;
    }();
    return name;
}

// The pointer arrow with an optional badge: 0 none, 1 plus, 2 bent arrow.
HCURSOR MakeEffectCursor(int badge)
{
    constexpr int kSide = 32;
    std::vector<std::uint32_t> pixels(kSide * kSide, 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 1);
    // Half coordinates centre the one-unit outline on a pixel, which keeps straight edges sharp.
    // The tip lies at the top left, matching the hot spot of 0, 0 passed below.
    const double arrow[][2] = {{0.5, 0.5},  {0.5, 16.5}, {4.5, 12.5}, {7.5, 18.5},
                               {9.5, 17.5}, {6.5, 11.5}, {11.5, 11.5}};
    cairo_move_to(cr, arrow[0][0], arrow[0][1]);
    for (const auto& point : arrow)
        cairo_line_to(cr, point[0], point[1]);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    if (badge != 0)
    {
        // The badge box spans 12.5 to 23.5 across and 18.5 to 29.5 down, inside the 32-pixel side;
        // its centre, 18 and 24, is where the plus crosses.
        cairo_rectangle(cr, 12.5, 18.5, 11, 11);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        if (badge == 1)
        {
            cairo_move_to(cr, 18, 20.5);
            cairo_line_to(cr, 18, 27.5);
            cairo_move_to(cr, 14.5, 24);
            cairo_line_to(cr, 21.5, 24);
        }
        else
        {
            cairo_move_to(cr, 15.5, 27.5);
            cairo_line_to(cr, 15.5, 22.5);
            cairo_line_to(cr, 21.5, 22.5);
            cairo_move_to(cr, 19.5, 20.5);
            cairo_line_to(cr, 21.5, 22.5);
            cairo_line_to(cr, 19.5, 24.5);
        }
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Cairo may hold back drawing until a flush, and the pixels are read directly from the vector
    // afterwards.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return Detail::CreateCursorFromPixels(kSide, kSide, POINT{0, 0}, pixels.data(), true);
}
} // namespace

HRESULT CoCreateInstance(const CLSID& classId, IUnknown* outer, DWORD, const IID& iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (!(classId == CLSID_DragDropHelper))
        return REGDB_E_CLASSNOTREG;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    if (iid == IID_IDropTargetHelper)
    {
        auto* target = new CDropTargetHelper;
        const HRESULT result = target->QueryInterface(iid, out);
        // Drops the creator's reference. After a successful QueryInterface the count goes from 2
        // to 1 and the caller holds the object; after a failed one it goes from 1 to 0 and the
        // object is deleted.
        target->Release();
        return result;
    }
    auto* helper = new CDragSourceHelper;
    const HRESULT result = helper->QueryInterface(iid, out);
    helper->Release();
    return result;
}

HCURSOR GetDragEffectCursor(DWORD effect)
{
    // The order settles combined effects: move wins over copy, and copy over link, so copy and
    // link together show the plus.
    if ((effect & DROPEFFECT_MOVE) != 0)
        return LoadCursorA(nullptr, IDC_ARROW);
    if ((effect & DROPEFFECT_COPY) != 0)
    {
        // Built on first use and kept for later calls, so callers must not destroy the cursor they
        // get.
        static const HCURSOR copy = MakeEffectCursor(1);
        return copy;
    }
    if ((effect & DROPEFFECT_LINK) != 0)
    {
        static const HCURSOR link = MakeEffectCursor(2);
        return link;
    }
    return LoadCursorA(nullptr, IDC_NO);
}

CLIPFORMAT Detail::DragImageFormat()
{
    static const CLIPFORMAT format = CLIPFORMAT(RegisterClipboardFormatA("DragImageBits"));
    return format;
}

HWND Detail::ShowDragImage(IDataObject* data, POINT pointer)
{
    FORMATETC format = ImageFormatEtc();
    if (data == nullptr || data->QueryGetData(&format) != S_OK)
        return nullptr;
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK)
        return nullptr;
    auto* record = new ImageRecord;
    bool valid = false;
    if (medium.tymed == TYMED_HGLOBAL)
    {
        const std::size_t size = GlobalSize(medium.hGlobal);
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(medium.hGlobal));
        if (bytes != nullptr && size >= sizeof(ImageHeader))
        {
            std::memcpy(&record->header, bytes, sizeof(ImageHeader));
            const ImageHeader& header = record->header;
            // Negative sizes count as zero here, since converting them to size_t would give huge
            // values. The count is used only after the checks below have passed.
            const std::size_t count = std::size_t(header.width > 0 ? header.width : 0) *
                                      std::size_t(header.height > 0 ? header.height : 0);
            // The sides are tested before the byte count, so the product is at most 4096 * 4096
            // when it is compared with the block's size.
            valid = header.width > 0 && header.height > 0 && header.width <= kMaxImageSide &&
                    header.height <= kMaxImageSide && size >= sizeof(ImageHeader) + count * 4;
            if (valid)
                record->pixels.assign(reinterpret_cast<const std::uint32_t*>(bytes + sizeof(ImageHeader)),
                                      reinterpret_cast<const std::uint32_t*>(bytes + sizeof(ImageHeader)) +
                                          count);
        }
        if (bytes != nullptr)
            GlobalUnlock(medium.hGlobal);
    }
    // The pixels have been copied by now, so the window does not depend on the data object's
    // medium.
    ReleaseStgMedium(&medium);
    if (!valid)
    {
        delete record;
        return nullptr;
    }
    const ImageHeader& header = record->header;
    HWND window =
        CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ImageClass(),
                        kImageClass, WS_POPUP, pointer.x - header.spotX, pointer.y - header.spotY,
                        header.width, header.height, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
    {
        delete record;
        return nullptr;
    }
    // From here the window owns the record. On the failure paths above it was not attached yet, so
    // it is deleted by hand.
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    ShowWindow(window, SW_SHOWNA);
    UpdateWindow(window);
    return window;
}

void Detail::SetLoopDragImage(HWND image)
{
    t_loopImage = image;
}

HWND Detail::LoopDragImage()
{
    return t_loopImage;
}

void Detail::MoveDragImage(HWND image, POINT pointer)
{
    if (image == nullptr)
        return;
    auto* record = reinterpret_cast<ImageRecord*>(GetWindowLongPtrA(image, GWLP_USERDATA));
    if (record == nullptr)
        return;
    // Puts the hot spot on the pointer: with the pointer at 500, 300 and a spot of 16, 8 the
    // window goes to 484, 292. It is not activated, so focus stays where it was.
    SetWindowPos(image, HWND_TOPMOST, pointer.x - record->header.spotX, pointer.y - record->header.spotY, 0,
                 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace Orvel::WinUi
