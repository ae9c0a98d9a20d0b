/*
 * Lets the user drag a rectangle over a view to zoom both axes onto it. The mouse control captures
 * the zoom and offset controls on button down, shows the dragged span through the graphics object,
 * and on button up turns the span into new zoom and offset values before releasing the controls. A
 * right click, or a left click with the reset modifier, restores the defaults instead. Zoom is
 * measured in view lengths of content, and an offset from 0 to 1 says how far the view is scrolled
 * through the part that does not fit.
 */
#include "gui/controls/XYZoomSelector.h"

#include "gui/win32/NativeEvents.h"

#include "core/NumericCast.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "datamodel/controls/ControlInterfaces.h"

#include <algorithm>

namespace Orvel::DataModel::GUIWidgets
{

using namespace GUI;

namespace
{

// The pixel `views` view lengths from the view's first pixel, in a view `pixels` long.
int ZoomSelectorEdgePixel(double views, int pixels)
{
    // The distance between the first and last pixel is pixels - 1, so in a view of 101 pixels one
    // view length ends at pixel 100.
    return Core::SaturatingCast<int>(views * (pixels - 1) + 0.5);
}

// The point along one axis, kept within the zoomed content around the view: the content
// is `zoom` views long and begins `scrolled` views before the view.
int ClampToZoomedContent(int point, int pixels, double zoom, double scrolled)
{
    // With 101 pixels and nothing scrolled, zoom 1 allows 0 to 100 and zoom 2 allows 0 to 200, so
    // a drag past the edge can select content outside the view.
    const int lower = ZoomSelectorEdgePixel(-scrolled, pixels);
    const int upper = ZoomSelectorEdgePixel(zoom - scrolled, pixels);
    return std::min(upper, std::max(lower, point));
}

// Writes the zoom into the parameter and reads it back, so that its range limits it;
// without a parameter the zoom is taken as computed.
double WriteZoomSelectorValue(Controls::IParamControl& control, double value)
{
    Objects::ICaptureParam* param = control.GetControlledParam();
    if (param == nullptr)
        return value;
    param->SetValue(value);
    return param->GetValue();
}

} // namespace

// Graphics -----------------------------------------------------------------------------

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
{
    m_rectangle.GetRedrawEvent().Connect(&m_redrawListener);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
    // Disconnected before the rectangle and the listener are destroyed as members.
    m_rectangle.GetRedrawEvent().Disconnect(&m_redrawListener);
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetSelectionRect() const
{
    const Core::C2DSize size = m_rectangle.GetSize();
    return {m_position.x, m_position.y, size.width, size.height};
}

void CGUIXYZoomSelectorGraphics::SetSelectionRect(const Core::C2DRectangle& rectangle)
{
    const Core::C2DRectangle old = GetSelectionRect();
    if (old == rectangle)
        return;
    // The old area is invalidated before the move and the new one after it, so no trace of the old
    // outline stays. The position is set before the size, so that a redraw fired by the resize is
    // shifted by the new position.
    InvalidateRect(old);
    m_position = {rectangle.x, rectangle.y};
    m_rectangle.SetSize({rectangle.width, rectangle.height});
    InvalidateRect(GetSelectionRect());
}

void CGUIXYZoomSelectorGraphics::OnRectangleRedraw(const Core::C2DRectangle& area)
{
    // The rectangle reports areas relative to its own corner; they are moved to the widget's
    // coordinates here.
    InvalidateRect({area.x + m_position.x, area.y + m_position.y, area.width, area.height});
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface)
{
    surface.SaveState();
    surface.GetTransform().Translate(m_position.x, m_position.y);
    m_rectangle.Draw(surface);
    surface.RestoreState();
}

bool CGUIXYZoomSelectorGraphics::HitTest(const Core::C2DPoint& point)
{
    const Core::C2DSize size = GetSize();
    // The whole widget takes the mouse, not just the drawn rectangle, because a drag may start
    // anywhere in it.
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

bool CGUIXYZoomSelectorGraphics::SetOpacity(double opacity)
{
    return m_rectangle.SetOpacity(opacity);
}

// Mouse --------------------------------------------------------------------------------

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(CGUIXYZoomSelector* owner)
    : CMouseCoordinatesMouseControl(&owner->CLightWidget::GetInnerMouseTarget(),
                                    &owner->GetSelectorGraphics(), &owner->GetXControl(),
                                    &owner->GetYControl()),
      m_owner(owner)
{
}

CGUIXYZoomSelectorMouseControl::~CGUIXYZoomSelectorMouseControl()
{
    // A selection cut short by destruction still holds the four captures from the button press.
    if (m_selecting)
        ReleaseZoom();
}

Core::C2DRectangle CGUIXYZoomSelectorMouseControl::SpanTo(const Core::C2DPoint& point) const
{
    Core::C2DRectangle span;
    span.InitRectFromCorners(m_anchor, point);
    // A drag to the left or upwards gives reversed corners, which normalising puts in order.
    span.NormalizeRect();
    return span;
}

// Each call needs one ReleaseZoom: in the same handler for a modifier reset, otherwise at button
// up, or in the destructor if a selection is still open.
void CGUIXYZoomSelectorMouseControl::CaptureZoom()
{
    m_owner->GetXZoomControl().Capture();
    m_owner->GetYZoomControl().Capture();
    m_owner->GetXOffsetControl().Capture();
    m_owner->GetYOffsetControl().Capture();
}

void CGUIXYZoomSelectorMouseControl::ReleaseZoom()
{
    m_owner->GetXZoomControl().Release();
    m_owner->GetYZoomControl().Release();
    m_owner->GetXOffsetControl().Release();
    m_owner->GetYOffsetControl().Release();
}

void CGUIXYZoomSelectorMouseControl::ResetZoom()
{
    m_owner->GetXZoomControl().ResetToDefault();
    m_owner->GetYZoomControl().ResetToDefault();
    m_owner->GetXOffsetControl().ResetToDefault();
    m_owner->GetYOffsetControl().ResetToDefault();
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonDown(const IMouseEvent& event)
{
    auto& mouse = const_cast<IMouseEvent&>(event);
    CaptureZoom();
    if (mouse.IsModifierDown(m_resetModifierKey))
    {
        ResetZoom();
        ReleaseZoom();
    }
    else
    {
        // Marks that the captures stay open until button up. After a modifier reset it is not set
        // here, so the drag and the release that follow leave the zoom alone.
        m_selecting = true;
        m_anchor = mouse.GetPosition();
        m_owner->GetSelectorGraphics().SetSelectionRect({m_anchor.x, m_anchor.y, 1, 1});
    }
    CMouseCoordinatesMouseControl::OnLeftButtonDown(event);
}

bool CGUIXYZoomSelectorMouseControl::OnMouseDrag(const IMouseEvent& event)
{
    // Unclamped while dragging: the rectangle may run past the widget's edge.
    if (m_selecting)
        m_owner->GetSelectorGraphics().SetSelectionRect(
            SpanTo(const_cast<IMouseEvent&>(event).GetPosition()));
    CMouseCoordinatesMouseControl::OnMouseMove(event);
    return true;
}

void CGUIXYZoomSelectorMouseControl::ApplySelection(Core::C2DPoint point)
{
    // Works in the order clamp, centre, zoom, offset. The old zoom and offset are read before
    // anything is written, since the selection was made in the old view.
    const Core::C2DSize size = GetSizeSource().GetSize();
    const double width = size.width;
    const double height = size.height;
    const Controls::IParamViewerConfig& xAxis = m_owner->GetXControl();
    const Controls::IParamViewerConfig& yAxis = m_owner->GetYControl();
    const double zx = xAxis.GetZoom();
    const double ox = xAxis.GetOffset();
    const double zy = yAxis.GetZoom();
    const double oy = yAxis.GetOffset();
    // y counts upwards in the content, downwards on the screen.
    point.x = ClampToZoomedContent(point.x, size.width, zx, (zx - 1.0) * ox);
    // The y offset counts from the bottom, so the content hidden above the view is (1 - oy) x (zy
    // - 1) view lengths: none at offset 1.
    point.y = ClampToZoomedContent(point.y, size.height, zy, (1.0 - oy) * (zy - 1.0));
    const Core::C2DRectangle selection = SpanTo(point);
    m_owner->GetSelectorGraphics().SetSelectionRect(selection);

    // The selection's centre in the whole content, 0 to 1.
    const double x0 = selection.x;
    const double x1 = double(selection.x) + selection.width;
    const double y0 = selection.y;
    const double y1 = double(selection.y) + selection.height;
    // Scrolled view lengths plus the place within the view, divided by the zoom. At zoom 2 and
    // offset 0.5 the middle of the view gives (0.5 + 0.5) / 2 = 0.5.
    const double cx = (((x0 + x1) / 2.0) / (width - 1.0) + (zx - 1.0) * ox) / zx;
    const double cy = ((1.0 - ((y0 + y1) / 2.0) / (height - 1.0)) + (zy - 1.0) * oy) / zy;
    // A 100 pixel selection in a 400 pixel view multiplies the zoom by 4. A span of one pixel or
    // less, as from a plain click, keeps the zoom and only recentres, and never becomes a divisor.
    const double fx = selection.width > 1 ? width / selection.width : 1.0;
    const double fy = selection.height > 1 ? height / selection.height : 1.0;
    const double newZx = WriteZoomSelectorValue(m_owner->GetXZoomControl(), zx * fx);
    const double newZy = WriteZoomSelectorValue(m_owner->GetYZoomControl(), zy * fy);
    // The offset that puts the selection's centre in the middle of the view.
    if (newZx != 1.0 && m_owner->GetXOffsetControl().GetControlledParam() != nullptr)
        WriteZoomSelectorValue(m_owner->GetXOffsetControl(), (newZx * cx - 0.5) / (newZx - 1.0));
    // At zoom 1 the content just fills the view and the divisor would be 0. Zoom 4 with centre
    // 0.25 gives (1 - 0.5) / 3, about 0.17; a centre near the edge can give a value outside 0 to
    // 1, which is left to the parameter's range.
    if (newZy != 1.0 && m_owner->GetYOffsetControl().GetControlledParam() != nullptr)
        WriteZoomSelectorValue(m_owner->GetYOffsetControl(), (newZy * cy - 0.5) / (newZy - 1.0));
}

void CGUIXYZoomSelectorMouseControl::OnLeftButtonUp(const IMouseEvent& event)
{
    if (m_selecting)
    {
        // Cleared first, so that the destructor does not release the captures a second time.
        m_selecting = false;
        const Core::C2DPoint point = const_cast<IMouseEvent&>(event).GetPosition();
        const Core::C2DSize size = GetSizeSource().GetSize();
        // A view of one pixel or less has no place to zoom onto.
        if (size.width > 1 && size.height > 1)
            ApplySelection(point);
        // Released even when the view was too small to zoom, to match the capture at button down.
        ReleaseZoom();
        m_owner->GetSelectorGraphics().SetSelectionRect({point.x, point.y, 0, 0});
    }
    CMouseCoordinatesMouseControl::OnLeftButtonUp(event);
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonDown(const IMouseEvent&)
{
    CaptureZoom();
}

void CGUIXYZoomSelectorMouseControl::OnRightButtonUp(const IMouseEvent&)
{
    // The reset runs inside the captures taken when the right button went down.
    ResetZoom();
    ReleaseZoom();
}

// Widget -------------------------------------------------------------------------------

CGUIXYZoomSelector::CGUIXYZoomSelector() : m_mouseControl(this)
{
    ConnectGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector()
{
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
