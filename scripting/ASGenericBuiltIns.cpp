// The built-ins in AngelScript's generic calling convention, for a library
// built for maximum portability. Each reads its arguments from the call record,
// runs the native form of the same script function on the engine wrapper (the
// registration's auxiliary object) and writes the result to the record's return
// location, so both conventions behave alike by construction.

#include "scripting/ASEngine.h"

#include <angelscript/scriptany.h>

#include <cstring>
#include <string>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

CASEngine& GenericCallEngine(asIScriptGeneric* call)
{
    return *static_cast<CASEngine*>(call->GetAuxiliary());
}

// A reference argument: the record holds the address of the script's object
// in a stack slot that is only 4-byte aligned, so the pointer is copied out.
template <typename T>
T& GenericCallReference(asIScriptGeneric* call, asUINT index)
{
    T* object = nullptr;
    std::memcpy(&object, call->GetAddressOfArg(index), sizeof(object));
    return *object;
}

std::string& GenericCallString(asIScriptGeneric* call, asUINT index)
{
    return GenericCallReference<std::string>(call, index);
}

const IASScriptItem& GenericCallBytecode(asIScriptGeneric* call, asUINT index)
{
    return GenericCallReference<const IASScriptItem>(call, index);
}

// Writes a result where the library expects it; a call without a return
// location (none is asked for) does no work at all, as the callers check first.
template <typename T>
void StoreGenericResult(void* location, T value)
{
    std::memcpy(location, &value, sizeof(value));
}

} // namespace

void CASEngine::GenericPrint(asIScriptGeneric* call)
{
    GenericCallEngine(call).Print(GenericCallString(call, 0));
}

void CASEngine::GenericRand(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).Rand(call->GetArgDouble(0), call->GetArgDouble(1)));
}

void CASEngine::GenericSystem(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).System(GenericCallString(call, 0)));
}

void CASEngine::GenericSystemWithOutput(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).SystemWithOutput(GenericCallString(call, 0),
                                                                         GenericCallString(call, 1)));
}

void CASEngine::GenericBytecodeAddRef(asIScriptGeneric* call)
{
    static_cast<IASScriptItem*>(call->GetObject())->AddRef();
}

void CASEngine::GenericBytecodeRelease(asIScriptGeneric* call)
{
    static_cast<IASScriptItem*>(call->GetObject())->Release();
}

void CASEngine::GenericExecString(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).Exec(GenericCallString(call, 0)));
}

void CASEngine::GenericExecBytecode(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).ExecCompiled(GenericCallBytecode(call, 0)));
}

// Handle results: the pointer is written and the reference the native form
// created passes with it to the script.
void CASEngine::GenericCompile(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).Compile(GenericCallString(call, 0)));
}

void CASEngine::GenericCompileEval(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).CompileEval(GenericCallString(call, 0)));
}

void CASEngine::GenericEvalString(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).Eval(GenericCallString(call, 0)));
}

void CASEngine::GenericEvalBytecode(asIScriptGeneric* call)
{
    void* result = call->GetAddressOfReturnLocation();
    if (result == nullptr)
        return;
    StoreGenericResult(result, GenericCallEngine(call).EvalCompiled(GenericCallBytecode(call, 0)));
}

// Registered in the order of the native forms; the last result decides.
bool CASEngine::RegisterGenericBuiltIns()
{
    asIScriptEngine* engine = m_engine;
    engine->RegisterGlobalFunction("void print(const string &in)", asFUNCTION(GenericPrint), asCALL_GENERIC,
                                   this);
    engine->RegisterGlobalFunction("double rand(double min=0,double max=1)", asFUNCTION(GenericRand),
                                   asCALL_GENERIC, this);
    engine->RegisterGlobalFunction("int system(const string &in)", asFUNCTION(GenericSystem), asCALL_GENERIC,
                                   this);
    engine->RegisterGlobalFunction("int system(const string &in,string& out)",
                                   asFUNCTION(GenericSystemWithOutput), asCALL_GENERIC, this);
    engine->RegisterObjectType("bytecode", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("bytecode", asBEHAVE_ADDREF, "void f()", asFUNCTION(GenericBytecodeAddRef),
                                    asCALL_GENERIC, this);
    engine->RegisterObjectBehaviour("bytecode", asBEHAVE_RELEASE, "void f()",
                                    asFUNCTION(GenericBytecodeRelease), asCALL_GENERIC, this);
    engine->RegisterGlobalFunction("bool exec(const string &in)", asFUNCTION(GenericExecString), asCALL_GENERIC,
                                   this);
    engine->RegisterGlobalFunction("bool exec(const bytecode &in)", asFUNCTION(GenericExecBytecode),
                                   asCALL_GENERIC, this);
    engine->RegisterGlobalFunction("bytecode@ compile(const string &in)", asFUNCTION(GenericCompile),
                                   asCALL_GENERIC, this);
    engine->RegisterGlobalFunction("any@ eval(const string &in)", asFUNCTION(GenericEvalString), asCALL_GENERIC,
                                   this);
    engine->RegisterGlobalFunction("any@ eval(const bytecode &in)", asFUNCTION(GenericEvalBytecode),
                                   asCALL_GENERIC, this);
    return engine->RegisterGlobalFunction("bytecode@ compileEval(const string &in)",
                                          asFUNCTION(GenericCompileEval), asCALL_GENERIC, this) >= 0;
}

} // namespace Orvel::AngelScriptEngine
