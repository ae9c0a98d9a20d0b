/*
 * Lends a borrowed DC to a cairo drawing surface and gives it back once, through DetachDC or the
 * destructor.
 */
#include "graphics/surface/AdaptedSurface.h"

#include "graphics/surface/CairoGdi.h"

namespace Orvel::Graphics
{

CAdaptedCairoSurface::~CAdaptedCairoSurface()
{
    if (m_attached)
        DetachDC();
}

WinGdi::HDC CAdaptedCairoSurface::DetachDC()
{
    if (!m_attached)
        return nullptr;
    // Buffered drawing must reach the DC before the context goes; the members cleared below make a
    // second call return null.
    Flush();
    ReleaseContext();
    m_attached = false;
    WinGdi::HDC dc = m_dc;
    m_dc = nullptr;
    return dc;
}

IAdaptedDrawSurface* CreateAdaptedSurfaceForDC(WinGdi::HDC dc)
{
    if (dc == nullptr)
        return nullptr;
    cairo_t* context = CreateCairoContextForDC(dc);
    if (context == nullptr)
        return nullptr;
    auto* surface = new CAdaptedCairoSurface(context, dc);
    cairo_destroy(context);
    return surface;
}

} // namespace Orvel::Graphics
