#pragma once

// Plug-in modules (shared objects) for the hosts of every plug-in format.
//
// Modules are opened with RTLD_NOW | RTLD_LOCAL: symbols of one plug-in never
// resolve those of another. (Deep binding is avoided: it breaks the address
// sanitizer's interceptors.) The dynamic loader keeps its own reference
// counts but does not tell them, so the counts of the handles handed out here
// are kept in a table of our own, which GetModuleLoadCount reads.

#include <string>

namespace Orvel::Audio::Hosting
{

using ModuleHandle = void*;

// Loads the module at the UTF-8 path. With notYetLoaded, a module that is
// already in the process is taken (a counted handle) and notYetLoaded tells
// false; otherwise the module is loaded and notYetLoaded tells true. Null on
// failure; the loader's message then goes to GetLastModuleError.
ModuleHandle LoadModule(const char* path, bool* notYetLoaded);
// The exported symbol, only when it lies inside that module itself (not in a
// library it depends on, nor in the program); null otherwise.
void* GetModuleProcAddress(ModuleHandle module, const char* name);
// An export of the running program itself; null when absent.
void* GetProgramProcAddress(const char* name);
// Drops one counted handle; the module goes when the last one is freed.
void FreeModule(ModuleHandle module);
// The handles of this module that are held now (0 for null or unknown).
int GetModuleLoadCount(ModuleHandle module);
// The loader's message of the last failed LoadModule on this thread.
std::string GetLastModuleError();
// The file name without folder and extension ("MyEffect" for ".../MyEffect.so").
std::string GetModuleFileStem(const char* path);

} // namespace Orvel::Audio::Hosting
