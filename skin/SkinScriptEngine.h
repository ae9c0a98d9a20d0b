#pragma once

// The build-time script engine that a skin parse uses for the root element's
// "build_time_script_include" file and for VARIABLE elements with a "script".
// The scripting subsystem provides the implementation: a parser uses the one
// its owner hands in, else one made by the process-wide factory below.

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::Skin
{

class ISkinScriptEngine
{
public:
    // Makes the engine ready; errors go to the log. False when it cannot start.
    virtual bool Start(Core::IMessageLog* log) = 0;
    // Adds a script file to the module being built.
    virtual bool AddScriptFile(const char* path, Core::IMessageLog* log) = 0;
    // Compiles the module; compile errors go to the log.
    virtual bool Build(Core::IMessageLog* log) = 0;
    // Compiles `text` as the body of a function returning a string, in the
    // module built so far, runs it and stores the returned text in *result as a
    // new array (delete[] by the caller). False when compiling or running fails.
    virtual bool EvaluateToString(const char* text, char** result, Core::IMessageLog* log) = 0;
    // Drops the compiled module only.
    virtual void DiscardModule() = 0;
    // Releases everything that Start made.
    virtual void Shutdown() = 0;

    virtual ~ISkinScriptEngine() = default;
};

// Makes the engine of parsers whose owner gave none.
class ISkinScriptEngineFactory
{
public:
    // A new engine, owned by the caller; null when none can be made.
    virtual ISkinScriptEngine* CreateEngine() = 0;
    virtual ~ISkinScriptEngineFactory() = default;
};

// The factory (not owned; null: parsers without an engine have none). The
// scripting subsystem sets it at start-up; answers the previous one. Any thread.
ISkinScriptEngineFactory* SetSkinScriptEngineFactory(ISkinScriptEngineFactory* factory);
ISkinScriptEngineFactory* GetSkinScriptEngineFactory();

} // namespace Orvel::Skin
