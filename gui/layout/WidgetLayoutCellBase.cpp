/*
 * Keeps a group cell and its widget in step in both directions. A measure pulls the widget's size
 * in as the default, a placement pushes the cell's pixel size out, and the widget's size event
 * brings outside resizes back into the layout. The listener tells its own resizes from outside
 * ones by m_resizingWidget, and two further flags decide for width and height separately whether
 * the widget may still supply the default.
 */
#include "gui/layout/WidgetLayoutCellBase.h"

#include "gui/win32/messages/WindowInterfaces.h"

#include <algorithm>

namespace Orvel::GUI
{

using Core::C2DDoublePoint;
using Core::C2DPoint;
using Core::C2DSize;
using Layout::RoundLayout;

CWidgetLayoutCellBase::CWidgetLayoutCellBase(IObject* widget, const C2DSize& defaultSize, int hMargin, int vMargin,
                                             int spacing, Layout::ELayoutType type)
    : CGroupLayoutCell(defaultSize, hMargin, vMargin, spacing, type), m_object(widget),
      m_widgetVisible(widget->IsVisible())
{
    SetAutoWidth(false);
    SetAutoHeight(false);
}

CWidgetLayoutCellBase::~CWidgetLayoutCellBase()
{
    // The listener points back at this cell, so it has to leave the widget's event before the cell
    // goes; this is where the widget must still exist.
    if (m_sizeListener != nullptr)
        m_object->GetSizeChangedEvent().RemoveListener(m_sizeListener, true);
}

C2DSize CWidgetLayoutCellBase::ToUnits(const C2DSize& pixels, double globalZoom)
{
    // Negated rather than written as <= 0 so that a NaN zoom ends here too.
    if (!(globalZoom > 0.0))
        return C2DSize(0, 0);
    // At a zoom of 2, 150 pixels are 75 units and convert back to 150, but 151 pixels are no whole
    // number of units and come back as a neighbouring size.
    const double inverse = 1.0 / globalZoom;
    return C2DSize(RoundLayout(pixels.width * inverse), RoundLayout(pixels.height * inverse));
}

C2DSize CWidgetLayoutCellBase::ToPixels(const C2DSize& units, double globalZoom)
{
    return C2DSize(RoundLayout(units.width * globalZoom), RoundLayout(units.height * globalZoom));
}

C2DSize CWidgetLayoutCellBase::GetPixelSize()
{
    const C2DSize size = GetSize();
    return ToPixels(C2DSize(std::max(size.width, 0), std::max(size.height, 0)), GetGlobalZoom());
}

// The flags are raised before the base setter: in a live tree it lays out at
// once, and that measure would otherwise take the default back from the widget.
void CWidgetLayoutCellBase::SetDefaultSize(const C2DSize& size)
{
    m_defaultWidthSet = true;
    m_defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultSize(size);
}

void CWidgetLayoutCellBase::SetDefaultWidth(int width)
{
    m_defaultWidthSet = true;
    CGroupLayoutCell::SetDefaultWidth(width);
}

void CWidgetLayoutCellBase::SetDefaultHeight(int height)
{
    m_defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultHeight(height);
}

void CWidgetLayoutCellBase::SetWidgetVisible(bool visible)
{
    // Stored even when the cell does not manage visibility, since IsWidgetVisible reports it
    // either way.
    m_widgetVisible = visible;
    if (m_managesVisibility)
        m_object->SetVisible(visible && IsDisplayed());
}

void CWidgetLayoutCellBase::SetParentDisplayed(bool parentDisplayed)
{
    // Worked out from the argument, not from IsDisplayed, because the base is told of the new
    // state only at the end.
    const bool shown = parentDisplayed && GetDisplay();
    if (m_managesVisibility)
        m_object->SetVisible(m_widgetVisible && shown);
    CGroupLayoutCell::SetParentDisplayed(shown);
}

void CWidgetLayoutCellBase::SetAutoLayout(bool enabled, bool apply)
{
    // Widget size changes feed the layout only while the tree is live.
    if (enabled && m_sizeListener == nullptr)
    {
        m_sizeListener =
            new Core::TCommand<CWidgetLayoutCellBase>(this, &CWidgetLayoutCellBase::OnWidgetSizeChanged);
        m_object->GetSizeChangedEvent().AddListener(m_sizeListener);
    }
    else if (!enabled && m_sizeListener != nullptr)
    {
        // Clearing the pointer lets a later enable register a new listener and keeps the
        // destructor from removing this one again.
        m_object->GetSizeChangedEvent().RemoveListener(m_sizeListener, true);
        m_sizeListener = nullptr;
    }
    CGroupLayoutCell::SetAutoLayout(enabled, apply);
}

void CWidgetLayoutCellBase::TakeDefaultSizeFromWidget()
{
    if (m_defaultWidthSet && m_defaultHeightSet)
        return;
    // With an explicit width of 200 and a widget of 300 by 150 pixels at zoom 2, the default
    // becomes 200 by 75.
    const C2DSize fromWidget = ToUnits(GetDefaultSourceSize(), GetGlobalZoom());
    C2DSize defaults = GetDefaultSize();
    if (!m_defaultWidthSet)
        defaults.width = fromWidget.width;
    if (!m_defaultHeightSet)
        defaults.height = fromWidget.height;
    // SetDefaultSize would raise both flags here and cut the widget off as the source of later
    // defaults.
    StoreDefaultSize(defaults);
}

C2DSize CWidgetLayoutCellBase::WithExplicitDefaults(const C2DSize& units) const
{
    C2DSize result = units;
    const C2DSize defaults = GetDefaultSize();
    if (m_defaultWidthSet)
        result.width = defaults.width;
    if (m_defaultHeightSet)
        result.height = defaults.height;
    return result;
}

void CWidgetLayoutCellBase::ResizeWidget(const C2DSize& pixels)
{
    // Marks only the size events raised while SetSize runs; the flag is down again once the call
    // returns.
    m_resizingWidget = true;
    m_object->SetSize(pixels);
    m_resizingWidget = false;
}

void CWidgetLayoutCellBase::UpdateSize()
{
    TakeDefaultSizeFromWidget();
    CGroupLayoutCell::UpdateSize();
}

void CWidgetLayoutCellBase::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    const bool displayed = IsDisplayed();
    if (m_managesVisibility)
        m_object->SetVisible(displayed && m_widgetVisible);
    if (!displayed)
    {
        // The return below skips SetPosition and ResizeWidget, so a widget that is not displayed
        // keeps its last position and size.
        CGroupLayoutCell::Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
        return;
    }
    StorePosition(position, true);

