#pragma once

// The script engine of a skin model as the model sees it: created on demand by
// a factory that the scripting subsystem provides, disconnected with the model
// and deleted when the model is cleared. The staged build of the model drives
// it: pre-compilation against the objects that scripts may see, the script
// model built from the exposed objects, then compilation of the scripts.

#include "datamodel/capture/base/Connect.h"

namespace Orvel::Core
{
class ICommand;
class IMessageLog;
} // namespace Orvel::Core
namespace Orvel::Runtime
{
class IConstAppObjectsDictionary;
}

namespace Orvel::AppEngine
{

class IAppScriptEngine : public virtual Core::IDisconnect
{
public:
    // Prepares the scripts against the objects (not kept: valid during the
    // call only); errors go to the log. False when something failed.
    virtual bool PreCompile(const Runtime::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) = 0;
    // Builds what scripts see of the model from the objects, which stay valid
    // while the engine lives.
    virtual bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary& objects) = 0;
    // Compiles the scripts loaded so far, and the commands made since the last
    // call; errors go to the log.
    virtual bool CompileScripts(Core::IMessageLog* log) = 0;
};

// The face of an engine that turns script source into a command, for scripts
// that skins attach to model objects (a parameter's "on_value_changed_script").
// Engines that cannot compile such scripts do not offer it.
class IScriptLoader
{
public:
    // A new command (owned by the caller) that runs the script, or null when the
    // engine cannot make one. An engine may compile the script later, at the
    // next CompileScripts (until then the command runs nothing); a script that
    // does not compile leaves a command that runs nothing (errors go to the
    // log). `ownerId` names the object the script belongs to ("this" in the
    // script stands for it); `filePath` and `firstLine` (0-based) locate the
    // source for messages.
    virtual Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char* filePath,
                                           int firstLine) = 0;
    virtual ~IScriptLoader() = default;
};

// The face of an engine that takes whole scripts from a skin (SCRIPT and
// SCRIPT_OBJECT_CLASS elements). Engines that cannot do so do not offer it.
class IScriptSourceLoader
{
public:
    // Loads the script file; errors go to the log. False when it failed.
    virtual bool LoadScriptFile(const char* path, Core::IMessageLog* log) = 0;
    // Loads script text under a section name ("<skin path>#<n>"); `firstLine`
    // (0-based) locates it in its file for messages.
    virtual bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log,
                                int firstLine) = 0;
    // The script class that presents the model object of that identifier.
    virtual bool SetObjectClass(const char* objectId, const char* className) = 0;
    virtual ~IScriptSourceLoader() = default;
};

// The face of an engine whose larger bindings are registered on request (a
// skin's CANVAS asks for "Ov::Graphics" before its render script is compiled).
class IScriptNamespaceLoader
{
public:
    // Registers the binding once; false when the engine has no binding of that name.
    virtual bool LoadNamespace(const char* name) = 0;
    virtual ~IScriptNamespaceLoader() = default;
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
