#include "gui/layout/WidgetLayoutCell.h"

#include <algorithm>

namespace Orvel::GUI
{

using Core::C2DDoublePoint;
using Core::C2DPoint;
using Core::C2DSize;
using Layout::RoundLayout;

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing,
                                     Layout::ELayoutType type)
    : CGroupLayoutCell(widget->GetSize(), hMargin, vMargin, spacing, type), m_widget(widget),
      m_widgetVisible(widget->IsVisible())
{
    SetAutoWidth(false);
    SetAutoHeight(false);
}

CWidgetLayoutCell::~CWidgetLayoutCell()
{
    if (m_sizeListener != nullptr)
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener, true);
}

C2DSize CWidgetLayoutCell::ToUnits(const C2DSize& pixels, double globalZoom)
{
    if (!(globalZoom > 0.0))
        return C2DSize(0, 0);
    const double inverse = 1.0 / globalZoom;
    return C2DSize(RoundLayout(pixels.width * inverse), RoundLayout(pixels.height * inverse));
}

C2DSize CWidgetLayoutCell::ToPixels(const C2DSize& units, double globalZoom)
{
    return C2DSize(RoundLayout(units.width * globalZoom), RoundLayout(units.height * globalZoom));
}

// The flags are raised before the base setter: in a live tree it lays out at
// once, and that measure would otherwise take the default back from the widget.
void CWidgetLayoutCell::SetDefaultSize(const C2DSize& size)
{
    m_defaultWidthSet = true;
    m_defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultSize(size);
}

void CWidgetLayoutCell::SetDefaultWidth(int width)
{
    m_defaultWidthSet = true;
    CGroupLayoutCell::SetDefaultWidth(width);
}

void CWidgetLayoutCell::SetDefaultHeight(int height)
{
    m_defaultHeightSet = true;
    CGroupLayoutCell::SetDefaultHeight(height);
}

void CWidgetLayoutCell::SetWidgetVisible(bool visible)
{
    m_widgetVisible = visible;
    if (m_managesVisibility)
        m_widget->SetVisible(visible && IsDisplayed());
}

void CWidgetLayoutCell::SetParentDisplayed(bool parentDisplayed)
{
    const bool shown = parentDisplayed && GetDisplay();
    if (m_managesVisibility)
        m_widget->SetVisible(m_widgetVisible && shown);
    CGroupLayoutCell::SetParentDisplayed(shown);
}

void CWidgetLayoutCell::SetAutoLayout(bool enabled, bool apply)
{
    // Widget size changes feed the layout only while the tree is live.
    if (enabled && m_sizeListener == nullptr)
    {
        m_sizeListener = new Core::TCommand<CWidgetLayoutCell>(this, &CWidgetLayoutCell::OnWidgetSizeChanged);
        m_widget->GetSizeChangedEvent().AddListener(m_sizeListener);
    }
    else if (!enabled && m_sizeListener != nullptr)
    {
        m_widget->GetSizeChangedEvent().RemoveListener(m_sizeListener, true);
        m_sizeListener = nullptr;
    }
    CGroupLayoutCell::SetAutoLayout(enabled, apply);
}

void CWidgetLayoutCell::UpdateSize()
{
    const double globalZoom = GetGlobalZoom();
    if (!m_defaultWidthSet || !m_defaultHeightSet)
    {
        const C2DSize fromWidget = ToUnits(m_widget->GetSize(), globalZoom);
        C2DSize defaults = GetDefaultSize();
        if (!m_defaultWidthSet)
            defaults.width = fromWidget.width;
        if (!m_defaultHeightSet)
            defaults.height = fromWidget.height;
        StoreDefaultSize(defaults);
    }
    // The frame is added to a freshly measured size only: added to a size that
    // already holds it, it would grow the widget by its frame at every measure.
    const bool measured = IsSizeDirty();
    CGroupLayoutCell::UpdateSize();
    if (!measured)
        return;

    // Make the client area, not the outer rectangle, hold the content.
    const Core::C2DRectangle client = m_widget->GetClientArea();
    const C2DSize outer = m_widget->GetSize();
    const C2DSize current = ToPixels(GetSize(), globalZoom);
    C2DSize wanted = current;
    if (GetAutoWidth())
        wanted.width = current.width + outer.width - client.x - client.width;
    if (GetAutoHeight())
        wanted.height = current.height + outer.height - client.y - client.height;
    if (wanted == current)
        return;
    SetSize(ToUnits(wanted, globalZoom));
    SetSizeDirty(false);
}

void CWidgetLayoutCell::Place(const C2DDoublePoint& origin, const C2DPoint& position)
{
    const bool displayed = IsDisplayed();
    if (m_managesVisibility)
        m_widget->SetVisible(displayed && m_widgetVisible);
    if (!displayed)
    {
        CGroupLayoutCell::Place(C2DDoublePoint(0.0, 0.0), C2DPoint(0, 0));
        return;
    }
    StorePosition(position, true);

    const double globalZoom = GetGlobalZoom();
    const double zoom = GetZoom();
    const double k = zoom == 0.0 ? 1.0 : globalZoom / zoom;
    const Core::C2DVector offset = GetOffset();
    if (m_positionsWidget)
        m_widget->SetPosition(
            C2DPoint(RoundLayout(origin.x + offset.x * k), RoundLayout(origin.y + offset.y * k)));

    const C2DSize size = GetSize();
    const C2DSize pixels = ToPixels(C2DSize(std::max(size.width, 0), std::max(size.height, 0)), globalZoom);
    m_resizingWidget = true;
    m_widget->SetSize(pixels);
    m_resizingWidget = false;

    // The children's origins start at the widget's own corner: the offset the
    // child origin adds back cancels out.
    CGroupLayoutCell::Place(C2DDoublePoint(0.0 - offset.x * k, 0.0 - offset.y * k), position);
    StoreOrigin(origin);
}

void CWidgetLayoutCell::OnWidgetSizeChanged()
{
    if (m_defaultWidthSet && m_defaultHeightSet && !m_userResizable)
        return;
    const double globalZoom = GetGlobalZoom();
    const C2DSize widgetSize = m_widget->GetSize();
    if (!m_userResizable)
    {
        if (m_resizingWidget)
        {
            // The echo of the cell's own resize.
            StoreDefaultSize(ToUnits(widgetSize, globalZoom));
            return;
        }
        C2DSize wanted = ToUnits(widgetSize, globalZoom);
        const C2DSize defaults = GetDefaultSize();
        if (m_defaultWidthSet)
            wanted.width = defaults.width;
        if (m_defaultHeightSet)
            wanted.height = defaults.height;
        ChangeDefaultSize(wanted);
        Layout::ILayoutOptions* options = GetOptions();
        if (IsSizeDirty() && (options == nullptr || options->GetFlex() == 0.0))
            UpdateSize();
        return;
    }
    if (m_resizingWidget)
        return;
    // The user resized the window: that is the cell's size now, within its limits,
    // and a window dragged below its minimum springs back to it.
    SetFixedSize(ToUnits(widgetSize, globalZoom));
    const C2DSize target = ToPixels(GetSize(), globalZoom);
    if (m_widget->GetSize() != target)
    {
        m_resizingWidget = true;
        m_widget->SetSize(target);
        m_resizingWidget = false;
    }
}

} // namespace Orvel::GUI
