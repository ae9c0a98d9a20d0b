/*
 * Ties one tree of 3-D objects to a GL view: the root's changed event invalidates the view, and
 * painting draws the tree.
 */
#include "gui/opengl/GUI3DObjectViewer.h"

namespace Orvel::GUI::OpenGL
{

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root) : m_root(root)
{
    m_root->GetChangedEvent().AddListener(&m_redraw);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    // The window goes first, so that no paint reaches a deleted root.
    if (IsCreated())
        DestroyNative();
    m_root->GetChangedEvent().Disconnect(&m_redraw);
    delete m_root;
}

void CGUI3DObjectViewer::DrawScene()
{
    if (m_root->IsVisible())
        m_root->Draw();
}

} // namespace Orvel::GUI::OpenGL