    const double globalZoom = GetGlobalZoom();
    const double zoom = GetZoom();
    // A global zoom of 3 with an own zoom of 1.5 gives 2, so an offset of 10 moves the widget 20
    // pixels; an own zoom of 0 gives 1 instead of a division by zero.
    const double k = zoom == 0.0 ? 1.0 : globalZoom / zoom;
    const Core::C2DVector offset = GetOffset();
    if (m_positionsWidget)
        m_object->SetPosition(
            C2DPoint(RoundLayout(origin.x + offset.x * k), RoundLayout(origin.y + offset.y * k)));
    ResizeWidget(GetPixelSize());

    // The children's origins start at the widget's own corner: the offset the
    // child origin adds back cancels out.
    CGroupLayoutCell::Place(C2DDoublePoint(0.0 - offset.x * k, 0.0 - offset.y * k), position);
    // The base call above was given an origin shifted for the children; the cell itself keeps the
    // unshifted one.
    StoreOrigin(origin);
}

void CWidgetLayoutCellBase::OnWidgetSizeChanged()
{
    // With both defaults explicit the widget's size has nothing to supply, unless the user may
    // resize it, when it becomes the fixed size below.
    if (m_defaultWidthSet && m_defaultHeightSet && !m_userResizable)
        return;
    const double globalZoom = GetGlobalZoom();
    const C2DSize widgetSize = m_object->GetSize();
    if (!m_userResizable)
    {
        if (m_resizingWidget)
        {
            // The echo of the cell's own resize.
            StoreDefaultSize(GetEchoDefaultSize(ToUnits(widgetSize, globalZoom)));
            return;
        }
        ChangeDefaultSize(WithExplicitDefaults(ToUnits(widgetSize, globalZoom)));
        Layout::ILayoutOptions* options = GetOptions();
        if (IsSizeDirty() && (options == nullptr || options->GetFlex() == 0.0))
            UpdateSize();
        OnOutsideResizeTaken();
        return;
    }
    // The ResizeWidget call below raises this event again; leaving here ends the exchange after
    // one correction.
    if (m_resizingWidget)
        return;
    // The user resized the window: that is the cell's size now, within its limits,
    // and a window dragged below its minimum springs back to it.
    SetFixedSize(ToUnits(widgetSize, globalZoom));
    // Limits are not the only cause of a difference: at zoom 2 a window dragged to 151 pixels is
    // moved to the nearest size that whole units can express.
    const C2DSize target = ToPixels(GetSize(), globalZoom);
    if (m_object->GetSize() != target)
        ResizeWidget(target);
}

} // namespace Orvel::GUI
