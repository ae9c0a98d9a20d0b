// The X11 backend's presentation of back buffers: put in place from shared memory
// (MIT-SHM) where the server is local and takes the buffer's layout, else copied
// through cairo.

#include "platform/winui/x11/x11_errors.h"

// Xlib's macros (None, Bool, InputFocus ...) would break the layer's headers above.
#include "platform/winui/x11/backend_x11_internal.h"

#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <sys/socket.h>

#include <algorithm>
#include <cstdint>

namespace Orvel::WinUi::Detail
{

void CX11Backend::Present(HWND topLevel, const RECT& dirty)
{
    if (!OnGuiThread())
        return;
    Sync();
    Draw(topLevel, dirty);
    XFlush(m_display);
    m_flushedRequest = XNextRequest(m_display);
}

// Shared images save a copy of every frame: the server reads the back buffer in
// place. They need a server on this machine (a local socket), the pixel layout of
// the back buffer (32-bit 0x00RRGGBB words in this machine's byte order) and a
// segment the server agrees to attach.
bool CX11Backend::CanPutSharedImages()
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(ConnectionNumber(m_display), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        address.ss_family != AF_UNIX || XShmQueryExtension(m_display) == False)
        return false;
    Visual* visual = DefaultVisual(m_display, m_screen);
    const std::uint32_t probe = 1;
    const bool littleEndian = *reinterpret_cast<const unsigned char*>(&probe) == 1;
    if (DefaultDepth(m_display, m_screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF ||
        ImageByteOrder(m_display) != (littleEndian ? LSBFirst : MSBFirst))
        return false;
    int count = 0;
    bool thirtyTwoBits = false;
    if (XPixmapFormatValues* formats = XListPixmapFormats(m_display, &count))
    {
        for (int i = 0; i < count; ++i)
            if (formats[i].depth == 24)
                thirtyTwoBits = formats[i].bits_per_pixel == 32;
        XFree(formats);
    }
    if (!thirtyTwoBits)
        return false;
    WinGdi::CZeroedBytes trial;
    if (!trial.Reset(4096, true) || trial.SharedId() < 0)
        return false;
    XShmSegmentInfo segment{};
    segment.shmid = trial.SharedId();
    segment.shmaddr = reinterpret_cast<char*>(trial.Data());
    segment.readOnly = True;
    CX11ErrorTrap trap(m_display);
    if (XShmAttach(m_display, &segment) == False || trap.Failed())
        return false;
    XShmDetach(m_display, &segment);
    return !trap.Failed();
}

void CX11Backend::DetachSegment(Mirror& mirror)
{
    if (mirror.image == nullptr)
        return;
    XShmDetach(m_display, &mirror.segment);
    mirror.image->data = nullptr; // the back buffer's, not Xlib's to free
    XDestroyImage(mirror.image);
    mirror.image = nullptr;
    mirror.segment = XShmSegmentInfo{};
}

// Puts the dirty part of a back buffer in shared memory; false when the window's
// buffer is not shared or the server did not take it (the caller then copies).
bool CX11Backend::PutShared(Mirror& mirror, const Window& w, const RECT& dirty)
{
    if (!m_sharedPresent || w.backBuffer.SharedId() < 0)
        return false;
    auto* bits = reinterpret_cast<char*>(w.backBuffer.data());
    if (mirror.image == nullptr || mirror.segment.shmid != w.backBuffer.SharedId() ||
        mirror.segment.shmaddr != bits || mirror.image->width != w.bufferWidth ||
        mirror.image->height != w.bufferHeight)
    {
        DetachSegment(mirror);
        // The image keeps a pointer to the segment's record: it lives in the mirror.
        XShmSegmentInfo& segment = mirror.segment;
        segment.shmid = w.backBuffer.SharedId();
        segment.shmaddr = bits;
        segment.readOnly = True;
        XImage* image = XShmCreateImage(m_display, DefaultVisual(m_display, m_screen), 24, ZPixmap, bits,
                                        &segment, unsigned(w.bufferWidth), unsigned(w.bufferHeight));
        if (image != nullptr &&
            (image->bytes_per_line != w.bufferWidth * 4 || XShmAttach(m_display, &segment) == False))
        {
            image->data = nullptr;
            XDestroyImage(image);
            image = nullptr;
        }
        if (image == nullptr)
        {
            segment = XShmSegmentInfo{};
            return false;
        }
        mirror.image = image;
    }
    RECT r{std::max(dirty.left, LONG(0)), std::max(dirty.top, LONG(0)),
           std::min(dirty.right, LONG(w.bufferWidth)), std::min(dirty.bottom, LONG(w.bufferHeight))};
    if (r.right > r.left && r.bottom > r.top)
        XShmPutImage(m_display, mirror.xwindow, m_gc, mirror.image, int(r.left), int(r.top), int(r.left),
                     int(r.top) + mirror.strip, unsigned(r.right - r.left), unsigned(r.bottom - r.top), False);
    return true;
}

// Shows the dirty part of the back buffer (client coordinates) in the window, below
// its menu strip.
void CX11Backend::Draw(HWND topLevel, const RECT& dirty)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    auto it = m_mirrors.find(topLevel);
    if (it == m_mirrors.end() || !it->second.mapped)
        return;
    LayerGuard layer(LayerLock());
    Window* w = FindWindow(topLevel);
    if (w == nullptr || w->backBuffer.empty())
        return;
    if (PutShared(it->second, *w, dirty))
        return;
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(w->backBuffer.data()), CAIRO_FORMAT_RGB24, w->bufferWidth,
        w->bufferHeight, w->bufferWidth * 4);
    cairo_t* cr = cairo_create(it->second.surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_translate(cr, 0, it->second.strip);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_rectangle(cr, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(it->second.surface);
    cairo_surface_destroy(source);
}

} // namespace Orvel::WinUi::Detail
