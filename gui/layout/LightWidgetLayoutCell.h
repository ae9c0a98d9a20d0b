#pragma once

// A group cell whose own box is a window-less light widget: the layout always
// moves, sizes, shows and hides the light widget, and lays its children out
// inside it. The default size comes from the light widget's graphics; there
// is no frame to allow for. A light widget resized from outside while auto
// layout is on relays the tree out and is then sized back to its cell.

#include "gui/layout/WidgetLayoutCellBase.h"

namespace Orvel::GUI
{

class ILightWidget;

class CLightWidgetLayoutCell : public CWidgetLayoutCellBase
{
public:
    // The light widget is not owned and must outlive the cell; the cell starts
    // at the size of the widget's graphics ((0, 0) without graphics) with auto
    // width and auto height off.
    CLightWidgetLayoutCell(ILightWidget* widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
    ~CLightWidgetLayoutCell() override = default;

    ILightWidget* GetWidget() const { return m_widget; }

protected:
    Core::C2DSize GetDefaultSourceSize() override;
    // A default member set explicitly is kept.
    Core::C2DSize GetEchoDefaultSize(const Core::C2DSize& units) override { return WithExplicitDefaults(units); }
    // The light widget follows its cell again.
    void OnOutsideResizeTaken() override;

private:
    ILightWidget* m_widget;
};

} // namespace Orvel::GUI
