#include "scripting/ScriptEngineSetup.h"

#include "scripting/ASEngine.h"

namespace Orvel::AngelScriptEngine
{

Skin::ISkinScriptEngine* CASSkinScriptEngineFactory::CreateEngine()
{
    return new CASEngine();
}

Skin::ISkinScriptEngineFactory* InstallSkinScriptEngine()
{
    static CASSkinScriptEngineFactory factory;
    return Skin::SetSkinScriptEngineFactory(&factory);
}

} // namespace Orvel::AngelScriptEngine
