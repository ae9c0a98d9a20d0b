#pragma once

// Small bindings every engine gets: UTF-8 text functions (namespace "utf8":
// a code-point iterator, isValid, replaceInvalid, length), the millisecond
// "StopWatch" and the recursive "Mutex" that script threads share.

#include <angelscript.h>

namespace Orvel::AngelScriptEngine
{

int RegisterUtf8ScriptAPI(AngelScript::asIScriptEngine& engine);
int RegisterStopWatchScriptAPI(AngelScript::asIScriptEngine& engine);
int RegisterMutexScriptAPI(AngelScript::asIScriptEngine& engine);

} // namespace Orvel::AngelScriptEngine
