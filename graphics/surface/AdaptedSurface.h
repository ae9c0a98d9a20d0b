#pragma once

// A drawing surface over a device context that belongs to somebody else (a window
// being painted): it draws through cairo into the DC and, when done, hands the DC
// back in a state where GDI may go on drawing into it.

#include "graphics/surface/CairoDrawSurface.h"

namespace Orvel::Graphics
{

class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
    // Flushes what cairo buffered into the DC and gives the DC back (null on a second
    // call). The surface must not be drawn on afterwards; only deleting it is allowed.
    virtual WinGdi::HDC DetachDC() = 0;
};

class CAdaptedCairoSurface : public CairoDrawSurface, public virtual IAdaptedDrawSurface
{
public:
    CAdaptedCairoSurface(cairo_t* context, WinGdi::HDC dc) : CairoDrawSurface(context), m_dc(dc) {}
    // Detaches when DetachDC was not called.
    ~CAdaptedCairoSurface() override;

    WinGdi::HDC DetachDC() override;

private:
    WinGdi::HDC m_dc; // not owned
    bool m_attached = true;
};

// Null for a null DC or when no context can be made for it. Creating the surface moves
// the DC's viewport origin into the context (the DC's origin becomes (0, 0)): callers
// save the DC before and restore it after.
IAdaptedDrawSurface* CreateAdaptedSurfaceForDC(WinGdi::HDC dc);

} // namespace Orvel::Graphics
