// URLs come from skin strings that a user or a download may fill: the splitter
// must take any bytes without reading out of bounds, its parts must put the
// text back together, and for texts short enough for the regex engine's
// recursion it must agree with the pattern it stands for.
#include "actions/model/UrlSplit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    Orvel::AppEngine::SUrlParts parts;
    const bool split = Orvel::AppEngine::SplitUrl(url, parts);
    if (split)
    {
        std::string whole = parts.scheme.empty() ? "" : parts.scheme + ":";
        if (!parts.host.empty() || !parts.bracketHost.empty())
        {
            whole += "//" + (parts.bracketHost.empty() ? parts.host : "[" + parts.bracketHost + "]");
            if (!parts.port.empty())
                whole += ":" + parts.port;
        }
        whole += parts.path + parts.query;
        if (url.compare(0, whole.size(), whole) != 0 || (whole.size() < url.size() && url[whole.size()] != '#'))
            std::abort();
    }
    if (size <= 256)
    {
        static const std::regex pattern(
            R"((?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?)");
        std::smatch match;
        const bool expected = std::regex_match(url, match, pattern);
        if (expected != split)
            std::abort();
        if (expected && (parts.scheme != match[1].str() || parts.bracketHost != match[2].str() ||
                         parts.host != match[3].str() || parts.port != match[4].str() ||
                         parts.path != match[5].str() || parts.query != match[6].str()))
            std::abort();
    }
    std::string hostPart;
    std::string path;
    if (Orvel::AppEngine::SplitRequestUrl(url, hostPart, path) != split || (split && path.empty()))
        std::abort();
    return 0;
}
