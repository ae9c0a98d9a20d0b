#include "gui/opengl/OpenGLWidgetBase.h"

namespace Orvel::GUI::OpenGL
{

COpenGLWidgetBase::COpenGLWidgetBase(bool checkExtensions) : m_checkExtensions(checkExtensions)
{
    // GL owns the window's pixels: an offscreen copy would hide what it draws.
    SetOffscreenMode(0);
}

COpenGLWidgetBase::~COpenGLWidgetBase() = default;

} // namespace Orvel::GUI::OpenGL
