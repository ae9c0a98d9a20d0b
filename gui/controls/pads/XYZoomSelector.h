#pragma once

// The zoom selector of a plot: dragging with the left button draws a selection
// rectangle, and the release zooms the plot onto it by setting four parameters (x and
// y zoom, x and y offset) as one gesture; the reset modifier with a click, or a right
// click, puts the four back to their defaults. Like the mouse-coordinates pad it also
// writes the pointer's place into an x and a y parameter, whose configurations give
// the zoom and offset the plot shows now. GUI thread only.

#include "gui/controls/pads/MouseCoordinatesPad.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/ParamControl.h"
#include "graphics/drawers/GraphicsBase.h"
#include "graphics/drawers/RectangleGraphics.h"

namespace Orvel::DataModel::GUIWidgets
{

// Draws the selection rectangle at its place inside the selector's area.
class CGUIXYZoomSelectorGraphics : public Graphics::C2DGraphicsBase
{
public:
    CGUIXYZoomSelectorGraphics();
    ~CGUIXYZoomSelectorGraphics() override;

    // Redraws the old and the new place when either the place or the size changed.
    void SetSelectionRect(const Core::C2DRectangle& rectangle);
    Core::C2DRectangle GetSelectionRect() const;
    Graphics::C2DRectangleGraphics& GetRectangle() { return m_rectangle; }

    void Draw(Graphics::IDrawSurface& surface) override;
    // The whole area takes the mouse, so that a selection can start anywhere.
    bool HitTest(const Core::C2DPoint& point) override;
    bool HasAlpha() override { return true; }
    // Passed on to the rectangle.
    bool SetOpacity(double opacity) override;

private:
    void OnRectangleRedraw(const Core::C2DRectangle& area);

    Graphics::C2DRectangleGraphics m_rectangle;
    Core::TArgCommand<CGUIXYZoomSelectorGraphics, const Core::C2DRectangle&> m_redrawListener{
        this, &CGUIXYZoomSelectorGraphics::OnRectangleRedraw};
    Core::C2DPoint m_position;
};

class CGUIXYZoomSelector;

class CGUIXYZoomSelectorMouseControl : public CMouseCoordinatesMouseControl
{
public:
    explicit CGUIXYZoomSelectorMouseControl(CGUIXYZoomSelector* owner);
    // A selection still open when the skin is rebuilt ends its gesture unchanged.
    ~CGUIXYZoomSelectorMouseControl() override;

    // The modifier code of a reset click: 0 Alt (the default), 3 Control.
    void SetResetModifierKey(int modifier) { m_resetModifierKey = modifier; }
    bool IsSelecting() const { return m_selecting; }

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    bool OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;

private:
    // The rectangle spanned by the anchor and the point, both inside it.
    Core::C2DRectangle SpanTo(const Core::C2DPoint& point) const;
    void CaptureZoom();
    void ReleaseZoom();
    void ResetZoom();
    // Zooms onto the selection ending at the point, clamped to the zoomed content.
    void ApplySelection(Core::C2DPoint point);

    CGUIXYZoomSelector* m_owner;
    Core::C2DPoint m_anchor;
    bool m_selecting = false;
    int m_resetModifierKey = 0;
};

class CGUIXYZoomSelector : public GUI::CLightWidget
{
public:
    CGUIXYZoomSelector();
    ~CGUIXYZoomSelector() override;

    Controls::CParamControl& GetXControl() { return m_xControl; }
    Controls::CParamControl& GetYControl() { return m_yControl; }
    Controls::CParamControl& GetXZoomControl() { return m_xZoomControl; }
    Controls::CParamControl& GetYZoomControl() { return m_yZoomControl; }
    Controls::CParamControl& GetXOffsetControl() { return m_xOffsetControl; }
    Controls::CParamControl& GetYOffsetControl() { return m_yOffsetControl; }
    CGUIXYZoomSelectorGraphics& GetSelectorGraphics() { return m_graphics; }
    CGUIXYZoomSelectorMouseControl& GetMouseControl() { return m_mouseControl; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_graphics; }
    GUI::IMouseTarget& GetInnerMouseTarget() override { return m_mouseControl; }

private:
    Controls::CParamControl m_xControl;
    Controls::CParamControl m_yControl;
    Controls::CParamControl m_xZoomControl;
    Controls::CParamControl m_yZoomControl;
    Controls::CParamControl m_xOffsetControl;
    Controls::CParamControl m_yOffsetControl;
    CGUIXYZoomSelectorGraphics m_graphics;
    CGUIXYZoomSelectorMouseControl m_mouseControl;
};

} // namespace Orvel::DataModel::GUIWidgets
