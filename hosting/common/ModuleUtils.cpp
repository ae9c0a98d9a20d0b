#include "hosting/common/ModuleUtils.h"

#include "graphics/surface/CairoGdi.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace Orvel::Audio::Hosting
{

namespace
{

std::mutex& ModuleCountsLock()
{
    static std::mutex lock;
    return lock;
}

// Handle -> handles held through LoadModule and not yet freed.
std::map<ModuleHandle, int>& ModuleCounts()
{
    static std::map<ModuleHandle, int> counts;
    return counts;
}

thread_local std::string t_lastModuleError;

void CountModuleLoad(ModuleHandle module)
{
    std::lock_guard<std::mutex> guard(ModuleCountsLock());
    ++ModuleCounts()[module];
}

// The loader's record of the object that a handle or address belongs to.
const link_map* LinkMapOfHandle(ModuleHandle module)
{
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0)
        return nullptr;
    return map;
}

const link_map* LinkMapOfAddress(const void* address)
{
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return map;
}

void* SymbolInsideObject(void* handle, const char* name)
{
    if (handle == nullptr || name == nullptr)
        return nullptr;
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr)
        return nullptr;
    const link_map* owner = LinkMapOfHandle(handle);
    if (owner == nullptr || LinkMapOfAddress(symbol) != owner)
        return nullptr;
    return symbol;
}

} // namespace

ModuleHandle LoadModule(const char* path, bool* notYetLoaded)
{
    if (path == nullptr || *path == '\0')
    {
        t_lastModuleError = "no module path";
        return nullptr;
    }
    if (notYetLoaded != nullptr)
    {
        // A counted handle of a module already in the process.
        if (ModuleHandle present = dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD))
        {
            *notYetLoaded = false;
            CountModuleLoad(present);
            return present;
        }
    }
    ModuleHandle module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        const char* message = dlerror();
        t_lastModuleError = message != nullptr ? message : "the module could not be loaded";
        return nullptr;
    }
    if (notYetLoaded != nullptr)
        *notYetLoaded = true;
    // A plug-in may draw with cairo itself and keep its fonts in statics of its own
    // (unloaded modules stay mapped to the end): resetting cairo's statics at exit
    // under them aborts the program as it quits.
    Graphics::KeepCairoStaticsAtExit();
    CountModuleLoad(module);
    return module;
}

void* GetModuleProcAddress(ModuleHandle module, const char* name)
{
    return SymbolInsideObject(module, name);
}

void* GetProgramProcAddress(const char* name)
{
    void* program = dlopen(nullptr, RTLD_NOW);
    void* symbol = SymbolInsideObject(program, name);
    if (program != nullptr)
        dlclose(program);
    return symbol;
}

void FreeModule(ModuleHandle module)
{
    if (module == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(ModuleCountsLock());
        auto found = ModuleCounts().find(module);
        if (found != ModuleCounts().end() && --found->second <= 0)
            ModuleCounts().erase(found);
    }
    dlclose(module);
}

int GetModuleLoadCount(ModuleHandle module)
{
    if (module == nullptr)
        return 0;
    std::lock_guard<std::mutex> guard(ModuleCountsLock());
    auto found = ModuleCounts().find(module);
    return found != ModuleCounts().end() ? found->second : 0;
}

std::string GetLastModuleError()
{
    return t_lastModuleError;
}

std::string GetModuleFileStem(const char* path)
{
    if (path == nullptr)
        return {};
    return std::filesystem::path(path).stem().string();
}

} // namespace Orvel::Audio::Hosting
