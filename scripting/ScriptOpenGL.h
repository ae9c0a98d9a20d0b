#pragma once

// The scripts' fixed-function OpenGL 1.1: the GL scalar type names, the 1.1
// tokens with a few extension tokens (as read-only globals), every 1.1 entry
// point that takes and returns plain numbers, and glLightfv, glLightiv,
// glMaterialfv and glMaterialiv over script arrays. Registered into the
// engine's current default namespace; the calls act on the OpenGL context
// current on the calling thread.

#include <angelscript.h>

namespace Orvel::AngelScriptEngine
{

int RegisterGLScriptAPI(AngelScript::asIScriptEngine& engine);

// The number of values glLight*v and glMaterial*v read for `pname`.
int GetGLParameterValueCount(unsigned int pname);

} // namespace Orvel::AngelScriptEngine
