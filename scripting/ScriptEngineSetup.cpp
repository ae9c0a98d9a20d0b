/*
 * Puts the AngelScript factories into the two global factory slots and hands back what each slot
 * held before.
 */
#include "scripting/ScriptEngineSetup.h"

#include "scripting/ASEngine.h"
#include "scripting/AppScriptEngine.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AngelScriptEngine
{

Skin::ISkinScriptEngine* CASSkinScriptEngineFactory::CreateEngine()
{
    return new CASEngine();
}

Skin::ISkinScriptEngineFactory* InstallSkinScriptEngine()
{
    // Static, because only its address is installed and it must outlive this call.
    static CASSkinScriptEngineFactory factory;
    return Skin::SetSkinScriptEngineFactory(&factory);
}

AppEngine::IAppScriptEngineFactory* InstallApplicationScriptEngine()
{
    return AppEngine::SetApplicationScriptEngineFactory(
        &AppEngineAngelScript::GetApplicationScriptEngineFactoryInstance());
}

} // namespace Orvel::AngelScriptEngine
