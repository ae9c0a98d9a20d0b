/*
 * Opens and closes plug-in modules with their entry and exit functions, fetches their factory and
 * turns sub-category text into a category number. Load and unload rely on the same load count
 * under the same lock: it is read after a handle is taken and before one is freed, so 1 means the
 * first handle in one place and the last in the other.
 */
#include "hosting/vst3/VST3ModuleLoader.h"

#include "datamodel/description/FilterProductInfo.h"
#include "platform/vst3/VST3Module.h"

#include <cstring>
#include <mutex>
#include <string>

namespace Orvel::Audio::VST3Host
{

using namespace Platform::VST3;

namespace
{

std::mutex& VST3ModuleEntryLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

Hosting::ModuleHandle LoadVST3Module(const char* path)
{
    const std::string binary = GetVST3ModuleBinaryPath(path);
    if (binary.empty())
        return nullptr;
    std::lock_guard<std::mutex> guard(VST3ModuleEntryLock());
    bool notYetLoaded = false;
    Hosting::ModuleHandle module = Hosting::LoadModule(binary.c_str(), &notYetLoaded);
    if (module == nullptr)
        return nullptr;
    if (Hosting::GetModuleLoadCount(module) == 1)
    {
        auto entry = reinterpret_cast<ModuleEntryProc>(Hosting::GetModuleProcAddress(module, kModuleEntryProcName));
        // A module without an entry function is accepted as it is; only an entry that answers
        // false undoes the load.
        if (entry != nullptr && !entry(module))
        {
            Hosting::FreeModule(module);
            return nullptr;
        }
    }
    return module;
}

void UnloadVST3Module(Hosting::ModuleHandle module)
{
    if (module == nullptr)
        return;
    std::lock_guard<std::mutex> guard(VST3ModuleEntryLock());
    if (Hosting::GetModuleLoadCount(module) == 1)
    {
        // The exit function lives in the module, so it has to run before the handle is freed.
        auto exit = reinterpret_cast<ModuleExitProc>(Hosting::GetModuleProcAddress(module, kModuleExitProcName));
        if (exit != nullptr)
            exit();
    }
    Hosting::FreeModule(module);
}

IPluginFactory* GetVST3ModuleFactory(Hosting::ModuleHandle module)
{
    auto getFactory = reinterpret_cast<GetFactoryProc>(Hosting::GetModuleProcAddress(module, kGetFactoryProcName));
    return getFactory != nullptr ? getFactory() : nullptr;
}

int GetVST3CategoryNumber(const char* subCategories)
{
    struct CVST3CategoryRow
    {
        const char* pattern;
        int category;
    };
    // Order matters, since a row matches any text that begins with its pattern. The bare "Fx"
    // stands last to catch the remaining effects, such as "Fx|EQ"; placed first, it would hide
    // every other "Fx" row. "Instrument|Synth" matches "Instrument".
    static const CVST3CategoryRow rows[] = {
        {"Fx|Analyzer", DSP::kCategoryAnalyzer},     {"Fx|Dynamics", DSP::kCategoryDynamics},
        {"Fx|Filter", DSP::kCategoryFilter},         {"Fx|Distortion", DSP::kCategoryDistortion},
        {"Fx|Delay", DSP::kCategoryDelay},           {"Fx|Reverb", DSP::kCategoryReverb},
        {"Fx|Modulation", DSP::kCategoryModulation}, {"Instrument", DSP::kCategoryInstrument},
        {"Fx|Generator", DSP::kCategoryGenerator},   {"Fx", DSP::kCategoryEffect},
    };
    if (subCategories != nullptr)
        for (const CVST3CategoryRow& row : rows)
            if (std::strncmp(subCategories, row.pattern, std::strlen(row.pattern)) == 0)
                return row.category;
    return DSP::kCategoryOther;
}

} // namespace Orvel::Audio::VST3Host
