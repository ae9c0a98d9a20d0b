// Replays a fuzz target's corpus: every file under the given folders (or the
// given files) is handed to the target once, in name order, so a crash that
// was found once stays fixed. Usage: fuzz_replay <target> <file or folder>...

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

int (*OrvelFindFuzzTarget(const char* name))(const uint8_t*, size_t);

namespace
{

std::vector<std::filesystem::path> CollectInputs(int argc, char** argv)
{
    std::vector<std::filesystem::path> inputs;
    for (int i = 2; i < argc; ++i)
    {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        }
        else
        {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <target> <file or folder>...\n", argv[0]);
        return 2;
    }
    const auto run = OrvelFindFuzzTarget(argv[1]);
    if (run == nullptr)
    {
        std::fprintf(stderr, "no fuzz target named '%s'\n", argv[1]);
        return 2;
    }
    const std::vector<std::filesystem::path> inputs = CollectInputs(argc, argv);
    if (inputs.empty())
    {
        std::fprintf(stderr, "no inputs for '%s'\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes;
    for (const auto& path : inputs)
    {
        if (!ReadFile(path, bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // A copy of exactly the input's size, so ASan sees a read past its end.
        std::vector<uint8_t> exact(bytes);
        run(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("%s: %zu inputs replayed\n", argv[1], inputs.size());
    return 0;
}
