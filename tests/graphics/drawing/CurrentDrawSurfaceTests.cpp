/*
 * Walks one nested rendering through the exchange call, which returns the surface it replaces so
 * that the caller can put it back, and watches the liveness flag handed out for each surface's
 * turn.
 */
#include "graphics/drawing/CurrentDrawSurface.h"

#include <gtest/gtest.h>

namespace
{

using Orvel::Graphics::IDrawSurface;

TEST(CurrentDrawSurfaceTest, NestedRenderingsRestoreTheOuterSurfaceAndEndTheInnersTurn)
{
    // The test only compares these addresses, so made-up values serve; dereferencing one would
    // crash.
    auto* outer = reinterpret_cast<IDrawSurface*>(0x10);
    auto* inner = reinterpret_cast<IDrawSurface*>(0x20);
    EXPECT_EQ(Orvel::Graphics::ExchangeCurrentDrawSurface(outer), nullptr);
    auto outerAlive = Orvel::Graphics::GetCurrentDrawSurfaceLiveness();
    EXPECT_EQ(Orvel::Graphics::ExchangeCurrentDrawSurface(inner), outer);
    auto innerAlive = Orvel::Graphics::GetCurrentDrawSurfaceLiveness();
    EXPECT_TRUE(*outerAlive && *innerAlive);
    EXPECT_EQ(Orvel::Graphics::ExchangeCurrentDrawSurface(outer), inner);
    EXPECT_FALSE(*innerAlive);
    EXPECT_TRUE(*outerAlive) << "the outer rendering goes on";
    EXPECT_EQ(Orvel::Graphics::GetCurrentDrawSurface(), outer);
    EXPECT_EQ(Orvel::Graphics::ExchangeCurrentDrawSurface(nullptr), outer);
    EXPECT_FALSE(*outerAlive);
    EXPECT_EQ(Orvel::Graphics::GetCurrentDrawSurfaceLiveness(), nullptr);
}

} // namespace
