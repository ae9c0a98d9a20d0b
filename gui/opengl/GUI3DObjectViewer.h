#pragma once

// The skin's 3-D view: a GL view whose scene is one tree of 3-D objects, redrawn
// whenever its root announces a change. GUI thread only.

#include "gui/opengl/3DObject.h"
#include "gui/opengl/OpenGLWidget.h"

namespace Orvel::GUI::OpenGL
{

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Owns the root (never null) and so the whole tree.
    explicit CGUI3DObjectViewer(I3DObject* root);
    // Leaves the root's event, then deletes the tree.
    ~CGUI3DObjectViewer() override;

    I3DObject& GetRoot() { return *m_root; }

protected:
    // The root when it is visible; a hidden root leaves the cleared background.
    void DrawScene() override;

private:
    void Redraw() { Invalidate(); }

    I3DObject* m_root;
    Core::TCommand<CGUI3DObjectViewer> m_redraw{this, &CGUI3DObjectViewer::Redraw};
};

} // namespace Orvel::GUI::OpenGL
