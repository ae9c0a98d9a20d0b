#include "actions/model/UrlSplit.h"

namespace Orvel::AppEngine
{

namespace
{

bool IsUrlDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "." of the pattern's fragment does not match these.
bool IsUrlLineTerminator(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

bool SplitUrl(std::string_view url, SUrlParts& parts)
{
    parts = SUrlParts();
    std::size_t at = 0;
    if (url.starts_with("http:"))
    {
        parts.scheme = "http";
        at = 5;
    }
    else if (url.starts_with("https:"))
    {
        parts.scheme = "https";
        at = 6;
    }

    // The authority is optional: when "//" is not followed by a host, the
    // slashes belong to the path.
    if (url.substr(at).starts_with("//"))
    {
        std::size_t next = at + 2;
        bool hostFound = false;
        if (next < url.size() && url[next] == '[')
        {
            std::size_t end = next + 1;
            while (end < url.size() && (IsUrlDigit(url[end]) || url[end] == ':'))
                ++end;
            if (end > next + 1 && end < url.size() && url[end] == ']')
            {
                parts.bracketHost = std::string(url.substr(next + 1, end - next - 1));
                next = end + 1;
                hostFound = true;
            }
        }
        if (!hostFound)
        {
            std::size_t end = next;
            while (end < url.size() && url[end] != ':' && url[end] != '/' && url[end] != '?' && url[end] != '#')
                ++end;
            if (end > next)
            {
                parts.host = std::string(url.substr(next, end - next));
                next = end;
                hostFound = true;
            }
        }
        if (hostFound)
        {
            if (next + 1 < url.size() && url[next] == ':' && IsUrlDigit(url[next + 1]))
            {
                std::size_t end = next + 1;
                while (end < url.size() && IsUrlDigit(url[end]))
                    ++end;
                parts.port = std::string(url.substr(next + 1, end - next - 1));
                next = end;
            }
            at = next;
        }
    }

    std::size_t end = at;
    while (end < url.size() && url[end] != '?' && url[end] != '#')
        ++end;
    parts.path = std::string(url.substr(at, end - at));
    at = end;
    if (at < url.size() && url[at] == '?')
    {
        while (end < url.size() && url[end] != '#')
            ++end;
        parts.query = std::string(url.substr(at, end - at));
        at = end;
    }
    // What is left starts with "#": the fragment, which may not break the line.
    for (std::size_t index = at; index < url.size(); ++index)
        if (IsUrlLineTerminator(url[index]))
            return false;
    return true;
}

bool SplitRequestUrl(std::string_view url, std::string& schemeHostPort, std::string& pathWithQuery)
{
    SUrlParts parts;
    if (!SplitUrl(url, parts))
        return false;
    schemeHostPort = parts.scheme.empty() ? "http" : parts.scheme;
    schemeHostPort += "://";
    schemeHostPort += parts.bracketHost.empty() ? parts.host : "[" + parts.bracketHost + "]";
    if (!parts.port.empty())
        schemeHostPort += ":" + parts.port;
    pathWithQuery = parts.path.empty() ? "/" : parts.path;
    pathWithQuery += parts.query;
    return true;
}

} // namespace Orvel::AppEngine
