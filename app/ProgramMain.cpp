#include "app/ProgramMain.h"

#include "app/NetworkAudioDevicePrefsDialog.h"
#include "app/PluginApplication.h"
#include "app/ProcessSignals.h"
#include "audioio/devices/ALSAMessages.h"
#include "audioio/network/NetworkAudioDevice.h"
#include "hosting/loaders/PluginPropertyLoaders.h"
#include "pluginhost/PluginsChainFilter.h"
#include "core/system/ProcessHeap.h"
#include "gui/core/application/Application.h"
#include "gui/core/application/ProgramDisplay.h"
#include "scripting/ScriptEngineSetup.h"

#include <pa_jack.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace Orvel::App
{

namespace
{
constexpr const char* kExportSwitch = "--Quillet";

// The program the running ProgramMain set up (the application runner's factory takes
// no argument).
const SProgramSetup* g_setup = nullptr;

std::string ProgramName(const char* path)
{
    std::string name = path != nullptr ? path : "";
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return name.empty() ? "program" : name;
}
} // namespace

ProgramEntry FindOwnExport(const SProgramSetup& setup, const char* name)
{
    if (name == nullptr || *name == '\0' || setup.exports == nullptr)
        return nullptr;
    for (int i = 0; i < setup.exportCount; ++i)
        if (setup.exports[i].name != nullptr && std::strcmp(setup.exports[i].name, name) == 0)
            return setup.exports[i].entry;
    return nullptr;
}

void InstallProgramServices()
{
    Audio::IO::InstallALSAMessageHandler();
    // Before anything lists the devices: the catalogues are made once, on first use.
    Audio::IO::RegisterNetworkAudioSubSystem();
    // The network device's control panel is the skinned settings dialog.
    Audio::IO::RegisterNetworkAudioDevicePrefsDialog();
    Audio::PluginHost::SetPluginFileLoadersHook(&Audio::VSTHost::RegisterPluginFileLoaders);
}

int ProgramMain(int argc, char** argv, const SProgramSetup& setup)
{
    // Before anything allocates much: drawing must not hand its buffers back to the
    // system on every frame. Under another allocator this changes nothing.
    Core::ConfigureProcessHeap();
    if (argc > 2 && argv != nullptr && argv[1] != nullptr && std::strcmp(argv[1], kExportSwitch) == 0)
    {
        if (ProgramEntry entry = FindOwnExport(setup, argv[2]))
        {
            // The switch goes; the entry's own name stays at index 1.
            std::vector<char*> arguments;
            arguments.reserve(std::size_t(argc));
            arguments.push_back(argv[0]);
            for (int i = 2; i < argc; ++i)
                arguments.push_back(argv[i]);
            arguments.push_back(nullptr);
            return entry(argc - 1, arguments.data());
        }
    }

    // A quit asked while the program still starts (seconds on a loaded machine) waits
    // for the signals' thread below instead of ending the process half-way.
    CTerminationSignals::Hold();
    InstallProgramServices();
    const std::string name = ProgramName(argc > 0 && argv != nullptr ? argv[0] : nullptr);
    if (!GUI::OpenProgramDisplay(name.c_str()))
        return GUI::kNoDisplayExitCode;

    // PortAudio keeps the pointer: the name lives as long as the process.
    static std::string jackName;
    jackName = setup.jackClientName != nullptr ? setup.jackClientName : name;
    PaJack_SetClientName(jackName.c_str());

    // Skins' build-time scripts run on the AngelScript engine.
    AngelScriptEngine::InstallSkinScriptEngine();
    // Skin models' scripts (SCRIPT elements, script actions and triggers) too.
    AngelScriptEngine::InstallApplicationScriptEngine();
    CTerminationSignals signals;
    signals.Start();
    g_setup = &setup;
    const int code = GUI::RunApplication(&CreatePluginApplication, &DestroyPluginApplication, argc, argv);
    g_setup = nullptr;
    signals.Stop();
    return code;
}

GUI::IApplicationHandler* CreatePluginApplication()
{
    if (g_setup == nullptr)
        return nullptr;
    return new (std::nothrow) CPluginApplication(*g_setup);
}

void DestroyPluginApplication(GUI::IApplicationHandler* handler)
{
    delete handler;
}

} // namespace Orvel::App
