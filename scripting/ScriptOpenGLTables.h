#pragma once

// The OpenGL binding's tables: the tokens and the functions taken over unchanged.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>

namespace Orvel::AngelScriptEngine
{

struct SGLScriptConstant
{
    const char* name;
    bool bitfield;
    std::uint32_t value;
};

struct SGLScriptFunction
{
    const char* declaration;
    AngelScript::asSFuncPtr function;
};

// The project's table of the OpenGL 1.1 tokens, then the extension tokens and
// the two OpenGL 1.0 names, in registration order. Script properties point at
// the values, which live as long as the process.
extern const SGLScriptConstant kGLScriptConstants[];
extern const std::size_t kGLScriptConstantCount;
// The OpenGL 1.1 functions whose arguments and result are plain numbers.
extern const SGLScriptFunction kGLScriptFunctions[];
extern const std::size_t kGLScriptFunctionCount;

} // namespace Orvel::AngelScriptEngine
