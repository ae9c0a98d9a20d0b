#pragma once

// The window-less widget of a skin text bound to a string object: a light widget that
// owns a string viewer and a text drawer showing the viewer's value. A change of the
// followed string reaches the screen as: the string's event, the viewer's event, the
// drawer's re-read and redraw. The widget's size is the drawer's. GUI thread only.

#include "gui/controls/text/TextDrawer.h"
#include "gui/core/light/LightWidget.h"

#include "datamodel/controls/StringViewer.h"

namespace Orvel::DataModel::GUIWidgets
{

class CGUIStringViewer : public GUI::CLightWidget
{
public:
    // The string may be null and connected later through GetBinding().
    CGUIStringViewer(Objects::IConstCaptureString* string, bool transparentBackground, bool autoSize);
    ~CGUIStringViewer() override;

    Controls::CStringViewer& GetBinding() { return m_binding; }
    Graphics::CTextDrawer& GetDrawer() { return m_drawer; }

    Graphics::I2DGraphics* GetWidgetGraphics() override { return &m_drawer; }

private:
    Controls::CStringViewer m_binding;
    Graphics::CTextDrawer m_drawer;
};

} // namespace Orvel::DataModel::GUIWidgets
