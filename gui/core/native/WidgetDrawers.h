#pragma once

// The two drawers every native widget carries. CWidgetDrawer paints the widget's own
// window into a device context, honouring its opacity: an opaque widget prints itself
// straight into the DC, a translucent one into a cached 32-bit bitmap that is then
// blended onto the DC. CRecursiveWidgetDrawer draws the widget's window and every
// visible child window (framework widgets and foreign windows alike) into a drawing
// surface, which is how a tree of native windows is captured offscreen or composed
// under light widgets.

#include "core/base/Command.h"
#include "core/base/Geometry.h"
#include "graphics/drawing/DrawInterfaces.h"
#include "platform/winui/api/winui.h"

#include <memory>

namespace Orvel::Graphics
{
class CDIBBitmap;
class IDrawSurface;
} // namespace Orvel::Graphics

namespace Orvel::GUI
{

class CWidgetBase;

class CWidgetDrawer
{
public:
    // Listens to the widget's opacity to drop the cache once the widget is opaque.
    explicit CWidgetDrawer(CWidgetBase* widget);
    virtual ~CWidgetDrawer();
    CWidgetDrawer(const CWidgetDrawer&) = delete;
    CWidgetDrawer& operator=(const CWidgetDrawer&) = delete;

    virtual void DrawToDC(WinUi::HDC dc);
    // The window takes the mouse at the logical client point (not HTERROR,
    // HTTRANSPARENT or HTNOWHERE); false without a window.
    virtual bool HitTest(const Core::C2DPoint& clientPoint);

    // The translucent path's bitmap, null until needed (for inspection).
    const Graphics::CDIBBitmap* GetCacheBitmap() const { return m_cache.get(); }

private:
    void OnOpacityChanged();

    CWidgetBase* m_widget;
    std::unique_ptr<Graphics::CDIBBitmap> m_cache;
    Core::ICommand* m_opacityListener;
};

class CRecursiveWidgetDrawer : public Graphics::I2DDrawer
{
public:
    explicit CRecursiveWidgetDrawer(CWidgetBase* widget) : m_widget(widget) {}
    CRecursiveWidgetDrawer(const CRecursiveWidgetDrawer&) = delete;
    CRecursiveWidgetDrawer& operator=(const CRecursiveWidgetDrawer&) = delete;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    // The drawer applies no opacity itself.
    bool SetOpacity(double opacity) override;

private:
    CWidgetBase* m_widget;
};

// The recursive drawer as a graphics object of the widget's size: what a native
// widget shows as its drag image. The widget must outlive it.
class CRecursiveWidgetGraphics : public Graphics::I2DGraphics
{
public:
    explicit CRecursiveWidgetGraphics(CWidgetBase* widget) : m_widget(widget), m_drawer(widget) {}

    // The widget's size; setting it changes nothing.
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override;
    void SetSize(const Core::C2DSize&) override {}
    void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
    bool HitTest(const Core::C2DPoint& point) override { return m_drawer.HitTest(point); }
    bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
    Graphics::I2DDrawer& GetDrawer() override { return m_drawer; }
    bool HasAlpha() override { return true; }
    void ExcludeOpaqueArea(Graphics::IDrawSurface&, const Core::C2DPoint&, const Core::C2DRectangle&) override {}
    void SetScale(double) override {}

private:
    CWidgetBase* m_widget;
    CRecursiveWidgetDrawer m_drawer;
};

// A window and its visible descendants, bottom of the z-order first, each in its own
// coordinates and clipped to its rectangle.
void DrawWindowTree(WinUi::HWND window, Graphics::IDrawSurface& surface);
// One window without a framework widget, printed through the surface's DC (nothing
// for a surface without one).
void DrawForeignWindow(WinUi::HWND window, Graphics::IDrawSurface& surface);

} // namespace Orvel::GUI
