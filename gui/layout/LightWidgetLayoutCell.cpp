#include "gui/layout/LightWidgetLayoutCell.h"

#include "graphics/drawing/DrawInterfaces.h"
#include "gui/core/light/LightWidget.h"

namespace Orvel::GUI
{

using Core::C2DSize;

namespace
{

C2DSize GraphicsSize(ILightWidget* widget)
{
    const Graphics::I2DGraphics* graphics = widget->GetWidgetGraphics();
    return graphics != nullptr ? graphics->GetSize() : C2DSize(0, 0);
}

} // namespace

CLightWidgetLayoutCell::CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing,
                                               Layout::ELayoutType type)
    : CWidgetLayoutCellBase(widget, GraphicsSize(widget), hMargin, vMargin, spacing, type), m_widget(widget)
{
}

C2DSize CLightWidgetLayoutCell::GetDefaultSourceSize()
{
    return GraphicsSize(m_widget);
}

void CLightWidgetLayoutCell::OnOutsideResizeTaken()
{
    const C2DSize pixels = GetPixelSize();
    if (m_widget->GetSize() != pixels)
        ResizeWidget(pixels);
}

} // namespace Orvel::GUI
