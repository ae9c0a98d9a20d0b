#include "gui/opengl/3DGLScriptObject.h"

#include <GL/gl.h>

namespace Orvel::GUI::OpenGL
{

void C3DGLScriptObject::DrawObject()
{
    if (m_render == nullptr)
        return;
    // Whatever state the script leaves (attributes, the matrix) stays with it: the
    // objects drawn after it start from the state they had before.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushMatrix();
    m_render->Execute();
    glPopMatrix();
    glPopAttrib();
}

} // namespace Orvel::GUI::OpenGL
