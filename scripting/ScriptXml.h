#pragma once

// The "XmlNode" script type (an element, comment or text node with an
// attribute dictionary and child handles) with parsing from text or a file
// and writing to text or a file through tinyxml2. Needs the "dictionary" and
// "array" add-ons registered first.

#include <angelscript.h>

#include <string>

namespace Orvel::AngelScriptEngine
{

int RegisterXmlScriptAPI(AngelScript::asIScriptEngine& engine);

} // namespace Orvel::AngelScriptEngine
