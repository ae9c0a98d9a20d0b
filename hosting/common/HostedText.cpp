#include "hosting/common/HostedText.h"

#include <utf8.h>

#include <cstring>
#include <iterator>

namespace Orvel::Audio::Hosting
{

std::string MakeHostedTextUTF8(const char* text)
{
    if (text == nullptr)
        return {};
    const std::string input(text);
    if (utf8::is_valid(input.begin(), input.end()))
        return input;
    std::string converted;
    converted.reserve(input.size() * 2);
    for (unsigned char c : input)
        utf8::append(static_cast<char32_t>(c), std::back_inserter(converted));
    std::string result;
    utf8::replace_invalid(converted.begin(), converted.end(), std::back_inserter(result));
    return result;
}

std::string ReadHostedTextBuffer(const char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return {};
    const void* end = std::memchr(buffer, 0, size);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : size;
    return std::string(buffer, length);
}

} // namespace Orvel::Audio::Hosting
