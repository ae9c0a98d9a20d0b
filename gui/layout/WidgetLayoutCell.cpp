#include "gui/layout/WidgetLayoutCell.h"

#include "core/base/SaturatingInt.h"

namespace Orvel::GUI
{

using Core::C2DSize;

CWidgetLayoutCell::CWidgetLayoutCell(IWidget* widget, int hMargin, int vMargin, int spacing,
                                     Layout::ELayoutType type)
    : CWidgetLayoutCellBase(widget, widget->GetSize(), hMargin, vMargin, spacing, type), m_widget(widget)
{
}

void CWidgetLayoutCell::UpdateSize()
{
    TakeDefaultSizeFromWidget();
    // The frame is added to a freshly measured size only: added to a size that
    // already holds it, it would grow the widget by its frame at every measure.
    const bool measured = IsSizeDirty();
    CGroupLayoutCell::UpdateSize();
    if (!measured)
        return;

    // Make the client area, not the outer rectangle, hold the content.
    const double globalZoom = GetGlobalZoom();
    const Core::C2DRectangle client = m_widget->GetClientArea();
    const C2DSize outer = m_widget->GetSize();
    const C2DSize current = ToPixels(GetSize(), globalZoom);
    C2DSize wanted = current;
    if (GetAutoWidth())
        wanted.width = Core::SaturateToInt(std::int64_t{current.width} + outer.width - client.x - client.width);
    if (GetAutoHeight())
        wanted.height = Core::SaturateToInt(std::int64_t{current.height} + outer.height - client.y - client.height);
    if (wanted == current)
        return;
    SetSize(ToUnits(wanted, globalZoom));
    SetSizeDirty(false);
}

} // namespace Orvel::GUI
