#pragma once

// The AngelScript engine of the framework: one script engine with one
// execution context, one script builder and the module the builder fills.
// It adds sections, builds the module, compiles and runs snippets, and sends
// compiler messages, script exceptions and the scripts' print output to a
// message log. Every engine gets the SDK add-ons, the framework's small
// bindings (XmlNode, utf8, StopWatch, Thread, Mutex) and the built-ins (print,
// rand, system, exec, eval, compile, compileEval, the "bytecode" type); the
// larger bindings ("OpenGL", "Ov::Graphics", "Ov::GUI") on request.
//
// Skins are programs: "system" runs whatever command line a skin's script
// gives, with the user's rights.
//
// The owner's thread uses the engine; script threads that scripts start use
// contexts of their own from the engine's pool.

#include "core/base/Command.h"
#include "core/base/Ownership.h"
#include "core/base/Random.h"
#include "core/base/RefCount.h"
#include "skin/SkinScriptEngine.h"

#include <angelscript.h>

#include <atomic>
#include <string>
#include <thread>

namespace AngelScript
{
class CScriptAny;
class CScriptBuilder;
} // namespace AngelScript

namespace Orvel::Core
{
class IMessageLog;
}

namespace Orvel::AngelScriptEngine
{

// How the built-ins are registered: with the library's native calling
// convention, or with the generic one that a library built for maximum
// portability needs. Automatic asks the linked library for its build options.
enum class EBuiltInConvention
{
    Automatic,
    Native,
    Generic,
};

// A compiled snippet.
class IASScript
{
public:
    // Runs the snippet; true when it finished. `log` (when not null) receives
    // the messages of this run.
    virtual bool Execute(Core::IMessageLog* log) = 0;
    // Runs it and copies the result to `out` when `typeId` is the snippet's
    // return type; true only when it finished and the types agree.
    virtual bool ExecuteWithResult(void* out, int typeId, Core::IMessageLog* log) = 0;
    virtual ~IASScript() = default;
};

// What the script type "bytecode" holds: a counted compiled snippet.
using IASScriptItem = Core::IRefCountItem<IASScript*>;

class CASEngine : public Skin::ISkinScriptEngine
{
public:
    CASEngine();
    CASEngine(const CASEngine&) = delete;
    CASEngine& operator=(const CASEngine&) = delete;
    ~CASEngine() override;

    // One incremental step and a full cycle of the garbage collector.
    virtual void CollectGarbageStep();
    virtual void CollectGarbage();

    // Shuts down, then creates and configures a new engine. AngelScript 2.35
    // has no JIT interface and the project runs scripts on the virtual
    // machine: `jit` is accepted and changes nothing.
    bool Init(Core::IMessageLog* log, bool autoGarbageCollect, bool jit);
    // Stops the script threads still running, then releases context, engine
    // and builder.
    void Shutdown() override;
    // The log of calls made without one (null: print writes to stdout).
    void SetMessageLog(Core::IMessageLog* log);
    // The convention the next Init registers the built-ins with (both forms
    // behave the same; tests and benchmarks force one or the other).
    void SetBuiltInConvention(EBuiltInConvention convention) { m_builtInConvention = convention; }
    // True when the current engine's built-ins are the generic forms.
    bool BuiltInsAreGeneric() const { return m_genericBuiltIns; }
    // True when the linked library supports only the generic convention.
    static bool LibraryNeedsGenericConvention();

    bool AddScriptFile(const char* path, Core::IMessageLog* log) override;
    bool AddScriptSection(const char* sectionName, const char* code, Core::IMessageLog* log, int lineOffset);
    bool BuildModule(Core::IMessageLog* log);
    void DiscardModule() override;

    // A new compiled void snippet, or null (messages went to the log).
    IASScript* CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName,
                             int lineOffset);
    // A new compiled snippet returning `resultTypeId`, or null.
    IASScript* CompileScriptWithResult(const char* code, int resultTypeId, Core::IMessageLog* log);
    // Compiles and runs a snippet once; 0 when it finished. `module` null: the
    // engine's module "_LocalScript_"; `context` null: a new one.
    int ExecuteString(const char* code, void* out, int resultTypeId, AngelScript::asIScriptModule* module,
                      AngelScript::asIScriptContext* context);
    // Runs a snippet returning a string; *out receives a new array (delete[]).
    bool EvaluateToString(const char* code, char** out, Core::IMessageLog* log) override;
    // Registers "OpenGL", "Ov::Graphics" or "Ov::GUI" once; false for any other name.
    bool LoadNamespace(const char* name);

