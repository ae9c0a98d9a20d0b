#pragma once

// The drawing surface a canvas is rendering into now, for the scripts it runs.
// A canvas exchanges its surface in before its render script and the previous
// one back afterwards, so nested renderings restore the outer surface. GUI
// thread only; no lock.

#include <memory>

namespace Orvel::Graphics
{

class IDrawSurface;

// Null outside a rendering.
IDrawSurface* GetCurrentDrawSurface();
// Makes `surface` current and answers the previous one. Exchanging back the
// surface that was current before the present one ends the present one's
// turn; exchanging in null ends every turn.
IDrawSurface* ExchangeCurrentDrawSurface(IDrawSurface* surface);
// True while the surface current now keeps its turn (also while a nested
// rendering runs on top of it); null when none is current. Holders of the
// surface (script contexts, views, patterns) test it before every use.
std::shared_ptr<const bool> GetCurrentDrawSurfaceLiveness();

} // namespace Orvel::Graphics
