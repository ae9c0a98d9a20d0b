#pragma once

// The members of a light widget that draw its subtree and take its input: the
// recursive graphics (own content under the children, each child clipped to its
// rectangle, through an offscreen bitmap when the widget is translucent or caches),
// and the mouse and keyboard targets that keep the mouse-over flag, focus and state
// up to date around the widget's inner targets.

#include "gui/core/light/LightWidget.h"

#include "graphics/drawing/DrawInterfaces.h"

#include <memory>

namespace Orvel::GUI
{

class CLightWidget::CRecursiveGraphics : public Graphics::I2DGraphics, public IInvalidatingGraphics
{
public:
    explicit CRecursiveGraphics(CLightWidget* owner);
    ~CRecursiveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface) override;
    bool HitTest(const Core::C2DPoint& point) override;
    bool SetOpacity(double opacity) override;
    Core::C2DSize GetSize() const override;
    Core::IEventProvider& GetSizeChangedEvent() const override;
    void SetSize(const Core::C2DSize& size) override;
    I2DDrawer& GetDrawer() override { return *this; }
    bool HasAlpha() override;
    void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                           const Core::C2DRectangle& area) override;
    void SetScale(double scale) override;
    Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvent() override
    {
        return m_invalidate;
    }

    void SetCacheEnabled(bool enabled);
    bool IsCacheEnabled() const { return m_cacheEnabled; }
    // For inspection: the offscreen picture, null when there is none.
    const Graphics::CDIBBitmap* GetBitmap() const { return m_bitmap.get(); }
    // Called by the owner for each rectangle it invalidates.
    void OnRectInvalidated(const Core::C2DRectangle& rectangle);

private:
    void DrawSubtree(Graphics::IDrawSurface& surface);
    void DrawThroughBitmap(Graphics::IDrawSurface& surface, double opacity);

    CLightWidget* m_owner;
    Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
    bool m_cacheEnabled = false;
    std::unique_ptr<Graphics::CDIBBitmap> m_bitmap;
    bool m_dirty = true;
};

class CLightWidget::CLightMouseTarget : public CMouseTarget, public IMultiTouchTarget
{
public:
    explicit CLightMouseTarget(CLightWidget* owner);
    ~CLightMouseTarget() override;

    void OnLeftButtonDown(const IMouseEvent& event) override;
    void OnLeftButtonUp(const IMouseEvent& event) override;
    void OnLeftClick(const IMouseEvent& event) override;
    void OnLeftDoubleClick(const IMouseEvent& event) override;
    void OnRightButtonDown(const IMouseEvent& event) override;
    void OnRightButtonUp(const IMouseEvent& event) override;
    void OnRightClick(const IMouseEvent& event) override;
    void OnRightDoubleClick(const IMouseEvent& event) override;
    void OnMouseEnter(const IMouseEvent& event) override;
    void OnMouseMove(const IMouseEvent& event) override;
    void OnMouseHover(const IMouseEvent& event) override;
    void OnMouseLeave(const IEvent& event) override;
    bool OnMouseDrag(const IMouseEvent& event) override;
    void OnMouseWheel(const IMouseWheelEvent& event) override;
    IMultiTouchTarget* GetMultiTouchTarget() override;

    void OnTouchDown(const IMultiTouchEvent& event) override;
    bool OnTouchMove(const IMultiTouchEvent& event) override;
    void OnTouchUp(const IMultiTouchEvent& event) override;
    void OnTouchCancel(const IMultiTouchBaseEvent& event) override;

    bool mouseOver = false;
    bool autoFocus = false;

private:
    void Press(const IMouseEvent& event, bool left);
    void SetMouseOver(bool over);
    IMultiTouchTarget* InnerTouch();
    void Notify(const IEvent& event);

    CLightWidget* m_owner;
};

class CLightWidget::CLightKeyboardTarget : public IKeyboardTarget
{
public:
    explicit CLightKeyboardTarget(CLightWidget* owner) : m_owner(owner) {}

    void OnKeyDown(const IKeyEvent& event) override;
    void OnKeyUp(const IKeyEvent& event) override;
    void OnHotKey(const IHotKeyEvent& event) override;
    bool IsKeyHandled(const IKeyEvent& event) override;
    void OnFocusGained(const IEvent& event) override;
    void OnFocusLost(const IEvent& event) override;

private:
    CLightWidget* m_owner;
};

} // namespace Orvel::GUI
