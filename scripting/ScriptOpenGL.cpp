/*
 * Binds fixed-function OpenGL into a script engine from two tables and four wrappers.
 * RegisterGLScriptAPI adds the type names first, then the tokens, then the functions, since later
 * declarations are written with the earlier names. The wrappers exist because the C functions take
 * a bare pointer without a length: GLParameterValues compares the script array's size with
 * GetGLParameterValueCount before OpenGL reads from it.
 */
#include "scripting/ScriptOpenGL.h"

#include <GL/gl.h>
#include <angelscript/scriptarray.h>

#include "scripting/ScriptOpenGLTables.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace AngelScript;

namespace Orvel::AngelScriptEngine
{

namespace
{

// The array forms read as many values as the parameter has; a shorter array
// raises the script exception and OpenGL is not called.
template <class T>
const T* GLParameterValues(const CScriptArray& values, GLenum pname)
{
    // At least 1 for any `pname`, so an empty array is refused and At(0) below has an element to
    // point at. GL_POSITION needs 4: an array of 3 raises the exception, one of 6 passes and its
    // last two values are not read.
    const asUINT needed = static_cast<asUINT>(GetGLParameterValueCount(pname));
    if (values.GetSize() < needed)
    {
        // Outside a running script there is no context; the null result alone then stops the call.
        if (asIScriptContext* context = asGetActiveContext())
            context->SetException("Index out of bounds");
        return nullptr;
    }
    // Points into the array without copying. T has to match the element type, which the
    // declarations ensure by pairing array<GLfloat> with GLfloat and array<GLint> with GLint.
    return static_cast<const T*>(values.At(0));
}

void GLLightfvForScript(GLenum light, GLenum pname, const CScriptArray& values)
{
    if (const GLfloat* data = GLParameterValues<GLfloat>(values, pname))
        glLightfv(light, pname, data);
}

void GLLightivForScript(GLenum light, GLenum pname, const CScriptArray& values)
{
    if (const GLint* data = GLParameterValues<GLint>(values, pname))
        glLightiv(light, pname, data);
}

void GLMaterialfvForScript(GLenum face, GLenum pname, const CScriptArray& values)
{
    if (const GLfloat* data = GLParameterValues<GLfloat>(values, pname))
        glMaterialfv(face, pname, data);
}

void GLMaterialivForScript(GLenum face, GLenum pname, const CScriptArray& values)
{
    if (const GLint* data = GLParameterValues<GLint>(values, pname))
        glMaterialiv(face, pname, data);
}

} // namespace

int GetGLParameterValueCount(unsigned int pname)
{
    switch (pname)
    {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
    case GL_EMISSION:
    case GL_AMBIENT_AND_DIFFUSE:
        return 4;
    case GL_SPOT_DIRECTION:
    case GL_COLOR_INDEXES:
        return 3;
    // Single values such as GL_SHININESS end here, and so does any unknown token.
    default:
        return 1;
    }
}

int RegisterGLScriptAPI(asIScriptEngine& engine)
{
    static const char* const kTypedefs[][2] = {
        {"GLenum", "uint"},     {"GLboolean", "uint8"}, {"GLbitfield", "uint"}, {"GLbyte", "int8"},
        {"GLshort", "int16"},   {"GLint", "int"},       {"GLsizei", "int"},     {"GLubyte", "uint8"},
        {"GLushort", "uint16"}, {"GLuint", "uint"},     {"GLfloat", "float"},   {"GLclampf", "float"},
        {"GLdouble", "double"}, {"GLclampd", "double"},
    };
    for (const auto& typedefPair : kTypedefs)
        engine.RegisterTypedef(typedefPair[0], typedefPair[1]);
    for (std::size_t i = 0; i < kGLScriptConstantCount; ++i)
    {
        const SGLScriptConstant& constant = kGLScriptConstants[i];
        const std::string declaration =
            std::string(constant.bitfield ? "const GLbitfield " : "const GLenum ") + constant.name;
        // The const_cast only satisfies the engine's void* parameter; the declaration is const, so
        // scripts cannot assign to the token.
        engine.RegisterGlobalProperty(declaration.c_str(), const_cast<std::uint32_t*>(&constant.value));
    }
    // A library built with this option cannot call native functions directly, so scripts get the
    // types and tokens only, and 0 is returned.
    if (std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr)
        return 0;
    // The library's exports use the C calling convention here (no stdcall on this platform).
    for (std::size_t i = 0; i < kGLScriptFunctionCount; ++i)
        engine.RegisterGlobalFunction(kGLScriptFunctions[i].declaration, kGLScriptFunctions[i].function,
                                      asCALL_CDECL);
    engine.RegisterGlobalFunction("void glLightfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                  asFUNCTION(GLLightfvForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("void glLightiv(GLenum light, GLenum pname, const array<GLint>& ) ",
                                  asFUNCTION(GLLightivForScript), asCALL_CDECL);
    engine.RegisterGlobalFunction("void glMaterialfv(GLenum light, GLenum pname, const array<GLfloat>& ) ",
                                  asFUNCTION(GLMaterialfvForScript), asCALL_CDECL);
    // The result is that of this last registration: the function's id, or a negative error code.
    return engine.RegisterGlobalFunction(
        "void glMaterialiv(GLenum light, GLenum pname, const array<GLint>& ) ",
        asFUNCTION(GLMaterialivForScript), asCALL_CDECL);
}

} // namespace Orvel::AngelScriptEngine
