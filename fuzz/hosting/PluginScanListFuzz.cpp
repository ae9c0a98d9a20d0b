// A plug-in scan list (any bytes, as a crash may leave it): every entry read has
// a path without TAB, LF or NUL and a stamp without TAB or LF, and the entries
// written back read again as the same list.

#include "hosting/common/PluginScanList.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

const std::string& ScanListFuzzFile()
{
    static const std::string path = []
    {
        // In memory where the machine has a tmpfs: a file system with a journal
        // took a fifth of each input's time truncating the file.
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        name += "/orvel-scanlist-fuzz-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        return name;
    }();
    return path;
}

// Removes the file when an input is done: a campaign ends with _Exit, past any
// atexit handler, and had left one file behind each time.
struct CRemoveScanListFile
{
    ~CRemoveScanListFile() { std::remove(ScanListFuzzFile().c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::Hosting::CScannedList;
    using Orvel::Audio::Hosting::ListFileWriter;
    const CRemoveScanListFile removeAtEnd;
    std::string copy(reinterpret_cast<const char*>(data), size);
    CScannedList list;
    if (size > 0)
    {
        std::FILE* input = fmemopen(copy.data(), copy.size(), "rb");
        if (input == nullptr)
            return 0;
        list.Read(input);
        std::fclose(input);
    }
    for (const auto& [path, stamp] : list.GetEntries())
    {
        if (path.empty() || path.find_first_of(std::string("\t\n\0", 3)) != std::string::npos ||
            stamp.find_first_of("\t\n") != std::string::npos)
            __builtin_trap();
        if (!list.IsUnchanged(path.c_str(), stamp.c_str()))
            __builtin_trap();
    }
    // The round trip goes through a file: a write or an open that the machine
    // refuses (a full disk, the file removed from /tmp) tells nothing about the
    // list, so only a file written whole is compared.
    {
        ListFileWriter writer;
        if (!writer.Open(ScanListFuzzFile().c_str()))
            return 0;
        for (const auto& [path, stamp] : list.GetEntries())
            if (!writer.WriteEntry(path.c_str(), stamp.c_str()))
                return 0;
    }
    CScannedList again;
    if (!again.Load(ScanListFuzzFile().c_str()))
        return 0;
    if (again.GetEntries() != list.GetEntries())
        __builtin_trap();
    return 0;
}
