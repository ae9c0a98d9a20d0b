#pragma once

// The scripts' keyboard and mouse: modifier keys (namespace "Ov::Keyboard"),
// buttons, pointer position and pointer shape (namespace "Ov::Mouse", type
// "Cursor"), read from and set through the windowing layer.

#include <angelscript.h>

namespace Orvel::AngelScriptEngine
{

int RegisterInputScriptAPI(AngelScript::asIScriptEngine& engine);

} // namespace Orvel::AngelScriptEngine
