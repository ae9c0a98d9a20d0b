#pragma once

// Start-up of scripting: makes the AngelScript engine the build-time script
// engine of every skin parser whose owner gives none, and the script engine of
// every skin model whose factory gives none.

#include "skin/SkinScriptEngine.h"

namespace Orvel::AppEngine
{
class IAppScriptEngineFactory;
}

namespace Orvel::AngelScriptEngine
{

// Makes a new CASEngine for each parser that asks.
class CASSkinScriptEngineFactory : public Skin::ISkinScriptEngineFactory
{
public:
    Skin::ISkinScriptEngine* CreateEngine() override;
};

// Installs a process-wide CASSkinScriptEngineFactory; answers the factory
// installed before. Once at start-up, before skins are parsed.
Skin::ISkinScriptEngineFactory* InstallSkinScriptEngine();

// Installs the process-wide factory of skin models' script engines
// (CASAppScriptEngineFactory); answers the factory installed before. Once at
// start-up, before skins are parsed.
AppEngine::IAppScriptEngineFactory* InstallApplicationScriptEngine();

} // namespace Orvel::AngelScriptEngine
