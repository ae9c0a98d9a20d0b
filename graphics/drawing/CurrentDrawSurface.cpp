/*
 * Keeps the renderings in progress on one stack, newest last. An exchange pushes a turn or ends
 * turns, judged by comparing its argument with the surface below the top. Holders share each
 * turn's flag, so they can still read it once the turn is gone.
 */
#include "graphics/drawing/CurrentDrawSurface.h"

#include <utility>
#include <vector>

namespace Orvel::Graphics
{

namespace
{

struct SCurrentDrawSurfaceTurn
{
    IDrawSurface* surface;
    std::shared_ptr<bool> alive;
};

std::vector<SCurrentDrawSurfaceTurn>& CurrentDrawSurfaceTurns()
{
    static std::vector<SCurrentDrawSurfaceTurn> turns;
    return turns;
}

void EndCurrentDrawSurfaceTurn()
{
    // Needs a turn on the stack. The flag is cleared before the pop, which drops the stack's own
    // reference to it.
    std::vector<SCurrentDrawSurfaceTurn>& turns = CurrentDrawSurfaceTurns();
    *turns.back().alive = false;
    turns.pop_back();
}

} // namespace

IDrawSurface* GetCurrentDrawSurface()
{
    const std::vector<SCurrentDrawSurfaceTurn>& turns = CurrentDrawSurfaceTurns();
    return turns.empty() ? nullptr : turns.back().surface;
}

IDrawSurface* ExchangeCurrentDrawSurface(IDrawSurface* surface)
{
    std::vector<SCurrentDrawSurfaceTurn>& turns = CurrentDrawSurfaceTurns();
    IDrawSurface* previous = GetCurrentDrawSurface();
    const std::size_t count = turns.size();
    // With A then B stacked, exchanging in A ends B; with A alone this is null, so null ends A.
    IDrawSurface* below = count >= 2 ? turns[count - 2].surface : nullptr;
    if (count >= 1 && surface == below)
    {
        EndCurrentDrawSurfaceTurn();
    }
    else if (surface == nullptr)
    {
        while (!turns.empty())
            EndCurrentDrawSurfaceTurn();
    }
    else
    {
        turns.push_back({surface, std::make_shared<bool>(true)});
    }
    return previous;
}

std::shared_ptr<const bool> GetCurrentDrawSurfaceLiveness()
{
    const std::vector<SCurrentDrawSurfaceTurn>& turns = CurrentDrawSurfaceTurns();
    return turns.empty() ? nullptr : turns.back().alive;
}

} // namespace Orvel::Graphics
