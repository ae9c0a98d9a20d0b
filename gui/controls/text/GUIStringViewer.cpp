/*
 * Ties a string viewer to a text drawer and connects that drawer to the light widget.
 */
#include "gui/controls/text/GUIStringViewer.h"

namespace Orvel::DataModel::GUIWidgets
{

CGUIStringViewer::CGUIStringViewer(Objects::IConstCaptureString* string, bool transparentBackground,
                                   bool autoSize)
    : m_binding(string), m_drawer(m_binding, autoSize)
{
    m_drawer.SetTransparentBackground(transparentBackground);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    // Runs here because m_drawer is gone once the base destructor starts.
    DisconnectGraphics();
}

} // namespace Orvel::DataModel::GUIWidgets
