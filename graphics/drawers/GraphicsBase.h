#pragma once

// The common base of the drawers: a size with its size-changed event and a redraw
// event that asks whoever shows the drawer to paint a part of it again. Derived
// drawers supply Draw, HitTest and HasAlpha. GUI thread only.

#include "graphics/drawing/DrawInterfaces.h"

#include "core/threads/EventProvider.h"

namespace Orvel::Graphics
{

class C2DGraphicsBase : public virtual I2DGraphics, public virtual IInvalidatingGraphics
{
public:
    C2DGraphicsBase() = default;
    ~C2DGraphicsBase() override = default;
    C2DGraphicsBase(const C2DGraphicsBase&) = delete;
    C2DGraphicsBase& operator=(const C2DGraphicsBase&) = delete;

    // IConst2DSize / I2DSize
    Core::C2DSize GetSize() const override { return m_size; }
    Core::IEventProvider& GetSizeChangedEvent() const override { return m_sizeChanged; }
    // Nothing for an equal size; otherwise stores it, a negative side as 0, and fires
    // the size-changed event.
    void SetSize(const Core::C2DSize& size) override;

    // I2DDrawer: a drawer cannot take an opacity unless it says so.
    bool SetOpacity(double opacity) override;

    // I2DGraphics
    I2DDrawer& GetDrawer() override { return *this; }
    // Without alpha, the part of (origin, size) inside area leaves the surface's clip,
    // so that what lies beneath is not painted there.
    void ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    void SetScale(double scale) override;

    // The redraw event: listeners receive a rectangle in the drawer's coordinates.
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetRedrawEvent() { return m_redraw; }
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvent() override { return m_redraw; }

    // Asks for a redraw of (0, 0, width, height).
    void InvalidateAll();
    // Asks for a redraw of the rectangle, in the drawer's coordinates.
    void InvalidateRect(const Core::C2DRectangle& rectangle);

private:
    Core::C2DSize m_size;
    mutable Core::CEventProvider m_sizeChanged;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_redraw;
};

// A drawer that draws nothing but has a size, takes part in hit testing (inside its
// size, when mouse sensitive) and reports the transparency it was given.
class C2DEmptyGraphics : public C2DGraphicsBase
{
public:
    C2DEmptyGraphics(bool transparent, bool mouseSensitive)
        : m_transparent(transparent), m_mouseSensitive(mouseSensitive)
    {
    }

    void Draw(IDrawSurface&) override {}
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double) override { return true; }
    bool HasAlpha() override { return m_transparent; }

private:
    bool m_transparent;
    bool m_mouseSensitive;
};

} // namespace Orvel::Graphics
