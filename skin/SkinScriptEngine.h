#pragma once

// The build-time script engine that a skin parse uses for the root element's
// "build_time_script_include" file and for VARIABLE elements with a "script".
// The scripting subsystem provides the implementation; the parser only holds
// one that its owner hands in.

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

} // namespace Orvel::Skin
