#pragma once

// A 3-D object drawn by a command, the compiled render script of a skin's
// GL_OBJECT_3D, which calls OpenGL through the scripts' GL binding with the view's
// context current and the object's position applied. The command belongs to whoever
// compiled it (the skin model): disconnecting the object before that owner goes
// drops it, after which the object draws nothing. GUI thread only.

#include "core/Command.h"
#include "datamodel/capture/base/Connect.h"
#include "gui/opengl/3DObject.h"

namespace Orvel::GUI::OpenGL
{

class C3DGLScriptObject : public C3DObjectBase, public virtual Core::IDisconnect
{
public:
    // The command is not owned and may be null (nothing drawn).
    explicit C3DGLScriptObject(Core::ICommand* render) : m_render(render) {}

    bool HasRenderFunction() const { return m_render != nullptr; }
    // Redraws the view through the object's changed event (the ".Invalidate" action of
    // its element): the script may draw something else now.
    void Invalidate() { OnChildChanged(); }

    // IDisconnect: drops the command.
    void Disconnect() override { m_render = nullptr; }

protected:
    void DrawObject() override;

private:
    Core::ICommand* m_render;
};

} // namespace Orvel::GUI::OpenGL
