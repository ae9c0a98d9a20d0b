#include "scripting/ASEngine.h"

#include "core/objects/MessageLog.h"
#include "core/system/Process.h"
#include "scripting/ScriptGraphics.h"
#include "scripting/ScriptInput.h"
#include "scripting/ScriptOpenGL.h"
#include "scripting/ScriptTextBindings.h"
#include "scripting/ScriptThread.h"
#include "scripting/ScriptXml.h"

#include <angelscript/datetime.h>
#include <angelscript/scriptany.h>
#include <angelscript/scriptarray.h>
#include <angelscript/scriptbuilder.h>
#include <angelscript/scriptdictionary.h>
#include <angelscript/scriptfile.h>
#include <angelscript/scripthandle.h>
#include <angelscript/scripthelper.h>
#include <angelscript/scriptmath.h>
#include <angelscript/scriptstdstring.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

using namespace AngelScript;

// Debian's header of the file-system add-on includes its neighbours by paths
// of the SDK's source tree that the package does not have; the function is in
// the prebuilt add-on library.
namespace AngelScript
{
void RegisterScriptFileSystem(asIScriptEngine* engine);
}

namespace Orvel::AngelScriptEngine
{

namespace
{

constexpr const char* kLocalScriptName = "_LocalScript_";

// The library is prepared for several threads once per process, before the
// first engine, and unprepared at exit.
void PrepareScriptLibrary()
{
    struct SPreparedScriptLibrary
    {
        SPreparedScriptLibrary() { asPrepareMultithread(); }
        ~SPreparedScriptLibrary() { asUnprepareMultithread(); }
    };
    static const SPreparedScriptLibrary prepared;
}

// eval's wrapping: code without "return" becomes "return any(<code>);", a
// last ';' of the code dropped so that "1+2;" works like "1+2".
std::string WrapEvalCode(const std::string& code)
{
    if (code.find("return") != std::string::npos)
        return code;
    std::string wrapped = "return any(" + code;
    if (wrapped.back() == ';')
        wrapped.pop_back();
    return wrapped + ");";
}

// The context that runs a snippet for a script: the caller's own context when
// a script of this engine runs on the calling thread (its state is pushed),
// else the engine's context.
asIScriptContext* ContextForNestedRun(asIScriptEngine* engine, asIScriptContext* engineContext)
{
    asIScriptContext* active = asGetActiveContext();
    if (active != nullptr && active->GetEngine() == engine)
        return active;
    return engineContext;
}

// Copies the return value of a finished context to `out` as `typeId`.
bool CopyReturnValue(asIScriptEngine* engine, asIScriptContext* context, void* out, int typeId)
{
    if ((typeId & asTYPEID_OBJHANDLE) != 0)
    {
        void* object = context->GetReturnObject();
        *static_cast<void**>(out) = object;
        if (object != nullptr)
            engine->AddRefScriptObject(object, engine->GetTypeInfoById(typeId));
        return true;
    }
    if ((typeId & asTYPEID_MASK_OBJECT) != 0)
    {
        void* object = context->GetReturnObject();
        if (object == nullptr)
            return false;
        engine->AssignScriptObject(out, object, engine->GetTypeInfoById(typeId));
        return true;
    }
    const void* value = context->GetAddressOfReturnValue();
    if (value == nullptr)
        return false;
    std::memcpy(out, value, static_cast<std::size_t>(engine->GetSizeOfPrimitiveType(typeId)));
    return true;
}

Core::RandomGenerator& ThreadRandomGenerator()
{
    thread_local Core::RandomGenerator generator = []
    {
        Core::RandomGenerator created;
        Core::InitRandomGenerator(created);
        return created;
    }();
    return generator;
}

} // namespace

// Installs a log for one call (when not null) and puts the previous one back.
class CASEngine::CLogScope
{
public:
    CLogScope(CASEngine& engine, Core::IMessageLog* log)
        : m_engine(engine), m_previous(engine.m_log.load(std::memory_order_acquire)),
          m_installed(log != nullptr)
    {
        if (m_installed)
            m_engine.m_log.store(log, std::memory_order_release);
    }
    CLogScope(const CLogScope&) = delete;
    CLogScope& operator=(const CLogScope&) = delete;
    ~CLogScope()
    {
        if (m_installed)
            m_engine.m_log.store(m_previous, std::memory_order_release);
    }

private:
    CASEngine& m_engine;
    Core::IMessageLog* const m_previous;
    const bool m_installed;
};

CASEngine::CASEngine() : m_ownerThread(std::this_thread::get_id())
{
    Core::InitRandomGenerator(m_random);
}

CASEngine::~CASEngine()
{
    Shutdown();
}

void CASEngine::CollectGarbageStep()
{
    if (m_engine != nullptr)
        m_engine->GarbageCollect(asGC_ONE_STEP, 1);
}

void CASEngine::CollectGarbage()
{
    if (m_engine != nullptr)
        m_engine->GarbageCollect(asGC_FULL_CYCLE, 1);
}

bool CASEngine::Init(Core::IMessageLog* log, bool autoGarbageCollect, bool /*jit*/)
{
    const CLogScope scope(*this, log);
    Shutdown();
    PrepareScriptLibrary();

    m_engine = asCreateScriptEngine(ANGELSCRIPT_VERSION);
    if (m_engine == nullptr)
        return false;
    if (m_engine->SetMessageCallback(asFUNCTION(OnMessage), this, asCALL_CDECL) < 0)
        return false;
    m_engine->SetEngineProperty(asEP_AUTO_GARBAGE_COLLECT, autoGarbageCollect ? 1 : 0);
    m_engine->SetEngineProperty(asEP_ALLOW_UNSAFE_REFERENCES, 1);
    m_engine->SetEngineProperty(asEP_BUILD_WITHOUT_LINE_CUES, 1);
    m_engine->SetEngineProperty(asEP_OPTIMIZE_BYTECODE, 1);
    m_engine->SetEngineProperty(asEP_USE_CHARACTER_LITERALS, 1);
    if (m_engine->SetEngineProperty(asEP_PROPERTY_ACCESSOR_MODE, 2) < 0)
        return false;

    RegisterStdString(m_engine);
    RegisterScriptArray(m_engine, true);
    RegisterStdStringUtils(m_engine);
    RegisterScriptMath(m_engine);
    RegisterScriptDateTime(m_engine);
    RegisterScriptFile(m_engine);
    RegisterScriptFileSystem(m_engine);
    RegisterScriptHandle(m_engine);
    RegisterScriptAny(m_engine);
    RegisterScriptDictionary(m_engine);
    RegisterExceptionRoutines(m_engine);
    RegisterXmlScriptAPI(*m_engine);
    RegisterUtf8ScriptAPI(*m_engine);
    RegisterStopWatchScriptAPI(*m_engine);
    RegisterScriptThread(*m_engine);
    RegisterMutexScriptAPI(*m_engine);

    m_anyHandleTypeId = m_engine->GetTypeIdByDecl("any@");
    m_stringTypeId = m_engine->GetTypeIdByDecl("string");

    if (!RegisterBuiltIns())
        return false;

    m_context = m_engine->CreateContext();
    if (m_context == nullptr)
        return false;
    m_context->SetExceptionCallback(asFUNCTION(OnException), this, asCALL_CDECL);
    m_builder = new CScriptBuilder();
    return true;
}

bool CASEngine::RegisterBuiltIns()
{
    m_genericBuiltIns = m_builtInConvention == EBuiltInConvention::Generic ||
                        (m_builtInConvention == EBuiltInConvention::Automatic && LibraryNeedsGenericConvention());
    return m_genericBuiltIns ? RegisterGenericBuiltIns() : RegisterNativeBuiltIns();
}

bool CASEngine::LibraryNeedsGenericConvention()
{
    const char* options = asGetLibraryOptions();
    return options != nullptr && std::strstr(options, "AS_MAX_PORTABILITY") != nullptr;
}

bool CASEngine::RegisterNativeBuiltIns()
{
    asIScriptEngine* engine = m_engine;
    engine->RegisterGlobalFunction("void print(const string &in)", asMETHOD(CASEngine, Print),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("double rand(double min=0,double max=1)", asMETHOD(CASEngine, Rand),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("int system(const string &in)", asMETHOD(CASEngine, System),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("int system(const string &in,string& out)",
                                   asMETHOD(CASEngine, SystemWithOutput), asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterObjectType("bytecode", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()", asMETHOD(IASScriptItem, AddRef),
                                    asCALL_THISCALL);
    engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()",
                                    asMETHOD(IASScriptItem, Release), asCALL_THISCALL);
    engine->RegisterGlobalFunction("bool exec(const string &in)", asMETHOD(CASEngine, Exec),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("bool exec(const bytecode &in)", asMETHOD(CASEngine, ExecCompiled),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("bytecode@ compile(const string &in)", asMETHOD(CASEngine, Compile),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("any@ eval(const string &in)", asMETHOD(CASEngine, Eval),
                                   asCALL_THISCALL_ASGLOBAL, this);
    engine->RegisterGlobalFunction("any@ eval(const bytecode &in)", asMETHOD(CASEngine, EvalCompiled),
                                   asCALL_THISCALL_ASGLOBAL, this);
    return engine->RegisterGlobalFunction("bytecode@ compileEval(const string &in)",
                                          asMETHOD(CASEngine, CompileEval), asCALL_THISCALL_ASGLOBAL,
                                          this) >= 0;
}

void CASEngine::Shutdown()
{
    // Script threads run in contexts of this engine: they end before it does.
    if (m_engine != nullptr)
        StopScriptThreads(*m_engine);
    if (m_context != nullptr)
        m_context->Release();
    m_context = nullptr;
    if (m_engine != nullptr)
        m_engine->ShutDownAndRelease();
    m_engine = nullptr;
    delete m_builder;
    m_builder = nullptr;
    m_module = nullptr;
    m_openGLRegistered = false;
    m_graphicsRegistered = false;
    m_guiRegistered = false;
    asThreadCleanup();
}

void CASEngine::SetMessageLog(Core::IMessageLog* log)
{
    m_log.store(log);
}

bool CASEngine::EnsureModule()
{
    if (m_module != nullptr)
        return true;
    if (m_engine == nullptr || m_builder == nullptr)
        return false;
    if (m_builder->StartNewModule(m_engine, nullptr) < 0)
        return false;
    m_module = m_builder->GetModule();
    return m_module != nullptr;
}

bool CASEngine::AddScriptFile(const char* path, Core::IMessageLog* log)
{
    const CLogScope scope(*this, log);
    if (!EnsureModule() || path == nullptr)
        return false;
    return m_builder->AddSectionFromFile(path) >= 0;
}

bool CASEngine::AddScriptSection(const char* sectionName, const char* code, Core::IMessageLog* log,
                                 int lineOffset)
{
    const CLogScope scope(*this, log);
    if (!EnsureModule() || code == nullptr)
        return false;
    return m_builder->AddSectionFromMemory(sectionName != nullptr ? sectionName : "", code, 0, lineOffset) >=
           0;
}

bool CASEngine::BuildModule(Core::IMessageLog* log)
{
    const CLogScope scope(*this, log);
    if (!EnsureModule())
        return false;
    return m_builder->BuildModule() >= 0;
}

void CASEngine::DiscardModule()
{
    // A context left prepared holds its function and, through it, the module's globals.
    if (m_context != nullptr && m_context->GetState() != asEXECUTION_ACTIVE)
        m_context->Unprepare();
    if (m_engine != nullptr && m_module != nullptr)
        m_engine->DiscardModule(m_module->GetName());
    m_module = nullptr;
}

asIScriptFunction* CASEngine::CompileSnippet(const char* code, int resultTypeId, asIScriptModule* module,
                                             const char* sectionName, int lineOffset)
{
    if (m_engine == nullptr || code == nullptr)
        return nullptr;
    const std::string returnType =
        resultTypeId != 0 ? m_engine->GetTypeDeclaration(resultTypeId, true) : "void";
    const std::string text = returnType + " _LocalScript_() {\n" + code + "\n;}";
    // A snippet run from a script may come from "_LocalScript_" itself: that
    // module stays while its code runs.
    if (module == nullptr)
        module =
            m_engine->GetModule(kLocalScriptName, asGetActiveContext() != nullptr ? asGM_CREATE_IF_NOT_EXISTS
                                                                                  : asGM_ALWAYS_CREATE);
    if (module == nullptr)
        return nullptr;
    const char* section = sectionName != nullptr && sectionName[0] != 0 ? sectionName : kLocalScriptName;
    asIScriptFunction* function = nullptr;
    if (module->CompileFunction(section, text.c_str(), lineOffset - 1, 0, &function) < 0)
        return nullptr;
    return function;
}

IASScript* CASEngine::CompileScript(const char* code, Core::IMessageLog* log, const char* sectionName,
                                    int lineOffset)
{
    const CLogScope scope(*this, log);
    if (!EnsureModule() || m_context == nullptr)
        return nullptr;
    asIScriptFunction* function = CompileSnippet(code, 0, m_module, sectionName, lineOffset);
    return function != nullptr ? new CASScript(function, *this) : nullptr;
}

IASScript* CASEngine::CompileScriptWithResult(const char* code, int resultTypeId, Core::IMessageLog* log)
{
    const CLogScope scope(*this, log);
    if (!EnsureModule() || m_context == nullptr)
        return nullptr;
    asIScriptFunction* function = CompileSnippet(code, resultTypeId, m_module, nullptr, 0);
    return function != nullptr ? new CASScript(function, *this) : nullptr;
}

int CASEngine::ExecuteString(const char* code, void* out, int resultTypeId, asIScriptModule* module,
                             asIScriptContext* context)
{
    asIScriptFunction* function = CompileSnippet(code, resultTypeId, module, nullptr, 0);
    if (function == nullptr)
        return -1;
    asIScriptContext* used = context != nullptr ? context : m_engine->CreateContext();
    if (used == nullptr)
    {
        function->Release();
        return -1;
    }
    const bool pushed = used == asGetActiveContext();
    int result = -1;
    if (!pushed || used->PushState() >= 0)
    {
        result = used->Prepare(function);
        if (result >= 0)
        {
            result = used->Execute();
            if (result == asEXECUTION_FINISHED && out != nullptr && resultTypeId != 0 &&
                !CopyReturnValue(m_engine, used, out, resultTypeId))
                result = -1;
        }
        // A prepared context holds the function and through it the module's
        // globals, which would keep the module from being discarded.
        if (pushed)
            used->PopState();
        else
            used->Unprepare();
    }
    if (context == nullptr)
        used->Release();
    function->Release();
    return result;
}

bool CASEngine::EvaluateToString(const char* code, char** out, Core::IMessageLog* log)
{
    *out = nullptr;
    const CLogScope scope(*this, log);
    if (!EnsureModule() || m_context == nullptr)
        return false;
    std::string text;
    if (ExecuteString(code, &text, m_stringTypeId, m_module, ContextForNestedRun(m_engine, m_context)) != 0)
        return false;
    *out = new char[text.size() + 1];
    std::memcpy(*out, text.c_str(), text.size() + 1);
    return true;
}

bool CASEngine::LoadNamespace(const char* name)
{
    if (name == nullptr || m_engine == nullptr)
        return false;
    bool* flag = nullptr;
    int (*registerBinding)(asIScriptEngine&) = nullptr;
    if (std::strcmp(name, "OpenGL") == 0)
    {
        flag = &m_openGLRegistered;
        registerBinding = RegisterGLScriptAPI;
    }
    else if (std::strcmp(name, "Ov::Graphics") == 0)
    {
        flag = &m_graphicsRegistered;
        registerBinding = RegisterGraphicsScriptAPI;
    }
    else if (std::strcmp(name, "Ov::GUI") == 0)
    {
        flag = &m_guiRegistered;
        registerBinding = RegisterInputScriptAPI;
    }
    else
    {
        return false;
    }
    if (!*flag)
    {
        *flag = true;
        registerBinding(*m_engine);
    }
    return *flag;
}

void CASEngine::OnMessage(const asSMessageInfo* message, void* engine)
{
    Core::IMessageLog* log = static_cast<CASEngine*>(engine)->m_log.load();
    if (log == nullptr)
        return;
    if (message == nullptr)
    {
        log->LogMessage(2, "Unknown Error", 0);
        return;
    }
    int kind = 2;
    std::string line;
    if (message->type == asMSGTYPE_ERROR)
    {
        kind = 0;
        line = "Error: ";
    }
    else if (message->type == asMSGTYPE_WARNING)
    {
        kind = 1;
        line = "Warning: ";
    }
    line += message->message != nullptr ? message->message : "";
    if (message->section != nullptr && message->section[0] != 0)
        line += std::string(" in ") + message->section + "(" + std::to_string(message->row) + ":" +
                std::to_string(message->col) + ")";
    log->LogMessage(kind, line.c_str(), 0);
}

void CASEngine::OnException(asIScriptContext* context, void* engine)
{
    Core::IMessageLog* log = static_cast<CASEngine*>(engine)->m_log.load();
    if (log == nullptr || context == nullptr)
        return;
    const char* exception = context->GetExceptionString();
    std::string line = std::string("Exception: ") + (exception != nullptr ? exception : "");
    int column = 0;
    const char* section = nullptr;
    const int row = context->GetExceptionLineNumber(&column, &section);
    if (section != nullptr && section[0] != 0)
        line +=
            std::string(" in ") + section + "(" + std::to_string(row) + ":" + std::to_string(column) + ")";
    log->LogMessage(0, line.c_str(), 0);
}

// Built-ins ------------------------------------------------------------------------------

void CASEngine::Print(const std::string& text)
{
    if (Core::IMessageLog* log = m_log.load())
    {
        log->LogMessage(2, text.c_str(), 0);
        return;
    }
    if (!text.empty())
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
}

double CASEngine::Rand(double min, double max)
{
    Core::RandomGenerator& generator =
        std::this_thread::get_id() == m_ownerThread ? m_random : ThreadRandomGenerator();
    return Core::RandomDouble(generator, min, max);
}

int CASEngine::System(const std::string& command)
{
    return System::RunShellCommand(command.c_str(), nullptr);
}

int CASEngine::SystemWithOutput(const std::string& command, std::string& output)
{
    // The script's string lives on the script stack with 4-byte alignment: only this
    // folder touches such objects, so the output is gathered in a string of our own.
    std::string gathered;
    const int result = System::RunShellCommand(command.c_str(), &gathered);
    output = std::move(gathered);
    return result;
}

bool CASEngine::Exec(const std::string& code)
{
    return ExecuteString(code.c_str(), nullptr, 0, m_module, ContextForNestedRun(m_engine, m_context)) == 0;
}

bool CASEngine::ExecCompiled(const IASScriptItem& script)
{
    IASScript* compiled = script.GetItem();
    return compiled != nullptr && compiled->Execute(nullptr);
}

IASScriptItem* CASEngine::Compile(const std::string& code)
{
    IASScript* script = CompileScript(code.c_str(), nullptr, nullptr, 0);
    if (script == nullptr)
        return nullptr;
    return new Core::RefCountItem<IASScript*, Core::OwnedPtr<IASScript>>(script);
}

CScriptAny* CASEngine::Eval(const std::string& code)
{
    CScriptAny* result = nullptr;
    const std::string wrapped = WrapEvalCode(code);
    if (ExecuteString(wrapped.c_str(), &result, m_anyHandleTypeId, m_module,
                      ContextForNestedRun(m_engine, m_context)) != 0)
    {
        if (result != nullptr)
            result->Release();
        return nullptr;
    }
    return result;
}

CScriptAny* CASEngine::EvalCompiled(const IASScriptItem& script)
{
    IASScript* compiled = script.GetItem();
    CScriptAny* result = nullptr;
    if (compiled == nullptr || !compiled->ExecuteWithResult(&result, m_anyHandleTypeId, nullptr))
        return nullptr;
    return result;
}

IASScriptItem* CASEngine::CompileEval(const std::string& code)
{
    IASScript* script = CompileScriptWithResult(WrapEvalCode(code).c_str(), m_anyHandleTypeId, nullptr);
    if (script == nullptr)
        return nullptr;
    return new Core::RefCountItem<IASScript*, Core::OwnedPtr<IASScript>>(script);
}

// Compiled snippets ----------------------------------------------------------------------

CASEngine::CASScript::CASScript(asIScriptFunction* function, CASEngine& engine)
    : m_function(function), m_engine(engine)
{
}

CASEngine::CASScript::~CASScript()
{
    if (m_function != nullptr)
        m_function->Release();
}

bool CASEngine::CASScript::Execute(Core::IMessageLog* log)
{
    return Run(nullptr, 0, false, log);
}

bool CASEngine::CASScript::ExecuteWithResult(void* out, int typeId, Core::IMessageLog* log)
{
    return Run(out, typeId, true, log);
}

bool CASEngine::CASScript::Run(void* out, int typeId, bool withResult, Core::IMessageLog* log)
{
    const CLogScope scope(m_engine, log);
    if (m_function == nullptr || m_engine.m_context == nullptr)
        return false;
    // A script thread running a snippet uses its own context, never the owner's.
    asIScriptContext* const active = asGetActiveContext();
    asIScriptContext* context =
        active != nullptr && active->GetEngine() == m_engine.m_engine ? active : m_engine.m_context;
    const bool pushed = context == active;
    if (pushed && context->PushState() < 0)
        return false;
    bool result = false;
    if (context->Prepare(m_function) >= 0)
    {
        result = context->Execute() == asEXECUTION_FINISHED;
        if (result && withResult)
        {
            result = typeId == m_function->GetReturnTypeId();
            if (result && out != nullptr && typeId != 0)
                result = CopyReturnValue(m_engine.m_engine, context, out, typeId);
        }
    }
    // The context stays prepared: running the same snippet again skips most
    // of the preparation. DiscardModule and Shutdown unprepare it.
    if (pushed)
        context->PopState();
    return result;
}

CASCommand::CASCommand(IASScript* script, bool owned, Core::IMessageLog* log)
    : Core::TOwnership<IASScript>(script, owned), m_log(log)
{
}

void CASCommand::Execute()
{
    if (IASScript* script = GetObject())
        script->Execute(m_log);
}

} // namespace Orvel::AngelScriptEngine
