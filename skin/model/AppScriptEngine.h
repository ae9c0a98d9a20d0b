#pragma once

// The script engine of a skin model as the model sees it: created on demand by
// a factory that the scripting subsystem provides, disconnected with the model
// and deleted when the model is cleared.

#include "datamodel/capture/Connect.h"

namespace Orvel::AppEngine
{

class IAppScriptEngine : public virtual Core::IDisconnect
{
};

class IAppScriptEngineFactory
{
public:
    // A new engine owned by the caller, or null. `jit` switches compilation to
    // native code on, `garbageCollection` the automatic collection of script objects.
    virtual IAppScriptEngine* CreateScriptEngine(bool jit, bool garbageCollection) = 0;
    virtual ~IAppScriptEngineFactory() = default;
};

} // namespace Orvel::AppEngine
