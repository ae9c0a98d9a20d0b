#pragma once

// The drawing surface that script drawing calls draw on: a drawer that runs a
// script makes its surface current for the length of the call and then puts
// the previous one back, so nested script drawers unwind correctly. Per
// thread; null while no script drawer runs.

namespace Orvel::Graphics
{

class IDrawSurface;

IDrawSurface* GetCurrentScriptSurface();
// Makes the surface (may be null) current; answers the previous one.
IDrawSurface* SetCurrentScriptSurface(IDrawSurface* surface);

} // namespace Orvel::Graphics
