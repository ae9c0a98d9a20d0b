/*
 * Finds a VST 2 module's entry by name and runs it, publishing the wanted shell ID in an atomic
 * that GetCurrentVSTShellID reads while the entry runs.
 */
#include "hosting/vst2/VSTLoader.h"

#include <atomic>

namespace Orvel::Audio::VSTHost
{

namespace
{

std::atomic<int> g_currentVSTShellID{0};

} // namespace

std::recursive_mutex& GetVSTLoaderLock()
{
    static std::recursive_mutex lock;
    return lock;
}

int GetCurrentVSTShellID()
{
    return g_currentVSTShellID.load();
}

Platform::VST2::VSTPluginMainProc FindVSTEntry(Hosting::ModuleHandle module)
{
    void* entry = Hosting::GetModuleProcAddress(module, "VSTPluginMain");
    if (entry == nullptr)
        entry = Hosting::GetModuleProcAddress(module, "main");
    return reinterpret_cast<Platform::VST2::VSTPluginMainProc>(entry);
}

Platform::VST2::AEffect* CallVSTEntry(Platform::VST2::VSTPluginMainProc entry, int shellID)
{
    if (entry == nullptr)
        return nullptr;
    // Held until the return, so the ID is set, used and put back to 0 before another thread's call
    // can replace it.
    std::lock_guard<std::recursive_mutex> guard(GetVSTLoaderLock());
    g_currentVSTShellID = shellID;
    Platform::VST2::AEffect* effect = entry(VSTHostCallback);
    g_currentVSTShellID = 0;
    return effect;
}

} // namespace Orvel::Audio::VSTHost
