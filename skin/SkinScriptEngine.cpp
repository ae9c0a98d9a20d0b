/*
 * Keeps the process-wide factory pointer in an atomic, so that swapping it for another and reading
 * it need no lock.
 */
#include "skin/SkinScriptEngine.h"

#include <atomic>

namespace Orvel::Skin
{

namespace
{

std::atomic<ISkinScriptEngineFactory*> g_skinScriptEngineFactory{nullptr};

} // namespace

ISkinScriptEngineFactory* SetSkinScriptEngineFactory(ISkinScriptEngineFactory* factory)
{
    return g_skinScriptEngineFactory.exchange(factory);
}

ISkinScriptEngineFactory* GetSkinScriptEngineFactory()
{
    return g_skinScriptEngineFactory.load();
}

} // namespace Orvel::Skin
