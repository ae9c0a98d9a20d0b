// A directory menu over 5000 files in 50 folders: one refresh lists the tree,
// builds a sub-menu per folder and an item (with its action) per file in a
// real menu of the windowing layer (memory backend). Beside it `find ROOT
// -type f`, process start included. Aims: a refresh under 200 ms, and within
// 3 times find.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "actions/folders/DirectoryMenuBuilder.h"
#include "core/objects/NamedAttributes.h"
#include "gui/win32/windows/Menus.h"
#include "platform/winui/queue/testing.h"

namespace
{

using namespace Orvel;
namespace fs = std::filesystem;

constexpr int kMenuFolders = 50;
constexpr int kMenuFilesPerFolder = 100;

const fs::path& MenuTree()
{
    static const fs::path root = [] {
        const fs::path made = fs::temp_directory_path() / "orvel-directory-menu-bench";
        if (!fs::exists(made / "done"))
        {
            fs::remove_all(made);
            for (int folder = 0; folder < kMenuFolders; ++folder)
            {
                const fs::path sub = made / "tree" / ("folder" + std::to_string(folder));
                fs::create_directories(sub);
                for (int file = 0; file < kMenuFilesPerFolder; ++file)
                    std::ofstream(sub / ("preset " + std::to_string(file) + ".preset")) << "<P/>\n";
            }
            std::ofstream(made / "done");
        }
        return made;
    }();
    return root;
}

void BM_DirectoryMenuRefresh(benchmark::State& state)
{
    WinUi::Testing::UseMemoryBackend();
    GUI::CMenu menu("Presets");
    AppEngine::CDirectoryMenuBuilder builder(&menu);
    Core::CNamedAttributes attributes;
    const std::string tree = (MenuTree() / "tree").string();
    attributes.SetValue("directories", tree.c_str());
    attributes.SetValue("file_types", "*.preset");
    attributes.SetValue("root_path", tree.c_str());
    builder.SetAttributes(attributes);
    for (auto _ : state)
        builder.Refresh();
    if (builder.GetFileCount() != kMenuFolders * kMenuFilesPerFolder)
        state.SkipWithError("not every file was listed");
    state.counters["files"] = builder.GetFileCount();
}
BENCHMARK(BM_DirectoryMenuRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindFiles(benchmark::State& state)
{
    const std::string command = "find " + (MenuTree() / "tree").string() + " -type f > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("find failed");
}
BENCHMARK(BM_FindFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
