/*
 * Converts between local paths and file URLs, one at a time or as a uri-list. The list functions
 * are loops over the single ones, so the rules for escapes and hosts sit in MakeFileUrl and
 * ParseFileUrl alone. Making a URL does not check that the path is absolute, while parsing insists
 * on a leading '/'.
 */
#include "core/files/FileUrls.h"

#include <cctype>
#include <cstring>

namespace Orvel::System
{

namespace
{

int FileUrlHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    // Only `text` is lowered, so `prefix` must be given in lower case.
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

std::string MakeFileUrl(const char* absolutePath)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Taken as unsigned char so that c >> 4 stays within 0 to 15 for UTF-8 bytes. A space, 0x20,
    // becomes "%20".
    for (const unsigned char c : std::string(absolutePath != nullptr ? absolutePath : ""))
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url += static_cast<char>(c);
        else
        {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool ParseFileUrl(const std::string& url, std::string& path)
{
    // A raw zero byte would cut the path short wherever it is handed on.
    if (!StartsWithNoCase(url, "file:") || url.find('\0') != std::string::npos)
        return false;
    std::string rest = url.substr(5);
    if (rest.rfind("//", 0) == 0)
    {
        // An authority: empty or this machine.
        const std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos)
            return false;
        const std::string host = rest.substr(2, slash - 2);
        // The length is compared as well, since the prefix test alone would accept a longer host
        // that merely begins with "localhost".
        if (!host.empty() &&
            (host.size() != std::strlen("localhost") || !StartsWithNoCase(host, "localhost")))
            return false;
        rest.erase(0, slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    std::string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i)
    {
        if (rest[i] != '%')
        {
            decoded += rest[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" at the end is refused. "%41" gives 4 * 16
        // + 1 = 65, an 'A'.
        const int high = i + 2 < rest.size() ? FileUrlHexDigit(rest[i + 1]) : -1;
        const int low = high >= 0 ? FileUrlHexDigit(rest[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0))
            return false;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // Assigned only on success; after false the caller's path is unchanged.
    path = std::move(decoded);
    return true;
}

std::string MakeUriList(const std::vector<std::string>& absolutePaths)
{
    std::string list;
    for (const std::string& path : absolutePaths)
        list += MakeFileUrl(path.c_str()) + "\r\n";
    return list;
}

std::vector<std::string> ParseUriList(const std::string& text)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < text.size())
    {
        // A last line without a line end runs to the end of the text, and start then passes the
        // size and ends the loop.
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string path;
        if (!line.empty() && line[0] != '#' && ParseFileUrl(line, path))
            paths.push_back(std::move(path));
    }
    return paths;
}

} // namespace Orvel::System
