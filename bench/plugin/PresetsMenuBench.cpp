// Opening the editor's main menu over 2,000 user presets in 100 folders and a
// user skins folder of 200 skin files (warm cache; aim: 50 ms), the folder
// scan alone (the presets manager's refresh and the skin listing), and
// `find DIR -name '*.preset' | sort` (findutils) over the same presets tree as
// the floor of any scan (aim: the menu's scan within 2x of it).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "gui/win32/windows/Menus.h"
#include "platform/winui/queue/testing.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/state/PluginState.h"
#include "plugin/model/Presets.h"
#include "plugingui/editor/AudioPluginSkinGUI.h"
#include "plugingui/editor/PluginGUIFactory.h"
#include "tests/datamodel/TestFilters.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;

// 100 folders of 20 files give the 2,000 presets; 60 loose skins and 70 packs of two give 60 + 140
// = 200 skin files.
constexpr int kPresetFolders = 100;
constexpr int kPresetsPerFolder = 20;
constexpr int kLooseSkins = 60;
constexpr int kSkinPacks = 70; // two skins each

class CBenchPaths : public CAudioPluginFilePathsBase
{
public:
    explicit CBenchPaths(const std::string& root)
    {
        SetFactoryPaths(root + "/data/");
        SetSettingsFolder(root + "/settings/");
        SetUserFolders(root + "/user/", true);
    }
};

// Creates the missing parent folders first, because an ofstream makes the file but not the folders
// above it.
void WriteBenchFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Holds the temporary tree and the plug-in that reads it. The constructor works in a fixed order:
// environment, paths, files, then the plug-in, so that the tree is complete before the model is
// made.
struct CMenuRig
{
    CMenuRig()
    {
        // The process id in the name keeps two runs at the same time out of each other's files.
        root = std::filesystem::temp_directory_path() / ("orvel-menu-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        // Set before the settings and the plug-in are built, so that a lookup of the home or
        // config folder made by them lands in the temporary tree and not in the real user's.
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
        WinUi::Testing::UseMemoryBackend();
        settings = std::make_unique<TAudioPluginConfig<CBenchPaths>>(root.string() + "/layout");
        const IAudioPluginDataPath& paths = settings->GetDataPath();
        WriteBenchFile(std::filesystem::path(paths.GetFactorySkinsFolder()) / "default.xml",
                       "<SKIN width='10' height='10'/>");
        presetsFolder = paths.GetUserPresetsFolder();
        // Writes "Bank 0/Preset 0.preset" up to "Bank 99/Preset 19.preset"; file names repeat
        // between folders, full paths do not.
        for (int f = 0; f < kPresetFolders; ++f)
            for (int p = 0; p < kPresetsPerFolder; ++p)
                WriteBenchFile(std::filesystem::path(presetsFolder) / ("Bank " + std::to_string(f)) /
                                   ("Preset " + std::to_string(p) + ".preset"),
                               "<Preset/>");
        const std::filesystem::path skins = paths.GetUserSkinsFolder();
        for (int s = 0; s < kLooseSkins; ++s)
            WriteBenchFile(skins / ("skin" + std::to_string(s) + ".xml"), "<SKIN/>");
        for (int k = 0; k < kSkinPacks; ++k)
            for (const char* name : {"light.xml", "dark.xml"})
                WriteBenchFile(skins / ("pack" + std::to_string(k)) / name, "<SKIN/>");

        auto core = std::make_unique<Orvel::Tests::CTestFilter>(2, 2);
        core->AddInputParam("Gain", 0.0, 10.0, 1.0);
        PluginFromCoreSettings record;
        // release() ends the unique_ptr's ownership, so the core travels on as a plain pointer in
        // the record.
        record.core = core.release();
        record.gui = CreatePluginSkinGUI();
        auto model = std::make_unique<CAudioPluginInternalsBase>(record, *settings, "App");
        CPluginState::Install(*model);
        // Taken before the model moves into the plug-in. Moving the unique_ptr leaves the model at
        // its address, so the pointer holds for as long as the plug-in keeps that model.
        presets = &model->GetPresets();
        plugin = std::make_unique<CAudioPluginFromCore>(std::move(model));
        gui = dynamic_cast<CAudioPluginSkinGUI*>(plugin->GetModel().GetGUI());
    }
    ~CMenuRig()
    {
        // The plug-in goes before the settings its model was built on, and the files go last.
        plugin.reset();
        settings.reset();
        std::error_code error;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from inside a destructor.
        std::filesystem::remove_all(root, error);
    }

    std::filesystem::path root;
    std::string presetsFolder;
    std::unique_ptr<TAudioPluginConfig<CBenchPaths>> settings;
    std::unique_ptr<CAudioPluginFromCore> plugin;
    CPresetsManager* presets = nullptr;
    CAudioPluginSkinGUI* gui = nullptr;
};

// Built on the first call and shared by the benchmarks below, so the files are written once per
// run. Each benchmark calls it ahead of its loop, which keeps the setup out of the measured time.
CMenuRig& Rig()
{
    static CMenuRig rig;
    return rig;
}

void BM_OpenMainMenuWithPresetsAndSkins(benchmark::State& run)
{
    CMenuRig& rig = Rig();
    int entries = 0;
    for (auto _ : run)
    {
        // Declared before the menu and therefore destroyed after it. Making and destroying both
        // counts towards each iteration.
        CAudioPluginSkinGUI::CMainMenuActions actions(*rig.gui);
        GUI::CPopupMenu menu;
        rig.gui->BuildMainMenu(menu, actions);
        entries = menu.GetItemCount();
        benchmark::DoNotOptimize(entries);
    }
    run.counters["presets"] = rig.presets->GetUserPresets().GetCount();
}
BENCHMARK(BM_OpenMainMenuWithPresetsAndSkins)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the opening that reads the folders.
void BM_MenuFolderScan(benchmark::State& run)
{
    CMenuRig& rig = Rig();
    const std::string skins = rig.settings->GetDataPath().GetUserSkinsFolder();
    for (auto _ : run)
    {
        rig.presets->RefreshPresets();
        // A new result object in each pass, so that no listing starts with the entries of the one
        // before.
        CSkinFolder folder;
        benchmark::DoNotOptimize(ListSkinFolder(skins, folder, true));
    }
}
BENCHMARK(BM_MenuFolderScan)->Unit(benchmark::kMillisecond)->UseRealTime();

// Covers the presets tree only, while the folder scan above also lists the skins.
void BM_FindSortFloor(benchmark::State& run)
{
    CMenuRig& rig = Rig();
    // The single quotes keep the path whole and pass the pattern to find unexpanded by the shell.
    const std::string command = "find '" + rig.presetsFolder + "' -name '*.preset' | sort > /dev/null";
    for (auto _ : run)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}
// The work happens in child processes, whose CPU time the benchmark's own thread does not show, so
// wall time is what counts here. It includes starting the shell, find and sort.
BENCHMARK(BM_FindSortFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