    // The skin parser's face of the engine: started with automatic garbage collection.
    bool Start(Core::IMessageLog* log) override { return Init(log, true, true); }
    bool Build(Core::IMessageLog* log) override { return BuildModule(log); }

    AngelScript::asIScriptEngine* GetEngine() const { return m_engine; }
    AngelScript::asIScriptContext* GetContext() const { return m_context; }
    AngelScript::asIScriptModule* GetModule() const { return m_module; }
    Core::IMessageLog* GetMessageLog() const { return m_log.load(); }
    int GetAnyHandleTypeId() const { return m_anyHandleTypeId; }
    int GetStringTypeId() const { return m_stringTypeId; }

    class CASScript;

private:
    class CLogScope;

    bool EnsureModule();
    AngelScript::asIScriptFunction* CompileSnippet(const char* code, int resultTypeId,
                                                   AngelScript::asIScriptModule* module,
                                                   const char* sectionName, int lineOffset);
    bool RegisterBuiltIns();
    bool RegisterNativeBuiltIns();
    bool RegisterGenericBuiltIns();

    static void OnMessage(const AngelScript::asSMessageInfo* message, void* engine);
    static void OnException(AngelScript::asIScriptContext* context, void* engine);

    // Built-ins, called by scripts like global functions.
    void Print(const std::string& text);
    double Rand(double min, double max);
    int System(const std::string& command);
    int SystemWithOutput(const std::string& command, std::string& output);
    bool Exec(const std::string& code);
    bool ExecCompiled(const IASScriptItem& script);
    IASScriptItem* Compile(const std::string& code);
    AngelScript::CScriptAny* Eval(const std::string& code);
    AngelScript::CScriptAny* EvalCompiled(const IASScriptItem& script);
    IASScriptItem* CompileEval(const std::string& code);

    // The same built-ins in the generic convention: the engine wrapper is the
    // registration's auxiliary object, the arguments come from the call record
    // and the result goes to its return location (nothing when there is none).
    static void GenericPrint(AngelScript::asIScriptGeneric* call);
    static void GenericRand(AngelScript::asIScriptGeneric* call);
    static void GenericSystem(AngelScript::asIScriptGeneric* call);
    static void GenericSystemWithOutput(AngelScript::asIScriptGeneric* call);
    static void GenericBytecodeAddRef(AngelScript::asIScriptGeneric* call);
    static void GenericBytecodeRelease(AngelScript::asIScriptGeneric* call);
    static void GenericExecString(AngelScript::asIScriptGeneric* call);
    static void GenericExecBytecode(AngelScript::asIScriptGeneric* call);
    static void GenericCompile(AngelScript::asIScriptGeneric* call);
    static void GenericCompileEval(AngelScript::asIScriptGeneric* call);
    static void GenericEvalString(AngelScript::asIScriptGeneric* call);
    static void GenericEvalBytecode(AngelScript::asIScriptGeneric* call);

    AngelScript::asIScriptEngine* m_engine = nullptr;
    AngelScript::asIScriptContext* m_context = nullptr;
    AngelScript::asIScriptModule* m_module = nullptr;
    AngelScript::CScriptBuilder* m_builder = nullptr;
    // Read by script threads that print.
    std::atomic<Core::IMessageLog*> m_log{nullptr};
    bool m_openGLRegistered = false;
    bool m_graphicsRegistered = false;
    bool m_guiRegistered = false;
    EBuiltInConvention m_builtInConvention = EBuiltInConvention::Automatic;
    bool m_genericBuiltIns = false;
    int m_anyHandleTypeId = 0;
    int m_stringTypeId = 0;
    // "rand" of the owner's thread; script threads draw from one generator each.
    Core::RandomGenerator m_random;
    const std::thread::id m_ownerThread;
};

class CASEngine::CASScript : public IASScript
{
public:
    CASScript(AngelScript::asIScriptFunction* function, CASEngine& engine);
    CASScript(const CASScript&) = delete;
    CASScript& operator=(const CASScript&) = delete;
    ~CASScript() override;

    bool Execute(Core::IMessageLog* log) override;
    bool ExecuteWithResult(void* out, int typeId, Core::IMessageLog* log) override;

private:
    bool Run(void* out, int typeId, bool withResult, Core::IMessageLog* log);

    AngelScript::asIScriptFunction* m_function;
    CASEngine& m_engine;
};

// A command that runs a compiled snippet with its log.
class CASCommand : public Core::TOwnership<IASScript>, public virtual Core::ICommand
{
public:
    CASCommand(IASScript* script, bool owned, Core::IMessageLog* log);
    void Execute() override;

private:
    Core::IMessageLog* m_log;
};

} // namespace Orvel::AngelScriptEngine
