// File lists and texts arrive on the clipboard from any other program (a
// DROPFILES block, UTF-16 text, a text/uri-list): the readers must stay inside
// the block, and a list they accept must survive being written and read again.
// The first byte picks the reader; the rest is the block.
#include "core/system/ClipboardExchange.h"
#include "core/files/FileUrls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

bool IsValidUtf8Path(const std::string& path)
{
    return !Orvel::System::BuildFileDropBlock({path}).empty();
}

void FuzzFileDropBlock(const uint8_t* data, size_t size)
{
    // An exact copy, so that a read past the block is a read past an allocation.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(exact.get(), data, size);
    std::vector<std::string> paths;
    if (!Orvel::System::ReadFileDropBlock(exact.get(), int(size), paths))
    {
        if (!paths.empty())
            std::abort();
        return;
    }
    std::vector<std::string> first;
    if (!Orvel::System::ReadFileDropBlock(exact.get(), int(size), first, 1) || first.size() > 1 ||
        (!paths.empty() && first.front() != paths.front()))
        std::abort();
    bool writable = !paths.empty();
    for (const std::string& path : paths)
    {
        if (path.empty() || path.find('\0') != std::string::npos)
            std::abort();
        writable = writable && IsValidUtf8Path(path);
    }
    if (!writable)
        return;
    const std::vector<unsigned char> block = Orvel::System::BuildFileDropBlock(paths);
    std::vector<std::string> again;
    if (!Orvel::System::ReadFileDropBlock(block.data(), int(block.size()), again) || again != paths)
        std::abort();
}

void FuzzUnicodeTextBlock(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(exact.get(), data, size);
    std::string text;
    if (!Orvel::System::ReadUnicodeTextBlock(exact.get(), int(size), text))
        return;
    if (text.find('\0') != std::string::npos)
        std::abort();
    const std::vector<unsigned char> block = Orvel::System::BuildUnicodeTextBlock(text.c_str());
    std::string again;
    if (block.empty() || !Orvel::System::ReadUnicodeTextBlock(block.data(), int(block.size()), again) ||
        again != text)
        std::abort();
}

void FuzzUriList(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> paths = Orvel::System::ParseUriList(text);
    for (const std::string& path : paths)
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
            std::abort();
    if (Orvel::System::ParseUriList(Orvel::System::MakeUriList(paths)) != paths)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        FuzzFileDropBlock(data + 1, size - 1);
        break;
    case 1:
        FuzzUnicodeTextBlock(data + 1, size - 1);
        break;
    default:
        FuzzUriList(data + 1, size - 1);
        break;
    }
    return 0;
}
