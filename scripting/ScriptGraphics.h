#pragma once

// The scripts' 2D drawing (namespace "Ov::Graphics"): bitmaps, drawing
// contexts over a surface (a bitmap's own, or the one a canvas renders into),
// the context's views (settings, path, transform, source and mask, patterns,
// font) and patterns.
//
// Every context, view and pattern knows whether its surface still lives: a
// bitmap's surface lives as long as a context made by BuildContext holds it,
// a canvas's surface as long as its rendering. A call on a dead one raises the
// script exception "Drawing surface is gone" and draws nothing.

#include <angelscript.h>

namespace Orvel::AngelScriptEngine
{

int RegisterGraphicsScriptAPI(AngelScript::asIScriptEngine& engine);

} // namespace Orvel::AngelScriptEngine
