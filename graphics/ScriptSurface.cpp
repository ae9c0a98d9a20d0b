/*
 * Holds one pointer per thread, which neither function dereferences or owns; a surface must
 * therefore be replaced here before it is destroyed.
 */
#include "graphics/ScriptSurface.h"

namespace Orvel::Graphics
{

namespace
{
thread_local IDrawSurface* g_currentScriptSurface = nullptr;
} // namespace

IDrawSurface* GetCurrentScriptSurface()
{
    return g_currentScriptSurface;
}

IDrawSurface* SetCurrentScriptSurface(IDrawSurface* surface)
{
    IDrawSurface* previous = g_currentScriptSurface;
    g_currentScriptSurface = surface;
    return previous;
}

} // namespace Orvel::Graphics
