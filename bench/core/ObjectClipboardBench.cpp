// A preset of 500 values copied through the object clipboard on the X display
// and read by another client (`xclip -o` of the object's format), beside xclip
// alone: `xclip -i` of the same text, then `xclip -o`. Both sides include
// starting the reading xclip; the reference starts two processes. Aim: the
// object clipboard within 2 times the reference. Needs an X display (Xvfb) and
// xclip.

#include "bench/common/BenchDisplay.h"
#include "core/system/Clipboard.h"
#include "gui/win32/dragdrop/Clipboard.h"
#include "serialization/DataStream.h"
#include "serialization/ObjectClipboard.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{

constexpr int kPresetValues = 500;

class CBenchPreset : public Orvel::Serialization::ISerialize
{
public:
    bool Serialize(Orvel::Serialization::IWriteDataStream& out) const override
    {
        char name[16];
        for (int i = 0; i < kPresetValues; ++i)
        {
            std::snprintf(name, sizeof(name), "p%d", i);
            if (!out.WriteDouble(name, 0.001 * i + 0.25))
                return false;
        }
        return true;
    }
};

pid_t SpawnXclip(const std::vector<std::string>& args, const std::string& outPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the child while this process serves its selection; false after 5 s.
bool WaitServing(pid_t pid)
{
    for (int i = 0; i < 25000; ++i)
    {
        Orvel::WinUi::Testing::PumpUntilIdle(Orvel::WinUi::LayerNowMs() + 1);
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(200);
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return false;
}

std::uintmax_t FileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

struct SBenchFiles
{
    SBenchFiles() : folder(std::filesystem::temp_directory_path() / ("objclip-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
    }
    ~SBenchFiles() { std::filesystem::remove_all(folder); }
    std::string Path(const char* name) const { return (folder / name).string(); }
    std::filesystem::path folder;
};

void BM_ObjectClipboardToXclip(benchmark::State& state)
{
    if (!Orvel::Bench::UseX11Display(state))
        return;
    SBenchFiles files;
    Orvel::System::IClipboard& clipboard = Orvel::GUI::GetSystemClipboard();
    Orvel::Serialization::CObjectClipboard objects(&clipboard);
    const CBenchPreset preset;
    std::string format;
    Orvel::Serialization::BuildClipboardFormatName("BenchPreset", "Preset", format);
    const std::string out = files.Path("out");
    for (auto _ : state)
    {
        if (!objects.Clear() || !objects.CopyObject(preset, "BenchPreset", "Preset"))
        {
            state.SkipWithError("copy failed");
            break;
        }
        const pid_t reader = SpawnXclip({"xclip", "-selection", "clipboard", "-o", "-t", format}, out);
        if (reader <= 0 || !WaitServing(reader))
        {
            state.SkipWithError("xclip -o did not read the object");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(FileSize(out));
    clipboard.Clear();
    Orvel::WinUi::Testing::UseMemoryBackend();
}
BENCHMARK(BM_ObjectClipboardToXclip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XclipInThenOut(benchmark::State& state)
{
    if (!Orvel::Bench::UseX11Display(state))
        return;
    SBenchFiles files;
    // The same text the object clipboard offers, read from it once.
    std::string text;
    {
        Orvel::System::IClipboard& clipboard = Orvel::GUI::GetSystemClipboard();
        Orvel::Serialization::CObjectClipboard objects(&clipboard);
        std::string format;
        Orvel::Serialization::BuildClipboardFormatName("BenchPreset", "Preset", format);
        objects.Clear();
        objects.CopyObject(CBenchPreset(), "BenchPreset", "Preset");
        std::unique_ptr<Orvel::Core::IConstBuffer> data(clipboard.GetData(format.c_str()));
        if (data == nullptr)
        {
            state.SkipWithError("the object's text could not be read back");
            return;
        }
        text.assign(static_cast<const char*>(data->GetData()), data->GetSize());
        while (!text.empty() && text.back() == '\0')
            text.pop_back();
        clipboard.Clear();
    }
    const std::string in = files.Path("in");
    std::ofstream(in, std::ios::binary) << text;
    const std::string out = files.Path("out");
    const std::string ignored = files.Path("ignored");
    for (auto _ : state)
    {
        // Without -quiet xclip returns once it owns the selection and serves
        // it from a child; -l 1 ends that child after the one read.
        const pid_t writer = SpawnXclip({"xclip", "-selection", "clipboard", "-i", "-l", "1", in}, ignored);
        const pid_t reader =
            writer > 0 && WaitServing(writer) ? SpawnXclip({"xclip", "-selection", "clipboard", "-o"}, out) : -1;
        if (reader <= 0 || !WaitServing(reader))
        {
            state.SkipWithError("xclip did not pass the text");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(FileSize(out));
    Orvel::WinUi::Testing::UseMemoryBackend();
}
BENCHMARK(BM_XclipInThenOut)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
