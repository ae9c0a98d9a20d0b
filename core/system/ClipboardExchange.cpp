#include "core/system/ClipboardExchange.h"

#include "core/system/Clipboard.h"
#include "core/strings/Utf8Converter.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Orvel::System
{

namespace
{

constexpr char kFileDropTypeName[] = "Orvel::Win32::CF_HDROP";
constexpr char kUnicodeTextTypeName[] = "Orvel::Win32::CF_UNICODETEXT";

std::uint32_t ReadExchangeField(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void WriteExchangeField(unsigned char* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The UTF-16 units of UTF-8 text with the terminator; false when it does not convert.
bool ExchangeTextToWide(const char* text, std::u16string& wide)
{
    Utf8Converter converter;
    const char16_t* converted = Utf8ConverterToWide(&converter, text);
    if (converted == nullptr)
        return false;
    wide.assign(converted);
    return true;
}

void AppendWideUnits(std::vector<unsigned char>& block, const std::u16string& wide)
{
    for (const char16_t unit : wide)
    {
        block.push_back(static_cast<unsigned char>(unit & 0xFF));
        block.push_back(static_cast<unsigned char>(unit >> 8));
    }
    block.push_back(0);
    block.push_back(0);
}

// The UTF-16LE units from `at` up to a zero unit or `end` (the zero not taken);
// `at` moves past the zero, or to `end`.
std::u16string TakeWideUnits(const unsigned char*& at, const unsigned char* end)
{
    std::u16string units;
    while (end - at >= 2)
    {
        const auto unit = char16_t(at[0] | at[1] << 8);
        at += 2;
        if (unit == 0)
            return units;
        units.push_back(unit);
    }
    at = end;
    return units;
}

bool WideToExchangeText(const std::u16string& wide, std::string& text)
{
    Utf8Converter converter;
    const char* converted = Utf8ConverterWideToUtf8(&converter, wide.c_str());
    if (converted == nullptr)
        return false;
    text.assign(converted);
    return true;
}

char* CopyExchangeText(const std::string& text)
{
    auto* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

const char* GetFileDropDataType()
{
    return kFileDropTypeName;
}

const char* GetUnicodeTextDataType()
{
    return kUnicodeTextTypeName;
}

bool HasFileDrop(IClipboard& clipboard)
{
    return clipboard.HasData(kFileDropTypeName);
}

bool HasUnicodeText(IClipboard& clipboard)
{
    return clipboard.HasData(kUnicodeTextTypeName);
}

bool GetDroppedFile(IClipboard& clipboard, char*& path)
{
    std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(kFileDropTypeName));
    if (buffer == nullptr)
        return false;
    std::vector<std::string> paths;
    if (!ReadFileDropBlock(buffer->GetData(), buffer->GetSize(), paths, 1) || paths.empty())
        return false;
    path = CopyExchangeText(paths.front());
    return true;
}

bool GetUnicodeText(IClipboard& clipboard, char*& text)
{
    text = nullptr;
    std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(kUnicodeTextTypeName));
    if (buffer == nullptr)
        return false;
    if (buffer->GetSize() <= 0)
        return true;
    std::string converted;
    if (!ReadUnicodeTextBlock(buffer->GetData(), buffer->GetSize(), converted))
        return false;
    text = CopyExchangeText(converted);
    return true;
}

bool SetFileDrop(IClipboard& clipboard, const char* path)
{
    if (path == nullptr)
        return false;
    const std::vector<unsigned char> block = BuildFileDropBlock({path});
    if (block.empty() || block.size() > std::size_t(INT_MAX))
        return false;
    return clipboard.SetData(block.data(), int(block.size()), kFileDropTypeName);
}

bool SetUnicodeText(IClipboard& clipboard, const char* text)
{
    if (text == nullptr)
        return false;
    const std::vector<unsigned char> block = BuildUnicodeTextBlock(text);
    if (block.empty() || block.size() > std::size_t(INT_MAX))
        return false;
    return clipboard.SetData(block.data(), int(block.size()), kUnicodeTextTypeName);
}

std::vector<unsigned char> BuildFileDropBlock(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return {};
    std::vector<unsigned char> block(kFileDropHeaderSize, 0);
    WriteExchangeField(block.data(), kFileDropHeaderSize);
    WriteExchangeField(block.data() + 16, 1); // wide
    std::u16string wide;
    for (const std::string& path : paths)
    {
        // An empty path would end the list early.
        if (path.empty() || !ExchangeTextToWide(path.c_str(), wide))
            return {};
        AppendWideUnits(block, wide);
    }
    block.push_back(0);
    block.push_back(0);
    return block;
}

bool ReadFileDropBlock(const void* block, int size, std::vector<std::string>& paths, int maxPaths)
{
    paths.clear();
    if (block == nullptr || size < kFileDropHeaderSize)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(block);
    const std::uint32_t offset = ReadExchangeField(bytes);
    if (offset < std::uint32_t(kFileDropHeaderSize) || offset >= std::uint32_t(size))
        return false;
    const bool wide = ReadExchangeField(bytes + 16) != 0;
    const unsigned char* at = bytes + offset;
    const unsigned char* const end = bytes + size;
    while (at < end && (maxPaths < 0 || int(paths.size()) < maxPaths))
    {
        std::string path;
        if (wide)
        {
            const std::u16string units = TakeWideUnits(at, end);
            if (units.empty())
                break; // the list's closing zero
            if (!WideToExchangeText(units, path))
            {
                paths.clear();
                return false;
            }
        }
        else
        {
            const void* zero = std::memchr(at, 0, std::size_t(end - at));
            const auto* stop = zero != nullptr ? static_cast<const unsigned char*>(zero) : end;
            if (stop == at)
                break;
            path.assign(reinterpret_cast<const char*>(at), std::size_t(stop - at));
            at = stop < end ? stop + 1 : end;
        }
        paths.push_back(std::move(path));
    }
    return true;
}

std::vector<unsigned char> BuildUnicodeTextBlock(const char* text)
{
    std::u16string wide;
    if (text == nullptr || !ExchangeTextToWide(text, wide))
        return {};
    std::vector<unsigned char> block;
    block.reserve(2 * (wide.size() + 1));
    AppendWideUnits(block, wide);
    return block;
}

bool ReadUnicodeTextBlock(const void* block, int size, std::string& text)
{
    text.clear();
    if (size <= 0)
        return true;
    if (block == nullptr)
        return false;
    const auto* at = static_cast<const unsigned char*>(block);
    return WideToExchangeText(TakeWideUnits(at, at + size), text);
}

} // namespace Orvel::System
